#include "definitions/ValueSourceTables.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/SchemaReaders.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QScopeGuard>

namespace kestrova::modDatabaseMaintenance
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

const QString DialogCaller = u"frmDatabaseConnection"_s;

//! The database that the dialog's fields reach, in a connection of the lists' own: a value source
//! reads another database than the target, which stays connected (or not) as it was. Null after a
//! failure, which has been reported.
DatabasePtr openDialogConnection(QString &protocol)
{
    gConnectCaller = DialogCaller;
    try {
        return fOpenOwnConnection(protocol);
    } catch (const std::exception &e) {
        ShowUnexpectedError(u"Unexpected error occurred connecting to database."_s, e);
        return nullptr;
    }
}

} // namespace

QStringList listTableColumns(db::Database &source, const QString &protocol, const QString &owner, const QString &table)
{
    QStringList names;
    if (protocol == u"A"_s) {
        // The owner is kept: two owners' tables of one name are two tables.
        for (const db::FieldInfo &field : source.columns(owner, table)) {
            names << field.name;
        }
        return names;
    }
    for (const db::TableInfo &candidate : fFilterableTables(source, owner)) {
        if (candidate.owner == owner && candidate.name == table) {
            for (const db::FieldInfo &field : source.columns(candidate.owner, candidate.name)) {
                names << field.name;
            }
            break;
        }
    }
    return names;
}

int findStoredEntry(const QStringList &entries, const QString &stored, bool tableEntries)
{
    if (stored.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).compare(stored, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    if (!tableEntries || stored.contains(u'.')) {
        return -1;
    }
    for (int i = 0; i < entries.size(); ++i) {
        QString table;
        QString owner;
        SplitOwnerTable(entries.at(i), table, owner);
        if (!owner.isEmpty() && table.compare(stored, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QStringList fSourceTableEntries(const ConnectionFields &dialog)
{
    QString protocol;
    DatabasePtr source = openDialogConnection(protocol);
    if (!source) {
        return {};
    }
    const auto closing = qScopeGuard([&source] { closeConnection(source); });
    gConnectionDBMS = dialog.dbms;
    try {
        gTableList =
            listSourceTables(*source, protocol, dialog.owner, dialog.ignoreOwnerPrefix, dialog.ignoreTablePrefix);
    } catch (const std::exception &e) {
        gTableList = Array2D(1, 0, 0, 1);
        ShowUnexpectedError(u"Unexpected error occurred reading tables from the physical database."_s, e);
        return {};
    }
    QStringList tables;
    // Each table under its owner, as SplitOwnerTable reads the entry back; the list leaves the
    // owner handling at "Y", as choosing a source table always has.
    for (int row = 1; row <= gTableList.upperBound(1); ++row) {
        gCodeDatabaseOwner = u"Y"_s;
        const QString owner = gTableList.get(row, 0).toString();
        const QString table = gTableList.get(row, 1).toString();
        tables << (owner.isEmpty() ? table : owner + u'.' + table);
    }
    return tables;
}

QStringList fTableColumnEntries(int index, const QString &shownTable)
{
    QString protocol;
    DatabasePtr source = openDialogConnection(protocol);
    if (!source) {
        return {};
    }
    const auto closing = qScopeGuard([&source] { closeConnection(source); });
    QStringList columns;
    try {
        const int row = index + 1;
        if (row <= gTableList.upperBound(1)) {
            columns = listTableColumns(*source, protocol, gTableList.get(row, 0).toString(),
                                       gTableList.get(row, 1).toString());
        }
    } catch (const std::exception &e) {
        ShowUnexpectedError(u"Unexpected error occurred reading the columns of table "_s + shownTable, e);
    }
    return columns;
}

} // namespace kestrova::modDatabaseMaintenance
