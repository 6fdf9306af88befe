#pragma once

#include "definitions/DataTypeMaps.h"
#include "generation/RunState.h"

#include <QString>

#include <optional>

//! The check of a value against its column (length, numeric form, digits, range), and the
//! generated dates, times and timestamps that advance with the run's range counter.
namespace kestrova::modValueChecks
{

//! Checks the value for a column. With messages it shows the first fault and leaves the value;
//! without, it repairs the value (cut, oversize value, rounding, nearest bound) and gives true,
//! a number in exponent form written out in digits and a fraction for a whole-number type
//! rounded; false, with the value left, only for a number column's text that is no number. A
//! negative scale is a column that declares none: its decimals are not counted. A time or
//! timestamp is checked for the digits of its fraction of a second with messages only: a run
//! checks its values before they take the output format's form (fFractionRefusal).
bool fValidateColumnValue(const modGenerateData::RunState &run, QString &value, long maximumLength,
                          int numericPrecision, int numericScale, const QString &dataType, const QString &tooLargeCode,
                          bool messages);
//! The same for a data type already looked up (its name is for the messages). A whole-number
//! column whose declared type has a range of its own is held to that range instead of its data
//! type's.
bool fValidateColumnValue(const modGenerateData::RunState &run, QString &value, long maximumLength,
                          int numericPrecision, int numericScale, modGenerateData::DataType type,
                          const QString &dataType, const QString &tooLargeCode, bool messages,
                          const modDatabaseMaintenance::WholeNumberRange *range = nullptr);
//! The digits of a fraction of a second that a time or timestamp column keeps: its scale where its
//! definition gives the length of its text, as one read from a server's catalogue does; else six,
//! the most that any time holds.
int fFractionDigitsKept(int numericPrecision, int numericScale);
//! Nothing when the fraction of a second of a time or timestamp in its canonical form holds no
//! more digits than its column keeps, trailing zeros aside; else why the value is refused. A
//! server would round or cut the digits it cannot keep.
std::optional<QString> fFractionRefusal(QStringView value, int numericPrecision, int numericScale);
//! Keeps a number within its data type's bounds. With messages an out-of-range value is shown
//! and refused; without, it is moved to the nearest bound. An empty value becomes "0".
bool fCheckNumericRange(QString &value, const QString &dataType, bool messages);
//! The same for a data type already looked up, or for the range of the column's declared type.
bool fCheckNumericRange(QString &value, modGenerateData::DataType type, bool messages,
                        const modDatabaseMaintenance::WholeNumberRange *range = nullptr);

//! The options' start date moved on by the run's range counter in years ("Y"), months ("M") or days ("D"), in the
//! output format's form; any other code gives the form of an empty date.
QString fGenerateDateValue(const modGenerateData::RunState &run, const QString &incrementCode);
//! The options' start time moved on by the range counter in hours ("H"), minutes ("N") or seconds ("S"), wrapping
//! at midnight, in the output format's form.
QString fGenerateTimeValue(const modGenerateData::RunState &run, const QString &incrementCode);
//! The options' start timestamp moved on by the range counter in the unit of the code, in the output format's form.
QString fGenerateTimestampValue(const modGenerateData::RunState &run, const QString &incrementCode);
//! The same three, appended to out: the form a run makes its values in.
void appendGeneratedDate(const modGenerateData::RunState &run, QString &out, const QString &incrementCode);
void appendGeneratedTime(const modGenerateData::RunState &run, QString &out, const QString &incrementCode);
void appendGeneratedTimestamp(const modGenerateData::RunState &run, QString &out, const QString &incrementCode);

//! A value as a run's message shows it: as it stands, or between single quotes where it is empty
//! or begins or ends with a blank, which would not be seen ("Value: 'K1 '" for "K1 ").
QString fShownValue(const QString &value);

//! Stops the run at a value the column cannot hold: a message names the reason, the table, the
//! column, the row and the value (fShownValue).
void RefuseColumnValue(const modGenerateData::RunState &run, const QString &reason, const QString &value);

//! Before a run: a column that takes no null but whose rule is left out because no value is made
//! for its data type (an object column) is named with its table, unless the server fills it with
//! its default, and the user is asked whether to run all the same (the database may fill it
//! itself). False when the answer is No.
bool requiredColumnsCanBeFilled();
//! Before a run that cannot tell the server to keep the values given for a column it numbers
//! itself (a script, or a target other than PostgreSQL): each such column the run fills is named
//! with its table and what to do, and the user is asked whether to run all the same. False when
//! the answer is No; true at once when the target keeps them.
bool identityColumnsCanBeGiven(bool targetKeepsThem);

//! True when fValidateColumnValue (without messages) leaves the digits of this whole number as
//! QString::number writes them, so that a generated number need not be read back to be checked.
bool fWholeNumberFits(long long number, int numericPrecision, int numericScale, modGenerateData::DataType type,
                      const modDatabaseMaintenance::WholeNumberRange *range = nullptr);

} // namespace kestrova::modValueChecks
