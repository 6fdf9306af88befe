#include "../generation/GenerationFixture.h"
#include "LiveServers.h"

#include "definitions/SchemaReaders.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kv_fkorder"_s;

//! One foreign key of the child table as the server declares it, and how the test sets it in the
//! diagram: four children for each parent row, the parent row moving on after `increment`.
struct DeclaredKey {
    QString name;
    QStringList columns;
    QStringList parentColumns;
    long increment = 1;
};

long idOf(const QString &sql, const QVariantList &params)
{
    OpenRepository();
    return long(gRepository->scalar(sql, params).toLongLong());
}

} // namespace

Q_DECLARE_METATYPE(QVector<DeclaredKey>)

//! Foreign keys read from a server, set in the diagram key by key and generated back into it
//! with every key enforced, whatever the order of the key columns in the child table.
class tst_ForeignKeyOrderLive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyKeyTakesItsColumnsFromOneParentRow_data();
    void everyKeyTakesItsColumnsFromOneParentRow();
};

void tst_ForeignKeyOrderLive::cleanup()
{
    gADOConnection.reset();
}

void tst_ForeignKeyOrderLive::everyKeyTakesItsColumnsFromOneParentRow_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QStringList>("order"); // the child's key columns, in table column order
    QTest::addColumn<QVector<DeclaredKey>>("keys");
    forEachLiveServer([](const auto &row) {
        // Two keys over the parent's pair (a, b): F advances every four children, G every child, so
        // a column paired with the other key's column names a pair no parent row holds.
        const DeclaredKey f{u"fk_f"_s, {u"f1"_s, u"f2"_s}, {u"a"_s, u"b"_s}, 4};
        const DeclaredKey g{u"fk_g"_s, {u"g1"_s, u"g2"_s}, {u"a"_s, u"b"_s}, 1};
        const QVector<DeclaredKey> two{f, g};
        row("side by side") << QStringList{u"f1"_s, u"f2"_s, u"g1"_s, u"g2"_s} << two;
        row("interleaved") << QStringList{u"f1"_s, u"g1"_s, u"f2"_s, u"g2"_s} << two;
        row("reversed") << QStringList{u"g2"_s, u"g1"_s, u"f2"_s, u"f1"_s} << two;
        row("crossed") << QStringList{u"f1"_s, u"g2"_s, u"g1"_s, u"f2"_s} << two;
        row("crossed the other way") << QStringList{u"g1"_s, u"f2"_s, u"f1"_s, u"g2"_s} << two;
        const DeclaredKey gCrossed{u"fk_g"_s, {u"g1"_s, u"g2"_s}, {u"b"_s, u"a"_s}, 1};
        row("to the parent's columns crossed")
            << QStringList{u"f1"_s, u"g1"_s, u"f2"_s, u"g2"_s} << QVector<DeclaredKey>{f, gCrossed};
        // Two keys of one column each, to two columns of the parent: set apart, each keeps its own.
        row("two single-column keys") << QStringList{u"s"_s, u"t"_s}
                                      << QVector<DeclaredKey>{{u"fk_s"_s, {u"s"_s}, {u"a"_s}, 4},
                                                              {u"fk_t"_s, {u"t"_s}, {u"b"_s}, 1}};
    });
}

void tst_ForeignKeyOrderLive::everyKeyTakesItsColumnsFromOneParentRow()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    QFETCH(QStringList, order);
    QFETCH(QVector<DeclaredKey>, keys);
    GenerationFixture f(false);
    QVERIFY(f.isValid());

    // Ten parent rows hold (1, 1) to (10, 10); every key is enforced.
    LiveSchema schema(server, Schema);
    schema.db().execute(u"CREATE TABLE "_s + Schema +
                        u".p (a integer NOT NULL, b integer NOT NULL, PRIMARY KEY (a, b), UNIQUE (a), UNIQUE (b))"_s);
    QStringList columns{u"id integer PRIMARY KEY"_s};
    for (const QString &column : order) {
        columns << column + u" integer NOT NULL"_s;
    }
    for (const DeclaredKey &key : keys) {
        columns << u"CONSTRAINT "_s + key.name + u" FOREIGN KEY ("_s + key.columns.join(u", "_s) + u") REFERENCES "_s +
                       Schema + u".p ("_s + key.parentColumns.join(u", "_s) + u")"_s;
    }
    schema.db().execute(u"CREATE TABLE "_s + Schema + u".c ("_s + columns.join(u", "_s) + u")"_s);

    // The definition read from the server, its default scenario and an insert scenario.
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    OpenRepository();
    modDatabaseMaintenance::readSchemaADO(schema.db(), *gRepository, 1, options);
    QString system = u"System"_s;
    modTestScenarioMaintenance::CreateTestScenario(system, false);
    gTSOType = u"I"_s;
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
    QString run = u"Run"_s;
    modTestScenarioMaintenance::CreateTestScenario(run, false);
    QCOMPARE(gTSOId, 1L);
    modTestScenarioMaintenance::CreateDefaultScenarioRules();

    const long parentTable = idOf(u"SELECT [Id] FROM [Table] WHERE [FK DBS Id] = 1 AND [Name] = 'p'"_s, {});
    const long childTable = idOf(u"SELECT [Id] FROM [Table] WHERE [FK DBS Id] = 1 AND [Name] = 'c'"_s, {});
    QVERIFY2(parentTable > 0 && childTable > 0, "the definition read holds both tables");
    const auto columnId = [](long table, const QString &name) {
        return idOf(u"SELECT [Id] FROM [Column] WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Name] = ?"_s,
                    {qlonglong(table), name});
    };
    const auto ruleOf = [](long table) {
        return idOf(u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                    "AND [FK TAB Id] = ?"_s,
                    {qlonglong(table)});
    };
    f.execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = 1, [End Range] = 10, [Quantity] = 10 "
              "WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = ?"_s,
              {qlonglong(ruleOf(parentTable))});

    // Each key set once in the diagram, from its first column, on parent rows 1 to 10 that the
    // parent's own rule writes.
    const long childRule = ruleOf(childTable);
    for (const DeclaredKey &key : keys) {
        gTTRId = childRule;
        gFKChildTABId = childTable;
        gFKChildCOLId = columnId(childTable, key.columns.first());
        gFKParentTABId = parentTable;
        gFKParentCOLId = columnId(parentTable, key.parentColumns.first());
        gFKParentTTRId = 0;
        modParentChildDiagram::fReadForeignKey(gFKChildCOLId);
        modParentChildDiagram::PanelValues values;
        values.childStart = 1;
        values.childEnd = 40;
        values.parentStart = 1;
        values.parentEnd = 10;
        values.perParent = 4;
        values.increment = key.increment;
        values.foreignKeyLoaded = true;
        modParentChildDiagram::SaveDependency(values);
    }
    CloseRepository();

    gADOConnection = schema.connect();
    gDataAccess = u"A"_s;
    gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool generated = modGenerateData::TestDataGenerateAll(window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(generated);
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".p"_s).toLongLong(), 10);
    QCOMPARE(schema.db().scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".c"_s).toLongLong(), 40);
    for (const DeclaredKey &key : keys) {
        QStringList match;
        for (qsizetype i = 0; i < key.columns.size(); ++i) {
            match << u"p."_s + key.parentColumns.at(i) + u" = c."_s + key.columns.at(i);
        }
        const qlonglong orphans =
            schema.db()
                .scalar(u"SELECT COUNT(*) FROM "_s + Schema + u".c c WHERE NOT EXISTS (SELECT 1 FROM "_s + Schema +
                        u".p p WHERE "_s + match.join(u" AND "_s) + u")"_s)
                .toLongLong();
        QCOMPARE(orphans, 0);
    }
    // Every column keeps its own key's setting.
    for (const DeclaredKey &key : keys) {
        for (const QString &column : key.columns) {
            const long increment = idOf(u"SELECT [Increment parent count] FROM [resolver TTR dependency] WHERE "
                                        "[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK Child TTR Id] = ? AND "
                                        "[FK Child COL Id] = ?"_s,
                                        {qlonglong(childRule), qlonglong(columnId(childTable, column))});
            QCOMPARE(increment, key.increment);
        }
    }
}

QTEST_MAIN(tst_ForeignKeyOrderLive)
#include "tst_foreignkeyorder_live.moc"
