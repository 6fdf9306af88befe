/*
 * Writes the control files four bulk loaders need to load a delimited data file into one table: a
 * DB2 LOAD script, a Jet schema.ini, a SQL Server bcp format file and an Oracle SQL*Loader control
 * file. CheckDelimiter and CheckNames return the message for a delimiter or name a format cannot
 * carry, and "" when all is writable; LoadFileText itself refuses nothing. RuleTableName and
 * RuleColumns read one insert table rule's table and included columns from the repository, giving
 * each column its position in its table for the SQL Server field order. Formats is the one list
 * that FormatByName and CheckNames search.
 */
#include "tools/LoadFiles.h"

#include "generation/Dialect.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "shell/modKestrova.h"

#include <QHash>

#include <algorithm>

namespace kestrova::loadFiles
{

using namespace Qt::StringLiterals;

namespace
{

// Written wherever a file names its data file: the Jet section header, Oracle's INFILE and DB2's
// LOAD FROM.
const QString Placeholder = u"EnterYourDataFileHere"_s;

//! A name the loader would read as ending its line (CR, LF, and NUL, up to which C runtimes read a
//! line) or its control file (Ctrl-Z, the end of a text file on Windows).
bool holdsLineBreak(const QString &name)
{
    // Each UTF-16 unit is tested on its own; 0x1A is Ctrl-Z.
    return std::any_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c == u'\r' || c == u'\n' || c.unicode() == 0x00 || c.unicode() == 0x1A; });
}

//! A name as the loader's SQL reads it: the rules of the format's scripts, its bare names also
//! holding the loader's own name characters. Oracle's quoted names cannot hold a double quote
//! (such a name is refused before); DB2 doubles it.
QString oracleName(const QString &name)
{
    using namespace modSQLWriters;
    // Built once, on the first call, from the Oracle script rules, so that bare names may also
    // hold $ and #.
    static const db::NameRules rules = scriptNameRules(dialectOf(Format::Oracle)).withNameCharacters(u"$#"_s);
    return rules.written(name);
}

// As oracleName, with DB2's script rules and @ also allowed in a bare name.
QString db2Name(const QString &name)
{
    using namespace modSQLWriters;
    static const db::NameRules rules = scriptNameRules(dialectOf(Format::DB2)).withNameCharacters(u"$#@"_s);
    return rules.written(name);
}

//! A bcp terminator is a C-style string: a backslash stands for itself only when doubled.
QString bcpTerminator(const QString &delimiter)
{
    // Only backslashes are doubled; a double quote would end the string, but CheckDelimiter
    // refuses one. Example: the two characters \t become "\\t", while a real tab passes unchanged.
    QString text = delimiter;
    text.replace(u'\\', u"\\\\"_s);
    return u'"' + text + u'"';
}

//! A name the format cannot carry; "" when every name can be written.
QString unwritableName(LoadFormat format, const QString &name)
{
    // An empty name is reported as "(empty)" so the message shows something; a name holding a line
    // break is refused for every format, DB2 included.
    if (name.isEmpty() || holdsLineBreak(name)) {
        return name.isEmpty() ? u"(empty)"_s : name;
    }
    switch (format) {
    case LoadFormat::Jet:
    case LoadFormat::Oracle:
        // Both formats write names inside double quotes, so only a quote within the name is
        // refused.
        return name.contains(u'"') ? name : QString();
    case LoadFormat::SqlServer:
        // The name is written bare as the last tab-separated field of its line, so any whitespace,
        // quote or unprintable character refuses it.
        for (const QChar c : name) {
            if (c.isSpace() || c == u'"' || !c.isPrint()) {
                return name;
            }
        }
        return {};
    case LoadFormat::Db2:
        // Past the line-break test, DB2 can write any name.
        return {};
    }
    return {};
}

} // namespace

const QVector<FormatInfo> &Formats()
{
    // Built once, on the first call; FormatByName returns the first entry whose dbmsName matches
    // exactly.
    static const QVector<FormatInfo> formats = {
        {LoadFormat::Db2, u"DB2 Universal Database"_s, u"LoadFile.txt"_s, u"txt (*.txt);;All files (*.*)"_s},
        {LoadFormat::Jet, u"Jet"_s, u"schema.ini"_s,
         u"schema.ini (schema.ini);;ini (*.ini);;txt (*.txt);;All files (*.*)"_s},
        {LoadFormat::SqlServer, u"MS/SQL Server"_s, u"LoadFile.fmt"_s, u"fmt (*.fmt);;txt (*.txt);;All files (*.*)"_s},
        {LoadFormat::Oracle, u"Oracle"_s, u"LoadFile.ctl"_s, u"ctl (*.ctl);;txt (*.txt);;All files (*.*)"_s},
    };
    return formats;
}

std::optional<FormatInfo> FormatByName(const QString &dbmsName)
{
    for (const FormatInfo &info : Formats()) {
        if (info.dbmsName == dbmsName) {
            return info;
        }
    }
    return std::nullopt;
}

// Example: ("Character", 20) gives "char width 20", ("Date", 20) gives "datetime", and an unlisted
// type with a null size gives "char width " with no number.
QString JetTypeWord(const QString &dataType, const QVariant &size)
{
    struct Word {
        const char16_t *type;
        const char16_t *word;
        bool sized;
    };
    // Compared case-sensitively; every other type, Null included, is text.
    static const Word words[] = {
        {u"Character", u"char width ", true}, {u"Date", u"datetime", false},
        {u"Time", u"datetime", false},        {u"TimeStamp", u"datetime", false},
        {u"Integer", u"integer", false},      {u"Long Integer", u"long width ", true},
        {u"Single", u"single", false},        {u"Double", u"double", false},
        {u"Currency", u"currency", false},    {u"Big Integer", u"long width ", true},
        {u"Tiny Integer", u"integer", false}, {u"Variant", u"byte", false},
        {u"Boolean", u"bit", false},          {u"Blob", u"byte", false},
    };
    const QString sizeText = size.isNull() ? QString() : QString::number(size.toLongLong());
    for (const Word &w : words) {
        if (dataType == QStringView(w.type)) {
            return QString::fromUtf16(w.word) + (w.sized ? sizeText : QString());
        }
    }
    return u"char width "_s + sizeText;
}

// Example: "," and "|" pass; a tab, a space, "ab" and "" all fail, being outside 0x21 to 0x7E or
// not one character.
QString CheckDelimiter(const QString &delimiter)
{
    // Each loader reads the delimiter as one byte and the double quote as the text qualifier.
    const bool usable = delimiter.size() == 1 && delimiter.at(0).unicode() > 0x20 && delimiter.at(0).unicode() < 0x7f &&
                        delimiter.at(0) != u'"';
    return usable ? QString() : u"The delimiter must be one printable character that is not a quote"_s;
}

QString CheckNames(LoadFormat format, const QString &table, const QVector<LoadColumn> &columns)
{
    // A format missing from Formats leaves the DBMS name empty in the message.
    const QString dbms = [format] {
        for (const FormatInfo &info : Formats()) {
            if (info.format == format) {
                return info.dbmsName;
            }
        }
        return QString();
    }();
    const auto refuse = [&dbms](const QString &name) -> QString {
        return u"The name "_s + name + u" cannot be written in a load file for "_s + dbms;
    };
    // Only Oracle and DB2 name the table in their files.
    if (format == LoadFormat::Oracle || format == LoadFormat::Db2) {
        // Only the first bad name is reported, the table's before any column's.
        if (const QString bad = unwritableName(format, table); !bad.isEmpty()) {
            return refuse(bad);
        }
    }
    for (const LoadColumn &column : columns) {
        if (const QString bad = unwritableName(format, column.name); !bad.isEmpty()) {
            return refuse(bad);
        }
    }
    return {};
}

QString LoadFileText(LoadFormat format, const QString &table, const QString &delimiter,
                     const QVector<LoadColumn> &columns)
{
    const qsizetype n = columns.size();
    QString text;
    const auto line = [&text](const QString &s) { text += s + u'\n'; };
    switch (format) {
    case LoadFormat::Jet:
        line(u'[' + Placeholder + u']');
        line(u"ColNameHeader = False"_s);
        // The delimiter is written as given, between the parentheses.
        line(u"Format = Delimited("_s + delimiter + u')');
        // The program writes its text files in UTF-8 (code page 65001).
        line(u"CharacterSet = 65001"_s);
        // Columns are numbered from 1, as Col1, Col2 and so on, each name in double quotes.
        for (qsizetype i = 0; i < n; ++i) {
            line(u"Col"_s + QString::number(i + 1) + u"=\""_s + columns[i].name + u"\" "_s +
                 JetTypeWord(columns[i].dataType, columns[i].size));
        }
        break;
    case LoadFormat::Oracle: {
        // Direct path load; APPEND adds the rows to what the table already holds.
        line(u"OPTIONS (direct=true)"_s);
        line(u"LOAD DATA"_s);
        line(u"INFILE '"_s + Placeholder + u'\'');
        line(u"BADFILE 'EnterYourBadFileHere'"_s);
        line(u"APPEND"_s);
        line(u"INTO TABLE "_s + oracleName(table));
        line(u"FIELDS TERMINATED BY \""_s + delimiter + u'"');
        line(u"("_s);
        QStringList names;
        for (const LoadColumn &column : columns) {
            names << oracleName(column.name);
        }
        // One name per line, the last closing the list; with no columns this writes "(" then ")".
        line(names.join(u",\n"_s) + u')');
        break;
    }
    case LoadFormat::SqlServer:
        // The version line, then the field count, which is left out when there are no columns.
        line(u"6.5"_s);
        if (n > 0) {
            line(QString::number(n));
        }
        for (qsizetype i = 0; i < n; ++i) {
            const LoadColumn &column = columns[i];
            // The data file is delimited text: every field is character data, and the last one
            // ends with the line end the program writes.
            const QString terminator = i + 1 < n ? bcpTerminator(delimiter) : u"\"\\n\""_s;
            // Host field number, type, prefix length 0, size (0 when null), terminator, server
            // column position and name, separated by tabs.
            line(QStringList{QString::number(i + 1), u"SQLCHAR"_s, u"0"_s,
                             QString::number(column.size.isNull() ? 0 : column.size.toLongLong()), terminator,
                             QString::number(column.serverOrder), column.name}
                     .join(u'\t'));
        }
        break;
    case LoadFormat::Db2: {
        QString first = u"LOAD FROM ["_s + Placeholder + u"] OF DEL"_s;
        // A comma is the default column delimiter, so only another delimiter is named.
        if (delimiter != u",") {
            first += u" MODIFIED BY COLDEL"_s + delimiter;
        }
        line(first);
        // With no columns this gives "METHOD P ()" and no INSERT line; otherwise the text ends
        // with "(names)" and no closing newline.
        text += u"METHOD P ("_s;
        if (n > 0) {
            QStringList positions;
            QStringList names;
            for (qsizetype i = 0; i < n; ++i) {
                positions << QString::number(i + 1);
                names << db2Name(columns[i].name);
            }
            line(positions.join(u',') + u')');
            line(u"INSERT INTO "_s + db2Name(table));
            text += u'(' + names.join(u',');
        }
        text += u')';
        break;
    }
    }
    return text;
}

QString RuleTableName(long dbsId, long tsoId, long ttrId)
{
    // A table is found only when the rule with that id belongs to the same DBS and TSO and names
    // it; otherwise "" is returned.
    const db::Recordset table = modKestrova::repositoryDb().openRecordset(
        u"select * from [Table] where [FK DBS Id] = ? and ([Table].[Id] in (select [FK TAB Id] from "
        "[TSO Insert Table Rule] where [FK DBS Id] = ? and [Id] = ? and [FK TSO Id] = ?))"_s,
        {qlonglong(dbsId), qlonglong(dbsId), qlonglong(ttrId), qlonglong(tsoId)});
    return table.eof() ? QString() : table.text(u"Name"_s);
}

QVector<LoadColumn> RuleColumns(long dbsId, long tsoId, long ttrId)
{
    db::Database &repository = modKestrova::repositoryDb();
    // A null exclusion flag counts as included; rules come in their Sort Order, which sets the
    // load file's column order.
    db::Recordset rules = repository.openRecordset(
        u"select * from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TTR Id] = ? and [FK TSO Id] = ? "
        "and ([Flag Exclude] = 0 or [Flag Exclude] is null) order by [Sort Order] asc"_s,
        {qlonglong(dbsId), qlonglong(ttrId), qlonglong(tsoId)});
    // Each table's columns in the table's own order, for the server column order.
    QHash<qint64, QHash<qint64, int>> positions;
    QVector<LoadColumn> columns;
    for (; !rules.eof(); rules.moveNext()) {
        const qint64 tabId = rules.number(u"FK TAB Id"_s);
        const qint64 colId = rules.number(u"FK COL Id"_s);
        // Each table's column order is read once and cached; positions count from 1 by Sort Order,
        // with Id breaking ties.
        if (!positions.contains(tabId)) {
            db::Recordset order =
                repository.openRecordset(u"select [Id] from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ? "
                                         "order by [Sort Order] asc, [Id] asc"_s,
                                         {qlonglong(dbsId), tabId});
            QHash<qint64, int> &byId = positions[tabId];
            for (int i = 1; !order.eof(); order.moveNext(), ++i) {
                byId.insert(order.number(u"Id"_s), i);
            }
        }
        const db::Recordset column =
            repository.openRecordset(u"select * from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ? and [Id] = ?"_s,
                                     {qlonglong(dbsId), tabId, colId});
        // A rule naming a column that is not in the repository stops the whole read instead of
        // being skipped.
        if (column.eof()) {
            throw RepositoryError(ErrorNumber::NoCurrentRecord, u"No current record."_s,
                                  u"column %1 of table %2 of a column rule"_s.arg(colId).arg(tabId));
        }
        // serverOrder is the column's 1-based place in its own table, looked up in the cache
        // filled above.
        columns.append(LoadColumn{column.text(u"Name"_s), column.text(u"Kestrova Data Type"_s),
                                  column.value(u"Kestrova Size"_s), positions.value(tabId).value(colId)});
    }
    return columns;
}

} // namespace kestrova::loadFiles
