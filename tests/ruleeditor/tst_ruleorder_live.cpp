#include "../generation/GenerationFixture.h"
#include "LiveServers.h"

#include "definitions/SchemaReaders.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "ruleeditor/modRulePanels.h"
#include "ruleeditor/modRuleTrees.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "schema/modSchemaEditor.h"
#include "schema/modVersionControl.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kv_ruleorder"_s;

//! The schema read as the user reads it, with the system scenario and the insert scenario "Run"
//! (made current), each given the default rules.
void readIntoSystemAndRun(db::Database &server)
{
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    OpenRepository();
    modDatabaseMaintenance::readSchemaADO(server, *gRepository, 1, options);
    for (QString name : {u"System"_s, u"Run"_s}) {
        modTestScenarioMaintenance::CreateTestScenario(name, false);
        gTSOType = u"I"_s;
        modTestScenarioMaintenance::CreateDefaultScenarioRules();
    }
}

//! Customers and their orders, the chain the other tables stand beside; the server enforces its key.
void createCustomersAndOrders(LiveSchema &schema)
{
    schema.execute({u"CREATE TABLE %1.customer (id integer PRIMARY KEY)"_s,
                    u"CREATE TABLE %1.orders (id integer PRIMARY KEY, customer_id integer NOT NULL REFERENCES "
                    "%1.customer (id))"_s});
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

//! A foreign key as the diagram sets it: the child's rows 1 to `childEnd`, `each` for each row
//! `parentStart` to `parentEnd` of a parent-only rule of the parent table.
struct ShapeKey {
    QString child;
    QString column;
    QString parent;
    long childEnd = 0;
    long parentStart = 1;
    long parentEnd = 0;
    long each = 1;
};

//! A schema shape beside the ordinary chain of customers and their orders.
struct Shape {
    QStringList tables;        //!< CREATE TABLE bodies, "%1" for the schema
    QStringList seed;          //!< inserts of rows the shape's cycle refers to, "%1" for the schema
    QStringList parentsFirst;  //!< its tables, parents first, without the chain's
    QHash<QString, long> ends; //!< the range end of each table that no key sets
    QVector<ShapeKey> keys;
    QStringList cycle;            //!< tables that refer to each other round a cycle
    QPair<QString, QString> drag; //!< a child and the parent it is dragged above
    QHash<QString, long> rows;    //!< rows each table holds after the run
};

Shape shapeNamed(const QString &name)
{
    Shape shape;
    if (name == u"a self-referencing table"_s) {
        shape.tables << u"node (id integer PRIMARY KEY, parent_id integer NOT NULL REFERENCES %1.node (id))"_s;
        shape.parentsFirst << u"node"_s;
        // Two nodes under each of the first five: every parent row comes first in the table.
        shape.keys << ShapeKey{u"node"_s, u"parent_id"_s, u"node"_s, 10, 1, 5, 2};
        shape.drag = {u"node"_s, u"customer"_s};
        shape.rows = {{u"node"_s, 10}};
    } else if (name == u"a pair referring to each other"_s) {
        // Departments and their managers: each side's parent-only rule names rows already stored.
        shape.tables << u"department (id integer PRIMARY KEY, manager_id integer NOT NULL)"_s
                     << u"employee (id integer PRIMARY KEY, department_id integer NOT NULL REFERENCES "
                        "%1.department (id))"_s
                     << u"ALTER TABLE %1.department ADD FOREIGN KEY (manager_id) REFERENCES %1.employee (id)"_s;
        for (const QString &table : {u"department"_s, u"employee"_s}) {
            shape.seed << u"INSERT INTO %1."_s + table +
                              u" VALUES (901, 901), (902, 902), (903, 903), (904, 904), "
                              "(905, 905)"_s;
        }
        shape.parentsFirst << u"department"_s << u"employee"_s;
        shape.keys << ShapeKey{u"department"_s, u"manager_id"_s, u"employee"_s, 5, 901, 905, 1}
                   << ShapeKey{u"employee"_s, u"department_id"_s, u"department"_s, 10, 901, 905, 2};
        shape.cycle = shape.parentsFirst;
        shape.drag = {u"employee"_s, u"department"_s};
        shape.rows = {{u"department"_s, 10}, {u"employee"_s, 15}};
    } else if (name == u"a cycle of three"_s) {
        shape.tables << u"ring_a (id integer PRIMARY KEY, b_id integer NOT NULL)"_s
                     << u"ring_b (id integer PRIMARY KEY, c_id integer NOT NULL)"_s
                     << u"ring_c (id integer PRIMARY KEY, a_id integer NOT NULL REFERENCES %1.ring_a (id))"_s
                     << u"ALTER TABLE %1.ring_a ADD FOREIGN KEY (b_id) REFERENCES %1.ring_b (id)"_s
                     << u"ALTER TABLE %1.ring_b ADD FOREIGN KEY (c_id) REFERENCES %1.ring_c (id)"_s;
        for (const QString &table : {u"ring_a"_s, u"ring_b"_s, u"ring_c"_s}) {
            shape.seed << u"INSERT INTO %1."_s + table + u" VALUES (901, 901)"_s;
        }
        shape.parentsFirst << u"ring_a"_s << u"ring_b"_s << u"ring_c"_s;
        shape.keys << ShapeKey{u"ring_a"_s, u"b_id"_s, u"ring_b"_s, 5, 901, 901, 5}
                   << ShapeKey{u"ring_b"_s, u"c_id"_s, u"ring_c"_s, 5, 901, 901, 5}
                   << ShapeKey{u"ring_c"_s, u"a_id"_s, u"ring_a"_s, 5, 901, 901, 5};
        shape.cycle = shape.parentsFirst;
        shape.drag = {u"ring_c"_s, u"ring_a"_s};
        shape.rows = {{u"ring_a"_s, 6}, {u"ring_b"_s, 6}, {u"ring_c"_s, 6}};
    } else if (name == u"a table in two chains"_s) {
        shape.tables << u"product (id integer PRIMARY KEY)"_s
                     << u"line (id integer PRIMARY KEY, order_id integer NOT NULL REFERENCES %1.orders (id), "
                        "product_id integer NOT NULL REFERENCES %1.product (id))"_s;
        shape.parentsFirst << u"product"_s << u"line"_s;
        shape.ends = {{u"product"_s, 5}};
        shape.keys << ShapeKey{u"line"_s, u"order_id"_s, u"orders"_s, 20, 1, 10, 2}
                   << ShapeKey{u"line"_s, u"product_id"_s, u"product"_s, 20, 1, 5, 4};
        shape.drag = {u"line"_s, u"product"_s};
        shape.rows = {{u"product"_s, 5}, {u"line"_s, 20}};
    }
    return shape;
}

//! Set in the diagram as a person does: from a parent-only rule of the parent's rows.
void setKey(const ShapeKey &key)
{
    gTTRId = generatedRule(gTSOId, key.child);
    gFKChildTABId = tableId(key.child);
    gFKChildCOLId = idOf(u"SELECT [Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Name] = ?"_s,
                         {qlonglong(gFKChildTABId), key.column});
    gFKParentTABId = tableId(key.parent);
    gFKParentCOLId = idOf(u"SELECT [FK COL Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                          {qlonglong(gFKChildTABId), qlonglong(gFKChildCOLId)});
    gFKParentTTRId = 0;
    modParentChildDiagram::fReadForeignKey(gFKChildCOLId);
    modParentChildDiagram::PanelValues values;
    values.childStart = 1;
    values.childEnd = key.childEnd;
    values.parentStart = key.parentStart;
    values.parentEnd = key.parentEnd;
    values.perParent = key.each;
    values.increment = key.each;
    values.foreignKeyLoaded = true;
    modParentChildDiagram::SaveDependency(values);
}

//! Each dependency whose parent, or a generated rule of a parent-only parent's table, is stored
//! after its child, unless both tables lie on the cycle or the key is written Null: "child after
//! parent".
QStringList parentsStoredAfterChildren(long tsoId, const QStringList &cycle)
{
    OpenRepository();
    struct Rule {
        QString table;
        bool generated = false;
        qint64 sort = 0;
    };
    QHash<long, Rule> rules;
    const db::Recordset rs = gRepository->openRecordset(
        u"SELECT r.[Id], t.[Name], r.[Flag Use Generated Data], r.[Sort Order] FROM [TSO Insert Table Rule] r JOIN "
        "[Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = 1 AND "
        "r.[FK TSO Id] = ?"_s,
        {qlonglong(tsoId)});
    for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
        rules.insert(long(r.number(u"Id"_s)),
                     {r.text(u"Name"_s), r.flag(u"Flag Use Generated Data"_s), r.number(u"Sort Order"_s)});
    }
    QStringList wrong;
    const db::Recordset deps = gRepository->openRecordset(
        u"SELECT d.[FK Child TTR Id], d.[FK Parent TTR Id] FROM [resolver TTR dependency] d WHERE d.[FK DBS Id] = 1 "
        "AND d.[FK TSO Id] = ? AND NOT EXISTS (SELECT 1 FROM [TSO Insert Column Rule] c WHERE c.[FK DBS Id] = 1 AND "
        "c.[FK TSO Id] = d.[FK TSO Id] AND c.[FK TTR Id] = d.[FK Child TTR Id] AND c.[FK COL Id] = d.[FK Child COL Id] "
        "AND c.[Code Generate Data Type] = 'N')"_s,
        {qlonglong(tsoId)});
    for (db::Recordset d = deps; !d.eof(); d.moveNext()) {
        const Rule child = rules.value(long(d.number(u"FK Child TTR Id"_s)));
        const Rule parent = rules.value(long(d.number(u"FK Parent TTR Id"_s)));
        if (cycle.contains(child.table) && cycle.contains(parent.table)) {
            continue;
        }
        if (parent.sort >= child.sort) {
            wrong << child.table + u" after its parent rule of "_s + parent.table;
        }
        for (const Rule &rule : std::as_const(rules)) {
            if (!parent.generated && rule.generated && rule.table == parent.table && rule.table != child.table &&
                rule.sort >= child.sort) {
                wrong << child.table + u" after "_s + rule.table;
            }
        }
    }
    return wrong;
}

//! The stored quantity of each of the scenario's generated rules, in stored order: "customer 5, ...".
QString quantities(long tsoId)
{
    OpenRepository();
    QStringList rules;
    const db::Recordset rs = gRepository->openRecordset(
        u"SELECT t.[Name], r.[Quantity] FROM [TSO Insert Table Rule] r JOIN [Table] t ON t.[FK DBS Id] = "
        "r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = 1 AND r.[FK TSO Id] = ? AND "
        "r.[Flag Use Generated Data] <> 0 ORDER BY t.[Name]"_s,
        {qlonglong(tsoId)});
    for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
        rules << r.text(u"Name"_s) + u" "_s + r.text(u"Quantity"_s);
    }
    return rules.join(u", "_s);
}

//! Parent-only rules that no dependency names: rules that exist for a dependency gone.
qint64 unnamedParentRules(long tsoId)
{
    return idOf(u"SELECT COUNT(*) FROM [TSO Insert Table Rule] r WHERE r.[FK DBS Id] = 1 AND r.[FK TSO Id] = ? AND "
                "COALESCE(r.[Flag Use Generated Data], 0) = 0 AND NOT EXISTS (SELECT 1 FROM [resolver TTR dependency] "
                "d WHERE d.[FK DBS Id] = 1 AND d.[FK TSO Id] = r.[FK TSO Id] AND d.[FK Parent TTR Id] = r.[Id])"_s,
                {qlonglong(tsoId)});
}

long columnId(const QString &table, const QString &column)
{
    return idOf(u"SELECT [Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Name] = ?"_s,
                {qlonglong(tableId(table)), column});
}

//! Leaves a column of a generated rule empty, as the rule editor's column panel saves it.
void writeNull(const QString &table, const QString &column)
{
    modRulePanels::ColumnRuleEdit edit;
    edit.codeGenerate = u"N"_s;
    modRulePanels::WriteColumnRule(1, generatedRule(1, table), columnId(table, column), edit);
}

//! Points the foreign-key globals at a key column, as choosing it in the diagram does.
void chooseKey(const QString &table, const QString &column)
{
    gTTRId = generatedRule(gTSOId, table);
    gFKChildTABId = tableId(table);
    gFKChildCOLId = columnId(table, column);
    gFKParentTABId = idOf(u"SELECT [FK COL TAB Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND "
                          "[Id] = ?"_s,
                          {qlonglong(gFKChildTABId), qlonglong(gFKChildCOLId)});
    gFKParentCOLId = idOf(u"SELECT [FK COL Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                          {qlonglong(gFKChildTABId), qlonglong(gFKChildCOLId)});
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
    void everyShapeRunsWithItsParentsFirst_data();
    void everyShapeRunsWithItsParentsFirst();
    void everyChangeOfTheKeysReordersAndRecounts_data();
    void everyChangeOfTheKeysReordersAndRecounts();
};

void tst_RuleOrderLive::cleanup()
{
    gADOConnection.reset();
}

void tst_RuleOrderLive::everyParentStaysAheadOfItsChildren_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("change");
    forEachLiveServer([](const auto &row) {
        row("a parent dropped after its child") << u"drop"_s;
        row("a parent removed and added again") << u"re-add"_s;
        row("a parent dragged below its child") << u"drag"_s;
        row("a child dragged above its parent") << u"drag child"_s;
        row("a scenario saved as another") << u"save as"_s;
    });
}

void tst_RuleOrderLive::everyParentStaysAheadOfItsChildren()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    QFETCH(QString, change);
    GenerationFixture f(false);
    QVERIFY(f.isValid());

    // Every order has its customer, every line its order; the server enforces both keys.
    LiveSchema schema(server, Schema);
    createCustomersAndOrders(schema);
    schema.db().execute(u"CREATE TABLE "_s + Schema + u".line (order_id integer NOT NULL REFERENCES "_s + Schema +
                        u".orders (id), line_no integer NOT NULL, PRIMARY KEY (order_id, line_no))"_s);
    readIntoSystemAndRun(schema.db());
    QCOMPARE(gTSOId, 1L);
    QVERIFY2(tableId(u"customer"_s) > 0, "the definition read holds the schema's tables");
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
    gADOConnection = schema.connect();
    gDataAccess = u"A"_s;
    gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool generated = modGenerateData::TestDataGenerateAll(window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(generated);
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".customer"_s).toLongLong(), 10);
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".orders"_s).toLongLong(), 20);
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".line"_s).toLongLong(), 40);
}

void tst_RuleOrderLive::everyShapeRunsWithItsParentsFirst_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("change");
    forEachLiveServer([](const auto &row) {
        for (const QString &shape : {u"a self-referencing table"_s, u"a pair referring to each other"_s,
                                     u"a cycle of three"_s, u"a table in two chains"_s}) {
            for (const QString &change : {u"tables added children first"_s, u"a rule dragged above its parent"_s,
                                          u"saved as another scenario"_s}) {
                row(qPrintable(shape + u", "_s + change)) << shape << change;
            }
        }
    });
}

void tst_RuleOrderLive::everyShapeRunsWithItsParentsFirst()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    QFETCH(QString, shape);
    QFETCH(QString, change);
    const Shape s = shapeNamed(shape);
    GenerationFixture f(false);
    QVERIFY(f.isValid());

    // The shape beside customers and their orders; the server enforces every key.
    LiveSchema schema(server, Schema);
    createCustomersAndOrders(schema);
    for (const QString &table : s.tables) {
        schema.db().execute((table.startsWith(u"ALTER"_s) ? table : u"CREATE TABLE %1."_s + table).arg(Schema));
    }
    QStringList seed;
    for (const QString &insert : s.seed) {
        seed << insert.arg(Schema);
    }
    schema.server().insertAcrossKeys(schema.db(), seed);
    readIntoSystemAndRun(schema.db());
    QCOMPARE(gTSOId, 1L);
    QVERIFY2(tableId(u"customer"_s) > 0, "the definition read holds the schema's tables");

    const QStringList parentsFirst = QStringList{u"customer"_s, u"orders"_s} + s.parentsFirst;
    QHash<QString, long> ends = s.ends;
    ends.insert(u"customer"_s, 5);
    const QVector<ShapeKey> keys =
        QVector<ShapeKey>{{u"orders"_s, u"customer_id"_s, u"customer"_s, 10, 1, 5, 2}} + s.keys;
    if (change == u"tables added children first"_s) {
        // The user's scenario starts empty and gets its tables children first.
        for (const QString &table : parentsFirst) {
            modRuleTrees::RemoveInsertRule(generatedRule(1, table));
        }
        for (auto table = parentsFirst.crbegin(); table != parentsFirst.crend(); ++table) {
            modRuleTrees::CreateInsertRule(tableId(*table), 1, ends.value(*table, 1));
        }
    } else {
        for (auto end = ends.cbegin(); end != ends.cend(); ++end) {
            GenerationFixture::execute(
                u"UPDATE [TSO Insert Table Rule] SET [Start Range] = 1, [End Range] = ?, "
                "[Quantity] = ? WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = ?"_s,
                {qlonglong(end.value()), qlonglong(end.value()), qlonglong(generatedRule(1, end.key()))});
        }
    }
    for (const ShapeKey &key : keys) {
        setKey(key);
    }

    long runScenario = 1;
    if (change == u"a rule dragged above its parent"_s) {
        modRuleTrees::UpdateSortOrder(false, u"TTR"_s, 0, generatedRule(1, u"orders"_s),
                                      generatedRule(1, u"customer"_s));
        modRuleTrees::UpdateSortOrder(false, u"TTR"_s, 0, generatedRule(1, s.drag.first),
                                      generatedRule(1, s.drag.second));
    } else if (change == u"saved as another scenario"_s) {
        // A scenario stored before parents were kept ahead: its children come first.
        for (qsizetype i = 0; i < parentsFirst.size(); ++i) {
            GenerationFixture::execute(u"UPDATE [TSO Insert Table Rule] SET [Sort Order] = ? WHERE [FK DBS Id] = 1 "
                                       "AND [FK TSO Id] = 1 AND [FK TAB Id] = ?"_s,
                                       {qlonglong(parentsFirst.size() - i), qlonglong(tableId(parentsFirst.at(i)))});
        }
        GenerationFixture::execute(
            u"INSERT INTO [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) VALUES (2, 'Copy', 1, 'I')"_s);
        modTestScenarioMaintenance::CopyScenarioRules(1, 2);
        runScenario = 2;
    }
    const QStringList wrong = parentsStoredAfterChildren(runScenario, s.cycle);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s) + u" in "_s + writtenOrder(runScenario)));
    CloseRepository();

    gTSOId = runScenario;
    gTSODirectory = f.folder() + u"/Databases/run"_s + QString::number(runScenario) + u".tso"_s;
    QDir().mkpath(gTSODirectory);
    gADOConnection = schema.connect();
    gDataAccess = u"A"_s;
    gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    // Keys on the rows seeded in the target name rows that the tables' own rules do not write: the
    // run asks, and the user goes on.
    const QString question = u"These keys name rows of their parent tables that this run does not write:"_s;
    f.ui().observer = [&question](const ScriptedUi::Message &message) -> std::optional<MsgAnswer> {
        if (message.text.startsWith(question)) {
            return MsgAnswer::Yes;
        }
        return std::nullopt;
    };
    const bool generated = modGenerateData::TestDataGenerateAll(window);
    f.ui().observer = nullptr;
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QStringList shown;
    for (const auto &message : f.ui().messages) {
        shown << message.text;
    }
    QVERIFY2(generated, qPrintable(shown.join(u'\n')));
    QCOMPARE(!shown.filter(question).isEmpty(), !s.seed.isEmpty());
    QHash<QString, long> rows = s.rows;
    rows.insert(u"customer"_s, 5);
    rows.insert(u"orders"_s, 10);
    for (auto table = rows.cbegin(); table != rows.cend(); ++table) {
        QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u"."_s + table.key()).toLongLong(),
                 qlonglong(table.value()));
    }
}

void tst_RuleOrderLive::everyChangeOfTheKeysReordersAndRecounts_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("counts"); // the generated rules' quantities afterwards, by table
    QTest::addColumn<bool>("pairKept");  // department and staff still name each other's rows
    QTest::addColumn<bool>("run");       // the keys left name rows the run writes
    forEachLiveServer([](const auto &row) {
        const QString pairBroken = u"customer 5, department 5, line 20, orders 10, staff 8"_s;
        row("department's key reset in Set Foreign Keys") << u"reset"_s << pairBroken << false << true;
        // With no key left, a key column counts its own range and names rows no rule writes.
        row("every key reset in Set Foreign Keys")
            << u"reset all"_s << u"customer 5, department 5, line 20, orders 10, staff 8"_s << false << false;
        row("department's head left empty in the rule editor")
            << u"null"_s << u"customer 5, department 4, line 20, orders 10, staff 8"_s << false << true;
        row("the rule of line removed") << u"remove rule"_s << u"customer 5, department 4, orders 10, staff 8"_s << true
                                        << true;
        row("table line deleted by version control")
            << u"delete table"_s << u"customer 5, department 4, orders 10, staff 8"_s << true << true;
        row("column head_id deleted by version control") << u"delete column"_s << pairBroken << false << true;
        row("the key to staff cleared in the schema editor") << u"clear key"_s << pairBroken << false << true;
    });
}

void tst_RuleOrderLive::everyChangeOfTheKeysReordersAndRecounts()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    QFETCH(QString, change);
    QFETCH(QString, counts);
    QFETCH(bool, pairKept);
    QFETCH(bool, run);
    GenerationFixture f(false);
    QVERIFY(f.isValid());

    // A chain (customer, orders, line) beside a pair (department and its head among the staff,
    // staff in their department); the server enforces every key.
    LiveSchema schema(server, Schema);
    for (
        const QString &table :
        {u"CREATE TABLE %1.customer (id integer PRIMARY KEY)"_s,
         u"CREATE TABLE %1.orders (id integer PRIMARY KEY, customer_id integer NOT NULL REFERENCES %1.customer (id))"_s,
         u"CREATE TABLE %1.line (order_id integer NOT NULL REFERENCES %1.orders (id), line_no integer NOT NULL, "
         "PRIMARY KEY (order_id, line_no))"_s,
         u"CREATE TABLE %1.department (id integer PRIMARY KEY, head_id integer)"_s,
         u"CREATE TABLE %1.staff (id integer PRIMARY KEY, dept_id integer NOT NULL REFERENCES %1.department (id))"_s,
         u"ALTER TABLE %1.department ADD FOREIGN KEY (head_id) REFERENCES %1.staff (id)"_s}) {
        schema.db().execute(table.arg(Schema));
    }
    readIntoSystemAndRun(schema.db());
    QCOMPARE(gTSOId, 1L);
    QVERIFY2(tableId(u"customer"_s) > 0, "the definition read holds the schema's tables");
    for (const auto &[table, end] : {std::pair{u"customer"_s, 5L}, {u"department"_s, 5L}}) {
        GenerationFixture::execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = 1, [End Range] = ?, "
                                   "[Quantity] = ? WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = ?"_s,
                                   {qlonglong(end), qlonglong(end), qlonglong(generatedRule(1, table))});
    }
    // Every key set in Set Foreign Keys; the head of each of departments 1-4 among staff 1-4.
    for (const ShapeKey &key : {ShapeKey{u"orders"_s, u"customer_id"_s, u"customer"_s, 10, 1, 5, 2},
                                ShapeKey{u"line"_s, u"order_id"_s, u"orders"_s, 20, 1, 10, 2},
                                ShapeKey{u"staff"_s, u"dept_id"_s, u"department"_s, 8, 1, 4, 2},
                                ShapeKey{u"department"_s, u"head_id"_s, u"staff"_s, 5, 1, 4, 1}}) {
        setKey(key);
    }
    // Round the pair the user's order stands: staff first.
    modRuleTrees::UpdateSortOrder(false, u"TTR"_s, 0, generatedRule(1, u"staff"_s), generatedRule(1, u"department"_s));
    QVERIFY2(writtenOrder(1).contains(u"staff department"_s), qPrintable(writtenOrder(1)));
    QCOMPARE(quantities(1), u"customer 5, department 4, line 20, orders 10, staff 8"_s);

    if (change == u"reset"_s) {
        chooseKey(u"department"_s, u"head_id"_s);
        modParentChildDiagram::ResetForeignKey();
    } else if (change == u"reset all"_s) {
        chooseKey(u"department"_s, u"head_id"_s);
        modParentChildDiagram::ResetAllForeignKeys();
    } else if (change == u"null"_s) {
        writeNull(u"department"_s, u"head_id"_s);
    } else if (change == u"remove rule"_s) {
        modRuleTrees::RemoveInsertRule(generatedRule(1, u"line"_s));
    } else if (change == u"delete table"_s) {
        const long line = tableId(u"line"_s);
        modVersionControl::DeleteTableDependents(1, line);
        GenerationFixture::execute(u"DELETE FROM [Table] WHERE [FK DBS Id] = 1 AND [Id] = ?"_s, {qlonglong(line)});
    } else if (change == u"delete column"_s) {
        const long department = tableId(u"department"_s);
        const long head = columnId(u"department"_s, u"head_id"_s);
        modVersionControl::DeleteColumnDependents(1, department, head);
        GenerationFixture::execute(u"DELETE FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                                   {qlonglong(department), qlonglong(head)});
    } else if (change == u"clear key"_s) {
        modSchemaEditor::ResetReferencesToColumn(*gRepository, 1, tableId(u"staff"_s), columnId(u"staff"_s, u"id"_s));
    }
    const QStringList wrong =
        parentsStoredAfterChildren(1, pairKept ? QStringList{u"department"_s, u"staff"_s} : QStringList{});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s) + u" in "_s + writtenOrder(1)));
    QCOMPARE(quantities(1), counts);
    QCOMPARE(unnamedParentRules(1), 0);
    if (!run) {
        return;
    }
    if (change != u"delete column"_s) {
        // A head the key no longer gives is left empty; so is the head of a pair still set, for
        // its rows to be insertable.
        writeNull(u"department"_s, u"head_id"_s);
        QVERIFY2(parentsStoredAfterChildren(1, {}).isEmpty(), qPrintable(writtenOrder(1)));
    }
    CloseRepository();

    gTSODirectory = f.folder() + u"/Databases/run1.tso"_s;
    QDir().mkpath(gTSODirectory);
    gADOConnection = schema.connect();
    gDataAccess = u"A"_s;
    gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool generated = modGenerateData::TestDataGenerateAll(window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QStringList shown;
    for (const auto &message : f.ui().messages) {
        shown << message.text;
    }
    QVERIFY2(generated, qPrintable(shown.join(u'\n')));
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".staff"_s).toLongLong(), 8);
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".orders"_s).toLongLong(), 10);
}

QTEST_MAIN(tst_RuleOrderLive)
#include "tst_ruleorder_live.moc"
