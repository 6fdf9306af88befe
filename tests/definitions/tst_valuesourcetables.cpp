/*
 * Tests the value-source side of the database connection dialog, which in mode "Value" lists a
 * database's tables in cboTable and, once one is chosen, that table's columns in cboColumn. Each
 * test gets a fresh scenario fixture holding a shop database, sets the definition's global state,
 * drives the dialog's controls and checks the two lists, the messages the fixture recorded and
 * that the global ADO and DAO connections are left empty. A row stored with StoredConnection makes
 * the dialog open on that row's table and column. When a PostgreSQL connection string is
 * configured, two schemas with a same-named table check that owner-qualified names keep their
 * columns apart.
 */
#include "Controls.h"
#include "DefinitionTestSupport.h"
#include "LiveDb.h"
#include "ScenarioFixture.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/ValueSourceTables.h"
#include "definitions/frmDatabaseConnection.h"
#include "shell/modKestrova.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace kestrova;
using kestrova::test::control;
using namespace kestrova::modKestrova;
using namespace kestrova::modDatabaseMaintenance;
using namespace Qt::StringLiterals;
using test::ScenarioFixture;

namespace
{

// Id of the connection row storeConnection writes and puts in gValueCONId;
// aStoredTableThatIsGoneIsNotReplacedByAnother reads the row back with a literal 40, so both must
// change together.
constexpr long StoredConnection = 40;
// Schema names made on the live server; each gets a table vst_item with different columns, so only
// the owner tells them apart.
const QString LiveA = u"kv_vst_a"_s;
const QString LiveB = u"kv_vst_b"_s;

// Item texts of a combo box in display order, so a whole list compares with one QStringList; an
// empty box gives an empty list.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

} // namespace

class tst_ValueSourceTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void findStoredEntry_data();
    void findStoredEntry();

    void refreshListsTheTablesAndChoosingOneListsItsColumns_data();
    void refreshListsTheTablesAndChoosingOneListsItsColumns();
    void thePlaceholderDoesNothing();
    void aFailedConnectionLeavesBothListsEmpty();
    void aDatabaseWithoutTablesLeavesBothListsEmpty();
    void aStoredConnectionReopensOnItsTableAndColumn_data();
    void aStoredConnectionReopensOnItsTableAndColumn();
    void aStoredTableThatIsGoneIsNotReplacedByAnother();
    void aStoredColumnThatIsGoneIsNotReplacedByAnother();

    void liveTablesOfTwoOwnersKeepTheirOwnColumns_data();
    void liveTablesOfTwoOwnersKeepTheirOwnColumns();

private:
    //! The dialog in mode "Value" for a value source with connection gValueCONId.
    std::unique_ptr<frmDatabaseConnection> openDialog();
    void storeConnection(const QString &table, const QString &column, bool dao);
    QString shopPath() const { return m_fx->folder() + u"/shop.mdb"_s; }

    // Made anew in init and dropped in cleanup, so stored rows and recorded messages never carry
    // over between tests.
    std::unique_ptr<ScenarioFixture> m_fx;
    // True only once initTestCase made the live schemas, so cleanupTestCase drops only what was
    // made.
    bool m_live = false;
};

void tst_ValueSourceTables::initTestCase()
{
    // Without a PostgreSQL connection string no schemas are made; the live test is guarded by
    // KESTROVA_REQUIRE_PG instead.
    if (!test::pgConnectionString()) {
        return;
    }
    auto db = db::Database::openOdbc(*test::pgConnectionString());
    for (const QString &schema : {LiveA, LiveB}) {
        // Dropping with CASCADE first lets CREATE SCHEMA succeed even when an earlier run left the
        // schema and its tables behind.
        db->execute(u"DROP SCHEMA IF EXISTS "_s + schema + u" CASCADE"_s);
        db->execute(u"CREATE SCHEMA "_s + schema);
    }
    // Same table name in both schemas: a_id and a_label here, b_code in the other, as
    // liveTablesOfTwoOwnersKeepTheirOwnColumns expects.
    db->execute(u"CREATE TABLE "_s + LiveA + u".vst_item (a_id integer, a_label varchar(10))"_s);
    db->execute(u"CREATE TABLE "_s + LiveB + u".vst_item (b_code char(4))"_s);
    m_live = true;
}

void tst_ValueSourceTables::cleanupTestCase()
{
    if (m_live) {
        auto db = db::Database::openOdbc(*test::pgConnectionString());
        for (const QString &schema : {LiveA, LiveB}) {
            db->execute(u"DROP SCHEMA IF EXISTS "_s + schema + u" CASCADE"_s);
        }
    }
}

void tst_ValueSourceTables::init()
{
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
    // The tests expect this file to hold customer (id, name) and orders (id, customer_id, note).
    test::createShopDatabase(shopPath());
    // Globals the dialog reads when built: a value source for orders.NOTE of the Sales definition;
    // gValueCONId 0 makes it open on the refresh placeholder instead of a stored row.
    gDBSId = ScenarioFixture::Sales;
    gTABName = u"orders"_s;
    gCOLName = u"NOTE"_s;
    gConnectionMode = u"Value"_s;
    gValueCONId = 0;
}

void tst_ValueSourceTables::cleanup()
{
    // Both globals are closed here as well, in case a test stopped before the dialog let its
    // connections go.
    closeConnection(gADOConnection);
    closeConnection(gDAODatabase);
    m_fx.reset();
}

std::unique_ptr<frmDatabaseConnection> tst_ValueSourceTables::openDialog()
{
    // Building the dialog already reads gValueCONId and, for a stored row, fills both lists, so
    // messages can be checked right after this returns.
    return std::make_unique<frmDatabaseConnection>();
}

void tst_ValueSourceTables::storeConnection(const QString &table, const QString &column, bool dao)
{
    // A Jet row whose MDB file and connection string are both the shop file; "D" or "A" in VB Data
    // Access Objects picks DAO or ADO, and table and column are stored exactly as given so that
    // case can differ from the listing.
    m_fx->execute(u"INSERT INTO [Database Connection] ([Id], [Description], [Type], [Access Method], "
                  "[VB Data Access Objects], [MDB File], [Connection String], [Flag KV Connection String], [Table], "
                  "[Column]) VALUES (?, 'stored', 'Jet', 'D', ?, ?, ?, 1, ?, ?)"_s,
                  {qlonglong(StoredConnection), dao ? u"D"_s : u"A"_s, shopPath(), shopPath(), table, column});
    gValueCONId = StoredConnection;
}

// Each row gives the listed names, the stored text, whether tables (owner-qualified) or columns
// are matched, and the expected index. For example "line" finds "west.line" at 2, "item" takes the
// first of its name, "east.item" at 0, and "north.item" finds nothing (-1).
void tst_ValueSourceTables::findStoredEntry_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("tables");
    QTest::addColumn<int>("index");
    const QStringList owned{u"east.item"_s, u"west.item"_s, u"west.line"_s};
    QTest::newRow("same text in another case") << owned << u"WEST.ITEM"_s << true << 1;
    QTest::newRow("a table stored without its owner") << owned << u"line"_s << true << 2;
    QTest::newRow("without owner, the first of that name") << owned << u"item"_s << true << 0;
    QTest::newRow("another owner is another table") << owned << u"north.item"_s << true << -1;
    QTest::newRow("columns match whole names only") << QStringList{u"a.b"_s} << u"b"_s << false << -1;
    QTest::newRow("nothing stored") << owned << QString() << true << -1;
}

void tst_ValueSourceTables::findStoredEntry()
{
    QFETCH(QStringList, list);
    QFETCH(QString, stored);
    QFETCH(bool, tables);
    QFETCH(int, index);
    QCOMPARE(modDatabaseMaintenance::findStoredEntry(list, stored, tables), index);
}

void tst_ValueSourceTables::refreshListsTheTablesAndChoosingOneListsItsColumns_data()
{
    QTest::addColumn<bool>("dao");
    QTest::newRow("ADO") << false;
    QTest::newRow("DAO") << true;
}

void tst_ValueSourceTables::refreshListsTheTablesAndChoosingOneListsItsColumns()
{
    QFETCH(bool, dao);
    // Kept to prove listing tables and columns leaves the target's state as it was.
    const QString targetState = gTargetState;
    auto dialog = openDialog();
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboTable"_s)), QStringList{u"Press Refresh to select a table"_s});
    control<QLineEdit>(*dialog, u"txtMDB"_s)->setText(shopPath());
    if (dao) {
        control<QRadioButton>(*dialog, u"optDAO"_s)->setChecked(true);
    }
    QTest::mouseClick(control<QPushButton>(*dialog, u"cmdRefresh"_s), Qt::LeftButton);
    // On failure the first recorded message is shown; value(0) yields an empty entry when there is
    // none.
    QVERIFY2(m_fx->ui().messages.isEmpty(), qPrintable(m_fx->ui().messages.value(0).text));
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboTable"_s)), (QStringList{u"customer"_s, u"orders"_s}));
    // Refresh selects the first table, which at once lists customer's columns and selects the
    // first of them.
    QCOMPARE(control<QComboBox>(*dialog, u"cboTable"_s)->currentIndex(), 0);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboColumn"_s)), (QStringList{u"id"_s, u"name"_s}));
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->currentIndex(), 0);
    QCOMPARE(gConnectionDBMS, u"Jet"_s);
    QCOMPARE(gCodeDatabaseOwner, u"Y"_s);
    QCOMPARE(gConnectCaller, u"frmDatabaseConnection"_s);

    // Choosing orders relists its three columns and again selects the first.
    control<QComboBox>(*dialog, u"cboTable"_s)->setCurrentIndex(1);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboColumn"_s)), (QStringList{u"id"_s, u"customer_id"_s, u"note"_s}));
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->currentText(), u"id"_s);
    // The lists close their own connection; the target's stays as it was.
    QVERIFY(!gADOConnection);
    QVERIFY(!gDAODatabase);
    QCOMPARE(gTargetState, targetState);
}

void tst_ValueSourceTables::thePlaceholderDoesNothing()
{
    auto dialog = openDialog();
    // A missing file, so any connection attempt would record an error message.
    control<QLineEdit>(*dialog, u"txtMDB"_s)->setText(u"/nowhere/missing.mdb"_s);
    control<QComboBox>(*dialog, u"cboColumn"_s)->addItem(u"kept"_s);
    // Going from -1 to 0 makes the combo box report a change onto the placeholder item; the
    // unchanged "kept" entry and the absence of any message show that no listing ran.
    control<QComboBox>(*dialog, u"cboTable"_s)->setCurrentIndex(-1);
    control<QComboBox>(*dialog, u"cboTable"_s)->setCurrentIndex(0);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboColumn"_s)), QStringList{u"kept"_s});
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_ValueSourceTables::aFailedConnectionLeavesBothListsEmpty()
{
    auto dialog = openDialog();
    control<QLineEdit>(*dialog, u"txtMDB"_s)->setText(m_fx->folder() + u"/missing.mdb"_s);
    QTest::mouseClick(control<QPushButton>(*dialog, u"cmdRefresh"_s), Qt::LeftButton);
    // The one message is the connection error; both lists end empty, the placeholder included, and
    // the dialog is enabled again.
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QVERIFY(m_fx->ui().lastMessage().text.startsWith(u"Unexpected error occurred connecting to database"_s));
    QCOMPARE(control<QComboBox>(*dialog, u"cboTable"_s)->count(), 0);
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->count(), 0);
    QVERIFY(dialog->isEnabled());
}

void tst_ValueSourceTables::aDatabaseWithoutTablesLeavesBothListsEmpty()
{
    const QString empty = m_fx->folder() + u"/empty.mdb"_s;
    // Closed at once so the dialog opens the file on its own.
    db::Database::createFile(empty)->close();
    auto dialog = openDialog();
    control<QLineEdit>(*dialog, u"txtMDB"_s)->setText(empty);
    QTest::mouseClick(control<QPushButton>(*dialog, u"cmdRefresh"_s), Qt::LeftButton);
    QVERIFY(m_fx->ui().messages.isEmpty());
    QCOMPARE(control<QComboBox>(*dialog, u"cboTable"_s)->count(), 0);
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->count(), 0);
    // The listing's connection was its own: the target's variables hold nothing.
    QVERIFY(!gADOConnection);
    QVERIFY(!gDAODatabase);
}

void tst_ValueSourceTables::aStoredConnectionReopensOnItsTableAndColumn_data()
{
    QTest::addColumn<bool>("dao");
    QTest::newRow("ADO") << false;
    QTest::newRow("DAO") << true;
}

void tst_ValueSourceTables::aStoredConnectionReopensOnItsTableAndColumn()
{
    QFETCH(bool, dao);
    // Stored in another case than the listing's "orders" and "note", so reopening must match
    // regardless of case.
    storeConnection(u"ORDERS"_s, u"Note"_s, dao);
    auto dialog = openDialog();
    QVERIFY2(m_fx->ui().messages.isEmpty(), qPrintable(m_fx->ui().messages.value(0).text));
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboTable"_s)), (QStringList{u"customer"_s, u"orders"_s}));
    QCOMPARE(control<QComboBox>(*dialog, u"cboTable"_s)->currentText(), u"orders"_s);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboColumn"_s)), (QStringList{u"id"_s, u"customer_id"_s, u"note"_s}));
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->currentText(), u"note"_s);
    QVERIFY(!gADOConnection);
    QVERIFY(!gDAODatabase);
}

void tst_ValueSourceTables::aStoredTableThatIsGoneIsNotReplacedByAnother()
{
    // "invoices" is not a table of the shop file.
    storeConnection(u"invoices"_s, u"amount"_s, false);
    auto dialog = openDialog();
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text,
             u"The table 'invoices' was not found in the database.\r\rPlease select a table."_s);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboTable"_s)), (QStringList{u"customer"_s, u"orders"_s}));
    // No table is chosen in place of the missing one, so no columns are listed and the tab widget
    // shows its second page.
    QCOMPARE(control<QComboBox>(*dialog, u"cboTable"_s)->currentIndex(), -1);
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->count(), 0);
    QCOMPARE(control<QTabWidget>(*dialog, u"vst"_s)->currentIndex(), 1);
    // OK cannot save another table in its place.
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Please select a table"_s);
    // The repository row still names the missing table after the refused OK.
    QCOMPARE(m_fx->value(u"SELECT [Table] FROM [Database Connection] WHERE [Id] = 40"_s).toString(), u"invoices"_s);
}

void tst_ValueSourceTables::aStoredColumnThatIsGoneIsNotReplacedByAnother()
{
    // The table exists but "amount" is not one of its columns: all three are listed and none is
    // selected.
    storeConnection(u"orders"_s, u"amount"_s, false);
    auto dialog = openDialog();
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text,
             u"The column 'amount' was not found in table orders.\r\rPlease select a column."_s);
    QCOMPARE(control<QComboBox>(*dialog, u"cboTable"_s)->currentText(), u"orders"_s);
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->count(), 3);
    QCOMPARE(control<QComboBox>(*dialog, u"cboColumn"_s)->currentIndex(), -1);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Please select a column"_s);
}

void tst_ValueSourceTables::liveTablesOfTwoOwnersKeepTheirOwnColumns_data()
{
    QTest::addColumn<bool>("dao");
    QTest::newRow("ADO") << false;
    QTest::newRow("DAO") << true;
}

void tst_ValueSourceTables::liveTablesOfTwoOwnersKeepTheirOwnColumns()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(bool, dao);
    auto dialog = openDialog();
    // A user connection to another DBMS, reached with the PostgreSQL connection string.
    control<QRadioButton>(*dialog, u"optUserConnect"_s)->setChecked(true);
    control<QRadioButton>(*dialog, u"optOtherDBMS"_s)->setChecked(true);
    if (dao) {
        control<QRadioButton>(*dialog, u"optDAO"_s)->setChecked(true);
    }
    control<QLineEdit>(*dialog, u"txtConnectString"_s)->setText(*test::pgConnectionString());
    // Messages recorded while the options were set are dropped, so the check below covers the
    // refresh alone.
    m_fx->ui().clearRecord();
    QTest::mouseClick(control<QPushButton>(*dialog, u"cmdRefresh"_s), Qt::LeftButton);
    QVERIFY2(m_fx->ui().messages.isEmpty(), qPrintable(m_fx->ui().messages.value(0).text));

    const QStringList tables = entries(control<QComboBox>(*dialog, u"cboTable"_s));
    // The server lists other tables too, so the positions are looked up instead of assumed.
    const int a = int(tables.indexOf(LiveA + u".vst_item"_s));
    const int b = int(tables.indexOf(LiveB + u".vst_item"_s));
    QVERIFY(a >= 0 && b >= 0);
    // Switching between the two owners' vst_item must relist each one's own columns.
    control<QComboBox>(*dialog, u"cboTable"_s)->setCurrentIndex(a);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboColumn"_s)), (QStringList{u"a_id"_s, u"a_label"_s}));
    control<QComboBox>(*dialog, u"cboTable"_s)->setCurrentIndex(b);
    QCOMPARE(entries(control<QComboBox>(*dialog, u"cboColumn"_s)), QStringList{u"b_code"_s});
}

QTEST_MAIN(tst_ValueSourceTables)
#include "tst_valuesourcetables.moc"
