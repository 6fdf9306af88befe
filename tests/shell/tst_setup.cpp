/*
 * Runs the set-up program as a child process against fresh temporary folders and checks what it
 * leaves there. runSetup starts the executable named by KESTROVA_SETUP on one folder and returns
 * its exit code, kill state and both output streams. It can also make the set-up stop itself at a
 * step, or have it report its steps so the test can kill it. notWhole tells whether a folder
 * matches a finished set-up exactly, and leftIn lists everything present for failure messages.
 * Each slot builds an obstacle or an interrupted run, runs the set-up, checks its message and that
 * nothing of the user's changed, and usually checks that a later run completes.
 */
#include "NotAFile.h"

#include "platform/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

namespace
{

// Names, relative to the set-up folder, of the four files a finished set-up holds; the sample sits
// in its own subfolder, which notWhole checks on its own.
const QString Ini = u"Kestrova.INI"_s;
const QString Repository = u"Kestrova.mdb"_s;
const QString Values = u"Kestrova Values.mdb"_s;
const QString Sample = u"Test MDB Files/TestDataBase.mdb"_s;

//! One run of the set-up program as a user starts it.
struct SetupRun {
    // True only for a crash exit, which is how a kill by the set-up itself or by this test ends;
    // exitCode then carries no meaning.
    bool killed = false;
    // Stays -1 when the process never started.
    int exitCode = -1;
    // All standard output, including what was read while waiting to hear a step.
    QString out;
    QString err;
};

//! Runs kestrova-setup on the folder. stopAt names the step at which it kills itself;
//! killAfter names a step at which this test kills it once it has heard that the set-up reached
//! it, so the kill lands somewhere after that step, wherever the set-up then is.
SetupRun runSetup(const QString &folder, const QString &stopAt = {}, const QString &killAfter = {})
{
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is set only when a step is given, so an empty stopAt lets the set-up run
    // through.
    if (!stopAt.isEmpty()) {
        env.insert(u"KESTROVA_SETUP_STOP_AT"_s, stopAt);
    }
    // Step reports are asked for only when the test must hear one; the loop below expects them as
    // lines "reached: <step>" on standard output.
    if (!killAfter.isEmpty()) {
        env.insert(u"KESTROVA_SETUP_TELL_STEPS"_s, u"1"_s);
    }
    setup.setProcessEnvironment(env);
    // The folder is the only argument; init skips every test when KESTROVA_SETUP is unset.
    setup.start(qEnvironmentVariable("KESTROVA_SETUP"), {folder});
    SetupRun run;
    // When the start fails, the run comes back with exitCode -1, killed false and Qt's reason in
    // err, so the caller's checks fail with that reason shown.
    if (!setup.waitForStarted(-1)) {
        run.err = setup.errorString();
        return run;
    }
    QByteArray out;
    if (!killAfter.isEmpty()) {
        // For killAfter "repository made" this is "reached: repository made\n"; the prefix and the
        // newline keep one step name from matching inside another line.
        const QByteArray heard = "reached: " + killAfter.toUtf8() + '\n';
        // Reads until the line appears or no more output can come; waitForReadyRead returns false
        // once the process has ended.
        while (!out.contains(heard) && setup.waitForReadyRead(-1)) {
            out += setup.readAllStandardOutput();
        }
        // A set-up that ended without reporting the step is not killed, and its result is taken as
        // it is.
        if (out.contains(heard)) {
            setup.kill();
        }
    }
    // A set-up that waits on a named pipe would wait for ever; a busy machine may take long.
    if (!setup.waitForFinished(120000)) {
        // Put first in err so a timeout shows ahead of whatever the set-up wrote to standard
        // error.
        run.err = u"(no end after 120 s: killed) "_s;
        setup.kill();
        setup.waitForFinished(-1);
    }
    run.killed = setup.exitStatus() == QProcess::CrashExit;
    run.exitCode = setup.exitCode();
    // Joins the output read while waiting with whatever remained unread.
    run.out = QString::fromUtf8(out + setup.readAllStandardOutput());
    run.err += QString::fromUtf8(setup.readAllStandardError());
    return run;
}

// One-line summary for failure messages, for example "exit 1, out: , err: ..." for a refusal, or
// "exit 9 (killed), ..." when killed.
QString describe(const SetupRun &run)
{
    return u"exit %1%2, out: %3, err: %4"_s.arg(run.exitCode)
        .arg(run.killed ? u" (killed)"_s : QString(), run.out, run.err);
}

//! Whether the folder is one the program starts on: every file in place and whole, and nothing
//! else that a set-up left; why not otherwise.
QString notWhole(const QString &folder)
{
    // Returns an empty string when the folder is whole, otherwise the first reason found, in the
    // order the checks run.
    const QDir dir(folder);
    QFile ini(dir.filePath(Ini));
    if (!ini.open(QIODevice::ReadOnly)) {
        return u"no INI file"_s;
    }
    // The INI file must hold the line REPOSITORY= followed by the folder exactly as it was passed
    // to the set-up, ending with a newline.
    if (!QString::fromUtf8(ini.readAll()).contains(u"REPOSITORY="_s + folder + u'\n')) {
        return u"the INI file names no repository"_s;
    }
    // Each database must open and hold one known table as a sign its tables were written; any
    // std::exception from opening or querying becomes the reason.
    try {
        if (!db::Database::openFile(dir.filePath(Repository), u"plimsoval"_s)->tableExists(u"Schema"_s)) {
            return u"the repository has no tables"_s;
        }
        if (!db::Database::openFile(dir.filePath(Values))->tableExists(u"Category"_s)) {
            return u"the values database has no tables"_s;
        }
        if (!db::Database::openFile(dir.filePath(Sample))->tableExists(u"Test_Data_Type"_s)) {
            return u"the sample database has no table"_s;
        }
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // Only plain files directly in the folder are listed, not its subfolders. The directory's
    // default name order puts the space in the values file's name before the dot of the other two.
    // A leftover such as a ".setup" file fails this check.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (files != QStringList({Values, Ini, Repository})) {
        return u"files: "_s + files.join(u", "_s);
    }
    // The sample's folder may hold the sample and nothing else.
    if (QDir(dir.filePath(u"Test MDB Files"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System) !=
        QStringList(u"TestDataBase.mdb"_s)) {
        return u"more than the sample in Test MDB Files"_s;
    }
    return {};
}

//! Every file and folder under the folder, with the size of each file: what a set-up left.
QString leftIn(const QString &folder)
{
    // Used only in failure messages; a missing or empty folder yields "nothing".
    QStringList left;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Folders end with "/", for example "Test MDB Files/"; files carry their size in bytes, so
        // a truncated file shows.
        left << QDir(folder).relativeFilePath(info.filePath()) +
                    (info.isDir() ? u"/"_s : u" ("_s + QString::number(info.size()) + u" bytes)"_s);
    }
    // Sorted so the listing does not depend on the order in which the file system returns entries.
    left.sort();
    return left.isEmpty() ? u"nothing"_s : left.join(u", "_s);
}

} // namespace

// Each slot makes its own QTemporaryDir, which is removed with everything in it when the slot
// returns.
class tst_Setup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aFreshFolderIsReady();
    void somethingAtAFileItWritesIsNamedWithWhy_data();
    void somethingAtAFileItWritesIsNamedWithWhy();
    void aFolderThatCannotBeMadeIsNamedWithWhy_data();
    void aFolderThatCannotBeMadeIsNamedWithWhy();
    void aKilledSetupLeavesAFolderTheNextOneCompletes_data();
    void aKilledSetupLeavesAFolderTheNextOneCompletes();
    void aRepositoryWithoutItsIniIsKeptAndCompleted();
    void aSetUpFolderIsRefusedWithWhatToDo();
    void aSampleItsOwnerMadeReadOnlyIsRefusedAndKept();
};

void tst_Setup::init()
{
    if (qEnvironmentVariableIsEmpty("KESTROVA_SETUP")) {
        QSKIP("KESTROVA_SETUP not set (ctest sets it)");
    }
}

// The folder does not exist beforehand; the set-up must create it and print exactly one line
// naming it.
void tst_Setup::aFreshFolderIsReady()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kestrova"_s);
    const SetupRun run = runSetup(folder);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"Kestrova program folder ready: "_s + folder + u'\n');
    QCOMPARE(notWhole(folder), QString());
}

void tst_Setup::somethingAtAFileItWritesIsNamedWithWhy_data()
{
    // One row per file the set-up writes and per kind of non-file that NotAFile can make; said is
    // the phrase expected in the error, "a " followed by the kind.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    for (const QString &name : {Ini, Repository, Values, Sample}) {
        for (const QString &kind : test::everyNotAFileKind()) {
            QTest::addRow("a %s at %s", qPrintable(kind), qPrintable(name)) << kind << name << u"a "_s + kind;
        }
    }
    // The files it makes beside them before putting them in place.
    QTest::addRow("a folder at the repository's file in the making")
        << u"folder"_s << Repository + u".setup"_s << u"a folder"_s;
    QTest::addRow("a named pipe at the INI file in the making")
        << u"named pipe"_s << Ini + u".setup"_s << u"a named pipe"_s;
}

// Runs the set-up with the obstacle in place, then removes it and runs again on the same half-made
// folder.
void tst_Setup::somethingAtAFileItWritesIsNamedWithWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kestrova"_s);
    const QString path = QDir(folder).filePath(name);
    // Creates the obstacle's parent folder; for the sample that is "Test MDB Files" inside the
    // set-up folder.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        // The object lives only through the refused run; afterwards the test removes whatever is
        // at the path itself.
        test::NotAFile thing(kind, path);
        QVERIFY(thing.isValid());
        const SetupRun run = runSetup(folder);
        QVERIFY2(!run.out.contains(u"ready"_s), qPrintable(describe(run)));
        QCOMPARE(run.exitCode, 1);
        // The message must name the full path and the kind, for example "'<folder>/Kestrova.INI'
        // is a folder, not a file."
        QVERIFY2(run.err.contains(u"'%1' is %2, not a file."_s.arg(path, said)), qPrintable(describe(run)));
        QVERIFY(thing.isIntact());
        // Without the INI file the folder does not count as set up, so the second run below is
        // allowed to proceed.
        QVERIFY(!QFileInfo(QDir(folder).filePath(Ini)).isFile());
    }
    // A folder is removed with its contents and anything else is unlinked; a failed removal fails
    // the test.
    QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    // The result is not checked, since only some kinds leave such a file.
    QFile::remove(path + u".device"_s); // what a link to a device points to
    const SetupRun again = runSetup(folder);
    QVERIFY2(again.exitCode == 0 && again.out.contains(u"ready"_s), qPrintable(describe(again)));
    QCOMPARE(notWhole(folder), QString());
}

void tst_Setup::aFolderThatCannotBeMadeIsNamedWithWhy_data()
{
    // file is the path made as a plain file holding "mine"; folder is the folder the set-up cannot
    // create; said is the expected message, where %1 is replaced by the full path of folder.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("said");
    QTest::newRow("the folder is a file")
        << u"Kestrova"_s << u"Kestrova"_s << u"Cannot create the folder %1 ('%1' is a file, not a folder.)"_s;
    // Here the set-up is pointed at a folder below a file, so the message carries the system's
    // reason, not the program's own.
    QTest::newRow("the folder under a file")
        << u"Kestrova"_s << u"Kestrova/Program"_s << u"Cannot create the folder %1 (Not a directory)"_s;
    QTest::newRow("a file at the definitions folder")
        << u"Kestrova/Databases"_s << u"Kestrova/Databases"_s
        << u"Cannot create the folder %1 ('%1' is a file, not a folder.)"_s;
    QTest::newRow("a file at the sample's folder") << u"Kestrova/Test MDB Files"_s << u"Kestrova/Test MDB Files"_s
                                                   << u"Cannot create the folder %1 ('%1' is a file, not a folder.)"_s;
}

void tst_Setup::aFolderThatCannotBeMadeIsNamedWithWhy()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString filePath = dir.filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(filePath).path()));
    {
        QFile f(filePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // Only the row below the file runs on Kestrova/Program; the others run on Kestrova, which is
    // either the file itself or a folder in which the set-up meets the file while making its
    // subfolders.
    const QString root = dir.filePath(folder.startsWith(u"Kestrova/Program"_s) ? folder : u"Kestrova"_s);
    const SetupRun run = runSetup(root);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.out.contains(u"ready"_s), qPrintable(describe(run)));
    // Standard error must be exactly one line: the program name, then the message for the full
    // path of folder.
    QCOMPARE(run.err, u"kestrova-setup: "_s + said.arg(dir.filePath(folder)) + u'\n');
    QFile f(filePath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The user's file must keep its content.
    QCOMPARE(f.readAll(), QByteArray("mine"));
}

void tst_Setup::aKilledSetupLeavesAFolderTheNextOneCompletes_data()
{
    // Each row fills one column: stopAt makes the set-up kill itself at that step, and killAfter
    // has this test kill it after hearing that step. Nine steps in two ways give 18 rows.
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<QString>("killAfter");
    const char *const steps[] = {
        "folders made",     "values database made",     "sample database made",     "repository made",
        "INI file made",    "values database in place", "sample database in place", "repository in place",
        "INI file in place"};
    for (const char *step : steps) {
        QTest::addRow("killed at: %s", step) << QString::fromLatin1(step) << QString();
    }
    // Killed by this test once it has heard the step: wherever the set-up then is, inside the
    // database engine included.
    for (const char *step : steps) {
        QTest::addRow("killed after hearing: %s", step) << QString() << QString::fromLatin1(step);
    }
}

// Whatever point a set-up is killed at, the folder it leaves must either be whole or be completed
// by the next run.
void tst_Setup::aKilledSetupLeavesAFolderTheNextOneCompletes()
{
    QFETCH(QString, stopAt);
    QFETCH(QString, killAfter);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kestrova"_s);
    const SetupRun killed = runSetup(folder, stopAt, killAfter);
    // Built before the next run so a failure shows what the killed set-up itself left.
    const QString left = u"killed set-up: "_s + describe(killed) + u"; it left: "_s + leftIn(folder);
    // An end without a kill is allowed only when this test does the killing, since the set-up may
    // finish before the kill arrives; a set-up told to stop at a step must always end killed.
    if (!killed.killed) {
        QVERIFY2(!killAfter.isEmpty(), qPrintable(u"not stopped at its step: "_s + left));
        // Done before the kill came.
        QVERIFY2(killed.exitCode == 0 && killed.out.contains(u"ready"_s), qPrintable(left));
        QVERIFY2(notWhole(folder).isEmpty(), qPrintable(notWhole(folder) + u"; "_s + left));
        return;
    }
    // The INI file is put in place last: with it there, so is everything else; and a set-up
    // killed after it said it was ready had put it there.
    const bool iniThere = QFileInfo::exists(QDir(folder).filePath(Ini));
    QVERIFY2(iniThere || !killed.out.contains(u"ready"_s), qPrintable(left));
    // With the INI file present, the folder must already be whole before anything else runs on it.
    if (iniThere) {
        QVERIFY2(notWhole(folder).isEmpty(), qPrintable(notWhole(folder) + u"; "_s + left));
    }
    const SetupRun next = runSetup(folder);
    const QString after = left + u"; the next set-up: "_s + describe(next) + u"; it left: "_s + leftIn(folder);
    // A folder with its INI file counts as set up, so the next run refuses and says where to
    // start; without it the next run must finish the job.
    if (iniThere) {
        QVERIFY2(next.exitCode == 1 &&
                     next.err.contains(u"The folder is set up: start Kestrova with "_s + QDir(folder).filePath(Ini)),
                 qPrintable(after));
    } else {
        QVERIFY2(next.exitCode == 0 && next.out.contains(u"ready"_s), qPrintable(after));
    }
    QVERIFY2(notWhole(folder).isEmpty(), qPrintable(notWhole(folder) + u"; "_s + after));
}

// After a full set-up, a row is added to the repository and the INI file is deleted. The next run
// must finish the folder and keep that repository, row included, rather than make a new one.
void tst_Setup::aRepositoryWithoutItsIniIsKeptAndCompleted()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kestrova"_s);
    QCOMPARE(runSetup(folder).exitCode, 0);
    {
        // The handle goes out of scope at the end of the block, before the INI file is removed and
        // the set-up runs.
        auto repository = db::Database::openFile(QDir(folder).filePath(Repository), u"plimsoval"_s);
        repository->execute(u"INSERT INTO [Database] ([Id], [Name]) VALUES (1, 'mine')"_s);
    }
    QVERIFY(QFile::remove(QDir(folder).filePath(Ini)));
    const SetupRun run = runSetup(folder);
    QVERIFY2(run.exitCode == 0 && run.out.contains(u"ready"_s), qPrintable(describe(run)));
    QCOMPARE(notWhole(folder), QString());
    auto repository = db::Database::openFile(QDir(folder).filePath(Repository), u"plimsoval"_s);
    // Only one row was inserted, so the first value returned is that row's name.
    QCOMPARE(repository->scalar(u"SELECT [Name] FROM [Database]"_s).toString(), u"mine"_s);
}

// Runs the set-up twice on one folder: the second run must print nothing to standard output and
// give a two-line refusal.
void tst_Setup::aSetUpFolderIsRefusedWithWhatToDo()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kestrova"_s);
    QCOMPARE(runSetup(folder).exitCode, 0);
    const QString repository = QDir(folder).filePath(Repository);
    const SetupRun run = runSetup(folder);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, u"kestrova-setup: A repository already exists: "_s + repository +
                          u"\nThe folder is set up: start Kestrova with "_s + QDir(folder).filePath(Ini) + u'\n');

    // A file at the repository's name that is none is not taken for one, and not replaced.
    QVERIFY(QFile::remove(QDir(folder).filePath(Ini)));
    {
        // Truncate drops the real database, so the file holds only the bytes below.
        QFile garbage(repository);
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write("not a database");
    }
    const SetupRun refused = runSetup(folder);
    QCOMPARE(refused.exitCode, 1);
    // Only the start and end of the message are fixed; the reason between the parentheses comes
    // from the database layer.
    QVERIFY2(refused.err.startsWith(u"kestrova-setup: A repository already exists: "_s + repository +
                                    u"\nIt cannot be used ("_s),
             qPrintable(describe(refused)));
    QVERIFY2(refused.err.endsWith(u"): move it away and run kestrova-setup again.\n"_s), qPrintable(describe(refused)));
    QFile garbage(repository);
    QVERIFY(garbage.open(QIODevice::ReadOnly));
    QCOMPARE(garbage.readAll(), QByteArray("not a database"));
    // A refused run creates no INI file.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(Ini)));
}

void tst_Setup::aSampleItsOwnerMadeReadOnlyIsRefusedAndKept()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kestrova"_s);
    const QString sample = QDir(folder).filePath(Sample);
    QVERIFY(QDir().mkpath(QFileInfo(sample).path()));
    {
        QFile mine(sample);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }
    // Read-only for everyone. The permissions are read back after being set so the final check
    // compares against what the file system reports.
    QVERIFY(QFile::setPermissions(sample, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions permissions = QFile::permissions(sample);
    const SetupRun run = runSetup(folder);
    QCOMPARE(run.exitCode, 1);
    // The whole of standard error is one line naming the sample twice.
    QCOMPARE(run.err,
             u"kestrova-setup: Cannot write "_s + sample + u" (Existing file "_s + sample + u" is not writable)\n"_s);
    QFile mine(sample);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    QCOMPARE(mine.permissions(), permissions);
    // Nothing was written before the refusal.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// Only processes and files are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_Setup)
#include "tst_setup.moc"
