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

namespace
{

//! Of a sequence that cycles, how many of its numbers it gives from `first` to its last bound, and
//! how many in each turn after it starts again.
std::pair<quint64, quint64> cycleTurns(const ServerNumbers &numbers)
{
    const quint64 step = numbers.increment < 0 ? 0 - quint64(numbers.increment) : quint64(numbers.increment);
    const quint64 span = quint64(numbers.maxValue) - quint64(numbers.minValue);
    const quint64 left = numbers.increment > 0 ? quint64(numbers.maxValue) - quint64(numbers.first)
                                               : quint64(numbers.first) - quint64(numbers.minValue);
    return {left / step + 1, span / step + 1};
}

//! Whether the sequence reaches its bound and starts again within `rows` numbers.
bool wraps(const ServerNumbers &numbers, qint64 rows)
{
    return numbers.cycles && numbers.increment != 0 && quint64(std::max<qint64>(rows, 1)) > cycleTurns(numbers).first;
}

//! The number the sequence gives after `rows` numbers from `first`.
std::optional<qint64> numberAfter(const ServerNumbers &numbers, qint64 rows)
{
    qint64 following = 0;
    if (!wraps(numbers, rows + 1)) {
        if (__builtin_mul_overflow(rows, numbers.increment, &following) ||
            __builtin_add_overflow(numbers.first, following, &following)) {
            return std::nullopt;
        }
        return following;
    }
    const auto [first, turn] = cycleTurns(numbers);
    const quint64 into = (quint64(rows) - first) % turn;
    const qint64 restart = numbers.increment > 0 ? numbers.minValue : numbers.maxValue;
    return qint64(quint64(restart) + into * quint64(numbers.increment));
}

} // namespace

std::optional<qint64> fRowsBeforeRepeat(const ServerNumbers &numbers)
{
    if (!numbers.cycles || numbers.increment == 0) {
        return std::nullopt;
    }
    const auto [first, turn] = cycleTurns(numbers);
    // Once started again, it gives its first number again only where that lies on its steps from
    // the bound it starts at.
    const quint64 step = numbers.increment < 0 ? 0 - quint64(numbers.increment) : quint64(numbers.increment);
    const quint64 fromBound = numbers.increment > 0 ? quint64(numbers.first) - quint64(numbers.minValue)
                                                    : quint64(numbers.maxValue) - quint64(numbers.first);
    quint64 before = turn;
    if (fromBound % step != 0 && __builtin_add_overflow(first, turn, &before)) {
        return std::nullopt;
    }
    if (before > quint64(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
    }
    return qint64(before);
}

std::tuple<long, long, long> takenRange(const ServerNumbers &numbers, qint64 rows)
{
    if (wraps(numbers, rows)) {
        // Started again: any of its numbers, those before `first` among them.
        return {long(numbers.minValue), long(numbers.maxValue), 1L};
    }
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
                ServerNumbers numbers{
                    id, column.part.name, *at, count->increment, true, count->cycles, count->minValue, count->maxValue};
                at = numberAfter(numbers, std::max<qint64>(rule->rows, 1));
                // Numbers that start again are not one run of steps: the guard compares them with
                // no other, and the server tells a repeat.
                numbers.known = !wraps(numbers, rule->rows);
                s.serverNumbers[{rule->id, id}] = numbers;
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

void addCyclingNumbers(const Scenario &s, const ReadRules &read, long onlyRule, std::vector<NarrowKey> &narrow)
{
    for (const auto &[rule, keys] : read) {
        if (onlyRule != 0 && rule->id != onlyRule) {
            continue;
        }
        for (size_t k = 0; k < keys.whole.size(); ++k) {
            // The key repeats with its numbered part only where every other part holds one value
            // in every row: left to its default, or a constant.
            const ServerNumbers *cycling = nullptr;
            QStringList columns;
            bool fixedBeside = true;
            for (const long id : columnIds(keys.whole[k])) {
                const auto found = keys.columns.find(id);
                if (found == keys.columns.end()) {
                    fixedBeside = false;
                    break;
                }
                const KeyPart &part = found->second.part;
                columns << part.name;
                if (part.serverNumbered) {
                    const auto numbers = s.serverNumbers.find({rule->id, id});
                    if (cycling != nullptr || numbers == s.serverNumbers.end() || !numbers->second.cycles) {
                        fixedBeside = false;
                        break;
                    }
                    cycling = &numbers->second;
                    continue;
                }
                const bool constant = part.onlyConstant || (part.constantOnly && !part.concatenated);
                if (part.null || part.noValue || (part.written && !constant)) {
                    fixedBeside = false;
                    break;
                }
            }
            if (!fixedBeside || cycling == nullptr) {
                continue;
            }
            const std::optional<qint64> before = fRowsBeforeRepeat(*cycling);
            const long ruleId = rule->id;
            const bool told = std::any_of(narrow.cbegin(), narrow.cend(), [&](const NarrowKey &key) {
                return key.rule == ruleId && key.columns == columns;
            });
            if (!before || *before >= rule->rows || told) {
                continue;
            }
            NarrowKey found;
            found.rule = rule->id;
            found.table = rule->table;
            found.columns = columns;
            found.identifier = k < keys.own;
            found.capacity = *before;
            found.rows = rule->rows;
            found.column = -1;
            found.cycling = cycling->name;
            narrow.push_back(found);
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
