#include "generation/ServerNumbering.h"

#include "definitions/SourceColumns.h"
#include "generation/modSQLWriters.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/ServerNames.h"
#include "target/TargetQuestions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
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

void movePostgres(const target::TargetQuestions &questions, db::Database &target, const WrittenColumn &written,
                  modGenerateData::RunWindow &window)
{
    const std::optional<target::SequenceOfColumn> found =
        questions.sequenceOfColumn(written.statementTable, written.catalogueColumn);
    if (!found) {
        return;
    }
    // The catalogue's own name of the sequence, quoted by the server where it needs to be.
    const QString &sequence = found->name;
    SequenceState state;
    state.increment = found->increment;
    state.minValue = found->minValue;
    state.maxValue = found->maxValue;
    const auto range = questions.heldRange(written.statementTable, written.statementColumn);
    if (!range) {
        return;
    }
    const std::optional<target::SequenceStand> last = questions.sequenceStand(sequence);
    if (!last) {
        return;
    }
    state.lastValue = last->lastValue;
    state.isCalled = last->isCalled;
    const std::optional<SequenceMove> move = fSequenceMove(state, range->second, range->first);
    if (!move) {
        return;
    }
    if (!move->outOfBounds) {
        target.openRecordset(u"select setval(?::regclass, ?, true)"_s, {sequence, qlonglong(move->lastValue)});
    }
    window.numberingMoved(movedText(written, *move, state.increment));
}

void moveMariaDb(const target::TargetQuestions &questions, db::Database &target, const WrittenColumn &written,
                 modGenerateData::RunWindow &window)
{
    // An auto-increment moves past a value given for it by itself; a default that takes the next
    // value of a sequence names the sequence.
    const QString sequence = questions.mariaDbSequenceOfColumn(written.statementTable, written.catalogueColumn);
    if (sequence.isEmpty()) {
        return;
    }
    const auto range = questions.heldRange(written.statementTable, written.statementColumn);
    const std::optional<qint64> increment = questions.mariaDbSequenceIncrement(sequence);
    if (!range || !increment) {
        return;
    }
    // The server sets a sequence only forward (down, for a falling one), and says so by giving
    // back the value set.
    const qint64 past = *increment < 0 ? range->second : range->first;
    const db::Recordset set =
        target.openRecordset(u"select setval("_s + sequence + u", "_s + QString::number(past) + u')');
    if (!set.eof() && !set.value(0).isNull()) {
        window.numberingMoved(movedText(written, {past, false}, *increment));
    }
}

} // namespace

namespace
{

//! The tables whose numbering or defaults a key may rest on: of those that more than one generated
//! rule writes, the columns the server numbers and those with a default, for only there do the
//! numbers or the default one rule leaves to the server meet what another writes; of every other
//! table a generated rule writes, the columns the server numbers that a rule leaves out, whose
//! sequence may start again within the rule (a column the run writes leaves its sequence alone).
std::vector<target::AskedTable> askedTables(db::Database &repository, long dbsId, long tsoId)
{
    std::vector<target::AskedTable> tables;
    const QVariantList ids{qlonglong(dbsId), qlonglong(tsoId)};
    const db::Recordset rs = repository.openRecordset(
        u"SELECT t.[Id] AS [Table], t.[Owner], t.[Name] AS [TableName], c.[Id], c.[Name], c.[Flag Server Numbered] "
        "FROM [Table] t JOIN [Column] c ON c.[FK DBS Id] = t.[FK DBS Id] AND c.[FK TAB Id] = t.[Id] "
        "WHERE t.[FK DBS Id] = ? AND t.[Id] IN "
        "(SELECT [FK TAB Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND "
        "[Flag Use Generated Data] <> 0) AND ((c.[Flag Server Numbered] <> 0 AND c.[Id] IN (SELECT [FK COL Id] "
        "FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK TAB Id] = t.[Id] AND "
        "[Flag Exclude] <> 0)) OR ((c.[Flag Server Numbered] <> 0 OR c.[Flag Has Default] <> 0) AND "
        "t.[Id] IN (SELECT [FK TAB Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND "
        "[Flag Use Generated Data] <> 0 GROUP BY [FK TAB Id] HAVING COUNT(*) > 1))) ORDER BY t.[Id], c.[Id]"_s,
        QVariantList{ids.front()} + ids + ids + ids);
    for (db::Recordset row = rs; !row.eof(); row.moveNext()) {
        const long table = long(row.number(u"Table"_s));
        if (tables.empty() || tables.back().id != table) {
            tables.push_back(
                {table, modSQLWriters::fStatementOwner(row.text(u"Owner"_s)), row.text(u"TableName"_s), {}});
        }
        tables.back().columns.push_back(
            {long(row.number(u"Id"_s)), row.text(u"Name"_s), row.flag(u"Flag Server Numbered"_s)});
    }
    return tables;
}

} // namespace

keys::TargetKeyFacts fTargetKeyFacts(db::Database &repository, long dbsId, long tsoId,
                                     const target::TargetQuestions &questions)
{
    return questions.keyFacts(askedTables(repository, dbsId, tsoId));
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
    if (written == nullptr || !target.isOpen() || run.window == nullptr || !run.questions) {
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
                movePostgres(*run.questions, target, column, *run.window);
            } else if (kind == ServerKind::MariaDB) {
                moveMariaDb(*run.questions, target, column, *run.window);
            }
        } catch (const Error &e) {
            run.window->numberingMoved(u"The sequence of "_s + column.table + u'.' + column.column +
                                       u" was not moved past the values written: "_s + e.description());
        }
    }
}

} // namespace kestrova::serverNumbering
