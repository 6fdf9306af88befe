#include "keys/JudgedRules.h"

#include "definitions/DefinitionKeys.h"
#include "definitions/SourceColumns.h"
#include "generation/modColumnValues.h"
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

//! The parent rows each resolved column of the rule takes; a later dependency of a column replaces
//! an earlier one, as in the run.
QHash<long, ParentLink> parentLinks(Scenario &s, long ruleId)
{
    QHash<long, ParentLink> links;
    const db::Recordset deps = s.db.openRecordset(
        u"SELECT d.[FK Child COL Id], d.[FK Parent TTR Id], d.[FK Parent TAB Id], d.[Increment parent count], "
        "d.[FK Parent COL Id], p.[Quantity], p.[Start Range], p.[End Range], p.[Flag Use Generated Data], t.[Name], "
        "(SELECT COUNT(*) FROM [TSO Insert Table Rule] g WHERE g.[FK DBS Id] = d.[FK DBS Id] AND "
        "g.[FK TSO Id] = d.[FK TSO Id] AND g.[FK TAB Id] = d.[FK Parent TAB Id] AND g.[Flag Use Generated Data] <> 0) "
        "AS [In Tree] FROM [resolver TTR dependency] d "
        "LEFT JOIN [TSO Insert Table Rule] p ON p.[FK DBS Id] = d.[FK DBS Id] AND p.[FK TSO Id] = d.[FK TSO Id] "
        "AND p.[Id] = d.[FK Parent TTR Id] LEFT JOIN [Table] t ON t.[FK DBS Id] = d.[FK DBS Id] AND "
        "t.[Id] = d.[FK Parent TAB Id] WHERE d.[FK DBS Id] = ? AND d.[FK TSO Id] = ? AND d.[FK Child TTR Id] = ?"_s,
        s.ids + QVariantList{key(ruleId)});
    for (db::Recordset dep = deps; !dep.eof(); dep.moveNext()) {
        links.insert(long(dep.number(u"FK Child COL Id"_s)),
                     {long(dep.number(u"FK Parent TTR Id"_s)), long(dep.number(u"Quantity"_s)),
                      long(dep.number(u"Increment parent count"_s)), dep.text(u"Name"_s),
                      long(dep.number(u"FK Parent TAB Id"_s)), long(dep.number(u"Start Range"_s)),
                      long(dep.number(u"End Range"_s)), long(dep.number(u"FK Parent COL Id"_s)),
                      dep.value(u"Flag Use Generated Data"_s).isNull() || dep.flag(u"Flag Use Generated Data"_s),
                      dep.number(u"In Tree"_s) > 0});
    }
    return links;
}

//! A column of the rule as a key holds it: from the row number (generated, or a constant with the
//! number), from a parent's rows, or a constant.
KeyPart keyPartOf(const db::Recordset &column, const QHash<long, ParentLink> &links, LeftOutRequired leftOut)
{
    KeyPart part;
    part.column = long(column.number(u"FK COL Id"_s));
    part.name = column.text(u"Name"_s);
    const bool excluded = column.flag(u"Flag Exclude"_s);
    const QString code = column.text(u"Code Generate Data Type"_s);
    const QString constant = column.text(u"Constant Value"_s);
    const QString concat = column.text(u"Concat Value with Id"_s);
    part.concatenated = concat == u"B"_s || concat == u"E"_s;
    const bool linked = links.contains(part.column);
    const bool generated = code == u"D"_s && constant.isEmpty();
    // A constant, with the row's number or without, is the value the run writes.
    part.source.fromRowNumber =
        !excluded && code != u"N"_s && !linked && (generated || part.concatenated || !constant.isEmpty());
    part.constantOnly = !excluded && code != u"N"_s && !linked;
    part.written = !excluded && code != u"N"_s;
    part.serverNumbered = excluded && column.flag(u"Flag Server Numbered"_s);
    // Left out, a column that may hold a null and has no default is null, as a written null is.
    part.null = (!excluded && code == u"N"_s) || (excluded && !part.serverNumbered && column.flag(u"Flag Optional"_s) &&
                                                  !column.flag(u"Flag Has Default"_s));
    // Left out, a column that takes no null and has no default gets no value where the target
    // fills nothing in: the database refuses the row (the run's check of such columns tells before
    // anything is sent, where no value is made for the type), and a file has no field for it.
    const bool required = excluded && !part.serverNumbered && !column.flag(u"Flag Optional"_s) &&
                          !column.flag(u"Flag Has Default"_s) && !column.flag(u"Flag Generated"_s);
    // A MariaDB ENUM takes its first member where nothing is written, whatever the SQL mode.
    const bool firstMember = column.text(u"ADO Data Type"_s).compare(u"ENUM"_s, Qt::CaseInsensitive) == 0;
    part.noValue =
        required && (leftOut == LeftOutRequired::NoValue || (leftOut == LeftOutRequired::Refused && !firstMember));
    part.refused =
        part.noValue && leftOut == LeftOutRequired::Refused && column.text(u"Kestrova Data Type"_s) != u"Blob"_s;
    part.onlyConstant = column.text(u"Kestrova Data Type"_s) == u"Blob"_s;
    part.constant = constant;
    part.source.start = long(column.number(u"Start Range"_s));
    part.source.end = long(column.number(u"End Range"_s));
    part.source.random = column.text(u"Range order"_s) == u"R"_s;
    // A null or left-out column names no parent row, whatever its dependency says.
    const auto link = links.constFind(part.column);
    if (link != links.cend() && !excluded && code != u"N"_s) {
        part.source.parentRule = link->rule;
        part.source.parentRows = link->rows;
        part.source.increment = link->increment;
        part.parentTable = link->table;
        part.parentTableId = link->tableId;
        part.parentColumn = link->column;
        part.parentStart = link->start;
        part.parentEnd = link->end;
        part.parentGenerated = link->generated;
        part.parentTableInTree = link->tableInTree;
    }
    return part;
}

} // namespace

std::shared_ptr<const modGenerateData::ColumnRule> runRule(Scenario &s, const TableRule &rule, long column)
{
    const db::Recordset columnRule = s.db.openRecordset(
        u"SELECT * FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK TTR Id] = ? "
        "AND [FK COL Id] = ?"_s,
        s.ids + QVariantList{key(rule.id), key(column)});
    const db::Recordset declared =
        s.db.openRecordset(u"SELECT * FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Id] = ?"_s,
                           {s.ids.front(), key(rule.tableId), key(column)});
    if (columnRule.eof() || declared.eof()) {
        return {};
    }
    return std::make_shared<const modGenerateData::ColumnRule>(modGenerateData::columnRuleOf(columnRule, declared));
}

namespace
{

//! The column rule as a run reads it, for the part. A date, time or timestamp that the run
//! generates moves with the table rule's counter: a range of the column's own is not its numbers.
void readRunRule(Scenario &s, const TableRule &rule, KeyPart &part)
{
    part.rule = runRule(s, rule, part.column);
    if (part.rule && part.prefix > 0) {
        // Its values are counted as the key holds them: their leading characters.
        auto held = std::make_shared<modGenerateData::ColumnRule>(*part.rule);
        held->keyCollation = std::make_shared<const textCollation::TextCollation>(
            s.run.textCollationOf(*part.rule).leading(part.prefix));
        part.rule = std::move(held);
    }
    if (part.rule && modColumnValues::fMadeFromRuleCounter(*part.rule)) {
        part.source.start = 0;
        part.source.end = 0;
        part.source.random = false;
    }
}

} // namespace

qint64 keptOf(Scenario &s, const KeyPart &part, long first, long last, bool *uncounted, ListRepeat *repeat)
{
    if (!part.rule) {
        return 0;
    }
    const std::optional<qint64> kept = modColumnValues::fValueFollowsFromNumber(*part.rule)
                                           ? keptValues::fKeptKeys(s.run, {{{part.rule.get()}, first, last}}, s.budget)
                                           : keptValues::fKeptValues(s.run, *part.rule, first, last, repeat);
    if (uncounted != nullptr) {
        *uncounted = !kept;
    }
    return kept && *kept < qint64(last) - first + 1 ? *kept : 0;
}

namespace
{

//! Counts what the column of a key keeps of the numbers the rule's rows take.
void countKept(Scenario &s, const TableRule &rule, KeyPart &part)
{
    s.run.tableRuleId = rule.id;
    s.run.tableId = rule.tableId;
    if (!part.source.fromRowNumber) {
        // A value list gives the rule's rows their values in turn, whatever its range.
        if (part.constantOnly && part.source.parentRule == 0) {
            readRunRule(s, rule, part);
            part.source.kept = keptOf(s, part, 1, long(std::min<qint64>(rule.rows, std::numeric_limits<qint32>::max())),
                                      &part.source.uncounted, &part.source.repeat);
        }
        return;
    }
    readRunRule(s, rule, part);
    const auto [first, last] = numbersTaken(part.source, rule.start, rule.end, rule.rows);
    part.source.kept = keptOf(s, part, first, last, &part.source.uncounted);
}

} // namespace

std::vector<TableRule> generatedRules(Scenario &s)
{
    std::vector<TableRule> rules;
    const db::Recordset rs = s.db.openRecordset(
        u"SELECT r.[Id], r.[FK TAB Id], r.[Start Range], r.[End Range], r.[Quantity], r.[Sort Order], t.[Name] "
        "FROM [TSO Insert Table Rule] r JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
        "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Flag Use Generated Data] <> 0 "
        "ORDER BY r.[Sort Order], r.[Id]"_s,
        s.ids);
    for (db::Recordset rule = rs; !rule.eof(); rule.moveNext()) {
        TableRule made{long(rule.number(u"Id"_s)),
                       long(rule.number(u"FK TAB Id"_s)),
                       rule.text(u"Name"_s),
                       long(rule.number(u"Start Range"_s)),
                       long(rule.number(u"End Range"_s)),
                       long(rule.number(u"Quantity"_s)),
                       0,
                       long(rule.number(u"Sort Order"_s))};
        made.rows = modGenerateData::fRowsOfTableRule(made.start, made.end, made.quantity);
        rules.push_back(made);
    }
    return rules;
}

bool sharesItsTable(const Scenario &s, const TableRule &rule)
{
    return std::count_if(s.generated.cbegin(), s.generated.cend(),
                         [&rule](const TableRule &r) { return r.tableId == rule.tableId && r.rows > 0; }) > 1;
}

namespace
{

//! The columns of the keys the server holds.
QSet<long> storedKeyColumns(const QVector<definitionKeys::StoredKey> &stored)
{
    QSet<long> columns;
    for (const definitionKeys::StoredKey &k : stored) {
        for (const long id : k.columnIds) {
            columns.insert(id);
        }
    }
    return columns;
}

//! The rule's columns as its keys take them: its identifier as one key (a column the server holds
//! in a key of its own counts as one of it), its columns unique together as another, and each
//! column unique alone; for a table another rule writes too, every column with its values. The
//! identifier's parts by column, for the server's keys.
std::unordered_map<long, KeyPart> readKeyColumns(Scenario &s, const TableRule &rule, bool judged,
                                                 const QSet<long> &storedColumns, RuleKeys &read)
{
    const QHash<long, ParentLink> links = parentLinks(s, rule.id);
    const bool shared = sharesItsTable(s, rule);
    std::unordered_map<long, KeyPart> identifierParts;
    const db::Recordset columns = s.db.openRecordset(
        u"SELECT c.[FK COL Id], k.[Name], k.[Flag Identifier], k.[Kestrova Data Type], k.[ADO Data Type], "
        "k.[Flag Server Numbered], "
        "k.[Kestrova Character Maximum Length], k.[Flag Optional], k.[Flag Has Default], k.[Flag Generated], "
        "c.[Fill The Column], c.[Code Generate Data Type], "
        "c.[Constant Value], c.[Concat Value with Id], c.[Flag Exclude], c.[Flag Column Unique], "
        "c.[Flag Compound Column Unique], c.[Start Range], c.[End Range], c.[Range order] "
        "FROM [TSO Insert Column Rule] c JOIN [Column] k ON k.[FK DBS Id] = c.[FK DBS Id] "
        "AND k.[FK TAB Id] = c.[FK TAB Id] AND k.[Id] = c.[FK COL Id] "
        "WHERE c.[FK DBS Id] = ? AND c.[FK TSO Id] = ? AND c.[FK TTR Id] = ? ORDER BY k.[Sort Order], k.[Id]"_s,
        s.ids + QVariantList{key(rule.id)});
    for (db::Recordset column = columns; !column.eof(); column.moveNext()) {
        const bool identifier =
            column.flag(u"Flag Identifier"_s) || storedColumns.contains(long(column.number(u"FK COL Id"_s)));
        const bool compound = column.flag(u"Flag Compound Column Unique"_s);
        const bool unique = column.flag(u"Flag Column Unique"_s);
        if (!identifier && !compound && !unique && !shared) {
            continue;
        }
        KeyPart part = keyPartOf(column, links, s.leftOutRequired);
        if (judged && (identifier || compound || unique)) {
            countKept(s, rule, part);
        } else if (shared && (part.source.fromRowNumber || part.constantOnly) && part.source.parentRule == 0) {
            readRunRule(s, rule, part); // for the values it shares with the other rules
        }
        // A part the server numbers is read of a table one rule writes too: its sequence may
        // start again within the rule.
        if (shared || part.serverNumbered) {
            const auto link = links.constFind(part.column);
            read.columns.emplace(
                part.column,
                RuleColumn{part, fIdentifierColumnValues(s.db, s.ids, part, link == links.cend() ? nullptr : &*link,
                                                         column, rule.start, rule.end, rule.rows)});
        }
        if (identifier) {
            read.keys[0].push_back(part);
            identifierParts.emplace(part.column, part);
        }
        if (compound) {
            read.keys[1].push_back(part);
        }
        if (unique) {
            read.keys.push_back({part});
        }
    }
    return identifierParts;
}

//! The parts of a key the server holds, each holding what the key holds of its column; none
//! where the rule writes no column of one of them.
std::vector<KeyPart> storedKeyParts(Scenario &s, const TableRule &rule, bool judged,
                                    const definitionKeys::StoredKey &stored,
                                    const std::unordered_map<long, KeyPart> &identifierParts)
{
    std::vector<KeyPart> parts;
    for (qsizetype i = 0; i < stored.columnIds.size(); ++i) {
        const auto part = identifierParts.find(stored.columnIds.at(i));
        if (part == identifierParts.end()) {
            return {};
        }
        parts.push_back(part->second);
        if (stored.prefixAt(i) > 0) {
            // The key holds fewer of its values than the whole column keeps apart.
            parts.back().prefix = stored.prefixAt(i);
            if (judged) {
                countKept(s, rule, parts.back());
            }
        }
    }
    return parts;
}

//! The keys the server holds, each apart, in place of the identifier read from the rule's flags,
//! with how each holds a null part; none for a definition typed by hand.
std::vector<keyNulls::UniqueNulls> takeStoredKeys(Scenario &s, const TableRule &rule, bool judged,
                                                  const QVector<definitionKeys::StoredKey> &stored,
                                                  const std::unordered_map<long, KeyPart> &identifierParts,
                                                  keyNulls::UniqueNulls targetNulls, RuleKeys &read)
{
    std::vector<std::vector<KeyPart>> own;
    std::vector<keyNulls::UniqueNulls> nulls;
    for (const definitionKeys::StoredKey &k : stored) {
        std::vector<KeyPart> parts = storedKeyParts(s, rule, judged, k, identifierParts);
        if (parts.empty()) {
            continue;
        }
        std::map<long, QString> collations;
        for (qsizetype i = 0; i < k.columnIds.size(); ++i) {
            if (!k.collationAt(i).isEmpty()) {
                collations.emplace(k.columnIds.at(i), k.collationAt(i));
            }
        }
        if (!collations.empty()) {
            read.ownCollations.emplace_back(keyColumnsOf(parts), std::move(collations));
        }
        own.push_back(std::move(parts));
        nulls.push_back(k.nullsNotDistinct ? keyNulls::UniqueNulls::OneValue : targetNulls);
    }
    if (own.empty()) {
        return {targetNulls};
    }
    read.own = own.size();
    read.keys.erase(read.keys.begin());
    read.keys.insert(read.keys.begin(), own.begin(), own.end());
    return nulls;
}

//! A key whose nulls are one value to the target: a null part is the same in every row, as a
//! default is.
void holdNullsAsTheTarget(RuleKeys &read, const std::vector<keyNulls::UniqueNulls> &ownNulls)
{
    read.nulls.assign(read.keys.size(), keyNulls::UniqueNulls::Apart);
    std::copy(ownNulls.cbegin(), ownNulls.cend(), read.nulls.begin());
    for (size_t k = 0; k < read.own; ++k) {
        const auto null = [](const KeyPart &part) { return part.null; };
        if (!keyNulls::keptApart(read.nulls[k], size_t(std::count_if(read.keys[k].cbegin(), read.keys[k].cend(), null)),
                                 read.keys[k].size())) {
            for (KeyPart &part : read.keys[k]) {
                part.null = false;
            }
        }
    }
}

//! Each key as the table holds it, what of it is one value in every row or refused, and then
//! only the parts the rule writes of it.
void keepWrittenParts(RuleKeys &read)
{
    for (std::vector<KeyPart> &key : read.keys) {
        read.whole.push_back(keyColumnsOf(key));
        read.fixed.push_back(fixedKey(key));
        QStringList onlyConstant;
        QStringList refused;
        for (const KeyPart &part : key) {
            if (part.onlyConstant) {
                onlyConstant << part.name;
            }
            if (part.refused) {
                refused << part.name;
            }
        }
        read.onlyConstant.push_back(onlyConstant);
        read.refused.push_back(refused);
        key = writtenParts(key);
    }
}

} // namespace

RuleKeys readRuleKeys(Scenario &s, const TableRule &rule, bool judged)
{
    RuleKeys read{{{}, {}}, 1, {}, {}, {}, {}, {}};
    // The keys the server holds, each with its own columns; none for a definition typed by hand.
    // Those it does not judge the run names before it starts; the server checks them itself.
    const QVector<definitionKeys::StoredKey> stored =
        definitionKeys::judgedKeys(s.db, long(s.ids.front().toLongLong()), rule.tableId);
    const std::unordered_map<long, KeyPart> identifierParts =
        readKeyColumns(s, rule, judged, storedKeyColumns(stored), read);
    // The identifier holds nulls as the target does; a key of the server's as it was read. Where no
    // target is known, a null part keeps its key apart, as some targets hold it: only a repeat on
    // every target is told, and the run's start tells what its own target holds as one value.
    const keyNulls::UniqueNulls targetNulls = s.uniqueNulls.value_or(keyNulls::UniqueNulls::Apart);
    holdNullsAsTheTarget(read, takeStoredKeys(s, rule, judged, stored, identifierParts, targetNulls, read));
    keepWrittenParts(read);
    return read;
}

Scenario::Scenario(db::Database &database, long dbsId, long tsoId, qint64 budget, const JudgedTarget &target)
    : db(database), ids{key(dbsId), key(tsoId)}, budget(budget), uniqueNulls(target.uniqueNulls),
      leftOutRequired(target.leftOutRequired)
{
    keptValues::ReadValueOptions(db, run.options);
    run.collations = target.collations;
    if (target.facts != nullptr) {
        this->target = *target.facts;
    }
}

} // namespace kestrova::keys
