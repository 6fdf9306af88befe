#include "ruleeditor/modParentChildDiagram.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modParentChildDiagram;
using namespace Qt::StringLiterals;

using Rules = std::vector<long>;
using Edges = std::vector<DependencyEdge>;

//! The order in which the quantities of dependent rules are worked out, and the quantities.
class tst_DependencyOrder : public QObject
{
    Q_OBJECT

private slots:
    void parentsComeBeforeTheirChildren_data();
    void parentsComeBeforeTheirChildren();
    void aQuantityFollowsTheLargestParentProduct_data();
    void aQuantityFollowsTheLargestParentProduct();
    void theRuleArrayKeepsRowsAndItemsInStep();
};

void tst_DependencyOrder::parentsComeBeforeTheirChildren_data()
{
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<Edges>("edges");
    QTest::addColumn<Rules>("order");
    QTest::addColumn<Rules>("cycle");

    QTest::newRow("no dependency keeps the given order") << Rules{3, 1, 2} << Edges{} << Rules{3, 1, 2} << Rules{};
    // child 1 <- parent 2 <- grandparent 3
    QTest::newRow("a chain listed child first")
        << Rules{1, 2, 3} << Edges{{1, 2, 1}, {2, 3, 1}} << Rules{3, 2, 1} << Rules{};
    // 1 resolved from 2 and 3 (a composite key), 3 from 4
    QTest::newRow("two parents of one child")
        << Rules{1, 2, 3, 4} << Edges{{1, 2, 1}, {1, 3, 1}, {3, 4, 1}} << Rules{2, 4, 3, 1} << Rules{};
    QTest::newRow("a parent outside the scenario is no dependency")
        << Rules{1} << Edges{{1, 9, 1}} << Rules{1} << Rules{};
    QTest::newRow("a cycle") << Rules{1, 2, 3, 4} << Edges{{2, 3, 1}, {3, 2, 1}, {1, 2, 1}} << Rules{} << Rules{2, 3};
    QTest::newRow("a rule that is its own parent") << Rules{5} << Edges{{5, 5, 1}} << Rules{} << Rules{5};
}

void tst_DependencyOrder::parentsComeBeforeTheirChildren()
{
    QFETCH(Rules, rules);
    QFETCH(Edges, edges);
    QFETCH(Rules, order);
    QFETCH(Rules, cycle);
    Rules found;
    QCOMPARE(fDependencyOrder(rules, edges, &found), order);
    QCOMPARE(found, cycle);
}

void tst_DependencyOrder::aQuantityFollowsTheLargestParentProduct_data()
{
    QTest::addColumn<std::vector<RuleRange>>("order");
    QTest::addColumn<Edges>("edges");
    QTest::addColumn<Rules>("quantities");

    QTest::newRow("ranges alone") << std::vector<RuleRange>{{1, 1, 0}, {2, 5, 5}, {3, 1, 50}} << Edges{}
                                  << Rules{1, 1, 50};
    // grandparent 3 (1-4) -> parent 2 (3 per parent) -> child 1 (2 per parent): the child's own
    // range no longer counts
    QTest::newRow("a chain multiplies down") << std::vector<RuleRange>{{3, 1, 4}, {2, 1, 100}, {1, 1, 100}}
                                             << Edges{{2, 3, 3}, {1, 2, 2}} << Rules{4, 12, 24};
    QTest::newRow("the larger of two products")
        << std::vector<RuleRange>{{2, 1, 10}, {3, 1, 3}, {1, 1, 1}} << Edges{{1, 2, 1}, {1, 3, 5}} << Rules{10, 3, 15};
    QTest::newRow("at least one row") << std::vector<RuleRange>{{2, 1, 10}, {1, 1, 1}} << Edges{{1, 2, 0}}
                                      << Rules{10, 1};
}

void tst_DependencyOrder::aQuantityFollowsTheLargestParentProduct()
{
    QFETCH(std::vector<RuleRange>, order);
    QFETCH(Edges, edges);
    QFETCH(Rules, quantities);
    QCOMPARE(fQuantities(order, edges), quantities);
}

void tst_DependencyOrder::theRuleArrayKeepsRowsAndItemsInStep()
{
    RuleArray array;
    for (long id = 1; id <= 1100; ++id) {
        array.add(id, u"T"_s + QString::number(id));
    }
    // No fixed number of rows.
    QCOMPARE(array.size(), 1100);
    QCOMPARE(array.modify(5000, u"X"_s), -1);
    QCOMPARE(array.modify(2, u"T2 (1-9)"_s), 1);
    QCOMPARE(array.remove(2), QVector<int>{1});
    // The former third row is now the second.
    QCOMPARE(array.idAt(1), 3L);
    QCOMPARE(array.rowOf(2), -1);
    QCOMPARE(array.size(), 1099);
}

QTEST_GUILESS_MAIN(tst_DependencyOrder)
#include "tst_dependencyorder.moc"
