#include "scenarios/PartlySetKeys.h"

#include "scenarios/RuleRows.h"

#include <algorithm>

namespace kestrova::partlySetKeys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

QStringList namesOf(const std::vector<KeyColumn> &columns)
{
    QStringList names;
    for (const KeyColumn &column : columns) {
        names << column.name;
    }
    return names;
}

//! "a, b and c".
QString inWords(const QStringList &parts)
{
    return parts.size() <= 1 ? parts.value(0)
                             : parts.mid(0, parts.size() - 1).join(u", "_s) + u" and "_s + parts.back();
}

} // namespace

std::vector<PartlySetKey> fPartlySetKeys(db::Database &db, long dbsId, long tsoId, long onlyRule)
{
    // The foreign-key columns of each generated rule's table, each with what writes it.
    QString sql =
        u"SELECT r.[Id] AS [Rule], t.[Id] AS [Table], t.[Name] AS [Table Name], k.[Id] AS [Column], k.[Name], "
        "k.[Foreign Key Name], k.[FK COL TAB Id], k.[FK COL Id], p.[Name] AS [Parent Name], "
        "COALESCE(c.[Flag Exclude], 0) <> 0 OR c.[Code Generate Data Type] = 'N' OR "
        "COALESCE(k.[Flag Generated], 0) <> 0 AS [Unwritten], "
        "EXISTS (SELECT 1 FROM [resolver TTR dependency] d WHERE d.[FK DBS Id] = r.[FK DBS Id] AND "
        "d.[FK TSO Id] = r.[FK TSO Id] AND d.[FK Child TTR Id] = r.[Id] AND d.[FK Child TAB Id] = k.[FK TAB Id] "
        "AND d.[FK Child COL Id] = k.[Id]) AS [From Parent] "
        "FROM [TSO Insert Table Rule] r "
        "JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
        "JOIN [Column] k ON k.[FK DBS Id] = r.[FK DBS Id] AND k.[FK TAB Id] = r.[FK TAB Id] "
        "JOIN [TSO Insert Column Rule] c ON c.[FK DBS Id] = r.[FK DBS Id] AND c.[FK TSO Id] = r.[FK TSO Id] "
        "AND c.[FK TTR Id] = r.[Id] AND c.[FK COL Id] = k.[Id] "
        "LEFT JOIN [Table] p ON p.[FK DBS Id] = k.[FK DBS Id] AND p.[Id] = k.[FK COL TAB Id] "
        "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND COALESCE(r.[Flag Use Generated Data], 0) <> 0 "
        "AND k.[Role] = 'Foreign Key'"_s;
    QVariantList params{key(dbsId), key(tsoId)};
    if (onlyRule != 0) {
        sql += u" AND r.[Id] = ?"_s;
        params << key(onlyRule);
    }
    sql += u" ORDER BY r.[Sort Order], r.[Id], k.[Sort Order], k.[Id]"_s;

    struct Found {
        PartlySetKey key;
        QString name;                    //!< empty for a key stored without its name
        std::vector<long> parentColumns; //!< of a key without a name, the parent columns it holds
    };
    std::vector<Found> keys;
    for (db::Recordset rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
        const long rule = long(rs.number(u"Rule"_s));
        const long parentTable = long(rs.number(u"FK COL TAB Id"_s));
        const long parentColumn = long(rs.number(u"FK COL Id"_s));
        const QString name = rs.text(u"Foreign Key Name"_s);
        // A named key is the columns of that name. Columns stored without one are grouped by their
        // order, as Set Foreign Keys groups them: those that name distinct columns of one parent
        // table make one key, and a parent column the key holds already begins the next.
        auto found = std::find_if(keys.begin(), keys.end(), [&](const Found &f) {
            return f.key.rule == rule && f.key.parentTable == parentTable && f.name == name &&
                   (!name.isEmpty() || std::find(f.parentColumns.cbegin(), f.parentColumns.cend(), parentColumn) ==
                                           f.parentColumns.cend());
        });
        if (found == keys.end()) {
            PartlySetKey made;
            made.rule = rule;
            made.table = long(rs.number(u"Table"_s));
            made.tableName = rs.text(u"Table Name"_s);
            made.parentTable = parentTable;
            made.parentTableName = rs.text(u"Parent Name"_s);
            keys.push_back({made, name, {}});
            found = keys.end() - 1;
        }
        found->parentColumns.push_back(parentColumn);
        found->key.columns << rs.text(u"Name"_s);
        if (rs.flag(u"Unwritten"_s)) {
            continue;
        }
        const KeyColumn column{long(rs.number(u"Column"_s)), parentColumn, rs.text(u"Name"_s)};
        (rs.flag(u"From Parent"_s) ? found->key.fromParent : found->key.own).push_back(column);
    }
    std::vector<PartlySetKey> partly;
    for (const Found &found : keys) {
        if (!found.key.fromParent.empty() && !found.key.own.empty()) {
            partly.push_back(found.key);
        }
    }
    return partly;
}

QString fPartlySetKeyText(const PartlySetKey &key)
{
    const QStringList own = namesOf(key.own);
    return u"The key "_s + key.columns.join(u", "_s) + u" of table "_s + key.tableName + u" takes "_s +
           inWords(namesOf(key.fromParent)) + u" from the rows of table "_s + key.parentTableName + u", but "_s +
           inWords(own) + (own.size() == 1 ? u" from its own rule"_s : u" from their own rules"_s) +
           u": its rows can name rows of table "_s + key.parentTableName + u" that are not there."_s;
}

} // namespace kestrova::partlySetKeys
