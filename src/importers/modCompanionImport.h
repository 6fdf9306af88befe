#pragma once

#include "importers/ImportFiles.h"
#include "importers/ImportRequest.h"

#include <QString>

//! The companion-file imports: a definition from the export file of the test tool Probewick
//! (PWtoKV.txt) or of the report tool Tallyvane (TVtoKVEABDef.txt), both in the databases folder.
namespace kestrova::modDatabaseMaintenance
{

//! The export file's name of a kind.
QString companionFileName(importFiles::CompanionKind kind);
//! Its full path: the databases folder and the name.
QString companionFilePath(importFiles::CompanionKind kind);

//! Reads the export file named by the request into the definition just stored (gDBSId): the
//! model text, the target connection's database (and for Tallyvane its table and the report
//! style), the tables and columns. False when it failed, after it has shown why.
bool fImportProbewickFile(const importers::ImportRequest &request);
bool fImportTallyvaneFile(const importers::ImportRequest &request);

} // namespace kestrova::modDatabaseMaintenance
