#include "generation/modDeleteData.h"

#include "generation/modSQLWriters.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

namespace kestrova::modDeleteData
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using modGenerateData::gOutFile;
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
bool deleteRun(const QString &outputPath, modGenerateData::RunWindow &window)
{
    window.setStatusText(u"Creating Delete SQL statements"_s);
    const bool toFile = window.optTextFile();
    if (toFile) {
        gOutFile.open(outputPath);
        if (!modSQLWriters::CommentHeader()) {
            return false;
        }
    }
    RepositoryScope repository;
    const db::Recordset rules = repository.db().openRecordset(
        u"select * from [TSO Delete Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ? order by [Sort Order] asc"_s,
        {QVariant(qlonglong(gDBSId)), QVariant(qlonglong(gTSOId))});
    if (rules.eof()) {
        showMessage(u"No tables were selected in this scenario for delete SQL generation!"_s + u"\r\r"_s +
                        u"Edit the scenario and drag and drop the desired tables to the right hand tree to select "
                        "them."_s,
                    MsgIcon::Information);
    }
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        const db::Recordset table =
            repository.db().openRecordset(u"select * from [Table] where [FK DBS Id] = ? and [Id] = ?"_s,
                                          {QVariant(qlonglong(gDBSId)), rule.value(u"FK TAB Id"_s)});
        if (table.eof()) {
            throw DbError(3021, u"No current record."_s,
                          u"[Table] "_s + rule.text(u"FK TAB Id"_s) + u" of delete rule "_s + rule.text(u"Id"_s));
        }
        const QString statement =
            fDeleteSQL(table.text(u"Owner"_s), table.text(u"Name"_s), rule.text(u"Where Clause"_s));
        if (statement.isEmpty()) {
            // fDeleteSQL has said why; an empty statement would delete nothing and claim it had.
            return false;
        }
        if (window.optDatabase()) {
            db::Database *target = targetDatabase();
            try {
                if (target != nullptr) {
                    target->execute(statement);
                }
            } catch (const Error &e) {
                showMessage(u"Error no: "_s + QString::number(e.number()) + u" "_s + e.description(),
                            MsgIcon::Critical);
                return false;
            }
        } else {
            gOutFile.print(statement);
            if (!modSQLWriters::InsertEndofStatement()) {
                return false;
            }
        }
        window.fProgress_Increment();
    }
    return true;
}

} // namespace

bool fGenerateDeleteSQL(const QString &outputPath, modGenerateData::RunWindow &window)
{
    bool result = false;
    try {
        result = deleteRun(outputPath, window);
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        gOutFile.closeQuietly();
        throw;
    }
    if (window.optTextFile()) {
        // A script that could not be written completely is a failed run.
        gOutFile.close();
    }
    return result;
}

QString fDeleteSQL(const QString &owner, const QString &tableName, const QString &whereClause)
{
    QString statement;
    const Format format = modSQLWriters::currentFormat();
    switch (format) {
    case Format::DB2:
    case Format::Oracle:
    case Format::MSSQLServer:
    case Format::NonStop:
    case Format::Sybase:
    case Format::NonStopDefine: {
        const QString qualified = modSQLWriters::fQualifiedTableName(owner, tableName);
        // A name that is not plain is quoted part by part, so that it names one table.
        const QString chosenOwner =
            qualified.size() > tableName.size() ? qualified.left(qualified.size() - tableName.size() - 1) : QString();
        const QString name = chosenOwner.isEmpty() ? modSQLWriters::fOutputName(tableName)
                                                   : modSQLWriters::fOutputName(chosenOwner) + u'.' +
                                                         modSQLWriters::fOutputName(tableName);
        statement = (format == Format::NonStopDefine ? u"delete from ="_s : u"delete from "_s) + name;
        break;
    }
    case Format::Jet:
        // An embedded target has no owners: the name alone, as the insert run writes it.
        statement = u"delete from "_s + modSQLWriters::fOutputName(tableName);
        break;
    case Format::TextDelimited:
    case Format::Unknown:
        showMessage(u"Function 'fDeleteSQL' "_s + gTargetDBMS + u" not fully supported"_s, MsgIcon::Critical);
        return {};
    }
    if (!whereClause.isEmpty()) {
        statement += u" "_s + whereClause;
    }
    return statement;
}

} // namespace kestrova::modDeleteData
