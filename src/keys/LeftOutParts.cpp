#include "keys/JudgedRules.h"

#include "generation/modColumnValues.h"
#include "keys/KeySameness.h"
#include "keys/NarrowKey.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modConsistencyCheck.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include <QRegularExpression>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;

namespace
{

using ReadRules = std::vector<std::pair<const TableRule *, RuleKeys>>;

//! The part of a rule's key that the rule leaves to the column's default: neither written, nor
//! numbered by the server, nor null.
bool leftToDefault(const RuleKeys &keys, long column)
{
    const auto found = keys.columns.find(column);
    if (found == keys.columns.end()) {
        return false;
    }
    const KeyPart &part = found->second.part;
    return !part.written && !part.serverNumbered && !part.null;
}

//! The columns of `whole` whose values a written key lists, in its order: those written and
//! those the server numbers.
QList<long> listedColumns(const RuleKeys &keys, const KeyColumns &whole)
{
    QList<long> listed;
    for (const KeyColumn &column : whole) {
        const auto found = keys.columns.find(column.id);
        if (found != keys.columns.end() && (found->second.part.written || found->second.part.serverNumbered)) {
            listed << column.id;
        }
    }
    return listed;
}

//! Whether the other parts of the key keep the two rules' rows apart whatever the column left to
//! its default takes.
bool apartBesideColumn(const Scenario &s, const WrittenKey &leaving, const RuleKeys &leavingKeys,
                       const WrittenKey &writing, const RuleKeys &writingKeys, long column)
{
    QList<long> others = listedColumns(writingKeys, writing.whole);
    const qsizetype at = others.indexOf(column);
    if (at < 0 || size_t(others.size()) != writing.values.values.size()) {
        return false;
    }
    others.removeAt(at);
    if (others != listedColumns(leavingKeys, leaving.whole) || others.isEmpty()) {
        return false;
    }
    RuleIdentifier rest = writing.values;
    rest.columns.removeAt(at);
    rest.values.erase(rest.values.begin() + at);
    rest.together.reset();
    RuleIdentifier leaves = leaving.values;
    leaves.together.reset();
    return fKeysMeet(s.run, leaves, rest, s.budget) == Meeting::Apart;
}

} // namespace

std::optional<QString> fDefaultConstant(modGenerateData::DataType type, const QString &value)
{
    using modGenerateData::DataType;
    QString text = value;
    switch (type) {
    case DataType::Boolean:
        if (const std::optional<bool> truth = modColumnValues::fBooleanTruth(value)) {
            return *truth ? u"TRUE"_s : u"FALSE"_s;
        }
        return std::nullopt;
    case DataType::Date:
        return modConsistencyCheck::fValidDate(text, false) ? std::optional(text) : std::nullopt;
    case DataType::Time:
        return modConsistencyCheck::fValidTime(text, false) ? std::optional(text) : std::nullopt;
    case DataType::TimeStamp: {
        text = text.trimmed();
        // A timestamp with a zone is written in the session's zone, as the run's own values are
        // read: beside them it is the time of day without its offset.
        static const QRegularExpression offset(u"^(.*:\\d\\d(?:\\.\\d{1,6})?)[+-]\\d\\d(?::?\\d\\d){0,2}$"_s);
        text.replace(offset, u"\\1"_s);
        // The catalogue leaves out a fraction of a second that is 0, and zeros past its last digit.
        if (text.size() == 19) {
            text += u'.';
        }
        if (text.size() > 19 && text.size() < 26 && text.at(19) == u'.') {
            text = text.leftJustified(26, u'0');
        }
        return modConsistencyCheck::fValidTimestamp(text, false) ? std::optional(text) : std::nullopt;
    }
    case DataType::Blob:
        // A value of the server's own type (an enum's member, a set, a year) as the rule editor
        // writes it: the server reads the same text as the same value, and another text that is
        // the same value is compared by the type where its form is known.
        return value;
    default:
        break;
    }
    const modGenerateData::ValueKind kind = modGenerateData::kindOf(type);
    if (kind == modGenerateData::ValueKind::Number || kind == modGenerateData::ValueKind::Character) {
        return value;
    }
    return std::nullopt;
}

std::optional<ColumnValues> fDefaultValues(const Scenario &s, const TableRule &rule, const RuleColumn &column)
{
    const KeyPart &part = column.part;
    if (part.written || part.serverNumbered || part.null || part.noValue) {
        return std::nullopt;
    }
    const ColumnDefault *value = s.target.defaultOf(rule.tableId, part.column);
    if (value == nullptr || !value->constant) {
        return std::nullopt;
    }
    const std::optional<QString> constant = fDefaultConstant(column.values.type, value->value);
    if (!constant) {
        return std::nullopt;
    }
    ColumnValues values = column.values;
    values.kind = ColumnValues::Kind::Constant;
    values.constant = *constant;
    values.rule.reset();
    values.defaultRule = modTTRandRTDmaintenance::fTableRuleLabel(rule.table, rule.start, rule.end);
    return values;
}

std::tuple<long, long, long> takenRange(const ServerNumbers &numbers, qint64 rows)
{
    const qint64 span = (std::max<qint64>(rows, 1) - 1) * numbers.increment;
    qint64 last = 0;
    if (__builtin_add_overflow(numbers.first, span, &last)) {
        last = numbers.increment > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return {long(std::min(numbers.first, last)), long(std::max(numbers.first, last)),
            long(std::max<qint64>(1, numbers.increment < 0 ? -numbers.increment : numbers.increment))};
}

void numberLeftOutColumns(Scenario &s, const ReadRules &read)
{
    // Where the numbering of each column stands, rule by rule: none where it is not known.
    std::map<std::pair<long, long>, std::optional<qint64>> next;
    for (const auto &[rule, keys] : read) {
        for (const auto &[id, column] : keys.columns) {
            const ServerCount *count = s.target.countOf(rule->tableId, id);
            if (count == nullptr || count->increment == 0) {
                continue;
            }
            std::optional<qint64> &at = next.try_emplace({rule->tableId, id}, count->next).first->second;
            if (!at) {
                continue;
            }
            if (column.part.serverNumbered) {
                const ServerNumbers numbers{id, column.part.name, *at, count->increment, true};
                s.serverNumbers[{rule->id, id}] = numbers;
                const auto [low, high, step] = takenRange(numbers, rule->rows);
                (void)step;
                qint64 following = 0;
                if (__builtin_add_overflow(count->increment > 0 ? qint64(high) : qint64(low), count->increment,
                                           &following)) {
                    at.reset();
                } else {
                    at = following;
                }
                continue;
            }
            if (!count->followsWritten || !column.part.written) {
                continue;
            }
            // An auto-increment goes on past the highest value a statement wrote into it.
            const ColumnValues &values = column.values;
            bool whole = values.kind == ColumnValues::Kind::Numbers && values.constant.isEmpty();
            qint64 highest = values.last;
            if (values.kind == ColumnValues::Kind::Constant) {
                highest = values.constant.trimmed().toLongLong(&whole);
            }
            if (!whole || highest == std::numeric_limits<qint64>::max()) {
                at.reset();
            } else {
                at = std::max(*at, highest + 1);
            }
        }
    }
}

void addDefaultsThatMayMeet(Scenario &s, const ReadRules &read, const std::vector<WrittenKey> &written, long onlyRule,
                            std::vector<NarrowKey> &narrow)
{
    if (!s.target.asked) {
        return;
    }
    std::map<long, const RuleKeys *> keysOf;
    for (const auto &[rule, keys] : read) {
        keysOf.emplace(rule->id, &keys);
    }
    std::map<std::pair<long, KeyColumns>, std::vector<const WrittenKey *>> tables;
    for (const WrittenKey &key : written) {
        if (!key.apart && keysOf.count(key.values.rule) > 0) {
            tables[{key.values.tableId, key.whole}].push_back(&key);
        }
    }
    for (const auto &[table, keys] : tables) {
        bool told = false;
        for (const long column : columnIds(table.second)) {
            const ColumnDefault *value = s.target.defaultOf(table.first, column);
            if (told || value == nullptr || value->constant) {
                continue;
            }
            for (const WrittenKey *leaving : keys) {
                const RuleKeys &leavingKeys = *keysOf.at(leaving->values.rule);
                if (told || !leftToDefault(leavingKeys, column)) {
                    continue;
                }
                for (const WrittenKey *writing : keys) {
                    const RuleKeys &writingKeys = *keysOf.at(writing->values.rule);
                    if (told || !writing->written.contains(column) ||
                        apartBesideColumn(s, *leaving, leavingKeys, *writing, writingKeys, column)) {
                        continue;
                    }
                    const long a = leaving->values.rule;
                    const long b = writing->values.rule;
                    told = true;
                    if (onlyRule != 0 && a != onlyRule && b != onlyRule) {
                        continue;
                    }
                    NarrowKey found;
                    found.rule = b;
                    found.otherRule = a;
                    found.table = writing->values.table;
                    found.identifier = writing->identifier;
                    found.column = -1;
                    const RuleColumn &part = writingKeys.columns.at(column);
                    for (const KeyColumn &c : table.second) {
                        found.columns << writingKeys.columns.at(c.id).part.name;
                    }
                    found.defaultColumn = part.part.name;
                    found.defaultExpression = value->expression;
                    found.otherSources = part.values.text();
                    narrow.push_back(found);
                }
            }
        }
    }
}

void describeDefaults(Scenario &s, const ReadRules &read, WatchedKeys &watched)
{
    if (!s.target.asked) {
        return;
    }
    for (const auto &[rule, keys] : read) {
        for (const WatchedKey &key : watched.of(rule->id)) {
            for (const long id : columnIds(key.whole)) {
                const ColumnDefault *value = s.target.defaultOf(rule->tableId, id);
                if (value == nullptr || !value->constant || !leftToDefault(keys, id)) {
                    continue;
                }
                // The default as the written values of its column are compared: the constant the
                // rule editor would write for it, as the run writes that constant (the servers
                // asked take dates, times and timestamps in the constant's own form), then as its
                // column keeps it.
                const std::shared_ptr<const modGenerateData::ColumnRule> made = runRule(s, *rule, id);
                if (!made) {
                    continue;
                }
                const std::optional<QString> constant = fDefaultConstant(made->dataType, value->value);
                if (!constant) {
                    continue;
                }
                QString written = *constant;
                if (made->dataType == modGenerateData::DataType::Boolean) {
                    written = modColumnValues::fBooleanValue(written);
                }
                const auto own = key.collations.find(id);
                const textCollation::TextCollation &collation =
                    own == key.collations.cend() ? s.run.textCollationOf(*made)
                                                 : s.run.collations.of(own->second, made->nativeType, made->fixedWidth);
                const KeyDefault taken{keyValues::fKeySameness(*made, written, collation), *constant, made->name,
                                       modTTRandRTDmaintenance::fTableRuleLabel(rule->table, rule->start, rule->end)};
                watched.leftToDefault(rule->id, id, taken);
                // The other rules of the table that write the column are told of it too, for the
                // advice should one of their rows repeat it.
                for (const auto &[other, otherKeys] : read) {
                    if (other->tableId == rule->tableId && other->id != rule->id) {
                        watched.writtenBesideDefault(other->id, id, taken);
                    }
                }
            }
        }
    }
}

} // namespace kestrova::keys
