#include "keys/UnjudgedKeys.h"

#include "definitions/DefinitionKeys.h"
#include "scenarios/RuleRows.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

std::vector<UnjudgedKey> fUnjudgedKeys(db::Database &db, long dbsId, long tsoId)
{
    // The tables the run writes, each with the columns its rules give a value: one they write, or
    // leave to the server's default.
    std::map<long, std::pair<QString, QList<long>>> written;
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
    std::vector<UnjudgedKey> keys;
    for (const auto &[tableId, table] : written) {
        for (const definitionKeys::StoredKey &stored : definitionKeys::storedKeys(db, dbsId, tableId)) {
            if (stored.judged()) {
                continue;
            }
            const QList<long> &given = table.second;
            const bool writes =
                stored.columnIds.isEmpty() || std::any_of(stored.columnIds.cbegin(), stored.columnIds.cend(),
                                                          [&given](long column) { return given.contains(column); });
            if (writes) {
                keys.push_back({table.first, stored.name, stored.notJudged});
            }
        }
    }
    return keys;
}

QString fUnjudgedKeysText(const std::vector<UnjudgedKey> &keys, bool script)
{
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
    const QString refused = script ? u"A row that repeats one of them is not stopped before it is written: the "
                                     "target database refuses it when the script runs."_s
                                   : u"A row that repeats one of them is not stopped before it is sent: the database "
                                     "refuses it, and the run ends there."_s;
    return u"The run writes columns of keys that the program does not judge. "_s + refused + u"\r\r"_s +
           lines.join(u'\r');
}

} // namespace kestrova::keys
