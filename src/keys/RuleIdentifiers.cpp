#include "keys/RuleIdentifiers.h"

#include "generation/modColumnValues.h"
#include "keys/KeptTimeValues.h"
#include "keys/KeptValues.h"
#include "keys/KeyAdvice.h"
#include "keys/KeySameness.h"
#include "scenarios/RuleRows.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! Dates and times made to compare two rules' ranges: some thousand in a millisecond.
constexpr qint64 MadeTimes = qint64(1) << 20;

Holds holdsOf(const QString &dataType)
{
    using modGenerateData::DataType;
    switch (modGenerateData::dataTypeOf(dataType)) {
    case DataType::TinyInteger:
    case DataType::Integer:
    case DataType::LongInteger:
    case DataType::BigInteger:
    case DataType::Single:
    case DataType::Double:
    case DataType::Currency:
        return Holds::Numbers;
    case DataType::Character:
    case DataType::Variant:
        return Holds::Text;
    default:
        return Holds::Other;
    }
}

//! Two constants of one column are the same value: `7` and `07` are one number, two texts are one
//! where the column's collation weighs them alike.
bool sameConstant(const QString &a, const QString &b, bool numeric, const textCollation::TextCollation &collation)
{
    if (numeric) {
        bool okA = false;
        bool okB = false;
        const qint64 wholeA = a.trimmed().toLongLong(&okA);
        const qint64 wholeB = b.trimmed().toLongLong(&okB);
        if (okA && okB) {
            return wholeA == wholeB;
        }
        const double realA = a.trimmed().toDouble(&okA);
        const double realB = b.trimmed().toDouble(&okB);
        if (okA && okB) {
            return realA == realB;
        }
    }
    return collation.keyOf(a) == collation.keyOf(b);
}

//! Two constants of one column are the same value: `7` and `07` are one number, `10:00:00` and
//! `10:00:00.0` one time.
bool sameConstant(const ColumnValues &a, const ColumnValues &b, const textCollation::TextCollation &collation)
{
    if (a.type == modGenerateData::DataType::Boolean && b.type == a.type) {
        // The run writes TRUE for true whatever its case, anything else for false.
        return (a.constant.trimmed().toUpper() == u"TRUE") == (b.constant.trimmed().toUpper() == u"TRUE");
    }
    if (a.type == modGenerateData::DataType::Blob && b.type == a.type && a.nativeType == b.nativeType) {
        const std::optional<QString> typedA = keyValues::fServerTypedKey(a.nativeType, a.constant, collation);
        const std::optional<QString> typedB = keyValues::fServerTypedKey(b.nativeType, b.constant, collation);
        if (typedA && typedB) {
            return *typedA == *typedB;
        }
    }
    if (a.type == b.type) {
        const std::optional<QString> datedA = keptTimeValues::fDatedConstant(a.type, a.constant);
        const std::optional<QString> datedB = keptTimeValues::fDatedConstant(b.type, b.constant);
        if (datedA && datedB) {
            return *datedA == *datedB;
        }
    }
    return sameConstant(a.constant, b.constant, a.holds == Holds::Numbers && b.holds == Holds::Numbers, collation);
}

//! The text a generated value of the range writes for the number n, as the run makes it.
QString writtenText(const ColumnValues &range, qint64 n)
{
    QString digits = QString::number(n);
    if (!range.named) {
        return digits;
    }
    const long room = range.maxLength - long(digits.size());
    if (range.name.size() <= room) {
        return range.name + digits;
    }
    if (room <= 0) {
        return digits;
    }
    const bool split = range.name.at(room - 1).isHighSurrogate() && range.name.at(room).isLowSurrogate();
    return range.name.left(split ? room - 1 : room) + digits;
}

//! Whether a number of the range writes the constant: in a number column its value is a whole
//! number of the range however it is written (`7.0`, `+7`), in a text column its characters are
//! those the range writes for one of its numbers, as the column's collation weighs them.
bool constantInRange(const ColumnValues &constant, const ColumnValues &range,
                     const textCollation::TextCollation &collation)
{
    // A range of dates or times counts days or seconds, not the numbers it writes.
    if (range.holds == Holds::Other) {
        return false;
    }
    if (constant.holds == Holds::Numbers) {
        bool ok = false;
        const double value = constant.constant.trimmed().toDouble(&ok);
        return ok && std::trunc(value) == value && value >= double(range.first) && value <= double(range.last);
    }
    if (constant.holds != Holds::Text || range.filled) {
        return false;
    }
    // The number is the constant's last digits; a name that ends in digits leaves more than one
    // way to part them.
    QString text = constant.constant;
    if (collation.ignoresTrailingBlanks()) {
        while (text.endsWith(u' ')) {
            text.chop(1);
        }
    }
    const QString key = collation.keyOf(text);
    for (qsizetype digits = 1; digits <= text.size() && text.at(text.size() - digits).isDigit(); ++digits) {
        bool ok = false;
        const qint64 n = QStringView(text).right(digits).toLongLong(&ok);
        if (ok && n >= range.first && n <= range.last && collation.keyOf(writtenText(range, n)) == key) {
            return true;
        }
    }
    return false;
}

//! The numbers a range or a constant makes its values of.
std::optional<keptValues::NumberedColumns> numbered(const ColumnValues &values)
{
    using Kind = ColumnValues::Kind;
    if (!values.rule || (values.kind != Kind::Numbers && values.kind != Kind::Constant)) {
        return std::nullopt;
    }
    // A constant without the number is one value whatever the number.
    const bool constant = values.kind == Kind::Constant;
    return keptValues::NumberedColumns{{values.rule.get()}, constant ? 1 : values.first, constant ? 1 : values.last};
}

//! Whether two columns whose values are made of numbers write a value in common, made and
//! checked as the run writes them: together they keep fewer than each apart. None where either
//! is not made so.
std::optional<bool> shareMadeValues(const modGenerateData::RunState &run, qint64 budget, const ColumnValues &a,
                                    const ColumnValues &b)
{
    const std::optional<keptValues::NumberedColumns> fromA = numbered(a);
    const std::optional<keptValues::NumberedColumns> fromB = numbered(b);
    if (!fromA || !fromB) {
        return std::nullopt;
    }
    const std::optional<qint64> keptA = keptValues::fKeptKeys(run, {*fromA}, budget);
    const std::optional<qint64> keptB = keptValues::fKeptKeys(run, {*fromB}, budget);
    const std::optional<qint64> together = keptValues::fKeptKeys(run, {*fromA, *fromB}, budget);
    if (!keptA || !keptB || !together) {
        return std::nullopt;
    }
    return *together < *keptA + *keptB;
}

//! Whether the server's numbers, every `step`-th from `first` to `last`, take one of the numbers
//! of `range`.
bool numbersMeetRange(const ColumnValues &server, const ColumnValues &range)
{
    const qint64 from = std::max<qint64>(server.first, range.first);
    if (from > std::min<qint64>(server.last, range.last)) {
        return false;
    }
    // The first of the server's numbers at or past the start of the overlap.
    const qint64 step = server.step;
    const qint64 taken = server.first + (from - server.first + step - 1) / step * step;
    return taken <= std::min<qint64>(server.last, range.last);
}

//! Whether two columns' values can meet. A parent's rows are told by the values the parent's
//! column takes in the rows the child names; where those cannot be told, rows of one parent table
//! that no two generated rules share are different rows. What cannot be told is not known.
Meeting meet(const modGenerateData::RunState &run, qint64 budget, const ColumnValues &a, const ColumnValues &b)
{
    using Kind = ColumnValues::Kind;
    if (a.serverNumbered && b.serverNumbered) {
        return Meeting::Apart;
    }
    if (const std::optional<bool> shared = shareMadeValues(run, budget, a, b)) {
        return *shared ? Meeting::Meet : Meeting::Apart;
    }
    const auto told = [](bool met) { return met ? Meeting::Meet : Meeting::Apart; };
    // A constant with the number writes neither the number nor the constant alone.
    const auto plain = [](const ColumnValues &v) { return v.kind != Kind::Numbers || v.constant.isEmpty(); };
    if (a.kind == Kind::Unknown || b.kind == Kind::Unknown || !plain(a) || !plain(b)) {
        return Meeting::Unknown;
    }
    // Both are values of one column: its collation weighs their texts.
    const modGenerateData::ColumnRule *column = a.rule ? a.rule.get() : b.rule.get();
    const textCollation::TextCollation &collation =
        column != nullptr ? run.textCollationOf(*column) : run.collations.of({}, {}, false);
    if (a.kind == Kind::Numbers && b.kind == Kind::Numbers) {
        if (a.rule && b.rule) {
            // Dates and times by the values the run makes of the numbers: a time comes round
            // every day.
            if (const std::optional<bool> shared = keptTimeValues::fShareTimeValues(
                    *a.rule, a.first, a.last, *b.rule, b.first, b.last, std::min(budget, MadeTimes), collation)) {
                return told(*shared);
            }
        }
        if (a.serverNumbered != b.serverNumbered && (a.serverNumbered ? a.step : b.step) > 1) {
            return told(numbersMeetRange(a.serverNumbered ? a : b, a.serverNumbered ? b : a));
        }
        return told(a.first <= b.last && b.first <= a.last);
    }
    if (a.kind == Kind::Constant && b.kind == Kind::Constant) {
        return told(sameConstant(a, b, collation));
    }
    if ((a.kind == Kind::Constant && b.kind == Kind::Numbers) ||
        (a.kind == Kind::Numbers && b.kind == Kind::Constant)) {
        const ColumnValues &constant = a.kind == Kind::Constant ? a : b;
        const ColumnValues &range = a.kind == Kind::Constant ? b : a;
        if (range.rule && constant.type == range.type && modColumnValues::fMadeFromRuleCounter(*range.rule)) {
            // A date or time constant among the values the run makes of the other rule's numbers.
            const std::optional<bool> made = keptTimeValues::fMakesTimeConstant(
                *range.rule, range.first, range.last, constant.constant, std::min(budget, MadeTimes));
            return made ? told(*made) : Meeting::Unknown;
        }
        if (range.holds == Holds::Other || constant.holds == Holds::Other ||
            (constant.holds == Holds::Text && range.filled)) {
            return Meeting::Unknown;
        }
        return told(constantInRange(constant, range, collation));
    }
    if (a.kind == Kind::Parent && b.kind == Kind::Parent) {
        if (a.parentRule == b.parentRule) {
            return Meeting::Meet; // both take its first row
        }
        if (a.parentValues && b.parentValues) {
            return meet(run, budget, *a.parentValues, *b.parentValues);
        }
        return a.parentTable == b.parentTable ? told(a.first <= b.last && b.first <= a.last) : Meeting::Unknown;
    }
    if (a.kind == Kind::Parent) {
        return a.parentValues ? meet(run, budget, *a.parentValues, b) : Meeting::Unknown;
    }
    return b.parentValues ? meet(run, budget, a, *b.parentValues) : Meeting::Unknown;
}

//! The values the column of a rule takes: a generated number in turn or at random, a constant
//! that every row repeats, or a parent's row; unknown for anything else.
ColumnValues columnValues(const KeyPart &part, const QString &constant, bool concatenated, long start, long end,
                          qint64 rows)
{
    ColumnValues values;
    if (part.source.parentRule != 0) {
        values.kind = ColumnValues::Kind::Parent;
        values.parentRule = part.source.parentRule;
        values.parentTable = part.parentTableId;
        values.parentName = part.parentTable;
        values.parentRows = part.parentGenerated ? QString() : keys::fParentRowsText(part);
        values.first = part.parentStart;
        values.last = std::max(part.parentStart, part.parentEnd);
    } else if (!constant.isEmpty() && !concatenated && part.constantOnly) {
        values.kind = ColumnValues::Kind::Constant;
        values.constant = constant;
    } else if (part.source.fromRowNumber) {
        values.kind = ColumnValues::Kind::Numbers;
        values.constant = concatenated ? constant : QString();
        std::tie(values.first, values.last) = numbersTaken(part.source, start, end, rows);
    }
    return values;
}

//! How the column's values are written and compared, from its column and column rule.
void describeType(ColumnValues &values, const db::Recordset &column)
{
    const QString type = column.text(u"Kestrova Data Type"_s);
    values.holds = holdsOf(type);
    values.type = modGenerateData::dataTypeOf(type);
    values.nativeType = column.text(u"ADO Data Type"_s);
    values.named = modGenerateData::dataTypeOf(type) == modGenerateData::DataType::Character;
    values.name = column.text(u"Name"_s);
    values.maxLength = long(column.number(u"Kestrova Character Maximum Length"_s));
    const QString fill = column.text(u"Fill The Column"_s);
    values.filled = fill == u"B"_s || fill == u"E"_s;
}

//! The values the parent's column takes in the first `named` rows of its rule, where its own rule
//! tells them: a range or a constant; none for a column that takes its values from a parent in
//! turn, or from anything else.
std::shared_ptr<const ColumnValues> parentColumnValues(db::Database &db, const QVariantList &scenario,
                                                       const ParentLink &link, qint64 named)
{
    const db::Recordset rule = db.openRecordset(
        u"SELECT c.[Code Generate Data Type], c.[Constant Value], c.[Concat Value with Id], c.[Flag Exclude], "
        "c.[Start Range], c.[End Range], c.[Range order], c.[Fill The Column], k.[Name], k.[Kestrova Data Type], "
        "k.[Kestrova Character Maximum Length], k.[ADO Data Type], (SELECT COUNT(*) FROM "
        "[resolver TTR dependency] d WHERE d.[FK DBS Id] = c.[FK DBS Id] AND d.[FK TSO Id] = c.[FK TSO Id] AND "
        "d.[FK Child TTR Id] = c.[FK TTR Id] AND d.[FK Child COL Id] = c.[FK COL Id]) AS [Parents] "
        "FROM [TSO Insert Column Rule] c JOIN [Column] k ON k.[FK DBS Id] = c.[FK DBS Id] AND "
        "k.[FK TAB Id] = c.[FK TAB Id] AND k.[Id] = c.[FK COL Id] WHERE c.[FK DBS Id] = ? AND c.[FK TSO Id] = ? "
        "AND c.[FK TTR Id] = ? AND c.[FK TAB Id] = ? AND c.[FK COL Id] = ?"_s,
        scenario + QVariantList{key(link.rule), key(link.tableId), key(link.column)});
    if (rule.eof() || rule.number(u"Parents"_s) > 0) {
        return {};
    }
    const bool excluded = rule.flag(u"Flag Exclude"_s);
    const QString code = rule.text(u"Code Generate Data Type"_s);
    const QString constant = rule.text(u"Constant Value"_s);
    KeyPart part;
    part.source.fromRowNumber = code == u"D"_s && !excluded && constant.isEmpty();
    part.constantOnly = !excluded && code != u"N"_s;
    part.source.start = long(rule.number(u"Start Range"_s));
    part.source.end = long(rule.number(u"End Range"_s));
    part.source.random = rule.text(u"Range order"_s) == u"R"_s;
    const QString concat = rule.text(u"Concat Value with Id"_s);
    ColumnValues values =
        columnValues(part, constant, concat == u"B"_s || concat == u"E"_s, link.start, link.end,
                     std::min<qint64>(named, modGenerateData::fRowsOfTableRule(link.start, link.end, link.rows)));
    if (values.kind == ColumnValues::Kind::Unknown) {
        return {};
    }
    describeType(values, rule);
    return std::make_shared<const ColumnValues>(values);
}

} // namespace

QString ColumnValues::text() const
{
    switch (kind) {
    case Kind::Numbers:
        if (serverNumbered) {
            return u"the numbers "_s + QString::number(first) + u"-"_s + QString::number(last) +
                   (step > 1 ? u" by "_s + QString::number(step) : QString()) + u" that the server gives"_s;
        }
        return (constant.isEmpty() ? QString() : u"the constant "_s + fShownKeyValue(constant) + u" with "_s) +
               u"the range "_s + QString::number(first) + u"-"_s + QString::number(last);
    case Kind::Constant:
        if (!defaultRule.isEmpty()) {
            return u"the default "_s + fShownKeyValue(constant) + u" of "_s + name;
        }
        return u"the constant "_s + fShownKeyValue(constant);
    case Kind::Parent:
        return parentRows.isEmpty() ? u"the rows of table "_s + parentName : parentRows;
    case Kind::Unknown:
        break;
    }
    return {};
}

QString RuleIdentifier::text() const
{
    QStringList parts;
    for (const ColumnValues &v : values) {
        if (!parts.contains(v.text())) {
            parts << v.text();
        }
    }
    return inWords(parts);
}

ColumnValues fIdentifierColumnValues(db::Database &db, const QVariantList &scenario, const KeyPart &part,
                                     const ParentLink *link, const db::Recordset &column, long start, long end,
                                     qint64 rows)
{
    ColumnValues values = columnValues(part, column.text(u"Constant Value"_s), part.concatenated, start, end, rows);
    describeType(values, column);
    if (values.kind == ColumnValues::Kind::Numbers || values.kind == ColumnValues::Kind::Constant) {
        values.rule = part.rule;
    }
    if (values.kind == ColumnValues::Kind::Parent && link != nullptr && link->increment >= 1) {
        // Row r names parent row (r - 1) / increment + 1, from the first again past the parent's
        // quantity.
        const qint64 named =
            link->rows < 1
                ? 1
                : std::min<qint64>(link->rows, (std::max<qint64>(rows, 1) + link->increment - 1) / link->increment);
        values.parentValues = parentColumnValues(db, scenario, *link, named);
    }
    return values;
}

Meeting fKeysMeet(const modGenerateData::RunState &run, const RuleIdentifier &a, const RuleIdentifier &b, qint64 budget)
{
    if (a.tableId != b.tableId || a.values.empty() || a.values.size() != b.values.size()) {
        return Meeting::Unknown;
    }
    if (a.together && b.together) {
        // Each rule's keys and the keys of both together, made as the run makes them.
        const std::optional<qint64> ownA = keptValues::fKeptKeys(run, {*a.together}, budget);
        const std::optional<qint64> ownB = keptValues::fKeptKeys(run, {*b.together}, budget);
        const std::optional<qint64> both = keptValues::fKeptKeys(run, {*a.together, *b.together}, budget);
        if (ownA && ownB && both) {
            return *both < *ownA + *ownB ? Meeting::Meet : Meeting::Apart;
        }
    }
    bool allMeet = true;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const Meeting column = meet(run, budget, a.values[i], b.values[i]);
        if (column == Meeting::Apart) {
            return Meeting::Apart;
        }
        allMeet = allMeet && column == Meeting::Meet;
    }
    // Keys whose every column meets the other rule's are taken to meet: the rows that share one
    // value mostly share the others, as a parent's rows or a column drawn at random give them.
    return allMeet ? Meeting::Meet : Meeting::Unknown;
}

} // namespace kestrova::keys
