#include "../generation/GenerationFixture.h"
#include "LiveDb.h"

#include "definitions/SchemaReaders.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "ruleeditor/modRuleTrees.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kv_ruleorder"_s;

std::unique_ptr<db::Database> openServer()
{
    return db::Database::openOdbc(*pgConnectionString());
}

long idOf(const QString &sql, const QVariantList &params = {})
{
    OpenRepository();
    return long(gRepository->scalar(sql, params).toLongLong());
}

long tableId(const QString &name)
{
    return idOf(u"SELECT [Id] FROM [Table] WHERE [FK DBS Id] = 1 AND [Name] = ?"_s, {name});
}

//! The scenario's rule of the table that its rows are written by.
long generatedRule(long tsoId, const QString &table)
{
    return idOf(u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = ? AND "
                "[FK TAB Id] = ? AND [Flag Use Generated Data] <> 0"_s,
                {qlonglong(tsoId), qlonglong(tableId(table))});
}

//! The tables of the scenario's generated rules in stored order.
QString writtenOrder(long tsoId)
{
    OpenRepository();
    QStringList tables;
    const db::Recordset rs = gRepository->openRecordset(
        u"SELECT t.[Name] FROM [TSO Insert Table Rule] r JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND "
        "t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = 1 AND r.[FK TSO Id] = ? AND r.[Flag Use Generated Data] <> 0 "
        "ORDER BY r.[Sort Order], r.[Id]"_s,
        {qlonglong(tsoId)});
    for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
        tables << r.text(u"Name"_s);
    }
    return tables.join(u' ');
}

//! Dependencies whose parent rule, or the generated rule of a parent-only parent's table, does
//! not come before the child rule.
qint64 parentsAfterChildren(long tsoId)
{
    return idOf(
        u"SELECT COUNT(*) FROM [resolver TTR dependency] d JOIN [TSO Insert Table Rule] c ON c.[FK DBS Id] = "
        "d.[FK DBS Id] AND c.[FK TSO Id] = d.[FK TSO Id] AND c.[Id] = d.[FK Child TTR Id] JOIN [TSO Insert Table "
        "Rule] p ON p.[FK DBS Id] = d.[FK DBS Id] AND p.[FK TSO Id] = d.[FK TSO Id] AND p.[Id] = d.[FK Parent TTR Id] "
        "WHERE d.[FK DBS Id] = 1 AND d.[FK TSO Id] = ? AND (p.[Sort Order] >= c.[Sort Order] OR EXISTS (SELECT 1 "
        "FROM [TSO Insert Table Rule] g WHERE g.[FK DBS Id] = p.[FK DBS Id] AND g.[FK TSO Id] = p.[FK TSO Id] AND "
        "g.[FK TAB Id] = p.[FK TAB Id] AND g.[Flag Use Generated Data] <> 0 AND g.[Sort Order] >= c.[Sort Order]))"_s,
        {qlonglong(tsoId)});
}

//! Sets the foreign key of the child rule from a parent-only rule over the parent's rows 1 to
//! `parentEnd`, `each` children for each parent row, as the diagram saves it.
void setKey(const QString &child, const QString &column, const QString &parent, long childEnd, long parentEnd,
            long each)
{
    gTTRId = generatedRule(gTSOId, child);
    gFKChildTABId = tableId(child);
    gFKChildCOLId = idOf(u"SELECT [Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Name] = ?"_s,
                         {qlonglong(gFKChildTABId), column});
    gFKParentTABId = tableId(parent);
    gFKParentCOLId = idOf(u"SELECT [FK COL Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                          {qlonglong(gFKChildTABId), qlonglong(gFKChildCOLId)});
    gFKParentTTRId = 0;
    modParentChildDiagram::PanelValues values;
    values.childStart = 1;
    values.childEnd = childEnd;
    values.parentStart = 1;
    values.parentEnd = parentEnd;
    values.perParent = each;
    values.increment = each;
    values.foreignKeyLoaded = true;
    modParentChildDiagram::SaveDependency(values);
}

} // namespace

//! Wherever the order of a scenario's table rules is stored, a parent table's rule stays ahead of
//! its children's, and a run into a server that enforces every key is refused nothing.
class tst_RuleOrderLive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyParentStaysAheadOfItsChildren_data();
    void everyParentStaysAheadOfItsChildren();
};

void tst_RuleOrderLive::cleanup()
{
    gADOConnection.reset();
    if (pgConnectionString()) {
        openServer()->execute(u"DROP SCHEMA IF EXISTS "_s + Schema + u" CASCADE"_s);
    }
}

void tst_RuleOrderLive::everyParentStaysAheadOfItsChildren_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a parent dropped after its child") << u"drop"_s;
    QTest::newRow("a parent removed and added again") << u"re-add"_s;
    QTest::newRow("a parent dragged below its child") << u"drag"_s;
    QTest::newRow("a child dragged above its parent") << u"drag child"_s;
    QTest::newRow("a scenario saved as another") << u"save as"_s;
}

void tst_RuleOrderLive::everyParentStaysAheadOfItsChildren()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, change);
    GenerationFixture f(false);
    QVERIFY(f.isValid());

    // Every order has its customer, every line its order; the server enforces both keys.
    auto server = openServer();
    server->execute(u"DROP SCHEMA IF EXISTS "_s + Schema + u" CASCADE"_s);
    server->execute(u"CREATE SCHEMA "_s + Schema);
    server->execute(u"CREATE TABLE "_s + Schema + u".customer (id integer PRIMARY KEY)"_s);
    server->execute(u"CREATE TABLE "_s + Schema +
                    u".orders (id integer PRIMARY KEY, customer_id integer NOT NULL "
                    "REFERENCES "_s +
                    Schema + u".customer (id))"_s);
    server->execute(u"CREATE TABLE "_s + Schema + u".line (order_id integer NOT NULL REFERENCES "_s + Schema +
                    u".orders (id), line_no integer NOT NULL, PRIMARY KEY (order_id, line_no))"_s);
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    OpenRepository();
    modDatabaseMaintenance::readSchemaADO(*server, *gRepository, 1, options);
    QString system = u"System"_s;
    modTestScenarioMaintenance::CreateTestScenario(system, false);
    gTSOType = u"I"_s;
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
    QString run = u"Run"_s;
    modTestScenarioMaintenance::CreateTestScenario(run, false);
    QCOMPARE(gTSOId, 1L);
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
    const auto setRange = [](const QString &table, long end) {
        GenerationFixture::execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = 1, [End Range] = ?, "
                                   "[Quantity] = ? WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = ?"_s,
                                   {qlonglong(end), qlonglong(end), qlonglong(generatedRule(1, table))});
    };
    setRange(u"customer"_s, 10);

    // 10 customers, two orders each, two lines for each order; the keys set in the diagram.
    const bool dropped = change == u"drop"_s;
    if (dropped) {
        // The user's scenario holds the children only when the keys are set.
        modRuleTrees::RemoveInsertRule(generatedRule(1, u"customer"_s));
    }
    setKey(u"orders"_s, u"customer_id"_s, u"customer"_s, 20, 10, 2);
    setKey(u"line"_s, u"order_id"_s, u"orders"_s, 40, 20, 2);
    if (!dropped) {
        QCOMPARE(writtenOrder(1), u"customer orders line"_s);
    }

    long runScenario = 1;
    if (dropped || change == u"re-add"_s) {
        if (!dropped) {
            modRuleTrees::RemoveInsertRule(generatedRule(1, u"customer"_s));
        }
        modRuleTrees::CreateInsertRule(tableId(u"customer"_s), 1, 10);
    } else if (change == u"drag"_s) {
        modRuleTrees::UpdateSortOrder(false, u"TTR"_s, 0, generatedRule(1, u"customer"_s), generatedRule(1, u"line"_s));
    } else if (change == u"drag child"_s) {
        modRuleTrees::UpdateSortOrder(false, u"TTR"_s, 0, generatedRule(1, u"orders"_s),
                                      generatedRule(1, u"customer"_s));
    } else if (change == u"save as"_s) {
        // A scenario stored before parents were kept ahead: its children come first.
        for (const auto &[table, number] : {std::pair{u"line"_s, 1}, {u"orders"_s, 2}, {u"customer"_s, 3}}) {
            GenerationFixture::execute(u"UPDATE [TSO Insert Table Rule] SET [Sort Order] = ? WHERE [FK DBS Id] = 1 "
                                       "AND [FK TSO Id] = 1 AND [FK TAB Id] = ?"_s,
                                       {number, qlonglong(tableId(table))});
        }
        GenerationFixture::execute(
            u"INSERT INTO [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) VALUES (2, 'Copy', 1, 'I')"_s);
        modTestScenarioMaintenance::CopyScenarioRules(1, 2);
        runScenario = 2;
    }
    QCOMPARE(writtenOrder(runScenario), u"customer orders line"_s);
    QCOMPARE(parentsAfterChildren(runScenario), 0);
    CloseRepository();

    gTSOId = runScenario;
    gTSODirectory = f.folder() + u"/Databases/run"_s + QString::number(runScenario) + u".tso"_s;
    QDir().mkpath(gTSODirectory);
    gADOConnection = openServer();
    gDataAccess = u"A"_s;
    gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool generated = modGenerateData::TestDataGenerateAll(window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(generated);
    QCOMPARE(server->scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".customer"_s).toLongLong(), 10);
    QCOMPARE(server->scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".orders"_s).toLongLong(), 20);
    QCOMPARE(server->scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".line"_s).toLongLong(), 40);
}

QTEST_MAIN(tst_RuleOrderLive)
#include "tst_ruleorder_live.moc"
