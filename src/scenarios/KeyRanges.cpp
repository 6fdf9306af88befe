#include "scenarios/KeyRanges.h"

#include "generation/RunState.h"
#include "scenarios/RuleRows.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>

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

//! "a, b and c".
QString inWords(const QStringList &parts)
{
    return parts.size() <= 1 ? parts.value(0)
                             : parts.mid(0, parts.size() - 1).join(u", "_s) + u" and "_s + parts.back();
}

//! A column rule of a key, with what fKeyCapacity needs and where it came from.
struct KeyPart {
    long column = 0;
    QString name;
    KeyColumnSource source;
    QString parentTable; //!< of a column resolved from a parent
    long parentTableId = 0;
    long parentStart = 0;
    long parentEnd = 0;
    //! Its constant is its value: generated as data, neither left out nor null.
    bool constantOnly = false;
};

//! The parent rule a column is resolved from, as the run reads it.
struct ParentLink {
    long rule = 0;
    long rows = 0;
    long increment = 1;
    QString table;
    long tableId = 0;
    long start = 0;
    long end = 0;
    long column = 0; //!< the parent's column
};

//! How a column's values compare: numbers by their value, text by its characters; a date, time,
//! Boolean or anything else not at all.
enum class Holds { Other, Numbers, Text };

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

//! The values one column of a table's identifier takes in one rule, as far as they can be told
//! without making them.
struct ColumnValues {
    enum class Kind { Unknown, Numbers, Constant, Parent };
    Kind kind = Kind::Unknown;
    long first = 0;
    long last = 0;
    QString constant;
    //! Its constants are equal by value in a number column, by their characters in a text one.
    Holds holds = Holds::Other;
    //! A generated text writes as much of the column's name as its length leaves before the
    //! number; a filled one is padded besides.
    bool named = false;
    QString name;
    long maxLength = 0;
    bool filled = false;
    //! The parent rule and table, and the range of parent rows, of a column from a parent.
    long parentRule = 0;
    long parentTable = 0;
    QString parentName;
    //! The values the parent's column takes in those rows, where they can be told.
    std::shared_ptr<const ColumnValues> parentValues;

    QString text() const
    {
        switch (kind) {
        case Kind::Numbers:
            return u"the range "_s + QString::number(first) + u"-"_s + QString::number(last);
        case Kind::Constant:
            return u"the constant "_s + constant;
        case Kind::Parent:
            return u"the rows of table "_s + parentName;
        case Kind::Unknown:
            break;
        }
        return {};
    }
};

//! Two constants of one column are the same value: `7` and `07` are one number.
bool sameConstant(const QString &a, const QString &b, bool numeric)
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
    return a == b;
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
//! those the range writes for one of its numbers.
bool constantInRange(const ColumnValues &constant, const ColumnValues &range)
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
    const QString &text = constant.constant;
    for (qsizetype digits = 1; digits <= text.size() && text.at(text.size() - digits).isDigit(); ++digits) {
        bool ok = false;
        const qint64 n = QStringView(text).right(digits).toLongLong(&ok);
        if (ok && n >= range.first && n <= range.last && writtenText(range, n) == text) {
            return true;
        }
    }
    return false;
}

//! Whether two columns' values can meet. A parent's rows are told by the values the parent's
//! column takes in the rows the child names; where those cannot be told, rows of one parent table
//! that no two generated rules share are different rows, and beside a range or a constant nothing
//! is told.
bool meet(const ColumnValues &a, const ColumnValues &b)
{
    using Kind = ColumnValues::Kind;
    if (a.kind == Kind::Numbers && b.kind == Kind::Numbers) {
        return a.first <= b.last && b.first <= a.last;
    }
    if (a.kind == Kind::Constant && b.kind == Kind::Constant) {
        return sameConstant(a.constant, b.constant, a.holds == Holds::Numbers && b.holds == Holds::Numbers);
    }
    if (a.kind == Kind::Constant && b.kind == Kind::Numbers) {
        return constantInRange(a, b);
    }
    if (a.kind == Kind::Numbers && b.kind == Kind::Constant) {
        return constantInRange(b, a);
    }
    if (a.kind == Kind::Parent && b.kind == Kind::Parent) {
        if (a.parentRule == b.parentRule) {
            return true; // both take its first row
        }
        if (a.parentValues && b.parentValues) {
            return meet(*a.parentValues, *b.parentValues);
        }
        return a.parentTable == b.parentTable && a.first <= b.last && b.first <= a.last;
    }
    if (a.kind == Kind::Parent) {
        return a.parentValues && meet(*a.parentValues, b);
    }
    if (b.kind == Kind::Parent) {
        return b.parentValues && meet(a, *b.parentValues);
    }
    return false;
}

//! The identifier of one generated rule, column by column, as the rules of its table are compared.
struct RuleIdentifier {
    long rule = 0;
    long tableId = 0;
    QString table;
    QStringList columns;
    std::vector<ColumnValues> values;

    bool judged() const
    {
        return !values.empty() && std::none_of(values.cbegin(), values.cend(), [](const ColumnValues &v) {
            return v.kind == ColumnValues::Kind::Unknown;
        });
    }
    QString text() const
    {
        QStringList parts;
        for (const ColumnValues &v : values) {
            if (!parts.contains(v.text())) {
                parts << v.text();
            }
        }
        return inWords(parts);
    }
};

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
        values.first = part.parentStart;
        values.last = std::max(part.parentStart, part.parentEnd);
    } else if (part.source.fromRowNumber) {
        values.kind = ColumnValues::Kind::Numbers;
        if (part.source.start > 0) {
            // In turn, a rule of fewer rows than its column's range takes only its first values.
            const long last = std::max(part.source.start, part.source.end);
            values.first = part.source.start;
            values.last = part.source.random
                              ? last
                              : long(std::min<qint64>(last, qint64(part.source.start) + std::max<qint64>(rows, 1) - 1));
        } else {
            // The table rule's range is made in whole cycles, row r taking its r-th number: every
            // number of it, but for the first rows alone, which a child may name.
            values.first = start;
            values.last = long(std::min<qint64>(end > 0 ? end : start, qint64(start) + std::max<qint64>(rows, 1) - 1));
        }
    } else if (!constant.isEmpty() && !concatenated && part.constantOnly) {
        values.kind = ColumnValues::Kind::Constant;
        values.constant = constant;
    }
    return values;
}

//! How the column's values are written and compared, from its column and column rule.
void describeType(ColumnValues &values, const db::Recordset &column)
{
    const QString type = column.text(u"Kestrova Data Type"_s);
    values.holds = holdsOf(type);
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
        "k.[Kestrova Character Maximum Length], (SELECT COUNT(*) FROM "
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
                parents << u"the "_s + QString::number(std::max(1L, part.source.parentRows)) + u" rows of table "_s +
                               part.parentTable;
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

qint64 leastCommonMultiple(qint64 a, qint64 b)
{
    return std::min(Plenty, a / std::gcd(a, b) * b);
}

//! The rows of a parent rule that a key column takes, `increment` rows in a row to each.
struct ParentRows {
    long rule = 0;
    qint64 rows = 1;
    qint64 increment = 1;
};

//! The rows before the key repeats when it holds the rows of one parent, each taken by
//! `parent.increment` rows in a row (at least 2), and columns that repeat together after `cycle`
//! rows; at least `enough` when it does not repeat before then. Rows i < j (from 0) take the
//! same key when their parent rows lie a whole number m of rounds of the parent apart and j - i
//! is a multiple of the cycle: j - i = m * increment * parentRows + e, with e below the increment
//! either way. The first m that allows such an e gives the first repeat.
qint64 rowsBeforeRepeat(const ParentRows &parent, qint64 cycle, qint64 enough)
{
    if (cycle < parent.increment) {
        return cycle; // the rows that share the first parent row repeat the cycle already
    }
    const qint64 round = std::min(Plenty, parent.increment * parent.rows);
    for (qint64 m = 1;; ++m) {
        const qint64 base = std::min(Plenty, m * round);
        if (base >= enough || base >= Plenty) {
            return base;
        }
        const qint64 past = base % cycle;
        if (past < parent.increment) {
            return base;
        }
        if (cycle - past < parent.increment) {
            return base + cycle - past;
        }
    }
}

//! The same for a key that holds the rows of several parents, each taken by rows in a row, or
//! beside columns that pick one of `picked` values at random: the rows are counted until one
//! finds its key taken with every value that can be picked, up to a limit past which the key is
//! not judged.
qint64 rowsBeforeRepeat(const std::vector<ParentRows> &parents, qint64 cycle, qint64 picked, qint64 enough)
{
    constexpr qint64 Counted = qint64(1) << 18;
    // Each row's key as one number, its parts as digits of their own bases.
    qint64 keys = cycle;
    for (const ParentRows &parent : parents) {
        if (keys > Plenty / parent.rows) {
            return enough;
        }
        keys *= parent.rows;
    }
    // A value picked at random is drawn again until the key differs, so a key of the columns that
    // do not pick serves as many rows as there are values to pick.
    std::unordered_map<qint64, qint64> taken;
    const qint64 limit = std::min(enough, Counted);
    for (qint64 row = 0; row < limit; ++row) {
        qint64 key = row % cycle;
        for (const ParentRows &parent : parents) {
            key = key * parent.rows + row / parent.increment % parent.rows;
        }
        if (++taken[key] > picked) {
            return row;
        }
    }
    return enough;
}

} // namespace

std::optional<qint64> fKeyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end, qint64 enough)
{
    if (columns.empty()) {
        return std::nullopt;
    }
    // A column generated from the table's range takes the row's place in the range, one with a
    // range of its own the row's number in turn: together they repeat after the least common
    // multiple of their spans. A column that picks at random adds no more than its span.
    qint64 cycle = 1;
    qint64 picked = 1;
    std::vector<ParentRows> parents;
    for (const KeyColumnSource &column : columns) {
        if (column.parentRule != 0) {
            const auto same = std::find_if(parents.cbegin(), parents.cend(),
                                           [&column](const ParentRows &p) { return p.rule == column.parentRule; });
            if (same == parents.cend()) {
                parents.push_back(
                    {column.parentRule, std::max<qint64>(1, column.parentRows), std::max<qint64>(1, column.increment)});
            }
            continue;
        }
        if (!column.fromRowNumber) {
            return std::nullopt;
        }
        const qint64 own = column.start > 0 ? span(column.start, column.end) : span(start, end > 0 ? end : start);
        if (column.start > 0 && column.random) {
            picked = std::min(Plenty, picked * own);
        } else {
            cycle = leastCommonMultiple(cycle, own);
        }
    }
    // A parent row for each row is one more range in turn; parent rows shared by several rows in
    // a row are not.
    std::vector<ParentRows> shared;
    for (const ParentRows &parent : parents) {
        if (parent.increment == 1) {
            cycle = leastCommonMultiple(cycle, parent.rows);
        } else {
            shared.push_back(parent);
        }
    }
    if (shared.empty()) {
        // Each key of the other columns comes once a cycle, and serves a row for each value picked.
        return std::min(Plenty, cycle * picked);
    }
    if (shared.size() == 1 && picked == 1) {
        return rowsBeforeRepeat(shared.front(), cycle, enough);
    }
    // Beside a shared parent row the other columns move with it: only the pairs that occur count,
    // and they are counted.
    return rowsBeforeRepeat(shared, cycle, picked, enough);
}

std::vector<NarrowKey> fNarrowKeys(db::Database &db, long dbsId, long tsoId, long onlyRule)
{
    const QVariantList scenario = {key(dbsId), key(tsoId)};
    std::vector<NarrowKey> narrow;
    // Every generated rule is read, for the rules of one table write into one set of keys.
    std::vector<RuleIdentifier> identifiers;
    const db::Recordset rules = db.openRecordset(
        u"SELECT r.[Id], r.[FK TAB Id], r.[Start Range], r.[End Range], r.[Quantity], t.[Name] "
        "FROM [TSO Insert Table Rule] r JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
        "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Flag Use Generated Data] <> 0 "
        "ORDER BY r.[Sort Order], r.[Id]"_s,
        scenario);
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        const long ruleId = long(rule.number(u"Id"_s));
        const long start = long(rule.number(u"Start Range"_s));
        const long end = long(rule.number(u"End Range"_s));
        const qint64 rows = modGenerateData::fRowsOfTableRule(start, end, long(rule.number(u"Quantity"_s)));
        // The parent rows each resolved column takes; a later dependency of a column replaces an
        // earlier one, as in the run.
        QHash<long, ParentLink> links;
        const db::Recordset deps = db.openRecordset(
            u"SELECT d.[FK Child COL Id], d.[FK Parent TTR Id], d.[FK Parent TAB Id], d.[Increment parent count], "
            "d.[FK Parent COL Id], p.[Quantity], p.[Start Range], p.[End Range], t.[Name] "
            "FROM [resolver TTR dependency] d "
            "LEFT JOIN [TSO Insert Table Rule] p ON p.[FK DBS Id] = d.[FK DBS Id] AND p.[FK TSO Id] = d.[FK TSO Id] "
            "AND p.[Id] = d.[FK Parent TTR Id] LEFT JOIN [Table] t ON t.[FK DBS Id] = d.[FK DBS Id] AND "
            "t.[Id] = d.[FK Parent TAB Id] WHERE d.[FK DBS Id] = ? AND d.[FK TSO Id] = ? AND d.[FK Child TTR Id] = ?"_s,
            scenario + QVariantList{key(ruleId)});
        for (db::Recordset dep = deps; !dep.eof(); dep.moveNext()) {
            links.insert(long(dep.number(u"FK Child COL Id"_s)),
                         {long(dep.number(u"FK Parent TTR Id"_s)), long(dep.number(u"Quantity"_s)),
                          long(dep.number(u"Increment parent count"_s)), dep.text(u"Name"_s),
                          long(dep.number(u"FK Parent TAB Id"_s)), long(dep.number(u"Start Range"_s)),
                          long(dep.number(u"End Range"_s)), long(dep.number(u"FK Parent COL Id"_s))});
        }
        std::vector<KeyPart> identifier;
        std::vector<KeyPart> compound;
        std::vector<std::vector<KeyPart>> keys;
        RuleIdentifier made{ruleId, long(rule.number(u"FK TAB Id"_s)), rule.text(u"Name"_s), {}, {}};
        const db::Recordset columns = db.openRecordset(
            u"SELECT c.[FK COL Id], k.[Name], k.[Flag Identifier], k.[Kestrova Data Type], "
            "k.[Kestrova Character Maximum Length], c.[Fill The Column], c.[Code Generate Data Type], "
            "c.[Constant Value], c.[Concat Value with Id], c.[Flag Exclude], c.[Flag Column Unique], c.[Flag Compound "
            "Column Unique], "
            "c.[Start Range], c.[End Range], c.[Range order] FROM [TSO Insert Column Rule] c "
            "JOIN [Column] k ON k.[FK DBS Id] = c.[FK DBS Id] AND k.[FK TAB Id] = c.[FK TAB Id] "
            "AND k.[Id] = c.[FK COL Id] WHERE c.[FK DBS Id] = ? AND c.[FK TSO Id] = ? AND c.[FK TTR Id] = ? "
            "ORDER BY k.[Sort Order], k.[Id]"_s,
            scenario + QVariantList{key(ruleId)});
        for (db::Recordset column = columns; !column.eof(); column.moveNext()) {
            KeyPart part;
            part.column = long(column.number(u"FK COL Id"_s));
            part.name = column.text(u"Name"_s);
            const bool generated =
                column.text(u"Code Generate Data Type"_s) == u"D"_s && !column.flag(u"Flag Exclude"_s);
            part.source.fromRowNumber =
                generated && column.text(u"Constant Value"_s).isEmpty() && !links.contains(part.column);
            part.constantOnly = !column.flag(u"Flag Exclude"_s) &&
                                column.text(u"Code Generate Data Type"_s) != u"N"_s && !links.contains(part.column);
            part.source.start = long(column.number(u"Start Range"_s));
            part.source.end = long(column.number(u"End Range"_s));
            part.source.random = column.text(u"Range order"_s) == u"R"_s;
            // A null or left-out column names no parent row, whatever its dependency says.
            const auto link = links.constFind(part.column);
            if (link != links.cend() && !column.flag(u"Flag Exclude"_s) &&
                column.text(u"Code Generate Data Type"_s) != u"N"_s) {
                part.source.parentRule = link->rule;
                part.source.parentRows = link->rows;
                part.source.increment = link->increment;
                part.parentTable = link->table;
                part.parentTableId = link->tableId;
                part.parentStart = link->start;
                part.parentEnd = link->end;
            }
            if (column.flag(u"Flag Identifier"_s)) {
                identifier.push_back(part);
                const QString concat = column.text(u"Concat Value with Id"_s);
                made.columns << part.name;
                ColumnValues values = columnValues(part, column.text(u"Constant Value"_s),
                                                   concat == u"B"_s || concat == u"E"_s, start, end, rows);
                describeType(values, column);
                if (values.kind == ColumnValues::Kind::Parent && link->increment >= 1) {
                    // Row r names parent row (r - 1) / increment + 1, from the first again past
                    // the parent's quantity.
                    const qint64 named =
                        link->rows < 1
                            ? 1
                            : std::min<qint64>(link->rows,
                                               (std::max<qint64>(rows, 1) + link->increment - 1) / link->increment);
                    values.parentValues = parentColumnValues(db, scenario, *link, named);
                }
                made.values.push_back(values);
            }
            if (column.flag(u"Flag Compound Column Unique"_s)) {
                compound.push_back(part);
            }
            if (column.flag(u"Flag Column Unique"_s)) {
                keys.push_back({part});
            }
        }
        if (rows > 0) {
            identifiers.push_back(made);
        }
        if (onlyRule != 0 && ruleId != onlyRule) {
            continue;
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
            const std::optional<qint64> capacity = fKeyCapacity(sources, start, end, rows);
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
            found.sources = sourcesText(parts, start, found.end);
            if (!found.sources.isEmpty()) {
                found.column = -1; // a parent's rows are not widened here
            } else if (found.column > 0) {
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
    // Two rules of one table whose identifiers can take the same value write that key twice.
    for (size_t later = 0; later < identifiers.size(); ++later) {
        const RuleIdentifier &b = identifiers[later];
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const RuleIdentifier &a = identifiers[earlier];
            if (a.tableId != b.tableId || (onlyRule != 0 && a.rule != onlyRule && b.rule != onlyRule) || !a.judged() ||
                !b.judged() || a.values.size() != b.values.size()) {
                continue;
            }
            bool overlap = true;
            for (size_t i = 0; i < a.values.size() && overlap; ++i) {
                overlap = meet(a.values[i], b.values[i]);
            }
            if (!overlap) {
                continue;
            }
            NarrowKey found;
            found.rule = b.rule;
            found.otherRule = a.rule;
            found.table = b.table;
            found.columns = b.columns;
            found.identifier = true;
            found.column = -1; // widening one rule's range cannot part it from the other's
            found.sources = a.text();
            found.otherSources = b.text();
            narrow.push_back(found);
        }
    }
    return narrow;
}

QString fNarrowKeyText(const NarrowKey &key)
{
    if (key.otherRule != 0) {
        return u"Two rules for table "_s + key.table + u" make its key "_s + key.columns.join(u", "_s) +
               u", one from "_s + key.sources + u" and one from "_s + key.otherSources + u": the key would repeat."_s;
    }
    if (!key.sources.isEmpty()) {
        // Rows that share a parent row share its key, so the key can repeat long before the
        // parent's rows run out: the rows it stays different for are what counts.
        return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) +
               u" rows, but its key "_s + key.columns.join(u", "_s) + u" takes its values from "_s + key.sources +
               u", which keep it different for only "_s + QString::number(key.capacity) +
               (key.capacity == 1 ? u" row"_s : u" rows"_s) + u": the key would repeat."_s;
    }
    const QString source = key.column >= 0 ? u" takes its values from the range "_s + QString::number(key.start) +
                                                 u"-"_s + QString::number(key.end) + u", which gives only "_s
                                           : u" can take only "_s;
    return u"The rule for table "_s + key.table + u" makes "_s + QString::number(key.rows) + u" rows, but its key "_s +
           key.columns.join(u", "_s) + source + QString::number(key.capacity) +
           u" different values: the key would repeat."_s;
}

QString fNarrowKeyAdvice(const NarrowKey &key)
{
    if (key.otherRule != 0) {
        return u"Edit the scenario and give each rule of the table values of its own."_s;
    }
    if (key.sources.isEmpty()) {
        return {};
    }
    return u"In Set Foreign Keys, lower the quantity generated for each parent row (and its increment), or widen "
           "the range of the key's other columns."_s;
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
