#include "definitions/DefinitionKeys.h"
#include "generation/modColumnValues.h"
#include "keys/JudgedRules.h"
#include "keys/KeptValues.h"
#include "keys/KeyAdvice.h"
#include "scenarios/RuleRows.h"
#include "shell/modKestrova.h"

#include <QSet>

#include <algorithm>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! What a written column of a watched key takes its values from: a parent's rows, a value
//! source, a constant or a range, with the column that cuts it.
KeySource keySourceOf(Scenario &s, const TableRule &rule, const KeyPart &part)
{
    KeySource source;
    source.column = part.name;
    if (part.source.parentRule != 0) {
        source.kind = KeySource::Kind::Parent;
        source.name = fParentRowsText(part);
        source.parentColumn =
            s.db.scalar(u"SELECT [Name] FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Id] = ?"_s,
                        {s.ids.front(), key(part.parentTableId), key(part.parentColumn)})
                .toString();
        return source;
    }
    const std::shared_ptr<const modGenerateData::ColumnRule> made =
        part.rule ? part.rule : runRule(s, rule, part.column);
    if (made && !modColumnValues::fHasConstantValue(*made) &&
        modGenerateData::isCode(made->codeGenerateDataType, u'V')) {
        const db::Recordset row =
            s.db.openRecordset(u"SELECT [Type], [Name and Path], [FK CAT Id] FROM [Value Source] WHERE [FK DBS Id] = ? "
                               u"AND [FK TSO Id] = ? "
                               "AND [FK TTR Id] = ? AND [FK COL Id] = ? AND [FK TCR Id] = ?"_s,
                               s.ids + QVariantList{key(rule.id), key(part.column), key(made->id)});
        const QString type = row.eof() ? QString() : row.text(u"Type"_s);
        source.kind = KeySource::Kind::OtherDatabase;
        if (type == u"V"_s) {
            source.kind = KeySource::Kind::ValueList;
            modKestrova::ValuesScope values;
            source.name = values.db()
                              .scalar(u"SELECT [Name] FROM [Category] WHERE [Id] = ?"_s, {row.value(u"FK CAT Id"_s)})
                              .toString();
        } else if (type == u"D"_s || type == u"P"_s || type == u"X"_s) {
            source.kind = type == u"X"_s ? KeySource::Kind::Spreadsheet : KeySource::Kind::TextFile;
            source.name = row.text(u"Name and Path"_s);
        }
        return source;
    }
    if (!part.constant.isEmpty() && !part.concatenated) {
        source.kind = KeySource::Kind::Constant;
        source.name = part.constant;
        source.onlyConstant = part.onlyConstant;
        return source;
    }
    const bool own = part.source.start > 0;
    source.start = own ? part.source.start : rule.start;
    source.end = own ? std::max(part.source.start, part.source.end) : std::max(rule.start, rule.end);
    if (part.source.kept > 0 && made) {
        source.cutBy = keptValues::fColumnWidthText(*made);
    }
    return source;
}

} // namespace

//! Tells each key the run watches what its written columns take their values from, for the
//! guard's advice should one repeat. Read once, before the run.
void describeWatchedKeys(Scenario &s, const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                         WatchedKeys &watched)
{
    for (const auto &[rule, keys] : read) {
        const std::vector<WatchedKey> &watching = watched.of(rule->id);
        if (watching.empty()) {
            continue;
        }
        // The parts of the rule's own keys were counted: they know whether their column cuts them.
        std::unordered_map<long, const KeyPart *> parts;
        for (const std::vector<KeyPart> &k : keys.keys) {
            for (const KeyPart &part : k) {
                parts.emplace(part.column, &part);
            }
        }
        for (const auto &[id, column] : keys.columns) {
            parts.emplace(id, &column.part);
        }
        QSet<long> described;
        for (const WatchedKey &k : watching) {
            for (const long column : k.columns) {
                const auto part = parts.find(column);
                if (part != parts.end() && !described.contains(column)) {
                    described.insert(column);
                    watched.describe(rule->id, column, keySourceOf(s, *rule, *part->second));
                }
            }
        }
    }
}

//! A key whose index compares a written column by a collation of its own holds as one what the
//! counts, made by each column's collation, may hold apart: it is watched in every rule that
//! writes it, by the collation the index compares each column by. So is a key that holds only the
//! leading characters of a written column, which the counts of the whole column's values keep
//! apart where the leading characters are one; the key itself says how many it holds.
void watchOwnCollations(const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                        const std::vector<WrittenKey> &written, WatchedKeys &watched)
{
    std::map<std::pair<long, KeyColumns>, const std::map<long, QString> *> collated;
    for (const auto &[rule, keys] : read) {
        for (const auto &[whole, collations] : keys.ownCollations) {
            collated.emplace(std::pair{rule->tableId, whole}, &collations);
        }
    }
    for (const WrittenKey &key : written) {
        if (key.apart) {
            continue;
        }
        std::map<long, QString> compared;
        if (const auto found = collated.find({key.values.tableId, key.whole}); found != collated.end()) {
            for (const auto &[column, collation] : *found->second) {
                if (key.written.contains(column)) {
                    compared.emplace(column, collation);
                }
            }
        }
        const bool cut = std::any_of(key.whole.cbegin(), key.whole.cend(), [&key](const KeyColumn &column) {
            return column.prefix > 0 && key.written.contains(column.id);
        });
        if (!compared.empty() || cut) {
            watched.watch(key.values.rule, key.written, key.whole, key.server, key.nulls, compared);
        }
    }
}

} // namespace kestrova::keys
