/*
 * Tests that a run into an embedded target file obeys the foreign key that LINES declares on
 * ORDERS. makeTarget builds the file, and connectTarget stores its path in repository connection 1
 * and opens it through ADO or DAO. target() and ids() then read back through whichever global
 * connection that opened. The insert test orders its table rules so a child may come before its
 * parent; the delete test orders its delete rules so a parent may come before its children. Both
 * expect a refused statement to stop the run with the engine's message, while NOTES, handled
 * first, keeps what was done to it.
 */
#include "GenerationFixture.h"

#include "definitions/DatabaseConnections.h"
#include "generation/modDeleteData.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// The target path is appended to this driver string only for ADO; DAO takes the bare path.
const QString AccessDriver = u"driver={Microsoft Access Driver (*.mdb)};UID=;PWD=;DBQ="_s;

//! An embedded target whose LINES rows refer to ORDERS rows, beside a table that refers to none.
QString makeTarget(const QString &folder, bool filled)
{
    const QString path = QDir(folder).filePath(u"keys.mdb"_s);
    auto target = db::Database::createFile(path);
    target->execute(u"create table NOTES (ID integer primary key)"_s);
    target->execute(u"create table ORDERS (ID integer primary key)"_s);
    // This is the only declared key: each LINES row's ORDER_ID must match an ORDERS row.
    target->execute(u"create table LINES (ID integer primary key, ORDER_ID integer references ORDERS (ID))"_s);
    // Filled, each table holds IDs 1 to 3 and line i refers to order i, so no order can be deleted
    // while its line remains.
    if (filled) {
        for (int id = 1; id <= 3; ++id) {
            target->execute(u"insert into NOTES (ID) values (?)"_s, {id});
            target->execute(u"insert into ORDERS (ID) values (?)"_s, {id});
            target->execute(u"insert into LINES (ID, ORDER_ID) values (?, ?)"_s, {id, id});
        }
    }
    return path;
}

//! Connects the definition's target as the program does, through its stored connection.
bool connectTarget(const QString &path, const QString &protocol)
{
    // Connection 1 becomes a Jet target reached by the given protocol, and its connection string
    // comes from the path.
    GenerationFixture::execute(
        u"update [Database Connection] set [Description] = 'Target - DBMS: ''Jet''', [Type] = 'Jet', "
        "[Access Method] = 'D', [VB Data Access Objects] = ?, [Connection String] = ? where [Id] = 1"_s,
        {protocol, protocol == u"A"_s ? AccessDriver + path : path});
    modDatabaseMaintenance::ConnectTargetDatabase();
    // Success means the target state is "C" and the access in use is the one requested, so a
    // fallback to the other protocol counts as failure.
    return modKestrova::gTargetState == u"C"_s && modKestrova::gDataAccess == protocol;
}

db::Database &target()
{
    // This is only valid after connectTarget succeeds; otherwise the chosen global connection may
    // be empty.
    return modKestrova::gDataAccess == u"A"_s ? *modKestrova::gADOConnection : *modKestrova::gDAODatabase;
}

//! The IDs of a table of the target, in order.
QList<int> ids(const QString &table)
{
    QList<int> result;
    for (db::Recordset rs = target().openRecordset(u"select ID from "_s + table + u" order by ID"_s); !rs.eof();
         rs.moveNext()) {
        result << rs.value(0).toInt();
    }
    return result;
}

} // namespace

//! A run into an embedded target is held to the keys that the target's tables declare: a
//! statement that breaks one stops the run with the engine's message and changes nothing,
//! while what went before it stays.
class tst_TargetKeys : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void anInsertRunKeepsTheTargetsKeys_data();
    void anInsertRunKeepsTheTargetsKeys();
    void aDeleteRunKeepsTheTargetsKeys_data();
    void aDeleteRunKeepsTheTargetsKeys();
};

void tst_TargetKeys::cleanup()
{
    // The shared connection is closed after each test function so that the next test reopens its
    // own file.
    modDatabaseMaintenance::closeSharedConnection();
}

void tst_TargetKeys::anInsertRunKeepsTheTargetsKeys_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("childFirst");
    QTest::newRow("DAO, parents first") << u"D"_s << false;
    QTest::newRow("DAO, a child before its parent") << u"D"_s << true;
    QTest::newRow("ADO, a child before its parent") << u"A"_s << true;
}

void tst_TargetKeys::anInsertRunKeepsTheTargetsKeys()
{
    QFETCH(QString, protocol);
    QFETCH(bool, childFirst);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // NOTES has no key and its rule is added first, so its rows are written before any refusal.
    const long notes = f.addTable(u"NOTES"_s);
    f.addColumn(notes, u"ID"_s, u"Long Integer"_s);
    const long orders = f.addTable(u"ORDERS"_s);
    f.addColumn(orders, u"ID"_s, u"Long Integer"_s);
    const long lines = f.addTable(u"LINES"_s);
    f.addColumn(lines, u"ID"_s, u"Long Integer"_s);
    f.addColumn(lines, u"ORDER_ID"_s, u"Long Integer"_s);
    f.addTableRule(notes, 1, 3, 3);
    // With childFirst, LINES comes before ORDERS and its first row refers to an order that does
    // not exist yet.
    f.addTableRule(childFirst ? lines : orders, 1, 3, 3);
    f.addTableRule(childFirst ? orders : lines, 1, 3, 3);
    QVERIFY(connectTarget(makeTarget(f.folder(), false), protocol));
    modKestrova::gTargetDBMS = u"Jet"_s;
    HeadlessRunWindow window;
    window.textFile = false;

    // The run reports success only when parents come first.
    QCOMPARE(modGenerateData::TestDataGenerateAll(window), !childFirst);
    if (childFirst) {
        // The engine's message, with the table and row it refused.
        QCOMPARE(window.runErrors, QStringList{u"Error: 787 FOREIGN KEY constraint failed\r\rTable: LINES\rRow: 1"_s});
        // The rows before the refused one stay; the refused one left nothing behind.
        QCOMPARE(ids(u"NOTES"_s), (QList<int>{1, 2, 3}));
        // LINES row 1 left nothing, and ORDERS stays empty because the run stopped before reaching
        // it.
        QCOMPARE(ids(u"LINES"_s), QList<int>());
        QCOMPARE(ids(u"ORDERS"_s), QList<int>());
    } else {
        QVERIFY(window.runErrors.isEmpty());
        QCOMPARE(ids(u"LINES"_s), (QList<int>{1, 2, 3}));
    }
}

void tst_TargetKeys::aDeleteRunKeepsTheTargetsKeys_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("parentFirst");
    QTest::newRow("DAO, children first") << u"D"_s << false;
    QTest::newRow("DAO, a parent before its children") << u"D"_s << true;
    QTest::newRow("ADO, a parent before its children") << u"A"_s << true;
}

void tst_TargetKeys::aDeleteRunKeepsTheTargetsKeys()
{
    QFETCH(QString, protocol);
    QFETCH(bool, parentFirst);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // The scenario is made a delete scenario both in the repository and in the global type the run
    // reads.
    f.execute(u"update [Test Scenario] set [Type] = 'D' where [Id] = 1"_s);
    modKestrova::gTSOType = u"D"_s;
    const long notes = f.addTable(u"NOTES"_s);
    const long orders = f.addTable(u"ORDERS"_s);
    const long lines = f.addTable(u"LINES"_s);
    // NOTES is first either way; only the places of ORDERS and LINES swap.
    const QList<long> order = parentFirst ? QList<long>{notes, orders, lines} : QList<long>{notes, lines, orders};
    for (int i = 0; i < order.size(); ++i) {
        // Ids and sort orders are 1 to 3 in list order, and the empty where clause is passed for
        // every rule.
        f.execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                  "[Where Clause], [Status]) values (?, ?, 1, ?, 1, '', '')"_s,
                  {i + 1, i + 1, qlonglong(order.at(i))});
    }
    QVERIFY(connectTarget(makeTarget(f.folder(), true), protocol));
    modKestrova::gTargetDBMS = u"Jet"_s;
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    HeadlessRunWindow window;
    window.textFile = false;

    // The delete run reports success only when the children are deleted first.
    QCOMPARE(modDeleteData::fGenerateDeleteSQL(window.path, window), !parentFirst);
    // NOTES comes first in both orders, so it is emptied even when a later delete is refused.
    QCOMPARE(ids(u"NOTES"_s), QList<int>());
    if (parentFirst) {
        // A refused delete is shown as a critical message, not as a run error, and its text
        // differs from the insert run's form.
        QCOMPARE(f.ui().lastMessage().text, u"Error no: 787 FOREIGN KEY constraint failed"_s);
        QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
        // The refused ORDERS delete left all three rows, and LINES, which follows it, was never
        // reached.
        QCOMPARE(ids(u"ORDERS"_s), (QList<int>{1, 2, 3}));
        QCOMPARE(ids(u"LINES"_s), (QList<int>{1, 2, 3}));
    } else {
        QVERIFY(f.ui().messages.isEmpty());
        QCOMPARE(ids(u"ORDERS"_s), QList<int>());
        QCOMPARE(ids(u"LINES"_s), QList<int>());
    }
}

QTEST_MAIN(tst_TargetKeys)
#include "tst_targetkeys.moc"
