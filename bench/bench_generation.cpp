// Times an insert run of one 10-column table (every common type) into each kind of output and
// prints one line per case: case=<name> rows=<n> rows_per_s=<r> peak_mb=<m>.
//
// Usage: bench_generation [<case> <rows>]
//   case: script | delimited | embedded | embedded-baseline | postgres | postgres-baseline
// Without arguments every case runs for 100,000 and 1,000,000 rows, each in a process of its own
// so that its peak memory is its own, five times in alternating rounds, and prints the line of its
// median run; the PostgreSQL pair runs the same way for 100,000 rows only, since at the server's
// pace of committed statements a million would measure the server. The PostgreSQL cases
// read the server from KESTROVA_PG_HOST, _PORT, _USER, _PASSWORD and _DATABASE, and are left out
// without them. embedded-baseline inserts the same rows into the same kind of embedded file with
// a minimal loop: one prepared statement, bound values, the run's journal settings, one
// statement per unit.

#include "BenchSupport.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "platform/Process.h"
#include "platform/ScriptedUi.h"
#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <optional>
#include <unistd.h>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

const char *const TableDdl =
    "create table BENCH_ROWS (ID integer primary key, QTY smallint, AMOUNT double precision, PRICE numeric(15,2), "
    "NAME varchar(40), NOTE varchar(200), ACTIVE boolean, BORN date, START_TIME time, CREATED timestamp)";

//! A program folder with one definition, one scenario and one table rule of `rows` rows.
void prepareRepository(const QString &folder, long rows)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;
    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'BENCH_ROWS', '', 1)"_s);
    struct Column {
        const char16_t *name;
        const char16_t *type;
        int length;
        int precision;
        int scale;
        const char16_t *increment;
    };
    const Column columns[] = {
        {u"ID", u"Long Integer", 0, 10, 0, u"D"}, {u"QTY", u"Integer", 0, 5, 0, u"D"},
        {u"AMOUNT", u"Double", 0, 15, 0, u"D"},   {u"PRICE", u"Currency", 0, 15, 2, u"D"},
        {u"NAME", u"Character", 40, 0, 0, u"D"},  {u"NOTE", u"Character", 200, 0, 0, u"D"},
        {u"ACTIVE", u"Boolean", 0, 0, 0, u"D"},   {u"BORN", u"Date", 0, 0, 0, u"D"},
        {u"START_TIME", u"Time", 0, 0, 0, u"S"},  {u"CREATED", u"TimeStamp", 0, 0, 0, u"S"},
    };
    int id = 0;
    for (const Column &c : columns) {
        ++id;
        r.execute(u"insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
                  "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], [FK TAB Id], [FK DBS Id]) "
                  "values (?, ?, ?, ?, ?, ?, ?, 1, 1)"_s,
                  {id, QString::fromUtf16(c.name), QString::fromUtf16(c.type), c.length, c.precision, c.scale, id});
        // QTY cycles through 1..30000 so that it stays a valid smallint.
        const bool quantity = id == 2;
        r.execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                  "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude], [Fill The Column], "
                  "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
                  "[Code Output Textfile In Quotes], [Start Range], [End Range], [Range order]) "
                  "values (?, ?, 1, 1, 1, 1, ?, 'D', 0, 'N', 'N', 'B', ?, 'D', ?, ?, 'S')"_s,
                  {id, id, id, QString::fromUtf16(c.increment), quantity ? QVariant(1) : QVariant(),
                   quantity ? QVariant(30000) : QVariant()});
    }
    // Days, seconds: a million rows stay within the calendar.
    r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
              "values (1, 1, 1, 1, 1, 1, ?, 1, ?, 1000)"_s,
              {qlonglong(rows), qlonglong(rows)});
    CloseRepository();
}

int runGeneration(const QString &name, long rows, const QString &work)
{
    using namespace modKestrova;
    BenchWindow window;
    if (name == u"script" || name == u"delimited") {
        gTargetDBMS = name == u"script" ? u"DB2 Universal Database"_s : u"Text File - Delimited"_s;
        window.path = QDir(work).filePath(u"out.txt"_s);
    } else if (name == u"embedded") {
        const QString path = QDir(work).filePath(u"target.mdb"_s);
        {
            auto create = db::Database::createFile(path);
            create->execute(QString::fromLatin1(TableDdl).replace(u"boolean"_s, u"BIT"_s));
        }
        gDAODatabase = db::Database::openFile(path);
        gDataAccess = u"D"_s;
        gTargetDBMS = u"Jet"_s;
        window.textFile = false;
    } else {
        const auto connection = pgConnectionString();
        if (!connection) {
            std::fprintf(stderr, "no PostgreSQL server: KESTROVA_PG_HOST is not set\n");
            return 2;
        }
        gADOConnection = db::Database::openOdbc(*connection);
        gADOConnection->execute(u"drop table if exists BENCH_ROWS"_s);
        gADOConnection->execute(QString::fromLatin1(TableDdl));
        gDataAccess = u"A"_s;
        // Sybase forms are the ones PostgreSQL reads for dates, times and timestamps alike.
        gTargetDBMS = u"Sybase"_s;
        window.textFile = false;
    }
    QElapsedTimer timer;
    timer.start();
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    const qint64 elapsed = timer.elapsed();
    if (!ok || window.rows != rows) {
        std::fprintf(stderr, "%s: the run failed after %ld rows\n", qPrintable(name), window.rows);
        return 1;
    }
    report(name, rows, elapsed, peakMegabytes());
    gADOConnection.reset();
    gDAODatabase.reset();
    return 0;
}

//! The rows of the embedded case inserted by the least a program can do: one prepared statement,
//! bound values, each statement its own unit, under the journal settings of the run.
int runEmbeddedBaseline(long rows, const QString &work)
{
    const QString path = QDir(work).filePath(u"baseline.mdb"_s);
    {
        auto create = db::Database::createFile(path);
        create->execute(QString::fromLatin1(TableDdl).replace(u"boolean"_s, u"BIT"_s));
    }
    auto target = db::Database::openFile(path);
    target->execute(u"PRAGMA journal_mode = WAL"_s);
    target->execute(u"PRAGMA synchronous = OFF"_s);
    target->scalar(u"select count(*) from sqlite_master"_s);
    target->execute(u"PRAGMA locking_mode = EXCLUSIVE"_s);
    QElapsedTimer timer;
    timer.start();
    const auto insert = target->prepare(u"insert into BENCH_ROWS (ID, QTY, AMOUNT, PRICE, NAME, NOTE, ACTIVE, BORN, "
                                        "START_TIME, CREATED) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    QVariantList values;
    for (long row = 1; row <= rows; ++row) {
        const QString n = QString::number(row);
        values.clear();
        values << qlonglong(row) << int(row % 30000 + 1) << double(row) << double(row) << QString(u"NAME"_s + n)
               << QString(u"NOTE"_s + n) << (row % 2 == 0 ? -1 : 0) << u"2000-01-01"_s << u"Jan 1 1900 12:00AM"_s
               << u"Jan 1 2000 12:00AM"_s;
        insert->execute(values);
    }
    const qint64 elapsed = timer.elapsed();
    report(u"embedded-baseline"_s, rows, elapsed, peakMegabytes());
    return 0;
}

//! psql running the statements that the postgres case sends, one by one with autocommit.
int runBaseline(long rows, const QString &work)
{
    using namespace modKestrova;
    BenchWindow window;
    gTargetDBMS = u"Sybase"_s;
    window.path = QDir(work).filePath(u"statements.sql"_s);
    OpenRepository();
    gRepository->execute(u"update [Options] set [Commit Point] = 0"_s);
    CloseRepository();
    if (!modGenerateData::TestDataGenerateAll(window)) {
        return 1;
    }
    QFile script(window.path);
    if (!script.open(QIODevice::ReadOnly)) {
        return 1;
    }
    QString text = QString::fromUtf8(script.readAll()).replace(u"\nGo\n"_s, u";\n"_s);
    script.close();
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    script.write(text.toUtf8());
    script.close();
    text.clear();

    const auto connection = pgConnectionString();
    if (!connection) {
        std::fprintf(stderr, "no PostgreSQL server: KESTROVA_PG_HOST is not set\n");
        return 2;
    }
    {
        auto pg = db::Database::openOdbc(*connection);
        pg->execute(u"drop table if exists BENCH_ROWS"_s);
        pg->execute(QString::fromLatin1(TableDdl));
    }
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGPASSWORD"_s, qEnvironmentVariable("KESTROVA_PG_PASSWORD"));
    psql.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    psql.start(u"psql"_s,
               {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s, qEnvironmentVariable("KESTROVA_PG_HOST"),
                u"-p"_s, qEnvironmentVariable("KESTROVA_PG_PORT"), u"-U"_s, qEnvironmentVariable("KESTROVA_PG_USER"),
                u"-d"_s, qEnvironmentVariable("KESTROVA_PG_DATABASE"), u"-o"_s, u"/dev/null"_s, u"-f"_s, window.path});
    psql.waitForFinished(-1);
    const qint64 elapsed = timer.elapsed();
    if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        std::fprintf(stderr, "psql failed: %s\n", psql.readAllStandardError().constData());
        return 1;
    }
    report(u"postgres-baseline"_s, rows, elapsed, peakMegabytes(RUSAGE_CHILDREN));
    return 0;
}

} // namespace

//! Every case at both sizes, each run in a child process. The cases run in alternating rounds
//! (KESTROVA_BENCH_ROUNDS, 5 unless set) and each prints the line of its median run, so that a
//! moment of load on the machine moves no ratio; the PostgreSQL pair joins the rounds at 100,000
//! rows.
int runAll(const QString &program)
{
    const QStringList cases{u"script"_s, u"delimited"_s, u"embedded"_s, u"embedded-baseline"_s};
    const QStringList serverCases{u"postgres-baseline"_s, u"postgres"_s};
    const bool server = pgConnectionString().has_value();
    if (!server) {
        std::fprintf(stderr, "bench_generation: no PostgreSQL server (KESTROVA_PG_HOST), its cases are left out\n");
    }
    int status = 0;
    for (const long rows : {100000L, 1000000L}) {
        const QStringList names = server && rows == 100000L ? cases + serverCases : cases;
        status |= medianOfRounds(names, [&](const QString &name) {
            return runChild(program, {name, QString::number(rows)});
        });
    }
    return status;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 1) {
        return runAll(app.applicationFilePath());
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_generation script|delimited|embedded|postgres|postgres-baseline ROWS\n");
        return 2;
    }
    const QString name = args.at(1);
    const long rows = args.at(2).toLong();
    ScriptedUiScope boxes;
    QTemporaryDir work;
    prepareRepository(QDir(work.path()).filePath(u"program"_s), rows);
    const int status = name == u"postgres-baseline"   ? runBaseline(rows, work.path())
                       : name == u"embedded-baseline" ? runEmbeddedBaseline(rows, work.path())
                                                      : runGeneration(name, rows, work.path());
    for (const ScriptedUi::Message &message : boxes->messages) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
    }
    return boxes->messages.isEmpty() ? status : 1;
}
