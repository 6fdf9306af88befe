#include "shell/frmMain.h"

#include "scenarios/modTestScenarioMaintenance.h"
#include "ui_frmMain.h"

#include "shell/FormToolkit.h"

#include "platform/DatabaseSupport.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/UiService.h"
#include "shell/ShellPictures.h"
#include "shell/frmSplash.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

frmMain *s_instance = nullptr;

const QStringList &definitionTools()
{
    static const QStringList ids = {u"ID_Close"_s,    u"ID_NewTS"_s,      u"ID_VersionControl"_s, u"ID_DBTree"_s,
                                    u"ID_ViewData"_s, u"ID_SQLBuilder"_s, u"ID_DBReport"_s,       u"ID_TableStats"_s,
                                    u"ID_DBSMerge"_s, u"ID_CONTarget"_s,  u"ID_DBSEdit"_s,        u"ID_RepTable"_s};
    return ids;
}

const QStringList &scenarioTools()
{
    static const QStringList ids = {u"ID_TbtEdit"_s,         u"ID_SaveTSAs"_s, u"ID_Delete"_s,
                                    u"ID_TSOSelectTables"_s, u"ID_GenData"_s,  u"ID_ParentChildDiagram"_s,
                                    u"ID_TSORename"_s};
    return ids;
}

//! The caption as a sentence names it: without its accelerator mark and trailing dots.
QString plainCaption(const QString &caption)
{
    QString text = caption;
    text.remove(u'&');
    while (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

//! Makes the scenario of a list item the current one: the item carries the scenario's Id, and the
//! list it stands in gives its type.
void selectScenarioByName(const QTreeWidgetItem *item, bool insertList)
{
    const QVariant id = item->data(0, Qt::UserRole);
    if (id.isValid()) {
        gTSOId = static_cast<long>(id.toLongLong());
        gTSOType = insertList ? u"I"_s : u"D"_s;
    }
}

//! The item a list click works on: the selected one, else the current one, else the first.
QTreeWidgetItem *selectedItem(QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        return selected.first();
    }
    if (list->currentItem() != nullptr) {
        return list->currentItem();
    }
    return list->topLevelItem(0);
}

} // namespace

ToolStates toolStatesFor(const ToolStateInput &input)
{
    ToolStates states;
    const bool connected = input.targetState == u"C"_s;
    auto set = [&states](const QStringList &ids, bool enabled) {
        for (const QString &id : ids) {
            states.tools.insert(id, enabled);
        }
    };
    if (input.mainState == NotOpen) {
        set(definitionTools(), false);
        set(scenarioTools(), false);
        set({u"ID_DBSConnect"_s, u"ID_DBSDisconnect"_s}, false);
        states.showTargetConnected = connected;
    } else if (input.mainState == OpenNoTSO || input.mainState == OpenWithTSO) {
        const bool withScenario = input.mainState == OpenWithTSO;
        set(definitionTools(), true);
        set(scenarioTools(), withScenario);
        if (withScenario) {
            states.tools.insert(u"ID_ParentChildDiagram"_s, input.tab == 0);
        }
        states.tools.insert(u"ID_DBSConnect"_s, !connected);
        states.tools.insert(u"ID_DBSDisconnect"_s, connected);
        states.showTargetConnected = connected;
    }
    states.insertListEnabled = input.insertCount > 0;
    states.deleteListEnabled = input.deleteCount > 0;
    return states;
}

const QStringList &alwaysEnabledTools()
{
    static const QStringList ids = {u"ID_NewDB"_s,
                                    u"ID_DBSNew"_s,
                                    u"ID_Open"_s,
                                    u"ID_DBDelete"_s,
                                    u"ID_Exit"_s,
                                    u"ID_Shapewell"_s,
                                    u"ID_NewCOOLGen"_s,
                                    u"ID_Probewick"_s,
                                    u"ID_Tallyvane"_s,
                                    u"ID_Options"_s,
                                    u"ID_ValMaint"_s,
                                    u"ID_CNVMaint"_s,
                                    u"ID_LoadTable"_s,
                                    u"ID_HelpContents..."_s,
                                    u"ID_HelpUsingHelp..."_s,
                                    u"ID_TechnicalSupport"_s,
                                    u"ID_WebHome"_s,
                                    u"ID_WebKV"_s,
                                    u"ID_HelpAbout..."_s,
                                    u"ID_btnIcon"_s,
                                    u"ID_btnList"_s,
                                    u"ID_btnSmallIcon"_s};
    return ids;
}

frmMain::frmMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>())
{
    if (s_instance == nullptr) {
        s_instance = this;
    }
    ui->setupUi(this);
    buildTools();

    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(u"sbStatusBarPanel"_s + QString::number(i + 1));
    }
    ui->sbStatusBar->addWidget(m_panels[0], 1);
    ui->sbStatusBar->addPermanentWidget(m_panels[1]);
    ui->sbStatusBar->addPermanentWidget(m_panels[2]);

    for (QTreeWidget *list : {ui->lvwInsertTSO, ui->lvwDeleteTSO}) {
        setListView(list, ListView::Icon);
    }

    connectGuarded(ui->vstTSOList, &QTabWidget::currentChanged, this, &frmMain::vstTSOList_Click);
    connectGuarded(ui->lvwInsertTSO, &QTreeWidget::itemClicked, this, &frmMain::lvwInsertTSO_Click);
    connectGuarded(ui->lvwDeleteTSO, &QTreeWidget::itemClicked, this, &frmMain::lvwDeleteTSO_Click);
    connectGuarded(ui->lvwInsertTSO, &QTreeWidget::itemDoubleClicked, this, &frmMain::lvwInsertTSO_DblClick);
    connectGuarded(ui->lvwDeleteTSO, &QTreeWidget::itemDoubleClicked, this, &frmMain::lvwDeleteTSO_DblClick);

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connectGuarded(m_clock, &QTimer::timeout, this, &frmMain::tmrClock_Timer);
    tmrClock_Timer();
    m_clock->start();

    Form_Load();
}

frmMain::~frmMain()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

frmMain *frmMain::instance()
{
    return s_instance;
}

frmMain *frmMain::load()
{
    if (s_instance == nullptr) {
        new frmMain();
    }
    return s_instance;
}

bool frmMain::isLoaded()
{
    return s_instance != nullptr;
}

void frmMain::unload()
{
    delete s_instance;
}

QGroupBox *frmMain::fraDatabase() const
{
    return ui->fraDatabase;
}
QLabel *frmMain::lblDBNameVal() const
{
    return ui->lblDBNameVal;
}
QLabel *frmMain::lblDBDescriptionVal() const
{
    return ui->lblDBDescriptionVal;
}
QLabel *frmMain::lblModelVal() const
{
    return ui->lblModelVal;
}
QTabWidget *frmMain::vstTSOList() const
{
    return ui->vstTSOList;
}
QTreeWidget *frmMain::lvwInsertTSO() const
{
    return ui->lvwInsertTSO;
}
QTreeWidget *frmMain::lvwDeleteTSO() const
{
    return ui->lvwDeleteTSO;
}
QStatusBar *frmMain::sbStatusBar() const
{
    return ui->sbStatusBar;
}

QLabel *frmMain::sbStatusBarPanel(int index) const
{
    return index >= 1 && index <= 3 ? m_panels[index - 1] : nullptr;
}

QAction *frmMain::tool(const QString &id) const
{
    return m_tools.value(id, nullptr);
}

QStringList frmMain::toolIds() const
{
    return m_toolOrder;
}

void frmMain::buildTools()
{
    for (const mainCommands::Tool &t : mainCommands::tools()) {
        if (!t.run) {
            continue; // a submenu: its action is the menu's own
        }
        auto *action = new QAction(shellPictures::toolIcon(t.id), t.caption, this);
        action->setObjectName(t.id);
        connectGuarded(action, &QAction::triggered, this, [this, id = t.id] { SSActiveToolBars1_ToolClick(id); });
        m_tools.insert(t.id, action);
    }

    auto fill = [this](QWidget *bar, const QStringList &ids) {
        for (const QString &id : ids) {
            if (id == u"|"_s) {
                auto *separator = new QAction(bar);
                separator->setSeparator(true);
                bar->addAction(separator);
            } else if (QAction *action = m_tools.value(id, nullptr)) {
                bar->addAction(action);
                if (!m_toolOrder.contains(id)) {
                    m_toolOrder << id;
                }
            }
        }
    };

    for (const mainCommands::Bar &sub : mainCommands::subMenus()) {
        auto *menu = new QMenu(sub.caption, this);
        menu->menuAction()->setObjectName(sub.name);
        m_tools.insert(sub.name, menu->menuAction());
    }
    for (const mainCommands::Bar &bar : mainCommands::menus()) {
        QMenu *menu = ui->SSActiveToolBars1->addMenu(bar.caption);
        menu->setObjectName(bar.name);
        fill(menu, bar.ids);
    }
    for (const mainCommands::Bar &sub : mainCommands::subMenus()) {
        fill(m_tools.value(sub.name)->menu(), sub.ids);
    }
    for (const mainCommands::Bar &bar : mainCommands::toolBars()) {
        // The scenario toolbar has a row of its own; the database and exit toolbars share the next.
        if (bar.name == u"tbrDatabase"_s) {
            addToolBarBreak();
        }
        QToolBar *toolBar = addToolBar(bar.caption);
        toolBar->setObjectName(bar.name);
        toolBar->setIconSize(QSize(24, 24));
        fill(toolBar, bar.ids);
    }
    m_tools.value(u"ID_WebKV"_s)->setVisible(false);
}

void frmMain::Form_Load()
{
    frmSplash::closeSplash();
    gTargetState = u"D"_s;
    gMainState = NotOpen;
    RefreshToolStates();

    // The companion tools start the program with their word to import their export file.
    if (gCommandWords[2] == u"PW"_s || gCommandWords[1] == u"PW"_s) {
        modRefreshForms::ShowCompanionImport(false);
    }
    if (gCommandWords[2] == u"TV"_s || gCommandWords[1] == u"TV"_s) {
        modRefreshForms::ShowCompanionImport(true);
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    QCoreApplication::quit();
}

void frmMain::SSActiveToolBars1_ToolClick(const QString &toolId)
{
    const mainCommands::Tool *command = mainCommands::findTool(toolId);
    if (command == nullptr || !command->run) {
        return;
    }
    bool refresh = true;
    // A failed command leaves the program running and the repository closed.
    runShowingErrors(
        u"Unexpected error occurred running the command "_s + plainCaption(command->caption) + u"."_s,
        [&] { refresh = command->run(*this); }, [] { CloseRepository(); });
    if (refresh) {
        RefreshToolStates();
    }
}

void frmMain::RefreshToolStates()
{
    const ToolStateInput input{gMainState, ui->vstTSOList->currentIndex(), gTargetState,
                               ui->lvwInsertTSO->topLevelItemCount(), ui->lvwDeleteTSO->topLevelItemCount()};
    applyToolStates(toolStatesFor(input));
}

void frmMain::applyToolStates(const ToolStates &states)
{
    for (auto it = states.tools.cbegin(); it != states.tools.cend(); ++it) {
        if (QAction *action = m_tools.value(it.key(), nullptr)) {
            action->setEnabled(it.value());
        }
    }
    ui->lvwInsertTSO->setEnabled(states.insertListEnabled);
    ui->lvwDeleteTSO->setEnabled(states.deleteListEnabled);
    if (states.showTargetConnected) {
        showTargetState(*states.showTargetConnected);
    }
}

void frmMain::showTargetState(bool connected)
{
    m_panels[0]->setText(connected ? u"Target Database: Connected"_s : u"Target Database: Disconnected"_s);
}

void frmMain::lvwInsertTSO_Click()
{
    listClick(ui->lvwInsertTSO, true);
}

void frmMain::lvwDeleteTSO_Click()
{
    listClick(ui->lvwDeleteTSO, false);
}

void frmMain::listClick(QTreeWidget *list, bool insertList)
{
    QTreeWidgetItem *item = selectedItem(list);
    if (item == nullptr) {
        return;
    }
    if (item->text(0) != gTSOName) {
        gTSOName = item->text(0);
        gTSODirectory = gDBSDirectory + u"/"_s + gTSOName + u".tso"_s;
        selectScenarioByName(item, insertList);
        if (insertList) {
            gTTRId = 0;
        }
    }
    gMainState = OpenWithTSO;
    RefreshToolStates();
    list->setCurrentItem(item);
    item->setSelected(true);
}

void frmMain::lvwInsertTSO_DblClick()
{
    lvwInsertTSO_Click();
    modRefreshForms::ShowTTR();
}

void frmMain::lvwDeleteTSO_DblClick()
{
    lvwDeleteTSO_Click();
    modRefreshForms::ShowTTR();
}

void frmMain::vstTSOList_Click()
{
    const bool insertTab = ui->vstTSOList->currentIndex() == 0;
    QTreeWidget *list = insertTab ? ui->lvwInsertTSO : ui->lvwDeleteTSO;
    if (list->topLevelItemCount() > 0) {
        listClick(list, insertTab);
    } else {
        gMainState = gDBSId < 1 ? NotOpen : OpenNoTSO;
    }
    RefreshToolStates();
}

bool frmMain::deleteScenario()
{
    const bool insertTab = ui->vstTSOList->currentIndex() == 0;
    const QString question = (insertTab ? u"Do you really want to delete the selected Insert Data Scenario: "_s
                                        : u"Do you really want to delete the selected Delete Data Scenario: "_s) +
                             gTSOName.toLower() + u"?"_s;
    if (kestrova::ui().msgBox(question, MsgButtons::YesNo, MsgIcon::None, u"Kestrova"_s) != MsgAnswer::Yes) {
        return false;
    }
    QTreeWidget *list = insertTab ? ui->lvwInsertTSO : ui->lvwDeleteTSO;
    {
        RepositoryScope repository;
        modTestScenarioMaintenance::DeleteTestScenario();
        if (QTreeWidgetItem *item = selectedItem(list)) {
            delete list->takeTopLevelItem(list->indexOfTopLevelItem(item));
        }
    }
    // No scenario is current now: the list must not show the next one as if it were.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    return true;
}

void frmMain::disconnectTarget()
{
    gTargetState = u"D"_s;
    // What is in use may have been opened in the target's place with the other protocol.
    db::closeQuietly(gADOConnection);
    db::closeQuietly(gDAODatabase);
    showTargetState(false);
    if (QAction *connectTool = tool(u"ID_DBSConnect"_s)) {
        connectTool->setEnabled(true);
    }
    if (QAction *disconnectTool = tool(u"ID_DBSDisconnect"_s)) {
        disconnectTool->setEnabled(false);
    }
}

void frmMain::ShowHelp(int command)
{
    if (command != 1 && command != 3) {
        return;
    }
    // There is no separate help on using help here: both commands open the help file.
    if (gHelpFile.isEmpty() || !QFileInfo::exists(gHelpFile)) {
        kestrova::ui().msgBox(u"Cannot find the help file: "_s + QDir::toNativeSeparators(gHelpFile), MsgButtons::OK,
                              MsgIcon::Exclamation, u"Kestrova"_s);
        return;
    }
    DocumentOpener &opener = DocumentOpener::instance();
    opener.target = gHelpFile;
    if (!opener.open()) {
        kestrova::ui().msgBox(u"The help file could not be opened: "_s + QDir::toNativeSeparators(gHelpFile),
                              MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
    }
}

void frmMain::tmrClock_Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[1]->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat));
    m_panels[2]->setText(QLocale::system().toString(now.time(), QLocale::ShortFormat));
}

QTreeWidgetItem *frmMain::addScenarioItem(QTreeWidget *list, const QString &name, long id,
                                          const QDateTime &lastModified)
{
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, name);
    item->setData(0, Qt::UserRole, static_cast<qlonglong>(id));
    item->setIcon(0, shellPictures::scenarioIcon());
    if (lastModified.isValid()) {
        item->setText(1, QLocale::system().toString(lastModified, QLocale::ShortFormat));
    }
    return item;
}

ListView frmMain::listView(const QTreeWidget *list)
{
    return static_cast<ListView>(list->property("view").toInt());
}

void frmMain::setListView(QTreeWidget *list, ListView view)
{
    list->setProperty("view", static_cast<int>(view));
    const bool report = view == ListView::Report;
    list->setHeaderHidden(!report);
    list->setColumnHidden(1, !report);
    list->setIconSize(view == ListView::Icon ? QSize(32, 32) : QSize(16, 16));
    list->setAlternatingRowColors(view == ListView::List);
}

void modRefreshForms::ShowMainWindow()
{
    frmMain::load()->show();
}

} // namespace kestrova
