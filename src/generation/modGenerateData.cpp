#include "generation/modGenerateData.h"

#include "definitions/SourceColumns.h"

#include "definitions/DatabaseConnections.h"
#include "generation/KeyGuard.h"
#include "generation/RefusedColumns.h"
#include "generation/RowBinding.h"
#include "generation/ScenarioRunLock.h"
#include "generation/ServerNumbering.h"
#include "generation/StoredRunOptions.h"
#include "generation/WrittenParents.h"
#include "generation/modCategoryValueSource.h"
#include "generation/modColumnValues.h"
#include "generation/modOtherDatabaseValueSource.h"
#include "generation/modSQLWriters.h"
#include "generation/modStagingDatabase.h"
#include "generation/modValueChecks.h"
#include "generation/modValueSources.h"
#include "keys/KeyAdvice.h"
#include "keys/KeyJudgement.h"
#include "keys/ServerCollations.h"
#include "keys/UnjudgedKeys.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/UiService.h"
#include "scenarios/KeyCycles.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"
#include "target/TargetQuestions.h"

#include <algorithm>
#include <optional>

namespace kestrova::modGenerateData
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using modSQLWriters::Format;

namespace
{

enum class RuleEnd { Done, EndOfValues, Stop };

using db::idValue;

QString firstCharacterOrBlank(const QString &text)
{
    return text.isEmpty() ? u" "_s : text.left(1);
}

const QString NoTablesText = u"No tables were selected in this scenario for data generation!"_s + u"\r\r"_s +
                             u"Edit the scenario and drag and drop the desired tables to the right hand tree to "
                             "select them."_s;

void showMessage(const QString &text, MsgIcon icon)
{
    ui().msgBox(text, MsgButtons::OK, icon, u"Kestrova"_s);
}

//! The open target connection the options' data access names; null when there is none.
db::Database *targetDatabase()
{
    db::Database *target = nullptr;
    if (gDataAccess == u"A") {
        target = gADOConnection.get();
    } else if (gDataAccess == u"D") {
        target = gDAODatabase.get();
    }
    return target != nullptr && target->isOpen() ? target : nullptr;
}

//! A target that takes a value for a column it numbers itself when the statement says so.
bool serverOverridesIdentity(const db::Database *target)
{
    return target != nullptr &&
           modDatabaseMaintenance::serverKind(*target) == modDatabaseMaintenance::ServerKind::PostgreSQL;
}

//! A long count of keys before the run says on the window what it counts and how far it is.
keys::KeyCountProgress keyCountShown(RunWindow &window)
{
    return [&window](const QString &table, qint64 made) {
        window.setStatusText(u"Counting the keys of table "_s + table + u": "_s + fCountText(made) + u" values made"_s);
        window.keepAlive();
    };
}

bool setKeysCanBeInserted();

//! A format the run cannot write, or a database it cannot reach, is refused.
bool formatCanBeWritten(RunWindow &window)
{
    const Format format = modSQLWriters::currentFormat();
    if (format == Format::Unknown) {
        showMessage(u"Function 'TestDataGenerateAll' "_s + gTargetDBMS + u" not fully supported"_s, MsgIcon::Critical);
        window.runDeclined(u"the target format is not supported"_s);
        return false;
    }
    if (window.optDatabase()) {
        if (format == Format::TextDelimited) {
            showMessage(u"A delimited text file cannot be sent to the target database."_s + u"\r\r"_s +
                            u"Please choose a database format, or create a text file."_s,
                        MsgIcon::Exclamation);
            window.runDeclined(u"a delimited text file cannot be sent to the target database"_s);
            return false;
        }
        if (gDataAccess != u"A" && gDataAccess != u"D") {
            showMessage(u"Function 'TestDataGenerateAll' data access '"_s + gDataAccess + u"' not fully supported"_s,
                        MsgIcon::Critical);
            window.runDeclined(u"the data access is not supported"_s);
            return false;
        }
        if (targetDatabase() == nullptr) {
            showMessage(u"Please connect to the target database."_s, MsgIcon::Exclamation);
            window.runDeclined(u"the target database is not connected"_s);
            return false;
        }
    }
    return true;
}

//! A range that ends before it starts would produce cycles without rows, forever.
bool rangesEndAfterTheyStart(RunWindow &window, RepositoryScope &repository)
{
    const db::Recordset rules = repository.db().openRecordset(
        u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and [End Range] > 0 and [End Range] < [Start Range] order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(gTSOId)});
    if (!rules.eof()) {
        const db::Recordset table =
            repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                          {idValue(gDBSId), rules.value(u"FK TAB Id"_s)});
        const QString name = table.eof() ? QString() : table.text(u"Name"_s);
        showMessage(u"The End Range of the rule for table "_s + name + u" is below its Start Range."_s + u"\r\r"_s +
                        u"Edit the scenario and correct the range."_s,
                    MsgIcon::Exclamation);
        window.runDeclined(u"the End Range of the rule for table "_s + name + u" is below its Start Range"_s);
        return false;
    }
    return true;
}

//! A key that the rules surely repeat is refused before anything is written; those the run must
//! watch are handed to it.
bool keysCanBeWritten(RunWindow &window, RunState &run, keys::WatchedKeys &watched, RepositoryScope &repository)
{
    // An identifier that repeats would be refused by the target, or written twice into a file; so
    // would any key that its columns cut, which the staging pass would meet only at its first
    // repeat, with nothing said of the column that cuts it.
    db::Database *target = window.optTextFile() ? nullptr : targetDatabase();
    // What the target itself decides of its keys is asked of it once, here, for the judgement and
    // the guard: how its collations weigh text, where its numbers start and what its defaults are.
    // Without a target they are not known, and are never guessed.
    if (target != nullptr) {
        run.questions = std::make_shared<target::TargetQuestions>(
            *target,
            [&window](const QString &text) {
                window.setStatusText(text);
                window.keepAlive();
            },
            [&window](const QString &told) { window.targetNotAnswered(told); });
    }
    keys::JudgedTarget judged =
        modSQLWriters::fJudgedTarget(modSQLWriters::currentDialect(), target, run.questions.get());
    if (run.questions) {
        judged.collations = run.questions->collations(std::move(judged.collations));
        serverCollations::fAskColumnCollations(repository.db(), gDBSId, gTSOId, *run.questions, judged.collations);
    }
    run.collations = judged.collations;
    const keys::TargetKeyFacts facts =
        run.questions && target->backend() == db::Backend::Odbc
            ? serverNumbering::fTargetKeyFacts(repository.db(), gDBSId, gTSOId, *run.questions)
            : keys::TargetKeyFacts{};
    judged.facts = &facts;
    for (const keys::NarrowKey &key :
         keys::fNarrowKeys(repository.db(), gDBSId, gTSOId, judged, 0, &watched, keyCountShown(window))) {
        if (key.identifier || key.cut || key.otherRule != 0 || key.refused) {
            const QString advice = keys::fNarrowKeyAdvice(key);
            showMessage(keys::fNarrowKeyText(key) + u"\r\r"_s +
                            (advice.isEmpty() ? u"Edit the scenario and widen the range."_s : advice),
                        MsgIcon::Exclamation);
            window.runDeclined(key.refused ? QString(u"the database refuses every row of table "_s + key.table +
                                                     u" without "_s + key.columns.join(u", "_s))
                                           : QString(u"the key "_s + key.columns.join(u", "_s) + u" of table "_s +
                                                     key.table + u" would repeat"_s));
            return false;
        }
    }
    return true;
}

//! What the rows name of their parents, the columns the target fills itself and the dependencies
//! must let every row be made.
bool rowsCanBeMade(RunWindow &window)
{
    if (!writtenParents::fChildrenNameRowsTheRunWrites()) {
        window.runDeclined(u"keys name rows of their parent tables that this run does not write"_s);
        return false;
    }
    if (!writtenParents::fKeysAreSetWhole()) {
        window.runDeclined(u"keys take some of their columns from a parent's rows and the others from their own "
                           "rules"_s);
        return false;
    }
    if (!modValueChecks::identityColumnsCanBeGiven(window.optDatabase() && serverOverridesIdentity(targetDatabase()))) {
        window.runDeclined(u"the database numbers columns itself and refuses a value for them"_s);
        return false;
    }
    if (!modValueChecks::requiredColumnsCanBeFilled()) {
        window.runDeclined(u"columns take no null, and no value is made for their data type"_s);
        return false;
    }
    // Dependencies are resolvable before their set keys are weighed, so that a cycle of key
    // values is told first; both before any question about the file.
    if (!modStagingDatabase::fDependenciesValid()) {
        window.runDeclined(u"a dependency of the scenario cannot be resolved"_s);
        return false;
    }
    if (!setKeysCanBeInserted()) {
        window.runDeclined(u"tables refer to each other through keys that are all set"_s);
        return false;
    }
    return true;
}

//! What makes a run fail whatever its rules hold is refused before anything is written.
bool runCanStart(RunWindow &window, RunState &run, keys::WatchedKeys &watched)
{
    if (!formatCanBeWritten(window)) {
        return false;
    }
    RepositoryScope repository;
    if (!rangesEndAfterTheyStart(window, repository) || !keysCanBeWritten(window, run, watched, repository)) {
        return false;
    }
    // A key the server checks itself is named before the run, so that a row it refuses is no surprise;
    // a delimited file goes to no server that checks it. A key whose texts the server did not weigh
    // when asked is one of them: the judgement held apart only what is not the same text.
    if (modSQLWriters::currentFormat() != Format::TextDelimited) {
        std::vector<keys::UnjudgedKey> unjudged = keys::fUnjudgedKeys(repository.db(), gDBSId, gTSOId);
        if (run.questions) {
            for (keys::UnjudgedKey &key : keys::fUnprovenKeys(repository.db(), gDBSId, gTSOId, run.collations)) {
                unjudged.push_back(std::move(key));
            }
        }
        if (const QString text = keys::fUnjudgedKeysText(unjudged, window.optTextFile()); !text.isEmpty()) {
            showMessage(text, MsgIcon::Information);
        }
    }
    return rowsCanBeMade(window);
}

//! Tables whose set keys name each other's rows cannot have their first row inserted; checked
//! once the dependencies are known to be resolvable, so that a cycle of key values is told first.
bool setKeysCanBeInserted()
{
    RepositoryScope repository;
    const std::vector<keyCycles::SetKeyCycle> cycles = keyCycles::fSetKeyCycles(repository.db(), gDBSId, gTSOId);
    if (!cycles.empty()) {
        showMessage(keyCycles::fSetKeyCycleText(cycles.front()), MsgIcon::Exclamation);
    }
    return cycles.empty();
}

//! Each statement sent to an embedded target commits on its own. For the output pass the file
//! commits through a write-ahead log without a disk flush (a commit then costs one write), and
//! its lock is held instead of being taken again for every statement. When the pass ends the
//! file gets its own journal, flush setting and lock back, with everything flushed to disk.
class EmbeddedTargetMode
{
public:
    explicit EmbeddedTargetMode(db::Database *target)
        : m_target(target != nullptr && target->backend() == db::Backend::EmbeddedFile ? target : nullptr)
    {
        if (m_target == nullptr) {
            return;
        }
        static const QStringList modes{u"delete"_s, u"truncate"_s, u"persist"_s, u"memory"_s, u"wal"_s, u"off"_s};
        m_journalMode = m_target->scalar(u"PRAGMA journal_mode"_s).toString().toLower();
        if (!modes.contains(m_journalMode)) {
            m_journalMode = u"delete"_s;
        }
        m_synchronous = m_target->scalar(u"PRAGMA synchronous"_s).toInt();
        m_target->execute(u"PRAGMA journal_mode = WAL"_s);
        m_target->execute(u"PRAGMA synchronous = OFF"_s);
        // Read once under shared locking, so that the log's index lives in shared memory and the
        // lock can be given back later.
        m_target->scalar(u"select count(*) from sqlite_master"_s);
        m_target->execute(u"PRAGMA locking_mode = EXCLUSIVE"_s);
    }
    ~EmbeddedTargetMode()
    {
        if (m_target == nullptr || !m_target->isOpen()) {
            return;
        }
        try {
            m_target->execute(u"PRAGMA synchronous = "_s + QString::number(std::clamp(m_synchronous, 0, 3)));
            if (m_journalMode == u"wal"_s) {
                m_target->scalar(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
            } else {
                // Leaving the log copies it into the file and flushes the file.
                m_target->scalar(u"PRAGMA journal_mode = "_s + m_journalMode);
            }
            m_target->execute(u"PRAGMA locking_mode = NORMAL"_s);
            // The lock goes at the next access.
            m_target->scalar(u"select count(*) from sqlite_master"_s);
        } catch (const std::exception &) {
            // The connection's owner finds a connection that keeps its lock until it is closed.
        }
    }
    EmbeddedTargetMode(const EmbeddedTargetMode &) = delete;
    EmbeddedTargetMode &operator=(const EmbeddedTargetMode &) = delete;

private:
    db::Database *m_target;
    QString m_journalMode;
    int m_synchronous = 2;
};

//! The options and choices that hold for the whole output pass.
struct OutputPass {
    OutputPass(RunState &r, const keys::WatchedKeys &w) : run(r), watched(w) {}
    RunState &run;
    //! The keys the check before the run left to the run, rule by rule.
    const keys::WatchedKeys &watched;
    Format format = Format::Unknown;
    bool toFile = false;
    QString delimiter;
    db::Database *target = nullptr;
    //! When the target takes them so, the current rule's rows go through one prepared statement
    //! with their values bound; the statement text is still built for Show SQL.
    std::optional<RowBinding> binding;
    std::unique_ptr<db::Statement> insert;
    QVariantList params;
    //! A value of the row under way has no bound form: the row goes as statement text.
    bool rowAsText = false;
    //! From a bound rule's second row on, a row's values are kept instead of being written into
    //! the statement text, which nothing but Show SQL reads: an error writes them (keptRow).
    bool keptRow = false;
    //! One text per column, kept from row to row so that a value is copied in, not allocated;
    //! a bound text shares it until the next row.
    std::vector<QString> keptTexts;
    std::vector<char> keptNull;
    //! The columns of the row under way kept so far.
    size_t keptCount = 0;
    //! The kept row was complete and sent.
    bool keptRowSent = false;
    //! The statement keeps the values given for columns the server numbers itself.
    bool overridesIdentity = false;
    //! The watched keys, kept as they are written.
    keyGuard::KeyGuard guard;
};

//! Builds one row's values (and on the first row of a rule the statement head).
RuleEnd outputRow(OutputPass &pass, const std::vector<ColumnRule> &rules, bool firstRow)
{
    RunState &run = pass.run;
    run.window->fProgress_Increment();
    run.insertValues.clear();
    pass.params.clear();
    pass.rowAsText = false;
    pass.keptRow = pass.binding.has_value() && !firstRow;
    pass.keptRowSent = false;
    pass.keptCount = 0;
    if (pass.keptTexts.size() < rules.size()) {
        pass.keptTexts.resize(rules.size());
        pass.keptNull.resize(rules.size());
    }
    const bool head = firstRow && (pass.target != nullptr || pass.format != Format::TextDelimited);
    if (head && !modSQLWriters::InsertStart(run, gRS2.text(u"Owner"_s), gRS2.text(u"Name"_s))) {
        return RuleEnd::Stop;
    }
    for (size_t column = 0; column < rules.size(); ++column) {
        const ColumnRule &rule = rules[column];
        run.columnRule = &rule;
        if (head) {
            modSQLWriters::InsertColumnName(run, rule.name);
            serverNumbering::NoteWrittenColumn(run, rule);
        }
        run.valueNumber.reset();
        if (run.useStaging && isCode(rule.status, u'T')) {
            // A staged column is not generated again; past the last staged row the rule ends,
            // as its staging did.
            if (!modStagingDatabase::GetValueFromStaging(run)) {
                return RuleEnd::EndOfValues;
            }
        } else {
            // An end of values counts only for the read that met it.
            gEndOfValues.clear();
            if (!modColumnValues::fGenerateColumnValue(run)) {
                return gEndOfValues == u"EOF" ? RuleEnd::EndOfValues : RuleEnd::Stop;
            }
        }
        const bool null = isCode(rule.codeGenerateDataType, u'N');
        // Checked before any of the row is sent: a driver would hand the value on cut.
        if (pass.target != nullptr && !null && !modSQLWriters::fValueHeld(run, run.value, pass.target)) {
            return RuleEnd::Stop;
        }
        if (pass.guard.watches(column)) {
            pass.guard.take(column, run.value, null);
        }
        if (pass.keptRow) {
            QString &kept = pass.keptTexts[pass.keptCount];
            pass.keptNull[pass.keptCount] = null;
            ++pass.keptCount;
            // Copied into the column's own text, which the bound value then shares: the value's
            // buffer stays the value's own, and neither is allocated again.
            kept.resize(run.value.size());
            std::copy_n(run.value.constData(), run.value.size(), kept.data());
            if (!pass.rowAsText && !pass.binding->bind(column, kept, run.valueNumber, pass.params)) {
                pass.rowAsText = true;
            }
            continue;
        }
        const bool written =
            !null ? modSQLWriters::InsertValue(run, rule.dataType, rule.dataTypeName, run.value, pass.delimiter)
                  : modSQLWriters::InsertNull(run, pass.delimiter);
        if (!written) {
            return RuleEnd::Stop;
        }
        if (pass.target != nullptr) {
            // Kept for the message of a row the target refuses; copied, so that the value's
            // buffer stays its own.
            QString &kept = pass.keptTexts[column];
            kept.resize(run.value.size());
            std::copy_n(run.value.constData(), run.value.size(), kept.data());
            pass.keptNull[column] = null;
        }
        if (pass.binding && !pass.rowAsText && !pass.binding->bind(column, run.value, run.valueNumber, pass.params)) {
            pass.rowAsText = true;
        }
    }
    // The row is whole and nothing of it has been sent or written yet.
    if (pass.guard.active() && !pass.guard.rowKeysAreNew(run)) {
        return RuleEnd::Stop;
    }
    return RuleEnd::Done;
}

//! Writes the kept values of the row under way into the statement text, as the row would have
//! written them, for the error that stops the run.
void writeKeptRow(OutputPass &pass, const std::vector<ColumnRule> &rules)
{
    RunState &run = pass.run;
    RowText &values = run.insertValues;
    values.clear();
    for (size_t i = 0; i < pass.keptCount && i < rules.size(); ++i) {
        run.columnRule = &rules[i];
        if (pass.keptNull[i] == 0) {
            QString value = pass.keptTexts[i];
            modSQLWriters::InsertValue(run, rules[i].dataType, rules[i].dataTypeName, value, pass.delimiter);
        } else {
            modSQLWriters::InsertNull(run, pass.delimiter);
        }
    }
    if (pass.keptRowSent) {
        const qsizetype separatorAndBreak = 2;
        if (values.size() > separatorAndBreak) {
            values.chop(separatorAndBreak);
        }
        values += u"\n)"_s;
    }
}

//! Where the server refused the row by a key whose texts it did not weigh when asked: that key
//! named, with the question that failed; empty for any other refusal.
QString unprovenKeyRefusal(const RunState &run, const QString &tableName, const QString &refusedKey)
{
    if (refusedKey.isEmpty() || !run.questions) {
        return {};
    }
    for (const keys::UnjudgedKey &key :
         keys::fUnprovenKeys(repositoryDb(), gDBSId, gTSOId, run.collations, run.tableId)) {
        if (key.key.compare(refusedKey, Qt::CaseInsensitive) == 0) {
            return u"\r\rKey "_s + key.key + u" of table "_s + tableName +
                   u": the server checks this key itself; the program could not judge it, since "_s + key.failedAsk +
                   u'.';
        }
    }
    return {};
}

//! The target's refusal of a row, naming the table and the row and, where the server's text names
//! columns of that table as refused, those columns and their values, as a value that a check
//! refuses is named. Names that are not the table's columns (another table's that a trigger
//! wrote, an index's expression) are left in the server's text, which is shown whole.
DbError refusedRow(const OutputPass &pass, const std::vector<ColumnRule> &rules, const DbError &e)
{
    const size_t kept = std::min(rules.size(), pass.keptTexts.size());
    // A name in the server's case names that column first, then one that differs only in case.
    const auto ruleOf = [&](const QString &name) {
        const auto end = rules.cbegin() + qsizetype(kept);
        auto rule = std::find_if(rules.cbegin(), end, [&](const ColumnRule &r) { return r.name == name; });
        if (rule == end) {
            rule = std::find_if(rules.cbegin(), end,
                                [&](const ColumnRule &r) { return r.name.compare(name, Qt::CaseInsensitive) == 0; });
        }
        return size_t(rule - rules.cbegin());
    };
    RefusedColumns refused = refusedColumnsOf(e);
    if (refused.primaryKey && pass.run.questions) {
        // Asked only when a row is refused: the run itself pays nothing for it. A catalogue that
        // cannot tell leaves the server's words alone.
        refused.columns = pass.run.questions->primaryKey(pass.run.statementOwner, pass.run.statementTable);
    }
    const QString tableName = gRS2.text(u"Name"_s);
    QStringList names;
    const db::Recordset table =
        repositoryDb().openRecordset(u"select [Name] from [Column] where [FK DBS Id] = ? and [FK TAB Id] = ?"_s,
                                     {idValue(gDBSId), idValue(pass.run.tableId)});
    for (db::Recordset column = table; !column.eof(); column.moveNext()) {
        names << column.text(u"Name"_s);
    }
    const QStringList tableColumns = columnsOfTable(refused, tableName, names);
    QStringList columns;
    QStringList values;
    // The values as the row made them; the server's own text of a column the row does not send.
    // A column that the row leaves out and the server gives no value of has none to show.
    bool everyValue = true;
    for (qsizetype k = 0; k < tableColumns.size(); ++k) {
        const size_t i = ruleOf(tableColumns[k]);
        columns << (i < kept ? rules[i].name : tableColumns[k]);
        if (i < kept) {
            values << (pass.keptNull[i] != 0 ? u"Null"_s : modValueChecks::fShownValue(pass.keptTexts[i]));
        } else if (k < refused.values.size()) {
            values << modValueChecks::fShownValue(refused.values[k]);
        } else {
            everyValue = false;
        }
    }
    QString named = u"\r\r"_s + u"Table: "_s + tableName;
    if (!columns.isEmpty()) {
        named += u"\rColumn: "_s + columns.join(u", "_s);
    }
    named += u"\rRow: "_s + QString::number(pass.run.stagingRowId);
    if (!columns.isEmpty() && everyValue) {
        named += u"\r\rValue: "_s + values.join(u", "_s);
    } else if (columns.isEmpty() && !refused.columns.isEmpty() && !refused.primaryKey) {
        named += u"\r\rThe target database, or a trigger it ran, refused the row: what its text names is not a "
                 "column of table "_s +
                 tableName + u'.';
    }
    named += unprovenKeyRefusal(pass.run, tableName, refused.key);
    return DbError(e.number(), e.description() + named, e.detail());
}

//! Completes the row's texts and writes or sends them.
bool outputRowEnd(OutputPass &pass, const std::vector<ColumnRule> &rules, bool firstRow)
{
    RunState &run = pass.run;
    QString &columns = run.insertColumns;
    RowText &values = run.insertValues;
    run.window->addOneToQtyNumber();
    const QString separatorAndBreak = u",\n"_s;
    if (firstRow && columns.size() > separatorAndBreak.size()) {
        columns.chop(separatorAndBreak.size());
        columns += u"\n)"_s;
        if (pass.overridesIdentity) {
            columns += u"\noverriding system value"_s;
        }
    }
    if (pass.format == Format::TextDelimited) {
        if (!values.isEmpty()) {
            values.chop(1);
        }
    } else if (values.size() > separatorAndBreak.size()) {
        values.chop(separatorAndBreak.size());
    }

    if (pass.target != nullptr) {
        if (!columns.isEmpty()) {
            // The statement sent is the one Show SQL shows: head, " values (", the closed value list.
            if (pass.keptRow) {
                pass.keptRowSent = true;
            } else {
                values += u"\n)"_s;
            }
            try {
                if (pass.binding && !pass.rowAsText) {
                    if (!pass.insert) {
                        pass.insert = pass.target->prepare(pass.binding->statement(columns));
                    }
                    pass.insert->execute(pass.params);
                } else {
                    if (pass.keptRow) {
                        writeKeptRow(pass, rules);
                    }
                    pass.target->execute(columns + u" values (\n"_s + values.view());
                }
            } catch (const DbError &e) {
                throw refusedRow(pass, rules, e);
            }
            ++run.rowsSent;
            if (firstRow) {
                serverNumbering::NoteRowsSent(run);
            }
        }
        return true;
    }
    if (pass.format == Format::TextDelimited) {
        run.outFile.print(values.view());
        return true;
    }
    if (!columns.isEmpty()) {
        run.outFile.print(columns);
        run.outFile.print({u"values (\n", values.view(), u"\n)"});
        if (!modSQLWriters::InsertEndofStatement(run.outFile)) {
            return false;
        }
    }
    if (modSQLWriters::dialectOf(pass.format).commits && run.options.commitPoint > 0 &&
        modSQLWriters::fCommitDue(run)) {
        run.outFile.print(u"COMMIT");
        if (!modSQLWriters::InsertEndofStatement(run.outFile)) {
            return false;
        }
        run.outFile.print(u"");
    }
    return true;
}

//! Every row of a table rule: whole cycles of its range until at least its quantity of rows exists.
RuleEnd tableRule(OutputPass &pass, const db::Recordset &ttr)
{
    RunState &run = pass.run;
    run.tableRuleId = long(ttr.number(u"Id"_s));
    run.tableId = long(ttr.number(u"FK TAB Id"_s));
    gRS2 = repositoryDb().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                        {idValue(gDBSId), idValue(run.tableId)});
    const long startRange = long(ttr.number(u"Start Range"_s));
    const long endValue = long(ttr.number(u"End Range"_s));
    const long endRange = endValue > 0 ? endValue : startRange;
    const long quantity = long(ttr.number(u"Quantity"_s));
    run.stagingRowId = 0;
    bool firstRow = true;
    run.insertColumns.clear();
    run.insertValues.clear();
    pass.insert.reset();
    pass.keptRow = false;
    const std::vector<ColumnRule> rules = loadColumnRules(run.tableId, run.tableRuleId, ColumnRuleSelection::Output);
    pass.guard.startRule(run.tableId, rules, pass.watched.of(run.tableRuleId));
    pass.binding.reset();
    pass.overridesIdentity = false;
    if (pass.target != nullptr) {
        const TargetTable table{run.targetNames.get(), modSQLWriters::fStatementOwner(gRS2.text(u"Owner"_s)),
                                gRS2.text(u"Name"_s), run.questions.get()};
        pass.binding = RowBinding::of(*pass.target, modSQLWriters::dialectOf(pass.format), rules, table);
        // Children name the key values the run gives their parents: the server must keep them.
        pass.overridesIdentity =
            serverOverridesIdentity(pass.target) &&
            std::any_of(rules.cbegin(), rules.cend(), [](const ColumnRule &rule) { return rule.identityAlways; });
    }

    const writtenParents::Orphan orphan = writtenParents::fFirstOrphan(run);
    try {
        while (run.stagingRowId < quantity) {
            for (run.rangeCounter = startRange; run.rangeCounter <= endRange; ++run.rangeCounter) {
                ++run.stagingRowId;
                if (run.stagingRowId == orphan.childRow) {
                    writtenParents::ShowOrphan(run, orphan);
                    return RuleEnd::Stop;
                }
                if (!rules.empty()) {
                    const RuleEnd row = outputRow(pass, rules, firstRow);
                    if (row != RuleEnd::Done) {
                        return row;
                    }
                } else if (pass.guard.active() && !pass.guard.rowKeysAreNew(run)) {
                    // A row that leaves every column out still takes the server's numbers.
                    return RuleEnd::Stop;
                }
                if (!outputRowEnd(pass, rules, firstRow)) {
                    return RuleEnd::Stop;
                }
                firstRow = false;
            }
        }
    } catch (...) {
        if (pass.keptRow) {
            writeKeptRow(pass, rules);
        }
        throw;
    }
    return RuleEnd::Done;
}

bool outputPass(RunState &run, const keys::WatchedKeys &watched, bool &openedFile)
{
    RunWindow &window = *run.window;
    window.setStatusText(u"Generating data"_s);
    OutputPass pass(run, watched);
    pass.format = modSQLWriters::currentFormat();
    pass.toFile = window.optTextFile();
    // Without a rule there is nothing to write: the user's earlier file stays as it was.
    db::Recordset rules =
        repositoryDb().openRecordset(u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
                                     " and [Flag Use Generated Data] <> 0 order by [Sort Order] asc"_s,
                                     {idValue(gDBSId), idValue(gTSOId)});
    if (rules.eof()) {
        showMessage(NoTablesText, MsgIcon::Information);
        return true;
    }
    if (pass.toFile) {
        try {
            run.outFile.open(window.txtTextFile());
        } catch (const Error &e) {
            // The file is named with the system's reason, as every file error of the run is.
            showMessage(u"Error occurred trying to create the Output Text File."_s + u"\r\r"_s + errorLineWithReason(e),
                        MsgIcon::Exclamation);
            return false;
        }
        openedFile = true;
        if (!modSQLWriters::CommentHeader(run.outFile)) {
            return false;
        }
        modSQLWriters::CopySQLHeaderFile(run);
    } else {
        pass.target = targetDatabase();
        if (pass.target != nullptr) {
            run.targetNames = std::make_shared<db::ServerNames>(*pass.target);
        }
    }
    const EmbeddedTargetMode targetMode(pass.target);
    pass.delimiter = u","_s;
    if (pass.toFile && pass.format == Format::TextDelimited) {
        pass.delimiter = firstCharacterOrBlank(run.options.outputFileDelimiter);
    }

    for (; !rules.eof(); rules.moveNext()) {
        const RuleEnd end = tableRule(pass, rules);
        // The statement of a rule goes before the target's journal settings are given back.
        pass.insert.reset();
        modValueSources::writeSourcePositions(run);
        if (end == RuleEnd::Stop) {
            return false;
        }
        // The row under way when the values ran out was dropped.
        const long written = end == RuleEnd::EndOfValues ? run.stagingRowId - 1 : run.stagingRowId;
        run.rulesWritten[run.tableRuleId] = written;
        if (end == RuleEnd::EndOfValues) {
            run.rulesEndedEarly[run.tableRuleId] = written;
            window.ruleEndedEarly(gRS2.text(u"Name"_s), written,
                                  fRowsOfTableRule(long(rules.number(u"Start Range"_s)),
                                                   long(rules.number(u"End Range"_s)),
                                                   long(rules.number(u"Quantity"_s))));
            if (!writtenParents::fWrittenChildrenHaveParents(run, run.tableRuleId)) {
                return false;
            }
        }
    }
    return true;
}

void closeRunDatabases(RunState &run)
{
    // The run's collations may outlive it: they ask the target no more.
    if (run.questions) {
        run.questions->release();
    }
    // The staged rows' statements go before their connection.
    modStagingDatabase::EndStaging(run);
    if (run.stagingDB) {
        run.stagingDB->close();
        run.stagingDB.reset();
    }
    modValueSources::endValueSourceRun(run);
    CloseRepository();
    CloseValuesDatabase();
    modOtherDatabaseValueSource::CloseValueSourceConnections();
}

//! What the rows sent left of the server's numbering is put right, once per column, whether the
//! run finished or stopped: the rows sent stay in the target.
void moveServerNumbering(RunState &run)
{
    if (db::Database *target = run.window->optDatabase() ? targetDatabase() : nullptr) {
        serverNumbering::MoveNumberingPastWritten(run, *target);
    }
}

//! The way out of a run that finished: the closing COMMIT, the file put in place, the databases.
void endRun(RunState &run, bool openedFile)
{
    moveServerNumbering(run);
    if (openedFile) {
        if (modSQLWriters::currentDialect().commits && run.rowsSinceCommit >= 1) {
            run.outFile.print(u"COMMIT");
            modSQLWriters::InsertEndofStatement(run.outFile);
            run.outFile.print(u"");
        }
        run.outFile.close();
    }
    closeRunDatabases(run);
}

//! The way out of a run that stopped: nothing it made is left, and the user's earlier output
//! file stays as it was.
void abandonRun(RunState &run, bool openedFile)
{
    run.outFile.closeQuietly();
    moveServerNumbering(run);
    closeRunDatabases(run);
    modStagingDatabase::RemoveStagingFiles(run);
    if (run.window->optDatabase()) {
        run.window->runStoppedAfter(run.rowsSent);
    }
    if (openedFile) {
        QString untouched = untouchedOutputText(run.window->txtTextFile(), run.outFile.hadEarlierFile());
        untouched[0] = untouched[0].toUpper();
        showMessage(untouched + u": the run stopped before its end."_s, MsgIcon::Exclamation);
    }
}

} // namespace

bool fLoadTableRuleArray(RunState &run)
{
    Array2D &ttrArray = run.ttrArray;
    ttrArray.redim(1, 0, 0, 8);
    RepositoryScope repository;
    db::Recordset rules = repository.db().openRecordset(
        u"select * from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ? order by [Sort Order] asc"_s,
        {idValue(gDBSId), idValue(gTSOId)});
    for (; !rules.eof(); rules.moveNext()) {
        gTTRId = long(rules.number(u"Id"_s));
        gRS2 = repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                             {idValue(gDBSId), rules.value(u"FK TAB Id"_s)});
        ttrArray.appendRows(1);
        const int row = ttrArray.upperBound(1);
        ttrArray.put(row, 0, qlonglong(gTTRId));
        ttrArray.put(row, 1, rules.number(u"FK TAB Id"_s));
        ttrArray.put(row, 2, gRS2.text(u"Name"_s));
        ttrArray.put(row, 3, false);
        ttrArray.put(row, 4, rules.number(u"Quantity"_s));
        ttrArray.put(row, 5, rules.number(u"Start Range"_s));
        ttrArray.put(row, 6, rules.number(u"End Range"_s));
        ttrArray.put(row, 7, rules.number(u"Sort Order"_s));
        ttrArray.put(row, 8, gRS2.text(u"Owner"_s));
    }
    return true;
}

void ClearValueSourceConnections()
{
    gVSConnectionIds.fill(0);
    gVSADOConnections.fill(nullptr);
    gVSDAODatabases.fill(nullptr);
}

QString CurrentInsertSQL(const RunState &run)
{
    return run.insertColumns + u" values ("_s + u"\n"_s + run.insertValues.view();
}

void ShowInsertSQL(const QString &statement)
{
    ui().msgBox(statement, MsgButtons::OK, MsgIcon::None);
}

void ShowCurrentInsertSQL(const RunState &run)
{
    ShowInsertSQL(CurrentInsertSQL(run));
}

void DecideStagingDatabase(RunState &run)
{
    run.useStaging = false;
    RepositoryScope repository;
    const QVariantList scenario{idValue(gDBSId), idValue(gTSOId)};
    const db::Recordset dependencies = repository.db().openRecordset(
        u"select * from [resolver TTR dependency] where [FK DBS Id] = ? and [FK TSO Id] = ?"_s, scenario);
    if (!dependencies.eof()) {
        run.useStaging = true;
        return;
    }
    const db::Recordset unique = repository.db().openRecordset(
        u"select * from [TSO Insert Column Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and ([Flag Column Unique] <> 0 or [Flag Compound Column Unique] <> 0)"_s,
        scenario);
    run.useStaging = !unique.eof();
}

bool TestDataGenerateAll(RunWindow &window)
{
    gEndOfValues.clear();
    // Held until every file of the run has gone.
    std::unique_ptr<HeldLock> scenario;
    if (!scenarioRunLock::fTakeScenario(window, scenario)) {
        return false;
    }
    // The key check counts a long list from the copy the run then reads.
    const modCategoryValueSource::ListCopiesScope listCopies;
    RunState run;
    run.window = &window;
    keys::WatchedKeys watched;
    bool result = false;
    bool openedFile = false;
    try {
        gEndOfValues.clear();
        window.setStatusText(u"Preparing Test Scenario for data generation"_s);
        // Held open from here to the end: every step of the run reads the repository.
        OpenRepository();
        // A question about the file comes after every check that refuses the run on its own, so
        // that no answer to it goes for nothing.
        if (!runCanStart(window, run, watched) || (window.optTextFile() && !window.confirmOutputFile())) {
            closeRunDatabases(run);
            return false;
        }
        if (db::Database *target = window.optTextFile() ? nullptr : targetDatabase()) {
            // Before any value is made: the staged values are the same values.
            run.dateTimesBound = RowBinding::bindsDateTimes(*target);
            // These servers count a character beyond the basic plane once, where UTF-16 has two units.
            run.countsCodePoints =
                modDatabaseMaintenance::serverKind(*target) != modDatabaseMaintenance::ServerKind::Other;
        }
        fLoadTableRuleArray(run);
        ClearValueSourceConnections();
        OpenValuesDatabase();
        modTTRandRTDmaintenance::ResetRuleStatus();
        DecideStagingDatabase(run);
        if (run.useStaging) {
            window.setStatusText(u"Creating empty temporary database"_s);
            if (!modStagingDatabase::PrepareStaging(run)) {
                abandonRun(run, false);
                return false;
            }
        }
        OpenRepository();
        ReadRunOptions(run.options);
        if (run.useStaging && !modStagingDatabase::StagingPass(run)) {
            abandonRun(run, false);
            return false;
        }
        result = outputPass(run, watched, openedFile);
        if (result) {
            endRun(run, openedFile);
        } else {
            abandonRun(run, openedFile);
        }
    } catch (const std::exception &e) {
        gQuestionKind = u"Insert SQL"_s;
        window.showRunError(e, run);
        abandonRun(run, openedFile);
        result = false;
        if (window.optDatabase() && modDatabaseMaintenance::fTargetConnectionLost(e)) {
            // Every later statement would fail the same way until the user connects again.
            modDatabaseMaintenance::TargetConnectionLost();
        }
    }
    if (!result) {
        // Only a run that finished may be taken for one that met the end of its values.
        gEndOfValues.clear();
    }
    return result;
}

bool fCheckTableRulesToGenerate()
{
    RepositoryScope repository;
    const db::Recordset rules = repository.db().openRecordset(
        u"select [Id] from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"
        " and [Flag Use Generated Data] <> 0"_s,
        {idValue(gDBSId), idValue(gTSOId)});
    if (rules.eof()) {
        showMessage(NoTablesText, MsgIcon::Information);
        return false;
    }
    return true;
}

} // namespace kestrova::modGenerateData
