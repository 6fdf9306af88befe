#pragma once

#include "TestSupport.h"

#include "generation/Dialect.h"
#include "generation/modGenerateData.h"
#include "platform/Errors.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <map>

namespace kestrova::test
{

//! The target of a run into a script or file of the format chosen last, as its start judges keys.
inline keys::JudgedTarget formatTarget()
{
    return modSQLWriters::fJudgedTarget(modSQLWriters::currentDialect(), nullptr);
}

//! A run window without a window: records what a run reports.
class HeadlessRunWindow : public modGenerateData::RunWindow
{
public:
    bool textFile = true;
    QString path;
    QStringList statusTexts;
    long qtyNumber = 0;
    long progressCalls = 0;
    QStringList runErrors;   //!< "Error: " lines of the question box
    QStringList runMessages; //!< the same with a file's reason, as the run window shows them
    std::function<void(const modGenerateData::RunState &)> onRunError;
    long rowsLeft = -1;             //!< rows a stopped database run left in the target; -1: none stopped
    QStringList endedEarly;         //!< "TABLE written of planned", a rule that ended when its values ran out
    QStringList statementsThatStay; //!< what a stopped delete run ran before it stopped
    QStringList numbering;          //!< what became of the numbering of columns the server numbers
    QStringList notAnswered;        //!< the questions of the target that were not answered

    bool optTextFile() const override { return textFile; }
    bool optDatabase() const override { return !textFile; }
    QString txtTextFile() const override { return path; }
    void setStatusText(const QString &text) override { statusTexts << text; }
    void addOneToQtyNumber() override { ++qtyNumber; }
    void fProgress_Increment() override { ++progressCalls; }
    void runStoppedAfter(long rowsSent) override { rowsLeft = rowsSent; }
    void ruleEndedEarly(const QString &tableName, long rowsWritten, long rowsPlanned) override
    {
        endedEarly << tableName + u' ' + QString::number(rowsWritten) + QStringLiteral(" of ") +
                          QString::number(rowsPlanned);
    }
    void deletesStay(const QStringList &statements) override { statementsThatStay = statements; }
    void numberingMoved(const QString &told) override { numbering << told; }
    void targetNotAnswered(const QString &told) override { notAnswered << told; }
    void showRunError(const std::exception &error, const modGenerateData::RunState &run) override
    {
        runErrors << errorLine(error);
        runMessages << errorLineWithReason(error);
        if (onRunError) {
            onRunError(run);
        }
    }
};

//! A program folder with one definition ("GENTEST", Id 1) and one insert scenario ("Run", Id 1),
//! the options' defaults, and helpers that write tables, columns and rules as the repository
//! holds them.
class GenerationFixture
{
public:
    //! Without a scenario the definition has only its connection: tests make their scenarios.
    explicit GenerationFixture(bool withScenario = true)
    {
        if (!m_repository.isValid()) {
            return;
        }
        modOptionsMaintenance::LoadOptions();
        using namespace modKestrova;
        gVersion = QStringLiteral("1.00.0001");
        gDBSId = 1;
        gDBSName = QStringLiteral("GENTEST");
        gDBSSource = QStringLiteral("M");
        gTSOId = 1;
        gTSOName = QStringLiteral("Run");
        gTSOType = QStringLiteral("I");
        gDBSDirectory = folder() + QStringLiteral("/Databases/GENTEST");
        gTSODirectory = gDBSDirectory + QStringLiteral("/Run.tso");
        QDir().mkpath(withScenario ? gTSODirectory : gDBSDirectory);
        gCodeDatabaseOwner = QStringLiteral("Y");
        gDatabaseOwner.clear();
        execute(QStringLiteral("insert into [Database] ([Id], [Name], [Source], [FK CON Id Target]) values (1, "
                               "'GENTEST', 'M', 1)"));
        execute(QStringLiteral("insert into [Database Connection] ([Id], [Description], [Type], [Access Method]) "
                               "values (1, 'Target', 'Other', 'A')"));
        if (withScenario) {
            execute(QStringLiteral("insert into [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) values (1, "
                                   "'Run', 1, 'I')"));
        }
        m_valid = true;
    }

    bool isValid() const { return m_valid; }
    QString folder() const { return m_repository.folder(); }
    QString iniFile() const { return m_repository.iniFile(); }
    ScriptedUi &ui() { return m_repository.ui(); }

    //! Runs a statement on the repository, which stays open until a run closes it: opening it
    //! is slow, since its key is stretched.
    static void execute(const QString &sql, const QVariantList &params = {})
    {
        modKestrova::OpenRepository();
        modKestrova::gRepository->execute(sql, params);
    }

    static void setOption(const QString &field, const QVariant &value)
    {
        execute(QStringLiteral("update [Options] set [%1] = ?").arg(field), {value});
    }

    long addTable(const QString &name, const QString &owner = {})
    {
        const long id = ++m_lastTable;
        execute(QStringLiteral("insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (?, ?, ?, 1)"),
                {qlonglong(id), name, owner});
        return id;
    }

    long addColumn(long tableId, const QString &name, const QString &dataType, long maxLength = 0, int precision = 0,
                   int scale = 0)
    {
        const long id = ++m_lastColumn[tableId];
        execute(
            QStringLiteral("insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character "
                           "Maximum Length], [Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], "
                           "[FK TAB Id], [FK DBS Id], [Role]) values (?, ?, ?, ?, ?, ?, ?, ?, 1, 'Data')"),
            {qlonglong(id), name, dataType, qlonglong(maxLength), precision, scale, qlonglong(id), qlonglong(tableId)});
        return id;
    }

    //! A table rule flagged for generation, with a default column rule for every column of its table.
    long addTableRule(long tableId, long start, long end, long quantity)
    {
        const long id = ++m_lastRule;
        execute(
            QStringLiteral("insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], "
                           "[FK DBS Id], [Start Range], [End Range], [Flag Use Generated Data], [Quantity], "
                           "[Retry Count Data Unique], [Status]) values (?, ?, 1, ?, 1, ?, ?, 1, ?, 1000, '')"),
            {qlonglong(id), qlonglong(id), qlonglong(tableId), qlonglong(start), qlonglong(end), qlonglong(quantity)});
        modKestrova::OpenRepository();
        db::Database &repository = *modKestrova::gRepository;
        const db::Recordset columns = repository.openRecordset(
            QStringLiteral("select * from [Column] where [FK DBS Id] = 1 and [FK TAB Id] = ? order by [Sort Order]"),
            {qlonglong(tableId)});
        for (db::Recordset rs = columns; !rs.eof(); rs.moveNext()) {
            const QString type = rs.text(QStringLiteral("Kestrova Data Type"));
            const bool dated = type == QStringLiteral("Time") || type == QStringLiteral("TimeStamp");
            repository.execute(
                QStringLiteral("insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], "
                               "[FK DBS Id], [FK TTR Id], [FK COL Id], [Status], [Code Generate Data Type], "
                               "[Flag Exclude], [Flag Column Unique], [Flag Compound Column Unique], "
                               "[Fill The Column], [Concat Value with Id], [Generated Value Too Large], "
                               "[Date Time Increment], [Code Output Textfile In Quotes], "
                               "[Char Output Textfile In Quotes], [Range order]) "
                               "values (?, ?, 1, ?, 1, ?, ?, '', 'D', 0, 0, 0, 'N', 'N', 'B', ?, 'D', '''', 'S')"),
                {rs.value(QStringLiteral("Id")), rs.value(QStringLiteral("Sort Order")), qlonglong(tableId),
                 qlonglong(id), rs.value(QStringLiteral("Id")), dated ? QStringLiteral("N") : QStringLiteral("D")});
        }
        return id;
    }

    static void setColumnRule(long ruleId, long columnId, const QString &field, const QVariant &value)
    {
        execute(QStringLiteral("update [TSO Insert Column Rule] set [%1] = ? where [FK TTR Id] = ? and [FK COL Id] = ?")
                    .arg(field),
                {value, qlonglong(ruleId), qlonglong(columnId)});
    }

    //! A dependency row of the scenario, one child per parent row, as a rule editor stores it.
    static void addDependency(long childRule, long childTable, long childColumn, long parentRule, long parentTable,
                              long parentColumn, long increment)
    {
        execute(QStringLiteral(
                    "insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                    "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
                    "[Increment parent count], [Quantity children per parent]) values (1, 1, ?, ?, ?, ?, ?, ?, ?, 1)"),
                {qlonglong(childRule), qlonglong(childTable), qlonglong(childColumn), qlonglong(parentRule),
                 qlonglong(parentTable), qlonglong(parentColumn), qlonglong(increment)});
    }

    static void setTableRule(long ruleId, const QString &field, const QVariant &value)
    {
        execute(QStringLiteral("update [TSO Insert Table Rule] set [%1] = ? where [Id] = ?").arg(field),
                {value, qlonglong(ruleId)});
    }

    //! Runs the scenario into a file in the given format; the file's text comes back in text.
    bool runToFile(const QString &format, const QString &fileName, QString *text = nullptr,
                   HeadlessRunWindow *window = nullptr)
    {
        modKestrova::gTargetDBMS = format;
        HeadlessRunWindow own;
        HeadlessRunWindow &w = window != nullptr ? *window : own;
        w.textFile = true;
        w.path = QDir(folder()).filePath(fileName);
        const bool result = modGenerateData::TestDataGenerateAll(w);
        if (text != nullptr) {
            *text = readText(w.path);
        }
        return result;
    }

    static QString readText(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll());
    }

    //! The file text with the date of its comment header replaced, so that it compares with an expected file.
    static QString withoutRunDate(QString text)
    {
        static const QRegularExpression date(QStringLiteral("^(-- File generated by Kestrova v\\S+ on ).*$"),
                                             QRegularExpression::MultilineOption);
        return text.replace(date, QStringLiteral("\\1<date>"));
    }

    static QString expectedText(const QString &name)
    {
        return readText(qEnvironmentVariable("KESTROVA_FIXTURES") + QStringLiteral("/generation/") + name);
    }

private:
    RepositoryFixture m_repository;
    bool m_valid = false;
    long m_lastTable = 0;
    long m_lastRule = 0;
    std::map<long, long> m_lastColumn;
};

} // namespace kestrova::test
