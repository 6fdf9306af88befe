#pragma once

#include "platform/Database.h"
#include "platform/ServerNames.h"

#include <QString>
#include <QStringList>
#include <QVector>

//! The SQL builder's work: its fixed lists, insertion at the caret, running a text and the
//! result text, the definition's tables and columns, and its .sql files.
namespace kestrova::modSQLBuilder
{

//! The statement words, in the order the list shows them.
QStringList FillSQLStatementList();
//! The operators, in the order the list shows them.
QStringList FillOperatorList();
//! The function list: the two layout items, then the functions.
QStringList FillFunctionList();

//! Which list an entry was chosen from: it decides what goes into the text.
enum class ListKind { Statement, Operator, Function, Column, Table };
//! The text a chosen entry inserts: a statement word with one blank after it, "<Space>" a blank,
//! "<CrLf>" a line break, anything else as listed.
QString InsertedText(ListKind list, const QString &entry);

//! The SQL text after an insertion, and the caret right behind the inserted text.
struct Insertion {
    QString text;
    int caret = 0;
};
//! Puts inserted in place of the selection (selStart, selLength) of text, or at the caret.
Insertion fUpdateSQLStatement(const QString &text, int selStart, int selLength, const QString &inserted);

//! One row of a result: a blank before every value (null as nothing), at most 1000 fields, CR LF.
QString FormatRow(const QVariantList &values);
//! Runs a text and gives its result text: the rows of a statement that returns columns, or
//! "SQL statement processed". Whether it returns columns is decided by the statement itself, once
//! it has run; nothing is retried. Engine errors are thrown.
QString RunStatement(db::Database &database, const QString &sql);

//! One entry of the table list, with the [Table] Id it stands for.
struct TableEntry {
    long id = 0;
    QString entry; //!< owner-qualified, or the bare name without an owner
    QString owner;
    QString name;
};
//! The open definition's tables by name. Engine errors are thrown.
QVector<TableEntry> ListTables(long dbsId);
//! The columns of one table by name; none when the table row is gone.
QStringList ListColumns(long dbsId, long tabId);

//! What a table chosen from the list puts into the statement: its name, with its owner, as the
//! connection writes them (as its catalogue spells them); the listed entry without a connection.
QString InsertedTable(const db::ServerNames *names, const TableEntry &table);
//! What a column of that table chosen from the list puts into the statement, the same way.
QString InsertedColumn(const db::ServerNames *names, const TableEntry &table, const QString &column);

//! Tells the user that, with no connection for the role ("Target" or another), names from the
//! lists go in as listed until the database is connected.
void TellNamesGoInAsListed(const QString &role);

//! The folder the file dialogs start in: the options' SQL folder.
QString SqlFolder();
//! Reads a .sql file whole; false after "Cannot open the file: " + path.
bool LoadSqlFile(const QString &path, QString &text);
//! Writes the text whole with CR LF line ends; false after "Cannot write the file: " + path.
bool SaveSqlFile(const QString &path, const QString &text);

} // namespace kestrova::modSQLBuilder
