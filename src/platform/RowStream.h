#pragma once

#include "platform/Database.h"
#include "platform/RowSink.h"

#include <QString>

namespace kestrova::db
{

//! Runs a query and hands each row to `sink` as it is read, keeping none, on either back end: for
//! a reader that keeps what it needs of many rows in a form of its own. Values are read as a
//! recordset reads them; failures are the DbErrors that openRecordset would throw.
void forEachRow(Database &db, const QString &sql, const RowSink &sink);

} // namespace kestrova::db
