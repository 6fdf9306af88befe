#include "scenarios/KeyRanges.h"

#include "generation/RunState.h"
#include "scenarios/RuleRows.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

namespace kestrova::keyRanges
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! Beyond this many keys no rule can make as many rows, so larger products need not be exact.
constexpr qint64 Plenty = qint64(std::numeric_limits<qint32>::max()) + 1;

qint64 span(long start, long end)
{
    return std::max<qint64>(1, qint64(std::max(start, end)) - start + 1);
}

//! A column rule of a key, with what fKeyCapacity needs and where it came from.
struct KeyPart {
    long column = 0;
    QString name;
    KeyColumnSource source;
};

//! The range a key's values come from: the table rule's (column 0), one column rule's own, or
//! several (-1).
long rangeOwner(const std::vector<KeyPart> &parts)
{
    long owner = 0;
    bool first = true;
    for (const KeyPart &part : parts) {
        const long own = part.source.start > 0 ? part.column : 0;
        if (!first && own != owner) {
            return -1;
        }
        owner = own;
        first = false;
    }
    return owner;
}

} // namespace

std::optional<qint64> fKeyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end)
{
    if (columns.empty()) {
        return std::nullopt;
    }
    // A column generated from the table's range takes the row's place in the range, one with a
    // range of its own the row's number in turn: together they repeat after the least common
    // multiple of their spans. A column that picks at random adds no more than its span.
    qint64 cycle = 1;
    qint64 picked = 1;
    for (const KeyColumnSource &column : columns) {
        if (!column.fromRowNumber) {
            return std::nullopt;
        }
        const qint64 own = column.start > 0 ? span(column.start, column.end) : span(start, end > 0 ? end : start);
        if (column.start > 0 && column.random) {
            picked = std::min(Plenty, picked * own);
        } else {
            cycle = std::min(Plenty, cycle / std::gcd(cycle, own) * own);
        }
    }
    return std::min(Plenty, cycle * picked);
}

std::vector<NarrowKey> fNarrowKeys(db::Database &db, long dbsId, long tsoId, long onlyRule)
{
    const QVariantList scenario = {key(dbsId), key(tsoId)};
    std::vector<NarrowKey> narrow;
    const db::Recordset rules = db.openRecordset(
        u"SELECT r.[Id], r.[Start Range], r.[End Range], r.[Quantity], t.[Name] FROM [TSO Insert Table Rule] r "
        "JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = ? "
        "AND r.[FK TSO Id] = ? AND r.[Flag Use Generated Data] <> 0 AND (? = 0 OR r.[Id] = ?) "
        "ORDER BY r.[Sort Order], r.[Id]"_s,
        scenario + QVariantList{key(onlyRule), key(onlyRule)});
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        const long ruleId = long(rule.number(u"Id"_s));
        const long start = long(rule.number(u"Start Range"_s));
        const long end = long(rule.number(u"End Range"_s));
        const qint64 rows = modGenerateData::fRowsOfTableRule(start, end, long(rule.number(u"Quantity"_s)));
        std::vector<KeyPart> identifier;
        std::vector<KeyPart> compound;
        std::vector<std::vector<KeyPart>> keys;
        const db::Recordset columns = db.openRecordset(
            u"SELECT c.[FK COL Id], k.[Name], k.[Flag Identifier], c.[Code Generate Data Type], c.[Constant Value], "
            "c.[Flag Exclude], c.[Flag Column Unique], c.[Flag Compound Column Unique], c.[Start Range], "
            "c.[End Range], c.[Range order], (SELECT COUNT(*) FROM [resolver TTR dependency] d WHERE d.[FK DBS Id] = "
            "c.[FK DBS Id] "
            "AND d.[FK TSO Id] = c.[FK TSO Id] AND d.[FK Child TTR Id] = c.[FK TTR Id] "
            "AND d.[FK Child COL Id] = c.[FK COL Id]) AS [Resolved] FROM [TSO Insert Column Rule] c "
            "JOIN [Column] k ON k.[FK DBS Id] = c.[FK DBS Id] AND k.[FK TAB Id] = c.[FK TAB Id] "
            "AND k.[Id] = c.[FK COL Id] WHERE c.[FK DBS Id] = ? AND c.[FK TSO Id] = ? AND c.[FK TTR Id] = ? "
            "ORDER BY k.[Sort Order], k.[Id]"_s,
            scenario + QVariantList{key(ruleId)});
        for (db::Recordset column = columns; !column.eof(); column.moveNext()) {
            KeyPart part;
            part.column = long(column.number(u"FK COL Id"_s));
            part.name = column.text(u"Name"_s);
            part.source.fromRowNumber = column.text(u"Code Generate Data Type"_s) == u"D"_s &&
                                        column.text(u"Constant Value"_s).isEmpty() && !column.flag(u"Flag Exclude"_s) &&
                                        column.number(u"Resolved"_s) == 0;
            part.source.start = long(column.number(u"Start Range"_s));
            part.source.end = long(column.number(u"End Range"_s));
            part.source.random = column.text(u"Range order"_s) == u"R"_s;
            if (column.flag(u"Flag Identifier"_s)) {
                identifier.push_back(part);
            }
            if (column.flag(u"Flag Compound Column Unique"_s)) {
                compound.push_back(part);
            }
            if (column.flag(u"Flag Column Unique"_s)) {
                keys.push_back({part});
            }
        }
        keys.insert(keys.begin(), compound);
        keys.insert(keys.begin(), identifier);
        QList<QStringList> told;
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::vector<KeyPart> &parts = keys[k];
            std::vector<KeyColumnSource> sources;
            NarrowKey found;
            for (const KeyPart &part : parts) {
                sources.push_back(part.source);
                found.columns << part.name;
            }
            const std::optional<qint64> capacity = fKeyCapacity(sources, start, end);
            if (!capacity || *capacity >= rows || told.contains(found.columns)) {
                continue;
            }
            told << found.columns;
            found.identifier = k == 0;
            found.rule = ruleId;
            found.table = rule.text(u"Name"_s);
            found.capacity = *capacity;
            found.rows = rows;
            found.column = rangeOwner(parts);
            found.start = start;
            found.end = end > 0 ? end : start;
            if (found.column > 0) {
                found.start = parts.front().source.start;
                found.end = std::max(parts.front().source.start, parts.front().source.end);
                found.widenedEnd = long(std::min<qint64>(found.start + rows - 1, std::numeric_limits<qint32>::max()));
            } else if (found.column == 0) {
                // A range as wide as the quantity: one cycle makes every row.
                found.widenedEnd = long(std::min<qint64>(qint64(start) + rule.number(u"Quantity"_s) - 1,
                                                         std::numeric_limits<qint32>::max()));
            }
            narrow.push_back(found);
        }
    }
    return narrow;
}

QString fNarrowKeyText(const NarrowKey &key)
{
    const QString source = key.column >= 0 ? u" takes its values from the range "_s + QString::number(key.start) +
                                                 u"-"_s + QString::number(key.end) + u", which gives only "_s
                                           : u" can take only "_s;
    return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) + u" rows, but its key "_s +
           key.columns.join(u", "_s) + source + QString::number(key.capacity) +
           u" different values: the key would repeat."_s;
}

void WidenKeyRange(db::Database &db, long dbsId, long tsoId, const NarrowKey &narrow)
{
    if (narrow.column == 0) {
        db.execute(u"UPDATE [TSO Insert Table Rule] SET [End Range] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                   "AND [Id] = ?"_s,
                   {key(narrow.widenedEnd), key(dbsId), key(tsoId), key(narrow.rule)});
    } else if (narrow.column > 0) {
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [End Range] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                   "AND [FK TTR Id] = ? AND [FK COL Id] = ?"_s,
                   {key(narrow.widenedEnd), key(dbsId), key(tsoId), key(narrow.rule), key(narrow.column)});
    }
}

} // namespace kestrova::keyRanges
