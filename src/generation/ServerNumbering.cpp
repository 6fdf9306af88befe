#include "generation/ServerNumbering.h"

#include "definitions/SourceColumns.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/ServerNames.h"

#include <QRegularExpression>
#include <QSet>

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
               QString::number(move.lastValue) + u'.';
    }
    return u"The sequence of "_s + name + (increment > 0 ? u" now continues after "_s : u" now continues below "_s) +
           QString::number(move.lastValue) + u'.';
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

void moveMariaDb(db::Database &target, const WrittenColumn &written, modGenerateData::RunWindow &window)
{
    // An auto-increment moves past a value given for it by itself; a default that takes the next
    // value of a sequence names the sequence, as the server writes a name.
    static const QRegularExpression nextValue(u"^nextval\\((`(?:[^`]|``)+`(?:\\.`(?:[^`]|``)+`)?)\\)$"_s);
    QString sequence;
    for (db::Recordset rs = target.openRecordset(u"show columns from "_s + written.statementTable); !rs.eof();
         rs.moveNext()) {
        if (rs.value(0).toString().compare(written.catalogueColumn, Qt::CaseInsensitive) == 0) {
            const QRegularExpressionMatch match = nextValue.match(rs.value(4).toString());
            if (match.hasMatch()) {
                sequence = match.captured(1);
            }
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

void MoveNumberingPastWritten(RunState &run, db::Database &target)
{
    const std::unique_ptr<modGenerateData::RunPart> part = std::move(run.numbering);
    const auto *written = dynamic_cast<const WrittenColumns *>(part.get());
    if (written == nullptr || !target.isOpen() || run.window == nullptr) {
        return;
    }
    const ServerKind kind = modDatabaseMaintenance::serverKind(target);
    for (const WrittenColumn &column : written->columns) {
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
