#pragma once

#include <QString>

//! The value-format checks that accept a date, a time, a timestamp or a number typed by the
//! user or read from a value source, and the numeric key filter and digit counts that go with
//! them. The four value checks trim the caller's text in place and judge the trimmed text, so
//! a value that passes is handed back without its outer blanks.
namespace kestrova::modConsistencyCheck
{

//! True when every character is one of "0" to "9"; true for "".
bool fAllDigits(const QString &text);

//! YYYY-MM-DD, a day that exists in that month. With messages, a failure is explained in a box.
bool fValidDate(QString &text, bool messages);

//! HH:MI:SS with hours 0 to 23, or 24:00:00, and an optional fraction of a second (.n to .nnnnnn).
bool fValidTime(QString &text, bool messages);

//! YYYY-MM-DD HH:MI:SS.nnnnnn with a valid date, a valid time and six fraction digits.
bool fValidTimestamp(QString &text, bool messages);

//! Digits with an optional leading "-" and, for "Double" and "Single", at most one decimal
//! point (gDecimalPoint); at least one digit. The empty text passes only when allowEmpty is set.
//! Shows no message.
bool fValidNumber(QString &text, const QString &dataType, bool allowEmpty = false);

//! The key filter of numeric text boxes: backspace, digits, "-" and, for "Double" and
//! "Single", the decimal point. A refused key is dropped by the caller.
bool fValidNumericKey(int keyCode, const QString &dataType);

//! Counts the characters before (less a leading "-") and after the first decimal point.
void GetNumberLengths(const QString &number, int &digitsBefore, int &digitsAfter);

} // namespace kestrova::modConsistencyCheck
