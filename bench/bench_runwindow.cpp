// Times an insert run of a three-table chain (parent, child, grandchild: keys resolved through the
// staging database) into the PostgreSQL server, once straight through the run and once through
// the run window's Generate command (offscreen), and prints one line per case:
// case=<name> rows=<n> rows_per_s=<r> peak_mb=<m>.
//
// Usage: bench_runwindow [<case>]
//   case: postgres-chain | postgres-chain-window
// Without arguments both cases run in five alternating rounds (KESTROVA_BENCH_ROUNDS), each run in a
// process of its own, and each prints the line of its median run. The server comes from
// KESTROVA_PG_HOST, _PORT, _USER, _PASSWORD and _DATABASE; without it the cases are left out.

#include "BenchSupport.h"
#include "generation/frmGenerateData.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

// Fills a temporary repository with a three-table chain and its insert rules, creates the matching
// tables on the server, and times one generation run into them. prepareRepository writes the
// repository through modKestrova::gRepository between OpenRepository and CloseRepository. runCase
// then opens the server connections and sets the target globals that the run reads. It drives
// either TestDataGenerateAll with a BenchWindow or the form's Generate button, and counts the rows
// that reached the server. main runs one case in this process, or with no argument passes both
// cases to medianOfRounds, which starts this program again for each case.
constexpr long Parents = 5000;
constexpr long ChildrenPerParent = 2;
constexpr long Children = Parents * ChildrenPerParent;
constexpr long GrandchildrenPerChild = 2;
constexpr long Grandchildren = Children * GrandchildrenPerChild;
// Every run must leave exactly 5000 + 10000 + 20000 = 35000 rows, the count runCase checks the
// server against.
constexpr long ChainRows = Parents + Children + Grandchildren;

// Drops whatever an earlier case left and recreates the tables; each child references the table
// before it, so the parent must exist first.
void createServerTables(db::Database &server)
{
    server.execute(u"drop table if exists CHAIN_GRANDCHILD, CHAIN_CHILD, CHAIN_PARENT"_s);
    server.execute(u"create table CHAIN_PARENT (ID integer primary key, NAME varchar(40), BORN date)"_s);
    server.execute(u"create table CHAIN_CHILD (ID integer primary key, PARENT_ID integer not null references "
                   "CHAIN_PARENT, NOTE varchar(40), AMOUNT numeric(12,2))"_s);
    server.execute(u"create table CHAIN_GRANDCHILD (ID integer primary key, CHILD_ID integer not null references "
                   "CHAIN_CHILD, ACTIVE boolean, CREATED timestamp)"_s);
}

// Writes to gRepository, so it is used only while prepareRepository has the repository open.
void execute(const QString &sql, const QVariantList &params = {})
{
    modKestrova::gRepository->execute(sql, params);
}

// The table's Id also serves as its table rule's Id, Sort Order and FK TAB Id, and rows fills both
// End Range and Quantity.
void addTable(long id, const QString &name, const QList<QPair<QString, QString>> &columns, long rows)
{
    execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (?, ?, '', 1)"_s, {qlonglong(id), name});
    execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
            "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique], [Status]) "
            "values (?, ?, 1, ?, 1, 1, ?, 1, ?, 1000, '')"_s,
            {qlonglong(id), qlonglong(id), qlonglong(id), qlonglong(rows), qlonglong(rows)});
    // Column Ids restart at 1 for each table, so CHAIN_CHILD's PARENT_ID and CHAIN_GRANDCHILD's
    // CHILD_ID are column 2, the child column addDependency names.
    long column = 0;
    for (const auto &[name, type] : columns) {
        ++column;
        execute(u"insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
                "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], [FK TAB Id], [FK DBS Id], "
                "[Role]) values (?, ?, ?, 40, 12, 2, ?, ?, 1, 'Data')"_s,
                {qlonglong(column), name, type, qlonglong(column), qlonglong(id)});
        // Only Time and TimeStamp columns, here CREATED alone, get 'S' as Date Time Increment;
        // every other column, BORN's Date included, gets 'D'.
        const bool dated = type == u"Time"_s || type == u"TimeStamp"_s;
        execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                "[FK TTR Id], [FK COL Id], [Status], [Code Generate Data Type], [Flag Exclude], [Flag Column Unique], "
                "[Flag Compound Column Unique], [Fill The Column], [Concat Value with Id], "
                "[Generated Value Too Large], [Date Time Increment], [Code Output Textfile In Quotes], "
                "[Range order]) values (?, ?, 1, ?, 1, ?, ?, '', 'D', 0, 0, 0, 'N', 'N', 'B', ?, 'D', 'S')"_s,
                {qlonglong(column), qlonglong(column), qlonglong(id), qlonglong(id), qlonglong(column),
                 dated ? u"S"_s : u"D"_s});
    }
}

//! Child rule and table `child`, its key column 2, takes the key (column 1) of rule and table `parent`.
void addDependency(long child, long parent, long childrenPerParent)
{
    // childrenPerParent fills both the parent count increment and the quantity per parent; with 2,
    // the 5000 parents carry the 10000 children.
    execute(u"insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], [FK Child TAB Id],"
            " [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], [Increment parent count],"
            " [Quantity children per parent]) values (1, 1, ?, ?, 2, ?, ?, 1, ?, ?)"_s,
            {qlonglong(child), qlonglong(child), qlonglong(parent), qlonglong(parent), qlonglong(childrenPerParent),
             qlonglong(childrenPerParent)});
}

//! A program folder with one definition whose target is of the type "Other", and one insert
//! scenario of the three chained table rules.
void prepareRepository(const QString &folder)
{
    layOutProgramFolder(folder);
    using namespace modKestrova;
    // The definition and scenario names and folders are set before OpenRepository, and the
    // scenario folder is created under the definition's.
    gDBSName = u"CHAIN"_s;
    gTSOName = u"Run"_s;
    gDBSDirectory = folder + u"/Databases/CHAIN"_s;
    gTSODirectory = gDBSDirectory + u"/Run.tso"_s;
    QDir().mkpath(gTSODirectory);
    OpenRepository();
    // 'Sybase' here matches gTargetDBMS and the combo box text that runCase sets, so both cases
    // write the same statements.
    execute(u"update [Options] set [Target DataBase] = 'Sybase', [Code DataBase Owner] = 'N'"_s);
    execute(u"insert into [Database] ([Id], [Name], [Source], [FK CON Id Target]) values (1, 'CHAIN', 'M', 1)"_s);
    execute(u"insert into [Database Connection] ([Id], [Description], [Type], [Access Method]) values (1, 'Target', "
            "'Other', 'A')"_s);
    execute(u"insert into [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) values (1, 'Run', 1, 'I')"_s);
    addTable(1, u"CHAIN_PARENT"_s, {{u"ID"_s, u"Long Integer"_s}, {u"NAME"_s, u"Character"_s}, {u"BORN"_s, u"Date"_s}},
             Parents);
    addTable(2, u"CHAIN_CHILD"_s,
             {{u"ID"_s, u"Long Integer"_s},
              {u"PARENT_ID"_s, u"Long Integer"_s},
              {u"NOTE"_s, u"Character"_s},
              {u"AMOUNT"_s, u"Currency"_s}},
             Children);
    addTable(3, u"CHAIN_GRANDCHILD"_s,
             {{u"ID"_s, u"Long Integer"_s},
              {u"CHILD_ID"_s, u"Long Integer"_s},
              {u"ACTIVE"_s, u"Boolean"_s},
              {u"CREATED"_s, u"TimeStamp"_s}},
             Grandchildren);
    // Chains rule 2 to rule 1 and rule 3 to rule 2, once all three table rules exist.
    addDependency(2, 1, ChildrenPerParent);
    addDependency(3, 2, GrandchildrenPerChild);
    CloseRepository();
}

qlonglong serverRows(db::Database &server)
{
    // One query adds the three counts, so a single number is compared with ChainRows.
    return server
        .scalar(u"select (select count(*) from CHAIN_PARENT) + (select count(*) from CHAIN_CHILD) + "
                "(select count(*) from CHAIN_GRANDCHILD)"_s)
        .toLongLong();
}

int runCase(const QString &name, const QString &work)
{
    using namespace modKestrova;
    // Without the server settings the case ends with 2 before any folder or table is made.
    const auto connection = pgConnectionString();
    if (!connection) {
        std::fprintf(stderr, "no PostgreSQL server: KESTROVA_PG_HOST is not set\n");
        return 2;
    }
    prepareRepository(QDir(work).filePath(u"program"_s));
    auto server = db::Database::openOdbc(*connection);
    createServerTables(*server);
    // The previous case's rows are written out now, not while this case is timed.
    try {
        server->execute(u"checkpoint"_s);
    } catch (const Error &) {
        // A user without the right to ask for a checkpoint still gets the comparison.
    }
    // The run writes through its own connection in gADOConnection, while `server` only prepares
    // and counts; 'A' matches the definition's Access Method.
    gADOConnection = db::Database::openOdbc(*connection);
    gDataAccess = u"A"_s;
    gTargetState = u"C"_s;
    gTargetDBMS = u"Sybase"_s;

    QElapsedTimer timer;
    bool ok = true;
    qint64 elapsed = 0;
    // Each case's success rests on the server's row count; in the window branch ok stays true.
    if (name == u"postgres-chain-window") {
        frmGenerateData form;
        form.show();
        form.findChild<QRadioButton *>(u"optDatabase"_s)->setChecked(true);
        form.findChild<QComboBox *>(u"cboDatabase"_s)->setCurrentText(u"Sybase"_s);
        // Pending events of the shown form are handled before the timer starts, so showing it is
        // not timed.
        QApplication::processEvents();
        timer.start();
        // The time is read as soon as click() returns, so the clock covers only the work the
        // Generate command does within that call.
        form.findChild<QPushButton *>(u"cmdGenerateData"_s)->click();
        elapsed = timer.elapsed();
    } else {
        BenchWindow window;
        // With textFile off, the run's rows are expected on the server, where serverRows counts
        // them.
        window.textFile = false;
        timer.start();
        ok = modGenerateData::TestDataGenerateAll(window);
        elapsed = timer.elapsed();
    }
    const qlonglong rows = serverRows(*server);
    // A run that stops early or writes too many rows fails alike; the count in the message shows
    // how far it got.
    if (!ok || rows != ChainRows) {
        std::fprintf(stderr, "%s: the run failed after %lld rows\n", qPrintable(name), rows);
        return 1;
    }
    report(name, ChainRows, elapsed, peakMegabytes());
    gADOConnection.reset();
    return 0;
}

int runAll(const QString &program)
{
    if (!pgConnectionString()) {
        std::fprintf(stderr, "bench_runwindow: no PostgreSQL server (KESTROVA_PG_HOST), its cases are left out\n");
        return 0;
    }
    const QStringList cases{u"postgres-chain"_s, u"postgres-chain-window"_s};
    // Each round starts this program again with one case name, so every case runs in a process of
    // its own.
    return medianOfRounds(cases, [&](const QString &name) { return runChild(program, {name}); });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only the program name means every case, run through child processes.
    if (args.size() == 1) {
        return runAll(app.applicationFilePath());
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_runwindow [postgres-chain|postgres-chain-window]\n");
        return 2;
    }
    // Message boxes the run raises are collected rather than shown; any of them turns the exit
    // status into 1, even after a good count.
    ScriptedUiScope boxes;
    QTemporaryDir work;
    const int status = runCase(args.at(1), work.path());
    for (const ScriptedUi::Message &message : boxes->messages) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
    }
    return boxes->messages.isEmpty() ? status : 1;
}
