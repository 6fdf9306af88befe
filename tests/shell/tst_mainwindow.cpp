/*
 * Exercises the main window of the shell in four ways: the pure toolStatesFor table, captions and
 * layout of its menus and toolbars, commands sent through SSActiveToolBars1_ToolClick or triggered
 * actions, and the windows() event interface with and without a loaded window. Much of the state
 * lives in shared globals such as gMainState, gTargetState and gTSOType, which tests set directly
 * and then check after a click or tab switch. init resets those globals, unloads any leftover
 * window and installs a scripted UI scope and a recording document opener. cleanup undoes this.
 * openWindow builds a filled, shown window and clears the record so each test sees only what its
 * own action produced.
 */
#include "TestSupport.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/ScriptedUi.h"
#include "shell/WindowEvents.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;

namespace
{

// Tools that each table row expects on whenever a definition is open, with or without a current
// scenario.
const QStringList DefinitionTools = {u"ID_Close"_s,    u"ID_NewTS"_s,      u"ID_VersionControl"_s, u"ID_DBTree"_s,
                                     u"ID_ViewData"_s, u"ID_SQLBuilder"_s, u"ID_DBReport"_s,       u"ID_TableStats"_s,
                                     u"ID_DBSMerge"_s, u"ID_CONTarget"_s,  u"ID_DBSEdit"_s,        u"ID_RepTable"_s};
// Tools on only when a scenario is current; tabSwitch checks every one of them against its
// scenarioTools column.
const QStringList ScenarioTools = {u"ID_TbtEdit"_s,         u"ID_SaveTSAs"_s, u"ID_Delete"_s,
                                   u"ID_TSOSelectTables"_s, u"ID_GenData"_s,  u"ID_TSORename"_s};
// Kept apart from the scenario tools because it is on only while a scenario is current and the
// insert tab (tab 0) is chosen.
const QString ForeignKeys = u"ID_ParentChildDiagram"_s;
// Text of the information box that a command with nothing to run shows, here a web link with no
// address set.
const QString NotAvailableText = u"This command is not available in this version."_s;

//! A document opener whose open fails the way a broken desktop service would.
class FailingOpener : public DocumentOpener
{
public:
    // Throws instead of returning false, so a command that calls it goes down its error path; the
    // failing-command test expects this message text inside the error box.
    bool open() override { throw Error(ErrorNumber::Generic, u"Invalid procedure call or argument"_s); }
};

// Flattens a menu or toolbar into object names with "|" for each separator, so a whole layout
// compares as one list; e.g. New, a separator, then Open gives {"ID_NewTS", "|", "ID_Open"}. bar
// must not be null.
QStringList actionNames(const QWidget *bar)
{
    QStringList names;
    for (const QAction *a : bar->actions()) {
        names << (a->isSeparator() ? u"|"_s : a->objectName());
    }
    return names;
}

} // namespace

// Every slot starts from init and ends with cleanup, so no test relies on state left by another.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolStates_data();
    void toolStates();
    void toolsThatNeedNoDefinitionAreNeverDisabled();
    void refreshAppliesToTheTools();

    void everyToolShowsItsCaption_data();
    void everyToolShowsItsCaption();
    void menusAndToolbarsHoldTheirTools();
    void loadStartsNotOpenAndDisconnected();
    void unknownIdDoesNothing_data();
    void unknownIdDoesNothing();
    void commandNotInThisVersionShowsOneBox_data();
    void commandNotInThisVersionShowsOneBox();

    void helpMenuShowsItsDialogs_data();
    void helpMenuShowsItsDialogs();
    void deleteAnsweredNoLeavesToolStates_data();
    void deleteAnsweredNoLeavesToolStates();
    void definitionDeleteRepeatsWhileDeleteAgain();
    void viewButtonsChangeBothLists_data();
    void viewButtonsChangeBothLists();

    void altWithAMenuLetterOpensThatMenu_data();
    void altWithAMenuLetterOpensThatMenu();
    void eachLetterOfAMenuChoosesOneCommand_data();
    void eachLetterOfAMenuChoosesOneCommand();

    void listClickMakesTheScenarioCurrent();
    void clickOnTheCurrentScenarioKeepsIt();
    void tabSwitch_data();
    void tabSwitch();

    void disconnectOnAClosedConnectionIsHarmless();
    void disconnectClosesTheOpenTarget();
    void webLinkWithoutAddressIsNotAvailable();
    void webLinkOpensTheSetAddress();
    void failingCommandShowsErrorAndKeepsRunning();
    void helpWithoutHelpFileSaysSo();
    void helpOpensTheHelpFile();
    void workWithoutTheMainWindowOpensNone();
    void otherWindowsShowTheDefinitionThroughItsEvents();

private:
    frmMain *openWindow(int insertItems, int deleteItems);
    void writeIni(const QString &lines);

    // Reroutes message boxes and dialogs for one test; (*m_ui)-> reaches the ScriptedUi record
    // that tests script answers into and read back.
    std::unique_ptr<ScriptedUiScope> m_ui;
    std::unique_ptr<RecordingDocumentOpener> m_openerHolder;
    // Non-owning: ownership of the recording opener passes to DocumentOpener::install in init, so
    // this pointer is only used between init and cleanup.
    RecordingDocumentOpener *m_opener = nullptr;
    // The opener that init replaced, put back by cleanup so later tests see the one that was
    // installed before.
    std::unique_ptr<DocumentOpener> m_previousOpener;
    // Lives as long as the test object, not one test, so the INI, help and target files it holds
    // can outlast the test that wrote them; writeIni truncates for that reason.
    QTemporaryDir m_dir;
};

void tst_MainWindow::init()
{
    // Globals are cleared first, then any window a failed earlier test left loaded is unloaded.
    ResetSharedState();
    frmMain::unload();
    m_ui = std::make_unique<ScriptedUiScope>();
    // The raw pointer is taken before the move, since after install the unique_ptr is empty.
    auto opener = std::make_unique<RecordingDocumentOpener>();
    m_opener = opener.get();
    m_previousOpener = DocumentOpener::install(std::move(opener));
}

void tst_MainWindow::cleanup()
{
    // The window is unloaded while the test's UI scope and opener are still installed;
    // ResetSharedState runs last so globals changed during teardown are cleared as well.
    frmMain::unload();
    DocumentOpener::install(std::move(m_previousOpener));
    m_ui.reset();
    ResetSharedState();
}

// Loads the window and fills both lists, e.g. openWindow(2, 1) gives "Insert 1" (id 1), "Insert 2"
// (id 2) and "Delete 1" (id 101). The 100 offset keeps the two lists' ids apart. Tool states are
// refreshed after filling so each list's enabled state follows its items, and the UI record is
// cleared last so load and refresh leave nothing behind.
frmMain *tst_MainWindow::openWindow(int insertItems, int deleteItems)
{
    frmMain *w = frmMain::load();
    for (int i = 1; i <= insertItems; ++i) {
        frmMain::addScenarioItem(w->lvwInsertTSO(), u"Insert %1"_s.arg(i), i, QDateTime::currentDateTime());
    }
    for (int i = 1; i <= deleteItems; ++i) {
        frmMain::addScenarioItem(w->lvwDeleteTSO(), u"Delete %1"_s.arg(i), 100 + i, QDateTime::currentDateTime());
    }
    w->RefreshToolStates();
    w->show();
    // Only warns, so the test still runs where the window cannot be exposed; checks that need a
    // visible widget may then fail on their own.
    if (!QTest::qWaitForWindowExposed(w)) {
        qWarning("the main window was not exposed");
    }
    (*m_ui)->clearRecord();
    return w;
}

// Points the global gIniFile at a file in the temporary directory and replaces its content with
// lines.
void tst_MainWindow::writeIni(const QString &lines)
{
    gIniFile = m_dir.filePath(u"Kestrova.INI"_s);
    QFile ini(gIniFile);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(lines.toUtf8());
}

// ---- Tool states as one table --------------------------------------------------------------------

void tst_MainWindow::toolStates_data()
{
    // Inputs are the state word, the chosen tab, the target state and the two list counts; the
    // rest is the expected result. Each row names every tool it expects in the map, because
    // toolStates checks the map size against enabled plus disabled.
    QTest::addColumn<QString>("mainState");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("targetState");
    QTest::addColumn<int>("insertCount");
    QTest::addColumn<int>("deleteCount");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<bool>("insertList");
    QTest::addColumn<bool>("deleteList");
    QTest::addColumn<QString>("panel"); // "" when the panel is left alone

    const QStringList connectTools = {u"ID_DBSConnect"_s, u"ID_DBSDisconnect"_s};
    const QStringList allDefinitionAndScenario = DefinitionTools + ScenarioTools + QStringList{ForeignKeys};
    const QString disconnected = u"Target Database: Disconnected"_s;
    const QString connected = u"Target Database: Connected"_s;

    // Nothing is enabled in the map; the always-enabled tools are absent from it rather than
    // listed as on.
    QTest::newRow("not open: every definition, scenario and connect tool off, both lists off")
        << NotOpen << 0 << u"D"_s << 0 << 0 << QStringList{} << allDefinitionAndScenario + connectTools << false
        << false << disconnected;
    QTest::newRow("not open while a target is connected: connect tools stay off")
        << NotOpen << 1 << u"C"_s << 0 << 0 << QStringList{} << allDefinitionAndScenario + connectTools << false
        << false << connected;
    // The lists follow their own counts, not the tab: with 0 insert and 2 delete items only the
    // delete list is on.
    QTest::newRow("open, no scenario, disconnected")
        << OpenNoTSO << 0 << u"D"_s << 0 << 2 << DefinitionTools + QStringList{u"ID_DBSConnect"_s}
        << ScenarioTools + QStringList{ForeignKeys, u"ID_DBSDisconnect"_s} << false << true << disconnected;
    QTest::newRow("open, no scenario, connected")
        << OpenNoTSO << 1 << u"C"_s << 3 << 0 << DefinitionTools + QStringList{u"ID_DBSDisconnect"_s}
        << ScenarioTools + QStringList{ForeignKeys, u"ID_DBSConnect"_s} << true << false << connected;
    QTest::newRow("scenario on the insert tab: everything on")
        << OpenWithTSO << 0 << u"D"_s << 3 << 0 << allDefinitionAndScenario + QStringList{u"ID_DBSConnect"_s}
        << QStringList{u"ID_DBSDisconnect"_s} << true << false << disconnected;
    // Same state as the row above except tab 1, and that alone turns the foreign-key tool off.
    QTest::newRow("scenario on the delete tab: foreign keys off")
        << OpenWithTSO << 1 << u"C"_s << 1 << 1 << DefinitionTools + ScenarioTools + QStringList{u"ID_DBSDisconnect"_s}
        << QStringList{ForeignKeys, u"ID_DBSConnect"_s} << true << true << connected;
    // An unknown word yields an empty tool map and leaves the status panel unset, while the insert
    // list still turns on for its one item.
    QTest::newRow("unknown state word: no tool changed, lists still follow their items")
        << u"Closing"_s << 0 << u"C"_s << 1 << 0 << QStringList{} << QStringList{} << true << false << QString();
}

// Checks the pure state table with no window, so each row tests the rules alone.
void tst_MainWindow::toolStates()
{
    QFETCH(QString, mainState);
    QFETCH(int, tab);
    QFETCH(QString, targetState);
    QFETCH(int, insertCount);
    QFETCH(int, deleteCount);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(bool, insertList);
    QFETCH(bool, deleteList);
    QFETCH(QString, panel);

    const ToolStates states = toolStatesFor({mainState, tab, targetState, insertCount, deleteCount});

    // Together with the loops below this proves the map holds exactly the named tools and nothing
    // more.
    QCOMPARE(states.tools.size(), enabled.size() + disabled.size());
    for (const QString &id : enabled) {
        // A default of false makes a missing id fail as if it were disabled.
        QVERIFY2(states.tools.value(id, false), qPrintable(id));
    }
    for (const QString &id : disabled) {
        // contains() is needed because value() of a missing id also returns false and would pass a
        // disabled check.
        QVERIFY2(states.tools.contains(id) && !states.tools.value(id), qPrintable(id));
    }
    QCOMPARE(states.insertListEnabled, insertList);
    QCOMPARE(states.deleteListEnabled, deleteList);
    // An empty panel column means the result must leave the status panel alone.
    if (panel.isEmpty()) {
        QVERIFY(!states.showTargetConnected.has_value());
    } else {
        QVERIFY(states.showTargetConnected.has_value());
        QCOMPARE(*states.showTargetConnected, panel == u"Target Database: Connected"_s);
    }
}

// Runs all 16 combinations of four state words, two tabs and two target states; an always-enabled
// tool may be absent from the map, but where present it must be on.
void tst_MainWindow::toolsThatNeedNoDefinitionAreNeverDisabled()
{
    for (const QString &state : {NotOpen, OpenNoTSO, OpenWithTSO, u"other"_s}) {
        for (int tab : {0, 1}) {
            for (const QString &target : {u"C"_s, u"D"_s}) {
                const ToolStates states = toolStatesFor({state, tab, target, 0, 0});
                for (const QString &id : alwaysEnabledTools()) {
                    QVERIFY2(!states.tools.contains(id) || states.tools.value(id), qPrintable(id));
                }
            }
        }
    }
}

// Sets the globals by hand, then switches to tab 1 with signals blocked so the tab handler cannot
// rewrite them. The refresh must then read the globals and the tab: scenario tools on, foreign
// keys off on tab 1, Disconnect on for "C", the insert list on for its two items and the delete
// list off with none.
void tst_MainWindow::refreshAppliesToTheTools()
{
    frmMain *w = openWindow(2, 0);
    gMainState = OpenWithTSO;
    gTargetState = u"C"_s;
    w->vstTSOList()->blockSignals(true);
    w->vstTSOList()->setCurrentIndex(1);
    w->vstTSOList()->blockSignals(false);
    w->RefreshToolStates();

    QVERIFY(w->tool(u"ID_GenData"_s)->isEnabled());
    QVERIFY(!w->tool(ForeignKeys)->isEnabled());
    QVERIFY(w->tool(u"ID_DBSDisconnect"_s)->isEnabled());
    QVERIFY(!w->tool(u"ID_DBSConnect"_s)->isEnabled());
    QVERIFY(w->lvwInsertTSO()->isEnabled());
    QVERIFY(!w->lvwDeleteTSO()->isEnabled());
    QCOMPARE(w->sbStatusBarPanel(1)->text(), u"Target Database: Connected"_s);
    for (const QString &id : alwaysEnabledTools()) {
        // A hidden action reports itself disabled.
        QVERIFY2(w->tool(id)->isEnabled() || !w->tool(id)->isVisible(), qPrintable(id));
    }
}

// ---- Tools, menus and toolbars --------------------------------------------------------------------

void tst_MainWindow::everyToolShowsItsCaption_data()
{
    // One row per tool, named after its id; "&" marks the mnemonic letter and "..." in some ids is
    // part of the id.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("caption");
    const QList<QPair<QString, QString>> rows = {
        {u"ID_NewDB"_s, u"Read &New Schema from Database Connection..."_s},
        {u"ID_Open"_s, u"&Open Database Schema..."_s},
        {u"ID_Close"_s, u"&Close Database Schema"_s},
        {u"ID_Exit"_s, u"E&xit"_s},
        {u"ID_NewTS"_s, u"&New Scenario..."_s},
        {u"ID_TbtEdit"_s, u"&Edit Scenario..."_s},
        {u"ID_SaveTSAs"_s, u"&Save As..."_s},
        {u"ID_VersionControl"_s, u"&Version Control..."_s},
        {u"ID_btnIcon"_s, u"Icon View"_s},
        {u"ID_btnSmallIcon"_s, u"Small Icon View"_s},
        {u"ID_btnList"_s, u"List View"_s},
        {u"ID_Delete"_s, u"&Delete Scenario"_s},
        {u"ID_HelpContents..."_s, u"Help Contents..."_s},
        {u"ID_HelpUsingHelp..."_s, u"Help Using Help..."_s},
        {u"ID_HelpAbout..."_s, u"Help About..."_s},
        {u"ID_TechnicalSupport"_s, u"Technical Support..."_s},
        {u"ID_Options"_s, u"&Options..."_s},
        {u"ID_DBTree"_s, u"&Tree View..."_s},
        {u"ID_TSOSelectTables"_s, u"Select Database &Tables..."_s},
        {u"ID_GenData"_s, u"&Generate SQL..."_s},
        {u"ID_ValMaint"_s, u"&Generic Values..."_s},
        {u"ID_DBReport"_s, u"Database Definition &Report..."_s},
        {u"ID_DBDelete"_s, u"&Delete Database Schema..."_s},
        {u"ID_TableStats"_s, u"Table &Statistics..."_s},
        {u"ID_ParentChildDiagram"_s, u"Set &Foreign Keys..."_s},
        {u"ID_ViewData"_s, u"Edit &Data on Target Database..."_s},
        {u"ID_SQLBuilder"_s, u"&SQL Builder"_s},
        {u"ID_NewCOOLGen"_s, u"Read COOL:Gen &model..."_s},
        {u"ID_DBSMerge"_s, u"Merge Database Sc&hemas..."_s},
        {u"ID_CONTarget"_s, u"Tar&get Database Connection..."_s},
        {u"ID_DBSNew"_s, u"&Manually create a New Database Schema..."_s},
        {u"ID_DBSEdit"_s, u"&Edit Database Schema..."_s},
        {u"ID_Probewick"_s, u"Read &Probewick File..."_s},
        {u"ID_Tallyvane"_s, u"Read &Tallyvane File..."_s},
        {u"ID_LoadTable"_s, u"&Load Jet Table"_s},
        {u"ID_RepTable"_s, u"List Tables Report..."_s},
        {u"ID_TSORename"_s, u"&Rename Scenario..."_s},
        {u"ID_CNVMaint"_s, u"&Conversion Codes..."_s},
        {u"ID_DBSConnect"_s, u"Connect to Target Database"_s},
        {u"ID_DBSDisconnect"_s, u"Disconnect from Target Database"_s},
        {u"ID_WebKV"_s, u"Kestrova on the Web..."_s},
        {u"ID_WebHome"_s, u"Brellis EAB on the Web..."_s},
        {u"ID_Shapewell"_s, u"Shapewell"_s},
    };
    for (const auto &[id, caption] : rows) {
        QTest::newRow(qPrintable(id)) << id << caption;
    }
}

// Checks that looking up the tool by id and by object name agree and that the caption matches the
// table.
void tst_MainWindow::everyToolShowsItsCaption()
{
    QFETCH(QString, id);
    QFETCH(QString, caption);
    frmMain *w = openWindow(0, 0);
    QAction *action = w->tool(id);
    QVERIFY(action != nullptr);
    QCOMPARE(action->objectName(), id);
    QCOMPARE(action->text(), caption);
    QVERIFY(w->findChild<QAction *>(id) == action);
}

void tst_MainWindow::menusAndToolbarsHoldTheirTools()
{
    frmMain *w = openWindow(0, 0);
    QCOMPARE(w->windowTitle(), u"Kestrova"_s);

    QStringList menuCaptions;
    for (const QAction *a : w->menuBar()->actions()) {
        menuCaptions << a->text();
    }
    // Menu bar order and captions, mnemonic markers included.
    QCOMPARE(menuCaptions, (QStringList{u"Data&base"_s, u"&Scenario"_s, u"&Data"_s, u"&Tools"_s, u"&Help"_s}));

    QCOMPARE(actionNames(w->findChild<QMenu *>(u"mnuScenario"_s)),
             (QStringList{u"ID_NewTS"_s, u"ID_TbtEdit"_s, u"ID_ParentChildDiagram"_s, u"ID_SaveTSAs"_s,
                          u"ID_TSORename"_s, u"ID_Delete"_s, u"|"_s, u"ID_TSOSelectTables"_s}));
    // The Shapewell tool carries a submenu instead of a command, reached through the action's
    // menu().
    QCOMPARE(actionNames(w->tool(u"ID_Shapewell"_s)->menu()),
             (QStringList{u"ID_NewCOOLGen"_s, u"ID_Probewick"_s, u"ID_Tallyvane"_s, u"|"_s, u"ID_RepTable"_s}));
    QCOMPARE(actionNames(w->findChild<QToolBar *>(u"tbrDatabase"_s)),
             (QStringList{u"ID_NewDB"_s, u"ID_NewCOOLGen"_s, u"ID_Open"_s, u"ID_DBTree"_s, u"ID_DBReport"_s,
                          u"ID_Close"_s, u"|"_s, u"ID_CONTarget"_s, u"ID_DBSConnect"_s, u"ID_DBSDisconnect"_s}));
    QCOMPARE(actionNames(w->findChild<QToolBar *>(u"tbrExit"_s)), QStringList{u"ID_Exit"_s});
    // Only the entries from index 10 on are compared: the separator and the three view buttons at
    // the end.
    QCOMPARE(actionNames(w->findChild<QToolBar *>(u"tbrScenario"_s)).mid(10),
             (QStringList{u"|"_s, u"ID_btnIcon"_s, u"ID_btnList"_s, u"ID_btnSmallIcon"_s}));

    // QAction::isVisible reports the action's own flag, so this holds even though no widget needs
    // to show the action.
    QVERIFY(w->tool(u"ID_WebHome"_s)->isVisible());
    QVERIFY(!w->tool(u"ID_WebKV"_s)->isVisible());
    QVERIFY(w->tool(u"ID_Shapewell"_s)->isVisible());
    QVERIFY(w->lblModelVal()->isVisible());

    QCOMPARE(w->fraDatabase()->title(), u"Kestrova Database"_s);
    QCOMPARE(w->vstTSOList()->tabText(0), u"&Insert Data"_s);
    QCOMPARE(w->vstTSOList()->tabText(1), u"De&lete Data"_s);
    QCOMPARE(w->lvwInsertTSO()->headerItem()->text(0), u"Test Scenario"_s);
    QCOMPARE(w->lvwDeleteTSO()->headerItem()->text(1), u"Last Modified"_s);
    // Panels 2 and 3 must carry some text; what they say is not fixed here.
    QVERIFY(!w->sbStatusBarPanel(2)->text().isEmpty());
    QVERIFY(!w->sbStatusBarPanel(3)->text().isEmpty());
}

// The globals are set to a current scenario and a connected target before loading, so the check
// proves load puts them back to not open and "D".
void tst_MainWindow::loadStartsNotOpenAndDisconnected()
{
    gMainState = OpenWithTSO;
    gTargetState = u"C"_s;
    frmMain *w = openWindow(0, 0);
    QCOMPARE(gMainState, NotOpen);
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(w->sbStatusBarPanel(1)->text(), u"Target Database: Disconnected"_s);
    QVERIFY(!w->lvwInsertTSO()->isEnabled());
    QVERIFY(!w->lvwDeleteTSO()->isEnabled());
    for (const QString &id : w->toolIds()) {
        // A hidden action reports itself disabled, so an always-enabled tool is expected on only
        // while visible.
        const bool expected = alwaysEnabledTools().contains(id) && w->tool(id)->isVisible();
        QVERIFY2(w->tool(id)->isEnabled() == expected, qPrintable(id));
    }
}

// Covers an unknown name, a case mismatch (ids match case-sensitively), a tool that only holds a
// submenu, and a view id with no toolbar button.
void tst_MainWindow::unknownIdDoesNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("unknown") << u"ID_Nothing"_s;
    QTest::newRow("case differs") << u"id_open"_s;
    QTest::newRow("submenu without command") << u"ID_Shapewell"_s;
    QTest::newRow("report view stands on no toolbar") << u"ID_btnReport"_s;
}

// gMainState is changed without a refresh, so any refresh the click made would show up as newly
// enabled scenario tools. A snapshot of every tool is compared after the click, and the insert
// list must still be in Icon view.
void tst_MainWindow::unknownIdDoesNothing()
{
    QFETCH(QString, id);
    frmMain *w = openWindow(1, 0);
    gMainState = OpenWithTSO; // a refresh would enable the scenario tools
    QMap<QString, bool> before;
    for (const QString &tool : w->toolIds()) {
        before.insert(tool, w->tool(tool)->isEnabled());
    }
    w->SSActiveToolBars1_ToolClick(id);
    QVERIFY((*m_ui)->messages.isEmpty());
    QVERIFY((*m_ui)->dialogsShown.isEmpty());
    for (const QString &tool : w->toolIds()) {
        QCOMPARE(w->tool(tool)->isEnabled(), before.value(tool));
    }
    QCOMPARE(frmMain::listView(w->lvwInsertTSO()), ListView::Icon);
}

void tst_MainWindow::commandNotInThisVersionShowsOneBox_data()
{
    QTest::addColumn<QString>("id");
    // Every command has its window now; a web link whose address the site did not set answers so.
    QTest::newRow("web link without an address") << u"ID_WebHome"_s;
}

// Besides the one box, the globals stay as load left them, so the command changed no state.
void tst_MainWindow::commandNotInThisVersionShowsOneBox()
{
    QFETCH(QString, id);
    frmMain *w = openWindow(0, 0);
    w->SSActiveToolBars1_ToolClick(id);
    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, NotAvailableText);
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Information);
    QCOMPARE((*m_ui)->lastMessage().title, u"Kestrova"_s);
    QCOMPARE(gDBSListMode, QString());
    QCOMPARE(gDeleteAgain, false);
    QCOMPARE(gMainState, NotOpen);
}

void tst_MainWindow::helpMenuShowsItsDialogs_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("about") << u"ID_HelpAbout..."_s << u"BrellisEABAbout"_s;
    QTest::newRow("technical support") << u"ID_TechnicalSupport"_s << u"frmTechSupport"_s;
}

// The handler answers Accepted only when the dialog is visible as it runs, and dialogsShown must
// name exactly that one dialog.
void tst_MainWindow::helpMenuShowsItsDialogs()
{
    QFETCH(QString, id);
    QFETCH(QString, dialog);
    frmMain *w = openWindow(0, 0);
    (*m_ui)->dialog([](QDialog &shown) { return shown.isVisible() ? int(QDialog::Accepted) : int(QDialog::Rejected); });
    // trigger() fires the action as a menu click would.
    w->tool(id)->trigger();
    QCOMPARE((*m_ui)->dialogsShown, QStringList{dialog});
    QVERIFY((*m_ui)->messages.isEmpty());
}

// ---- Scenario deletion, definition deletion, views -------------------------------------------------

void tst_MainWindow::deleteAnsweredNoLeavesToolStates_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("question");
    // gTSOName is set to "Big Run" below, yet the question reads "big run", so the name appears
    // lower-cased.
    QTest::newRow("insert tab") << 0 << u"Do you really want to delete the selected Insert Data Scenario: big run?"_s;
    QTest::newRow("delete tab") << 1 << u"Do you really want to delete the selected Delete Data Scenario: big run?"_s;
}

// One item per list; choosing the tab and clicking its item makes the scenario current. The target
// state is then changed without a refresh, so if answering No refreshed the tools, Connect and
// Disconnect would flip; the item must also still be in the list.
void tst_MainWindow::deleteAnsweredNoLeavesToolStates()
{
    QFETCH(int, tab);
    QFETCH(QString, question);
    frmMain *w = openWindow(1, 1);
    w->vstTSOList()->setCurrentIndex(tab);
    QTreeWidget *list = tab == 0 ? w->lvwInsertTSO() : w->lvwDeleteTSO();
    // Clicks the centre of the first item's rectangle in viewport coordinates, as a user click
    // would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(gMainState, OpenWithTSO);
    gTSOName = u"Big Run"_s;
    // A refresh after the answer would flip the connect tools.
    gTargetState = u"C"_s;
    (*m_ui)->clearRecord();

    (*m_ui)->answer(MsgAnswer::No);
    w->tool(u"ID_Delete"_s)->trigger();

    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, question);
    QCOMPARE((*m_ui)->lastMessage().buttons, MsgButtons::YesNo);
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::None);
    QCOMPARE((*m_ui)->lastMessage().title, u"Kestrova"_s);
    QVERIFY(w->tool(u"ID_DBSConnect"_s)->isEnabled());
    QVERIFY(!w->tool(u"ID_DBSDisconnect"_s)->isEnabled());
    QCOMPARE(list->topLevelItemCount(), 1);
}

// The callback plays the definition list: it records gDBSListMode, clears gDeleteAgain and sets it
// again for the first two calls. Trace: call 1 sets it and the loop repeats, call 2 the same, call
// 3 leaves it false and the loop stops, so shown is 3 and the mode was "Delete" before each call.
void tst_MainWindow::definitionDeleteRepeatsWhileDeleteAgain()
{
    // The list clears the flag when it loads and sets it again after each deletion; the user
    // deletes two definitions and then leaves the list.
    int shown = 0;
    QStringList modes;
    mainCommands::repeatDefinitionDeletes([&] {
        ++shown;
        modes << gDBSListMode;
        gDeleteAgain = false;
        if (shown <= 2) {
            gDeleteAgain = true;
        }
    });
    QCOMPARE(shown, 3);
    QCOMPARE(modes, (QStringList{u"Delete"_s, u"Delete"_s, u"Delete"_s}));
    QCOMPARE(gDeleteAgain, false);
}

void tst_MainWindow::viewButtonsChangeBothLists_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<ListView>("view");
    QTest::newRow("small icons") << u"ID_btnSmallIcon"_s << ListView::SmallIcon;
    QTest::newRow("list") << u"ID_btnList"_s << ListView::List;
    QTest::newRow("large icons") << u"ID_btnIcon"_s << ListView::Icon;
}

// Both lists start in Report view and the delete list sits on the hidden tab; one view button must
// change both, and leaving Report hides the header even on the list that is not on screen.
void tst_MainWindow::viewButtonsChangeBothLists()
{
    QFETCH(QString, id);
    QFETCH(ListView, view);
    frmMain *w = openWindow(1, 1);
    frmMain::setListView(w->lvwInsertTSO(), ListView::Report);
    frmMain::setListView(w->lvwDeleteTSO(), ListView::Report);
    QVERIFY(!w->lvwDeleteTSO()->isVisible()); // the delete tab is hidden

    w->tool(id)->trigger();

    QCOMPARE(frmMain::listView(w->lvwInsertTSO()), view);
    QCOMPARE(frmMain::listView(w->lvwDeleteTSO()), view);
    QVERIFY(w->lvwDeleteTSO()->isHeaderHidden());
    QVERIFY((*m_ui)->messages.isEmpty());
}

// ---- Scenario lists and tabs ---------------------------------------------------------------------

void tst_MainWindow::listClickMakesTheScenarioCurrent()
{
    // Sets the definition globals and a rule id of 9 before the click. Clicking the second item
    // must make it current: name "Insert 2", directory gDBSDirectory + "/" + name + ".tso" giving
    // "/data/Sales.dbs/Insert 2.tso", id 2 from openWindow, type "I" from the insert list, and the
    // rule id reset to 0.
    frmMain *w = openWindow(2, 0);
    gDBSId = 4;
    gDBSDirectory = u"/data/Sales.dbs"_s;
    gMainState = OpenNoTSO;
    gTTRId = 9;
    w->RefreshToolStates();
    QTreeWidget *list = w->lvwInsertTSO();
    QTreeWidgetItem *second = list->topLevelItem(1);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(second).center());

    QCOMPARE(gTSOName, u"Insert 2"_s);
    QCOMPARE(gTSODirectory, u"/data/Sales.dbs/Insert 2.tso"_s);
    QCOMPARE(gTSOId, 2L);
    QCOMPARE(gTSOType, u"I"_s);
    QCOMPARE(gTTRId, 0L);
    QCOMPARE(gMainState, OpenWithTSO);
    QVERIFY(second->isSelected());
    QVERIFY(w->tool(u"ID_GenData"_s)->isEnabled());
    QVERIFY(w->tool(ForeignKeys)->isEnabled());
}

// The first click makes the item current; the second click on the same item must not load it
// again, so the ids set in between survive.
void tst_MainWindow::clickOnTheCurrentScenarioKeepsIt()
{
    frmMain *w = openWindow(1, 0);
    gMainState = OpenNoTSO;
    w->RefreshToolStates();
    QTreeWidget *list = w->lvwInsertTSO();
    const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    gTSOId = 77; // what the scenario had when it was made current
    gTTRId = 5;  // a rule chosen since

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);

    QCOMPARE(gTSOId, 77L);
    QCOMPARE(gTTRId, 5L);
    QCOMPARE(gMainState, OpenWithTSO);
}

void tst_MainWindow::tabSwitch_data()
{
    QTest::addColumn<long>("dbsId");
    QTest::addColumn<int>("deleteItems");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("scenarioTools");
    QTest::addColumn<QString>("type");
    // gDBSId decides the state on an empty delete tab: 3 gives OpenNoTSO and 0 gives NotOpen,
    // while gTSOType stays "I"; a delete tab with an item makes it current as type "D".
    QTest::newRow("empty delete tab, definition open") << 3L << 0 << OpenNoTSO << false << u"I"_s;
    QTest::newRow("empty delete tab, nothing open") << 0L << 0 << NotOpen << false << u"I"_s;
    QTest::newRow("delete tab with a scenario") << 3L << 1 << OpenWithTSO << true << u"D"_s;
}

// The insert item is made current by calling the click handler directly, then the tab is switched
// with signals on so the tab handler runs. Foreign keys are off on tab 1 in every row. Returning
// to tab 0 must restore a current insert scenario, even in the row where gDBSId is 0.
void tst_MainWindow::tabSwitch()
{
    QFETCH(long, dbsId);
    QFETCH(int, deleteItems);
    QFETCH(QString, state);
    QFETCH(bool, scenarioTools);
    QFETCH(QString, type);
    frmMain *w = openWindow(1, deleteItems);
    gDBSId = dbsId;
    w->lvwInsertTSO()->setCurrentItem(w->lvwInsertTSO()->topLevelItem(0));
    w->lvwInsertTSO_Click();
    QCOMPARE(gTSOType, u"I"_s);

    w->vstTSOList()->setCurrentIndex(1);

    QCOMPARE(gMainState, state);
    QCOMPARE(gTSOType, type);
    for (const QString &id : ScenarioTools) {
        QCOMPARE(w->tool(id)->isEnabled(), scenarioTools);
    }
    QVERIFY(!w->tool(ForeignKeys)->isEnabled());

    w->vstTSOList()->setCurrentIndex(0);
    QCOMPARE(gMainState, OpenWithTSO);
    QCOMPARE(gTSOType, u"I"_s);
    QVERIFY(w->tool(ForeignKeys)->isEnabled());
}

// ---- Connection, web links, failures, help -------------------------------------------------------

void tst_MainWindow::disconnectOnAClosedConnectionIsHarmless()
{
    // Disconnect is sent twice; neither call may show a message, and both leave the target
    // disconnected with the tools and panel to match.
    frmMain *w = openWindow(0, 0);
    gMainState = OpenNoTSO;
    gTargetState = u"C"_s;
    gDataAccess = u"A"_s; // no connection object at all
    w->SSActiveToolBars1_ToolClick(u"ID_DBSDisconnect"_s);
    w->SSActiveToolBars1_ToolClick(u"ID_DBSDisconnect"_s);

    QVERIFY((*m_ui)->messages.isEmpty());
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(w->sbStatusBarPanel(1)->text(), u"Target Database: Disconnected"_s);
    QVERIFY(w->tool(u"ID_DBSConnect"_s)->isEnabled());
    QVERIFY(!w->tool(u"ID_DBSDisconnect"_s)->isEnabled());
}

// Opens a real database file in the temporary directory as the target; the raw pointer is only
// used to check it is open before the disconnect, since afterwards gDAODatabase is empty.
void tst_MainWindow::disconnectClosesTheOpenTarget()
{
    frmMain *w = openWindow(0, 0);
    gDAODatabase = db::Database::createFile(m_dir.filePath(u"target.db"_s));
    db::Database *target = gDAODatabase.get();
    QVERIFY(target->isOpen());
    gDataAccess = u"D"_s;
    gTargetState = u"C"_s;
    gMainState = OpenNoTSO;
    w->RefreshToolStates();
    QCOMPARE(w->sbStatusBarPanel(1)->text(), u"Target Database: Connected"_s);

    w->SSActiveToolBars1_ToolClick(u"ID_DBSDisconnect"_s);

    QVERIFY(!gDAODatabase);
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(w->sbStatusBarPanel(1)->text(), u"Target Database: Disconnected"_s);
    QVERIFY(w->tool(u"ID_DBSConnect"_s)->isEnabled());
}

// The INI has only REPOSITORY, so no home page address is set and nothing reaches the opener.
void tst_MainWindow::webLinkWithoutAddressIsNotAvailable()
{
    frmMain *w = openWindow(0, 0);
    writeIni(u"REPOSITORY=/nowhere\n"_s);
    w->SSActiveToolBars1_ToolClick(u"ID_WebHome"_s);
    QVERIFY(m_opener->opened.isEmpty());
    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, NotAvailableText);
}

// With both addresses set, the two links open in click order.
void tst_MainWindow::webLinkOpensTheSetAddress()
{
    frmMain *w = openWindow(0, 0);
    writeIni(u"WEB_HOME=https://www.example.org/brellis\nWEB_KESTROVA=https://www.example.org/kestrova\n"_s);
    w->SSActiveToolBars1_ToolClick(u"ID_WebHome"_s);
    w->SSActiveToolBars1_ToolClick(u"ID_WebKV"_s);
    QCOMPARE(m_opener->opened,
             (QStringList{u"https://www.example.org/brellis"_s, u"https://www.example.org/kestrova"_s}));
    QVERIFY((*m_ui)->messages.isEmpty());
}

// Uses the fixture's repository and its own ScriptedUi, and skips when the fixture is unavailable.
// WEB_HOME is appended so the command gets past its address check to the opener, which throws. The
// repository is opened beforehand to stand for a half-done command; afterwards it must be closed
// or gone, the program not ended and the window still shown.
void tst_MainWindow::failingCommandShowsErrorAndKeepsRunning()
{
    test::RepositoryFixture fixture;
    if (!fixture.isValid()) {
        QSKIP("no repository fixture");
    }
    ScriptedUi &boxes = fixture.ui();
    QFile ini(fixture.iniFile());
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("\nWEB_HOME=https://www.example.org/brellis\n");
    ini.close();
    // Loads directly rather than through openWindow, whose record clearing works on m_ui rather
    // than the fixture's ScriptedUi.
    frmMain *w = frmMain::load();
    w->show();
    OpenRepository(); // left open by a command that failed half way
    QVERIFY(gRepository);
    // The previous opener is put back right after the click, before any check can return early and
    // leave the failing one installed.
    auto previous = DocumentOpener::install(std::make_unique<FailingOpener>());
    boxes.clearRecord();

    w->SSActiveToolBars1_ToolClick(u"ID_WebHome"_s);

    DocumentOpener::install(std::move(previous));
    QCOMPARE(boxes.messages.size(), 1);
    // The caption "Brellis EAB on the Web..." appears with one full stop in place of its ellipsis,
    // followed by three carriage returns and the error line.
    QCOMPARE(boxes.lastMessage().text, u"Unexpected error occurred running the command Brellis EAB on the Web."
                                       "\r\r\rError: 5 Invalid procedure call or argument"_s);
    QCOMPARE(boxes.lastMessage().title, u"Kestrova"_s);
    QVERIFY(!boxes.endedWith.has_value());
    QVERIFY(!gRepository || !gRepository->isOpen());
    QVERIFY(w->isVisible());
}

// The help file path points into a directory that does not exist, so nothing is opened and one
// message names the file.
void tst_MainWindow::helpWithoutHelpFileSaysSo()
{
    frmMain *w = openWindow(0, 0);
    gHelpFile = m_dir.filePath(u"missing/Kestrova.chm"_s);
    w->tool(u"ID_HelpContents..."_s)->trigger();
    QVERIFY(m_opener->opened.isEmpty());
    QCOMPARE((*m_ui)->messages.size(), 1);
    QVERIFY((*m_ui)->lastMessage().text.startsWith(u"Cannot find the help file: "_s));
    QVERIFY((*m_ui)->lastMessage().text.contains(u"Kestrova.chm"_s));
}

// An empty file is enough for the help file to count as present; Contents and Using Help each open
// it once, giving two entries.
void tst_MainWindow::helpOpensTheHelpFile()
{
    frmMain *w = openWindow(0, 0);
    gHelpFile = m_dir.filePath(u"Kestrova.chm"_s);
    QFile help(gHelpFile);
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();

    w->tool(u"ID_HelpContents..."_s)->trigger();
    w->tool(u"ID_HelpUsingHelp..."_s)->trigger();
    w->ShowHelp(2); // any other command only sets the help file

    QCOMPARE(m_opener->opened, (QStringList{gHelpFile, gHelpFile}));
    QVERIFY((*m_ui)->messages.isEmpty());
}

void tst_MainWindow::altWithAMenuLetterOpensThatMenu_data()
{
    // The key is stored as int for the data table. Alt+L chooses the "De&lete Data" tab instead of
    // a menu, so no popup opens.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu"); // empty: a tab is chosen instead
    QTest::addColumn<int>("tab");
    QTest::newRow("Alt+B") << int(Qt::Key_B) << u"Data&base"_s << 0;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << u"&Scenario"_s << 0;
    QTest::newRow("Alt+D") << int(Qt::Key_D) << u"&Data"_s << 0;
    QTest::newRow("Alt+T") << int(Qt::Key_T) << u"&Tools"_s << 0;
    QTest::newRow("Alt+H") << int(Qt::Key_H) << u"&Help"_s << 0;
    QTest::newRow("Alt+L") << int(Qt::Key_L) << QString() << 1;
}

// The window is activated and waited for so the key press reaches it. The popup is closed
// afterwards so it cannot linger into the next row.
void tst_MainWindow::altWithAMenuLetterOpensThatMenu()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    QFETCH(int, tab);
    frmMain *w = openWindow(1, 1);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(w->vstTSOList()->currentIndex(), tab);
    auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(open != nullptr ? open->title() : QString(), menu);
    if (open != nullptr) {
        open->close();
    }
}

// The five menus are found by object name, the Shapewell submenu through its tool id.
void tst_MainWindow::eachLetterOfAMenuChoosesOneCommand_data()
{
    QTest::addColumn<QString>("menu");
    for (const QString &menu :
         {u"mnuDatabase"_s, u"mnuScenario"_s, u"mnuData"_s, u"mnuTools"_s, u"mnuHelp"_s, u"ID_Shapewell"_s}) {
        QTest::newRow(qPrintable(menu)) << menu;
    }
}

// "&&" shows a literal ampersand and is dropped before looking for the marker; the letter after
// "&" is lower-cased, so "Data&base" files under 'b'. Entries with no marker or a marker at the
// end are skipped. Each letter must belong to one entry, and a failure lists the clashing captions
// joined with " / ".
void tst_MainWindow::eachLetterOfAMenuChoosesOneCommand()
{
    QFETCH(QString, menu);
    frmMain *w = openWindow(1, 1);
    const QMenu *shown =
        menu.startsWith(u"ID_"_s) ? w->tool(menu)->menu() : w->findChild<QMenu *>(menu, Qt::FindChildrenRecursively);
    QVERIFY(shown != nullptr);
    // A letter that two entries share only moves between them: the user's key runs neither.
    QMap<QChar, QStringList> entries;
    for (const QAction *action : shown->actions()) {
        const QString text = QString(action->text()).replace(u"&&"_s, QString());
        const qsizetype at = text.indexOf(u'&');
        if (at >= 0 && at + 1 < text.size()) {
            entries[text.at(at + 1).toLower()] << action->text();
        }
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        QVERIFY2(it->size() == 1, qPrintable(it->join(u" / "_s)));
    }
}

// With no window loaded, each event must run without creating one: selectFirstScenario returns
// false, the tab value is still kept, and no definition is reported as shown.
void tst_MainWindow::workWithoutTheMainWindowOpensNone()
{
    QCOMPARE(frmMain::instance(), nullptr);
    windows().definitionOpened(u"Sales"_s, u"Orders"_s, u"Model"_s);
    windows().definitionDescribed(u"Sales"_s, u"Orders"_s);
    windows().modelShown(u"Model"_s);
    windows().scenarioListed(0, u"Weekly"_s, 1, QDateTime::currentDateTime(), true);
    windows().scenarioRenamed(1, u"Daily"_s);
    QVERIFY(!windows().selectFirstScenario());
    windows().refreshToolStates();
    windows().definitionClosed();
    // The tab still decides the type of a scenario made without windows.
    windows().setScenarioTab(1);
    QCOMPARE(windows().scenarioTab(), 1);
    windows().setScenarioTab(0);
    QVERIFY(!windows().shownDefinition());
    QVERIFY(!frmMain::isLoaded());
}

// With the window loaded, the events fill its labels. Ampersands and markup must show literally:
// the model label uses plain text, so "<i>Model</i>" is not rendered italic. shownDefinition
// reports the same name and description.
void tst_MainWindow::otherWindowsShowTheDefinitionThroughItsEvents()
{
    frmMain *main = frmMain::load();
    QCOMPARE(frmMain::instance(), main);
    windows().definitionDescribed(u"Sales"_s, u"Orders & <b>more</b>"_s);
    windows().modelShown(u"<i>Model</i>"_s);
    QCOMPARE(main->lblDBNameVal()->text(), u"Sales"_s);
    QCOMPARE(main->lblDBDescriptionVal()->text(), u"Orders & <b>more</b>"_s);
    QCOMPARE(main->lblModelVal()->text(), u"<i>Model</i>"_s);
    QCOMPARE(main->lblModelVal()->textFormat(), Qt::PlainText);
    const std::optional<ShownDefinition> shown = windows().shownDefinition();
    QVERIFY(shown);
    QCOMPARE(shown->name, u"Sales"_s);
    QCOMPARE(shown->description, u"Orders & <b>more</b>"_s);
}

// QTEST_MAIN creates a full application object, which the widgets tested here need.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
