#include "generation/modStagingDatabase.h"

#include "generation/Dialect.h"
#include "generation/ReadingApart.h"
#include "generation/StagingTables.h"
#include "generation/modColumnValues.h"
#include "generation/modValueChecks.h"
#include "generation/modValueSources.h"
#include "keys/KeySameness.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "scenarios/RuleOrder.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace kestrova::modStagingDatabase
{

using namespace modKestrova;
using namespace modGenerateData;
using modSQLWriters::currentDialect;
using namespace Qt::StringLiterals;

namespace
{

const QString Kestrova = u"Kestrova"_s;
const QString EditScenario = u"Edit the scenario and correct its dependencies."_s;

using db::idValue;
using stagingTables::FieldFlag;
using stagingTables::FieldId;
using stagingTables::FieldRule;

void showMessage(const QString &text, MsgIcon icon)
{
    ui().msgBox(text, MsgButtons::OK, icon, Kestrova);
}

//! One table of the staging database: the tracked columns of one table of the definition.
struct StagingTable {
    long tableId = 0;
    QString name; //!< the owner followed by the table's name
    QStringList fields;
    std::unordered_map<long, int> fieldOfColumn; //!< column Id -> index in fields
    qint64 rowsWritten = 0;                      //!< the rows of its rules so far; the next row id follows
};

//! The staged rows of one table rule, numbered from 1. They are written to its staging table as
//! they are made, with the row ids base + 1 to base + rows, so that a row is found by its number.
struct StagedRule {
    long ruleId = 0;
    int table = -1;
    bool useGeneratedData = false;
    long rows = 0;
    qint64 base = 0;
    std::vector<bool> filled; //!< the field holds a value in every row
    std::vector<int> written; //!< the filled fields, in field order
    std::unique_ptr<db::Statement> insert;
};

//! The context of the staging row being built, for the two uniqueness tests.
struct CurrentRow {
    StagedRule *rule = nullptr;
    const std::vector<ColumnRule> *columns = nullptr;
    const std::vector<int> *fieldOfRule = nullptr;
    std::vector<QString> values;
    int field = -1;
};

//! A child column that takes its value from a parent row: the dependency as the staging pass
//! applies it to every row of the child rule.
struct KeyLink {
    int childField = -1;
    long childRule = 0;
    long childTable = 0;
    long childColumn = 0;
    long parentRule = 0;
    long parentTable = 0;
    long parentColumn = 0;
    long increment = 0;
    long start = 0;
    long end = 0;
    long quantity = 0;
    long parentQuantity = 0;
    // The parent row read last: a parent serves `increment` consecutive children.
    long cachedRow = 0;
    QString cachedValue;
};

//! The staging tables and staged rows of a run.
struct Store : RunPart {

    std::vector<StagingTable> tables;
    std::unordered_map<long, int> tableOfId;
    std::map<long, StagedRule> rules;

    StagingTable *table(long tableId)
    {
        const auto found = tableOfId.find(tableId);
        return found == tableOfId.end() ? nullptr : &tables[size_t(found->second)];
    }
    StagedRule *rule(long ruleId)
    {
        const auto found = rules.find(ruleId);
        return found == rules.end() ? nullptr : &found->second;
    }

    CurrentRow row;
    //! Of each unique column of the rule being staged whose texts the server weighs, where the
    //! reading ahead of its source stands; by column id.
    std::map<long, modValueSources::AheadPlace> ahead;
    std::map<long, bool> weighsAhead;
    //! The uniqueness keys of the staged rows (an index in the staging database, so that memory
    //! does not grow with the rows), and the keys the row being built holds so far.
    std::unique_ptr<db::Statement> insertKey;
    std::unique_ptr<db::Statement> deleteKey;
    std::vector<std::pair<int, QString>> heldKeys;
    //! Rows written since the last commit: the pass commits in batches.
    long uncommitted = 0;
    //! The staged rows of readRule that the output pass reads now, from row chunkFirst on.
    db::Recordset chunk;
    long chunkFirst = 0;
    //! The key links of the child rules whose keys are resolved, by child rule.
    std::unordered_map<long, std::vector<KeyLink>> links;
    //! The rule whose staged values the output pass reads back.
    const StagedRule *readRule = nullptr;
};

Store &storeOf(RunState &run)
{
    if (!run.staging) {
        run.staging = std::make_unique<Store>();
    }
    return static_cast<Store &>(*run.staging);
}

//! A unique value is held against the staged ones as the target holds it: a number by its value,
//! a text by the column's collation, so that the pass draws again only for what the target would
//! refuse.
QString uniqueKey(RunState &run, const ColumnRule &column, const QString &value)
{
    const textCollation::TextCollation &collation = run.textCollationOf(column);
    Store &store = storeOf(run);
    const auto [decided, first] = store.weighsAhead.try_emplace(column.colId, false);
    if (first) {
        decided->second = modValueSources::weighsAhead(column, collation);
    }
    if (!decided->second) {
        return keyValues::fKeySameness(column, value, collation);
    }
    // Texts a source gives while the pass reads it, weighed by the server many at a time.
    return modValueSources::keyWeighedAhead(run, column, value, collation, store.ahead[column.colId],
                                            modValueSources::ValuesWeighedAhead);
}

QString compoundKey(RunState &run, const std::vector<ColumnRule> &columns, const std::vector<int> &fieldOfRule,
                    const std::vector<QString> &values)
{
    QString key;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].flagCompoundColumnUnique) {
            const QString part = uniqueKey(run, columns[i], values[size_t(fieldOfRule[i])]);
            key += QString::number(part.size()) + u':' + part;
        }
    }
    return key;
}

enum class RowEnd { Stored, EndOfValues, Stop };

//! Staged rows are committed in batches of this many, and read back in chunks of this many.
constexpr long RowsPerCommit = 50000;
constexpr long RowsPerChunk = 4096;

//! The uniqueness keys live in a scratch file of their own beside the staging database, attached
//! for the staging pass and deleted after it, so the staging database holds only its own tables.
const QString KeyTable = u"kestrova_keys.keys"_s;

QString keysPath()
{
    return gTSODirectory + u"/TestData.keys"_s;
}

//! The statement that writes the rows of a rule, for its filled fields.
void prepareRowInsert(db::Database &staging, const StagingTable &table, StagedRule &rule)
{
    QString columns = u"rowid, "_s + staging.quoteIdentifier(FieldId) + u", "_s + staging.quoteIdentifier(FieldRule) +
                      u", "_s + staging.quoteIdentifier(FieldFlag);
    QString markers = u"?, ?, ?, ?"_s;
    rule.written.clear();
    for (qsizetype f = 0; f < table.fields.size(); ++f) {
        if (rule.filled[size_t(f)]) {
            columns += u", "_s + staging.quoteIdentifier(table.fields[f]);
            markers += u", ?"_s;
            rule.written.push_back(int(f));
        }
    }
    rule.insert = staging.prepare(u"insert into "_s + staging.quoteIdentifier(table.name) + u" ("_s + columns +
                                  u") values ("_s + markers + u")"_s);
}

//! Writes the row being built as row `rows` of its rule.
void writeRow(RunState &run, Store &store, StagedRule &rule, std::vector<QString> &values)
{
    QVariantList params;
    params.reserve(qsizetype(rule.written.size()) + 4);
    params << QVariant(qlonglong(rule.base + rule.rows)) << idValue(rule.rows) << idValue(rule.ruleId)
           << QVariant(rule.useGeneratedData);
    for (const int f : rule.written) {
        QString &value = values[size_t(f)];
        // Every staged value is text, an empty one too.
        params << QVariant(value.isNull() ? u""_s : std::move(value));
        value = QString();
    }
    rule.insert->execute(params);
    if (++store.uncommitted >= RowsPerCommit) {
        run.stagingDB->commit();
        run.stagingDB->beginTransaction();
        store.uncommitted = 0;
    }
}

//! The table of uniqueness keys and its two statements.
void prepareKeys(RunState &run, db::Database &staging, Store &store)
{
    QFile::remove(keysPath());
    // The staging connection opens existing files only.
    db::Database::createWholeFile(keysPath(), {});
    run.madeFiles << keysPath();
    staging.execute(u"attach database ? as kestrova_keys"_s, {keysPath()});
    staging.execute(u"PRAGMA kestrova_keys.synchronous = OFF"_s);
    staging.execute(u"PRAGMA kestrova_keys.journal_mode = OFF"_s);
    const QString table = KeyTable;
    staging.execute(u"create table "_s + table +
                    u" ([Rule] integer, [Field] integer, [Key] text, primary key ([Rule], [Field], [Key]))"
                    " without rowid"_s);
    store.insertKey = staging.prepare(u"insert or ignore into "_s + table + u" values (?, ?, ?)"_s);
    store.deleteKey = staging.prepare(u"delete from "_s + table + u" where [Rule] = ? and [Field] = ? and [Key] = ?"_s);
}

//! Records a key of the current rule; false when the rule holds it already.
bool holdKey(Store &store, int field, const QString &key)
{
    return store.insertKey->execute({idValue(store.row.rule->ruleId), QVariant(field), QVariant(key)}) > 0;
}

QString tableName(long tableId)
{
    const QVariant name = repositoryDb().scalar(u"select [Name] from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                                {idValue(gDBSId), idValue(tableId)});
    return name.toString();
}

QString columnName(long tableId, long columnId)
{
    const QVariant name =
        repositoryDb().scalar(u"select [Name] from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ? and [Id] = ?"_s,
                              {idValue(gDBSId), idValue(tableId), idValue(columnId)});
    return name.toString();
}

//! One dependency row of the scenario whose child rule is generated, and so resolved.
struct Dependency {
    long childRule = 0;
    long childTable = 0;
    long childColumn = 0;
    long parentRule = 0;
    long parentTable = 0;
    long parentColumn = 0;
    long increment = 0;
    int depth = 0;
};

//! The dependencies that key resolution works on, in the child rules' sort order.
std::vector<Dependency> resolvedDependencies()
{
    std::vector<Dependency> list;
    const db::Recordset rules = repositoryDb().openRecordset(
        u"select [Id] from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and [Flag Use Generated Data] <> 0 order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(gTSOId)});
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        // A key column written Null, or left out, takes nothing from its parent's rows.
        const db::Recordset rows = repositoryDb().openRecordset(
            u"select * from [resolver TTR dependency] d where [FK DBS Id] = ? and [FK TSO Id] = ?"
            " and [FK Child TTR Id] = ? and not exists (select 1 from [TSO Insert Column Rule] c"
            " where c.[FK DBS Id] = d.[FK DBS Id] and c.[FK TSO Id] = d.[FK TSO Id] and c.[FK TTR Id] ="
            " d.[FK Child TTR Id] and c.[FK COL Id] = d.[FK Child COL Id] and (coalesce(c.[Flag Exclude], 0) <> 0"
            " or c.[Code Generate Data Type] = 'N'))"_s,
            {idValue(gDBSId), idValue(gTSOId), rule.value(u"Id"_s)});
        for (db::Recordset d = rows; !d.eof(); d.moveNext()) {
            Dependency dep;
            dep.childRule = long(d.number(u"FK Child TTR Id"_s));
            dep.childTable = long(d.number(u"FK Child TAB Id"_s));
            dep.childColumn = long(d.number(u"FK Child COL Id"_s));
            dep.parentRule = long(d.number(u"FK Parent TTR Id"_s));
            dep.parentTable = long(d.number(u"FK Parent TAB Id"_s));
            dep.parentColumn = long(d.number(u"FK Parent COL Id"_s));
            dep.increment = long(d.number(u"Increment parent count"_s));
            list.push_back(dep);
        }
    }
    return list;
}

using ColumnKey = std::pair<long, long>; //!< table rule, column

struct ColumnKeyHash {
    size_t operator()(const ColumnKey &key) const noexcept
    {
        return std::hash<long long>()((static_cast<long long>(key.first) << 32) ^ key.second);
    }
};

//! Sets every dependency's depth: 0 for a parent column that is resolved from nothing, one more
//! for every resolved parent above it. Gives the dependencies of a cycle when there is one.
std::vector<const Dependency *> orderByDepth(std::vector<Dependency> &list)
{
    std::unordered_map<ColumnKey, Dependency *, ColumnKeyHash> byChild;
    for (Dependency &dep : list) {
        byChild.emplace(ColumnKey{dep.childRule, dep.childColumn}, &dep);
    }
    enum class Mark { None, Walking, Done };
    std::unordered_map<const Dependency *, Mark> marks;
    std::vector<const Dependency *> cycle;
    std::function<int(Dependency *, std::vector<const Dependency *> &)> depthOf =
        [&](Dependency *dep, std::vector<const Dependency *> &path) -> int {
        Mark &mark = marks[dep];
        if (mark == Mark::Done) {
            return dep->depth;
        }
        if (mark == Mark::Walking) {
            const auto start = std::find(path.cbegin(), path.cend(), dep);
            cycle.assign(start, path.cend());
            return -1;
        }
        mark = Mark::Walking;
        path.push_back(dep);
        int depth = 0;
        const auto parent = byChild.find(ColumnKey{dep->parentRule, dep->parentColumn});
        if (parent != byChild.end()) {
            const int above = depthOf(parent->second, path);
            if (above < 0) {
                return -1;
            }
            depth = above + 1;
        }
        path.pop_back();
        dep->depth = depth;
        marks[dep] = Mark::Done;
        return depth;
    };
    for (Dependency &dep : list) {
        std::vector<const Dependency *> path;
        if (depthOf(&dep, path) < 0) {
            return cycle;
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const Dependency &a, const Dependency &b) { return a.depth < b.depth; });
    return {};
}

void stagingRowsMissing(long childTable, long parentTable, long childRow, long parentRow)
{
    showMessage(u"Cannot resolve the foreign keys of table "_s + tableName(childTable) + u"."_s + u"\r\r"_s +
                    u"Row "_s + QString::number(childRow) + u" needs row "_s + QString::number(parentRow) +
                    u" of table "_s + tableName(parentTable) + u", which was not generated."_s,
                MsgIcon::Exclamation);
}

//! The parent row's value of a linked child column for the current row; false after the message
//! that names the tables when the parent rule did not stage that row.
bool linkedValue(RunState &run, KeyLink &link, QString &value)
{
    Store &store = storeOf(run);
    long end = link.end;
    const long p =
        fParentRowNumber(link.start, end, link.quantity, run.stagingRowId, link.increment, link.parentQuantity);
    if (p == link.cachedRow && p > 0) {
        value = link.cachedValue;
        return true;
    }
    const StagedRule *parent = store.rule(link.parentRule);
    int parentField = -1;
    if (parent != nullptr) {
        const StagingTable &parentTable = store.tables[size_t(parent->table)];
        const auto found = parentTable.fieldOfColumn.find(link.parentColumn);
        if (found != parentTable.fieldOfColumn.end() && parent->filled[size_t(found->second)]) {
            parentField = found->second;
        }
    }
    if (parentField < 0 || p < 1 || p > parent->rows) {
        stagingRowsMissing(link.childTable, link.parentTable, run.stagingRowId, p);
        return false;
    }
    db::Database &staging = *run.stagingDB;
    const StagingTable &parentTable = store.tables[size_t(parent->table)];
    const db::Recordset rs =
        staging.openRecordset(u"select "_s + staging.quoteIdentifier(parentTable.fields[parentField]) + u" from "_s +
                                  staging.quoteIdentifier(parentTable.name) + u" where rowid = ?"_s,
                              {QVariant(qlonglong(parent->base + p))});
    link.cachedRow = p;
    link.cachedValue = rs.eof() ? QString() : rs.value(0).toString();
    value = link.cachedValue;
    return true;
}

//! The message of a unique key that repeats because its columns take their values from the
//! parent rows: no retry can change them.
void keysRepeat(const QStringList &columns, bool compound)
{
    showMessage((compound ? u"Cannot generate another set of compound unique values for "_s
                          : u"Cannot generate another unique value for "_s) +
                    u"\r\r"_s + u"Table: "_s + gRS2.text(u"Name"_s) + u"\r"_s +
                    (columns.size() > 1 ? u"Columns: "_s : u"Column: "_s) + columns.join(u", "_s) + u"\r\r"_s +
                    u"The values come from the parent rows, and this table has more rows than they have "
                    "distinct keys. Nothing was written."_s,
                MsgIcon::Exclamation);
}

//! Generates one column until its value is unique within the rule (or the retries run out). A
//! linked column takes its parent row's value before the test.
RowEnd stagingColumn(RunState &run, const ColumnRule &column, int field, KeyLink *link, long retryLimit)
{
    CurrentRow &row = storeOf(run).row;
    run.columnRule = &column;
    row.field = field;
    long retries = 0;
    for (;;) {
        // An end of values counts only for the read that met it.
        gEndOfValues.clear();
        if (!modColumnValues::fGenerateColumnValue(run)) {
            return gEndOfValues == u"EOF" ? RowEnd::EndOfValues : RowEnd::Stop;
        }
        if (link != nullptr && !linkedValue(run, *link, run.value)) {
            return RowEnd::Stop;
        }
        if (!column.flagColumnUnique || !fValueExistsInStaging(run, run.value)) {
            break;
        }
        if (link != nullptr) {
            keysRepeat({column.name}, false);
            return RowEnd::Stop;
        }
        if (++retries >= retryLimit) {
            showMessage(u"Cannot generate another unique value for "_s + u"\r\r"_s + u"Table: "_s +
                            gRS2.text(u"Name"_s) + u"\r"_s + u"Column: "_s + column.name + u"\r\r"_s +
                            u"Last generated value: "_s + modValueChecks::fShownValue(run.value),
                        MsgIcon::Exclamation);
            return RowEnd::Stop;
        }
    }
    row.values[size_t(field)] = run.value;
    return RowEnd::Stored;
}

//! What a rule's rows need of its columns: each column's field and key link, the linked fields
//! that no column rule generates, and whether a retry can change the compound key.
struct RowPlan {
    std::vector<int> fieldOfRule;
    std::vector<KeyLink *> linkOfRule;
    std::vector<KeyLink *> otherLinks;
    bool compound = false;
    bool compoundRetries = false;
    QStringList compoundColumns;
};

//! One staging row: every tracked column, again as a whole while its compound key repeats.
RowEnd stagingRow(RunState &run, StagedRule &rule, const std::vector<ColumnRule> &columns, const RowPlan &plan,
                  long retryLimit)
{
    Store &store = storeOf(run);
    CurrentRow &row = store.row;
    for (KeyLink *link : plan.otherLinks) {
        if (!linkedValue(run, *link, row.values[size_t(link->childField)])) {
            return RowEnd::Stop;
        }
    }
    long retries = 0;
    for (;;) {
        // A new attempt: the keys the last one held are free again.
        for (const auto &[field, key] : store.heldKeys) {
            store.deleteKey->execute({idValue(rule.ruleId), QVariant(field), QVariant(key)});
        }
        store.heldKeys.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            const RowEnd end = stagingColumn(run, columns[i], plan.fieldOfRule[i], plan.linkOfRule[i], retryLimit);
            if (end != RowEnd::Stored) {
                return end;
            }
        }
        if (!plan.compound || !fCompoundValuesExistInStaging(run)) {
            break;
        }
        if (!plan.compoundRetries) {
            keysRepeat(plan.compoundColumns, true);
            return RowEnd::Stop;
        }
        if (++retries >= retryLimit) {
            showMessage(u"Cannot generate another set of compound unique values for "_s + u"\r\r"_s + u"Table: "_s +
                            gRS2.text(u"Name"_s) + u"\r"_s,
                        MsgIcon::Exclamation);
            return RowEnd::Stop;
        }
    }
    store.heldKeys.clear();
    ++rule.rows;
    writeRow(run, store, rule, row.values);
    return RowEnd::Stored;
}

//! A table rule of the staging pass.
struct StagingRule {
    long id = 0;
    long tableId = 0;
    long startRange = 0;
    long endRange = 0;
    long quantity = 0;
    long retryLimit = 0;
    bool useGeneratedData = false;
};

//! Every row of a table rule into the staging store.
RowEnd stageTableRule(RunState &run, const StagingRule &ttr)
{
    Store &store = storeOf(run);
    store.ahead.clear();
    store.weighsAhead.clear();
    const long ruleId = ttr.id;
    const long tableId = ttr.tableId;
    run.tableRuleId = ruleId;
    run.tableId = tableId;
    gRS2 = repositoryDb().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                        {idValue(gDBSId), idValue(tableId)});
    const long startRange = ttr.startRange;
    const long endRange = ttr.endRange > 0 ? ttr.endRange : startRange;
    const long quantity = ttr.quantity;
    const long retryLimit = ttr.retryLimit;
    run.stagingRowId = 0;

    const auto tableIndex = store.tableOfId.find(tableId);
    if (tableIndex == store.tableOfId.end()) {
        // A rule of a table without tracked columns has nothing to stage.
        return RowEnd::Stored;
    }
    const StagingTable &table = store.tables[size_t(tableIndex->second)];
    StagedRule &rule = store.rules[ruleId];
    rule = StagedRule();
    rule.ruleId = ruleId;
    rule.table = tableIndex->second;
    rule.useGeneratedData = ttr.useGeneratedData;
    rule.base = table.rowsWritten;
    rule.filled.assign(size_t(table.fields.size()), false);

    const std::vector<ColumnRule> columns = loadColumnRules(tableId, ruleId, ColumnRuleSelection::Tracked);
    std::vector<KeyLink> &links = store.links[ruleId];
    RowPlan plan;
    for (const ColumnRule &column : columns) {
        const auto field = table.fieldOfColumn.find(column.colId);
        if (field == table.fieldOfColumn.end()) {
            throw GenerationError(ErrorNumber::ItemNotFound, u"Item not found in this collection."_s,
                                  u"Staging field "_s + column.name + u" of "_s + table.name);
        }
        plan.fieldOfRule.push_back(field->second);
        rule.filled[size_t(field->second)] = true;
        const auto link =
            std::find_if(links.begin(), links.end(), [&](const KeyLink &l) { return l.childField == field->second; });
        plan.linkOfRule.push_back(link != links.end() ? &*link : nullptr);
        if (column.flagCompoundColumnUnique) {
            plan.compound = true;
            plan.compoundRetries = plan.compoundRetries || link == links.end();
            plan.compoundColumns << column.name;
        }
    }
    for (KeyLink &link : links) {
        if (!rule.filled[size_t(link.childField)]) {
            rule.filled[size_t(link.childField)] = true;
            plan.otherLinks.push_back(&link);
        }
    }
    store.row.rule = &rule;
    store.row.columns = &columns;
    store.row.fieldOfRule = &plan.fieldOfRule;
    store.row.values.assign(size_t(table.fields.size()), QString());
    prepareRowInsert(*run.stagingDB, table, rule);

    RowEnd result = RowEnd::Stored;
    if (endRange >= startRange) {
        while (run.stagingRowId < quantity && result == RowEnd::Stored) {
            for (run.rangeCounter = startRange; run.rangeCounter <= endRange; ++run.rangeCounter) {
                ++run.stagingRowId;
                if (run.window != nullptr) {
                    run.window->keepAlive();
                }
                if (columns.empty() && links.empty()) {
                    // A rule without tracked columns still numbers its rows.
                    ++rule.rows;
                    writeRow(run, store, rule, store.row.values);
                    continue;
                }
                result = stagingRow(run, rule, columns, plan, retryLimit);
                if (result != RowEnd::Stored) {
                    break;
                }
            }
        }
    }
    store.tables[size_t(rule.table)].rowsWritten += rule.rows;
    store.row = CurrentRow();
    run.columnRule = nullptr;
    return result;
}

//! The tracked table rules in the order the staging pass takes them: every parent before its
//! children, otherwise in sort order.
std::vector<StagingRule> stagingOrder(const std::vector<Dependency> &dependencies)
{
    std::vector<StagingRule> rules;
    const db::Recordset rs =
        repositoryDb().openRecordset(u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
                                     " and [Status] = ? order by [Sort Order] asc"_s,
                                     {idValue(gDBSId), idValue(gTSOId), u"T"_s});
    for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
        StagingRule rule;
        rule.id = long(r.number(u"Id"_s));
        rule.tableId = long(r.number(u"FK TAB Id"_s));
        rule.startRange = long(r.number(u"Start Range"_s));
        rule.endRange = long(r.number(u"End Range"_s));
        rule.quantity = long(r.number(u"Quantity"_s));
        rule.retryLimit = long(r.number(u"Retry Count Data Unique"_s));
        rule.useGeneratedData = r.flag(u"Flag Use Generated Data"_s);
        rules.push_back(rule);
    }
    // Every parent before its children; rules round a cycle stay in sort order.
    std::vector<long> ids;
    ids.reserve(rules.size());
    for (const StagingRule &rule : rules) {
        ids.push_back(rule.id);
    }
    std::vector<ruleOrder::DependencyEdge> edges;
    edges.reserve(dependencies.size());
    for (const Dependency &dep : dependencies) {
        edges.push_back({dep.childRule, dep.parentRule, 0});
    }
    const std::vector<long> order = ruleOrder::fDependencyOrder(ids, edges);
    std::unordered_map<long, size_t> place;
    for (size_t i = 0; i < order.size(); ++i) {
        place.emplace(order[i], i);
    }
    std::stable_sort(rules.begin(), rules.end(),
                     [&place](const StagingRule &a, const StagingRule &b) { return place[a.id] < place[b.id]; });
    return rules;
}

} // namespace

bool fDependenciesValid()
{
    RepositoryScope repository;
    std::vector<Dependency> list = resolvedDependencies();
    for (const Dependency &dep : list) {
        const QString child = tableName(dep.childTable) + u"."_s + columnName(dep.childTable, dep.childColumn);
        if (dep.increment < 1) {
            showMessage(u"The Increment parent count of the dependency of "_s + child + u" is below 1."_s + u"\r\r"_s +
                            EditScenario,
                        MsgIcon::Exclamation);
            return false;
        }
        const QVariant parentRule = repository.db().scalar(
            u"select count(*) from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
            " and [FK TTR Id] = ? and [FK TAB Id] = ? and [FK COL Id] = ?"_s,
            {idValue(gDBSId), idValue(gTSOId), idValue(dep.parentRule), idValue(dep.parentTable),
             idValue(dep.parentColumn)});
        if (parentRule.toLongLong() < 1) {
            showMessage(u"The parent of "_s + child + u" is no table rule of this scenario that generates "_s +
                            tableName(dep.parentTable) + u"."_s + columnName(dep.parentTable, dep.parentColumn) +
                            u"."_s + u"\r\r"_s + EditScenario,
                        MsgIcon::Exclamation);
            return false;
        }
    }
    const std::vector<const Dependency *> cycle = orderByDepth(list);
    if (!cycle.empty()) {
        QStringList tables;
        for (const Dependency *dep : cycle) {
            tables << tableName(dep->childTable);
        }
        tables << tableName(cycle.front()->childTable);
        showMessage(u"The dependencies of these tables form a cycle: "_s + tables.join(u" -> "_s) + u"."_s + u"\r\r"_s +
                        EditScenario,
                    MsgIcon::Exclamation);
        return false;
    }
    return true;
}

bool fCreateTestDataDB(RunState &run)
{
    const QString path = gTSODirectory + u"/TestData.mdb"_s;
    RepositoryScope repository;
    EndStaging(run);
    Store &store = storeOf(run);
    Array2D &ttrArray = run.ttrArray;
    if (!modJetDatabaseServices::fCreateJetDatabase(path)) {
        return false;
    }
    run.madeFiles << path;
    run.stagingDB = db::Database::openFile(path);
    const QSet<stagingTables::ColumnKey> tracked = stagingTables::trackedColumns(repository.db());

    // The rules of one table lie together; the table, not its name, makes a staging table, so
    // that tables of one name under different owners stay apart.
    if (ttrArray.upperBound(1) >= 1) {
        ttrArray.sortByText(1, ttrArray.upperBound(1), 2);
    }
    QSet<QString> usedNames;
    for (int row = 1; row <= ttrArray.upperBound(1); ++row) {
        const long tableId = long(ttrArray.get(row, 1).toLongLong());
        if (store.tableOfId.count(tableId) != 0) {
            continue;
        }
        const auto columns = stagingTables::stagingColumns(repository.db(), tableId, tracked);
        if (!columns) {
            return false;
        }
        if (columns->empty()) {
            continue;
        }
        StagingTable table;
        table.tableId = tableId;
        // Owner and name joined can still meet another table's; the later one is numbered.
        table.name =
            stagingTables::unusedName(ttrArray.get(row, 8).toString() + ttrArray.get(row, 2).toString(), usedNames);
        stagingTables::createStagingTable(*run.stagingDB, table.name, *columns);
        for (const stagingTables::StagingColumn &column : *columns) {
            table.fieldOfColumn.emplace(column.id, int(table.fields.size()));
            table.fields << column.name;
        }
        store.tableOfId.emplace(tableId, int(store.tables.size()));
        store.tables.push_back(std::move(table));
    }
    run.stagingDB->close();
    run.stagingDB.reset();
    return true;
}

bool PrepareStaging(RunState &run)
{
    if (!fDependenciesValid() || !fCreateTestDataDB(run)) {
        return false;
    }
    const QString path = gTSODirectory + u"/TestData.mdb"_s;
    if (!QFileInfo::exists(path)) {
        showMessage(u"Function 'TestDataGenerateAll' cannot locate "_s + path, MsgIcon::Critical);
        return false;
    }
    modTTRandRTDmaintenance::MarkTrackedColumns();
    run.stagingDB = db::Database::openFile(path);
    // A scratch file that the next run replaces: no need to wait for the disk.
    run.stagingDB->execute(u"PRAGMA synchronous = OFF"_s);
    return true;
}

bool StagingPass(RunState &run)
{
    run.window->setStatusText(u"Creating data in temporary database"_s);
    Store &store = storeOf(run);
    prepareKeys(run, *run.stagingDB, store);
    db::Transaction transaction(*run.stagingDB);
    bool ok = ResolveForeignKeys(run);
    // The links are resolved before the rows are made (each row takes its parent's key as it is
    // made): from here on the status says that rows are made, so that a failing row is not taken
    // for a failing link.
    run.window->setStatusText(u"Creating data in temporary database"_s);
    const std::vector<StagingRule> rules = stagingOrder(resolvedDependencies());
    if (rules.empty()) {
        showMessage(u"No tables were selected in this scenario for data generation!"_s + u"\r\r"_s +
                        u"Edit the scenario and drag and drop the desired tables to the right hand tree to select "
                        "them."_s,
                    MsgIcon::Information);
    }
    for (auto rule = rules.cbegin(); ok && rule != rules.cend(); ++rule) {
        ok = stageTableRule(run, *rule) != RowEnd::Stop;
        modValueSources::writeSourcePositions(run);
    }
    // The rows stored so far stay in the file, also when the pass stopped.
    store.insertKey.reset();
    store.deleteKey.reset();
    transaction.commit();
    run.stagingDB->execute(u"detach database kestrova_keys"_s);
    QFile::remove(keysPath());
    run.madeFiles.removeAll(keysPath());
    return ok;
}

bool fValueExistsInStaging(RunState &run, const QString &value)
{
    Store &store = storeOf(run);
    const CurrentRow &row = store.row;
    if (row.rule == nullptr || row.field < 0 || !store.insertKey || run.columnRule == nullptr) {
        return false;
    }
    QString key = uniqueKey(run, *run.columnRule, value);
    if (!holdKey(store, row.field, key)) {
        return true;
    }
    store.heldKeys.emplace_back(row.field, std::move(key));
    return false;
}

bool fCompoundValuesExistInStaging(RunState &run)
{
    Store &store = storeOf(run);
    const CurrentRow &row = store.row;
    if (row.rule == nullptr || !store.insertKey) {
        return false;
    }
    // The compound key has the field number -1.
    return !holdKey(store, -1, compoundKey(run, *row.columns, *row.fieldOfRule, row.values));
}

bool ResolveForeignKeys(RunState &run)
{
    if (run.window != nullptr) {
        run.window->setStatusText(u"Resolving foreign keys"_s);
    }
    Store &store = storeOf(run);
    std::vector<Dependency> list = resolvedDependencies();
    if (!orderByDepth(list).empty()) {
        throw GenerationError(ErrorNumber::Generic, u"The dependencies of this scenario form a cycle."_s);
    }
    store.links.clear();
    for (const Dependency &dep : list) {
        const StagingTable *childTable = store.table(dep.childTable);
        if (childTable == nullptr) {
            continue;
        }
        const auto childField = childTable->fieldOfColumn.find(dep.childColumn);
        if (childField == childTable->fieldOfColumn.end()) {
            continue;
        }
        const db::Recordset childRule = repositoryDb().openRecordset(
            u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ? and [Id] = ?"_s,
            {idValue(gDBSId), idValue(gTSOId), idValue(dep.childRule)});
        const db::Recordset parentRule = repositoryDb().openRecordset(
            u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ? and [Id] = ?"_s,
            {idValue(gDBSId), idValue(gTSOId), idValue(dep.parentRule)});
        KeyLink link;
        link.childField = childField->second;
        link.childRule = dep.childRule;
        link.childTable = dep.childTable;
        link.childColumn = dep.childColumn;
        link.parentRule = dep.parentRule;
        link.parentTable = dep.parentTable;
        link.parentColumn = dep.parentColumn;
        link.increment = dep.increment;
        link.start = long(childRule.number(u"Start Range"_s));
        link.end = long(childRule.number(u"End Range"_s));
        link.quantity = long(childRule.number(u"Quantity"_s));
        link.parentQuantity = parentRule.eof() ? 0 : long(parentRule.number(u"Quantity"_s));
        std::vector<KeyLink> &links = store.links[dep.childRule];
        // A later dependency of the same column replaces an earlier one, as its copy would.
        const auto same =
            std::find_if(links.begin(), links.end(), [&](const KeyLink &l) { return l.childField == link.childField; });
        if (same != links.end()) {
            *same = link;
        } else {
            links.push_back(link);
        }
    }
    return true;
}

long fParentRowNumber(long start, long &end, long quantity, long childRow, long increment, long parentQuantity)
{
    if (end < 1) {
        end = start;
    }
    if (quantity < 1 || increment < 1 || childRow < 1 || childRow > fRowsOfTableRule(start, end, quantity)) {
        return 0;
    }
    if (parentQuantity < 1) {
        return 1;
    }
    return (childRow - 1) / increment % parentQuantity + 1;
}

bool GetValueFromStaging(RunState &run)
{
    Store &store = storeOf(run);
    const long ruleId = run.tableRuleId;
    if (store.readRule == nullptr || store.readRule->ruleId != ruleId) {
        store.readRule = store.rule(ruleId);
        store.chunkFirst = 0;
    }
    const StagedRule *rule = store.readRule;
    const ColumnRule &column = *run.columnRule;
    const StagingTable *table = rule != nullptr ? &store.tables[size_t(rule->table)] : nullptr;
    const auto field =
        table != nullptr ? table->fieldOfColumn.find(column.colId) : std::unordered_map<long, int>::const_iterator();
    if (table == nullptr || field == table->fieldOfColumn.end() || !rule->filled[size_t(field->second)]) {
        throw GenerationError(ErrorNumber::ItemNotFound, u"Item not found in this collection."_s,
                              u"No staged values for column "_s + column.name + u" of table rule "_s +
                                  QString::number(ruleId));
    }
    const long row = run.stagingRowId;
    if (row < 1 || row > rule->rows) {
        return false;
    }
    if (store.chunkFirst < 1 || row < store.chunkFirst || row >= store.chunkFirst + store.chunk.recordCount()) {
        // The rows are read back in order, a chunk at a time.
        db::Database &staging = *run.stagingDB;
        QStringList fields;
        for (const int f : rule->written) {
            fields << staging.quoteIdentifier(table->fields[f]);
        }
        const long last = std::min(rule->rows, row + RowsPerChunk - 1);
        store.chunk = staging.openRecordset(
            u"select "_s + fields.join(u", "_s) + u" from "_s + staging.quoteIdentifier(table->name) +
                u" where rowid between ? and ? order by rowid"_s,
            {QVariant(qlonglong(rule->base + row)), QVariant(qlonglong(rule->base + last))});
        store.chunkFirst = row;
    }
    const auto at = std::find(rule->written.cbegin(), rule->written.cend(), field->second);
    store.chunk.move(int(row - store.chunkFirst));
    run.value = store.chunk.value(int(at - rule->written.cbegin())).toString();
    return true;
}

std::vector<StagedRows> fStagedRules(RunState &run)
{
    std::vector<StagedRows> rules;
    if (!run.staging) {
        return rules;
    }
    Store &store = storeOf(run);
    rules.reserve(store.rules.size());
    for (const auto &[id, rule] : store.rules) {
        const StagingTable &table = store.tables[size_t(rule.table)];
        rules.push_back({id, table.tableId, table.name, rule.useGeneratedData, rule.base, rule.rows});
    }
    return rules;
}

std::vector<StagedKey> fStagedKeys(RunState &run)
{
    std::vector<StagedKey> keys;
    if (!run.staging) {
        return keys;
    }
    Store &store = storeOf(run);
    for (const auto &[childRule, links] : store.links) {
        const StagingTable *childTable = store.table(links.empty() ? 0 : links.front().childTable);
        for (const KeyLink &link : links) {
            StagedKey key;
            key.childRule = childRule;
            key.childTable = link.childTable;
            key.childColumn = link.childColumn;
            key.parentRule = link.parentRule;
            key.parentTable = link.parentTable;
            key.parentColumn = link.parentColumn;
            key.start = link.start;
            key.end = link.end;
            key.quantity = link.quantity;
            key.increment = link.increment;
            key.parentQuantity = link.parentQuantity;
            if (childTable != nullptr) {
                key.childField = childTable->fields.value(link.childField);
            }
            if (const StagingTable *parentTable = store.table(link.parentTable)) {
                const auto field = parentTable->fieldOfColumn.find(link.parentColumn);
                if (field != parentTable->fieldOfColumn.end()) {
                    key.parentField = parentTable->fields.value(field->second);
                }
            }
            keys.push_back(key);
        }
    }
    return keys;
}

QString fStagedField(RunState &run, long tableId, long columnId)
{
    if (!run.staging) {
        return {};
    }
    const StagingTable *table = storeOf(run).table(tableId);
    if (table == nullptr) {
        return {};
    }
    const auto field = table->fieldOfColumn.find(columnId);
    return field == table->fieldOfColumn.end() ? QString() : table->fields.value(field->second);
}

void EndStaging(RunState &run)
{
    run.staging.reset();
}

void RemoveStagingFiles(RunState &run)
{
    for (const QString &path : std::as_const(run.madeFiles)) {
        QFile::remove(path);
        db::Database::removeJournals(path);
    }
    run.madeFiles.clear();
}

} // namespace kestrova::modStagingDatabase
