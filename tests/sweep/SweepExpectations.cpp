#include "SweepExpectations.h"

namespace kestrova::test
{

using namespace Qt::StringLiterals;

namespace
{

//! The first lines of the connect routines' messages: a connection of the caller's own, and the
//! shared one with the connection string it was given (its password masked).
const QString OwnConnection = u"Unexpected error occurred connecting to database."_s;
QString sharedConnection(const QString &connectString)
{
    return u"Unexpected error occurred connecting to database: "_s + connectString;
}

//! The refusals of the drivers the sweep's connections reach: a data source that the machine does
//! not have, the PostgreSQL driver at the closed port, and the embedded engine without a file.
const QString NoDataSource =
    u"Error: 3146 [unixODBC][Driver Manager]Data source name not found and no default driver specified (IM002)"_s;
const QString PortClosed = u"Error: 101 connection to server at \"127.0.0.1\", port <port> failed: Connection refused\n"
                           "\tIs the server running on that host and accepting TCP/IP connections? (08001)"_s;
const QString NoFileNamed = u"Error: 3024 Could not find file ''."_s;

QString refused(const QString &firstLine, const QString &refusal)
{
    return firstLine + u"\r\r\r"_s + refusal;
}

//! The connection strings the sweep connects with: the fixture's target and value source (ShopDSN,
//! which the machine does not have), the sweep's own data source and the fields as the connection
//! dialog builds them, and an Access file not yet named.
const QString ShopTarget = u"DSN=ShopDSN;UID=tester;PWD=****;DATABASE=shop"_s;
const QString ShopSource = u"DSN=ShopDSN;UID=tester;PWD=****"_s;
const QString SweepSource = u"DSN=KestrovaSweep;UID=tester;PWD=****;DATABASE=shop"_s;
const QString NoSourceNamed = u"DSN=;UID=tester;PWD=****;DATABASE="_s;
const QString NoAccessFile = u"driver={Microsoft Access Driver (*.mdb)};UID=;PWD=;DBQ="_s;

} // namespace

const QList<ExpectedError> &expectedErrors()
{
    static const QList<ExpectedError> all = {
        // View Data connects with the details typed in the connection dialog.
        {{}, u"frmDatabaseConnection/cmdViewData"_s, refused(OwnConnection, NoDataSource)},
        {{}, u"frmDatabaseConnection/cmdViewData"_s, refused(OwnConnection, PortClosed)},
        // OK of the target connection connects to what the dialog holds.
        {{}, u"frmDatabaseConnection/cmdOK"_s, refused(sharedConnection(ShopTarget), NoDataSource)},
        {{}, u"frmDatabaseConnection/cmdOK"_s, refused(sharedConnection(SweepSource), PortClosed)},
        {{}, u"frmDatabaseConnection/cmdOK"_s, refused(sharedConnection(NoSourceNamed), PortClosed)},
        // The table list of a value source's connection.
        {{}, u"frmDatabaseConnection/cmdRefresh"_s, refused(sharedConnection(ShopTarget), NoDataSource)},
        {{}, u"frmDatabaseConnection/cmdRefresh"_s, refused(sharedConnection(NoAccessFile), NoFileNamed)},
        // A value source's lists read its database in a connection of their own, beside the target.
        {{}, u"frmDatabaseConnection/cmdRefresh"_s, refused(OwnConnection, NoDataSource)},
        {{}, u"frmDatabaseConnection/cmdRefresh"_s, refused(OwnConnection, NoFileNamed)},
        // Connecting the target, at once or on opening a definition.
        {{}, u"frmMain/ID_DBSConnect"_s, refused(sharedConnection(ShopTarget), NoDataSource)},
        {{}, u"frmMain/ID_DBSConnect"_s, refused(sharedConnection(SweepSource), PortClosed)},
        {{}, u"frmDatabaseOpen/cmdOK"_s, refused(sharedConnection(ShopSource), NoDataSource)},
        {{}, u"frmDatabaseOpen/cmdOK"_s, refused(sharedConnection(NoSourceNamed), PortClosed)},
        // A run on the target database connects it first.
        {{}, u"frmGenerateData/cmdGenerateData"_s, refused(sharedConnection(ShopSource), NoDataSource)},
        {{}, u"frmGenerateData/picDB"_s, refused(sharedConnection(ShopSource), NoDataSource)},
        // The table list and the rows of a value source that reads another database.
        {{}, u"frmValueSource/cmdBrowseDB"_s, refused(sharedConnection(ShopSource), NoDataSource)},
        {{}, u"frmValueSource/cmdBrowseDB"_s, refused(OwnConnection, NoDataSource)},
        {{}, u"frmValueSource/cmdView"_s, refused(OwnConnection, NoDataSource)},
        // A name chosen from the SQL builder's lists is spelled as the connection its Run makes names
        // it, and that connection is made at the first name.
        {{}, u"frmSQLBuilder/lstTable"_s, refused(OwnConnection, NoDataSource)},
        {{}, u"frmSQLBuilder/lstTable"_s, refused(OwnConnection, PortClosed)},
    };
    return all;
}

namespace
{

const QString NoConnection = u"enabled only on a connected target, and no connection of the sweep connects"_s;
const QString NoFile = u"enabled once a file is chosen, and the sweep's file choosers choose none"_s;
const QString NotYet = u"not reached by the sweep yet"_s;
const QString NoColumn = u"enabled only on a column rule"_s;
const QString Flag = u"shows a flag of the column, which the schema editor sets; never enabled"_s;
const QString OnTheButton = u"hidden: its picture shows on the button beside it"_s;
const QString InsertOnly = u"the column panel is for insert scenarios"_s;
const QString WhereClause = u"the where clause is for delete scenarios"_s;

} // namespace

const QList<Unreached> &unreachedControls()
{
    static const QList<Unreached> all = {
        {{}, u"frmOptions/cmdBrowseOutExcel"_s, u"hidden by the dialog's design"_s},
        {{}, u"frmVLEMaintenance/cmdDependsOn"_s, u"hidden by the dialog's design"_s},
        {{}, u"frmVLEMaintenance/cmdClearDependency"_s, u"hidden by the dialog's design"_s},
        {{}, u"frmNewCOOLGen/cmdOK"_s, NoFile},
        {{}, u"frmProbewick/cmdOK"_s, NoFile},
        {{}, u"frmTallyvane/cmdOK"_s, NoFile},
        {{}, u"frmViewData/optTable"_s, NoConnection},
        {{}, u"frmViewData/cmdRun"_s, NoConnection},
        {{}, u"frmViewData/chkAddNew"_s, NoConnection},
        {{}, u"frmViewData/chkDelete"_s, NoConnection},
        {{}, u"frmViewData/chkUpdate"_s, NoConnection},
        {{}, u"frmVersionControl/cmdUpdate"_s, u"enabled once a second definition is chosen as the target"_s},
        {u"no definition"_s, u"frmDatabaseConnection/cmdViewData"_s, u"shown for the target connection only"_s},
        {u"no definition"_s, u"frmVLEMaintenance/cmdCancel"_s, u"enabled only when a value source chooses"_s},
        {u"no definition"_s, u"frmCNVMaintenance/cmdCancel"_s, u"enabled only when a value source chooses"_s},
        {u"no definition"_s, u"frmDatabaseConnection/cmdRefresh"_s, u"shown for a value source's connection only"_s},
        {u"definition without tables"_s, u"frmVLEMaintenance/cmdCancel"_s,
         u"enabled only when a value source chooses"_s},
        {u"delete scenario"_s, u"frmVLEMaintenance/cmdCancel"_s, u"enabled only when a value source chooses"_s},
        {u"definition without tables"_s, u"frmCNVMaintenance/cmdCancel"_s,
         u"enabled only when a value source chooses"_s},
        {u"delete scenario"_s, u"frmCNVMaintenance/cmdCancel"_s, u"enabled only when a value source chooses"_s},
        {u"definition without tables"_s, u"frmDatabaseConnection/cmdRefresh"_s,
         u"shown for a value source's connection only"_s},
        {u"delete scenario"_s, u"frmDatabaseConnection/cmdRefresh"_s, u"shown for a value source's connection only"_s},
        {u"definition without tables"_s, u"frmDBSMaintenance/cmdSetFK"_s, u"the definition has no column"_s},
        {u"definition without tables"_s, u"frmDBSMaintenance/cmdClearFK"_s, u"the definition has no column"_s},
        {u"insert scenario, no rule"_s, u"frmVLEMaintenance/cmdCancel"_s,
         u"enabled only when a value source chooses"_s},
        {u"insert scenario, no rule"_s, u"frmCNVMaintenance/cmdCancel"_s,
         u"enabled only when a value source chooses"_s},
        {u"insert scenario, no rule"_s, u"frmDatabaseConnection/cmdRefresh"_s,
         u"shown for a value source's connection only"_s},
        {u"insert scenario, table"_s, u"frmVLEMaintenance/cmdCancel"_s, u"enabled only when a value source chooses"_s},
        {u"insert scenario, table"_s, u"frmCNVMaintenance/cmdCancel"_s, u"enabled only when a value source chooses"_s},
        {u"insert scenario, table"_s, u"frmDatabaseConnection/cmdRefresh"_s,
         u"shown for a value source's connection only"_s},
        {u"delete scenario"_s, u"frmTTR/cmdDiagram"_s, u"the dependency diagram is for insert scenarios"_s},
        {u"delete scenario"_s, u"frmTTR/picDiagram"_s, u"the dependency diagram is for insert scenarios"_s},
        {u"delete scenario"_s, u"frmTTR/cmdLoadFile"_s, u"for insert scenarios"_s},
        {u"delete scenario"_s, u"frmTTR/cmdValue"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/picValue"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optData"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/cmdValue"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/picValue"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optData"_s, NoColumn},
        {u"insert scenario, table"_s, u"frmTTR/cmdValue"_s, NoColumn},
        {u"insert scenario, table"_s, u"frmTTR/picValue"_s, NoColumn},
        {u"insert scenario, table"_s, u"frmTTR/optData"_s, NoColumn},
        {u"insert scenario, table"_s, u"frmTTR/optUnique"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optUnique"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optUnique"_s, InsertOnly},
        {u"insert scenario, table"_s, u"frmTTR/optNull"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optNull"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optNull"_s, InsertOnly},
        {u"insert scenario, table"_s, u"frmTTR/optIncluded"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optIncluded"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optIncluded"_s, InsertOnly},
        {u"insert scenario, table"_s, u"frmTTR/optFile"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optFile"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optFile"_s, InsertOnly},
        {u"insert scenario, table"_s, u"frmTTR/optExcluded"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optExcluded"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optExcluded"_s, InsertOnly},
        {u"insert scenario, table"_s, u"frmTTR/optCompUnique"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/optCompUnique"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/optCompUnique"_s, InsertOnly},
        {u"insert scenario, table"_s, u"frmTTR/cmdColEditPat"_s, NoColumn},
        {u"insert scenario, no rule"_s, u"frmTTR/cmdColEditPat"_s, NoColumn},
        {u"delete scenario"_s, u"frmTTR/cmdColEditPat"_s, InsertOnly},
        {{}, u"frmTTR/chkIdentifier"_s, Flag},
        {{}, u"frmTTR/chkOptionality"_s, Flag},
        {{}, u"frmValueSource/Picture3"_s, OnTheButton},
        {{}, u"frmValueSource/picFile"_s, OnTheButton},
        {{}, u"frmValueSource/picValue"_s, OnTheButton},
        {u"insert"_s, u"frmTTR/picSQL"_s, WhereClause},
        {u"insert"_s, u"frmTTR/cmdBuildWhere"_s, WhereClause},
        {u"insert scenario, column with a text"_s, u"frmTTR/cmdColEditPat"_s,
         u"enabled only on a date or time column, and this state's column is an integer"_s},
        {u"insert scenario, column with a text"_s, u"frmTTR/optNull"_s,
         u"enabled only on an optional column, and this state's column is mandatory"_s},
        {u"insert scenario, no rule"_s, u"frmParentChildDiagram/chkGenerate"_s,
         u"enabled once a foreign key of the rule the editor stands on shows, and the state selects no rule"_s},
        {u"insert scenario, no rule"_s, u"frmParentChildDiagram/cmdClearOne"_s,
         u"enabled once a foreign key of the rule the editor stands on shows, and the state selects no rule"_s},
        {u"insert scenario, column with a text"_s, u"frmValueSource/cmdVSDateEdPat"_s,
         u"enabled only for a date or time column, and this source's column is an integer"_s},
    };
    return all;
}

//! The windows that open with no definition, then with one, with a scenario and with an insert
//! scenario.
const QStringList NoDefinitionWindows = {u"frmMain"_s,
                                         u"BrellisEABAbout"_s,
                                         u"frmCNVMaintenance"_s,
                                         u"frmCONList"_s,
                                         u"frmConnectionString"_s,
                                         u"frmDSNList"_s,
                                         u"frmDatabaseConnection"_s,
                                         u"frmDatabaseOpen"_s,
                                         u"frmEPSelection"_s,
                                         u"frmFileControls"_s,
                                         u"frmLoadTable"_s,
                                         u"frmNewCOOLGen"_s,
                                         u"frmOptions"_s,
                                         u"frmProbewick"_s,
                                         u"frmQuestion"_s,
                                         u"frmTallyvane"_s,
                                         u"frmTechSupport"_s,
                                         u"frmUpdateEditPatterns"_s,
                                         u"frmVLEMaintenance"_s};
const QStringList DefinitionWindows =
    NoDefinitionWindows + QStringList{u"frmDBSMaintenance"_s,  u"frmDatabaseTree"_s,   u"frmSQLBuilder"_s,
                                      u"frmTableStatistics"_s, u"frmVersionControl"_s, u"frmViewData"_s};
const QStringList ScenarioWindows = DefinitionWindows + QStringList{u"frmGenerateData"_s, u"frmTABandCOLSelect"_s,
                                                                    u"frmTSOSelectTables"_s, u"frmTTR"_s};
const QStringList InsertWindows = ScenarioWindows + QStringList{u"frmCreateLoadFile"_s, u"frmParentChildDiagram"_s};

} // namespace kestrova::test
