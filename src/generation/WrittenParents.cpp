#include "generation/WrittenParents.h"

#include "generation/StagingTables.h"
#include "generation/modStagingDatabase.h"
#include "platform/UiService.h"
#include "scenarios/PartlySetKeys.h"
#include "shell/modKestrova.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

namespace kestrova::writtenParents
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using db::idValue;
using modStagingDatabase::StagedKey;
using modStagingDatabase::StagedRows;

namespace
{

const QString SetWholeAdvice =
    u"In Set Foreign Keys, set every column of the key from the parent's rows, or none of them."_s;

QString tableName(long tableId)
{
    return repositoryDb()
        .scalar(u"select [Name] from [Table] where [FK DBS Id] = ? and [Id] = ?"_s, {idValue(gDBSId), idValue(tableId)})
        .toString();
}

QString columnName(long tableId, long columnId)
{
    return repositoryDb()
        .scalar(u"select [Name] from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ? and [Id] = ?"_s,
                {idValue(gDBSId), idValue(tableId), idValue(columnId)})
        .toString();
}

//! The columns of one key of a child rule: they take their values from the same row of one
//! parent rule. Two keys to the same parent rule are told apart by a parent column that repeats.
//! A key set in part has columns that its rule writes on its own beside them.
struct Key {
    long parentRule = 0;
    long parentTable = 0;
    std::vector<StagedKey> columns;
    std::vector<StagedKey> own;
    QString ownText; //!< how the key is set, for the message of its orphan
};

std::vector<Key> keysOf(const std::vector<StagedKey> &staged, long childRule, long parentTable)
{
    std::vector<Key> keys;
    for (const StagedKey &column : staged) {
        if (column.childRule != childRule || (parentTable != 0 && column.parentTable != parentTable)) {
            continue;
        }
        const auto key = std::find_if(keys.begin(), keys.end(), [&column](const Key &k) {
            return k.parentRule == column.parentRule && k.parentTable == column.parentTable &&
                   std::none_of(k.columns.cbegin(), k.columns.cend(),
                                [&column](const StagedKey &c) { return c.parentColumn == column.parentColumn; });
        });
        if (key != keys.end()) {
            key->columns.push_back(column);
        } else {
            keys.push_back({column.parentRule, column.parentTable, {column}, {}, {}});
        }
    }
    return keys;
}

const StagedRows *stagedRule(const std::vector<StagedRows> &rules, long ruleId)
{
    const auto found =
        std::find_if(rules.cbegin(), rules.cend(), [ruleId](const StagedRows &r) { return r.ruleId == ruleId; });
    return found == rules.cend() ? nullptr : &*found;
}

using Span = std::pair<qint64, qint64>;

//! A condition on the staging row ids that holds for the rows of the spans; false without one.
QString rowsIn(const QString &table, const std::vector<Span> &spans)
{
    QStringList parts;
    for (const auto &[first, last] : spans) {
        parts << table + u".rowid between "_s + QString::number(first) + u" and "_s + QString::number(last);
    }
    return parts.isEmpty() ? u"0"_s : u"("_s + parts.join(u" or "_s) + u")"_s;
}

//! The first row from 1 to upTo of the child rule whose key names no row that the rules of the
//! parent table write in the run, when one of them ended early. A key value that none of them
//! would have written anyway is left alone (the user was asked about those before the run); when
//! a rule's staging ended where its output did, what it would have written is not known, and
//! every value it did not write counts.
Orphan firstOrphan(RunState &run, const std::vector<StagedRows> &rules, long childRule, const Key &key, long upTo)
{
    const StagedRows *child = stagedRule(rules, childRule);
    if (child == nullptr || upTo < 1) {
        return {};
    }
    bool ended = false;
    bool endUnknown = false;
    QString parentTable;
    std::vector<Span> written;
    std::vector<Span> planned;
    for (const StagedRows &rule : rules) {
        if (rule.tableId != key.parentTable) {
            continue;
        }
        parentTable = rule.table;
        const auto endedAt = run.rulesEndedEarly.find(rule.ruleId);
        if (endedAt != run.rulesEndedEarly.end()) {
            ended = true;
            endUnknown = endUnknown || endedAt->second >= rule.rows;
        }
        if (!rule.useGeneratedData || rule.rows < 1) {
            continue;
        }
        planned.emplace_back(rule.base + 1, rule.base + rule.rows);
        const auto done = run.rulesWritten.find(rule.ruleId);
        const long rows = done == run.rulesWritten.end() ? rule.rows : std::min(done->second, rule.rows);
        if (rows > 0) {
            written.emplace_back(rule.base + 1, rule.base + rows);
        }
    }
    // A key set whole names only rows its parent rule writes; one set in part can name others
    // whether or not a rule ended.
    if ((!ended && key.own.empty()) || parentTable.isEmpty()) {
        return {};
    }
    db::Database &staging = *run.stagingDB;
    QStringList childFields;
    QStringList parentFields;
    QStringList parentNotNull;
    for (const std::vector<StagedKey> *columns : {&key.columns, &key.own}) {
        for (const StagedKey &column : *columns) {
            if (column.childField.isEmpty() || column.parentField.isEmpty()) {
                return {};
            }
            childFields << u"c."_s + staging.quoteIdentifier(column.childField);
            parentFields << u"p."_s + staging.quoteIdentifier(column.parentField);
            parentNotNull << parentFields.last() + u" is not null"_s;
        }
    }
    const auto list = [](const QStringList &fields) -> QString { return u"("_s + fields.join(u", "_s) + u")"_s; };
    const QString from = u" from "_s + staging.quoteIdentifier(parentTable) + u" p where "_s;
    QString sql = u"select c."_s + staging.quoteIdentifier(stagingTables::FieldId) + u", "_s +
                  childFields.join(u", "_s) + u" from "_s + staging.quoteIdentifier(child->table) +
                  u" c where c.rowid between "_s + QString::number(child->base + 1) + u" and "_s +
                  QString::number(child->base + std::min(upTo, child->rows)) + u" and "_s + list(childFields) +
                  u" not in (select "_s + parentFields.join(u", "_s) + from + rowsIn(u"p"_s, written) + u" and "_s +
                  parentNotNull.join(u" and "_s) + u")"_s;
    if (!endUnknown) {
        // The parent rows are told by the columns the key takes from them.
        const qsizetype taken = qsizetype(key.columns.size());
        sql += u" and "_s + list(childFields.mid(0, taken)) + u" in (select "_s +
               parentFields.mid(0, taken).join(u", "_s) + from + rowsIn(u"p"_s, planned) + u")"_s;
    }
    const db::Recordset rs = staging.openRecordset(sql + u" order by c.rowid limit 1"_s);
    if (rs.eof()) {
        return {};
    }
    Orphan orphan;
    orphan.childRow = long(rs.value(0).toLongLong());
    orphan.childTable = key.columns.front().childTable;
    orphan.parentTable = key.parentTable;
    const StagedKey &first = key.columns.front();
    long end = first.end;
    orphan.parentRow = modStagingDatabase::fParentRowNumber(first.start, end, first.quantity, orphan.childRow,
                                                            first.increment, first.parentQuantity);
    int field = 1;
    for (const std::vector<StagedKey> *columns : {&key.columns, &key.own}) {
        for (const StagedKey &column : *columns) {
            orphan.columns.push_back(column.childColumn);
            orphan.values << rs.value(field++).toString();
        }
    }
    orphan.setInPart = key.ownText;
    return orphan;
}

//! The child rule writes a column of the key's foreign key null, or leaves it out: a key with a
//! null part names no row, whatever its other parts hold, as servers read a key of several columns.
bool hasNullPart(long childRule, const Key &key)
{
    const StagedKey &first = key.columns.front();
    return repositoryDb()
               .scalar(u"select count(*) from [Column] k join [Column] o on o.[FK DBS Id] = k.[FK DBS Id]"
                       " and o.[FK TAB Id] = k.[FK TAB Id] and o.[Foreign Key Name] = k.[Foreign Key Name]"
                       " join [TSO Insert Column Rule] c on c.[FK DBS Id] = o.[FK DBS Id] and c.[FK TSO Id] = ?"
                       " and c.[FK TTR Id] = ? and c.[FK COL Id] = o.[Id] where k.[FK DBS Id] = ? and k.[FK TAB Id] = ?"
                       " and k.[Id] = ? and coalesce(k.[Foreign Key Name], '') <> '' and"
                       " (c.[Code Generate Data Type] = 'N' or coalesce(c.[Flag Exclude], 0) <> 0)"_s,
                       {idValue(gTSOId), idValue(childRule), idValue(gDBSId), idValue(first.childTable),
                        idValue(first.childColumn)})
               .toLongLong() > 0;
}

//! The columns the child rule writes on its own beside the key's columns from a parent, where
//! the key is set in part.
void addOwnColumns(RunState &run, long childRule, std::vector<Key> &keys)
{
    if (keys.empty()) {
        return;
    }
    for (const partlySetKeys::PartlySetKey &partly :
         partlySetKeys::fPartlySetKeys(repositoryDb(), gDBSId, gTSOId, childRule)) {
        for (Key &key : keys) {
            const bool same =
                key.parentTable == partly.parentTable &&
                std::any_of(key.columns.cbegin(), key.columns.cend(), [&partly](const StagedKey &c) {
                    return std::any_of(partly.fromParent.cbegin(), partly.fromParent.cend(),
                                       [&c](const partlySetKeys::KeyColumn &p) { return p.column == c.childColumn; });
                });
            if (!same) {
                continue;
            }
            for (const partlySetKeys::KeyColumn &column : partly.own) {
                StagedKey own;
                own.childRule = childRule;
                own.childTable = partly.table;
                own.childColumn = column.column;
                own.parentTable = partly.parentTable;
                own.parentColumn = column.parentColumn;
                own.childField = modStagingDatabase::fStagedField(run, partly.table, column.column);
                own.parentField = modStagingDatabase::fStagedField(run, partly.parentTable, column.parentColumn);
                key.own.push_back(own);
            }
            key.ownText = partlySetKeys::fPartlySetKeyText(partly);
        }
    }
}

//! The first orphan among the keys, by child row.
Orphan earliest(RunState &run, long childRule, long parentTable, long upTo)
{
    const std::vector<StagedRows> rules = modStagingDatabase::fStagedRules(run);
    Orphan found;
    std::vector<Key> keys = keysOf(modStagingDatabase::fStagedKeys(run), childRule, parentTable);
    addOwnColumns(run, childRule, keys);
    for (const Key &key : keys) {
        if (hasNullPart(childRule, key)) {
            continue;
        }
        const Orphan orphan = firstOrphan(run, rules, childRule, key, upTo);
        if (orphan.childRow > 0 && (found.childRow == 0 || orphan.childRow < found.childRow)) {
            found = orphan;
        }
    }
    return found;
}

} // namespace

Orphan fFirstOrphan(RunState &run)
{
    if (!run.staging || !run.stagingDB) {
        return {};
    }
    return earliest(run, run.tableRuleId, 0, std::numeric_limits<long>::max());
}

void ShowOrphan(RunState &run, const Orphan &orphan)
{
    // The rule of the parent table that ended first names where the rows stop.
    long endedRows = 0;
    long endedRule = 0;
    for (const StagedRows &rule : modStagingDatabase::fStagedRules(run)) {
        const auto ended = run.rulesEndedEarly.find(rule.ruleId);
        if (rule.tableId == orphan.parentTable && ended != run.rulesEndedEarly.end() &&
            (endedRule == 0 || rule.ruleId < endedRule)) {
            endedRule = rule.ruleId;
            endedRows = ended->second;
        }
    }
    QStringList key;
    for (size_t i = 0; i < orphan.columns.size(); ++i) {
        key << columnName(orphan.childTable, orphan.columns[i]) + u" = "_s + orphan.values.value(qsizetype(i));
    }
    const QString parent = tableName(orphan.parentTable);
    const QString child = u"Row "_s + QString::number(orphan.childRow) + u" of table "_s + tableName(orphan.childTable);
    if (!orphan.setInPart.isEmpty() && endedRule == 0) {
        // Its parent row was written, with other values in the columns the key does not take.
        ui().msgBox(child + u" would name a row of table "_s + parent + u" ("_s + key.join(u", "_s) +
                        u") that was not written."_s + u"\r\r"_s + orphan.setInPart + u"\r\r"_s + SetWholeAdvice,
                    MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
        return;
    }
    ui().msgBox(child + u" would name row "_s + QString::number(orphan.parentRow) + u" of table "_s + parent + u" ("_s +
                    key.join(u", "_s) + u"), which was not written."_s + u"\r\r"_s + u"The rule of table "_s + parent +
                    u" ended after "_s + QString::number(endedRows) + (endedRows == 1 ? u" row"_s : u" rows"_s) +
                    u" when its values ran out."_s,
                MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

bool fWrittenChildrenHaveParents(RunState &run, long endedRule)
{
    if (!run.staging || !run.stagingDB) {
        return true;
    }
    const std::vector<StagedRows> rules = modStagingDatabase::fStagedRules(run);
    const StagedRows *ended = stagedRule(rules, endedRule);
    if (ended == nullptr) {
        return true;
    }
    // Taken by rule, so that a run that stops names the same child every time.
    std::map<long, long> children(run.rulesWritten.cbegin(), run.rulesWritten.cend());
    for (const auto &[childRule, rows] : children) {
        const Orphan orphan = earliest(run, childRule, ended->tableId, rows);
        if (orphan.childRow > 0) {
            ShowOrphan(run, orphan);
            return false;
        }
    }
    return true;
}

namespace
{

//! A table rule of the scenario as the question before a run reads it.
struct RuleRange {
    long tableId = 0;
    long start = 0;
    long end = 0;
    long quantity = 0;
    bool generated = false;
    long rows() const { return modGenerateData::fRowsOfTableRule(start, end, quantity); }
    long last() const { return end > 0 ? end : start; }
};

QString rowsText(long first, long last)
{
    if (first == last) {
        return u"row "_s + QString::number(first);
    }
    return u"rows "_s + QString::number(first) + u" to "_s + QString::number(last);
}

//! The range numbers first to last are all among the spans.
bool covered(long first, long last, std::vector<std::pair<long, long>> spans)
{
    std::sort(spans.begin(), spans.end());
    long next = first;
    for (const auto &[from, to] : spans) {
        if (from > next) {
            break;
        }
        next = std::max(next, to + 1);
        if (next > last) {
            return true;
        }
    }
    return next > last;
}

} // namespace

bool fChildrenNameRowsTheRunWrites()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const QVariantList scenario{idValue(gDBSId), idValue(gTSOId)};
    std::unordered_map<long, RuleRange> rules;
    for (db::Recordset rs = db.openRecordset(u"select [Id], [FK TAB Id], [Start Range], [End Range], [Quantity],"
                                             " [Flag Use Generated Data] from [TSO Insert Table Rule]"
                                             " where [FK DBS Id] = ? and [FK TSO Id] = ?"_s,
                                             scenario);
         !rs.eof(); rs.moveNext()) {
        rules.emplace(long(rs.number(u"Id"_s)),
                      RuleRange{long(rs.number(u"FK TAB Id"_s)), long(rs.number(u"Start Range"_s)),
                                long(rs.number(u"End Range"_s)), long(rs.number(u"Quantity"_s)),
                                rs.flag(u"Flag Use Generated Data"_s)});
    }
    // One line per key: the child rule and the parent-only rule that gives it.
    struct Line {
        QString child;
        QStringList columns;
        QString rows;
    };
    std::map<std::pair<long, long>, Line> lines;
    for (db::Recordset d = db.openRecordset(
             u"select d.[FK Child TTR Id], d.[FK Child TAB Id], d.[FK Child COL Id], d.[FK Parent TTR Id],"
             " d.[Increment parent count] from [resolver TTR dependency] d"
             " join [TSO Insert Table Rule] r on r.[FK DBS Id] = d.[FK DBS Id] and r.[FK TSO Id] = d.[FK TSO Id]"
             " and r.[Id] = d.[FK Child TTR Id] where d.[FK DBS Id] = ? and d.[FK TSO Id] = ?"
             " order by r.[Sort Order], d.[FK Child COL Id]"_s,
             scenario);
         !d.eof(); d.moveNext()) {
        const long childRule = long(d.number(u"FK Child TTR Id"_s));
        const long parentRule = long(d.number(u"FK Parent TTR Id"_s));
        const long increment = long(d.number(u"Increment parent count"_s));
        const auto child = rules.find(childRule);
        const auto parent = rules.find(parentRule);
        if (child == rules.end() || parent == rules.end() || !child->second.generated || parent->second.generated ||
            increment < 1) {
            continue;
        }
        const RuleRange &p = parent->second;
        // A key whose parent table has no rule of its own in the run names rows kept in the target.
        std::vector<std::pair<long, long>> own;
        for (const auto &[id, rule] : rules) {
            if (id != parentRule && rule.tableId == p.tableId && rule.generated && rule.rows() > 0) {
                own.emplace_back(rule.start, rule.last());
            }
        }
        if (own.empty() || p.last() < p.start) {
            continue;
        }
        // Every parent row takes `increment` children in turn and the parents repeat after the
        // parent's quantity; the parent rows repeat their range after its length.
        const long childRows = child->second.rows();
        long used = p.quantity < 1 ? 1 : std::min(p.quantity, (childRows + increment - 1) / increment);
        used = std::min(used, p.last() - p.start + 1);
        if (used < 1 || covered(p.start, p.start + used - 1, own)) {
            continue;
        }
        Line &line = lines[{childRule, parentRule}];
        line.columns << columnName(long(d.number(u"FK Child TAB Id"_s)), long(d.number(u"FK Child COL Id"_s)));
        if (!line.child.isEmpty()) {
            continue;
        }
        line.child = tableName(child->second.tableId);
        std::sort(own.begin(), own.end());
        QStringList writes;
        for (const auto &[first, last] : own) {
            writes << rowsText(first, last);
        }
        line.rows = rowsText(p.start, p.start + used - 1) + u" of table "_s + tableName(p.tableId) + u", whose own "_s +
                    (own.size() == 1 ? u"rule in this run writes "_s : u"rules in this run write "_s) +
                    writes.join(u", "_s);
    }
    if (lines.empty()) {
        return true;
    }
    QStringList named;
    for (const auto &[key, line] : lines) {
        named << line.child + u"."_s + line.columns.join(u", "_s) + u": "_s + line.rows;
    }
    return ui().msgBox(u"These keys name rows of their parent tables that this run does not write:"_s + u"\r\r"_s +
                           named.join(u"\r"_s) + u"\r\r"_s +
                           u"Those rows may be in the target already. Generate the data anyway?"_s,
                       MsgButtons::YesNo, MsgIcon::Question, u"Kestrova"_s) == MsgAnswer::Yes;
}

bool fKeysAreSetWhole()
{
    RepositoryScope repository;
    const std::vector<partlySetKeys::PartlySetKey> keys =
        partlySetKeys::fPartlySetKeys(repository.db(), gDBSId, gTSOId);
    if (keys.empty()) {
        return true;
    }
    QStringList named;
    for (const partlySetKeys::PartlySetKey &key : keys) {
        named << partlySetKeys::fPartlySetKeyText(key);
    }
    return ui().msgBox(named.join(u"\r"_s) + u"\r\r"_s + SetWholeAdvice + u" Generate the data anyway?"_s,
                       MsgButtons::YesNo, MsgIcon::Question, u"Kestrova"_s) == MsgAnswer::Yes;
}

} // namespace kestrova::writtenParents
