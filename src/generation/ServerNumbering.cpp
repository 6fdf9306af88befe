#include "generation/ServerNumbering.h"

#include "definitions/SourceColumns.h"
#include "generation/modSQLWriters.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/ServerNames.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kestrova::serverNumbering
{

using namespace Qt::StringLiterals;
using modDatabaseMaintenance::ServerKind;
using modGenerateData::isCode;

namespace
{

//! A column written by the run, named for the message and as the run's statements name it.
struct WrittenColumn {
    QString table;
    QString column;
    QString statementTable;
    QString statementColumn;
    QString catalogueColumn;
};

//! The columns the run's statements wrote that the server numbers, each once.
class WrittenColumns : public modGenerateData::RunPart
{
public:
    std::vector<WrittenColumn> columns;
    QSet<QString> noted;
    //! The tables (as the statements name them) that the target took a row of.
    QSet<QString> sent;
};

//! The sequence behind a column: serial's and an identity's own (the server knows them as the
//! column's), else the one its default takes its next value from: the one the default depends on,
//! or, for a default that names it as text (nextval('name'::text), which records no dependency),
//! the one that name reaches.
const QString PostgresSequenceOfColumn =
    u"select q.s, p.seqincrement, p.seqmin, p.seqmax from (select coalesce(pg_get_serial_sequence(?, ?), "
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

//! The sequence of the column, with its increment and bounds; none where the column has none.
db::Recordset postgresSequenceOf(db::Database &target, const QString &table, const QString &column)
{
    return target.openRecordset(PostgresSequenceOfColumn, {table, column, table, column, table, column});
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

QString movedText(const WrittenColumn &written, const SequenceMove &move, qint64 increment)
{
    const QString name = written.table + u'.' + written.column;
    if (move.outOfBounds) {
        return u"The sequence of "_s + name + u" cannot continue past the values written: its numbers end at "_s +
               fCountText(move.lastValue) + u'.';
    }
    return u"The sequence of "_s + name + (increment > 0 ? u" now continues after "_s : u" now continues below "_s) +
           fCountText(move.lastValue) + u'.';
}

//! The highest and lowest values the column holds; none when it holds none.
std::optional<std::pair<qint64, qint64>> heldRange(db::Database &target, const WrittenColumn &written)
{
    const db::Recordset range = target.openRecordset(u"select max("_s + written.statementColumn + u"), min("_s +
                                                     written.statementColumn + u") from "_s + written.statementTable);
    if (range.eof() || range.value(0).isNull()) {
        return std::nullopt;
    }
    return std::pair{wholeNumber(range.value(0), true), wholeNumber(range.value(1), false)};
}

void movePostgres(db::Database &target, const WrittenColumn &written, modGenerateData::RunWindow &window)
{
    const db::Recordset found = postgresSequenceOf(target, written.statementTable, written.catalogueColumn);
    if (found.eof() || found.value(0).isNull()) {
        return;
    }
    // The catalogue's own name of the sequence, quoted by the server where it needs to be.
    const QString sequence = found.value(0).toString();
    SequenceState state;
    state.increment = found.value(1).toLongLong();
    state.minValue = found.value(2).toLongLong();
    state.maxValue = found.value(3).toLongLong();
    const auto range = heldRange(target, written);
    if (!range) {
        return;
    }
    const db::Recordset last =
        target.openRecordset(u"select last_value, case when is_called then 1 else 0 end from "_s + sequence);
    state.lastValue = last.value(0).toLongLong();
    state.isCalled = last.value(1).toInt() != 0;
    const std::optional<SequenceMove> move = fSequenceMove(state, range->second, range->first);
    if (!move) {
        return;
    }
    if (!move->outOfBounds) {
        target.openRecordset(u"select setval(?::regclass, ?, true)"_s, {sequence, qlonglong(move->lastValue)});
    }
    window.numberingMoved(movedText(written, *move, state.increment));
}

//! The sequence a MariaDB default takes the next value of, named as the server writes a name;
//! empty for any other default.
QString mariaDbSequence(const QString &columnDefault)
{
    static const QRegularExpression nextValue(u"^nextval\\((`(?:[^`]|``)+`(?:\\.`(?:[^`]|``)+`)?)\\)$"_s);
    const QRegularExpressionMatch match = nextValue.match(columnDefault);
    return match.hasMatch() ? match.captured(1) : QString();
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
    // Past its bounds a sequence that does not cycle gives no number, and one that cycles starts
    // again: where it stands is then not where the rows' numbers are.
    if (increment == 0 || next < rs.value(3).toLongLong() || next > rs.value(4).toLongLong()) {
        return std::nullopt;
    }
    return keys::ServerCount{next, increment, false};
}

void moveMariaDb(db::Database &target, const WrittenColumn &written, modGenerateData::RunWindow &window)
{
    // An auto-increment moves past a value given for it by itself; a default that takes the next
    // value of a sequence names the sequence.
    QString sequence;
    for (db::Recordset rs = target.openRecordset(u"show columns from "_s + written.statementTable); !rs.eof();
         rs.moveNext()) {
        if (rs.value(0).toString().compare(written.catalogueColumn, Qt::CaseInsensitive) == 0) {
            sequence = mariaDbSequence(rs.value(4).toString());
            break;
        }
    }
    if (sequence.isEmpty()) {
        return;
    }
    const auto range = heldRange(target, written);
    if (!range) {
        return;
    }
    // The server sets a sequence only forward (down, for a falling one), and says so by giving
    // back the value set.
    const qint64 increment = target.scalar(u"select increment from "_s + sequence).toLongLong();
    const qint64 past = increment < 0 ? range->second : range->first;
    const db::Recordset set =
        target.openRecordset(u"select setval("_s + sequence + u", "_s + QString::number(past) + u')');
    if (!set.eof() && !set.value(0).isNull()) {
        window.numberingMoved(movedText(written, {past, false}, increment));
    }
}

} // namespace

namespace
{

//! A column of the repository whose default or numbering the run's start asks the target for.
struct AskedColumn {
    long id = 0;
    QString name;
    bool numbered = false;
};

//! A table the scenario's rules write, with the columns that a rule may leave out.
struct AskedTable {
    long id = 0;
    QString owner;
    QString name;
    std::vector<AskedColumn> columns;
};

//! The tables that more than one generated rule writes, for only there do the numbers or the
//! default one rule leaves to the server meet what another writes.
std::vector<AskedTable> sharedTables(db::Database &repository, long dbsId, long tsoId)
{
    std::vector<AskedTable> tables;
    const QVariantList ids{qlonglong(dbsId), qlonglong(tsoId)};
    const db::Recordset rs = repository.openRecordset(
        u"SELECT t.[Id] AS [Table], t.[Owner], t.[Name] AS [TableName], c.[Id], c.[Name], c.[Flag Server Numbered] "
        "FROM [Table] t JOIN [Column] c ON c.[FK DBS Id] = t.[FK DBS Id] AND c.[FK TAB Id] = t.[Id] "
        "WHERE t.[FK DBS Id] = ? AND (c.[Flag Server Numbered] <> 0 OR c.[Flag Has Default] <> 0) AND t.[Id] IN "
        "(SELECT [FK TAB Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND "
        "[Flag Use Generated Data] <> 0 GROUP BY [FK TAB Id] HAVING COUNT(*) > 1) ORDER BY t.[Id], c.[Id]"_s,
        QVariantList{ids.front()} + ids);
    for (db::Recordset row = rs; !row.eof(); row.moveNext()) {
        const long table = long(row.number(u"Table"_s));
        if (tables.empty() || tables.back().id != table) {
            tables.push_back({table, row.text(u"Owner"_s), row.text(u"TableName"_s), {}});
        }
        tables.back().columns.push_back(
            {long(row.number(u"Id"_s)), row.text(u"Name"_s), row.flag(u"Flag Server Numbered"_s)});
    }
    return tables;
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

void askPostgres(db::Database &target, const db::ServerNames &names, const AskedTable &table,
                 keys::TargetKeyFacts &facts)
{
    const QString owner = modSQLWriters::fStatementOwner(table.owner);
    const QString qualified = names.qualifiedTable(owner, table.name);
    QHash<QString, QString> defaults;
    for (db::Recordset rs = target.openRecordset(
             u"select a.attname, pg_get_expr(ad.adbin, ad.adrelid) from pg_attrdef ad join pg_attribute a on "
             "a.attrelid = ad.adrelid and a.attnum = ad.adnum where ad.adrelid = ?::regclass and "
             "a.attgenerated = ''"_s,
             {qualified});
         !rs.eof(); rs.moveNext()) {
        defaults.insert(rs.value(0).toString(), rs.value(1).toString());
    }
    for (const AskedColumn &column : table.columns) {
        const QString name = names.catalogueColumn(owner, table.name, column.name);
        if (column.numbered) {
            const db::Recordset sequence = postgresSequenceOf(target, qualified, name);
            if (!sequence.eof() && !sequence.value(0).isNull()) {
                const qint64 increment = sequence.value(1).toLongLong();
                const db::Recordset last = target.openRecordset(
                    u"select last_value, case when is_called then 1 else 0 end from "_s + sequence.value(0).toString());
                qint64 next = last.value(0).toLongLong();
                // A sequence past its end gives no number: what it stands at is then not the next.
                if (last.value(1).toInt() == 0 || !__builtin_add_overflow(next, increment, &next)) {
                    facts.numbering[{table.id, column.id}] = {next, increment, false};
                }
            }
            continue;
        }
        if (const auto found = defaults.constFind(name); found != defaults.cend()) {
            if (const std::optional<keys::ColumnDefault> value = postgresDefault(*found)) {
                facts.defaults[{table.id, column.id}] = *value;
            }
        }
    }
}

void askMariaDb(db::Database &target, const AskedTable &table, keys::TargetKeyFacts &facts)
{
    QVariantList params{table.name};
    const QString schema = modDatabaseMaintenance::ownerSchema(modDatabaseMaintenance::ServerKind::MariaDB,
                                                               modSQLWriters::fStatementOwner(table.owner), params);
    std::optional<keys::ServerCount> count;
    const QVariant counter = target.scalar(
        u"select auto_increment from information_schema.tables where table_name = ? and table_schema = "_s + schema,
        params);
    if (!counter.isNull()) {
        // A row the server numbers takes the first number from the counter on that its step and
        // offset give.
        const qint64 step = std::max<qint64>(1, target.scalar(u"select @@auto_increment_increment"_s).toLongLong());
        const qint64 offset = target.scalar(u"select @@auto_increment_offset"_s).toLongLong();
        qint64 next = counter.toLongLong();
        if (step > 1 && offset >= 1 && offset <= step) {
            next += ((offset - next) % step + step) % step;
        }
        count = keys::ServerCount{next, step, true};
    }
    for (db::Recordset rs = target.openRecordset(u"select column_name, column_default, lower(extra) like "
                                                 "'%auto_increment%' from information_schema.columns where "
                                                 "table_name = ? and table_schema = "_s +
                                                     schema,
                                                 params);
         !rs.eof(); rs.moveNext()) {
        const QString name = rs.value(0).toString();
        const auto column = std::find_if(table.columns.cbegin(), table.columns.cend(), [&name](const AskedColumn &c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (column == table.columns.cend()) {
            continue;
        }
        if (rs.value(2).toInt() != 0) {
            if (count) {
                facts.numbering[{table.id, column->id}] = *count;
            }
        } else if (const QString sequence = mariaDbSequence(rs.value(1).toString());
                   column->numbered && !sequence.isEmpty()) {
            if (const std::optional<keys::ServerCount> next = mariaDbSequenceCount(target, sequence)) {
                facts.numbering[{table.id, column->id}] = *next;
            }
        } else if (!column->numbered) {
            if (const std::optional<keys::ColumnDefault> value = mariaDbDefault(rs.value(1))) {
                facts.defaults[{table.id, column->id}] = *value;
            }
        }
    }
}

} // namespace

keys::TargetKeyFacts fTargetKeyFacts(db::Database &repository, long dbsId, long tsoId, db::Database &target)
{
    keys::TargetKeyFacts facts;
    const ServerKind kind = modDatabaseMaintenance::serverKind(target);
    if (kind == ServerKind::Other || !target.isOpen()) {
        return facts;
    }
    facts.asked = true;
    const db::ServerNames names(target);
    for (const AskedTable &table : sharedTables(repository, dbsId, tsoId)) {
        try {
            if (kind == ServerKind::PostgreSQL) {
                askPostgres(target, names, table, facts);
            } else {
                askMariaDb(target, table, facts);
            }
        } catch (const DbError &) {
            // A catalogue the user may not read: its numbering and defaults are not known, and the
            // run watches what depends on them.
        }
    }
    return facts;
}

std::optional<SequenceMove> fSequenceMove(const SequenceState &state, qint64 lowest, qint64 highest)
{
    if (state.increment == 0) {
        return std::nullopt;
    }
    const bool rising = state.increment > 0;
    qint64 next = state.lastValue;
    if (state.isCalled && __builtin_add_overflow(state.lastValue, state.increment, &next)) {
        // Already at its end: no number past anything.
        return std::nullopt;
    }
    if (rising ? next > highest : next < lowest) {
        return std::nullopt;
    }
    const qint64 past = rising ? highest : lowest;
    if (past > state.maxValue || past < state.minValue) {
        return SequenceMove{rising ? state.maxValue : state.minValue, true};
    }
    return SequenceMove{past, false};
}

void NoteWrittenColumn(RunState &run, const ColumnRule &rule)
{
    const db::ServerNames *names = run.targetNames.get();
    if (names == nullptr || !(rule.serverNumbered || rule.identityAlways) || isCode(rule.codeGenerateDataType, u'N')) {
        return;
    }
    auto *written = dynamic_cast<WrittenColumns *>(run.numbering.get());
    if (written == nullptr) {
        run.numbering = std::make_unique<WrittenColumns>();
        written = static_cast<WrittenColumns *>(run.numbering.get());
    }
    WrittenColumn column{run.statementTable, rule.name, names->qualifiedTable(run.statementOwner, run.statementTable),
                         names->column(run.statementOwner, run.statementTable, rule.name),
                         names->catalogueColumn(run.statementOwner, run.statementTable, rule.name)};
    const QString key = column.statementTable + QChar(0) + column.statementColumn;
    if (!written->noted.contains(key)) {
        written->noted.insert(key);
        written->columns.push_back(std::move(column));
    }
}

void NoteRowsSent(RunState &run)
{
    auto *written = dynamic_cast<WrittenColumns *>(run.numbering.get());
    const db::ServerNames *names = run.targetNames.get();
    if (written != nullptr && names != nullptr) {
        written->sent.insert(names->qualifiedTable(run.statementOwner, run.statementTable));
    }
}

void MoveNumberingPastWritten(RunState &run, db::Database &target)
{
    const std::unique_ptr<modGenerateData::RunPart> part = std::move(run.numbering);
    const auto *written = dynamic_cast<const WrittenColumns *>(part.get());
    if (written == nullptr || !target.isOpen() || run.window == nullptr) {
        return;
    }
    const ServerKind kind = modDatabaseMaintenance::serverKind(target);
    for (const WrittenColumn &column : written->columns) {
        // A table that took no row holds no value of the run's: its sequence is not the run's to move.
        if (!written->sent.contains(column.statementTable)) {
            continue;
        }
        try {
            if (kind == ServerKind::PostgreSQL) {
                movePostgres(target, column, *run.window);
            } else if (kind == ServerKind::MariaDB) {
                moveMariaDb(target, column, *run.window);
            }
        } catch (const Error &e) {
            run.window->numberingMoved(u"The sequence of "_s + column.table + u'.' + column.column +
                                       u" was not moved past the values written: "_s + e.description());
        }
    }
}

} // namespace kestrova::serverNumbering
