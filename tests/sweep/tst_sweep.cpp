// Every control of every window pressed, in the states that change what the controls do: the
// program must live through each, show no unexpected error that the state does not expect, reach
// every window the state names and every control of them, give each control a letter of its own,
// and leave its databases sound. In the states that answer a question Yes, what Yes deleted is
// gone and nothing else. Each state is swept in a process of its own (this program started again
// with --sweep), so that a crash names its state, and the last step the child wrote names the
// window and the control.

#include "Golden.h"
#include "ScenarioFixture.h"
#include "SweepExpectations.h"
#include "Sweeper.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/DefinitionLifecycle.h"
#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "shell/FormToolkit.h"
#include "shell/KestrovaApplication.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
//! A step that takes longer than this is a hang.
constexpr qint64 HangMs = 60000;

//! What a question answered Yes is to change, checked on the rows of the repository.
enum class YesEffect {
    None,           //!< no question is answered Yes
    Definition,     //!< the definition and everything of it gone
    Scenario,       //!< the scenario and everything of it gone
    ForeignKeys,    //!< the scenario's dependencies gone; its rules may change
    OneForeignKey,  //!< one dependency of the rule (ids: rule) gone; the scenario's rules may change
    NothingWritten, //!< the repository and the values database as they were
    Table,          //!< the table (ids: table) and what is of it gone; references to it cleared
    Column,         //!< the column (ids: table, column) and what is of it gone; references cleared
    Connection,     //!< the connection (ids: connection) gone
    Category,       //!< the value-list category (ids: category) and its values gone; links cleared
    ConversionCode, //!< the conversion code (ids: code) and its pairs gone
    Value,          //!< the value (ids: category, value) gone; links to it cleared
    TestDatabase,   //!< the databases as they were; the test database file made anew
};

struct State {
    const char *name = nullptr;
    long definition = 0; //!< 0: none open
    bool deleteTab = false;
    QStringList rulePath = {}; //!< the rule selected in the rule editor as it opens
    bool values = false;       //!< the values database holds value lists and conversion codes
    //! The windows the state must reach; every control of them must be pressed, but for those of
    //! unreachedControls().
    QStringList windows = {};
    //! The question answered Yes (a text it holds), the commands and buttons pressed first to
    //! reach it soon, and what Yes is to change.
    QString yes = {};
    QStringList first = {};
    YesEffect effect = YesEffect::None;
    bool targetData = false; //!< the definition's target is a database file holding rows
    bool oldFile = false;    //!< the run window's default script file exists already
    //! The rows the effect concerns, by their ids.
    QList<qlonglong> ids = {};
    //! A row of a grid deleted as the grid's window opens, which asks the question (or, with no
    //! question, is what is checked).
    std::optional<Sweeper::Keystroke> stroke = std::nullopt;
    //! The answer the question gets; with No nothing is to change.
    MsgAnswer answer = MsgAnswer::Yes;
    //! What the state adds to the fixture before the program starts.
    void (*setup)(ScenarioFixture &) = nullptr;
};

//! The fixture's foreign keys as a schema read gives them: ORDERS.CUST_ID and ORDERS.SHIP_CUST_ID
//! refer to CUSTOMER.CUST_ID.
void addForeignKeys(ScenarioFixture &fx)
{
    fx.execute(u"UPDATE [Column] SET [Role] = 'Foreign Key', [FK COL TAB Id] = 1, [FK COL Id] = 1 WHERE "
               "[FK TAB Id] = 2 AND [Id] IN (2, 4)"_s);
}

//! A connection that only a value source names whose rule no longer reads values: the list lets
//! it go, and the value source stays.
const QString LooseConnection = u"Value source 5"_s;
constexpr qlonglong LooseConnectionId = 5;

void loosenConnection(ScenarioFixture &fx)
{
    fx.execute(u"UPDATE [TSO Insert Column Rule] SET [Code Generate Data Type] = 'D' WHERE [FK DBS Id] = 1 AND "
               "[FK TSO Id] = 1 AND [FK TTR Id] = 3 AND [Id] = 2"_s);
}

//! The test database's file and what it held before the sweep.
const QByteArray OldTestDatabase = "not a database yet\n";

//! Where the options put the test database as the sweep begins (the sweep may choose another
//! folder in the options later).
QString s_testDatabase;

void addOldTestDatabase(ScenarioFixture &)
{
    QString folder = optionsRecord::ReadStoredOptions().dirJetMdb;
    if (folder.isEmpty()) {
        folder = ProgramFolder();
    }
    s_testDatabase = QDir(folder).filePath(u"TestDataBase.mdb"_s);
    QFile file(s_testDatabase);
    if (!file.open(QIODevice::WriteOnly) || file.write(OldTestDatabase) != OldTestDatabase.size()) {
        std::fprintf(stderr, "sweep: cannot write %s\n", qPrintable(file.fileName()));
    }
}

//! The state that answers No where yes answers Yes: nothing is to change, or what effect says.
State answeredNo(State yes, const char *name, YesEffect effect = YesEffect::NothingWritten)
{
    yes.name = name;
    yes.effect = effect;
    yes.ids.clear();
    yes.answer = MsgAnswer::No;
    return yes;
}

const QList<State> &states()
{
    static const State deleteTable{.name = "yes: delete a table",
                                   .definition = ScenarioFixture::Sales,
                                   .values = false,
                                   .windows = {u"frmMain"_s, u"frmDBSMaintenance"_s},
                                   .yes = u"Do you really want to delete this table?"_s,
                                   .first = {u"ID_DBSEdit"_s},
                                   .effect = YesEffect::Table,
                                   .ids = {1},
                                   .stroke = Sweeper::Keystroke{u"frmDBSMaintenance"_s, u"grdTAB"_s, u"CUSTOMER"_s}};
    static const State deleteColumn{.name = "yes: delete a column",
                                    .definition = ScenarioFixture::Sales,
                                    .values = false,
                                    .windows = {u"frmMain"_s, u"frmDBSMaintenance"_s},
                                    .yes = u"Do you really want to delete this column?"_s,
                                    .first = {u"ID_DBSEdit"_s},
                                    .effect = YesEffect::Column,
                                    .ids = {1, 1},
                                    .stroke = Sweeper::Keystroke{u"frmDBSMaintenance"_s, u"grdCOL"_s, u"CUST_ID"_s}};
    static const State deleteConnection{.name = "yes: delete a connection",
                                        .definition = ScenarioFixture::Sales,
                                        .values = false,
                                        .windows = {u"frmMain"_s, u"frmDatabaseConnection"_s, u"frmCONList"_s},
                                        .yes = u"Do you really want to delete this Connection?"_s,
                                        .first = {u"ID_CONTarget"_s, u"cmdBrowseDBS"_s},
                                        .effect = YesEffect::Connection,
                                        .ids = {LooseConnectionId},
                                        .stroke = Sweeper::Keystroke{u"frmCONList"_s, u"grdCON"_s, LooseConnection},
                                        .setup = loosenConnection};
    static const State deleteCategory{.name = "yes: delete a value-list category",
                                      .definition = 0,
                                      .values = true,
                                      .windows = {u"frmMain"_s, u"frmVLEMaintenance"_s},
                                      .yes = u"Do you want to delete the category Colours?"_s,
                                      .first = {u"ID_ValMaint"_s},
                                      .effect = YesEffect::Category,
                                      .ids = {1},
                                      .stroke = Sweeper::Keystroke{u"frmVLEMaintenance"_s, u"grdCAT"_s, u"Colours"_s}};
    static const State deleteCode{.name = "yes: delete a conversion code",
                                  .definition = 0,
                                  .values = true,
                                  .windows = {u"frmMain"_s, u"frmCNVMaintenance"_s},
                                  .yes = u"Do you want to delete the Conversion Code Gender?"_s,
                                  .first = {u"ID_CNVMaint"_s},
                                  .effect = YesEffect::ConversionCode,
                                  .ids = {1},
                                  .stroke = Sweeper::Keystroke{u"frmCNVMaintenance"_s, u"grdCNV"_s, u"Gender"_s}};
    static const State replaceTestDatabase{.name = "yes: replace the test database",
                                           .definition = 0,
                                           .values = false,
                                           .windows = {u"frmMain"_s, u"frmOptions"_s},
                                           .yes = u"TestDataBase.mdb already exists."_s,
                                           .first = {u"ID_Options"_s, u"cmdCreateTestDB"_s},
                                           .effect = YesEffect::TestDatabase,
                                           .setup = addOldTestDatabase};
    static const QList<State> all = {
        {"no definition", 0, false, {}, true, NoDefinitionWindows},
        {"definition without tables", Blank, false, {}, false, DefinitionWindows},
        {"insert scenario, no rule selected", ScenarioFixture::Sales, false, {}, true, InsertWindows},
        {"insert scenario, table rule selected",
         ScenarioFixture::Sales,
         false,
         {u"Create orders"_s, u"ORDERS"_s},
         true,
         InsertWindows},
        {"insert scenario, column with a text-file source selected",
         ScenarioFixture::Sales,
         false,
         {u"Create orders"_s, u"ORDERS"_s, u"ORDER_ID"_s},
         true,
         InsertWindows + QStringList{u"frmValueSource"_s}},
        {"insert scenario, column with a workbook source selected",
         ScenarioFixture::Sales,
         false,
         {u"Create orders"_s, u"ORDERS"_s, u"ORDER_DATE"_s},
         false,
         InsertWindows + QStringList{u"frmValueSource"_s, u"frmViewSheet"_s}},
        {"delete scenario", ScenarioFixture::Sales, true, {}, false, ScenarioWindows},
        {"yes: delete the definition",
         0,
         false,
         {},
         false,
         {u"frmMain"_s, u"frmDatabaseOpen"_s},
         u"Do you really want to delete the selected Database: "_s,
         {u"ID_DBDelete"_s},
         YesEffect::Definition},
        {"yes: delete the scenario",
         ScenarioFixture::Sales,
         false,
         {},
         false,
         {u"frmMain"_s},
         u"Do you really want to delete the selected Insert Data Scenario: "_s,
         {u"ID_Delete"_s},
         YesEffect::Scenario},
        {"yes: delete the foreign-key settings",
         ScenarioFixture::Sales,
         false,
         {},
         false,
         {u"frmMain"_s, u"frmParentChildDiagram"_s},
         u"Do you really want to delete all the Foreign Key settings"_s,
         {u"ID_ParentChildDiagram"_s},
         YesEffect::ForeignKeys},
        {"yes: discard a change",
         ScenarioFixture::Sales,
         false,
         {},
         false,
         {u"frmMain"_s, u"frmTTR"_s},
         u"The last modification has not been saved"_s,
         {u"ID_TbtEdit"_s},
         YesEffect::NothingWritten},
        {"yes: delete the target data",
         ScenarioFixture::Sales,
         true,
         {},
         false,
         {u"frmMain"_s, u"frmGenerateData"_s},
         u"Do you really want to permanently delete data from the target database?"_s,
         {u"ID_GenData"_s, u"cmdGenerateData"_s},
         YesEffect::NothingWritten,
         true},
        {"yes: replace a file",
         ScenarioFixture::Sales,
         true,
         {},
         false,
         {u"frmMain"_s, u"frmGenerateData"_s},
         u"already exists. Do you want to replace it?"_s,
         {u"ID_GenData"_s},
         YesEffect::NothingWritten,
         false,
         true},
        {.name = "yes: reset one foreign key",
         .definition = ScenarioFixture::Sales,
         .rulePath = {u"Create orders"_s, u"ORDERS"_s},
         .values = false,
         .windows = {u"frmMain"_s, u"frmTTR"_s, u"frmParentChildDiagram"_s},
         .yes = u"Do you really want to delete all the settings for this Foreign Key?"_s,
         .first = {u"ID_TbtEdit"_s, u"cmdDiagram"_s, u"cmdClearOne"_s},
         .effect = YesEffect::OneForeignKey,
         .ids = {2}},
        deleteTable,
        answeredNo(deleteTable, "no: keep a table"),
        deleteColumn,
        answeredNo(deleteColumn, "no: keep a column"),
        deleteConnection,
        answeredNo(deleteConnection, "no: keep a connection"),
        deleteCategory,
        answeredNo(deleteCategory, "no: keep a value-list category"),
        deleteCode,
        answeredNo(deleteCode, "no: keep a conversion code"),
        // A value of a list goes at once, unasked.
        {.name = "delete a value-list row",
         .definition = 0,
         .values = true,
         .windows = {u"frmMain"_s, u"frmVLEMaintenance"_s},
         .first = {u"ID_ValMaint"_s},
         .effect = YesEffect::Value,
         .ids = {1, 1},
         .stroke = Sweeper::Keystroke{u"frmVLEMaintenance"_s, u"grdVLE"_s, u"red"_s}},
        replaceTestDatabase,
        answeredNo(replaceTestDatabase, "no: keep the test database", YesEffect::TestDatabase),
    };
    return all;
}

bool appliesTo(const QString &stateStart, const State &state)
{
    return stateStart.isEmpty() || QString::fromLatin1(state.name).startsWith(stateStart);
}

void fillValues()
{
    ValuesScope values;
    values.db().execute(u"INSERT INTO [Category] ([Id], [Name], [Data Type], [Type]) VALUES (1, 'Colours', 'C', 'C'), "
                        "(2, 'Sizes', 'N', 'C')"_s);
    values.db().execute(u"INSERT INTO [Value] ([Id], [Value], [Sort Order], [FK CAT Id]) VALUES (1, 'red', 1, 1), "
                        "(2, 'blue', 2, 1), (1, '10', 1, 2)"_s);
    // A size that goes with a colour: a link that a deleted colour must not leave behind.
    values.db().execute(u"UPDATE [Value] SET [FK Depends CAT Id] = 1, [FK Depends VLE Id] = 1 WHERE [FK CAT Id] = 2"_s);
    values.db().execute(u"INSERT INTO [Conversion Code] ([Id], [Name]) VALUES (1, 'Gender'), (2, 'Answer')"_s);
    values.db().execute(u"INSERT INTO [Conversion Code Value] ([Id], [Code], [Value], [FK CNV Id]) VALUES "
                        "(1, 'M', 'Male', 1), (2, 'F', 'Female', 1), (1, 'Y', 'Yes', 2)"_s);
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
    // And their foreign keys, which the foreign-key window shows and resolves; an order's date may
    // be missing, so its rule may make it null.
    addForeignKeys(fx);
    fx.execute(u"UPDATE [Column] SET [Flag Optional] = 1 WHERE [FK TAB Id] = 2 AND [Id] = 3"_s);
    fx.releaseRepository();
    if (values) {
        fillValues();
    }
}

//! The connections the sweep can make lead to a port of this machine that nobody listens on: the
//! PostgreSQL driver's defaults, the one data source listed and the DB2 gateway. The socket holds
//! the port bound, unlistened, so that no server takes it while the sweep runs.
class ClosedPort
{
public:
    ClosedPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~ClosedPort()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;
    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

bool sealFromMachine(const ClosedPort &closed, const QTemporaryDir &odbc, const QString &iniFile)
{
    if (closed.port() == 0 || !odbc.isValid()) {
        return false;
    }
    const QString port = QString::number(closed.port());
    qputenv("PGHOST", "127.0.0.1");
    qputenv("PGPORT", port.toLatin1());
    for (const char *name : {"PGHOSTADDR", "PGSERVICE", "PGSERVICEFILE", "PGDATABASE"}) {
        qunsetenv(name);
    }
    // The drivers the machine has, and one data source of the sweep's own.
    const QString drivers = qEnvironmentVariable("ODBCINSTINI", u"odbcinst.ini"_s);
    QFile::copy(QDir::isAbsolutePath(drivers) ? drivers
                                              : qEnvironmentVariable("ODBCSYSINI", u"/etc"_s) + u"/"_s + drivers,
                odbc.filePath(u"odbcinst.ini"_s));
    QFile sources(odbc.filePath(u"odbc.ini"_s));
    if (!sources.open(QIODevice::WriteOnly)) {
        return false;
    }
    sources.write((u"[KestrovaSweep]\nDescription = nowhere\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\n"
                   "Port = "_s +
                   port + u"\nDatabase = sweep\nSSLmode = disable\n"_s)
                      .toUtf8());
    sources.close();
    qputenv("ODBCSYSINI", odbc.path().toUtf8());
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", odbc.filePath(u"odbc.ini"_s).toUtf8());
    QFile ini(iniFile);
    if (!ini.open(QIODevice::Append)) {
        return false;
    }
    ini.write((u"\nDB2_GATEWAY_SERVER=127.0.0.1:"_s + port + u"\n"_s).toUtf8());
    return true;
}

//! The tables of the values database go by this beginning in a snapshot.
const QString ValuesTable = u"Values/"_s;

//! Every row of every table of the repository and the values database, each as the text of its
//! values.
struct Snapshot {
    QMap<QString, QList<QVariantMap>> rows;

    static Snapshot take()
    {
        Snapshot snapshot;
        {
            RepositoryScope repository;
            snapshot.read(repository.db(), {});
        }
        {
            ValuesScope values;
            snapshot.read(values.db(), ValuesTable);
        }
        return snapshot;
    }

private:
    void read(db::Database &db, const QString &prefix)
    {
        QStringList tables;
        for (db::Recordset names = db.openRecordset(u"SELECT [name] FROM sqlite_master WHERE [type] = 'table'"_s);
             !names.eof(); names.moveNext()) {
            tables << names.value(0).toString();
        }
        for (const QString &table : std::as_const(tables)) {
            QList<QVariantMap> &list = rows[prefix + table];
            for (db::Recordset rs = db.openRecordset(u"SELECT * FROM ["_s + table + u"]"_s); !rs.eof(); rs.moveNext()) {
                QVariantMap row;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    row.insert(rs.field(i).name, rs.value(i));
                }
                list << row;
            }
        }
    }
};

QString rowText(const QString &table, const QVariantMap &row)
{
    QStringList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        values << it.key() + u"="_s + (it.value().isNull() ? u"<null>"_s : it.value().toString());
    }
    return table + u": "_s + values.join(u", "_s);
}

//! What a question answered Yes did to the repository: the rows that had to go must be gone,
//! the rows that may change are free, and no other row may be gone, changed or added.
QStringList compareRows(const Snapshot &before, const Snapshot &after,
                        const std::function<bool(const QString &, const QVariantMap &)> &mustGo,
                        const std::function<bool(const QString &, const QVariantMap &)> &mayChange)
{
    QStringList faults;
    QStringList tables = before.rows.keys() + after.rows.keys();
    tables.removeDuplicates();
    for (const QString &table : std::as_const(tables)) {
        const QList<QVariantMap> was = before.rows.value(table);
        QList<QVariantMap> is = after.rows.value(table);
        for (const QVariantMap &row : was) {
            const bool kept = is.removeOne(row);
            if (mustGo(table, row) && kept) {
                faults << u"not deleted: "_s + rowText(table, row);
            } else if (!mustGo(table, row) && !kept && !mayChange(table, row)) {
                faults << u"deleted or changed: "_s + rowText(table, row);
            }
        }
        for (const QVariantMap &row : std::as_const(is)) {
            if (!mayChange(table, row)) {
                faults << u"added or changed: "_s + rowText(table, row);
            }
        }
    }
    return faults;
}

qlonglong number(const QVariantMap &row, const QString &field)
{
    return row.value(field).toLongLong();
}

//! The rows that name a row that is not there: a table, column, scenario, rule, connection,
//! category or conversion code of the same definition, or a category or value of the values
//! database. An id of 0 or none names nothing.
QSet<QString> orphans(const Snapshot &snapshot)
{
    const auto keys = [&snapshot](const QString &table, const QStringList &fields) {
        QSet<QString> found;
        for (const QVariantMap &row : snapshot.rows.value(table)) {
            QStringList key;
            for (const QString &field : fields) {
                key << QString::number(number(row, field));
            }
            found.insert(key.join(u'/'));
        }
        return found;
    };
    const QSet<QString> definitions = keys(u"Database"_s, {u"Id"_s});
    const QSet<QString> connections = keys(u"Database Connection"_s, {u"Id"_s});
    const QSet<QString> tables = keys(u"Table"_s, {u"FK DBS Id"_s, u"Id"_s});
    const QSet<QString> columns = keys(u"Column"_s, {u"FK DBS Id"_s, u"FK TAB Id"_s, u"Id"_s});
    const QSet<QString> scenarios = keys(u"Test Scenario"_s, {u"FK DBS Id"_s, u"Id"_s});
    const QSet<QString> tableRules = keys(u"TSO Insert Table Rule"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s, u"Id"_s});
    const QSet<QString> columnRules =
        keys(u"TSO Insert Column Rule"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s, u"FK TTR Id"_s, u"Id"_s});
    const QSet<QString> categories = keys(ValuesTable + u"Category"_s, {u"Id"_s});
    const QSet<QString> values = keys(ValuesTable + u"Value"_s, {u"FK CAT Id"_s, u"Id"_s});
    const QSet<QString> codes = keys(ValuesTable + u"Conversion Code"_s, {u"Id"_s});

    QSet<QString> found;
    // Each reference: the fields that name the row, the set it must be in; the first field is
    // the one whose 0 names nothing.
    struct Reference {
        QString table;
        QStringList fields;
        const QSet<QString> *target;
    };
    const QList<Reference> references = {
        {u"Database"_s, {u"FK CON Id Source"_s}, &connections},
        {u"Database"_s, {u"FK CON Id Target"_s}, &connections},
        {u"Table"_s, {u"FK DBS Id"_s}, &definitions},
        {u"Column"_s, {u"FK DBS Id"_s, u"FK TAB Id"_s}, &tables},
        {u"Column"_s, {u"FK COL TAB Id"_s, u"FK DBS Id"_s}, nullptr},
        {u"Test Scenario"_s, {u"FK DBS Id"_s}, &definitions},
        {u"resolver Test Scenario Table"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s}, &scenarios},
        {u"resolver Test Scenario Table"_s, {u"FK DBS Id"_s, u"FK TAB Id"_s}, &tables},
        {u"TSO Insert Table Rule"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s}, &scenarios},
        {u"TSO Insert Table Rule"_s, {u"FK DBS Id"_s, u"FK TAB Id"_s}, &tables},
        {u"TSO Delete Table Rule"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s}, &scenarios},
        {u"TSO Delete Table Rule"_s, {u"FK DBS Id"_s, u"FK TAB Id"_s}, &tables},
        {u"TSO Insert Column Rule"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s, u"FK TTR Id"_s}, &tableRules},
        {u"TSO Insert Column Rule"_s, {u"FK DBS Id"_s, u"FK TAB Id"_s, u"FK COL Id"_s}, &columns},
        {u"resolver TTR dependency"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s, u"FK Child TTR Id"_s}, &tableRules},
        {u"resolver TTR dependency"_s, {u"FK DBS Id"_s, u"FK Child TAB Id"_s, u"FK Child COL Id"_s}, &columns},
        {u"resolver TTR dependency"_s, {u"FK Parent TTR Id"_s, u"FK DBS Id"_s, u"FK TSO Id"_s}, nullptr},
        {u"resolver TTR dependency"_s, {u"FK Parent COL Id"_s, u"FK DBS Id"_s, u"FK Parent TAB Id"_s}, nullptr},
        {u"Value Source"_s, {u"FK DBS Id"_s, u"FK TSO Id"_s, u"FK TTR Id"_s, u"FK TCR Id"_s}, &columnRules},
        {u"Value Source"_s, {u"FK CON Id"_s}, &connections},
        {u"Value Source"_s, {u"FK CAT Id"_s}, &categories},
        {u"Value Source"_s, {u"FK CNV Id"_s}, &codes},
        {ValuesTable + u"Value"_s, {u"FK CAT Id"_s}, &categories},
        {ValuesTable + u"Value"_s, {u"FK Depends CAT Id"_s}, &categories},
        {ValuesTable + u"Value"_s, {u"FK Depends VLE Id"_s, u"FK Depends CAT Id"_s}, nullptr},
        {ValuesTable + u"Conversion Code Value"_s, {u"FK CNV Id"_s}, &codes},
    };
    // A value is told apart by its category too; a value source's category is a setting of it.
    static const QStringList identity = {u"Id"_s,        u"FK DBS Id"_s, u"FK TSO Id"_s,       u"FK TTR Id"_s,
                                         u"FK TCR Id"_s, u"FK TAB Id"_s, u"FK Child TTR Id"_s, u"FK Child COL Id"_s};
    for (const Reference &reference : references) {
        for (const QVariantMap &row : snapshot.rows.value(reference.table)) {
            if (reference.fields.size() == 1 || reference.target == nullptr) {
                // A single id, or one that names something only when it is not 0.
                if (number(row, reference.fields.first()) == 0) {
                    continue;
                }
            }
            QString key;
            const QSet<QString> *target = reference.target;
            if (target == nullptr) {
                // The optional references, in the key order of what they name.
                const QString field = reference.fields.first();
                const auto id = [&row](const QString &name) { return QString::number(number(row, name)); };
                if (field == u"FK COL TAB Id"_s) {
                    target = number(row, u"FK COL Id"_s) == 0 ? &tables : &columns;
                    key = id(u"FK DBS Id"_s) + u"/"_s + id(u"FK COL TAB Id"_s);
                    if (target == &columns) {
                        key += u"/"_s + id(u"FK COL Id"_s);
                    }
                } else if (field == u"FK Parent TTR Id"_s) {
                    target = &tableRules;
                    key = id(u"FK DBS Id"_s) + u"/"_s + id(u"FK TSO Id"_s) + u"/"_s + id(u"FK Parent TTR Id"_s);
                } else if (field == u"FK Parent COL Id"_s) {
                    target = &columns;
                    key = id(u"FK DBS Id"_s) + u"/"_s + id(u"FK Parent TAB Id"_s) + u"/"_s + id(u"FK Parent COL Id"_s);
                } else {
                    target = &values;
                    key = id(u"FK Depends CAT Id"_s) + u"/"_s + id(u"FK Depends VLE Id"_s);
                }
            } else {
                QStringList parts;
                for (const QString &field : reference.fields) {
                    parts << QString::number(number(row, field));
                }
                key = parts.join(u'/');
            }
            if (!target->contains(key)) {
                // The row by what tells it apart and the reference, so that a change elsewhere in it
                // leaves an old orphan the same.
                QVariantMap shown;
                for (auto it = row.cbegin(); it != row.cend(); ++it) {
                    if (identity.contains(it.key()) || reference.fields.contains(it.key()) ||
                        (reference.table == ValuesTable + u"Value"_s && it.key() == u"FK CAT Id"_s)) {
                        shown.insert(it.key(), it.value());
                    }
                }
                found.insert(rowText(reference.table, shown) + u" names "_s + key + u", which is not there"_s);
            }
        }
    }
    return found;
}

//! The target of "yes: delete the target data": a database file whose rows the delete scenario
//! names in part (orders above 10, every customer) beside a table it does not name.
QString makeTargetData(ScenarioFixture &fx)
{
    const QString path = QDir(fx.folder()).filePath(u"target.mdb"_s);
    {
        auto target = db::Database::createFile(path);
        target->execute(u"CREATE TABLE ORDERS (ORDER_ID INTEGER, CUST_ID INTEGER, ORDER_DATE TEXT, "
                        "SHIP_CUST_ID INTEGER)"_s);
        target->execute(u"INSERT INTO ORDERS VALUES (5, 1, '2020-01-01', 1), (10, 1, '2020-01-02', 2), "
                        "(11, 2, '2020-01-03', 2), (20, 2, '2020-01-04', 1)"_s);
        target->execute(u"CREATE TABLE CUSTOMER (CUST_ID INTEGER, NAME TEXT, PHOTO BLOB)"_s);
        target->execute(u"INSERT INTO CUSTOMER VALUES (1, 'Ann', NULL), (2, 'Bob', NULL)"_s);
        target->execute(u"CREATE TABLE NOTES (ID INTEGER)"_s);
        target->execute(u"INSERT INTO NOTES VALUES (1)"_s);
    }
    fx.execute(u"UPDATE [Database Connection] SET [Type] = 'Jet', [Access Method] = 'D', [VB Data Access Objects] = "
               "'A', [MDB File] = ?, [DSN] = '', [Connection String] = ?, [Flag KV Connection String] = 1 WHERE "
               "[Id] = 2"_s,
               {path, QString(u"driver={Microsoft Access Driver (*.mdb)};UID=;PWD=;DBQ="_s + path)});
    return path;
}

QStringList targetRows(const QString &path)
{
    QStringList rows;
    auto target = db::Database::openFile(path);
    for (const QString &sql : {u"SELECT 'ORDERS ' || ORDER_ID FROM ORDERS ORDER BY ORDER_ID"_s,
                               u"SELECT 'CUSTOMER ' || CUST_ID FROM CUSTOMER ORDER BY CUST_ID"_s,
                               u"SELECT 'NOTES ' || ID FROM NOTES ORDER BY ID"_s}) {
        for (db::Recordset rs = target->openRecordset(sql); !rs.eof(); rs.moveNext()) {
            rows << rs.value(0).toString();
        }
    }
    return rows;
}

//! The definition and scenario folders there are now.
QSet<QString> folders()
{
    QSet<QString> found;
    for (QDirIterator it(gDatabasesFolder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        found.insert(it.next());
    }
    return found;
}

//! The repository and the definition as a question found them when it was answered Yes.
struct Asked {
    Snapshot before;
    QSet<QString> folders;
    long definition = 0;
    long scenario = 0;
    QString folder; //!< the scenario's
};

//! What Yes did that it should not have done, or left undone.
QStringList yesFaults(const State &state, const Asked &asked)
{
    const YesEffect effect = state.effect;
    const Snapshot after = Snapshot::take();
    const long d = asked.definition;
    const long t = asked.scenario;
    QSet<qlonglong> connections;
    for (const QVariantMap &row : asked.before.rows.value(u"Value Source"_s)) {
        if (number(row, u"FK DBS Id"_s) == d && (effect == YesEffect::Definition || number(row, u"FK TSO Id"_s) == t)) {
            connections.insert(number(row, u"FK CON Id"_s));
        }
    }
    QString definitionName;
    for (const QVariantMap &row : asked.before.rows.value(u"Database"_s)) {
        if (number(row, u"Id"_s) == d) {
            definitionName = row.value(u"Name"_s).toString();
            if (effect == YesEffect::Definition) {
                connections.insert(number(row, u"FK CON Id Source"_s));
                connections.insert(number(row, u"FK CON Id Target"_s));
            }
        }
    }
    connections.remove(0);
    const auto ofDefinition = [d](const QString &table, const QVariantMap &row) {
        return row.contains(u"FK DBS Id"_s) ? number(row, u"FK DBS Id"_s) == d
                                            : table == u"Database"_s && number(row, u"Id"_s) == d;
    };
    const auto ofScenario = [d, t](const QString &table, const QVariantMap &row) {
        return number(row, u"FK DBS Id"_s) == d &&
               number(row, table == u"Test Scenario"_s ? u"Id"_s : u"FK TSO Id"_s) == t;
    };
    const auto none = [](const QString &, const QVariantMap &) { return false; };
    QStringList rows;
    switch (effect) {
    case YesEffect::Definition:
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                return ofDefinition(table, row) ||
                       (table == u"Database Connection"_s && connections.contains(number(row, u"Id"_s)));
            },
            none);
        if (definitionName.isEmpty() || QFileInfo::exists(gDatabasesFolder + u"/"_s + definitionName + u".dbs"_s)) {
            rows << u"the definition's folder is still there"_s;
        }
        break;
    case YesEffect::Scenario:
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                return ofScenario(table, row) ||
                       (table == u"Database Connection"_s && connections.contains(number(row, u"Id"_s)));
            },
            none);
        if (asked.folder.isEmpty() || QFileInfo::exists(asked.folder)) {
            rows << u"the scenario's folder is still there"_s;
        }
        break;
    case YesEffect::ForeignKeys:
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                return table == u"resolver TTR dependency"_s && ofScenario(table, row);
            },
            // A parent rule kept only for a foreign key goes with its value sources.
            [&](const QString &table, const QVariantMap &row) {
                return ((table.startsWith(u"TSO Insert"_s) || table == u"Value Source"_s) && ofScenario(table, row)) ||
                       (table == u"Database Connection"_s && connections.contains(number(row, u"Id"_s)));
            });
        break;
    case YesEffect::OneForeignKey: {
        // The foreign key the window shows, of the rule it shows: its one dependency goes.
        const auto ofRule = [&](const QString &table, const QVariantMap &row) {
            return table == u"resolver TTR dependency"_s && ofScenario(table, row) &&
                   number(row, u"FK Child TTR Id"_s) == state.ids.value(0);
        };
        rows = compareRows(
            asked.before, after, [](const QString &, const QVariantMap &) { return false; },
            [&](const QString &table, const QVariantMap &row) {
                return ofRule(table, row) ||
                       ((table.startsWith(u"TSO Insert"_s) || table == u"Value Source"_s) && ofScenario(table, row)) ||
                       (table == u"Database Connection"_s && connections.contains(number(row, u"Id"_s)));
            });
        const auto count = [&](const Snapshot &snapshot) {
            const QList<QVariantMap> all = snapshot.rows.value(u"resolver TTR dependency"_s);
            return std::count_if(all.cbegin(), all.cend(),
                                 [&](const QVariantMap &row) { return ofRule(u"resolver TTR dependency"_s, row); });
        };
        if (count(after) != count(asked.before) - 1) {
            rows << u"the rule's dependencies went from "_s + QString::number(count(asked.before)) + u" to "_s +
                        QString::number(count(after)) + u" instead of one fewer"_s;
        }
        break;
    }
    case YesEffect::Table:
    case YesEffect::Column: {
        const qlonglong tab = state.ids.value(0);
        const qlonglong col = effect == YesEffect::Column ? state.ids.value(1) : 0;
        const auto isIt = [&](const QVariantMap &row, const QString &tabField, const QString &colField) {
            return number(row, tabField) == tab && (col == 0 || number(row, colField) == col);
        };
        // The columns that referred to it, and the dependencies through them, may change.
        QSet<QString> referring;
        for (const QVariantMap &row : asked.before.rows.value(u"Column"_s)) {
            if (number(row, u"FK DBS Id"_s) == d && isIt(row, u"FK COL TAB Id"_s, u"FK COL Id"_s)) {
                referring.insert(QString::number(number(row, u"FK TAB Id"_s)) + u"/"_s +
                                 QString::number(number(row, u"Id"_s)));
            }
        }
        const auto through = [&referring](const QVariantMap &row, const QString &tabField, const QString &colField) {
            return referring.contains(QString::number(number(row, tabField)) + u"/"_s +
                                      QString::number(number(row, colField)));
        };
        // The scenarios store their order and quantities again, and a parent-only rule that no key
        // names any more goes with its column rules, value sources and their connections.
        QSet<QString> parentOnly;
        for (const QVariantMap &row : asked.before.rows.value(u"TSO Insert Table Rule"_s)) {
            if (number(row, u"FK DBS Id"_s) == d && !row.value(u"Flag Use Generated Data"_s).toBool()) {
                parentOnly.insert(QString::number(number(row, u"FK TSO Id"_s)) + u"/"_s +
                                  QString::number(number(row, u"Id"_s)));
            }
        }
        const auto ofParentOnly = [&parentOnly](const QVariantMap &row, const QString &ruleField) {
            return parentOnly.contains(QString::number(number(row, u"FK TSO Id"_s)) + u"/"_s +
                                       QString::number(number(row, ruleField)));
        };
        QSet<qlonglong> parentOnlyConnections;
        for (const QVariantMap &row : asked.before.rows.value(u"Value Source"_s)) {
            if (number(row, u"FK DBS Id"_s) == d && ofParentOnly(row, u"FK TTR Id"_s)) {
                parentOnlyConnections.insert(number(row, u"FK CON Id"_s));
            }
        }
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                if (number(row, u"FK DBS Id"_s) != d) {
                    return false;
                }
                if (table == u"Table"_s) {
                    return col == 0 && number(row, u"Id"_s) == tab;
                }
                if (table == u"Column"_s) {
                    return isIt(row, u"FK TAB Id"_s, u"Id"_s);
                }
                if (table == u"resolver TTR dependency"_s) {
                    return isIt(row, u"FK Child TAB Id"_s, u"FK Child COL Id"_s) ||
                           isIt(row, u"FK Parent TAB Id"_s, u"FK Parent COL Id"_s);
                }
                if (table == u"Value Source"_s || table == u"TSO Insert Column Rule"_s) {
                    return isIt(row, u"FK TAB Id"_s, u"FK COL Id"_s);
                }
                return col == 0 && (table == u"resolver Test Scenario Table"_s || table.startsWith(u"TSO "_s)) &&
                       number(row, u"FK TAB Id"_s) == tab;
            },
            [&](const QString &table, const QVariantMap &row) {
                if (table == u"Database Connection"_s) {
                    return parentOnlyConnections.contains(number(row, u"Id"_s));
                }
                if (number(row, u"FK DBS Id"_s) != d) {
                    return false;
                }
                if (table == u"Column"_s) {
                    return through(row, u"FK TAB Id"_s, u"Id"_s);
                }
                if (table == u"TSO Insert Table Rule"_s) {
                    return true;
                }
                if (table == u"TSO Insert Column Rule"_s || table == u"Value Source"_s) {
                    return ofParentOnly(row, u"FK TTR Id"_s);
                }
                return table == u"resolver TTR dependency"_s &&
                       (through(row, u"FK Child TAB Id"_s, u"FK Child COL Id"_s) ||
                        through(row, u"FK Parent TAB Id"_s, u"FK Parent COL Id"_s) ||
                        ofParentOnly(row, u"FK Child TTR Id"_s));
            });
        for (const QVariantMap &row : after.rows.value(u"Column"_s)) {
            if (number(row, u"FK DBS Id"_s) == d && through(row, u"FK TAB Id"_s, u"Id"_s) &&
                row.value(u"Role"_s).toString() != u"Data"_s) {
                rows << u"a column that referred to it keeps its role: "_s + rowText(u"Column"_s, row);
            }
        }
        break;
    }
    case YesEffect::Connection:
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                return table == u"Database Connection"_s && number(row, u"Id"_s) == state.ids.value(0);
            },
            // A value source that named it names none now.
            [&](const QString &table, const QVariantMap &row) {
                return table == u"Value Source"_s &&
                       (number(row, u"FK CON Id"_s) == state.ids.value(0) || number(row, u"FK CON Id"_s) == 0);
            });
        break;
    case YesEffect::Category:
    case YesEffect::Value: {
        const qlonglong cat = state.ids.value(0);
        const qlonglong vle = effect == YesEffect::Value ? state.ids.value(1) : 0;
        const auto isIt = [&](const QVariantMap &row, const QString &catField, const QString &vleField) {
            return number(row, catField) == cat && (vle == 0 || number(row, vleField) == vle);
        };
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                return (table == ValuesTable + u"Category"_s && vle == 0 && number(row, u"Id"_s) == cat) ||
                       (table == ValuesTable + u"Value"_s && isIt(row, u"FK CAT Id"_s, u"Id"_s));
            },
            // A value that depended on it depends on nothing now.
            [&](const QString &table, const QVariantMap &row) {
                return table == ValuesTable + u"Value"_s &&
                       (isIt(row, u"FK Depends CAT Id"_s, u"FK Depends VLE Id"_s) ||
                        (number(row, u"FK Depends CAT Id"_s) == 0 && number(row, u"FK Depends VLE Id"_s) == 0));
            });
        break;
    }
    case YesEffect::ConversionCode:
        rows = compareRows(
            asked.before, after,
            [&](const QString &table, const QVariantMap &row) {
                return (table == ValuesTable + u"Conversion Code"_s && number(row, u"Id"_s) == state.ids.value(0)) ||
                       (table == ValuesTable + u"Conversion Code Value"_s &&
                        number(row, u"FK CNV Id"_s) == state.ids.value(0));
            },
            none);
        break;
    case YesEffect::TestDatabase:
    case YesEffect::NothingWritten:
    case YesEffect::None:
        rows = compareRows(asked.before, after, none, none);
        break;
    }
    const QSet<QString> orphansBefore = orphans(asked.before);
    for (const QString &orphan : orphans(after)) {
        if (!orphansBefore.contains(orphan)) {
            rows << u"an orphan: "_s + orphan;
        }
    }
    // Only the folder of what was deleted goes, with what it holds.
    const QString deleted = effect == YesEffect::Definition ? gDatabasesFolder + u"/"_s + definitionName + u".dbs"_s
                            : effect == YesEffect::Scenario ? asked.folder
                                                            : QString();
    for (const QString &folder : asked.folders - folders()) {
        if (deleted.isEmpty() || (folder != deleted && !folder.startsWith(deleted + u"/"_s))) {
            rows << u"the folder "_s + folder + u" is gone"_s;
        }
    }
    return rows;
}

//! The test database file after the question: made anew on Yes, as it was on No.
QStringList testDatabaseFaults(bool replaced)
{
    const QString path = s_testDatabase;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {u"the test database is gone: "_s + path};
    }
    const bool old = file.readAll() == OldTestDatabase;
    file.close();
    if (!replaced) {
        return old ? QStringList() : QStringList{u"No replaced the test database"_s};
    }
    if (old) {
        return {u"Yes left the old test database: "_s + path};
    }
    try {
        auto database = db::Database::openFile(path);
        QStringList fields;
        for (const db::FieldInfo &field : database->columns({}, u"Test_Data_Type"_s)) {
            fields << field.name;
        }
        // A field of each type the engine knows.
        const QStringList expected = {u"dbBinary"_s, u"dbBoolean"_s, u"dbByte"_s,    u"dbCurrency"_s, u"dbDate"_s,
                                      u"dbDouble"_s, u"dbGUID"_s,    u"dbInteger"_s, u"dbLong"_s,     u"dbLongBinary"_s,
                                      u"dbMemo"_s,   u"dbSingle"_s,  u"dbText"_s};
        if (fields != expected) {
            return {u"the new test database's table has the fields "_s + fields.join(u", "_s)};
        }
    } catch (const std::exception &e) {
        return {u"the new test database does not open: "_s + QString::fromUtf8(e.what())};
    }
    return {};
}

void fail(const QString &line)
{
    std::fprintf(stderr, "sweep: FAIL %s\n", qPrintable(QString(line).replace(u'\r', u' ').replace(u'\n', u' ')));
}

//! The child: one state swept, then checked. 0 when all went well.
int sweepState(const State &state)
{
    const ClosedPort closed;
    QTemporaryDir odbc;
    ScenarioFixture fx;
    if (!fx.isValid() || !sealFromMachine(closed, odbc, fx.iniFile())) {
        std::fprintf(stderr, "sweep: no fixture\n");
        return 3;
    }
    prepare(fx, state.values);
    if (state.setup != nullptr) {
        state.setup(fx);
        fx.releaseRepository();
    }
    QString targetPath;
    if (state.targetData) {
        targetPath = makeTargetData(fx);
        fx.releaseRepository();
    }
    QString oldFile;
    const QByteArray oldText = "-- the script of an earlier run\n";
    if (state.oldFile) {
        oldFile = QDir(fx.folder()).filePath(u"DataFile1.sql"_s);
        QFile file(oldFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(oldText) != oldText.size()) {
            return 3;
        }
    }

    // No program is ever started and no document opened: each fails as a missing one does.
    auto runner = std::make_unique<RecordingProcessRunner>();
    runner->startResult = false;
    runner->runResult = -1;
    ProcessRunner::install(std::move(runner));
    auto opener = std::make_unique<RecordingDocumentOpener>();
    opener->result = false;
    DocumentOpener::install(std::move(opener));

    QStringList faults;
    // What names a row that is not there already; the sweep may leave no more of it.
    const QSet<QString> orphansBefore = orphans(Snapshot::take());
    Sweeper sweeper(fx.ui());
    SweepDialogs dialogs(sweeper);
    sweeper.skip(u"ID_Exit"_s, u"ends the program, as it should"_s);
    sweeper.pressLast({u"ID_NewDB"_s, u"ID_DBSNew"_s, u"ID_NewCOOLGen"_s, u"ID_Probewick"_s, u"ID_Tallyvane"_s,
                       u"ID_Open"_s, u"ID_NewTS"_s, u"ID_SaveTSAs"_s, u"ID_TSORename"_s, u"ID_Delete"_s,
                       u"ID_DBDelete"_s, u"ID_Close"_s});
    sweeper.pressFirst(state.first);
    if (!state.rulePath.isEmpty()) {
        sweeper.select({u"frmTTR"_s, u"TListTTR"_s, state.rulePath});
    }
    if (state.stroke) {
        sweeper.strike(*state.stroke);
    }
    const bool checked = !state.yes.isEmpty() || state.effect != YesEffect::None;
    if (state.stroke) {
        // What the window shows after a row went is swept too.
        sweeper.goOnAfterAnswer();
    }

    Asked asked;
    if (checked) {
        sweeper.answer(
            state.yes, state.answer,
            [&](const QString &) {
                asked.before = Snapshot::take();
                asked.folders = folders();
                asked.definition = gDBSId;
                asked.scenario = gTSOId;
                asked.folder = gTSODirectory;
            },
            [&] {
                for (const QString &row : yesFaults(state, asked)) {
                    faults << (state.answer == MsgAnswer::Yes ? u"after Yes: "_s : u"after No: "_s) + row;
                }
                RepositoryScope repository;
                if (const QString check = integrity(repository.db()); check != u"ok"_s) {
                    faults << u"after Yes the repository is not sound: "_s + check;
                }
            });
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
            if (state.targetData) {
                modDatabaseMaintenance::ConnectTargetDatabase();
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
    std::fprintf(stderr, "sweep: windows reached: %s\n", qPrintable(sweeper.windowNames().join(u' ')));
    for (const QString &line : sweeper.skippedControls()) {
        std::fprintf(stderr, "sweep: not pressed: %s\n", qPrintable(line));
    }

    if (checked) {
        if (sweeper.answeredYes().isEmpty()) {
            faults << (state.yes.isEmpty() ? u"the row was never deleted"_s
                                           : u"the question \""_s + state.yes + u"\" was never asked"_s);
        } else {
            std::fprintf(stderr, "sweep: answered at %s\n", qPrintable(sweeper.answeredYes()));
        }
    }
    if (state.effect == YesEffect::TestDatabase) {
        for (const QString &fault : testDatabaseFaults(state.answer == MsgAnswer::Yes)) {
            faults << fault;
        }
    }
    if (state.targetData) {
        const QStringList rows = targetRows(targetPath);
        const QStringList kept = {u"ORDERS 5"_s, u"ORDERS 10"_s, u"NOTES 1"_s};
        if (rows != kept) {
            faults << u"the target holds "_s + rows.join(u", "_s) + u" instead of "_s + kept.join(u", "_s);
        }
    }
    if (state.oldFile) {
        QFile file(oldFile);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() == oldText) {
            faults << u"the file was not replaced: "_s + oldFile;
        }
    }
    const QString port = QString::number(closed.port());
    for (const Sweeper::Error &error : sweeper.unexpectedErrors()) {
        const bool expected =
            std::any_of(expectedErrors().cbegin(), expectedErrors().cend(), [&](const ExpectedError &e) {
                return appliesTo(e.state, state) && e.where == error.where &&
                       error.text == QString(e.text).replace(u"<port>"_s, port);
            });
        std::fprintf(stderr, "sweep: %s error at %s: %s\n", expected ? "expected" : "unexpected",
                     qPrintable(error.where),
                     qPrintable(QString(error.text).replace(u'\r', u' ').replace(u'\n', u' ')));
        if (!expected) {
            faults << u"an unexpected error at "_s + error.where + u": "_s + error.text;
        }
    }
    const QStringList reached = sweeper.windowNames();
    for (const QString &window : state.windows) {
        if (!reached.contains(window)) {
            faults << u"the window "_s + window + u" was not reached"_s;
        }
    }
    for (const QString &control : sweeper.unreachedControls()) {
        const bool known =
            std::any_of(unreachedControls().cbegin(), unreachedControls().cend(),
                        [&](const Unreached &u) { return appliesTo(u.state, state) && u.where == control; });
        if (!known && !checked) {
            faults << u"the control "_s + control + u" was not reached"_s;
        }
    }
    for (const QString &clash : sweeper.letterClashes()) {
        faults << u"one letter for two controls: "_s + clash;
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
    if (repositoryCheck != u"ok"_s || valuesCheck != u"ok"_s) {
        faults << u"the databases are not sound"_s;
    }
    for (const QString &orphan : orphans(Snapshot::take())) {
        if (!orphansBefore.contains(orphan)) {
            faults << u"after the sweep, an orphan: "_s + orphan;
        }
    }
    for (const QString &line : std::as_const(faults)) {
        fail(line);
    }
    return faults.isEmpty() ? 0 : 2;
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
    // The child writes each step before it runs: a step that writes nothing for a minute hangs.
    QByteArray output;
    QElapsedTimer quiet;
    quiet.start();
    bool hung = false;
    while (child.state() != QProcess::NotRunning) {
        if (child.waitForReadyRead(1000)) {
            output += child.readAll();
            quiet.restart();
        } else if (child.state() != QProcess::NotRunning && quiet.elapsed() > HangMs) {
            hung = true;
            child.kill();
            child.waitForFinished();
        }
    }
    output += child.readAll();
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    QStringList summary;
    QStringList faults;
    QString lastStep;
    // What the child writes once the sweep is over and once it has checked the databases: a child
    // that ends quietly before either, whatever its exit code, did not live through the sweep.
    QStringList closing = {u"sweep: windows "_s, u"sweep: integrity "_s};
    for (const QString &line : lines) {
        if (line.startsWith(u"sweep: press"_s) || line.startsWith(u"sweep: window "_s)) {
            lastStep = line;
        } else if (line.startsWith(u"sweep: FAIL "_s)) {
            faults << line.mid(12);
        } else if (line.startsWith(u"sweep:"_s) && !line.startsWith(u"sweep:   "_s) &&
                   !line.startsWith(u"sweep: close"_s)) {
            summary << line;
        }
        closing.removeIf([&line](const QString &start) { return line.startsWith(start); });
    }
    for (const QString &line : std::as_const(summary)) {
        qInfo().noquote() << line;
    }
    if (hung) {
        QFAIL(qPrintable(u"The sweep hung: no step for %1 s. Last step: %2"_s.arg(HangMs / 1000).arg(lastStep)));
    }
    if (!faults.isEmpty()) {
        QFAIL(qPrintable(u"The sweep found:\n"_s + faults.join(u'\n')));
    }
    const bool alive = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && closing.isEmpty();
    if (!alive) {
        const QString unwritten = closing.isEmpty() ? QString() : u", without its closing lines"_s;
        QFAIL(qPrintable(u"The program did not live through the sweep (exit status %1, code %2%3). Last step: %4"_s.arg(
            QString::number(int(child.exitStatus())), QString::number(child.exitCode()), unwritten, lastStep)));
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
    // A program folder with the sweep's data, kept for a walk by hand; with a state's name, as
    // that state lays it out.
    if (const qsizetype layOut = arguments.indexOf(u"--lay-out"_s); layOut >= 0) {
        ScenarioFixture fx;
        prepare(fx, true);
        for (const State &state : states()) {
            if (layOut + 1 < arguments.size() && QString::fromLatin1(state.name) == arguments.at(layOut + 1) &&
                state.setup != nullptr) {
                state.setup(fx);
            }
        }
        fx.keepFolder();
        std::printf("%s\n", qPrintable(fx.iniFile()));
        return 0;
    }
    tst_Sweep test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sweep.moc"
