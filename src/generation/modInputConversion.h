#pragma once

#include "generation/RunState.h"

#include <QString>

#include <optional>

//! Turns a raw value read from a value source into the form the writers expect for its column:
//! outer quotes stripped, dates, times and timestamps read by an input edit pattern and written
//! for the output format, and codes replaced through a conversion code.
namespace kestrova::modInputConversion
{

//! Converts a value read from a value source with these settings for the run's current column,
//! in place. False, with a message naming the table, the column and the value, for a date, time
//! or timestamp that its edit pattern cannot read.
bool ConvertInputValue(const modGenerateData::RunState &run, const modGenerateData::ValueSourceSettings &settings,
                       QString &value);

//! The canonical date ("D", YYYY-MM-DD), time ("T", HH:MI:SS) or timestamp ("S",
//! YYYY-MM-DD HH:MI:SS.nnnnnn) read from the front of value by an edit-pattern code string; the
//! kind's default when the value does not fit the pattern. An empty pattern and any other kind
//! give "". The value is consumed as the pattern reads it. A two-digit year up to the pivot is
//! in the 2000s.
QString fParseInputEditPattern(const QString &kind, QString &value, const QString &pattern, int yy2000Pivot);
//! The same, with nothing where the kind's default would stand for a value that does not fit.
std::optional<QString> readInputEditPattern(const QString &kind, QString &value, const QString &pattern,
                                            int yy2000Pivot);

//! True when the values of a value source with these settings lose their outer quotes for the
//! run's current column: the source's quoting code says so, or it follows the options and the
//! column's kind is quoted.
bool inputValuesQuoted(const modGenerateData::RunState &run, const modGenerateData::ValueSourceSettings &settings);

//! The value that a conversion code gives for a code (matched without regard to case, the first
//! pair found), or the code itself. Each conversion code is read from the values database once
//! and kept until it is forgotten.
QString conversionCodeValue(long conversionCodeId, const QString &code);
void forgetConversionCode(long conversionCodeId);
void forgetConversionCodes();

} // namespace kestrova::modInputConversion
