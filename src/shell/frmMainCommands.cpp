
#include "definitions/DatabaseConnections.h"
#include "definitions/DefinitionCreation.h"
#include "definitions/DefinitionLifecycle.h"
#include "definitions/frmDatabaseOpen.h"
#include "importers/frmCompanionFile.h"
#include "importers/frmNewCOOLGen.h"
#include "options/frmOptions.h"
#include "platform/Process.h"
#include "platform/UiService.h"
#include "scenarios/frmTSOSelectTables.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "schema/frmDBSMaintenance.h"
#include "schema/frmVersionControl.h"
#include "schema/modReports.h"
#include "shell/BrellisEABAbout.h"
#include "shell/frmMain.h"
#include "shell/frmQuestion.h"
#include "shell/frmTechSupport.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"
#include "tools/frmDatabaseTree.h"
#include "tools/frmLoadTable.h"
#include "tools/frmSQLBuilder.h"
#include "tools/frmTableStatistics.h"
#include "tools/frmViewData.h"
#include "valuesources/frmCNVMaintenance.h"
#include "valuesources/frmVLEMaintenance.h"

#include <QHash>

namespace kestrova::mainCommands
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

//! Opens the web address held in a setting; the setting is empty unless the site sets it.
bool openWebLink(const QString &settingKey)
{
    const QString address = IniSetting(settingKey).trimmed();
    if (address.isEmpty()) {
        modRefreshForms::ShowNotAvailable();
        return true;
    }
    DocumentOpener &opener = DocumentOpener::instance();
    opener.target = address;
    opener.open();
    return true;
}

template <typename Dialog> bool showModal(frmMain &main)
{
    Dialog dialog(&main);
    ui().execDialog(dialog);
    return true;
}

template <importFiles::CompanionKind kind> bool showCompanionImport(frmMain &main)
{
    frmCompanionFile dialog(kind, &main);
    ui().execDialog(dialog);
    return true;
}

bool showSQLBuilder(frmMain &main)
{
    gSQLBuilderRole = u"Target"_s;
    gSQLBuilderCaller.clear();
    frmSQLBuilder builder(nullptr, &main);
    ui().execDialog(builder);
    return true;
}

bool showViewData(frmMain &main)
{
    gViewDataMode = u"Target"_s;
    frmViewData viewer(&main);
    ui().execDialog(viewer);
    return true;
}

bool setView(frmMain &main, ListView view)
{
    frmMain::setListView(main.lvwInsertTSO(), view);
    frmMain::setListView(main.lvwDeleteTSO(), view);
    return true;
}

QVector<Tool> buildTools()
{
    // Compared in this order; the first exact match runs.
    return {
        {u"ID_NewDB"_s, u"Read &New Schema from Database Connection..."_s,
         [](frmMain &) {
             gConnectionMode = u"New"_s;
             modRefreshForms::ShowDatabaseConnection();
             return true;
         }},
        {u"ID_Open"_s, u"&Open Database Schema..."_s,
         [](frmMain &main) {
             gDBSListMode = u"Open"_s;
             frmDatabaseOpen::Show(&main);
             return true;
         }},
        {u"ID_Close"_s, u"&Close Database Schema"_s,
         [](frmMain &) {
             modDatabaseMaintenance::CloseDatabaseDefinition();
             return true;
         }},
        {u"ID_Exit"_s, u"E&xit"_s,
         [](frmMain &) {
             ui().endProgram(0);
             return false;
         }},
        {u"ID_NewTS"_s, u"&New Scenario..."_s,
         [](frmMain &) {
             QString name;
             modTestScenarioMaintenance::CreateTestScenario(name, true);
             return true;
         }},
        {u"ID_TbtEdit"_s, u"&Edit Scenario..."_s,
         [](frmMain &) {
             modRefreshForms::ShowTTR();
             return true;
         }},
        {u"ID_SaveTSAs"_s, u"&Save As..."_s,
         [](frmMain &) {
             modTestScenarioMaintenance::SaveTestScenarioAs();
             return true;
         }},
        {u"ID_VersionControl"_s, u"&Version Control..."_s,
         [](frmMain &main) {
             gVersionControlMode = u"VersionControl"_s;
             return showModal<frmVersionControl>(main);
         }},
        {u"ID_btnIcon"_s, u"Icon View"_s, [](frmMain &main) { return setView(main, ListView::Icon); }},
        {u"ID_btnSmallIcon"_s, u"Small Icon View"_s, [](frmMain &main) { return setView(main, ListView::SmallIcon); }},
        {u"ID_btnList"_s, u"List View"_s, [](frmMain &main) { return setView(main, ListView::List); }},
        {u"ID_Delete"_s, u"&Delete Scenario"_s, [](frmMain &main) { return main.deleteScenario(); }},
        {u"ID_HelpContents..."_s, u"Help Contents..."_s,
         [](frmMain &main) {
             main.ShowHelp(1);
             return true;
         }},
        {u"ID_HelpUsingHelp..."_s, u"Help Using Help..."_s,
         [](frmMain &main) {
             main.ShowHelp(3);
             return true;
         }},
        {u"ID_HelpAbout..."_s, u"Help About..."_s, showModal<BrellisEABAbout>},
        {u"ID_TechnicalSupport"_s, u"Technical Support..."_s, showModal<frmTechSupport>},
        {u"ID_Options"_s, u"&Options..."_s, showModal<frmOptions>},
        {u"ID_DBTree"_s, u"&Tree View..."_s, showModal<frmDatabaseTree>},
        {u"ID_TSOSelectTables"_s, u"Select Database &Tables..."_s, showModal<frmTSOSelectTables>},
        {u"ID_GenData"_s, u"&Generate SQL..."_s,
         [](frmMain &) {
             modRefreshForms::ShowGenerateData();
             return true;
         }},
        {u"ID_ValMaint"_s, u"&Generic Values..."_s,
         [](frmMain &main) {
             gVLEMode.clear();
             gCATId = 0;
             return showModal<frmVLEMaintenance>(main);
         }},
        {u"ID_DBReport"_s, u"Database Definition &Report..."_s,
         [](frmMain &) {
             modReports::DatabaseDefinitionReport();
             return true;
         }},
        {u"ID_DBDelete"_s, u"&Delete Database Schema..."_s,
         [](frmMain &main) {
             repeatDefinitionDeletes([&main] { frmDatabaseOpen::Show(&main); });
             return true;
         }},
        {u"ID_TableStats"_s, u"Table &Statistics..."_s, showModal<frmTableStatistics>},
        {u"ID_ParentChildDiagram"_s, u"Set &Foreign Keys..."_s,
         [](frmMain &) {
             modRefreshForms::ShowParentChildDiagram();
             return true;
         }},
        {u"ID_ViewData"_s, u"Edit &Data on Target Database..."_s, showViewData},
        {u"ID_SQLBuilder"_s, u"&SQL Builder"_s, showSQLBuilder},
        {u"ID_NewCOOLGen"_s, u"Read COOL:Gen &model..."_s, showModal<frmNewCOOLGen>},
        {u"ID_DBSMerge"_s, u"Merge Database Sc&hemas..."_s,
         [](frmMain &main) {
             gVersionControlMode = u"Merge"_s;
             return showModal<frmVersionControl>(main);
         }},
        {u"ID_CONTarget"_s, u"Tar&get Database Connection..."_s,
         [](frmMain &) {
             gConnectionMode = u"Target"_s;
             modRefreshForms::ShowDatabaseConnection();
             return true;
         }},
        {u"ID_DBSNew"_s, u"&Manually create a New Database Schema..."_s,
         [](frmMain &main) {
             // A definition made by hand is filled in the schema editor at once.
             if (modDatabaseMaintenance::createDefinitionByHand()) {
                 showModal<frmDBSMaintenance>(main);
             }
             return true;
         }},
        {u"ID_DBSEdit"_s, u"&Edit Database Schema..."_s, showModal<frmDBSMaintenance>},
        {u"ID_Probewick"_s, u"Read &Probewick File..."_s, showCompanionImport<importFiles::CompanionKind::Probewick>},
        {u"ID_Tallyvane"_s, u"Read &Tallyvane File..."_s, showCompanionImport<importFiles::CompanionKind::Tallyvane>},
        {u"ID_LoadTable"_s, u"&Load Jet Table"_s, showModal<frmLoadTable>},
        {u"ID_WebHome"_s, u"Brellis EAB on the Web..."_s, [](frmMain &) { return openWebLink(u"WEB_HOME"_s); }},
        {u"ID_RepTable"_s, u"List Tables Report..."_s,
         [](frmMain &main) {
             modReports::ListTablesReport([&main] {
                 frmQuestion question(&main);
                 ui().execDialog(question);
             });
             return true;
         }},
        {u"ID_TSORename"_s, u"&Rename Scenario..."_s,
         [](frmMain &) {
             modTestScenarioMaintenance::RenameTestScenario();
             return true;
         }},
        {u"ID_CNVMaint"_s, u"&Conversion Codes..."_s,
         [](frmMain &main) {
             gCNVMode.clear();
             return showModal<frmCNVMaintenance>(main);
         }},
        {u"ID_DBSConnect"_s, u"Connect to Target Database"_s,
         [](frmMain &) {
             modDatabaseMaintenance::ConnectTargetDatabase();
             return true;
         }},
        {u"ID_DBSDisconnect"_s, u"Disconnect from Target Database"_s,
         [](frmMain &main) {
             main.disconnectTarget();
             return true;
         }},
        {u"ID_WebKV"_s, u"Kestrova on the Web..."_s, [](frmMain &) { return openWebLink(u"WEB_KESTROVA"_s); }},
        {u"ID_Shapewell"_s, u"Shapewell"_s, {}},
    };
}

} // namespace

const QVector<Tool> &tools()
{
    static const QVector<Tool> table = buildTools();
    return table;
}

const Tool *findTool(const QString &id)
{
    for (const Tool &t : tools()) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

const QVector<Bar> &menus()
{
    static const QVector<Bar> bars = {
        {u"mnuDatabase"_s, u"Data&base"_s,
         QStringList{u"ID_Shapewell"_s,
                     u"|"_s,
                     u"ID_NewDB"_s,
                     u"ID_DBSNew"_s,
                     u"|"_s,
                     u"ID_Open"_s,
                     u"ID_DBSEdit"_s,
                     u"ID_Close"_s,
                     u"ID_DBDelete"_s,
                     u"|"_s,
                     u"ID_CONTarget"_s,
                     u"ID_DBSConnect"_s,
                     u"ID_DBSDisconnect"_s,
                     u"|"_s,
                     u"ID_DBTree"_s,
                     u"ID_DBReport"_s,
                     u"ID_TableStats"_s,
                     u"|"_s,
                     u"ID_VersionControl"_s,
                     u"ID_DBSMerge"_s,
                     u"|"_s,
                     u"ID_Exit"_s}},
        {u"mnuScenario"_s, u"&Scenario"_s,
         QStringList{u"ID_NewTS"_s, u"ID_TbtEdit"_s, u"ID_ParentChildDiagram"_s, u"ID_SaveTSAs"_s, u"ID_TSORename"_s,
                     u"ID_Delete"_s, u"|"_s, u"ID_TSOSelectTables"_s}},
        {u"mnuData"_s, u"&Data"_s,
         QStringList{u"ID_GenData"_s, u"ID_ViewData"_s, u"ID_SQLBuilder"_s, u"|"_s, u"ID_LoadTable"_s}},
        {u"mnuTools"_s, u"&Tools"_s, QStringList{u"ID_Options"_s, u"|"_s, u"ID_ValMaint"_s, u"ID_CNVMaint"_s}},
        {u"mnuHelp"_s, u"&Help"_s,
         QStringList{u"ID_HelpContents..."_s, u"ID_HelpUsingHelp..."_s, u"|"_s, u"ID_TechnicalSupport"_s,
                     u"ID_WebHome"_s, u"ID_WebKV"_s, u"|"_s, u"ID_HelpAbout..."_s}},
    };
    return bars;
}

const QVector<Bar> &subMenus()
{
    static const QVector<Bar> bars = {
        {u"ID_Shapewell"_s, u"Shapewell"_s,
         QStringList{u"ID_NewCOOLGen"_s, u"ID_Probewick"_s, u"ID_Tallyvane"_s, u"|"_s, u"ID_RepTable"_s}},
    };
    return bars;
}

const QVector<Bar> &toolBars()
{
    static const QVector<Bar> bars = {
        {u"tbrScenario"_s, u"Scenario"_s,
         QStringList{u"ID_NewTS"_s, u"ID_TbtEdit"_s, u"ID_ParentChildDiagram"_s, u"ID_Delete"_s, u"|"_s,
                     u"ID_GenData"_s, u"ID_ViewData"_s, u"ID_SQLBuilder"_s, u"|"_s, u"ID_ValMaint"_s, u"|"_s,
                     u"ID_btnIcon"_s, u"ID_btnList"_s, u"ID_btnSmallIcon"_s}},
        {u"tbrDatabase"_s, u"Database"_s,
         QStringList{u"ID_NewDB"_s, u"ID_NewCOOLGen"_s, u"ID_Open"_s, u"ID_DBTree"_s, u"ID_DBReport"_s, u"ID_Close"_s,
                     u"|"_s, u"ID_CONTarget"_s, u"ID_DBSConnect"_s, u"ID_DBSDisconnect"_s}},
        {u"tbrExit"_s, u"Exit"_s, QStringList{u"ID_Exit"_s}},
    };
    return bars;
}

void repeatDefinitionDeletes(const std::function<void()> &showList)
{
    gDBSListMode = u"Delete"_s;
    gDeleteAgain = true;
    // The list clears gDeleteAgain when it loads and sets it again after each deletion.
    while (gDeleteAgain) {
        showList();
    }
}

} // namespace kestrova::mainCommands
