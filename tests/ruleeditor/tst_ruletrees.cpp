/*
 * Tests how rule trees are loaded, resorted, removed, created and written against a scenario
 * database, and how range boxes are parsed and checked. Each test slot gets a fresh
 * ScenarioFixture from init with the Sales insert scenario current, and cleanup destroys it. Tests
 * about delete rules switch the fixture to the delete scenario first. shape flattens a tree into
 * one string, so a whole tree is compared at once, and sortOrders reads a list back in stored
 * order. Several tests snapshot rowCounts before an action and compare the changes afterwards,
 * which proves exactly which rows went.
 */
#include "ScenarioFixture.h"

#include "platform/Errors.h"
#include "ruleeditor/modRulePanels.h"
#include "ruleeditor/modRuleTrees.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modRuleTrees;
using namespace Qt::StringLiterals;
using test::ScenarioFixture;

namespace
{

//! "text" for a leaf, "text[child;child]" below it, so a whole tree compares as one string.
QString shape(const RuleNode &node)
{
    // Children are shaped recursively first, so deeper levels nest inside their parent's brackets
    // in stored child order.
    QStringList children;
    for (const RuleNode &child : node.children) {
        children << shape(child);
    }
    QString text = node.text;
    // data is optional. When it is set, its number follows a '#', e.g. text "CUSTOMER" with data 1
    // gives "CUSTOMER#1". Without it the text stays bare.
    if (node.data) {
        text += u"#"_s + QString::number(*node.data);
    }
    // Children are joined by ';' inside brackets, e.g. root "Sales" with two leaves gives
    // "Sales[CUSTOMER#1;ORDERS#2]". A node without children yields its text alone.
    return children.isEmpty() ? text : text + u"["_s + children.join(u';') + u"]"_s;
}

//! Id:sort order of a list in stored order.
QString sortOrders(ScenarioFixture &fx, const QString &table, long tsoId, const QString &extra = {})
{
    QStringList rows;
    modKestrova::RepositoryScope repository;
    // The table name is spliced into brackets, tsoId is bound as the parameter, and extra is
    // appended as a further filter, so it must begin with " AND". Ordering by Id after Sort Order
    // keeps duplicate sort orders in a fixed order.
    db::Recordset rs = repository.db().openRecordset(u"SELECT [Id], [Sort Order] FROM ["_s + table +
                                                         u"] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = ?"_s + extra +
                                                         u" ORDER BY [Sort Order], [Id]"_s,
                                                     {QVariant(qlonglong(tsoId))});
    for (; !rs.eof(); rs.moveNext()) {
        // Each row becomes "Id:SortOrder", and the rows are joined by spaces, e.g. "1:1 3:2 2:3".
        rows << rs.text(u"Id"_s) + u":"_s + rs.text(u"Sort Order"_s);
    }
    Q_UNUSED(fx);
    return rows.join(u' ');
}

} // namespace

// QTest runs each private slot as a test, calling init before it and cleanup after it, and runs
// each _data slot first to fill the rows of its matching test.
class tst_RuleTrees : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultTreeShowsTheScenarioTablesWithTheirDefaultRules();
    void scenarioTreesShowTheirOwnRules();
    void defaultTreeOfAScenarioWithoutTablesIsTheRootAlone();
    void tablesThatShareANameShowTheirOwners();

    void resorting_data();
    void resorting();
    void resortingColumnRulesStaysWithinTheirTableRule();
    void resortingAMissingRuleChangesNothing();

    void removingAChildRuleRemovesWhatHangsOnIt();
    void removingARuleKeepsAParentThatOthersStillNeed();
    void removingAMissingRuleChangesNothing();
    void aChildIsRecountedWhenItsParentChanges_data();
    void aChildIsRecountedWhenItsParentChanges();
    void creatingRulesFromDefaultTables();

    void rangeBoxes_data();
    void rangeBoxes();
    void tableRange_data();
    void tableRange();
    void applyingARuleStoresItsRangeAndQuantity();

private:
    // Owned through unique_ptr so that cleanup can destroy the fixture between tests.
    std::unique_ptr<ScenarioFixture> m_fx;
};

void tst_RuleTrees::init()
{
    // A new fixture per test keeps one test's database edits from reaching the next.
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
}

void tst_RuleTrees::cleanup()
{
    m_fx.reset();
}

void tst_RuleTrees::defaultTreeShowsTheScenarioTablesWithTheirDefaultRules()
{
    // Setting an entity name and an attribute name makes the labels carry them in lower case
    // within parentheses, e.g. 'Customer Order' shows as "ORDERS (customer order)".
    m_fx->execute(u"UPDATE [Table] SET [COOLGen Entity Name] = 'Customer Order' WHERE [FK DBS Id] = 1 AND [Id] = 2"_s);
    m_fx->execute(u"UPDATE [Column] SET [COOLGen Attribute Name] = 'Order Number' WHERE [FK DBS Id] = 1 "
                  "AND [FK TAB Id] = 2 AND [Id] = 1"_s);
    // The template of ORDERS.CUST_ID reads another database; NAME sorts last by its sort order.
    QCOMPARE(shape(fLoadDefaultRuleTree(true)),
             u"Sales[CUSTOMER#1[CUST_ID#1;PHOTO#3;NAME#2];ORDERS (customer order)#2[ORDER_ID (order number)#1;"
             "CUST_ID#2[ DBMS: 'Other' DSN: 'ShopDSN' Database: 'shop' Table: 'PEOPLE' Column: 'NAME'];"
             "ORDER_DATE#3;SHIP_CUST_ID#4]]"_s);
    // With false the tree stops at the table level, so no column nodes or templates appear.
    QCOMPARE(shape(fLoadDefaultRuleTree(false)), u"Sales[CUSTOMER#1;ORDERS (customer order)#2]"_s);
}

void tst_RuleTrees::scenarioTreesShowTheirOwnRules()
{
    // Rule 3 is a parent only and stays out; a "V" rule without a value source gets no item.
    m_fx->execute(u"DELETE FROM [Value Source] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 1"_s);
    // Only the start is pinned, because the rest of the insert tree is not what this test checks.
    const QString tree = shape(fLoadInsertRuleTree());
    QVERIFY2(
        tree.startsWith(u"Create orders[CUSTOMER (1-10)#1[CUST_ID#1;NAME#2;PHOTO#3];ORDERS (1-20)#2[ORDER_ID#1["_s),
        qPrintable(tree));
    // "CUSTOMER (1-5)" would be the label of parent-only rule 3.
    QVERIFY(!tree.contains(u"CUSTOMER (1-5)"_s));

    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    // Delete rules carry no range in their label and follow their sort order, so ORDERS comes
    // before CUSTOMER.
    QCOMPARE(shape(fLoadDeleteRuleTree()), u"Remove orders[ORDERS#1;CUSTOMER#2]"_s);
}

void tst_RuleTrees::defaultTreeOfAScenarioWithoutTablesIsTheRootAlone()
{
    // With no tables linked to the scenario, only the root node remains.
    m_fx->execute(u"DELETE FROM [resolver Test Scenario Table] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1"_s);
    QCOMPARE(shape(fLoadDefaultRuleTree(true)), u"Sales"_s);
}

void tst_RuleTrees::tablesThatShareANameShowTheirOwners()
{
    // Table 2 is renamed to CUSTOMER under owner archive, so two tables share a name and each
    // label gains its owner as a prefix; table 1's owner is dbo.
    m_fx->execute(u"UPDATE [Table] SET [Name] = 'CUSTOMER', [Owner] = 'archive' WHERE [FK DBS Id] = 1 AND [Id] = 2"_s);
    QCOMPARE(shape(fLoadDefaultRuleTree(false)), u"Sales[dbo.CUSTOMER#1;archive.CUSTOMER#2]"_s);
    const QString tree = shape(fLoadInsertRuleTree());
    QVERIFY2(tree.startsWith(u"Create orders[dbo.CUSTOMER (1-10)#1["_s) &&
                 tree.contains(u";archive.CUSTOMER (1-20)#2["_s),
             qPrintable(tree));
    // With end 0 the label shows the start alone, e.g. "(5)" rather than a range.
    QCOMPARE(CreateInsertRule(2, 5, 0).second, u"archive.CUSTOMER (5)"_s);
    QString label;
    // WriteTableRule fills label for the rule it writes, so it must show the owner prefix too.
    modRulePanels::WriteTableRule(ScenarioFixture::InsertScenario, 1, 1, 10, &label);
    QCOMPARE(label, u"dbo.CUSTOMER (1-10)"_s);

    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    QCOMPARE(shape(fLoadDeleteRuleTree()), u"Remove orders[archive.CUSTOMER#1;dbo.CUSTOMER#2]"_s);
    QCOMPARE(CreateDeleteRule(1, {}).second, u"dbo.CUSTOMER"_s);

    // A name that only one table has stays bare, whatever its owner.
    m_fx->execute(u"UPDATE [Table] SET [Name] = 'ORDERS' WHERE [FK DBS Id] = 1 AND [Id] = 2"_s);
    // Table 2 is now ORDERS. The two CUSTOMER rules both hang on table 1, one of them made by
    // CreateDeleteRule above, and they stay bare because only one table has that name.
    QCOMPARE(shape(fLoadDeleteRuleTree()), u"Remove orders[ORDERS#1;CUSTOMER#2;CUSTOMER#3]"_s);
}

void tst_RuleTrees::resorting_data()
{
    // The stored sort orders are inserted as rules with Ids 1..n. The rows move one rule onto
    // another and expect the sortOrders string that results.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<long>("moved");
    QTest::addColumn<long>("target");
    QTest::addColumn<QString>("expected");
    const QList<int> plain{1, 2, 3, 4, 5, 6};
    // The moved rule lands just before the target: 1,3,4,2,5,6, which is then renumbered 1..6.
    QTest::newRow("down: 2 onto 5") << plain << 2L << 5L << u"1:1 3:2 4:3 2:4 5:5 6:6"_s;
    QTest::newRow("up: 5 onto 2") << plain << 5L << 2L << u"1:1 5:2 2:3 3:4 4:5 6:6"_s;
    // Rule 3 already sits just before 4, so the order is unchanged.
    QTest::newRow("onto the next changes nothing") << plain << 3L << 4L << u"1:1 2:2 3:3 4:4 5:5 6:6"_s;
    // Rule 4 lands before 3, so the two trade places.
    QTest::newRow("onto the one before swaps") << plain << 4L << 3L << u"1:1 2:2 4:3 3:4 5:5 6:6"_s;
    QTest::newRow("onto itself changes nothing") << plain << 4L << 4L << u"1:1 2:2 3:3 4:4 5:5 6:6"_s;
    // Ids 1-4 carry orders 1,2,5,6. Moving 2 onto 4 gives the order 1,3,2,4, which is renumbered
    // without gaps as 1..4.
    QTest::newRow("gaps close up") << QList<int>{1, 2, 5, 6} << 2L << 4L << u"1:1 3:2 2:3 4:4"_s;
    // Orders 1,2,2,2,3,3 read as Ids 1..6 once ties fall back on Id. Moving 6 before 2 gives
    // 1,6,2,3,4,5, which is renumbered 1..6.
    QTest::newRow("duplicates become 1..n") << QList<int>{1, 2, 2, 2, 3, 3} << 6L << 2L << u"1:1 6:2 2:3 3:4 4:5 5:6"_s;
}

void tst_RuleTrees::resorting()
{
    QFETCH(QList<int>, stored);
    QFETCH(long, moved);
    QFETCH(long, target);
    QFETCH(QString, expected);
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    // Existing delete rules of scenario 2 are cleared so that only the inserted rows form the
    // list.
    m_fx->execute(u"DELETE FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 2"_s);
    for (int i = 0; i < stored.size(); ++i) {
        // Each row gets Id i+1 with its stored sort order, and all of them point at table 1.
        m_fx->execute(u"INSERT INTO [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], "
                      "[FK DBS Id]) VALUES (?, ?, 2, 1, 1)"_s,
                      {i + 1, stored.at(i)});
    }
    const auto before = m_fx->rowCounts();
    UpdateSortOrder(false, u"DTR"_s, 0, moved, target);
    QCOMPARE(sortOrders(*m_fx, u"TSO Delete Table Rule"_s, 2), expected);
    // Resorting only rewrites values, so no table's row count may change.
    QVERIFY(ScenarioFixture::changes(before, m_fx->rowCounts()).isEmpty());
}

void tst_RuleTrees::resortingColumnRulesStaysWithinTheirTableRule()
{
    // Moving column rule 4 onto 1 inside table rule 2 gives 4:1 1:2 2:3 3:4. The column rules of
    // table rule 1 must keep their order.
    QVERIFY(UpdateSortOrder(false, u"TCR"_s, 2, 4, 1));
    QCOMPARE(sortOrders(*m_fx, u"TSO Insert Column Rule"_s, 1, u" AND [FK TTR Id] = 2"_s), u"4:1 1:2 2:3 3:4"_s);
    QCOMPARE(sortOrders(*m_fx, u"TSO Insert Column Rule"_s, 1, u" AND [FK TTR Id] = 1"_s), u"1:1 2:2 3:3"_s);
    // The default rules are a list of their own.
    QVERIFY(UpdateSortOrder(true, u"TTR"_s, 0, 2, 1));
    QCOMPARE(sortOrders(*m_fx, u"TSO Insert Table Rule"_s, 0), u"2:1 1:2"_s);
    QCOMPARE(sortOrders(*m_fx, u"TSO Insert Table Rule"_s, 1), u"1:1 2:2 3:3"_s);
}

void tst_RuleTrees::resortingAMissingRuleChangesNothing()
{
    // A missing moved rule or a missing target makes UpdateSortOrder return false and store
    // nothing.
    QVERIFY(!UpdateSortOrder(false, u"TTR"_s, 0, 9, 1));
    QVERIFY(!UpdateSortOrder(false, u"TTR"_s, 0, 1, 9));
    QCOMPARE(sortOrders(*m_fx, u"TSO Insert Table Rule"_s, 1), u"1:1 2:2 3:3"_s);
}

void tst_RuleTrees::removingAChildRuleRemovesWhatHangsOnIt()
{
    const auto before = m_fx->rowCounts();
    RemoveInsertRule(2);
    // Rule 2 with its four column rules and two value sources, both of its dependencies, and its
    // parent rule 3 (not generated) with its three column rules, its value source and that
    // source's connection. Rule 1 and the other definition keep everything.
    const QMap<QString, qint64> expected{{u"TSO Insert Table Rule 1/1"_s, -2},
                                         {u"TSO Insert Column Rule 1/1"_s, -7},
                                         {u"Value Source 1/1"_s, -3},
                                         {u"resolver TTR dependency 1/1"_s, -2},
                                         {u"Database Connection"_s, -1}};
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), expected);
    // Rule 1 survives the cascade.
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 1"_s), 1);
}

void tst_RuleTrees::removingARuleKeepsAParentThatOthersStillNeed()
{
    // Rule 1 also depends on parent rule 3, so rule 3 outlives the removal of rule 2.
    m_fx->execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                  "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
                  "[Quantity children per parent]) VALUES (1, 1, 1, 1, 1, 3, 1, 1, 1)"_s);
    RemoveInsertRule(2);
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1"_s), 2);
    // Rule 2's two dependencies are gone, and only the one just added remains.
    QCOMPARE(m_fx->count(u"resolver TTR dependency"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1"_s), 1);

    // A generated parent stays too.
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Flag Use Generated Data] = 1 WHERE [FK DBS Id] = 1 "
                  "AND [FK TSO Id] = 1 AND [Id] = 3"_s);
    RemoveInsertRule(1);
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1"_s), 1);
}

void tst_RuleTrees::removingAMissingRuleChangesNothing()
{
    const auto before = m_fx->rowCounts();
    // A missing rule id throws DbError, and the row counts compared after both throws show no
    // partial removal.
    QVERIFY_THROWS_EXCEPTION(DbError, RemoveInsertRule(9));
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    QVERIFY_THROWS_EXCEPTION(DbError, RemoveDeleteRule(9));
    QVERIFY(ScenarioFixture::changes(before, m_fx->rowCounts()).isEmpty());
    // Removing an existing delete rule leaves one of the scenario's two delete rules.
    RemoveDeleteRule(1);
    QCOMPARE(m_fx->count(u"TSO Delete Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 2"_s), 1);
}

void tst_RuleTrees::aChildIsRecountedWhenItsParentChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<long>("quantity");

    // ORDERS (rule 2) takes four rows for each of the ten customers of rule 1 and three for each
    // of the five of the parent-only rule 3: 40 rows.
    QTest::newRow("the parent rule removed") << u"remove"_s << 15L;
    // Rule 1 at 1-30 gives 30 × 4 = 120, which beats rule 3's 15.
    QTest::newRow("the parent's range widened in the editor") << u"widen"_s << 120L;
    // Rule 1 at 1-2 gives 2 × 4 = 8, so rule 3's 15 is the larger and wins.
    QTest::newRow("the parent's range narrowed in the editor") << u"narrow"_s << 15L;
}

void tst_RuleTrees::aChildIsRecountedWhenItsParentChanges()
{
    QFETCH(QString, change);
    QFETCH(long, quantity);
    // This dependency makes rule 2 a child of rule 1 with four children per parent.
    m_fx->execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                  "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
                  "[Increment parent count], [Quantity children per parent]) VALUES (1, 1, 2, 2, 3, 1, 1, 1, 4, 4)"_s);
    // Quantity 40 is 10 × 4, and the recount must overwrite it.
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Quantity] = 40 WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                  "AND [Id] = 2"_s);
    if (change == u"remove"_s) {
        RemoveInsertRule(1);
    } else {
        // Rule 1's range becomes 1-30 or 1-2, depending on the row.
        modRulePanels::WriteTableRule(1, 1, 1, change == u"widen"_s ? 30 : 2, nullptr);
    }
    QCOMPARE(m_fx->value(u"SELECT [Quantity] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                         "AND [Id] = 2"_s)
                 .toLongLong(),
             qlonglong(quantity));
}

void tst_RuleTrees::creatingRulesFromDefaultTables()
{
    // The new rules take Ids 4 and 5 after the existing 1-3. End 0 gives the label "(5)" and end
    // 10 gives "(1-10)".
    const auto [first, firstLabel] = CreateInsertRule(2, 5, 0);
    const auto [second, secondLabel] = CreateInsertRule(2, 1, 10);
    QCOMPARE(first, 4L);
    QCOMPARE(firstLabel, u"ORDERS (5)"_s);
    QCOMPARE(second, 5L);
    QCOMPARE(secondLabel, u"ORDERS (1-10)"_s);
    RuleNode created;
    created.text = secondLabel;
    // The created rule's column nodes match the default tree for table 2, including the template
    // that CUST_ID reads from another database.
    created.children = LoadColumnRuleNodes(second, 2, 1);
    QCOMPARE(shape(created), u"ORDERS (1-10)[ORDER_ID#1;CUST_ID#2[ DBMS: 'Other' DSN: 'ShopDSN' Database: 'shop' "
                             "Table: 'PEOPLE' Column: 'NAME'];ORDER_DATE#3;SHIP_CUST_ID#4]"_s);

    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    // A delete rule's label has no range, and its where clause is stored exactly as given.
    const auto [rule, label] = CreateDeleteRule(1, u"WHERE CUST_ID = 'x'"_s);
    QCOMPARE(label, u"CUSTOMER"_s);
    QCOMPARE(m_fx->value(u"SELECT [Where Clause] FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 2 AND [Id] = ?"_s,
                         {qlonglong(rule)})
                 .toString(),
             u"WHERE CUST_ID = 'x'"_s);
}

void tst_RuleTrees::rangeBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("value"); // -1 for none
    // Empty text and letters read as 0, not as no value. Leading blanks and a leading number are
    // read and the rest is ignored, halves round to even, and anything above 2147483647 yields no
    // value.
    QTest::newRow("empty") << u""_s << 0LL;
    QTest::newRow("letters") << u"abc"_s << 0LL;
    QTest::newRow("leading number") << u" 12abc"_s << 12LL;
    QTest::newRow("2.5 rounds to even") << u"2.5"_s << 2LL;
    QTest::newRow("3.5 rounds to even") << u"3.5"_s << 4LL;
    QTest::newRow("negative") << u"-7"_s << -7LL;
    QTest::newRow("largest Long") << u"2147483647"_s << 2147483647LL;
    QTest::newRow("beyond a Long") << u"2147483648"_s << -1LL;
}

void tst_RuleTrees::rangeBoxes()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, value);
    const auto read = modRulePanels::fRangeBoxValue(text);
    if (value == -1) {
        QVERIFY(!read);
    } else {
        // value_or(-99) makes a missing value fail the comparison rather than pass.
        QCOMPARE(qlonglong(read.value_or(-99)), value);
    }
}

void tst_RuleTrees::tableRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    const QString positive = u"Please enter a start number greater than zero"_s;
    // An empty message means the range is accepted, and end 0 means the start alone.
    QTest::newRow("start alone") << u"5"_s << u"0"_s << QString();
    QTest::newRow("equal") << u"5"_s << u"5"_s << QString();
    QTest::newRow("zero") << u"0"_s << u"0"_s << positive;
    // An empty start reads as 0, so it gets the same message as zero.
    QTest::newRow("empty start") << u""_s << u"0"_s << positive;
    QTest::newRow("letters") << u"x"_s << u"3"_s << positive;
    QTest::newRow("end below start") << u"8"_s << u"3"_s << u"Start number must be less than or equal to end number"_s;
    // An end beyond a Long reads as no value and gets the module's out-of-range message.
    QTest::newRow("beyond a Long") << u"1"_s << u"99999999999"_s << modRulePanels::outOfRangeMessage();
}

void tst_RuleTrees::tableRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    // Both boxes are parsed with fRangeBoxValue first, so validation sees the same optionals the
    // panel would pass.
    QCOMPARE(modRulePanels::ValidateTTRData(modRulePanels::fRangeBoxValue(start), modRulePanels::fRangeBoxValue(end)),
             message);
}

void tst_RuleTrees::applyingARuleStoresItsRangeAndQuantity()
{
    QString label;
    // Range 3-7 gives quantity 7 - 3 + 1 = 5.
    QCOMPARE(modRulePanels::WriteTableRule(1, 1, 3, 7, &label), 5L);
    QCOMPARE(label, u"CUSTOMER (3-7)"_s);
    // A child of dependencies: the largest parent quantity (rule 3: 5) times children per parent (3).
    QCOMPARE(modRulePanels::WriteTableRule(1, 2, 1, 1, &label), 15L);
    QCOMPARE(label, u"ORDERS (1)"_s);
    // A default rule gets no label and no dependency look-up.
    label = u"kept"_s;
    // TSO 0 addresses the default rules.
    QCOMPARE(modRulePanels::WriteTableRule(0, 2, 1, 1, &label), 1L);
    QCOMPARE(label, u"kept"_s);
    // Reads back the rule written above, and table 1's owner is dbo.
    const auto rule = modRulePanels::ReadTableRule(1, 1);
    QCOMPARE(rule.start, 3L);
    QCOMPARE(rule.end, 7L);
    QCOMPARE(rule.quantity, 5L);
    QCOMPARE(rule.owner, u"dbo"_s);
}

QTEST_MAIN(tst_RuleTrees)
#include "tst_ruletrees.moc"
