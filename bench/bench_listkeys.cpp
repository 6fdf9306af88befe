// Times an insert run into a script of one table whose identifier takes its values from a value
// list of 1,000,000 different values, beside the same run whose identifier is the row number: the
// two peaks of memory are to be alike. Each case runs in a child process of its own and prints
// one line: case=<name> rows=<n> rows_per_s=<r> peak_mb=<m>.
//
// Usage: bench_listkeys [listkey-1m | rownumberkey-1m]   (both when none is given)

#include "BenchSupport.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/modKestrova.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

constexpr long Rows = 1000000;

//! A program folder with one table rule of Rows rows whose identifier CODE comes from a list of
//! Rows values, or from the row number.
void prepareRepository(const QString &folder, bool fromList)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;
    if (fromList) {
        OpenValuesDatabase();
        db::Transaction transaction(*gValuesDB);
        gValuesDB->execute(
            u"insert into [Category] ([Id], [Name], [Data Type], [Type]) values (1, 'Codes', 'C', 'T')"_s);
        const std::unique_ptr<db::Statement> insert =
            gValuesDB->prepare(u"insert into [Value] ([Id], [Value], [Sort Order], [FK CAT Id]) values (?, ?, ?, 1)"_s);
        for (long i = 1; i <= Rows; ++i) {
            insert->execute({qlonglong(i), u"CODE-%1"_s.arg(i, 8, 10, QChar(u'0')), qlonglong(i)});
        }
        transaction.commit();
        CloseValuesDatabase();
    }

    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'ITEM', '', 1)"_s);
    r.execute(u"insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
              "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], [FK TAB Id], [FK DBS Id], "
              "[Flag Identifier]) values (1, 'CODE', 'Character', 20, 0, 0, 1, 1, 1, 1)"_s);
    r.execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude], [Fill The Column], "
              "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
              "[Code Output Textfile In Quotes], [Range order]) "
              "values (1, 1, 1, 1, 1, 1, 1, ?, 0, 'N', 'N', 'B', 'D', 'D', 'S')"_s,
              {fromList ? u"V"_s : u"D"_s});
    if (fromList) {
        r.execute(u"insert into [Value Source] ([FK TCR Id], [FK TTR Id], [FK COL Id], [FK TAB Id], [FK DBS Id], "
                  "[FK TSO Id], [Type], [FK CAT Id], [Start from Row], [End at Row], [Read File Order], "
                  "[File Read Interval], [File Read Hold Frequency], [If End of File], [Code Input Value In Quotes]) "
                  "values (1, 1, 1, 1, 1, 1, 'V', 1, 1, 999999999, 'S', 1, 1, 'S', 'N')"_s);
    }
    r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
              "values (1, 1, 1, 1, 1, 1, ?, 1, ?, 1000)"_s,
              {qlonglong(Rows), qlonglong(Rows)});
    CloseRepository();
}

int runCase(const QString &name)
{
    ScriptedUiScope boxes;
    QTemporaryDir work;
    prepareRepository(QDir(work.path()).filePath(u"program"_s), name == u"listkey-1m"_s);
    std::fprintf(stderr, "prepared: peak_mb=%.1f\n", peakMegabytes());
    const std::optional<qint64> elapsed = timedScriptRun(name, work.path(), Rows, &*boxes);
    if (!elapsed) {
        return 1;
    }
    report(name, Rows, *elapsed, peakMegabytes());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList cases{u"listkey-1m"_s, u"rownumberkey-1m"_s};
    if (args.size() == 1) {
        int status = 0;
        for (const QString &name : cases) {
            if (!printCase(runChild(app.applicationFilePath(), {name}))) {
                status = 1;
            }
        }
        return status;
    }
    if (args.size() != 2 || !cases.contains(args.at(1))) {
        std::fprintf(stderr, "usage: bench_listkeys [listkey-1m | rownumberkey-1m]\n");
        return 2;
    }
    return runCase(args.at(1));
}
