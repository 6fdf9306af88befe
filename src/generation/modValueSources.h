#pragma once

#include "generation/RunState.h"

#include <QString>

//! The one entry through which a run obtains a value from a column's value source.
//!
//! A run reads each [Value Source] row's settings, and each reader keeps what it read of its
//! source (lines, a value list, a sheet), once per table rule and pass: both are read afresh at
//! the rule's first row, when the position is reset.
namespace kestrova::modValueSources
{

//! The next value of the current column's value source (the run's columnRule), already
//! converted for the column. False when there is none: the reason has been shown, and
//! gEndOfValues is "EOF" when the source ran out of values.
bool fGetValueSourceValue(modGenerateData::RunState &run, QString &value);

//! The settings of a [Value Source] row, as a run reads them when a table rule's reading starts.
modGenerateData::ValueSourceSettings fReadSourceSettings(const db::Recordset &row);

//! Writes the reading positions that changed since the last write to their [Value Source] rows,
//! in one transaction (or the caller's, when one is open). The run calls it when a table rule's
//! pass ends.
void writeSourcePositions(modGenerateData::RunState &run);

//! Writes the run's reading positions and forgets what the run kept of its sources. The run calls
//! it before it closes the repository, on every way out; it never throws.
void endValueSourceRun(modGenerateData::RunState &run) noexcept;

} // namespace kestrova::modValueSources
