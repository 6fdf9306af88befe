/*
 * Lists the keys of the tables that a scenario's generated insert rules write which the program
 * leaves to the server. It also builds the message that names them before a run. writtenTables
 * reads each such table once, with the columns its rules give a value, and writesKey decides
 * whether a key touches any of them. fUnjudgedKeys keeps the stored keys that are not judged.
 * fUnprovenKeys keeps judged keys with a text column whose chosen collation reports an unproven
 * comparison, using keyTextColumns to pick that collation. fUnjudgedKeysText turns either list
 * into text.
 */
#include "keys/UnjudgedKeys.h"

#include "definitions/DataTypeMaps.h"
#include "definitions/DefinitionKeys.h"
#include "scenarios/RuleRows.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <map>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! The tables the run writes, by id, each with its name and the columns its rules give a value:
//! one they write, or leave to the server's default.
using WrittenTables = std::map<long, std::pair<QString, QList<long>>>;

// Only rules with generated data and a positive quantity count. The left joins keep a table whose
// rule has no column rules; it gets an empty column list. The result is a std::map, so callers
// walk tables by id, not by the query's sort order.
WrittenTables writtenTables(db::Database &db, long dbsId, long tsoId)
{
    WrittenTables written;
    for (db::Recordset rs = db.openRecordset(
             u"SELECT r.[FK TAB Id], t.[Name], c.[FK COL Id], c.[Flag Exclude], c.[Code Generate Data Type], "
             "k.[Flag Has Default] "
             "FROM [TSO Insert Table Rule] r JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB "
             "Id] "
             "LEFT JOIN [TSO Insert Column Rule] c ON c.[FK DBS Id] = r.[FK DBS Id] AND c.[FK TSO Id] = r.[FK TSO Id] "
             "AND c.[FK TTR Id] = r.[Id] "
             "LEFT JOIN [Column] k ON k.[FK DBS Id] = c.[FK DBS Id] AND k.[FK TAB Id] = c.[FK TAB Id] "
             "AND k.[Id] = c.[FK COL Id] "
             "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Flag Use Generated Data] <> 0 AND r.[Quantity] > 0 "
             "ORDER BY r.[Sort Order], r.[Id]"_s,
             {key(dbsId), key(tsoId)});
         !rs.eof(); rs.moveNext()) {
        // operator[] creates the entry, so the table's name is recorded even when the row carries
        // no column and the loop continues below.
        auto &[table, columns] = written[long(rs.number(u"FK TAB Id"_s))];
        table = rs.text(u"Name"_s);
        if (rs.value(u"FK COL Id"_s).isNull()) {
            continue;
        }
        // A column left out without a default, or written as a null, gives the key nothing to compare.
        const bool excluded = rs.flag(u"Flag Exclude"_s);
        if ((!excluded && rs.text(u"Code Generate Data Type"_s) != u"N"_s) ||
            (excluded && rs.flag(u"Flag Has Default"_s))) {
            columns << long(rs.number(u"FK COL Id"_s));
        }
    }
    return written;
}

// A key with no column ids counts as written by any rule of its table. Otherwise one shared column
// is enough: key columns {3, 7} against given {7} gives true.
bool writesKey(const definitionKeys::StoredKey &stored, const QList<long> &given)
{
    return stored.columnIds.isEmpty() || std::any_of(stored.columnIds.cbegin(), stored.columnIds.cend(),
                                                     [&given](long column) { return given.contains(column); });
}

//! A column of a key as the run compares its texts.
struct KeyTextColumn {
    QString name;
    QString collation;
    QString nativeType;
    bool fixedWidth = false;
};

// Reads every column of the table by id. nativeType stays empty unless the ADO type is binary or
// the stored collation marks a case-insensitive type.
QHash<long, KeyTextColumn> keyTextColumns(db::Database &db, long dbsId, long tableId)
{
    QHash<long, KeyTextColumn> columns;
    for (db::Recordset rs = db.openRecordset(u"SELECT [Id], [Name], [Collation], [ADO Data Type] FROM [Column] WHERE "
                                             "[FK DBS Id] = ? AND [FK TAB Id] = ?"_s,
                                             {key(dbsId), key(tableId)});
         !rs.eof(); rs.moveNext()) {
        const QString ado = rs.text(u"ADO Data Type"_s);
        const definitionKeys::StoredCollation stored = definitionKeys::collationFromText(rs.text(u"Collation"_s), ado);
        KeyTextColumn column{rs.text(u"Name"_s), stored.name, QString(),
                             modDatabaseMaintenance::declaredFixedWidth(ado)};
        // As a run reads the column: its bytes compared where its type is binary.
        if (ado == u"adBinary"_s || ado == u"adVarBinary"_s || ado == u"adLongVarBinary"_s) {
            column.nativeType = u"varbinary"_s;
        } else if (stored.caseInsensitiveType) {
            column.nativeType = u"citext"_s;
        }
        columns.insert(long(rs.number(u"Id"_s)), column);
    }
    return columns;
}

} // namespace

// A key enters at most once per table: judged keys are skipped, and so is any key whose columns no
// rule of the table gives a value.
std::vector<UnjudgedKey> fUnjudgedKeys(db::Database &db, long dbsId, long tsoId)
{
    const WrittenTables written = writtenTables(db, dbsId, tsoId);
    std::vector<UnjudgedKey> keys;
    for (const auto &[tableId, table] : written) {
        for (const definitionKeys::StoredKey &stored : definitionKeys::storedKeys(db, dbsId, tableId)) {
            if (stored.judged()) {
                continue;
            }
            if (writesKey(stored, table.second)) {
                keys.push_back({table.first, stored.name, stored.notJudged});
            }
        }
    }
    return keys;
}

// A tableId of 0 takes every written table; any other value limits the check to that table.
std::vector<UnjudgedKey> fUnprovenKeys(db::Database &db, long dbsId, long tsoId,
                                       const textCollation::TargetCollations &collations, long tableId)
{
    std::vector<UnjudgedKey> keys;
    for (const auto &[id, table] : writtenTables(db, dbsId, tsoId)) {
        if (tableId != 0 && id != tableId) {
            continue;
        }
        // Read once per table and shared by all of its judged keys.
        const QHash<long, KeyTextColumn> columns = keyTextColumns(db, dbsId, id);
        for (const definitionKeys::StoredKey &stored : definitionKeys::judgedKeys(db, dbsId, id)) {
            if (!writesKey(stored, table.second)) {
                continue;
            }
            // Parts are tried in key order. The first part with an unproven collation names the
            // key, and the break keeps each key to one entry.
            for (qsizetype i = 0; i < stored.columnIds.size(); ++i) {
                const auto column = columns.constFind(stored.columnIds[i]);
                // A key column missing from the table's column rows cannot be weighed, so it is
                // passed over.
                if (column == columns.cend()) {
                    continue;
                }
                // A collation the key gives this part (an index's COLLATE) comes before the
                // column's own. ofColumn gets the column id as well as its stored collation.
                const QString own = stored.collationAt(i);
                const textCollation::TextCollation &collation =
                    own.isEmpty()
                        ? collations.ofColumn(column.key(), column->collation, column->nativeType, column->fixedWidth)
                        : collations.of(own, column->nativeType, column->fixedWidth);
                // An empty text means the collation's comparison is proven, so the part adds
                // nothing.
                const QString failed = collation.unproven();
                if (failed.isEmpty()) {
                    continue;
                }
                keys.push_back({table.first, stored.name,
                                u"texts of column "_s + column->name +
                                    (collation.name().isEmpty() ? u" under its collation"_s
                                                                : u" under collation "_s + collation.name()) +
                                    u", since "_s + failed,
                                failed});
                break;
            }
        }
    }
    return keys;
}

QString fUnjudgedKeysText(const std::vector<UnjudgedKey> &keys, bool script)
{
    // No keys yields an empty text, which callers can read as nothing to report.
    if (keys.empty()) {
        return {};
    }
    QStringList lines;
    for (const UnjudgedKey &key : keys) {
        lines << u"Table "_s + key.table + u", key "_s + key.key +
                     u": the server checks this key itself; the "_s
                     "program does not weigh "_s +
                     key.notJudged + u"."_s;
    }
    // The wording depends on when the refusal happens: when the script later runs, or during the
    // run, which then stops.
    const QString refused = script ? u"A row that repeats one of them is not stopped before it is written: the "
                                     "target database refuses it when the script runs."_s
                                   : u"A row that repeats one of them is not stopped before it is sent: the database "
                                     "refuses it, and the run ends there."_s;
    // The heading and the per-key lines are separated by one empty line, and the keys themselves
    // by single carriage returns.
    return u"The run writes columns of keys that the program does not judge. "_s + refused + u"\r\r"_s +
           lines.join(u'\r');
}

} // namespace kestrova::keys
