/*
 * Tests the routine that opens a definition's target, source and value connections, the dialog
 * that saves a target, and how both close again. Each test seeds the repository's [Database] and
 * [Database Connection] tables through the helpers below and sets globals such as gConnectCaller,
 * gDBSId and gValueCONId. It then calls ConnectTargetDatabase, fOpenDatabaseConnection,
 * fOpenOwnConnection or the dialog's OK button. Results are read from the messages ScriptedUi
 * records, the status bar panel, the enabled state of the connect tools and the global handles
 * gDAODatabase, gADOConnection and gValueDAODatabase. init gives every test a fresh repository
 * fixture and main form, and cleanup removes both. The tests after the PostgreSQL marker need the
 * test server and skip themselves through KESTROVA_REQUIRE_PG.
 */
#include "LiveDb.h"
#include "TestSupport.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/DefinitionLifecycle.h"
#include "definitions/frmDatabaseConnection.h"
#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::modDatabaseMaintenance;
using namespace Qt::StringLiterals;

namespace
{

// Panel text the tests expect once the target is open; the Connect tool is then disabled and the
// Disconnect tool enabled.
const QString Connected = u"Target Database: Connected"_s;
// Panel text expected after a failed open or a close; the Connect tool is then enabled again.
const QString Disconnected = u"Target Database: Disconnected"_s;
// Written into the panel before a call, so that finding it unchanged proves the call never touched
// the panel.
const QString Untouched = u"(untouched)"_s;
// Prefix of an Access driver string whose DBQ key is left last, so appending a file path completes
// it; the rows stored with protocol "A" use it.
const QString AccessDriver = u"driver={Microsoft Access Driver (*.mdb)};UID=;PWD=;DBQ="_s;

// One [Database Connection] row, its fields in the column order addConnection binds them;
// initialisers with six values leave defaultString true.
struct Connection {
    QString description;
    // Type column; the dialog's optJet choice stores rows of this kind.
    QString type = u"Jet"_s;
    QString access = u"D"_s;
    // Stored into [VB Data Access Objects]: "D" opens into gDAODatabase, "A" into gADOConnection,
    // and an empty value also opens through DAO.
    QString protocol = u"D"_s;
    QString connectString;
    QString dsn;
    // Stored into [Flag KV Connection String].
    bool defaultString = true;
};

//! The row the creation driver writes for a target that is not configured yet.
const Connection ToBeConfigured = {u"Sales (Target) - To Be Configured"_s, u"Other"_s, u"D"_s, u"A"_s, {}, {}, true};

// Inserts the definition row, always named Sales to match gDBSName in init; the source id defaults
// to an empty QVariant, so definitions made without one have no source connection.
void addDefinition(long id, const QVariant &targetId, const QVariant &sourceId = {})
{
    // Each insert opens its own repository scope, so a test holds none while it seeds.
    RepositoryScope repository;
    repository.db().execute(u"INSERT INTO [Database] ([Id], [Name], [Description], [FK CON Id Source], "
                            u"[FK CON Id Target]) VALUES (?, 'Sales', 'Sales definition', ?, ?)"_s,
                            {qlonglong(id), sourceId, targetId});
}

// Inserts one connection row with the given id; tests pick ids that match the foreign keys given
// to addDefinition, or leave them unmatched on purpose.
void addConnection(long id, const Connection &c)
{
    RepositoryScope repository;
    repository.db().execute(
        u"INSERT INTO [Database Connection] ([Id], [Description], [Type], [Access Method], "
        u"[VB Data Access Objects], [Connection String], [DSN], [Flag KV Connection String]) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {qlonglong(id), c.description, c.type, c.access, c.protocol, c.connectString, c.dsn, c.defaultString});
}

// Panel 1 of the main status bar, where the routine reports the target state.
QString panel()
{
    return frmMain::instance()->sbStatusBarPanel(1)->text();
}

// Enabled state of a main toolbar tool by id, used to check ID_DBSConnect and ID_DBSDisconnect.
bool toolEnabled(const QString &id)
{
    return frmMain::instance()->tool(id)->isEnabled();
}

// Finds a named child of the dialog; qFatal stops the run at once, so a renamed control fails
// loudly instead of being dereferenced as null.
template <typename T = QRadioButton> T *control(const QDialog &dialog, const QString &name)
{
    auto *c = dialog.findChild<T *>(name);
    if (c == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return c;
}

} // namespace

// The slots run in declaration order; each name ending in _data feeds rows to the test slot of the
// same name before it.
class tst_ConnectRoutine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toBeConfiguredIsRefused();
    void refusalsLeaveEverythingAsItWas_data();
    void refusalsLeaveEverythingAsItWas();
    void recordOnlyReadsTheStoredProtocol();
    void embeddedTargetConnects_data();
    void embeddedTargetConnects();
    void failedOpenShowsDisconnected_data();
    void failedOpenShowsDisconnected();
    void anotherRolesConnectionTakesTheTargetsPlace_data();
    void anotherRolesConnectionTakesTheTargetsPlace();
    void valueRunLeavesTheTargetStateAlone();
    void savedTargetConnectsAtOnce();
    void closingTwiceIsHarmless();
    void unknownCallerIsAnUnexpectedError();
    void anOwnConnectionFailsToConnectOnlyWhenTheDatabaseRefuses_data();
    void anOwnConnectionFailsToConnectOnlyWhenTheDatabaseRefuses();

    // The tests from here on open the test PostgreSQL server and are skipped when it is not
    // configured.
    void livePostgresThroughTheDataSource_data();
    void livePostgresThroughTheDataSource();
    void livePostgresThroughAProviderString();
    void theDataSourcesOwnUserPasswordAndDatabaseServeTheDefaultString_data();
    void theDataSourcesOwnUserPasswordAndDatabaseServeTheDefaultString();
    void passwordsHoldingStringCharactersConnectAndAreMaskedEverywhere_data();
    void passwordsHoldingStringCharactersConnectAndAreMaskedEverywhere();
    void anEditOfTheStringThatLeavesThePasswordKeepsIt_data();
    void anEditOfTheStringThatLeavesThePasswordKeepsIt();

private:
    // The sample Access file inside the fixture folder; it holds the table Test_Data_Type that
    // embeddedTargetConnects looks for.
    QString samplePath() const { return m_fixture->folder() + u"/Test MDB Files/TestDataBase.mdb"_s; }
    // A second file with the sample's content, for tests that must tell two open databases apart
    // by path.
    QString otherPath() const;
    // The scripted UI records every message box the code under test would show, with its text,
    // icon and title.
    ScriptedUi &record() { return m_fixture->ui(); }
    //! The target connection dialog with the Other DBMS over the test server's data source, saved
    //! with OK; the user, password and database as given. The Advanced tab's text as it was shown.
    QString saveLiveTarget(bool ado, const QString &password,
                           const QString &user = qEnvironmentVariable("KESTROVA_PG_USER"),
                           const QString &database = qEnvironmentVariable("KESTROVA_PG_DATABASE"));

    // Recreated in init and reset in cleanup, so samplePath, otherPath and record are only valid
    // while a test runs.
    std::unique_ptr<test::RepositoryFixture> m_fixture;
};

// Unloading before the fixture is built means no main form from an earlier test outlives its
// repository.
void tst_ConnectRoutine::init()
{
    frmMain::unload();
    m_fixture = std::make_unique<test::RepositoryFixture>();
    QVERIFY(m_fixture->isValid());
    // The main form loads over the new fixture, so its panel and tools start in their loaded
    // state.
    frmMain::load();
    // Definition 1, named Sales, is the one addDefinition(1, ...) creates; tests that need another
    // change gDBSId.
    gDBSId = 1;
    gDBSName = u"Sales"_s;
}

// The main form is unloaded before the fixture goes, the reverse of the order in init.
void tst_ConnectRoutine::cleanup()
{
    frmMain::unload();
    m_fixture.reset();
}

// The copy is made only when the file is absent, so later calls in the same test return the same
// path without copying again.
QString tst_ConnectRoutine::otherPath() const
{
    const QString path = m_fixture->folder() + u"/other.mdb"_s;
    if (!QFile::exists(path)) {
        QFile::copy(samplePath(), path);
    }
    return path;
}

// The stored row is the one the creation driver writes, yet its string names a real file, so the
// refusal comes from the row itself and not from a failing open.
void tst_ConnectRoutine::toBeConfiguredIsRefused()
{
    addDefinition(1, 1);
    Connection row = ToBeConfigured;
    row.connectString = AccessDriver + samplePath();
    addConnection(1, row);
    // Preset values that the refusal must leave as they are.
    gDataAccess = u"D"_s;
    frmMain::instance()->sbStatusBarPanel(1)->setText(Untouched);
    // The tool's state is recorded first, so the check holds whatever state the loaded form gave
    // it.
    const bool connectTool = toolEnabled(u"ID_DBSConnect"_s);

    ConnectTargetDatabase();
    QCOMPARE(record().messages.size(), 1);
    QCOMPARE(record().lastMessage().text, u"Please configure your Target Database Connnection details"_s);
    QCOMPARE(record().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(record().lastMessage().title, u"Kestrova"_s);
    QCOMPARE(gDataAccess, u"D"_s);
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(panel(), Untouched);
    QCOMPARE(toolEnabled(u"ID_DBSConnect"_s), connectTool);
    QVERIFY(!gDAODatabase && !gADOConnection);
    QVERIFY(!gRepository); // opened and closed again
}

// Each row names the caller, the definition gDBSId points at, and the one exclamation message
// expected when the connection row cannot be read.
void tst_ConnectRoutine::refusalsLeaveEverythingAsItWas_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<long>("definitionId");
    QTest::addColumn<QString>("message");

    // No definition with id 9 exists, and the message names the id.
    QTest::newRow("no definition row") << u"Target"_s << 9L << u"Cannot open the Database identifier 9"_s;
    // Caller New reads the source connection, and definition 1 was made without one.
    QTest::newRow("no source row") << u"New"_s << 1L << u"Cannot open the Database Connnection Source"_s;
    // Definition 2 points at target connection 4, which is never inserted.
    QTest::newRow("no target row") << u"Target"_s << 2L << u"Cannot open the Database Connnection Target"_s;
    // Value callers read gValueCONId, set to 5 in the test and never inserted; the message names
    // that id and no other connection is used in its place.
    QTest::newRow("value run without its row: named, never borrowed")
        << u"Get_Value"_s << 1L << u"Cannot open the Database Connection 5 of the value source"_s;
    QTest::newRow("value without its row and without the dialog")
        << u"Value"_s << 1L << u"Cannot open the Database Connection 5 of the value source"_s;
}

// Every preset is a value the refusal must keep: the out parameter "keep", target state "C" and
// the Untouched panel; no connection handle may be left open afterwards.
void tst_ConnectRoutine::refusalsLeaveEverythingAsItWas()
{
    QFETCH(QString, caller);
    QFETCH(long, definitionId);
    QFETCH(QString, message);
    addDefinition(1, 1);
    addDefinition(2, 4);
    addConnection(1, {u"Sales (Target) - DBMS: 'Jet'"_s, u"Jet"_s, u"D"_s, u"D"_s, samplePath(), {}});
    gDBSId = definitionId;
    gValueCONId = 5;
    gTargetState = u"C"_s;
    frmMain::instance()->sbStatusBarPanel(1)->setText(Untouched);
    gConnectCaller = caller;

    // The test holds a repository scope around the call, as every direct call of
    // fOpenDatabaseConnection here does.
    RepositoryScope repository;
    QString protocol = u"keep"_s;
    QVERIFY(!fOpenDatabaseConnection(protocol, false));
    QCOMPARE(protocol, u"keep"_s);
    QCOMPARE(record().messages.size(), 1);
    QCOMPARE(record().lastMessage().text, message);
    QCOMPARE(record().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(gTargetState, u"C"_s);
    QCOMPARE(panel(), Untouched);
    QVERIFY(!gDAODatabase && !gADOConnection && !gValueDAODatabase && !gValueADOConnection);
}

// Passing true only reads the row: the stored protocol comes back, gCONRecordset sits on row 3,
// and no connection, panel text or message results.
void tst_ConnectRoutine::recordOnlyReadsTheStoredProtocol()
{
    addDefinition(1, 3);
    addConnection(3, {u"Sales (Target) - DBMS: 'Jet'"_s, u"Jet"_s, u"D"_s, u"A"_s, AccessDriver + samplePath(), {}});
    frmMain::instance()->sbStatusBarPanel(1)->setText(Untouched);
    gConnectCaller = u"Target"_s;
    RepositoryScope repository;
    QString protocol;
    QVERIFY(fOpenDatabaseConnection(protocol, true));
    QCOMPARE(protocol, u"A"_s);
    QCOMPARE(gCONRecordset.number(u"Id"_s), 3);
    QVERIFY(!gADOConnection && !gDAODatabase);
    QCOMPARE(panel(), Untouched);
    QVERIFY(record().messages.isEmpty());
}

// Each row gives the stored protocol, whether the path is wrapped in the Access driver string, and
// which global should receive the open database.
void tst_ConnectRoutine::embeddedTargetConnects_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("accessDriver");
    QTest::addColumn<bool>("intoAdo");
    QTest::newRow("Jet, DAO direct: the file path") << u"D"_s << false << false;
    QTest::newRow("Jet, ADO direct: the Access driver string") << u"A"_s << true << true;
    // An empty protocol opens through DAO, and gDataAccess takes the empty value as stored.
    QTest::newRow("an empty stored protocol opens through DAO") << QString() << false << false;
}

// On success gDataAccess copies the stored protocol, the state becomes "C" and the tools swap.
void tst_ConnectRoutine::embeddedTargetConnects()
{
    QFETCH(QString, protocol);
    QFETCH(bool, accessDriver);
    QFETCH(bool, intoAdo);
    addDefinition(1, 1);
    addConnection(1, {u"Sales (Target) - DBMS: 'Jet'"_s,
                      u"Jet"_s,
                      u"D"_s,
                      protocol,
                      (accessDriver ? AccessDriver : QString()) + samplePath(),
                      {}});
    ConnectTargetDatabase();
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(gTargetState, u"C"_s);
    QCOMPARE(gDataAccess, protocol);
    QCOMPARE(panel(), Connected);
    QVERIFY(!toolEnabled(u"ID_DBSConnect"_s));
    QVERIFY(toolEnabled(u"ID_DBSDisconnect"_s));
    // A reference to whichever global the protocol chose, so the checks below read the handle in
    // place.
    DatabasePtr &connection = intoAdo ? gADOConnection : gDAODatabase;
    QVERIFY(connection && connection->isOpen());
    QCOMPARE(connection->backend(), db::Backend::EmbeddedFile);
    QVERIFY(connection->tableExists(u"Test_Data_Type"_s));
}

// Both rows name a missing file; the ADO string also carries user and password, and the expected
// first line shows its password as ****.
void tst_ConnectRoutine::failedOpenShowsDisconnected_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("connectString");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("DAO keeps what it held")
        << u"D"_s << u"/nowhere/missing.mdb"_s << u"Unexpected error occurred opening database: /nowhere/missing.mdb"_s;
    QTest::newRow("ADO releases what it held")
        << u"A"_s << u"driver={Microsoft Access Driver (*.mdb)};UID=admin;PWD=hush;DBQ=/nowhere/missing.mdb"_s
        << u"Unexpected error occurred connecting to database: driver={Microsoft Access Driver (*.mdb)};UID=admin;"
           u"PWD=****;DBQ=/nowhere/missing.mdb"_s;
}

// Both globals are preset with open handles, so the test can see which of them the failure
// releases.
void tst_ConnectRoutine::failedOpenShowsDisconnected()
{
    QFETCH(QString, protocol);
    QFETCH(QString, connectString);
    QFETCH(QString, firstLine);
    addDefinition(1, 1);
    addConnection(1, {u"Sales (Target) - DBMS: 'Jet'"_s, u"Jet"_s, u"D"_s, protocol, connectString, {}});
    gDAODatabase = db::Database::openFile(samplePath());
    gADOConnection = db::Database::openFile(samplePath());
    // A state of "C" before the call shows that the failure itself sets "D".
    gTargetState = u"C"_s;

    ConnectTargetDatabase();
    QCOMPARE(record().messages.size(), 1);
    // The message is the first line, three carriage returns, then the error number 3024 and its
    // text.
    QVERIFY2(record().lastMessage().text.startsWith(firstLine + u"\r\r\rError: 3024 "_s),
             qPrintable(record().lastMessage().text));
    QVERIFY(!record().lastMessage().text.contains(u"hush"_s));
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(panel(), Disconnected);
    QVERIFY(toolEnabled(u"ID_DBSConnect"_s));
    // A failed DAO open keeps gDAODatabase open, while a failed ADO open leaves gADOConnection
    // empty.
    if (protocol == u"D"_s) {
        QVERIFY(gDAODatabase && gDAODatabase->isOpen());
    } else {
        QVERIFY(!gADOConnection);
    }
}

// Three callers times two protocols gives six rows, named like "New, ADO".
void tst_ConnectRoutine::anotherRolesConnectionTakesTheTargetsPlace_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("dao");
    for (const QString &caller : {u"New"_s, u"Value"_s, u"frmDatabaseConnection"_s}) {
        QTest::addRow("%s, ADO", qPrintable(caller)) << caller << false;
        QTest::addRow("%s, DAO", qPrintable(caller)) << caller << true;
    }
}

// Connection 2 is both the definition's source and gValueCONId, and the dialog's file box names
// the same file, so whichever route a caller reads, the opened database is otherPath().
void tst_ConnectRoutine::anotherRolesConnectionTakesTheTargetsPlace()
{
    QFETCH(QString, caller);
    QFETCH(bool, dao);
    addDefinition(1, 1, 2);
    addConnection(1, {u"Sales (Target) - DBMS: 'Jet'"_s, u"Jet"_s, u"D"_s, u"A"_s, AccessDriver + samplePath(), {}});
    addConnection(
        2, {u"source"_s, u"Jet"_s, u"D"_s, dao ? u"D"_s : u"A"_s, dao ? otherPath() : AccessDriver + otherPath(), {}});
    gValueCONId = 2;
    // The target opens first through ADO on the sample file, so the test can see it replaced.
    ConnectTargetDatabase();
    QCOMPARE(panel(), Connected);

    gConnectionMode = u"New"_s;
    frmDatabaseConnection dialog;
    if (dao) {
        control<QRadioButton>(dialog, u"optDAO"_s)->setChecked(true);
    }
    // Only the frmDatabaseConnection caller reads this box; for New and Value the path comes from
    // row 2.
    control<QLineEdit>(dialog, u"txtMDB"_s)->setText(otherPath());
    gConnectCaller = caller;
    QString protocol;
    {
        RepositoryScope repository;
        QVERIFY(fOpenDatabaseConnection(protocol, false));
    }
    // The connection is in use in the target's place, and the target's own is closed.
    const DatabasePtr &opened = dao ? gDAODatabase : gADOConnection;
    // The other role's database sits in the global the target would use, and the state and panel
    // still read Connected.
    QCOMPARE(opened->filePath(), otherPath());
    // Opening through DAO closes the target's ADO connection.
    if (dao) {
        QVERIFY(!gADOConnection);
    }
    QCOMPARE(gTargetState, u"C"_s);
    QCOMPARE(panel(), Connected);

    // Closing the definition closes whatever is in use.
    CloseDatabaseDefinition();
    QVERIFY(!gADOConnection);
    QVERIFY(!gDAODatabase);
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(panel(), Disconnected);

    // ConnectTargetDatabase finds the definition through gDBSId, as the refusal rows with id 9
    // show.
    gDBSId = 1;
    ConnectTargetDatabase();
    // Reconnecting opens the target's own sample file through ADO again, not the file that stood
    // in its place.
    QCOMPARE(gADOConnection->filePath(), samplePath());
    QCOMPARE(panel(), Connected);
}

// A Get_Value run opens into gValueDAODatabase and never into the target's globals; even its
// failure leaves the target state and panel alone.
void tst_ConnectRoutine::valueRunLeavesTheTargetStateAlone()
{
    addDefinition(1, 1);
    addConnection(1, {u"Sales (Target) - DBMS: 'Jet'"_s, u"Jet"_s, u"D"_s, u"A"_s, AccessDriver + samplePath(), {}});
    addConnection(2, {u"value"_s, u"Jet"_s, u"D"_s, u"D"_s, otherPath(), {}});
    // Row 3 names a missing file, so the second run fails.
    addConnection(3, {u"value"_s, u"Jet"_s, u"D"_s, u"D"_s, u"/nowhere/x.mdb"_s, {}});
    ConnectTargetDatabase();
    QCOMPARE(panel(), Connected);

    RepositoryScope repository;
    gConnectCaller = u"Get_Value"_s;
    gValueCONId = 2;
    QString protocol;
    QVERIFY(fOpenDatabaseConnection(protocol, false));
    QCOMPARE(gValueDAODatabase->filePath(), otherPath());
    QCOMPARE(gADOConnection->filePath(), samplePath());
    QCOMPARE(gTargetState, u"C"_s);
    QCOMPARE(panel(), Connected);

    // The failed run shows one message and leaves the earlier value connection open on
    // otherPath().
    gValueCONId = 3;
    QVERIFY(!fOpenDatabaseConnection(protocol, false));
    QCOMPARE(record().messages.size(), 1);
    QCOMPARE(gTargetState, u"C"_s);
    QCOMPARE(panel(), Connected);
    QCOMPARE(gValueDAODatabase->filePath(), otherPath());
}

// Pressing OK on the target dialog saves row 1 and connects at once; the description is rewritten
// from the DBMS and the file name.
void tst_ConnectRoutine::savedTargetConnectsAtOnce()
{
    addDefinition(1, 1);
    addConnection(1, ToBeConfigured);
    gConnectionMode = u"Target"_s;
    frmDatabaseConnection dialog;
    dialog.show();
    control(dialog, u"optJet"_s)->click();
    control(dialog, u"optDAO"_s)->click();
    control<QLineEdit>(dialog, u"txtMDB"_s)->setText(samplePath());
    // Messages from setting up the dialog are cleared, so only those caused by OK are checked.
    record().clearRecord();
    QTest::mouseClick(control<QPushButton>(dialog, u"cmdOK"_s), Qt::LeftButton);
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(panel(), Connected);
    QCOMPARE(gDataAccess, u"D"_s);
    QCOMPARE(gDAODatabase->filePath(), samplePath());
    RepositoryScope repository;
    QCOMPARE(repository.db().scalar(u"SELECT [Description] FROM [Database Connection] WHERE [Id] = 1"_s).toString(),
             u"Sales (Target) - DBMS: 'Jet' MDB: 'TestDataBase.mdb'"_s);
}

// closeConnection accepts an empty pointer and an already closed database, and leaves the pointer
// empty, so a second call does nothing.
void tst_ConnectRoutine::closingTwiceIsHarmless()
{
    DatabasePtr empty;
    closeConnection(empty);
    gDAODatabase = db::Database::openFile(samplePath());
    gDAODatabase->close();
    closeConnection(gDAODatabase);
    closeConnection(gDAODatabase);
    QVERIFY(!gDAODatabase);
}

// A caller outside the known set is reported as error 5 from fDatabase_Connect_Main and sets the
// target state to "D", even though it was "C".
void tst_ConnectRoutine::unknownCallerIsAnUnexpectedError()
{
    addDefinition(1, 1);
    gTargetState = u"C"_s;
    gConnectCaller = u"Sideways"_s;
    RepositoryScope repository;
    QString protocol;
    QVERIFY(!fOpenDatabaseConnection(protocol, false));
    QCOMPARE(record().lastMessage().text,
             u"Unexpected error occurred in function fDatabase_Connect_Main.\r\r\rError: 5 Unknown connection caller: "
             u"Sideways"_s);
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(panel(), Disconnected);
}

// In every row exactly one of message and thrown is set: either the failure is shown, or an Error
// is thrown with that line.
void tst_ConnectRoutine::anOwnConnectionFailsToConnectOnlyWhenTheDatabaseRefuses_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("message"); //!< shown: the failure to connect
    QTest::addColumn<QString>("thrown");  //!< the error line of what goes to the caller instead
    // The database's own refusal is shown with no connection string in its first line, and nothing
    // is thrown.
    QTest::newRow("the database refuses")
        << u"Target"_s
        << u"Unexpected error occurred connecting to database.\r\r\rError: 3024 Could not find file "
           u"'/nowhere/missing.mdb'."_s
        << QString();
    QTest::newRow("an unknown caller") << u"Sideways"_s << QString()
                                       << u"Error: 5 Unknown connection caller: Sideways"_s;
    // Caller frmDatabaseConnection reads a dialog that this test never builds, so error 91 is
    // thrown.
    QTest::newRow("the dialog it reads is not open")
        << u"frmDatabaseConnection"_s << QString() << u"Error: 91 The Database Connection dialog is not open."_s;
}

// fOpenOwnConnection returns no connection in every case; the test catches any Error and compares
// its error line, then compares all messages shown.
void tst_ConnectRoutine::anOwnConnectionFailsToConnectOnlyWhenTheDatabaseRefuses()
{
    QFETCH(QString, caller);
    QFETCH(QString, message);
    QFETCH(QString, thrown);
    addDefinition(1, 1);
    addConnection(1, {u"Sales (Target) - DBMS: 'Jet'"_s, u"Jet"_s, u"D"_s, u"D"_s, u"/nowhere/missing.mdb"_s, {}});
    gTargetState = u"D"_s;
    gConnectCaller = caller;
    QString protocol;
    DatabasePtr opened;
    QString error;
    try {
        opened = fOpenOwnConnection(protocol);
    } catch (const Error &e) {
        error = e.errorLine();
    }
    QVERIFY(!opened);
    QCOMPARE(error, thrown);
    QStringList shown;
    for (const ScriptedUi::Message &m : std::as_const(record().messages)) {
        shown << m.text;
    }
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    // None of the three cases changes the target state from "D".
    QCOMPARE(gTargetState, u"D"_s);
}

// ---- The test PostgreSQL server ------------------------------------------------------------------

//! Passwords that hold what a connection string gives a meaning to, or what a driver decodes.
const QStringList &livePasswords()
{
    // Eleven passwords; a password's index builds its user name, so the order fixes which role
    // each data row gets.
    static const QStringList passwords{u"a;b"_s,    u"{x}"_s,   u"}}"_s,
                                       u" lead"_s,  u"p=q"_s,   u"\"ab\"cd"_s,
                                       u"'sq'"_s,   u"a\"b"_s,  u"tr\u00e4ge \u20ac \u65e5\u672c"_s,
                                       u"a+b%41"_s, u"trail "_s};
    return passwords;
}

//! A user of the test server with exactly that password, dropped again by the returned guard.
auto liveRole(const QString &user, const QString &password)
{
    // A shared pointer lets the guard's lambda keep the admin connection alive until the role is
    // dropped.
    auto admin = std::shared_ptr<db::Database>(db::Database::openOdbc(*test::pgConnectionString()));
    // Dropping first clears a role left behind by an aborted run, so CREATE ROLE does not fail.
    admin->execute(u"DROP ROLE IF EXISTS "_s + user);
    // Single quotes are doubled for the SQL string literal, so "'sq'" is sent as "'''sq'''".
    admin->execute(u"CREATE ROLE "_s + user + u" LOGIN PASSWORD '"_s + QString(password).replace(u"'"_s, u"''"_s) +
                   u"'"_s);
    // When the guard runs, it closes both target globals, which may be logged in as that role,
    // before dropping the role.
    return qScopeGuard([admin, user] {
        closeConnection(gADOConnection);
        closeConnection(gDAODatabase);
        admin->execute(u"DROP ROLE IF EXISTS "_s + user);
    });
}

// The Advanced tab's text is taken before OK, so it is the string the dialog built from the
// fields, with the password masked.
QString tst_ConnectRoutine::saveLiveTarget(bool ado, const QString &password, const QString &user,
                                           const QString &database)
{
    gConnectionMode = u"Target"_s;
    frmDatabaseConnection dialog;
    dialog.show();
    control(dialog, u"optOtherDBMS"_s)->click();
    control(dialog, u"optODBC"_s)->click();
    control(dialog, ado ? u"optADO"_s : u"optDAO"_s)->click();
    control<QLineEdit>(dialog, u"txtDSN"_s)->setText(test::pgDataSourceName());
    control<QLineEdit>(dialog, u"txtUserId"_s)->setText(user);
    control<QLineEdit>(dialog, u"txtPassword"_s)->setText(password);
    control<QLineEdit>(dialog, u"txtDatabase"_s)->setText(database);
    const QString shown = control<QLineEdit>(dialog, u"txtConnectString"_s)->text();
    record().clearRecord();
    QTest::mouseClick(control<QPushButton>(dialog, u"cmdOK"_s), Qt::LeftButton);
    // A dialog left open only warns; the caller's own checks on messages and the panel then fail.
    if (dialog.result() != int(QDialog::Accepted)) {
        qWarning("the target connection dialog stayed open");
    }
    return shown;
}

void tst_ConnectRoutine::livePostgresThroughTheDataSource_data()
{
    QTest::addColumn<bool>("ado");
    QTest::newRow("Other, ODBC, ADO") << true;
    QTest::newRow("Other, ODBC, DAO") << false;
}

// The row as the creation driver writes it is refused first; saving the dialog then both stores
// and connects the target.
void tst_ConnectRoutine::livePostgresThroughTheDataSource()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(bool, ado);
    addDefinition(1, 1);
    addConnection(1, ToBeConfigured);
    ConnectTargetDatabase();
    QCOMPARE(record().lastMessage().text, u"Please configure your Target Database Connnection details"_s);

    saveLiveTarget(ado, qEnvironmentVariable("KESTROVA_PG_PASSWORD"));
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(panel(), Connected);
    // The protocol stored by the dialog's ADO or DAO choice is copied into gDataAccess.
    QCOMPARE(gDataAccess, ado ? u"A"_s : u"D"_s);
    DatabasePtr &connection = ado ? gADOConnection : gDAODatabase;
    QCOMPARE(connection->backend(), db::Backend::Odbc);
    QCOMPARE(connection->dbmsName(), u"PostgreSQL"_s);
    QCOMPARE(connection->scalar(u"SELECT 40 + 2"_s).toInt(), 42);

    // A wrong password: the opening error with the connection string, its password masked, and the
    // target shown disconnected.
    const QString wrong = u"Wr0ng-Pa55word"_s;
    saveLiveTarget(ado, wrong);
    QCOMPARE(record().messages.size(), 1);
    const QString text = record().lastMessage().text;
    // ADO failures say "connecting to" and DAO failures "opening"; both name the full string with
    // PWD=****.
    const QString expectedStart = (ado ? u"Unexpected error occurred connecting to database: "_s
                                       : u"Unexpected error occurred opening database: "_s) +
                                  u"DSN="_s + test::pgDataSourceName() + u";UID="_s +
                                  qEnvironmentVariable("KESTROVA_PG_USER") + u";PWD=****;DATABASE="_s +
                                  qEnvironmentVariable("KESTROVA_PG_DATABASE") + u"\r\r\rError: "_s;
    QVERIFY2(text.startsWith(expectedStart), qPrintable(text));
    QVERIFY2(!text.contains(wrong), qPrintable(text));
    QCOMPARE(gTargetState, u"D"_s);
    QCOMPARE(panel(), Disconnected);
}

// No ODBC choice is made here, and the checks read gADOConnection, so this path opens through ADO
// with a provider string.
void tst_ConnectRoutine::livePostgresThroughAProviderString()
{
    KESTROVA_REQUIRE_PG();
    addDefinition(1, 1);
    addConnection(1, ToBeConfigured);
    gConnectionMode = u"Target"_s;
    frmDatabaseConnection dialog;
    dialog.show();
    control(dialog, u"optOtherDBMS"_s)->click();
    control<QLineEdit>(dialog, u"txtServer"_s)->setText(qEnvironmentVariable("KESTROVA_PG_HOST"));
    control<QLineEdit>(dialog, u"txtDatabase"_s)->setText(qEnvironmentVariable("KESTROVA_PG_DATABASE"));
    control<QLineEdit>(dialog, u"txtUserId"_s)->setText(qEnvironmentVariable("KESTROVA_PG_USER"));
    control<QLineEdit>(dialog, u"txtPassword"_s)->setText(qEnvironmentVariable("KESTROVA_PG_PASSWORD"));
    // The default "Other" string has no port; the user adds it by overriding the string.
    control(dialog, u"optUserConnect"_s)->click();
    // The port is appended to the string the dialog shows, so the saved string is the user's own
    // override.
    control<QLineEdit>(dialog, u"txtConnectString"_s)
        ->setText(control<QLineEdit>(dialog, u"txtConnectString"_s)->text() + u";Port="_s +
                  qEnvironmentVariable("KESTROVA_PG_PORT"));
    record().clearRecord();
    QTest::mouseClick(control<QPushButton>(dialog, u"cmdOK"_s), Qt::LeftButton);
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(panel(), Connected);
    QCOMPARE(gADOConnection->dbmsName(), u"PostgreSQL"_s);
    QCOMPARE(gADOConnection->scalar(u"SELECT current_database()"_s).toString(),
             qEnvironmentVariable("KESTROVA_PG_DATABASE"));
}

void tst_ConnectRoutine::theDataSourcesOwnUserPasswordAndDatabaseServeTheDefaultString_data()
{
    QTest::addColumn<bool>("ado");
    QTest::newRow("ADO") << true;
    QTest::newRow("DAO") << false;
}

// With user, password and database left empty, the data source's own settings still reach the test
// database, and the stored string matches the string shown.
void tst_ConnectRoutine::theDataSourcesOwnUserPasswordAndDatabaseServeTheDefaultString()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(bool, ado);
    addDefinition(1, 1);
    addConnection(1, ToBeConfigured);
    // Only the data source is chosen: the string still names UID, PWD and DATABASE, empty.
    const QString shown = saveLiveTarget(ado, {}, {}, {});
    QCOMPARE(shown, u"DSN="_s + test::pgDataSourceName() + u";UID=;PWD=;DATABASE="_s);
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(panel(), Connected);
    DatabasePtr &connection = ado ? gADOConnection : gDAODatabase;
    QCOMPARE(connection->scalar(u"SELECT current_database()"_s).toString(),
             qEnvironmentVariable("KESTROVA_PG_DATABASE"));
    RepositoryScope repository;
    QCOMPARE(repository.db().scalar(u"SELECT [Connection String] FROM [Database Connection] WHERE [Id] = 1"_s),
             QVariant(shown));
}

void tst_ConnectRoutine::passwordsHoldingStringCharactersConnectAndAreMaskedEverywhere_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ado");
    QTest::addColumn<QString>("user");
    // Every password gets an ADO row and a DAO row with users ending "_a" and "_d", so no two rows
    // share a role.
    for (qsizetype i = 0; i < livePasswords().size(); ++i) {
        const QString &password = livePasswords().at(i);
        const QString user = u"kv_pw_"_s + QString::number(i);
        QTest::addRow("[%s], ADO", qPrintable(password)) << password << true << QString(user + u"_a"_s);
        QTest::addRow("[%s], DAO", qPrintable(password)) << password << false << QString(user + u"_d"_s);
    }
}

void tst_ConnectRoutine::anEditOfTheStringThatLeavesThePasswordKeepsIt_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ado");
    QTest::addColumn<QString>("user");
    for (qsizetype i = 0; i < livePasswords().size(); ++i) {
        const QString &password = livePasswords().at(i);
        const QString user = u"kv_pe_"_s + QString::number(i);
        QTest::addRow("[%s], ADO", qPrintable(password)) << password << true << QString(user + u"_a"_s);
        QTest::addRow("[%s], DAO", qPrintable(password)) << password << false << QString(user + u"_d"_s);
    }
}

// The role has exactly that password, so connecting proves the string carried it intact, and
// current_user confirms who logged in.
void tst_ConnectRoutine::passwordsHoldingStringCharactersConnectAndAreMaskedEverywhere()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, password);
    QFETCH(bool, ado);
    QFETCH(QString, user);
    const auto role = liveRole(user, password);

    addDefinition(1, 1);
    addConnection(1, ToBeConfigured);
    const QString shown = saveLiveTarget(ado, password, user);
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(panel(), Connected);
    DatabasePtr &connection = ado ? gADOConnection : gDAODatabase;
    QCOMPARE(connection->scalar(u"SELECT current_user"_s).toString(), user);
    // The Advanced tab shows the string with the password masked.
    QVERIFY2(
        shown.endsWith(u";UID="_s + user + u";PWD=****;DATABASE="_s + qEnvironmentVariable("KESTROVA_PG_DATABASE")),
        qPrintable(shown));
    // The first connection is closed before the second save.
    closeConnection(connection);

    // A connection that fails names the string with the whole password masked.
    saveLiveTarget(ado, password, user, u"kv_no_such_database"_s);
    QCOMPARE(record().messages.size(), 1);
    const QString text = record().lastMessage().text;
    QVERIFY2(text.contains(u";UID="_s + user + u";PWD=****;DATABASE=kv_no_such_database\r"_s), qPrintable(text));
    // The trimmed password is a part of the whole password, so its absence also rules out a leak
    // of the full value.
    QVERIFY2(!text.contains(password.trimmed()), qPrintable(text));
    QCOMPARE(panel(), Disconnected);
}

// The test types over the user name in the masked Advanced string; the real string must keep the
// password the mask hides.
void tst_ConnectRoutine::anEditOfTheStringThatLeavesThePasswordKeepsIt()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, password);
    QFETCH(bool, ado);
    QFETCH(QString, user);
    const auto role = liveRole(user, password);
    addDefinition(1, 1);
    addConnection(1, ToBeConfigured);

    gConnectionMode = u"Target"_s;
    frmDatabaseConnection dialog;
    dialog.show();
    control(dialog, u"optOtherDBMS"_s)->click();
    control(dialog, u"optODBC"_s)->click();
    control(dialog, ado ? u"optADO"_s : u"optDAO"_s)->click();
    control<QLineEdit>(dialog, u"txtDSN"_s)->setText(test::pgDataSourceName());
    control<QLineEdit>(dialog, u"txtUserId"_s)->setText(u"kv_nobody"_s);
    control<QLineEdit>(dialog, u"txtPassword"_s)->setText(password);
    control<QLineEdit>(dialog, u"txtDatabase"_s)->setText(qEnvironmentVariable("KESTROVA_PG_DATABASE"));
    // The dialog's real string, with the password in clear, for the comparison after the edit.
    const QString stored = dialog.connectString();
    // In the Advanced tab's string the user types a new user name over the old one, key by key.
    control(dialog, u"optUserConnect"_s)->click();
    QLineEdit *box = control<QLineEdit>(dialog, u"txtConnectString"_s);
    const QString shown = box->text();
    QVERIFY2(shown.contains(u";PWD=****;"_s), qPrintable(shown));
    box->setFocus();
    // The cursor goes right after "UID=kv_nobody": its start plus 4 for "UID=" and 9 for
    // "kv_nobody", which makes 13.
    box->setCursorPosition(int(shown.indexOf(u"UID=kv_nobody"_s) + 13));
    // Nine backspaces erase the nine letters of "kv_nobody", and the role's name is typed in their
    // place.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    QTest::keyClicks(box, user);
    // The shown string and the real string both change only in the user name; the mask and the
    // hidden password stay as they were.
    QCOMPARE(box->text(), QString(shown).replace(u"UID=kv_nobody"_s, u"UID="_s + user));
    QCOMPARE(dialog.connectString(), QString(stored).replace(u"UID=kv_nobody"_s, u"UID="_s + user));
    record().clearRecord();
    QTest::mouseClick(control<QPushButton>(dialog, u"cmdOK"_s), Qt::LeftButton);
    QVERIFY2(record().messages.isEmpty(), qPrintable(record().messages.value(0).text));
    QCOMPARE(panel(), Connected);
    DatabasePtr &connection = ado ? gADOConnection : gDAODatabase;
    QCOMPARE(connection->scalar(u"SELECT current_user"_s).toString(), user);
}

// Builds the application object and runs every private slot of the test class.
QTEST_MAIN(tst_ConnectRoutine)
#include "tst_connectroutine.moc"
