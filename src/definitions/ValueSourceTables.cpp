#include "definitions/ValueSourceTables.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/SchemaReaders.h"
#include "definitions/frmDatabaseConnection.h"
#include "generation/modSQLWriters.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace kestrova::modDatabaseMaintenance
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

const QString DialogCaller = u"frmDatabaseConnection"_s;
const QString RefreshPlaceholder = u"Press Refresh to select a table"_s;

QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

//! Replaces a list's entries without running its selection handling, then chooses the first,
//! which does.
void fill(QComboBox *list, const QStringList &texts)
{
    {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(texts);
        list->setCurrentIndex(-1);
    }
    if (!texts.isEmpty()) {
        list->setCurrentIndex(0);
    }
}

void notFound(frmDatabaseConnection &dialog, const QString &text)
{
    dialog.vst()->setCurrentIndex(1);
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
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
    for (const db::TableInfo &candidate : source.tables()) {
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

void refreshTableList(frmDatabaseConnection &dialog)
{
    fill(dialog.cboTable(), {});
    fill(dialog.cboColumn(), {});
    gConnectCaller = DialogCaller;
    QString protocol;
    if (!fOpenDatabaseConnection(protocol, false)) {
        return;
    }
    gConnectionDBMS = dialog.selectedDBMS();
    if (!fListSourceTables(protocol, dialog.txtOwner()->text(), dialog.txtIgnoreOwner()->text(),
                           dialog.txtIgnoreTable()->text())) {
        return;
    }
    QStringList tables;
    for (int row = 1; row <= gTableList.upperBound(1); ++row) {
        gCodeDatabaseOwner = u"Y"_s;
        tables << modSQLWriters::fQualifiedTableName(gTableList.get(row, 0).toString(),
                                                     gTableList.get(row, 1).toString());
    }
    fill(dialog.cboTable(), tables);
}

void chooseTable(frmDatabaseConnection &dialog)
{
    const int index = dialog.cboTable()->currentIndex();
    if (index < 0 || dialog.cboTable()->currentText() == RefreshPlaceholder) {
        return;
    }
    fill(dialog.cboColumn(), {});
    gConnectCaller = DialogCaller;
    QString protocol;
    if (!fOpenDatabaseConnection(protocol, false)) {
        return;
    }
    DatabasePtr &connection = protocol == u"A"_s ? gADOConnection : gDAODatabase;
    QStringList columns;
    try {
        const int row = index + 1;
        if (connection && row <= gTableList.upperBound(1)) {
            columns = listTableColumns(*connection, protocol, gTableList.get(row, 0).toString(),
                                       gTableList.get(row, 1).toString());
        }
    } catch (const ProgramEnded &) {
        closeConnection(connection);
        throw;
    } catch (const std::exception &e) {
        ShowUnexpectedError(
            u"Unexpected error occurred reading the columns of table "_s + dialog.cboTable()->currentText(), e);
    }
    // Nothing is connected any more, and the status panel says so.
    closeSharedConnection();
    fill(dialog.cboColumn(), columns);
}

void reselectStoredTable(frmDatabaseConnection &dialog)
{
    refreshTableList(dialog);
    QComboBox *tables = dialog.cboTable();
    if (tables->count() == 0) {
        return;
    }
    const QString storedTable = dialog.txtTable()->text();
    const int table = findStoredEntry(entries(tables), storedTable, true);
    if (table < 0) {
        // Another table chosen silently would be saved in its place by the next OK.
        fill(dialog.cboColumn(), {});
        tables->setCurrentIndex(-1);
        notFound(dialog, u"The table '"_s + storedTable + u"' was not found in the database."_s + u"\r\r"_s +
                             u"Please select a table."_s);
        return;
    }
    if (table != tables->currentIndex()) {
        tables->setCurrentIndex(table);
    }
    QComboBox *columns = dialog.cboColumn();
    if (columns->count() == 0) {
        return;
    }
    const QString storedColumn = dialog.txtColumn()->text();
    const int column = findStoredEntry(entries(columns), storedColumn, false);
    columns->setCurrentIndex(column);
    if (column < 0) {
        notFound(dialog, u"The column '"_s + storedColumn + u"' was not found in table "_s + tables->currentText() +
                             u"."_s + u"\r\r"_s + u"Please select a column."_s);
    }
}

} // namespace kestrova::modDatabaseMaintenance
