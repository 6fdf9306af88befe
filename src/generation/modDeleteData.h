#pragma once

#include "generation/RunState.h"

#include <QString>

//! The delete run: a delete scenario's rules become delete statements, written as a script or
//! executed one by one on the connected target database.
namespace kestrova::modDeleteData
{

//! The whole delete run into the output path (a script) or onto the target, as the window's
//! option buttons choose. True when it ended normally, also without delete rules; false after a
//! failure that it has shown. An unexpected error is passed on after the script and the
//! repository are closed.
bool fGenerateDeleteSQL(const QString &outputPath, modGenerateData::RunWindow &window);

//! One delete statement in the dialect of gTargetDBMS; empty (after a message) for a format
//! that has none.
QString fDeleteSQL(const QString &owner, const QString &tableName, const QString &whereClause,
                   const db::ServerNames *names = nullptr);

} // namespace kestrova::modDeleteData
