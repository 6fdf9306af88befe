// Times insert runs that need the staging database, generated into a script. Prints one line per
// case: case=<name> rows=<parent + child rows> rows_per_s=<r> peak_mb=<m>.
//
// staging-script: a parent table with one unique column and a child table with ten times its rows
// and one foreign key (10,000 and 100,000 parent rows).
// staging-1m, staging-10m: 10,000 or 100,000 parents with a two-column key, each with 100 children
// whose composite foreign key and line number are compound-unique. After the run the benchmark
// checks the staging database: every child's key is a staged parent's and no key repeats; the
// line ends with ok=1 when both hold.
//
// staging-ended: 100,000 parent rows whose names, read from a file, run out 10 rows early, and
// ten children per parent row written, whose key a parent-only rule of the parent table gives (as
// Set Foreign Keys makes it); the children name written parents only, so the run ends well after
// it has checked them against the rows the parent table wrote.
//
// Usage: bench_staging [staging-script PARENT_ROWS | staging-1m | staging-10m | staging-ended];
// without arguments every case runs, each in a child process.

#include "BenchSupport.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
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

#include <cstdio>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

void addColumn(db::Database &r, long table, long id, const QString &name, const QString &type, long length)
{
    r.execute(u"insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
              "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], [FK TAB Id], [FK DBS Id]) "
              "values (?, ?, ?, ?, 10, 0, ?, ?, 1)"_s,
              {qlonglong(id), name, type, qlonglong(length), qlonglong(id), qlonglong(table)});
    r.execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude], [Fill The Column], "
              "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
              "[Code Output Textfile In Quotes], [Range order], [Flag Column Unique]) "
              "values (?, ?, 1, ?, 1, ?, ?, 'D', 0, 'N', 'N', 'B', 'D', 'D', 'S', 0)"_s,
              {qlonglong(id), qlonglong(id), qlonglong(table), qlonglong(table), qlonglong(id)});
}

//! Tables 1 PARENT (ID unique, NAME) and 2 CHILD (ID, PARENT_ID), rules 1 and 2 of the same Ids.
void prepareRepository(const QString &folder, long parentRows)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;
    gTSODirectory = QDir(folder).filePath(u"Run.tso"_s);
    QDir().mkpath(gTSODirectory);
    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'PARENT', '', 1), "
              "(2, 'CHILD', '', 1)"_s);
    addColumn(r, 1, 1, u"ID"_s, u"Long Integer"_s, 0);
    addColumn(r, 1, 2, u"NAME"_s, u"Character"_s, 30);
    addColumn(r, 2, 1, u"ID"_s, u"Long Integer"_s, 0);
    addColumn(r, 2, 2, u"PARENT_ID"_s, u"Long Integer"_s, 0);
    r.execute(
        u"update [TSO Insert Column Rule] set [Flag Column Unique] = 1 where [FK TTR Id] = 1 and [FK COL Id] = 1"_s);
    for (const long rule : {1L, 2L}) {
        const long rows = rule == 1 ? parentRows : parentRows * 10;
        r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                  "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
                  "values (?, ?, 1, ?, 1, 1, ?, 1, ?, 1000)"_s,
                  {qlonglong(rule), qlonglong(rule), qlonglong(rule), qlonglong(rows), qlonglong(rows)});
    }
    r.execute(u"insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
              "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
              "[Increment parent count], [Quantity children per parent]) values (1, 1, 2, 2, 2, 1, 1, 1, 10, 10)"_s);
    CloseRepository();
}

//! Tables 1 PARENT (K1, K2: a compound-unique key) and 2 CHILD (P1, P2 from the parent, LINE 1 to
//! 100; the three compound-unique), 100 children per parent.
void prepareKeyRepository(const QString &folder, long parentRows)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;
    gTSODirectory = QDir(folder).filePath(u"Run.tso"_s);
    QDir().mkpath(gTSODirectory);
    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'PARENT', '', 1), "
              "(2, 'CHILD', '', 1)"_s);
    addColumn(r, 1, 1, u"K1"_s, u"Long Integer"_s, 0);
    addColumn(r, 1, 2, u"K2"_s, u"Character"_s, 12);
    addColumn(r, 2, 1, u"P1"_s, u"Long Integer"_s, 0);
    addColumn(r, 2, 2, u"P2"_s, u"Character"_s, 12);
    addColumn(r, 2, 3, u"LINE"_s, u"Long Integer"_s, 0);
    r.execute(u"update [TSO Insert Column Rule] set [Flag Compound Column Unique] = 1"_s);
    r.execute(u"update [TSO Insert Column Rule] set [Start Range] = 1, [End Range] = 100 where [FK TTR Id] = 2 and "
              "[FK COL Id] = 3"_s);
    for (const long rule : {1L, 2L}) {
        const long rows = rule == 1 ? parentRows : parentRows * 100;
        r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                  "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
                  "values (?, ?, 1, ?, 1, 1, ?, 1, ?, 1000)"_s,
                  {qlonglong(rule), qlonglong(rule), qlonglong(rule), qlonglong(rows), qlonglong(rows)});
    }
    for (const long column : {1L, 2L}) {
        r.execute(
            u"insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
            "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
            "[Increment parent count], [Quantity children per parent]) values (1, 1, 2, 2, ?, 1, 1, ?, 100, 100)"_s,
            {qlonglong(column), qlonglong(column)});
    }
    CloseRepository();
}

//! Tables 1 PARENT (ID, NAME from a file of parentRows - 10 names that stops at its end) and 2
//! CHILD (ID, PARENT_ID); rule 1 writes the parents, rule 3 is a parent-only rule of PARENT over the
//! same rows that gives rule 2's key, ten children each.
void prepareEndedRepository(const QString &folder, long parentRows)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;
    gTSODirectory = QDir(folder).filePath(u"Run.tso"_s);
    QDir().mkpath(gTSODirectory);
    const QString names = QDir(folder).filePath(u"names.txt"_s);
    QFile file(names);
    if (file.open(QIODevice::WriteOnly)) {
        for (long i = 1; i <= parentRows - 10; ++i) {
            file.write("Name " + QByteArray::number(qlonglong(i)) + '\n');
        }
        file.close();
    }
    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'PARENT', '', 1), "
              "(2, 'CHILD', '', 1)"_s);
    addColumn(r, 1, 1, u"ID"_s, u"Long Integer"_s, 0);
    addColumn(r, 1, 2, u"NAME"_s, u"Character"_s, 30);
    addColumn(r, 2, 1, u"ID"_s, u"Long Integer"_s, 0);
    addColumn(r, 2, 2, u"PARENT_ID"_s, u"Long Integer"_s, 0);
    const long childRows = (parentRows - 10) * 10;
    const QVariant parents = qlonglong(parentRows);
    const QVariant children = qlonglong(childRows);
    const QList<QVariantList> rules{{1, 1, 1, parents, 1}, {2, 3, 2, children, 1}, {3, 2, 1, parents, 0}};
    for (const QVariantList &rule : rules) {
        r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                  "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
                  "values (?, ?, 1, ?, 1, 1, ?, ?, ?, 1000)"_s,
                  {rule[0], rule[1], rule[2], rule[3], rule[4], rule[3]});
    }
    // The parent-only rule's column rules, as the diagram copies them.
    r.execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude], [Fill The Column], "
              "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
              "[Code Output Textfile In Quotes], [Range order], [Flag Column Unique]) "
              "select [Id], [Sort Order], 1, 1, 1, 3, [FK COL Id], 'D', 0, 'N', 'N', 'B', 'D', 'D', 'S', 0 "
              "from [TSO Insert Column Rule] where [FK TTR Id] = 1"_s);
    r.execute(u"update [TSO Insert Column Rule] set [Code Generate Data Type] = 'V' where [FK TTR Id] = 1 and "
              "[FK COL Id] = 2"_s);
    r.execute(u"insert into [Value Source] ([Type], [Start from Row], [End at Row], [Read File Order], "
              "[File Read Interval], [File Read Hold Frequency], [If End of File], [Code Input Value In Quotes], "
              "[Name and Path], [Delimiter], [Delimited Field Number], [FK TCR Id], [FK TTR Id], [FK COL Id], "
              "[FK TAB Id], [FK DBS Id], [FK TSO Id]) values ('D', 1, 999999999, 'S', 1, 1, 'S', 'N', ?, ',', 1, "
              "2, 1, 2, 1, 1, 1)"_s,
              {names});
    r.execute(u"insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
              "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
              "[Increment parent count], [Quantity children per parent]) values (1, 1, 2, 2, 2, 3, 1, 1, 10, 10)"_s);
    CloseRepository();
}

//! Every child's key is a staged parent's, and no compound key of a child repeats.
bool keysHold()
{
    auto staging = db::Database::openFile(modKestrova::gTSODirectory + u"/TestData.mdb"_s);
    // The checks sort ten million rows: on disk, not in memory.
    staging->execute(u"PRAGMA temp_store = FILE"_s);
    staging->execute(u"create index PARENT_KEY on PARENT (K1, K2)"_s);
    const long orphans = long(staging
                                  ->scalar(u"select count(*) from CHILD c where not exists "
                                           "(select 1 from PARENT p where p.K1 = c.P1 and p.K2 = c.P2)"_s)
                                  .toLongLong());
    const long repeats =
        long(staging->scalar(u"select count(*) from (select 1 from CHILD group by P1, P2, LINE having count(*) > 1)"_s)
                 .toLongLong());
    const long parentRepeats =
        long(staging->scalar(u"select count(*) from (select 1 from PARENT group by K1, K2 having count(*) > 1)"_s)
                 .toLongLong());
    if (orphans != 0 || repeats != 0 || parentRepeats != 0) {
        std::fprintf(stderr,
                     "staging keys: %ld children without a parent, %ld repeated child keys, %ld repeated "
                     "parent keys\n",
                     orphans, repeats, parentRepeats);
        return false;
    }
    return true;
}

int runKeys(const QString &name, long parentRows, const QString &work)
{
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    BenchWindow window;
    window.path = QDir(work).filePath(u"out.sql"_s);
    const long rows = parentRows * 101;
    QElapsedTimer timer;
    timer.start();
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    const qint64 elapsed = timer.elapsed();
    const double peak = peakMegabytes();
    if (!ok || window.rows != rows) {
        std::fprintf(stderr, "%s: the run failed after %ld rows\n", qPrintable(name), window.rows);
        return 1;
    }
    QFile::remove(window.path);
    const bool keys = keysHold();
    report(name, rows, elapsed, peak, keys ? " ok=1" : " ok=0");
    return keys ? 0 : 1;
}

//! Runs the scenario into a script, which must hold `rows` rows.
int runStaging(const QString &name, long rows, const QString &work)
{
    const std::optional<qint64> elapsed = timedScriptRun(name, work, rows);
    if (!elapsed) {
        return 1;
    }
    report(name, rows, *elapsed, peakMegabytes());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 1) {
        int status = 0;
        const QList<QStringList> cases{{u"staging-script"_s, u"10000"_s},
                                       {u"staging-script"_s, u"100000"_s},
                                       {u"staging-1m"_s},
                                       {u"staging-10m"_s},
                                       {u"staging-ended"_s}};
        for (const QStringList &arguments : cases) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), arguments);
            child.waitForFinished(-1);
            if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                status = 1;
            }
        }
        return status;
    }
    const bool script = args.size() == 3 && args.at(1) == u"staging-script";
    const bool keys = args.size() == 2 && (args.at(1) == u"staging-1m" || args.at(1) == u"staging-10m");
    const bool ended = args.size() == 2 && args.at(1) == u"staging-ended";
    if (!script && !keys && !ended) {
        std::fprintf(stderr,
                     "usage: bench_staging staging-script PARENT_ROWS | staging-1m | staging-10m | staging-ended\n");
        return 2;
    }
    ScriptedUiScope boxes;
    QTemporaryDir work;
    int status = 0;
    if (script) {
        const long parentRows = args.at(2).toLong();
        prepareRepository(QDir(work.path()).filePath(u"program"_s), parentRows);
        status = runStaging(u"staging-script"_s, parentRows * 11, work.path());
    } else if (ended) {
        prepareEndedRepository(QDir(work.path()).filePath(u"program"_s), 100000);
        status = runStaging(u"staging-ended"_s, (100000 - 10) * 11, work.path());
    } else {
        const long parentRows = args.at(1) == u"staging-10m" ? 100000 : 10000;
        prepareKeyRepository(QDir(work.path()).filePath(u"program"_s), parentRows);
        status = runKeys(args.at(1), parentRows, work.path());
    }
    // The parents' names running out is told; nothing else is.
    qsizetype told = 0;
    for (const ScriptedUi::Message &message : boxes->messages) {
        if (ended && message.text.startsWith(u"End of File occurred"_s)) {
            continue;
        }
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        ++told;
    }
    return told == 0 ? status : 1;
}
