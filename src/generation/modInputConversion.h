#pragma once

#include <QString>

//! Turns a raw value read from a value source into the form the writers expect for its column:
//! outer quotes stripped, dates, times and timestamps read by an input edit pattern and written
//! for the output format, and codes replaced through a conversion code.
namespace kestrova::modInputConversion
{

//! Converts a value of the current value source for the current column, in place.
void ConvertInputValue(QString &value);

//! The canonical date ("D", YYYY-MM-DD), time ("T", HH:MI:SS) or timestamp ("S",
//! YYYY-MM-DD HH:MI:SS.nnnnnn) read from the front of value by an edit-pattern code string; the
//! kind's default when the value does not fit the pattern. An empty pattern and any other kind
//! give "". The value is consumed as the pattern reads it.
QString fParseInputEditPattern(const QString &kind, QString &value, const QString &pattern);

//! True when the values of the current value source lose their outer quotes for the current
//! column: its quoting code says so, or it follows the options and the column's kind is quoted.
bool inputValuesQuoted();

//! The value that a conversion code gives for a code (matched without regard to case, the first
//! pair found), or the code itself. Each conversion code is read from the values database once
//! and kept until it is forgotten.
QString conversionCodeValue(long conversionCodeId, const QString &code);
void forgetConversionCode(long conversionCodeId);
void forgetConversionCodes();

} // namespace kestrova::modInputConversion
