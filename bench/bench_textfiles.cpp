// Times the two readers of delimited text files over files of 50 MB and 500 MB, each case in a
// child process of its own so that its peak memory is its own. Prints one line per case:
// case=<name> rows=<n> rows_per_s=<r> peak_mb=<m>.
//
// load-50mb, load-500mb: the text loader fills a table of four columns from a file of lines of
// about 100 bytes (every row of the file).
// textsource-50mb, textsource-500mb: an insert run into a script of 1,000,000 rows whose one
// column reads a field of a random line of a file of lines of about 50 bytes.
// textsource-sequential-50mb, textsource-random-50mb: the same run over the same file of 50 MB,
// its lines read one after the other and at random; the two rates and peaks side by side show
// what a jump costs.
//
// Usage: bench_textfiles [CASE]; without arguments every case runs.

#include "BenchSupport.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/RepositorySetup.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

constexpr long SourceRuns = 1000000;

//! Writes lines until the file holds `bytes`; gives the number of lines.
long writeLines(const QString &path, qint64 bytes, const std::function<QByteArray(long)> &line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 0;
    }
    QByteArray chunk;
    qint64 written = 0;
    long lines = 0;
    while (written < bytes) {
        chunk += line(++lines);
        if (chunk.size() >= (1 << 20)) {
            written += file.write(chunk);
            chunk.clear();
        }
        if (written + chunk.size() >= bytes) {
            break;
        }
    }
    file.write(chunk);
    return lines;
}

int runLoad(const QString &name, qint64 bytes, const QString &work)
{
    const long lines = writeLines(QDir(work).filePath(u"rows.txt"_s), bytes, [](long i) -> QByteArray {
        return QByteArray::number(qlonglong(i)) + ";Customer name " + QByteArray::number(qlonglong(i)) + ";" +
               QByteArray::number(double(i % 100000) / 100.0, 'f', 2) +
               ";\"a note, quoted; with the delimiter and some more text to fill\"\n";
    });
    {
        auto database = db::Database::createFile(QDir(work).filePath(u"load.mdb"_s));
        database->execute(u"CREATE TABLE [CUSTOMER] ([ID] INTEGER, [NAME] VARCHAR(40), [AMOUNT] DOUBLE, "
                          "[NOTE] VARCHAR(80))"_s);
    }
    ScriptedUiScope boxes;
    QElapsedTimer timer;
    timer.start();
    const bool ok =
        modJetDatabaseServices::fLoadTextFileIntoTable(work, u"load.mdb"_s, u"CUSTOMER"_s, work, u"rows.txt"_s, u";"_s);
    const qint64 elapsed = timer.elapsed();
    for (const ScriptedUi::Message &message : boxes->messages) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
    }
    auto database = db::Database::openFile(QDir(work).filePath(u"load.mdb"_s));
    const long rows = database->scalar(u"SELECT COUNT(*) FROM [CUSTOMER]"_s).toLongLong();
    if (!ok || rows != lines) {
        std::fprintf(stderr, "the load failed: %ld of %ld rows\n", rows, lines);
        return 1;
    }
    report(name, rows, elapsed, peakMegabytes());
    return 0;
}

//! A program folder with one table rule of SourceRuns rows whose one column reads a field of a
//! line of the file, in the order ("R" random, "S" sequential, starting again at the end).
void prepareRepository(const QString &folder, const QString &sourceFile, const QString &order)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;

    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'ADDRESS', '', 1)"_s);
    r.execute(u"insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
              "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], [FK TAB Id], [FK DBS Id]) "
              "values (1, 'STREET', 'Character', 40, 10, 0, 1, 1, 1)"_s);
    r.execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude], [Fill The Column], "
              "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
              "[Code Output Textfile In Quotes], [Range order]) "
              "values (1, 1, 1, 1, 1, 1, 1, 'V', 0, 'N', 'N', 'B', 'D', 'D', 'S')"_s);
    r.execute(u"insert into [Value Source] ([FK TCR Id], [FK TTR Id], [FK COL Id], [FK TAB Id], [FK DBS Id], "
              "[FK TSO Id], [Type], [Name and Path], [Delimiter], [Delimited Field Number], [Start from Row], "
              "[End at Row], [Read File Order], [File Read Interval], [File Read Hold Frequency], [If End of File], "
              "[Code Input Value In Quotes]) values (1, 1, 1, 1, 1, 1, 'D', ?, ',', 2, 1, 999999999, ?, 1, 1, "
              "'L', 'N')"_s,
              {sourceFile, order});
    r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
              "values (1, 1, 1, 1, 1, 1, ?, 1, ?, 1000)"_s,
              {qlonglong(SourceRuns), qlonglong(SourceRuns)});
    CloseRepository();
}

int runTextSource(const QString &name, qint64 bytes, const QString &work)
{
    const QString sourceFile = QDir(work).filePath(u"streets.txt"_s);
    writeLines(sourceFile, bytes, [](long i) -> QByteArray {
        return QByteArray::number(qlonglong(i)) + ",Street " + QByteArray::number(qlonglong(i)) + ",Town of the line\n";
    });
    ScriptedUiScope boxes;
    prepareRepository(QDir(work).filePath(u"program"_s), sourceFile, name.contains(u"sequential"_s) ? u"S"_s : u"R"_s);
    const std::optional<qint64> elapsed = timedScriptRun(name, work, SourceRuns, &*boxes);
    if (!elapsed) {
        return 1;
    }
    report(name, SourceRuns, *elapsed, peakMegabytes());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList cases{u"load-50mb"_s,
                            u"load-500mb"_s,
                            u"textsource-50mb"_s,
                            u"textsource-500mb"_s,
                            u"textsource-sequential-50mb"_s,
                            u"textsource-random-50mb"_s};
    if (args.size() == 1) {
        int status = 0;
        for (const QString &name : cases) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {name});
            child.waitForFinished(-1);
            if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                status = 1;
            }
        }
        return status;
    }
    if (args.size() != 2 || !cases.contains(args.at(1))) {
        std::fprintf(stderr, "usage: bench_textfiles [%s]\n", qPrintable(cases.join(u" | "_s)));
        return 2;
    }
    const QString name = args.at(1);
    const qint64 bytes = qint64(name.endsWith(u"500mb"_s) ? 500 : 50) << 20;
    QTemporaryDir work;
    return name.startsWith(u"load"_s) ? runLoad(name, bytes, work.path()) : runTextSource(name, bytes, work.path());
}
