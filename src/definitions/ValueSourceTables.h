#pragma once

#include "definitions/ConnectionFields.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>

//! The table and column lists of a value-source connection in the connection dialog: listed
//! from the database the dialog's fields reach, and the stored table and column chosen again.
namespace kestrova::modDatabaseMaintenance
{

//! The owner-qualified tables of the database the open dialog's fields connect to (their rows
//! in gTableList), read through a connection of its own that is closed again: the target's
//! connection and state stay as they were. Empty after a failure, which has been reported.
QStringList fSourceTableEntries(const ConnectionFields &dialog);
//! The columns of the table at row index + 1 of gTableList (shownTable names it in a message),
//! read as the tables are. Empty after a failure (reported).
QStringList fTableColumnEntries(int index, const QString &shownTable);

//! The columns of a table in field order. Under DAO the table is the first whose owner and
//! name match exactly, none when none does; under ADO the catalog's columns of that owner's
//! table.
QStringList listTableColumns(db::Database &source, const QString &protocol, const QString &owner, const QString &table);
//! The first entry equal to the stored name without regard to case, -1 when none is. A stored
//! table without owner (as DAO saved it) matches the first entry whose table part equals it.
int findStoredEntry(const QStringList &entries, const QString &stored, bool tableEntries);

} // namespace kestrova::modDatabaseMaintenance
