#include "target/KeyFactsRead.h"

#include "definitions/SourceColumns.h"
#include "platform/ServerNames.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kestrova::target::keyFactsRead
{

using namespace Qt::StringLiterals;

namespace
{

const QString PostgresSequenceOfColumn =
    u"select q.s, p.seqincrement, p.seqmin, p.seqmax, case when p.seqcycle then 1 else 0 end from (select "
    u"coalesce(pg_get_serial_sequence(?, ?), "
    "(select d.refobjid::regclass::text from pg_attrdef ad "
    "join pg_attribute a on a.attrelid = ad.adrelid and a.attnum = ad.adnum "
    "join pg_depend d on d.classid = 'pg_attrdef'::regclass and d.objid = ad.oid "
    "and d.refclassid = 'pg_class'::regclass "
    "join pg_class c on c.oid = d.refobjid and c.relkind = 'S' "
    "where ad.adrelid = ?::regclass and a.attname = ? order by d.refobjid limit 1), "
    "(select to_regclass(replace(substring(pg_get_expr(ad.adbin, ad.adrelid) from "
    "'^nextval\\(\\(?''((?:[^'']|'''')+)''::'), '''''', ''''))::text from pg_attrdef ad "
    "join pg_attribute a on a.attrelid = ad.adrelid and a.attnum = ad.adnum "
    "where ad.adrelid = ?::regclass and a.attname = ?)) as s) q "
    "join pg_sequence p on p.seqrelid = q.s::regclass"_s;

//! Where a sequence's next number stands, from its bounds and where it stands; none where it gives
//! no more.
std::optional<keys::ServerCount> postgresCount(const SequenceOfColumn &sequence, const SequenceStand &last)
{
    const qint64 increment = sequence.increment;
    qint64 next = last.lastValue;
    const bool past = last.isCalled && __builtin_add_overflow(next, increment, &next);
    if (increment == 0 || (past && !sequence.cycles)) {
        // A sequence past its end gives no number: what it stands at is then not the next.
        return std::nullopt;
    }
    if (past || next < sequence.minValue || next > sequence.maxValue) {
        if (!sequence.cycles) {
            return std::nullopt;
        }
        next = increment > 0 ? sequence.minValue : sequence.maxValue;
    }
    return keys::ServerCount{next, increment, false, sequence.minValue, sequence.maxValue, sequence.cycles};
}

//! Where a MariaDB sequence stands: the number its next value gives and its step; none where it
//! gives no more. The numbers it holds in hand (its cache, 1000 by default) are past what it
//! stores as not cached, and no other session can see which it has given: such a sequence is
//! asked for one number, and a row takes the next after it.
std::optional<keys::ServerCount> mariaDbSequenceCount(db::Database &target, const QString &sequence)
{
    const db::Recordset rs = target.openRecordset(
        u"select next_not_cached_value, increment, cache_size, minimum_value, maximum_value, cycle_option from "_s +
        sequence);
    if (rs.eof()) {
        return std::nullopt;
    }
    const qint64 increment = rs.value(1).toLongLong();
    qint64 next = rs.value(0).toLongLong();
    if (rs.value(2).toLongLong() > 1) {
        const QVariant given = target.scalar(u"select nextval("_s + sequence + u')');
        if (given.isNull() || __builtin_add_overflow(given.toLongLong(), increment, &next)) {
            return std::nullopt;
        }
    }
    const qint64 lowest = rs.value(3).toLongLong();
    const qint64 highest = rs.value(4).toLongLong();
    const bool cycles = rs.value(5).toInt() != 0;
    if (increment == 0) {
        return std::nullopt;
    }
    if (next < lowest || next > highest) {
        // Past its bounds a sequence that does not cycle gives no number, and one that cycles
        // starts again at the other bound.
        if (!cycles) {
            return std::nullopt;
        }
        next = increment > 0 ? lowest : highest;
    }
    return keys::ServerCount{next, increment, false, lowest, highest, cycles};
}

//! A default as PostgreSQL's catalogue writes it: a literal number, Boolean or quoted literal
//! cast to a type is a constant; a null is none; anything else (a function, a sum) an expression.
std::optional<keys::ColumnDefault> postgresDefault(const QString &expression)
{
    static const QRegularExpression number(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
    static const QRegularExpression quoted(u"^'((?:[^']|'')*)'::[a-z0-9_ .\"]+(\\([0-9, ]+\\))?(\\[\\])?$"_s);
    if (expression.startsWith(u"NULL"_s)) {
        return std::nullopt;
    }
    keys::ColumnDefault value{true, expression, expression};
    if (number.match(expression).hasMatch() || expression == u"true"_s || expression == u"false"_s) {
        return value;
    }
    if (const QRegularExpressionMatch literal = quoted.match(expression); literal.hasMatch()) {
        value.value = literal.captured(1).replace(u"''"_s, u"'"_s);
        return value;
    }
    value.constant = false;
    return value;
}

//! The same as MariaDB's catalogue writes it: a number, or a text in quotes; NULL for none.
std::optional<keys::ColumnDefault> mariaDbDefault(const QVariant &expression)
{
    static const QRegularExpression number(u"^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"_s);
    static const QRegularExpression quoted(u"^'((?:[^'\\\\]|''|\\\\.)*)'$"_s);
    const QString written = expression.toString();
    if (expression.isNull() || written == u"NULL"_s) {
        return std::nullopt;
    }
    keys::ColumnDefault value{true, written, written};
    if (number.match(written).hasMatch()) {
        return value;
    }
    if (const QRegularExpressionMatch literal = quoted.match(written); literal.hasMatch()) {
        static const QRegularExpression escaped(u"\\\\(.)"_s);
        value.value = literal.captured(1).replace(u"''"_s, u"'"_s).replace(escaped, u"\\1"_s);
        return value;
    }
    value.constant = false;
    return value;
}

//! Where a MariaDB table's auto-increment numbers its next row, from its counter and the session's
//! step and offset; none for a table without one.
std::optional<keys::ServerCount> autoIncrementCount(const QVariant &counter, qint64 step, qint64 offset)
{
    if (counter.isNull()) {
        return std::nullopt;
    }
    // A row the server numbers takes the first number from the counter on that its step and
    // offset give.
    qint64 next = counter.toLongLong();
    if (step > 1 && offset >= 1 && offset <= step) {
        next += ((offset - next) % step + step) % step;
    }
    return keys::ServerCount{next, std::max<qint64>(1, step), true};
}

//! What a MariaDB column of the catalogue (its name, default and whether the server numbers it, at
//! `at` in the row) says of the asked column it names.
void takeMariaDbColumn(db::Database &target, const AskedTable &table, const std::optional<keys::ServerCount> &count,
                       const db::Recordset &rs, int at, keys::TargetKeyFacts &facts)
{
    const QString name = rs.value(at).toString();
    const auto column = std::find_if(table.columns.cbegin(), table.columns.cend(), [&name](const AskedColumn &c) {
        return c.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (column == table.columns.cend()) {
        return;
    }
    if (rs.value(at + 2).toInt() != 0) {
        if (count) {
            facts.numbering[{table.id, column->id}] = *count;
        }
    } else if (const QString sequence = mariaDbSequence(rs.value(at + 1).toString());
               column->numbered && !sequence.isEmpty()) {
        if (const std::optional<keys::ServerCount> next = mariaDbSequenceCount(target, sequence)) {
            facts.numbering[{table.id, column->id}] = *next;
        }
    } else if (!column->numbered) {
        if (const std::optional<keys::ColumnDefault> value = mariaDbDefault(rs.value(at + 1))) {
            facts.defaults[{table.id, column->id}] = *value;
        }
    }
}

//! The asked table a catalogue's row names: the one of its exact name, else one the name reaches
//! without regard to case, as the catalogue compares names.
const AskedTable *tableNamed(const std::vector<const AskedTable *> &tables, const QString &name)
{
    const auto exact =
        std::find_if(tables.cbegin(), tables.cend(), [&name](const AskedTable *t) { return t->name == name; });
    if (exact != tables.cend()) {
        return *exact;
    }
    const auto folded = std::find_if(tables.cbegin(), tables.cend(), [&name](const AskedTable *t) {
        return t->name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return folded == tables.cend() ? nullptr : *folded;
}

//! The number of each row of a derived table, beside what the rows hold: "select 0 i, ..." joined
//! by "union all".
QString numberedRows(const QStringList &rows)
{
    QStringList numbered;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        numbered << u"select "_s + QString::number(i) + u" i, "_s + rows[i];
    }
    return numbered.join(u" union all "_s);
}

} // namespace

//! The sequence of the column, with its increment and bounds; none where the column has none.
std::optional<SequenceOfColumn> postgresSequenceOf(db::Database &target, const QString &table, const QString &column)
{
    const db::Recordset rs =
        target.openRecordset(PostgresSequenceOfColumn, {table, column, table, column, table, column});
    if (rs.eof() || rs.value(0).isNull()) {
        return std::nullopt;
    }
    return SequenceOfColumn{rs.value(0).toString(), rs.value(1).toLongLong(), rs.value(2).toLongLong(),
                            rs.value(3).toLongLong(), rs.value(4).toInt() != 0};
}

SequenceStand postgresSequenceStand(db::Database &target, const QString &sequence)
{
    const db::Recordset last =
        target.openRecordset(u"select last_value, case when is_called then 1 else 0 end from "_s + sequence);
    return {last.value(0).toLongLong(), last.value(1).toInt() != 0};
}

//! A whole number the server gave back, a fraction taken up (highest) or down (lowest) to the
//! next whole number.
qint64 wholeNumber(const QVariant &value, bool up)
{
    bool whole = false;
    const qint64 number = value.toLongLong(&whole);
    if (whole) {
        return number;
    }
    const double fraction = up ? std::ceil(value.toDouble()) : std::floor(value.toDouble());
    return qint64(
        std::clamp(fraction, double(std::numeric_limits<qint64>::min()), double(std::numeric_limits<qint64>::max())));
}

//! The sequence a MariaDB default takes the next value of, named as the server writes a name;
//! empty for any other default.
QString mariaDbSequence(const QString &columnDefault)
{
    static const QRegularExpression nextValue(u"^nextval\\((`(?:[^`]|``)+`(?:\\.`(?:[^`]|``)+`)?)\\)$"_s);
    const QRegularExpressionMatch match = nextValue.match(columnDefault);
    return match.hasMatch() ? match.captured(1) : QString();
}

void askPostgres(db::Database &target, const db::ServerNames &names, const AskedTable &table,
                 keys::TargetKeyFacts &facts)
{
    askPostgresTogether(target, names, {table}, facts);
}

void askPostgresTogether(db::Database &target, const db::ServerNames &names, const std::vector<AskedTable> &tables,
                         keys::TargetKeyFacts &facts)
{
    if (tables.empty()) {
        return;
    }
    QStringList qualified;
    QStringList tableRows;
    QVariantList tableParams;
    for (const AskedTable &table : tables) {
        qualified << names.qualifiedTable(table.owner, table.name);
        tableRows << u"?::text n"_s;
        tableParams << qualified.back();
    }
    // Every table's defaults in one select, each by its place among the tables.
    std::vector<QHash<QString, QString>> defaults(tables.size());
    for (db::Recordset rs = target.openRecordset(
             u"select w.i, a.attname, pg_get_expr(ad.adbin, ad.adrelid) from ("_s + numberedRows(tableRows) +
                 u") w join pg_attrdef ad on ad.adrelid = w.n::regclass join pg_attribute a on a.attrelid = "
                 "ad.adrelid and a.attnum = ad.adnum where a.attgenerated = ''"_s,
             tableParams);
         !rs.eof(); rs.moveNext()) {
        const qsizetype i = rs.value(0).toLongLong();
        if (i >= 0 && size_t(i) < defaults.size()) {
            defaults[size_t(i)].insert(rs.value(1).toString(), rs.value(2).toString());
        }
    }
    // The numbered columns' sequences in one select, and where each stands in another.
    std::vector<std::pair<size_t, long>> numbered;
    QStringList sequenceRows;
    QVariantList sequenceParams;
    for (size_t t = 0; t < tables.size(); ++t) {
        const AskedTable &table = tables[t];
        for (const AskedColumn &column : table.columns) {
            const QString name = names.catalogueColumn(table.owner, table.name, column.name);
            if (column.numbered) {
                numbered.emplace_back(t, column.id);
                sequenceRows << u"x.* from ("_s + PostgresSequenceOfColumn + u") x"_s;
                sequenceParams << qualified[qsizetype(t)] << name << qualified[qsizetype(t)] << name
                               << qualified[qsizetype(t)] << name;
            } else if (const auto found = defaults[t].constFind(name); found != defaults[t].cend()) {
                if (const std::optional<keys::ColumnDefault> value = postgresDefault(*found)) {
                    facts.defaults[{table.id, column.id}] = *value;
                }
            }
        }
    }
    if (numbered.empty()) {
        return;
    }
    std::vector<std::optional<SequenceOfColumn>> sequences(numbered.size());
    QStringList standRows;
    for (db::Recordset rs = target.openRecordset(numberedRows(sequenceRows), sequenceParams); !rs.eof();
         rs.moveNext()) {
        const qsizetype i = rs.value(0).toLongLong();
        if (i < 0 || size_t(i) >= sequences.size() || rs.value(1).isNull()) {
            continue;
        }
        sequences[size_t(i)] =
            SequenceOfColumn{rs.value(1).toString(), rs.value(2).toLongLong(), rs.value(3).toLongLong(),
                             rs.value(4).toLongLong(), rs.value(5).toInt() != 0};
        standRows << u"select "_s + QString::number(i) +
                         u" i, last_value, case when is_called then 1 else 0 end from "_s + sequences[size_t(i)]->name;
    }
    if (standRows.isEmpty()) {
        return;
    }
    for (db::Recordset rs = target.openRecordset(standRows.join(u" union all "_s)); !rs.eof(); rs.moveNext()) {
        const qsizetype i = rs.value(0).toLongLong();
        if (i < 0 || size_t(i) >= sequences.size() || !sequences[size_t(i)]) {
            continue;
        }
        const SequenceStand last{rs.value(1).toLongLong(), rs.value(2).toInt() != 0};
        if (const std::optional<keys::ServerCount> count = postgresCount(*sequences[size_t(i)], last)) {
            facts.numbering[{tables[numbered[size_t(i)].first].id, numbered[size_t(i)].second}] = *count;
        }
    }
}

void askMariaDb(db::Database &target, const AskedTable &table, keys::TargetKeyFacts &facts)
{
    askMariaDbTogether(target, {table}, facts);
}

void askMariaDbTogether(db::Database &target, const std::vector<AskedTable> &tables, keys::TargetKeyFacts &facts)
{
    if (tables.empty()) {
        return;
    }
    const db::Recordset steps = target.openRecordset(u"select @@auto_increment_increment, @@auto_increment_offset"_s);
    const qint64 step = steps.value(0).toLongLong();
    const qint64 offset = steps.value(1).toLongLong();
    // The catalogue is read one schema at a time: a name alone would make the server open every
    // table of every database it holds.
    std::map<QString, std::vector<const AskedTable *>> byOwner;
    for (const AskedTable &table : tables) {
        byOwner[table.owner].push_back(&table);
    }
    for (const auto &[owner, owned] : byOwner) {
        QVariantList params;
        const QString schema =
            modDatabaseMaintenance::ownerSchema(modDatabaseMaintenance::ServerKind::MariaDB, owner, params);
        QStringList marks;
        for (const AskedTable *table : owned) {
            marks << u"?"_s;
            params << table->name;
        }
        const QString where =
            u" where table_schema = "_s + schema + u" and table_name in ("_s + marks.join(u", "_s) + u")"_s;
        std::map<const AskedTable *, std::optional<keys::ServerCount>> counts;
        for (db::Recordset rs = target.openRecordset(
                 u"select table_name, auto_increment from information_schema.tables"_s + where, params);
             !rs.eof(); rs.moveNext()) {
            if (const AskedTable *table = tableNamed(owned, rs.value(0).toString())) {
                counts[table] = autoIncrementCount(rs.value(1), step, offset);
            }
        }
        for (db::Recordset rs = target.openRecordset(
                 u"select table_name, column_name, column_default, lower(extra) like '%auto_increment%' from "
                 "information_schema.columns"_s +
                     where,
                 params);
             !rs.eof(); rs.moveNext()) {
            if (const AskedTable *table = tableNamed(owned, rs.value(0).toString())) {
                takeMariaDbColumn(target, *table, counts[table], rs, 1, facts);
            }
        }
    }
}

} // namespace kestrova::target::keyFactsRead
