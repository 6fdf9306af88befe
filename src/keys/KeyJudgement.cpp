#include "keys/KeyJudgement.h"

#include "definitions/DefinitionKeys.h"
#include "definitions/SourceColumns.h"
#include "generation/modColumnValues.h"
#include "keys/JudgedRules.h"
#include "keys/KeptListValues.h"
#include "keys/KeptTimeValues.h"
#include "keys/KeptValues.h"
#include "keys/KeyAdvice.h"
#include "keys/KeyRepeats.h"
#include "keys/RuleIdentifiers.h"
#include "keys/TableKeys.h"
#include "scenarios/RuleRows.h"
#include "shell/modKestrova.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! "the 100 rows of table orders and the range 1-2": where the values of a key that holds a
//! column from a parent come from; empty for a key without one.
QString sourcesText(const std::vector<KeyPart> &parts, long start, long end)
{
    QStringList parents;
    QStringList ranges;
    QList<long> rules;
    for (const KeyPart &part : parts) {
        if (part.source.parentRule != 0) {
            if (!rules.contains(part.source.parentRule)) {
                rules << part.source.parentRule;
                parents << fParentRowsText(part);
            }
            continue;
        }
        const bool own = part.source.start > 0;
        const QString range = u"the range "_s + QString::number(own ? part.source.start : start) + u"-"_s +
                              QString::number(own ? std::max(part.source.start, part.source.end) : end);
        if (!ranges.contains(range)) {
            ranges << range;
        }
    }
    if (parents.isEmpty()) {
        return {};
    }
    return inWords(parents + ranges);
}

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

//! A key of a rule as its count is kept: the rule and its columns.
QString countName(long rule, QList<long> columns)
{
    std::sort(columns.begin(), columns.end());
    QStringList ids;
    for (const long column : columns) {
        ids << QString::number(column);
    }
    return QString::number(rule) + u':' + ids.join(u',');
}

//! The values a count makes at most while the user waits at Apply: about a second.
constexpr qint64 CountedAtApply = 3'000'000;

//! "CODE (Character 1)" for each column of the key whose value check makes some of its values one.
QStringList cutColumns(const std::vector<KeyPart> &parts, const std::vector<KeyColumnSource> &sources)
{
    QStringList cut;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (sources[i].kept > 0 && parts[i].rule) {
            cut << keptValues::fColumnWidthText(*parts[i].rule);
        }
    }
    return cut;
}

//! Whether the range that would give the key a value for every row gives more values than its
//! columns keep: then widening it cannot part the rows. Names the columns that would cut it.
QStringList cutWhenWidened(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &parts,
                           const NarrowKey &found)
{
    std::vector<KeyColumnSource> widened;
    for (const KeyPart &part : parts) {
        KeyColumnSource source = part.source;
        const bool own = found.column > 0 && part.column == found.column;
        const bool table = found.column == 0 && source.fromRowNumber && source.start == 0;
        if (own || table) {
            source.end = own ? found.widenedEnd : source.end;
            const auto [first, last] = numbersTaken(source, rule.start, table ? found.widenedEnd : rule.end, rule.rows);
            source.kept = keptOf(s, part, first, last);
        }
        widened.push_back(source);
    }
    const std::optional<qint64> kept =
        keptTogether(widened, rule.start, found.column == 0 ? found.widenedEnd : rule.end);
    return kept && *kept < rule.rows ? cutColumns(parts, widened) : QStringList();
}

//! Where the values of a key that its range alone makes repeat come from, and how to widen it.
void describeRange(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &parts, NarrowKey &found)
{
    found.column = rangeOwner(parts);
    found.start = rule.start;
    found.end = rule.end > 0 ? rule.end : rule.start;
    found.sources = sourcesText(parts, rule.start, found.end);
    QList<long> parentRules;
    found.onlyParents = true;
    for (const KeyPart &part : parts) {
        // A column that takes nothing but a constant parts no rows: the parent's rows are all there is.
        found.onlyParents = found.onlyParents && (part.source.parentRule != 0 || part.onlyConstant);
        if (part.source.parentRule != 0 && !parentRules.contains(part.source.parentRule)) {
            parentRules << part.source.parentRule;
        }
    }
    found.parentRules = int(parentRules.size());
    if (!found.sources.isEmpty()) {
        found.column = -1; // a parent's rows are not widened here
    } else if (found.column > 0) {
        found.start = parts.front().source.start;
        found.end = std::max(parts.front().source.start, parts.front().source.end);
        found.widenedEnd = long(std::min<qint64>(found.start + rule.rows - 1, std::numeric_limits<qint32>::max()));
    } else if (found.column == 0) {
        // A range as wide as the quantity: one cycle makes every row.
        found.widenedEnd =
            long(std::min<qint64>(qint64(rule.start) + rule.quantity - 1, std::numeric_limits<qint32>::max()));
    }
    if (found.column >= 0) {
        found.cutBy = cutWhenWidened(s, rule, parts, found);
        if (!found.cutBy.isEmpty()) {
            found.column = -1;
        }
    }
}

//! The key's columns, where several of them take the same number in each row: their values are
//! written together, so the keys they keep are counted together, as the different sets of values
//! the run writes, and told on the first of them.
std::vector<KeyPart> takenTogether(Scenario &s, const TableRule &rule, std::vector<KeyPart> parts)
{
    const auto sameNumber = [](const KeyPart &a, const KeyPart &b) {
        return a.source.start == b.source.start && (a.source.start == 0 || a.source.end == b.source.end);
    };
    const auto counted = [](const KeyPart &part) {
        return part.rule && part.source.fromRowNumber && part.source.parentRule == 0 && !part.source.random;
    };
    std::vector<bool> done(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (done[i] || !counted(parts[i])) {
            continue;
        }
        std::vector<size_t> together{i};
        keptValues::NumberedColumns columns;
        columns.columns.push_back(parts[i].rule.get());
        for (size_t j = i + 1; j < parts.size(); ++j) {
            if (!done[j] && counted(parts[j]) && sameNumber(parts[i], parts[j])) {
                together.push_back(j);
                columns.columns.push_back(parts[j].rule.get());
                done[j] = true;
            }
        }
        if (together.size() < 2) {
            continue;
        }
        std::tie(columns.first, columns.last) = numbersTaken(parts[i].source, rule.start, rule.end, rule.rows);
        const std::optional<qint64> kept = keptValues::fKeptKeys(s.run, {columns}, s.budget);
        if (!kept) {
            for (const size_t j : together) {
                parts[j].source.uncounted = true;
            }
            continue;
        }
        const bool apart = *kept >= qint64(columns.last) - columns.first + 1;
        for (const size_t j : together) {
            // One column holds what they keep together; the others add no more.
            parts[j].source.kept = apart ? 0 : (j == i ? *kept : 1);
        }
    }
    return parts;
}

//! The key, when the rule makes more rows than it keeps apart.
//! The count of the key's values is exact: each column counted from the row number, and where
//! several columns keep fewer than they take, only columns counted together (one holding what
//! they keep, the others 1); a product of columns counted apart is only a bound.
bool countedExactly(const std::vector<KeyColumnSource> &sources)
{
    int apart = 0;
    for (const KeyColumnSource &source : sources) {
        if (!source.fromRowNumber || source.parentRule != 0 || source.random || source.uncounted) {
            return false;
        }
        apart += source.kept > 1 ? 1 : 0;
    }
    const bool anyCut = std::any_of(sources.cbegin(), sources.cend(), [](const auto &c) { return c.kept > 0; });
    return sources.size() == 1 || !anyCut ||
           (apart <= 1 && std::all_of(sources.cbegin(), sources.cend(), [](const auto &c) { return c.kept > 0; }));
}

//! The counts of a rule's column values are made with the run's state on that rule.
void onRule(Scenario &s, const TableRule &rule)
{
    s.run.tableRuleId = rule.id;
    s.run.tableId = rule.tableId;
}

const RuleKeys &judgedKeys(Scenario &s, const TableRule &rule)
{
    const auto found = s.judged.find(rule.id);
    if (found != s.judged.end()) {
        return found->second;
    }
    RuleKeys keys = readRuleKeys(s, rule, true);
    return s.judged.emplace(rule.id, std::move(keys)).first->second;
}

//! The data type and the code of a column rule of a rule.
std::pair<QString, QString> columnKind(Scenario &s, long ruleId, long tableId, long column)
{
    const db::Recordset rs = s.db.openRecordset(
        u"SELECT k.[Kestrova Data Type], c.[Code Generate Data Type] FROM [Column] k LEFT JOIN "
        "[TSO Insert Column Rule] c ON c.[FK DBS Id] = k.[FK DBS Id] AND c.[FK TAB Id] = k.[FK TAB Id] AND "
        "c.[FK COL Id] = k.[Id] AND c.[FK TSO Id] = ? AND c.[FK TTR Id] = ? "
        "WHERE k.[FK DBS Id] = ? AND k.[FK TAB Id] = ? AND k.[Id] = ?"_s,
        {s.ids.back(), key(ruleId), s.ids.front(), key(tableId), key(column)});
    return rs.eof() ? std::pair<QString, QString>()
                    : std::pair{rs.text(u"Kestrova Data Type"_s), rs.text(u"Code Generate Data Type"_s)};
}

//! The guard watches the identifier of the rule over every row that its children take: each of
//! its columns written, the table's whole identifier, and no value source beside it that could
//! end the rule's written rows before the staged rows its children name.
bool guardWatches(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &identifier)
{
    if (!std::all_of(identifier.cbegin(), identifier.cend(), [](const KeyPart &part) { return part.written; })) {
        return false;
    }
    const qint64 declared =
        s.db.scalar(
                u"SELECT COUNT(*) FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Flag Identifier] <> 0"_s,
                {s.ids.front(), key(rule.tableId)})
            .toLongLong();
    if (declared != qint64(identifier.size())) {
        return false;
    }
    const db::Recordset sources = s.db.openRecordset(
        u"SELECT [FK COL Id] FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND "
        "[FK TTR Id] = ? AND [Code Generate Data Type] = 'V' AND ([Flag Exclude] = 0 OR [Flag Exclude] IS NULL)"_s,
        s.ids + QVariantList{key(rule.id)});
    for (db::Recordset rs = sources; !rs.eof(); rs.moveNext()) {
        const long column = long(rs.number(u"FK COL Id"_s));
        if (std::none_of(identifier.cbegin(), identifier.cend(),
                         [column](const KeyPart &part) { return part.column == column; })) {
            return false;
        }
    }
    return true;
}

const KeyCount &countKey(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &key);

//! The keys of a generated rule as its children see them.
const std::vector<ParentKey> &parentKeysOf(Scenario &s, const TableRule &parent)
{
    static const std::vector<ParentKey> none;
    const auto found = s.parentKeys.find(parent.id);
    if (found != s.parentKeys.end()) {
        return found->second;
    }
    if (s.judging.contains(parent.id)) {
        return none; // rules whose keys take each other's rows: nothing is sure
    }
    s.judging.insert(parent.id);
    const RuleKeys &keys = judgedKeys(s, parent);
    std::vector<ParentKey> told;
    for (size_t k = 0; k < keys.keys.size(); ++k) {
        const std::vector<KeyPart> &key = keys.keys[k];
        if (key.empty()) {
            continue;
        }
        ParentKey parentKey;
        for (const KeyPart &part : key) {
            parentKey.columns << part.column;
        }
        if (k >= keys.own) {
            // Unique alone or together: the staging pass keeps the rule's rows apart before
            // anything is written, comparing them as the key checks do.
            parentKey.apart = true;
        } else {
            const KeyCount &count = countKey(s, parent, key);
            parentKey.apart = count.exact && !count.overflow && count.capacity && *count.capacity >= parent.rows;
            parentKey.guarded = !count.exact && guardWatches(s, parent, key);
        }
        told.push_back(parentKey);
    }
    s.judging.remove(parent.id);
    return s.parentKeys.emplace(parent.id, std::move(told)).first->second;
}

//! A key that holds a parent's rows is counted exactly where each parent's rows surely give it
//! different values, so that the parent's rows are its values as the count takes them: the columns
//! it takes from one parent rule hold a whole key of that rule, each from the same parent row (one
//! increment), written as the parent writes them (one data type), and that key keeps the parent's
//! rows apart in the run. A parent-only rule's rows are neither counted nor watched. Beside the
//! parents' columns only columns counted from the row number that keep every number they take:
//! a column that cuts, or a constant, makes the count a bound. Another rule of the table would
//! write into the same key, which only the guard compares.
bool parentsKeepApart(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &parts,
                      const std::vector<KeyColumnSource> &sources)
{
    std::vector<long> parentRules;
    for (const KeyColumnSource &source : sources) {
        if (source.parentRule != 0) {
            if (std::find(parentRules.cbegin(), parentRules.cend(), source.parentRule) == parentRules.cend()) {
                parentRules.push_back(source.parentRule);
            }
        } else if (!source.fromRowNumber || source.random || source.uncounted || source.kept > 0) {
            return false;
        }
    }
    const auto ofTable = [&rule](const TableRule &r) { return r.tableId == rule.tableId; };
    if (parentRules.empty() || std::count_if(s.generated.cbegin(), s.generated.cend(), ofTable) > 1) {
        return false;
    }
    for (const long parentRule : parentRules) {
        const auto parent = std::find_if(s.generated.cbegin(), s.generated.cend(),
                                         [parentRule](const TableRule &r) { return r.id == parentRule; });
        if (parent == s.generated.cend()) {
            return false;
        }
        QList<long> taken;
        long increment = 0;
        for (const KeyPart &part : parts) {
            if (part.source.parentRule != parentRule) {
                continue;
            }
            if ((increment != 0 && part.source.increment != increment) || part.source.increment < 1 ||
                columnKind(s, rule.id, rule.tableId, part.column).first !=
                    columnKind(s, parent->id, parent->tableId, part.parentColumn).first) {
                return false;
            }
            increment = part.source.increment;
            taken << part.parentColumn;
        }
        const bool writtenBefore = parent->sortOrder < rule.sortOrder;
        const std::vector<ParentKey> &keys = parentKeysOf(s, *parent);
        const bool held = std::any_of(keys.cbegin(), keys.cend(), [&](const ParentKey &k) {
            return (k.apart || (k.guarded && writtenBefore)) &&
                   std::all_of(k.columns.cbegin(), k.columns.cend(), [&taken](long c) { return taken.contains(c); });
        });
        if (!held) {
            return false;
        }
    }
    return true;
}

const KeyCount &countKey(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &key)
{
    QList<long> ids;
    QString held;
    for (const KeyPart &part : key) {
        ids << part.column;
        if (part.prefix > 0) {
            held += u' ' + QString::number(part.column) + u'(' + QString::number(part.prefix) + u')';
        }
    }
    // A key of a column's leading characters counts apart from the whole column's.
    const QString name = countName(rule.id, ids) + held;
    const auto found = s.counts.find(name);
    if (found != s.counts.end()) {
        return found->second;
    }
    onRule(s, rule);
    KeyCount count;
    count.parts = takenTogether(s, rule, key);
    for (const KeyPart &part : count.parts) {
        count.sources.push_back(keptListValues::fCountedKeyColumn(part.source, rule.rows));
        count.columns << part.column;
    }
    count.overflow = keptTimeValues::fKeyOverflow(count.parts, rule.start, rule.end, rule.rows);
    bool told = true;
    count.capacity = keyCapacity(count.sources, rule.start, rule.end, rule.rows, &told);
    if (const std::optional<qint64> before =
            keptValues::fRowsBeforeCutKeyRepeats(s.run, count.parts, rule.start, rule.end, rule.rows, s.budget);
        before && (!count.capacity || *before < *count.capacity)) {
        count.capacity = before;
        count.cutBesideParent = true;
    }
    count.exact = countedExactly(count.sources) ||
                  (s.judgesParents && told && parentsKeepApart(s, rule, count.parts, count.sources));
    return s.counts.insert_or_assign(name, std::move(count)).first->second;
}

std::optional<NarrowKey> narrowKey(Scenario &s, const TableRule &rule, const std::vector<KeyPart> &key, bool identifier)
{
    const KeyCount &count = countKey(s, rule, key);
    onRule(s, rule);
    const std::vector<KeyPart> &parts = count.parts;
    const std::vector<KeyColumnSource> &sources = count.sources;
    const bool exact = count.exact;
    NarrowKey found;
    for (const KeyPart &part : parts) {
        found.columns << part.name;
        if (part.onlyConstant) {
            found.onlyConstant << part.name;
        } else if (!part.constant.isEmpty() && !part.concatenated && !found.constants.contains(part.constant)) {
            found.constants << part.constant;
        }
    }
    if (const auto &overflow = count.overflow) {
        found.identifier = identifier;
        found.rule = rule.id;
        found.table = rule.table;
        found.rows = rule.rows;
        found.cut = true;
        found.cutBy = QStringList{keptValues::fColumnWidthText(*overflow->rule)};
        found.column = -1;
        found.overflowRow = overflow->row;
        return found;
    }
    std::optional<qint64> capacity = count.capacity;
    if (parts.size() == 1 && parts.front().source.uncounted && parts.front().source.fromRowNumber &&
        !parts.front().constant.isEmpty() && !parts.front().concatenated && parts.front().source.parentRule == 0) {
        // A constant the count cannot make (a Blob's) is still one value in every row.
        capacity = 1;
        found.column = -1;
    }
    if (!capacity || *capacity >= rule.rows) {
        return std::nullopt;
    }
    found.identifier = identifier;
    found.rule = rule.id;
    found.table = rule.table;
    found.capacity = *capacity;
    found.rows = rule.rows;
    if (found.column == -1) {
        return found;
    }
    const std::optional<qint64> kept = keptTogether(sources, rule.start, rule.end);
    if (!exact && kept && *capacity == *kept) {
        // A bound of columns counted apart is no count: where it is still fewer than the rows the
        // key surely repeats and is told as a bound; otherwise the run watches the key.
        if (*kept >= rule.rows) {
            return std::nullopt;
        }
        found.atMost = true;
    }
    if (kept && *kept < rule.rows) {
        // What the columns keep is too few whatever the range: no widening helps.
        found.cut = true;
        found.capacity = *kept;
        found.cutBy = cutColumns(parts, sources);
        found.column = -1;
        if (parts.size() == 1) {
            found.list = sources.front().repeat.list;
            found.repeated = sources.front().repeat.value;
            found.earlier = sources.front().repeat.earlier;
            found.explained = sources.front().repeat.explained;
        }
        return found;
    }
    describeRange(s, rule, parts, found);
    if (count.cutBesideParent) {
        found.cutBy = cutColumns(parts, sources);
        found.column = -1;
    }
    return found;
}

//! The rule's keys that repeat, each told once.
void addNarrowKeys(Scenario &s, const TableRule &rule, const RuleKeys &keys, std::vector<NarrowKey> &narrow)
{
    QList<QStringList> told;
    for (size_t k = 0; k < keys.keys.size(); ++k) {
        if (k < keys.refused.size() && !keys.refused[k].isEmpty() && rule.rows > 0) {
            // Not a key that repeats: the server takes no row of the rule at all.
            if (!told.contains(keys.refused[k])) {
                NarrowKey found;
                found.rule = rule.id;
                found.table = rule.table;
                found.columns = keys.refused[k];
                found.identifier = k < keys.own;
                found.rows = rule.rows;
                found.column = -1;
                found.refused = true;
                told << found.columns;
                narrow.push_back(found);
            }
            continue;
        }
        if (keys.keys[k].empty()) {
            if (!keys.fixed[k].isEmpty() && rule.rows > 1 && !told.contains(keys.fixed[k])) {
                // Every row holds the same key: the second repeats it.
                NarrowKey found;
                found.rule = rule.id;
                found.table = rule.table;
                found.columns = keys.fixed[k];
                found.identifier = k < keys.own;
                found.capacity = 1;
                found.rows = rule.rows;
                found.column = -1;
                found.leftOut = true;
                found.onlyConstant = keys.onlyConstant[k];
                told << found.columns;
                narrow.push_back(found);
            }
            continue;
        }
        std::optional<NarrowKey> found = narrowKey(s, rule, keys.keys[k], k < keys.own);
        if (found && !told.contains(found->columns)) {
            told << found->columns;
            narrow.push_back(*found);
        }
    }
}

//! The key `whole` of a table as the rule writes it, from the rule's columns: counted within the
//! rule where the rule declares the key and its count there is exact (or the staging pass keeps
//! its rows apart), watched otherwise.
WrittenKey writtenKey(Scenario &s, const TableRule &rule, const RuleKeys &keys, const KeyColumns &whole, bool judged)
{
    const auto declaredAt = std::find(keys.whole.cbegin(), keys.whole.cend(), whole);
    const keyNulls::UniqueNulls nulls = declaredAt == keys.whole.cend()
                                            ? keyNulls::UniqueNulls::Apart
                                            : keys.nulls[size_t(declaredAt - keys.whole.cbegin())];
    WrittenKey written{whole, {},    {},    {rule.id, rule.tableId, rule.table, {}, {}, std::nullopt},
                       false, false, false, nulls};
    std::vector<KeyPart> parts;
    bool serverNumbered = false;
    // A part left to a constant default is that constant in every row, compared as a constant
    // another rule writes is.
    bool defaulted = false;
    size_t nullParts = 0;
    for (const long id : columnIds(whole)) {
        const auto column = keys.columns.find(id);
        if (column == keys.columns.end() || column->second.part.noValue) {
            written.apart = true;
            return written;
        }
        nullParts += column->second.part.null ? 1 : 0;
    }
    if (keyNulls::keptApart(nulls, nullParts, size_t(whole.size()))) {
        written.apart = true;
        return written;
    }
    for (const long id : columnIds(whole)) {
        // A null part the target holds as one value is the same in every row, as a default is.
        const auto column = keys.columns.find(id);
        const KeyPart &part = column->second.part;
        if (part.serverNumbered) {
            // The server's numbers meet those another rule writes into the column.
            const auto numbers = s.serverNumbers.find({rule.id, id});
            ColumnValues values;
            values.holds = Holds::Numbers;
            values.serverNumbered = true;
            if (numbers != s.serverNumbers.end()) {
                values.kind = ColumnValues::Kind::Numbers;
                std::tie(values.first, values.last, values.step) = takenRange(numbers->second, rule.rows);
                written.server.push_back(numbers->second);
            } else {
                // Where the numbering stands is not known: no number of it is claimed.
                written.server.push_back({id, part.name, 0, 1, false});
            }
            written.values.columns << part.name;
            written.values.values.push_back(values);
            serverNumbered = true;
            continue;
        }
        if (!part.written) {
            if (const std::optional<ColumnValues> value = fDefaultValues(s, rule, column->second)) {
                written.values.columns << part.name;
                written.values.values.push_back(*value);
                defaulted = true;
            }
            continue;
        }
        parts.push_back(part);
        written.written << id;
        written.values.columns << part.name;
        written.values.values.push_back(column->second.values);
    }
    written.apart = parts.empty() && !serverNumbered && !defaulted;
    // Columns that all take one number of each row (a constant takes any) are counted together;
    // the server's numbers and a default are not made so.
    keptValues::NumberedColumns together;
    bool numbered = !parts.empty() && !serverNumbered && !defaulted;
    std::optional<std::pair<long, long>> numbers;
    for (const KeyPart &part : parts) {
        numbered = numbered && part.rule && part.source.fromRowNumber && part.source.parentRule == 0 &&
                   !part.source.random && modColumnValues::fValueFollowsFromNumber(*part.rule);
        if (!numbered) {
            break;
        }
        together.columns.push_back(part.rule.get());
        if (part.constant.isEmpty() || part.concatenated) {
            const auto taken = numbersTaken(part.source, rule.start, rule.end, rule.rows);
            numbered = !numbers || *numbers == taken;
            numbers = taken;
        }
    }
    if (numbered) {
        std::tie(together.first, together.last) = numbers.value_or(std::pair<long, long>{1, 1});
        written.values.together = together;
    }
    const auto declared = std::find(keys.whole.cbegin(), keys.whole.cend(), whole);
    if (judged && declared != keys.whole.cend()) {
        const size_t k = size_t(declared - keys.whole.cbegin());
        written.identifier = k < keys.own;
        written.counted = k >= keys.own || countKey(s, rule, keys.keys[k]).exact;
    }
    return written;
}

//! Of two rules' keys told to meet, the column one of them leaves to a constant default: named
//! with that rule, in place of a constant another rule could write otherwise.
void nameDefaults(const std::vector<WrittenKey> &written, std::vector<NarrowKey> &narrow)
{
    for (NarrowKey &key : narrow) {
        if (key.otherRule == 0 || !key.defaultColumn.isEmpty()) {
            continue;
        }
        for (const WrittenKey &w : written) {
            if ((w.values.rule != key.rule && w.values.rule != key.otherRule) || w.values.columns != key.columns) {
                continue;
            }
            for (size_t i = 0; i < w.values.values.size() && key.defaultRule.isEmpty(); ++i) {
                const ColumnValues &value = w.values.values[i];
                if (!value.defaultRule.isEmpty() && key.columns.contains(value.name)) {
                    key.defaultRule = value.defaultRule;
                    key.leftToDefault = value.name;
                    key.defaultValue = value.constant;
                    key.constants.removeOne(value.constant);
                }
            }
        }
    }
}

//! Tells `progress` of the values that the counts of each rule's keys make, as they go.
void showProgress(Scenario &s, const KeyCountProgress &progress)
{
    if (!progress) {
        return;
    }
    s.run.keyValuesMade = [&s, &progress, rule = 0L, made = qint64(0)](qint64 more) mutable {
        if (s.run.tableRuleId != rule) {
            rule = s.run.tableRuleId;
            made = 0;
        }
        made += more;
        const auto counted =
            std::find_if(s.generated.cbegin(), s.generated.cend(), [rule](const TableRule &r) { return r.id == rule; });
        progress(counted == s.generated.cend() ? QString() : counted->table, made);
    };
}

} // namespace

std::optional<qint64> fKeyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end, qint64 enough)
{
    return keyCapacity(columns, start, end, enough, nullptr);
}

std::vector<NarrowKey> fNarrowKeys(db::Database &db, long dbsId, long tsoId, const JudgedTarget &target, long onlyRule,
                                   WatchedKeys *watched, const KeyCountProgress &progress)
{
    Scenario s(db, dbsId, tsoId, onlyRule != 0 ? CountedAtApply : std::numeric_limits<qint64>::max(), target);
    s.judgesParents = watched != nullptr;
    s.generated = generatedRules(s);
    showProgress(s, progress);
    std::vector<NarrowKey> narrow;
    // Every generated rule is read, for the rules of one table write into one set of keys.
    std::vector<std::pair<const TableRule *, RuleKeys>> read;
    std::map<long, QList<KeyColumns>> tableKeys;
    for (const TableRule &rule : s.generated) {
        const bool judged = onlyRule == 0 || rule.id == onlyRule;
        RuleKeys keys = judged ? judgedKeys(s, rule) : readRuleKeys(s, rule, false);
        if (judged) {
            addNarrowKeys(s, rule, keys, narrow);
        }
        if (rule.rows < 1) {
            continue;
        }
        QList<KeyColumns> &declared = tableKeys[rule.tableId];
        for (size_t k = 0; k < keys.keys.size(); ++k) {
            if (!keys.whole[k].isEmpty() && !declared.contains(keys.whole[k])) {
                declared << keys.whole[k];
            }
        }
        read.emplace_back(&rule, std::move(keys));
    }
    numberLeftOutColumns(s, read);
    addCyclingNumbers(s, read, onlyRule, narrow);
    std::vector<WrittenKey> written;
    for (const auto &[rule, keys] : read) {
        const bool judged = onlyRule == 0 || rule->id == onlyRule;
        for (const KeyColumns &whole : tableKeys[rule->tableId]) {
            if (sharesItsTable(s, *rule)) {
                written.push_back(writtenKey(s, *rule, keys, whole, judged));
                continue;
            }
            // A table that one rule writes: its keys are those it declares.
            const auto declared = std::find(keys.whole.cbegin(), keys.whole.cend(), whole);
            const size_t k = size_t(declared - keys.whole.cbegin());
            WrittenKey key{whole,        {},
                           {},           {rule->id, rule->tableId, rule->table, {}, {}, std::nullopt},
                           k < keys.own, keys.keys[k].empty(),
                           false,        keys.nulls[k]};
            for (const KeyPart &part : keys.keys[k]) {
                key.written << part.column;
            }
            key.counted = key.apart || !judged || k >= keys.own || countKey(s, *rule, keys.keys[k]).exact;
            written.push_back(key);
        }
    }
    fJudgeTableKeys(s.run, s.budget, written, onlyRule, narrow, watched);
    nameDefaults(written, narrow);
    addDefaultsThatMayMeet(s, read, written, onlyRule, narrow);
    if (watched != nullptr) {
        watchOwnCollations(read, written, *watched);
        describeWatchedKeys(s, read, *watched);
        describeDefaults(s, read, *watched);
    }
    return narrow;
}

} // namespace kestrova::keys
