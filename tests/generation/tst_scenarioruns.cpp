#include "FileModes.h"
#include "GenerationFixture.h"
#include "NotAFile.h"
#include "TinyDisk.h"

#include "generation/ScratchDatabase.h"
#include "generation/modGenerateData.h"
#include "platform/ScriptedUi.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! Runs this executable as one run of the fixture's scenario "Run" on the program folder that the
//! INI names, into the delimited file given. At the staging row given, inside the pass's open
//! transaction, it says "staging" on its output and then, with "wait", waits for a line on its input before it goes on,
//! or, with "hang", waits there to be killed. At its end it writes "result" and 1 or 0, then one line "message" per
//! message box shown.
const QString RunScenario = u"--run-scenario"_s;

//! Runs this executable as a run's scratch files of a list and of keys made in the folder given;
//! it says "made" and waits there, to be killed or to be left at work.
const QString MakeScratchFiles = u"--make-scratch-files"_s;

[[noreturn]] void sleepForEver()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PausingRunWindow : public HeadlessRunWindow
{
public:
    QString pause;
    long pauseAt = 0;
    long stagedRows = 0;
    void keepAlive() override
    {
        if (!statusTexts.contains(u"Creating data in temporary database"_s) || ++stagedRows != pauseAt) {
            return;
        }
        say(u"staging"_s);
        if (pause == u"hang"_s) {
            sleepForEver();
        }
        std::string line;
        std::getline(std::cin, line);
    }
};

int runScenario(const QString &ini, const QString &output, const QString &pause, long pauseAt)
{
    ScriptedUiScope ui;
    using namespace modKestrova;
    SplitCommandLine(ini);
    ReadIniSettings();
    modOptionsMaintenance::LoadOptions();
    gVersion = u"1.00.0001"_s;
    gDBSId = 1;
    gDBSName = u"GENTEST"_s;
    gDBSSource = u"M"_s;
    gTSOId = 1;
    gTSOName = u"Run"_s;
    gTSOType = u"I"_s;
    gDBSDirectory = gDatabasesFolder + u"/GENTEST"_s;
    gTSODirectory = gDBSDirectory + u"/Run.tso"_s;
    gCodeDatabaseOwner = u"Y"_s;
    gTargetDBMS = u"Text File - Delimited"_s;
    PausingRunWindow window;
    window.pause = pause;
    window.pauseAt = pauseAt;
    window.path = output;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    say(u"result "_s + (ran ? u"1"_s : u"0"_s));
    for (const ScriptedUi::Message &message : std::as_const(ui->messages)) {
        say(u"message "_s + QString(message.text).replace(u'\r', u'|'));
    }
    for (const QString &error : std::as_const(window.runMessages)) {
        say(u"error "_s + error);
    }
    return 0;
}

int makeScratchFiles(const QString &folder)
{
    modKestrova::gTSODirectory = folder;
    scratch::ScratchDatabase list(u"list"_s);
    scratch::ScratchDatabase keys(u"keys"_s);
    say(u"made"_s);
    sleepForEver();
}

//! A child process of this test, started with its arguments.
struct Child {
    QProcess process;
    QByteArray output;

    void start(const QStringList &arguments) { process.start(QCoreApplication::applicationFilePath(), arguments); }
    //! Reads its output until a line that starts with `start`, or its end; the line, or empty.
    QString waitForLine(const QString &start)
    {
        for (;;) {
            for (const QString &line : QString::fromUtf8(output).split(u'\n')) {
                if (line.startsWith(start)) {
                    return line;
                }
            }
            if (process.state() == QProcess::NotRunning && !process.bytesAvailable()) {
                return {};
            }
            if (!process.bytesAvailable() && !process.waitForReadyRead(60000) && !process.bytesAvailable()) {
                if (process.state() != QProcess::NotRunning) {
                    return {};
                }
            }
            output += process.readAll();
        }
    }
    QString text() const { return QString::fromUtf8(output); }
    void kill()
    {
        process.kill();
        process.waitForFinished();
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fileOf(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

//! The fixture's scenario: table T with its unique ID, so that the run makes its values in the
//! staging database first, and a NAME; `rows` rows.
void uniqueScenario(GenerationFixture &f, long rows)
{
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Long Integer"_s);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    const long rule = f.addTableRule(table, 1, rows, rows);
    GenerationFixture::setColumnRule(rule, id, u"Flag Column Unique"_s, 1);
    // The child processes open the repository themselves.
    modKestrova::CloseRepository();
}

//! The rows of a delimited file after its comment header, and how many different IDs they hold.
std::pair<qsizetype, qsizetype> rowsAndIds(const QString &path)
{
    const QStringList rows = GenerationFixture::readText(path)
                                 .section(u"-- Target format = Text File - Delimited\n"_s, 1)
                                 .split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> ids;
    for (const QString &row : rows) {
        ids.insert(row.section(u'|', 0, 0));
    }
    return {rows.size(), ids.size()};
}

//! The message boxes a fixture's run showed, for a failing check.
QByteArray shown(GenerationFixture &f)
{
    QStringList texts;
    for (const ScriptedUi::Message &message : std::as_const(f.ui().messages)) {
        texts << message.text;
    }
    return texts.join(u'\n').toUtf8();
}

QStringList leftMakings(const QString &folder)
{
    return QDir(folder).entryList({u"TestData.*.making-*"_s}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

//! One run of a scenario at a time, and what a stopped run leaves in the scenario's folder.
class tst_ScenarioRuns : public QObject
{
    Q_OBJECT

private slots:
    void aRunKilledInItsStagingPassLeavesTheNextWhole();
    void twoRunsOfOneScenarioStartedTogether();
    void aFileOfTheUsersAtTheStagingDatabaseIsRefusedAndKept_data();
    void aFileOfTheUsersAtTheStagingDatabaseIsRefusedAndKept();
    void aScratchFileThatCannotBeMadeLeavesNothing();
    void whatAKilledRunLeftGoesWithTheNextRun_data();
    void whatAKilledRunLeftGoesWithTheNextRun();
};

void tst_ScenarioRuns::aRunKilledInItsStagingPassLeavesTheNextWhole()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    // Past the pass's first commit, so that the journal holds pages of rows the file then held.
    constexpr long Rows = 60000;
    uniqueScenario(f, Rows);
    const QString output = QDir(f.folder()).filePath(u"T.txt"_s);
    const QString earlier = fileOf(output, "an earlier run's file\n");

    Child killed;
    killed.start({RunScenario, f.iniFile(), output, u"hang"_s, u"55000"_s});
    QCOMPARE(killed.waitForLine(u"staging"_s), u"staging"_s);
    killed.kill();
    // The kill left the staging database with the journal of its open transaction.
    const QString journal = modKestrova::gTSODirectory + u"/TestData.mdb-journal"_s;
    QVERIFY(QFileInfo(journal).size() > 0);
    QCOMPARE(bytesOf(output), QByteArray("an earlier run's file\n"));

    HeadlessRunWindow window;
    QVERIFY2(f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, nullptr, &window),
             QByteArray(window.runMessages.join(u'\n').toUtf8() + shown(f)).constData());
    QCOMPARE(rowsAndIds(output), std::make_pair(qsizetype(Rows), qsizetype(Rows)));
}

void tst_ScenarioRuns::twoRunsOfOneScenarioStartedTogether()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    constexpr long Rows = 2000;
    uniqueScenario(f, Rows);
    const QByteArray earlierA = "the earlier file of the first window\n";
    const QByteArray earlierB = "the earlier file of the second window\n";
    const QString outputA = fileOf(QDir(f.folder()).filePath(u"A.txt"_s), earlierA);
    const QString outputB = fileOf(QDir(f.folder()).filePath(u"B.txt"_s), earlierB);

    Child a;
    Child b;
    a.start({RunScenario, f.iniFile(), outputA, u"wait"_s, u"1000"_s});
    b.start({RunScenario, f.iniFile(), outputB, u"wait"_s, u"1000"_s});
    // Whichever takes the scenario first waits in its staging pass until the other has ended.
    Child *first = nullptr;
    Child *second = nullptr;
    while (first == nullptr) {
        for (Child *child : {&a, &b}) {
            child->process.waitForReadyRead(100);
            child->output += child->process.readAll();
            if (child->text().startsWith(u"staging\n"_s)) {
                first = child;
                second = child == &a ? &b : &a;
            }
        }
        QVERIFY2(a.process.state() != QProcess::NotRunning || b.process.state() != QProcess::NotRunning,
                 qPrintable(a.text() + b.text()));
    }
    QVERIFY2(second->process.state() == QProcess::NotRunning || second->process.waitForFinished(60000),
             qPrintable(second->text()));
    second->output += second->process.readAll();
    QCOMPARE(second->text(), u"result 0\nmessage Another run of the Test Scenario 'Run' is under way.||Wait until "
                             "it ends, then run the scenario again. This run wrote nothing.\n"_s);
    const QString firstOutput = first == &a ? outputA : outputB;
    const QString secondOutput = first == &a ? outputB : outputA;
    QCOMPARE(bytesOf(secondOutput), first == &a ? earlierB : earlierA);
    // The first run's file stays as it was until that run ends.
    QCOMPARE(bytesOf(firstOutput), first == &a ? earlierA : earlierB);

    first->process.write("go\n");
    QVERIFY(first->process.waitForFinished(60000));
    first->output += first->process.readAll();
    QCOMPARE(first->text(), u"staging\nresult 1\n"_s);
    QCOMPARE(rowsAndIds(firstOutput), std::make_pair(qsizetype(Rows), qsizetype(Rows)));

    // A run that ends lets the scenario go: the next one runs.
    HeadlessRunWindow window;
    QVERIFY2(f.runToFile(u"Text File - Delimited"_s, QFileInfo(secondOutput).fileName(), nullptr, &window),
             shown(f).constData());
    QCOMPARE(rowsAndIds(secondOutput), std::make_pair(qsizetype(Rows), qsizetype(Rows)));
}

void tst_ScenarioRuns::aFileOfTheUsersAtTheStagingDatabaseIsRefusedAndKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file its owner made read-only") << u"read-only file"_s;
    QTest::newRow("a named pipe") << u"named pipe"_s;
}

void tst_ScenarioRuns::aFileOfTheUsersAtTheStagingDatabaseIsRefusedAndKept()
{
    QFETCH(QString, kind);
    GenerationFixture f;
    QVERIFY(f.isValid());
    uniqueScenario(f, 10);
    const QString path = modKestrova::gTSODirectory + u"/TestData.mdb"_s;
    const QByteArray mine = "the user's own file\n";
    std::unique_ptr<NotAFile> pipe;
    if (kind == u"read-only file"_s) {
        fileOf(path, mine);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else {
        pipe = std::make_unique<NotAFile>(kind, path);
        QVERIFY(pipe->isValid());
    }

    HeadlessRunWindow window;
    QVERIFY(!f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, nullptr, &window));
    QVERIFY2(f.ui().lastMessage().text.startsWith(u"Unexpected error creating database: \r\r"_s + path),
             shown(f).constData());
    if (pipe) {
        QVERIFY(pipe->isIntact());
        return;
    }
    QCOMPARE(bytesOf(path), mine);
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0400));
}

void tst_ScenarioRuns::aScratchFileThatCannotBeMadeLeavesNothing()
{
    TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    const QString saved = modKestrova::gTSODirectory;
    modKestrova::gTSODirectory = disk.folder();
    QVERIFY(disk.fill());
    bool thrown = false;
    try {
        scratch::ScratchDatabase keys(u"keys"_s);
    } catch (const std::exception &) {
        thrown = true;
    }
    modKestrova::gTSODirectory = saved;
    QVERIFY(thrown);
    QCOMPARE(QDir(disk.folder()).entryList({u"TestData.*"_s}, QDir::Files | QDir::Hidden | QDir::System),
             QStringList());
}

void tst_ScenarioRuns::whatAKilledRunLeftGoesWithTheNextRun_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("a killed run's files go") << true;
    QTest::newRow("the files of one still at work stay") << false;
}

void tst_ScenarioRuns::whatAKilledRunLeftGoesWithTheNextRun()
{
    QFETCH(bool, killed);
    GenerationFixture f;
    QVERIFY(f.isValid());
    uniqueScenario(f, 10);
    const QString folder = modKestrova::gTSODirectory;
    const QString mine = fileOf(folder + u"/TestData.list.mine"_s, "the user's own file\n");

    Child child;
    child.start({MakeScratchFiles, folder});
    QCOMPARE(child.waitForLine(u"made"_s), u"made"_s);
    const QStringList made = leftMakings(folder);
    QCOMPARE(made.size(), 2);
    if (killed) {
        child.kill();
    }

    HeadlessRunWindow window;
    QVERIFY2(f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, nullptr, &window), shown(f).constData());
    QCOMPARE(leftMakings(folder), killed ? QStringList() : made);
    QCOMPARE(bytesOf(mine), QByteArray("the user's own file\n"));
    if (!killed) {
        child.kill();
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 6 && arguments.at(1) == RunScenario) {
        return runScenario(arguments.at(2), arguments.at(3), arguments.at(4), arguments.at(5).toLong());
    }
    if (arguments.size() == 3 && arguments.at(1) == MakeScratchFiles) {
        return makeScratchFiles(arguments.at(2));
    }
    tst_ScenarioRuns test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scenarioruns.moc"
