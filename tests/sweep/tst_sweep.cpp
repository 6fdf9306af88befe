// Every control of every window pressed, in the states that change what the controls do: the
// program must live through each and leave its databases sound. Each state is swept in a process
// of its own (this program started again with --sweep), so that a crash names its state, and the
// last step the child wrote names the window and the control.

#include "Golden.h"
#include "ScenarioFixture.h"
#include "Sweeper.h"

#include "definitions/DefinitionLifecycle.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "shell/FormToolkit.h"
#include "shell/KestrovaApplication.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString SweepArgument = u"--sweep"_s;
//! An editor setting that names a program that is not there, so that every view runs its error path.
const QString MissingEditor = u"/nonexistent/kestrova-editor"_s;
constexpr long Blank = 3;

struct State {
    const char *name;
    long definition; //!< 0: none open
    bool deleteTab;
    QStringList rulePath; //!< the rule selected in the rule editor as it opens
    bool values;          //!< the values database holds value lists and conversion codes
};

const QList<State> &states()
{
    static const QList<State> all = {
        {"no definition", 0, false, {}, true},
        {"definition without tables", Blank, false, {}, false},
        {"insert scenario, no rule selected", ScenarioFixture::Sales, false, {}, true},
        {"insert scenario, table rule selected",
         ScenarioFixture::Sales,
         false,
         {u"Create orders"_s, u"ORDERS"_s},
         true},
        {"insert scenario, column with a text-file source selected",
         ScenarioFixture::Sales,
         false,
         {u"Create orders"_s, u"ORDERS"_s, u"ORDER_ID"_s},
         true},
        {"insert scenario, column with a workbook source selected",
         ScenarioFixture::Sales,
         false,
         {u"Create orders"_s, u"ORDERS"_s, u"ORDER_DATE"_s},
         false},
        {"delete scenario", ScenarioFixture::Sales, true, {}, false},
    };
    return all;
}

void fillValues()
{
    ValuesScope values;
    values.db().execute(u"INSERT INTO [Category] ([Id], [Name], [Data Type], [Type]) VALUES (1, 'Colours', 'C', 'C'), "
                        "(2, 'Sizes', 'N', 'C')"_s);
    values.db().execute(u"INSERT INTO [Value] ([Id], [Value], [Sort Order], [FK CAT Id]) VALUES (1, 'red', 1, 1), "
                        "(2, 'blue', 2, 1), (1, '10', 1, 2)"_s);
    values.db().execute(u"INSERT INTO [Conversion Code] ([Id], [Name]) VALUES (1, 'Gender')"_s);
    values.db().execute(u"INSERT INTO [Conversion Code Value] ([Id], [Code], [Value], [FK CNV Id]) VALUES "
                        "(1, 'M', 'Male', 1), (2, 'F', 'Female', 1)"_s);
}

QString integrity(db::Database &db)
{
    return db.scalar(u"PRAGMA integrity_check"_s).toString();
}

//! The fixture's scenarios, a definition without tables and an editor setting that names a missing
//! program; the repository is left closed, as the program leaves it between commands.
void prepare(ScenarioFixture &fx, bool values)
{
    fx.execute(u"INSERT INTO [Database] ([Id], [Name], [Description], [FK CON Id Source], [FK CON Id Target], "
               "[Source]) VALUES (?, 'Blank', 'No tables', 0, 0, 'M')"_s,
               {qlonglong(Blank)});
    QDir().mkpath(gDatabasesFolder + u"/Blank.dbs"_s);
    modOptionsMaintenance::LoadOptions();
    fx.execute(u"UPDATE [Options] SET [Editor Exe] = ?, [Flag Open SQL File With Editor] = 1"_s, {MissingEditor});
    // ORDERS.ORDER_DATE of the insert scenario reads a workbook that is there.
    fx.execute(u"UPDATE [Value Source] SET [Type] = 'X', [Name and Path] = ?, [Sheet] = 'Data' WHERE [FK DBS Id] = 1 "
               "AND [FK TSO Id] = 1 AND [FK TTR Id] = 2 AND [FK COL Id] = 3"_s,
               {fixturePath(u"workbooks/values.xlsx"_s)});
    // Columns read from a database have their sizes; the table and column picker lists only the
    // columns of a foreign key's type and size.
    fx.execute(u"UPDATE [Column] SET [Kestrova Size] = CASE [Kestrova Data Type] WHEN 'Integer' THEN 4 "
               "WHEN 'Character' THEN 30 WHEN 'Date' THEN 8 ELSE 0 END"_s);
    fx.releaseRepository();
    if (values) {
        fillValues();
    }
}

//! The child: one state swept, then the databases checked. 0 when all went well.
int sweepState(const State &state)
{
    ScenarioFixture fx;
    if (!fx.isValid()) {
        std::fprintf(stderr, "sweep: no fixture\n");
        return 3;
    }
    prepare(fx, state.values);

    // No program is ever started and no document opened: each fails as a missing one does.
    auto runner = std::make_unique<RecordingProcessRunner>();
    runner->startResult = false;
    runner->runResult = -1;
    ProcessRunner::install(std::move(runner));
    auto opener = std::make_unique<RecordingDocumentOpener>();
    opener->result = false;
    DocumentOpener::install(std::move(opener));

    Sweeper sweeper(fx.ui());
    SweepDialogs dialogs(sweeper);
    sweeper.skip(u"ID_Exit"_s, u"ends the program, as it should"_s);
    sweeper.pressLast({u"ID_NewDB"_s, u"ID_DBSNew"_s, u"ID_NewCOOLGen"_s, u"ID_Probewick"_s, u"ID_Tallyvane"_s,
                       u"ID_Open"_s, u"ID_NewTS"_s, u"ID_SaveTSAs"_s, u"ID_TSORename"_s, u"ID_Delete"_s,
                       u"ID_DBDelete"_s, u"ID_Close"_s});
    if (!state.rulePath.isEmpty()) {
        sweeper.select({u"frmTTR"_s, u"TListTTR"_s, state.rulePath});
    }
    try {
        frmMain *main = frmMain::load();
        main->show();
        if (state.definition != 0) {
            gDBSIdToOpen = state.definition;
            if (!modDatabaseMaintenance::OpenDatabaseDefinition()) {
                std::fprintf(stderr, "sweep: the definition did not open\n");
                return 3;
            }
            main->RefreshToolStates();
        }
        if (state.deleteTab) {
            main->vstTSOList()->setCurrentIndex(1);
            if (QTreeWidgetItem *item = main->lvwDeleteTSO()->topLevelItem(0)) {
                main->lvwDeleteTSO()->setCurrentItem(item);
                emit main->lvwDeleteTSO()->itemClicked(item, 0);
            }
        }
        QCoreApplication::processEvents();
        sweeper.sweep(main);
        frmMain::unload();
    } catch (const ProgramEnded &) {
        std::fprintf(stderr, "sweep: the program ended\n");
        return 4;
    }

    std::fprintf(stderr, "sweep: windows %d, controls %d, presses %d\n", sweeper.windows(), sweeper.controls(),
                 sweeper.presses());
    for (const QString &line : sweeper.skippedControls()) {
        std::fprintf(stderr, "sweep: not pressed: %s\n", qPrintable(line));
    }
    for (const QString &line : sweeper.unreachedControls()) {
        std::fprintf(stderr, "sweep: not reached: %s\n", qPrintable(line));
    }
    for (const QString &line : sweeper.unexpectedErrors()) {
        std::fprintf(stderr, "sweep: unexpected error shown: %s\n", qPrintable(line));
    }
    CloseRepository();
    CloseValuesDatabase();
    QString repositoryCheck;
    QString valuesCheck;
    {
        RepositoryScope repository;
        repositoryCheck = integrity(repository.db());
    }
    {
        ValuesScope values;
        valuesCheck = integrity(values.db());
    }
    std::fprintf(stderr, "sweep: integrity repository %s, values %s\n", qPrintable(repositoryCheck),
                 qPrintable(valuesCheck));
    return repositoryCheck == u"ok"_s && valuesCheck == u"ok"_s ? 0 : 2;
}

} // namespace

class tst_Sweep : public QObject
{
    Q_OBJECT

private slots:
    void everyControlLeavesTheProgramRunning_data();
    void everyControlLeavesTheProgramRunning();
    void aThrowingSlotIsShownAndTheWindowGoesOn_data();
    void aThrowingSlotIsShownAndTheWindowGoesOn();
};

void tst_Sweep::everyControlLeavesTheProgramRunning_data()
{
    QTest::addColumn<QString>("state");
    for (const State &state : states()) {
        QTest::newRow(state.name) << QString::fromLatin1(state.name);
    }
}

void tst_Sweep::everyControlLeavesTheProgramRunning()
{
    QFETCH(QString, state);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {SweepArgument, state});
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(240000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QStringList lines = QString::fromUtf8(child.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList summary;
    QString lastStep;
    for (const QString &line : lines) {
        if (line.startsWith(u"sweep: press"_s) || line.startsWith(u"sweep: window"_s)) {
            lastStep = line;
        } else if (!line.startsWith(u"sweep:   message"_s) && !line.startsWith(u"sweep: close"_s)) {
            summary << line;
        }
    }
    for (const QString &line : std::as_const(summary)) {
        qInfo().noquote() << line;
    }
    const bool alive = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!alive) {
        QFAIL(qPrintable(u"The program did not live through the sweep (exit status %1, code %2). Last step: %3"_s.arg(
            finished ? QString::number(int(child.exitStatus())) : u"timed out"_s, QString::number(child.exitCode()),
            lastStep)));
    }
}

void tst_Sweep::aThrowingSlotIsShownAndTheWindowGoesOn_data()
{
    QTest::addColumn<bool>("ownLine");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("the window's caption")
        << false << u"Unexpected error occurred in the window \"Test Window\" (cmdThrow)."_s;
    QTest::newRow("the window's own line") << true << u"Unexpected error occurred in the test window (cmdThrow)."_s;
}

void tst_Sweep::aThrowingSlotIsShownAndTheWindowGoesOn()
{
    QFETCH(bool, ownLine);
    QFETCH(QString, firstLine);
    ScriptedUiScope ui;
    QDialog window;
    window.setObjectName(u"frmTest"_s);
    window.setWindowTitle(u"Test Window"_s);
    if (ownLine) {
        window.setProperty("unexpectedErrorLine", u"Unexpected error occurred in the test window."_s);
    }
    auto *layout = new QVBoxLayout(&window);
    auto *thrower = new QPushButton(u"Throw"_s, &window);
    thrower->setObjectName(u"cmdThrow"_s);
    auto *counter = new QPushButton(u"Count"_s, &window);
    counter->setObjectName(u"cmdCount"_s);
    layout->addWidget(thrower);
    layout->addWidget(counter);
    int clicks = 0;
    // A plain connect, as a form must not wire its own slots: the application is the last resort.
    QObject::connect(thrower, &QPushButton::clicked, &window,
                     [] { throw Error(ErrorNumber::FileNotFound, u"File not found"_s); });
    QObject::connect(counter, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
    window.show();

    QTest::mouseClick(thrower, Qt::LeftButton);
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->lastMessage().text, firstLine + u"\r\r\rError: 53 File not found"_s);
    QCOMPARE(ui->lastMessage().icon, MsgIcon::Exclamation);
    QVERIFY(window.isVisible());
    QTest::mouseClick(counter, Qt::LeftButton);
    QTest::mouseClick(thrower, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(ui->messages.size(), 2);
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(SweepArgument);
    if (at >= 0 && at + 1 < arguments.size()) {
        for (const State &state : states()) {
            if (QString::fromLatin1(state.name) == arguments.at(at + 1)) {
                return sweepState(state);
            }
        }
        std::fprintf(stderr, "sweep: no state %s\n", qPrintable(arguments.at(at + 1)));
        return 3;
    }
    // A program folder with the sweep's data, kept for a walk by hand.
    if (arguments.contains(u"--lay-out"_s)) {
        ScenarioFixture fx;
        prepare(fx, true);
        fx.keepFolder();
        std::printf("%s\n", qPrintable(fx.iniFile()));
        return 0;
    }
    tst_Sweep test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sweep.moc"
