#pragma once

#include "generation/modGenerateData.h"

#include <QString>

//! The check of a value against its column (length, numeric form, digits, range), and the
//! generated dates, times and timestamps that advance with the run's range counter.
namespace kestrova::modValueChecks
{

//! Checks the value for a column. With messages it shows the first fault and leaves the value;
//! without, it repairs the value (cut, oversize value, "0", nearest bound) and gives true.
bool fValidateColumnValue(QString &value, long maximumLength, int numericPrecision, int numericScale,
                          const QString &dataType, const QString &tooLargeCode, bool messages);
//! The same for a data type already looked up (its name is for the messages).
bool fValidateColumnValue(QString &value, long maximumLength, int numericPrecision, int numericScale,
                          modGenerateData::DataType type, const QString &dataType, const QString &tooLargeCode,
                          bool messages);

//! gStartDate moved on by gRangeCounter years ("Y"), months ("M") or days ("D"), in the
//! output format's form; any other code gives the form of an empty date.
QString fGenerateDateValue(const QString &incrementCode);
//! gStartTime moved on by gRangeCounter hours ("H"), minutes ("N") or seconds ("S"), wrapping
//! at midnight, in the output format's form.
QString fGenerateTimeValue(const QString &incrementCode);
//! gStartTimestamp moved on by gRangeCounter in the unit of the code, in the output format's form.
QString fGenerateTimestampValue(const QString &incrementCode);

} // namespace kestrova::modValueChecks
