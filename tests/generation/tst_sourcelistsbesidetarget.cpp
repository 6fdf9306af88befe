/*
 * Checks that, with a target database connected (a new file or a PostgreSQL schema), reading a
 * value source's table and column lists from a separate file database through ADO or DAO leaves
 * the target untouched. The same connection object stays open, and the state and status panel
 * still say connected. A generation run afterwards must then put its rows into that target. The
 * test drives the connection dialog and reads the shared globals in modKestrova directly.
 */
#include "Controls.h"
#include "GenerationFixture.h"
#include "LiveDb.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/frmDatabaseConnection.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Returns the texts in list order: an empty list gives an empty result.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

} // namespace

//! The table lists of a value source's other database, read while the target is connected.
class tst_SourceListsBesideTarget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void theTargetStaysConnectedAndTheNextRunGoesIntoIt_data();
    void theTargetStaysConnectedAndTheNextRunGoesIntoIt();
};

// Runs after each data row. It closes the shared connection so the next row connects its own
// target, and not the one the previous row left open.
void tst_SourceListsBesideTarget::cleanup()
{
    if (frmMain::isLoaded()) {
        frmMain::unload();
    }
    modDatabaseMaintenance::closeSharedConnection();
}

void tst_SourceListsBesideTarget::theTargetStaysConnectedAndTheNextRunGoesIntoIt_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("sourceDao");
    // The first flag picks a PostgreSQL schema over a new file as the target; the second ticks the
    // dialog's DAO option for the source read.
    QTest::newRow("embedded target, source through ADO") << false << false;
    QTest::newRow("embedded target, source through DAO") << false << true;
    QTest::newRow("PostgreSQL target, source through ADO") << true << false;
    QTest::newRow("PostgreSQL target, source through DAO") << true << true;
}

void tst_SourceListsBesideTarget::theTargetStaysConnectedAndTheNextRunGoesIntoIt()
{
    QFETCH(bool, server);
    QFETCH(bool, sourceDao);
    // Only the server rows need PostgreSQL; the embedded rows run without it.
    if (server) {
        KESTROVA_REQUIRE_PG();
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    frmMain::load();

    QString targetString;
    QString owner;
    std::unique_ptr<db::Database> target;
    if (server) {
        targetString = *pgConnectionString();
        owner = u"gen67live"_s;
        target = db::Database::openOdbc(targetString);
        // Dropping first lets a schema left by an earlier, interrupted run be recreated.
        target->execute(u"drop schema if exists gen67live cascade"_s);
        target->execute(u"create schema gen67live"_s);
        target->execute(u"create table gen67live.item (id integer)"_s);
    } else {
        targetString = f.folder() + u"/target.mdb"_s;
        target = db::Database::createFile(targetString);
        target->execute(u"create table item (id integer)"_s);
    }
    const QString source = f.folder() + u"/source.mdb"_s;
    db::Database::createFile(source)->execute(u"create table customer (id integer, name text(30))"_s);

    const long table = f.addTable(u"item"_s, owner);
    f.addColumn(table, u"id"_s, u"Integer"_s);
    f.addTableRule(table, 1, 3, 3);
    // Points connection 1 at the target just made, so ConnectTargetDatabase opens it.
    GenerationFixture::execute(u"update [Database Connection] set [Connection String] = ?, "
                               "[VB Data Access Objects] = 'A' where [Id] = 1"_s,
                               {targetString});
    modDatabaseMaintenance::ConnectTargetDatabase();
    QLabel *panel = frmMain::instance()->sbStatusBarPanel(1);
    QCOMPARE(panel->text(), u"Target Database: Connected"_s);
    // Kept as a raw pointer to compare identity later: reading the source must neither replace nor
    // close this object.
    const db::Database *connected = modKestrova::gADOConnection.get();
    QVERIFY(connected != nullptr);

    // Value Source... > Other Database > DB Connection...: Refresh, then a table chosen.
    modKestrova::gConnectionMode = u"Value"_s;
    modKestrova::gValueCONId = 0;
    {
        // Scoped so the dialog is destroyed before the checks below, which then cover whatever its
        // teardown does.
        frmDatabaseConnection dialog;
        control<QLineEdit>(dialog, u"txtMDB"_s)->setText(source);
        if (sourceDao) {
            control<QRadioButton>(dialog, u"optDAO"_s)->setChecked(true);
        }
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdRefresh"_s), Qt::LeftButton);
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(entries(control<QComboBox>(dialog, u"cboTable"_s)), QStringList{u"customer"_s});
        QCOMPARE(entries(control<QComboBox>(dialog, u"cboColumn"_s)), (QStringList{u"id"_s, u"name"_s}));
        // Checked both while the dialog is open and after it closes, since either could disturb
        // the target.
        QCOMPARE(modKestrova::gTargetState, u"C"_s);
        QCOMPARE(panel->text(), u"Target Database: Connected"_s);
        dialog.reject();
    }
    QCOMPARE(modKestrova::gTargetState, u"C"_s);
    QCOMPARE(panel->text(), u"Target Database: Connected"_s);
    QCOMPARE(modKestrova::gADOConnection.get(), connected);
    QVERIFY(connected->isOpen());
    // A DAO source read must leave no DAO database open in the global.
    QVERIFY(!modKestrova::gDAODatabase);

    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    // Set off so the run writes into the connected target; the count below confirms the rows
    // arrived there.
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(ran);
    const QString items = server ? u"select count(*) from gen67live.item"_s : u"select count(*) from item"_s;
    // Three rows are expected in the target, the same count on both kinds of target.
    QCOMPARE(target->scalar(items).toLongLong(), 3);
    if (server) {
        // Dropped at the end so the schema does not outlive the row.
        target->execute(u"drop schema gen67live cascade"_s);
    }
}

QTEST_MAIN(tst_SourceListsBesideTarget)
#include "tst_sourcelistsbesidetarget.moc"
