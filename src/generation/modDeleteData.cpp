#include "generation/modDeleteData.h"

#include "definitions/DatabaseConnections.h"
#include "generation/ScenarioRunLock.h"
#include "generation/modSQLWriters.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

namespace kestrova::modDeleteData
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using modGenerateData::OutputFile;
using modSQLWriters::Format;

namespace
{

void showMessage(const QString &text, MsgIcon icon)
{
    ui().msgBox(text, MsgButtons::OK, icon, u"Kestrova"_s);
}

//! The open target connection that gDataAccess names; null for any other protocol word.
db::Database *targetDatabase()
{
    if (gDataAccess == u"A") {
        return gADOConnection.get();
    }
    if (gDataAccess == u"D") {
        return gDAODatabase.get();
    }
    return nullptr;
}

//! The rules and their statements, with the script open when the output is a file.
bool deleteRun(OutputFile &out, const QString &outputPath, modGenerateData::RunWindow &window)
{
    window.setStatusText(u"Creating Delete SQL statements"_s);
    const bool toFile = window.optTextFile();
    if (toFile) {
        try {
            out.open(outputPath);
        } catch (const Error &e) {
            // The script is the run's output file, told as the insert run tells its own.
            showMessage(u"Error occurred trying to create the Output Text File."_s + u"\r\r"_s + errorLineWithReason(e),
                        MsgIcon::Exclamation);
            return false;
        }
        if (!modSQLWriters::CommentHeader(out)) {
            return false;
        }
    }
    RepositoryScope repository;
    const db::Recordset rules = repository.db().openRecordset(
        u"select * from [TSO Delete Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ? order by [Sort Order] asc"_s,
        {QVariant(qlonglong(gDBSId)), QVariant(qlonglong(gTSOId))});
    // Each statement the target took, with its rows: they stay deleted when a later one fails.
    QStringList ran;
    std::optional<db::ServerNames> serverNames;
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        const db::Recordset table =
            repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                          {QVariant(qlonglong(gDBSId)), rule.value(u"FK TAB Id"_s)});
        if (table.eof()) {
            throw noCurrentRecord(u"[Table] "_s + rule.text(u"FK TAB Id"_s) + u" of delete rule "_s +
                                  rule.text(u"Id"_s));
        }
        if (toFile) {
            modSQLWriters::CheckScriptName(
                modSQLWriters::fOutputTableName(table.text(u"Owner"_s), table.text(u"Name"_s)));
        }
        // Sent to a server, the names are written as its catalogue spells them, which the server
        // is asked for: its refusal is the statement's.
        db::Database *server = window.optDatabase() ? targetDatabase() : nullptr;
        if (server != nullptr && !serverNames) {
            serverNames.emplace(*server);
        }
        const auto refused = [&window, &ran](const Error &e) {
            showMessage(u"Error no: "_s + QString::number(e.number()) + u" "_s + e.description(), MsgIcon::Critical);
            window.deletesStay(ran);
            if (modDatabaseMaintenance::fTargetConnectionLost(e)) {
                modDatabaseMaintenance::TargetConnectionLost();
            }
            return false;
        };
        QString statement;
        try {
            statement = fDeleteSQL(table.text(u"Owner"_s), table.text(u"Name"_s), rule.text(u"Where Clause"_s),
                                   serverNames ? &*serverNames : nullptr);
        } catch (const DbError &e) {
            return refused(e);
        }
        if (statement.isEmpty()) {
            // fDeleteSQL has said why; an empty statement would delete nothing and claim it had.
            return false;
        }
        if (window.optDatabase()) {
            db::Database *target = targetDatabase();
            try {
                if (target != nullptr) {
                    const qint64 rows = target->execute(statement);
                    ran << statement + u" ("_s + QString::number(rows) +
                               (rows == 1 ? u" row deleted)"_s : u" rows deleted)"_s);
                }
            } catch (const Error &e) {
                return refused(e);
            }
        } else {
            out.print(statement);
            if (!modSQLWriters::InsertEndofStatement(out)) {
                return false;
            }
        }
        window.fProgress_Increment();
    }
    return true;
}

} // namespace

bool fCheckDeleteRulesToGenerate()
{
    RepositoryScope repository;
    const db::Recordset rules = repository.db().openRecordset(
        u"select [Id] from [TSO Delete Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?"_s,
        {QVariant(qlonglong(gDBSId)), QVariant(qlonglong(gTSOId))});
    if (rules.eof()) {
        showMessage(u"No tables were selected in this scenario for delete SQL generation!"_s + u"\r\r"_s +
                        u"Edit the scenario and drag and drop the desired tables to the right hand tree to select "
                        "them."_s,
                    MsgIcon::Information);
        return false;
    }
    return true;
}

bool fGenerateDeleteSQL(const QString &outputPath, modGenerateData::RunWindow &window)
{
    // What refuses the run on its own is told before any question, as the insert run does, so
    // that no answer goes for nothing: an empty scenario writes no script and deletes nothing.
    if (!fCheckDeleteRulesToGenerate()) {
        window.runDeclined(u"no tables were selected in this scenario for delete SQL generation"_s);
        return false;
    }
    // Held to the end: two runs of one scenario would write one script at once.
    std::unique_ptr<HeldLock> scenario;
    if (!scenarioRunLock::fTakeScenario(window, scenario)) {
        return false;
    }
    if (window.optTextFile() ? !window.confirmOutputFile() : !window.confirmDeletion()) {
        return false;
    }
    bool result = false;
    OutputFile out;
    try {
        result = deleteRun(out, outputPath, window);
        if (window.optTextFile()) {
            // A script that could not be written completely is a failed run.
            out.close();
        }
    } catch (const ProgramEnded &) {
        throw;
    } catch (const FileError &e) {
        // The script, not the window, failed: its file and the system's reason are told, and the
        // earlier script stays as it was.
        out.closeQuietly();
        showMessage(errorLineWithReason(e), MsgIcon::Exclamation);
        return false;
    } catch (...) {
        out.closeQuietly();
        throw;
    }
    return result;
}

QString fDeleteSQL(const QString &owner, const QString &tableName, const QString &whereClause,
                   const db::ServerNames *names)
{
    const Format format = modSQLWriters::currentFormat();
    if (format == Format::TextDelimited || format == Format::Unknown) {
        showMessage(u"Function 'fDeleteSQL' "_s + gTargetDBMS + u" not fully supported"_s, MsgIcon::Critical);
        return {};
    }
    // A name that is not plain is quoted part by part, so that it names one table.
    QString statement = modSQLWriters::fStatementHead(u"delete from "_s, owner, tableName, names);
    if (!whereClause.isEmpty()) {
        statement += u" "_s + whereClause;
    }
    return statement;
}

} // namespace kestrova::modDeleteData
