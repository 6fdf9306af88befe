#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>

namespace kestrova
{
class frmDatabaseConnection;
}

//! The table and column lists of a value-source connection in the connection dialog: listed
//! from the database the dialog's fields reach, and the stored table and column chosen again.
namespace kestrova::modDatabaseMaintenance
{

//! Fills cboTable with the owner-qualified tables of the database the dialog's fields connect
//! to and chooses the first, which lists its columns. Failures leave both lists empty (the
//! connect routine or the listing has reported them).
void refreshTableList(frmDatabaseConnection &dialog);
//! Lists the columns of the table chosen in cboTable (row index + 1 of gTableList) in
//! cboColumn and chooses the first. Its connection is closed again.
void chooseTable(frmDatabaseConnection &dialog);
//! Refreshes the lists and chooses the stored table (txtTable) and column (txtColumn) again.
//! One that is no longer there leaves nothing chosen in its list and says so.
void reselectStoredTable(frmDatabaseConnection &dialog);

//! The columns of a table in field order. Under DAO the table is the first whose owner and
//! name match exactly, none when none does; under ADO the catalog's columns of that owner's
//! table.
QStringList listTableColumns(db::Database &source, const QString &protocol, const QString &owner, const QString &table);
//! The first entry equal to the stored name without regard to case, -1 when none is. A stored
//! table without owner (as DAO saved it) matches the first entry whose table part equals it.
int findStoredEntry(const QStringList &entries, const QString &stored, bool tableEntries);

} // namespace kestrova::modDatabaseMaintenance
