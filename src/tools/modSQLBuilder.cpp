#include "tools/modSQLBuilder.h"

#include "generation/modSQLWriters.h"
#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/TextDecoding.h"
#include "platform/TextLines.h"
#include "platform/UiService.h"
#include "platform/ValueText.h"
#include "shell/modKestrova.h"

#include <QFile>

namespace kestrova::modSQLBuilder
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

//! A result row shows no more fields than this.
constexpr int MaxFields = 1000;

void exclaim(const QString &text)
{
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

} // namespace

QStringList FillSQLStatementList()
{
    return {u"AND"_s,
            u"ASC"_s,
            u"BETWEEN"_s,
            u"DELETE FROM"_s,
            u"DELETE"_s,
            u"DESC"_s,
            u"FROM"_s,
            u"GROUP BY"_s,
            u"HAVING"_s,
            u"IN"_s,
            u"INSERT INTO"_s,
            u"LIKE"_s,
            u"NOT"_s,
            u"OR"_s,
            u"ORDER BY"_s,
            u"SELECT * FROM"_s,
            u"SELECT count(*) FROM"_s,
            u"SELECT"_s,
            u"SET"_s,
            u"UPDATE"_s,
            u"VALUES"_s,
            u"WHERE"_s};
}

QStringList FillOperatorList()
{
    return {u"!="_s, u"-"_s, u"("_s, u")"_s,  u"*"_s, u","_s, u"."_s,  u"/"_s,  u":"_s, u";"_s, u"["_s,
            u"\\"_s, u"]"_s, u"|"_s, u"||"_s, u"+"_s, u"<"_s, u"<="_s, u"<>"_s, u"="_s, u">"_s, u">="_s};
}

QStringList FillFunctionList()
{
    return {u"<CrLf>"_s,  u"<Space>"_s, u"AVG"_s,     u"COUNT"_s,  u"LOWER"_s,   u"MAX"_s,
            u"MIN"_s,     u"NULL"_s,    u"PERCENT"_s, u"STDDEV"_s, u"SUM"_s,     u"sysdate"_s,
            u"TO_CHAR"_s, u"TO_DATE"_s, u"TOP"_s,     u"UPPER"_s,  u"VARIANCE"_s};
}

QString InsertedText(ListKind list, const QString &entry)
{
    if (list == ListKind::Statement) {
        return entry + u' ';
    }
    if (list == ListKind::Function && entry == u"<Space>"_s) {
        return u" "_s;
    }
    if (list == ListKind::Function && entry == u"<CrLf>"_s) {
        return u"\r\n"_s;
    }
    return entry;
}

Insertion fUpdateSQLStatement(const QString &text, int selStart, int selLength, const QString &inserted)
{
    const int start = std::clamp(selStart, 0, int(text.size()));
    const int rightLength = std::max(int(text.size()) - start - std::max(selLength, 0), 0);
    const QString left = text.left(start);
    return {left + inserted + text.right(rightLength), int(left.size() + inserted.size())};
}

QString FormatRow(const QVariantList &values)
{
    QString line;
    const int shown = std::min(int(values.size()), MaxFields);
    for (int i = 0; i < shown; ++i) {
        line += u' ';
        if (!values.at(i).isNull()) {
            line += values.at(i).toString();
        }
    }
    return line + u"\r\n"_s;
}

QString RunStatement(db::Database &database, const QString &sql)
{
    // The rows show as the data viewer's grids show them: each value as the database's text of
    // it, a time with its every digit and no "T", bytes in hex.
    db::Recordset rows = database.openStoredRecordset(sql);
    if (rows.fieldCount() == 0) {
        return u"SQL statement processed"_s;
    }
    const QVector<db::ColumnKind> kinds = db::columnKinds(rows, database.backend());
    QString result;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        QVariantList values;
        for (int i = 0; i < rows.fieldCount(); ++i) {
            values << kinds.at(i).text(rows.value(i));
        }
        result += FormatRow(values);
    }
    return result;
}

QVector<TableEntry> ListTables(long dbsId)
{
    RepositoryScope repository;
    gSQL = u"select * from [Table] where [FK DBS Id] = ? order by [Name] asc"_s;
    db::Recordset rows = repository.db().openRecordset(gSQL, {qlonglong(dbsId)});
    QVector<TableEntry> tables;
    for (; !rows.eof(); rows.moveNext()) {
        gCodeDatabaseOwner = u"Y"_s;
        tables.append({long(rows.number(u"Id"_s)),
                       modSQLWriters::fQualifiedTableName(rows.text(u"Owner"_s), rows.text(u"Name"_s)),
                       rows.text(u"Owner"_s), rows.text(u"Name"_s)});
    }
    return tables;
}

QStringList ListColumns(long dbsId, long tabId)
{
    RepositoryScope repository;
    gSQL = u"select * from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ? order by [Name] asc"_s;
    db::Recordset rows = repository.db().openRecordset(gSQL, {qlonglong(dbsId), qlonglong(tabId)});
    QStringList columns;
    for (; !rows.eof(); rows.moveNext()) {
        columns << rows.text(u"Name"_s);
    }
    return columns;
}

QString InsertedTable(const db::ServerNames *names, const TableEntry &table)
{
    return names != nullptr ? names->qualifiedTable(table.owner, table.name) : table.entry;
}

QString InsertedColumn(const db::ServerNames *names, const TableEntry &table, const QString &column)
{
    return names != nullptr ? names->column(table.owner, table.name, column) : column;
}

void TellNamesGoInAsListed(const QString &role)
{
    const QString database = role == u"Target"_s ? u"the target database"_s : u"the database"_s;
    ui().msgBox(u"Until "_s + database + u" is connected, table and column names go in as the lists show them."_s,
                MsgButtons::OK, MsgIcon::Information, u"Kestrova"_s);
}

QString SqlFolder()
{
    return optionsRecord::ReadStoredOptions().dirSql;
}

bool LoadSqlFile(const QString &path, QString &text)
{
    QFile file(path);
    if (QString refusal; !openRegularFile(file, &refusal)) {
        // A path that names no file says what it names instead.
        exclaim(u"Cannot open the file: "_s + path + (refusal.isEmpty() ? QString() : u"\r\r"_s + refusal));
        return false;
    }
    QByteArray bytes;
    try {
        bytes = readWholeFile(file, path);
    } catch (const FileError &e) {
        exclaim(u"Cannot open the file: "_s + path + u"\r\r"_s + errorLineWithReason(e));
        return false;
    }
    if (const QString refusal = textFileRefusal(path, bytes); !refusal.isEmpty()) {
        exclaim(u"Cannot open the file: "_s + path + u"\r\r"_s + refusal);
        return false;
    }
    QString read = decodeText(bytes);
    if (const QString refusal = scriptTextRefusal(path, read); !refusal.isEmpty()) {
        exclaim(u"Cannot open the file: "_s + path + u"\r\r"_s + refusal);
        return false;
    }
    // The box holds LF lines, whatever line ends the file had.
    text = splitTextLines(read).join(u'\n');
    if (read.endsWith(u'\n') || read.endsWith(u'\r')) {
        text += u'\n';
    }
    return true;
}

bool SaveSqlFile(const QString &path, const QString &text)
{
    const QString lines = QString(text).replace(u"\r\n"_s, u"\n"_s);
    if (QString why; !saveRegularFile(path, lines.toUtf8(), &why)) {
        exclaim(u"Cannot write the file: "_s + path + (why.isEmpty() ? QString() : u"\r\r"_s + why));
        return false;
    }
    return true;
}

} // namespace kestrova::modSQLBuilder
