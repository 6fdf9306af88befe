#pragma once

#include "generation/RunState.h"

#include <QString>

//! The insert run: a scenario's table rules become rows sent to the target database, statements
//! of an SQL script or lines of a delimited text file.
namespace kestrova::modGenerateData
{

//! Runs the current insert scenario; true when the output pass ran to its end.
bool TestDataGenerateAll(RunWindow &window);
//! Whether the current scenario has a table rule flagged for generation; false after the
//! "No tables were selected" message, before a run asks anything or touches its output file.
bool fCheckTableRulesToGenerate();
//! The scenario's table rules in sort order into the run's ttrArray; always true.
bool fLoadTableRuleArray(RunState &run);
//! Empties the value-source connection cache without closing anything.
void ClearValueSourceConnections();
//! Shows the statement being built.
//! The insert statement being built, as Show SQL shows it.
QString CurrentInsertSQL(const RunState &run);
void ShowInsertSQL(const QString &statement);
void ShowCurrentInsertSQL(const RunState &run);
//! Sets the run's useStaging: the scenario has dependencies or unique column rules.
void DecideStagingDatabase(RunState &run);

} // namespace kestrova::modGenerateData
