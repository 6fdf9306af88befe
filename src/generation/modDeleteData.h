#pragma once

#include "generation/RunState.h"

#include <QString>

//! The delete run: a delete scenario's rules become delete statements, written as a script or
//! executed one by one on the connected target database.
namespace kestrova::modDeleteData
{

//! The whole delete run into the output path (a script) or onto the target, as the window's
//! option buttons choose. What refuses the run without asking (no delete rules, another run of
//! the scenario) is told before the window is asked to confirm the script or the deletion; the
//! run then does not start, and the window is told why (runDeclined). True when it ended
//! normally; false after a refusal, a No or a failure that it has shown. An unexpected error is
//! passed on after the script and the repository are closed.
bool fGenerateDeleteSQL(const QString &outputPath, modGenerateData::RunWindow &window);

//! Whether the current scenario holds delete rules; false after the message that says it holds
//! none.
bool fCheckDeleteRulesToGenerate();

//! One delete statement in the dialect of gTargetDBMS; empty (after a message) for a format
//! that has none.
QString fDeleteSQL(const QString &owner, const QString &tableName, const QString &whereClause,
                   const db::ServerNames *names = nullptr);

} // namespace kestrova::modDeleteData
