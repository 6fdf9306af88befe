#include "ruleeditor/modParentChildDiagram.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modParentChildDiagram;
using namespace Qt::StringLiterals;

using Rules = std::vector<long>;
using Edges = std::vector<DependencyEdge>;

namespace
{

//! A scenario written as its rule tree reads, e.g. "A B(A') A'": one word per rule in sort order;
//! a rule's table is its letter, a quote marks a parent-only rule, "(P,Q)" names the parent rules
//! of its dependencies and "[T]" a table that a constant foreign key of it refers to.
struct Scenario {
    std::vector<OrderedRule> rules;
    Edges edges;
    std::vector<ConstantKey> constants;
    QStringList names;

    explicit Scenario(const QString &text)
    {
        static const QRegularExpression word(u"^([A-Z]'?)(?:\\(([^)]*)\\))?(?:\\[([A-Z,]*)\\])?$"_s);
        QList<QRegularExpressionMatch> words;
        for (const QString &w : text.split(u' ', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = word.match(w);
            if (!m.hasMatch()) {
                qFatal("bad rule %s", qPrintable(w));
            }
            names << m.captured(1);
            words << m;
        }
        for (int i = 0; i < words.size(); ++i) {
            const QString name = words[i].captured(1);
            rules.push_back({i + 1, long(name[0].unicode()), !name.endsWith(u'\'')});
            for (const QString &parent : words[i].captured(2).split(u',', Qt::SkipEmptyParts)) {
                edges.push_back({i + 1, long(names.indexOf(parent)) + 1, 1});
            }
            for (const QString &table : words[i].captured(3).split(u',', Qt::SkipEmptyParts)) {
                constants.push_back({i + 1, long(table[0].unicode())});
            }
        }
    }

    QString named(const std::vector<long> &order) const
    {
        QStringList list;
        for (long id : order) {
            list << names.value(int(id) - 1);
        }
        return list.join(u' ');
    }
};

//! The plain names of a scenario's words, in the order given.
QString plain(const QString &text)
{
    QStringList list;
    for (const QString &w : text.split(u' ', Qt::SkipEmptyParts)) {
        list << w.section(u'(', 0, 0).section(u'[', 0, 0);
    }
    return list.join(u' ');
}

} // namespace

//! The order in which the quantities of dependent rules are worked out, and the quantities.
class tst_DependencyOrder : public QObject
{
    Q_OBJECT

private slots:
    void parentsComeBeforeTheirChildren_data();
    void parentsComeBeforeTheirChildren();
    void aSaveKeepsTheUsersOrder_data();
    void aSaveKeepsTheUsersOrder();
    void theColumnsOfOneForeignKeyGoTogether_data();
    void theColumnsOfOneForeignKeyGoTogether();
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
    // The rules of a cycle stay together in their given order, their children after them.
    QTest::newRow("a cycle") << Rules{1, 2, 3, 4} << Edges{{2, 3, 1}, {3, 2, 1}, {1, 2, 1}} << Rules{2, 3, 1, 4}
                             << Rules{2, 3};
    QTest::newRow("a rule that is its own parent") << Rules{5} << Edges{{5, 5, 1}} << Rules{5} << Rules{};
    QTest::newRow("a rule that is its own parent, listed before its parent")
        << Rules{1, 2} << Edges{{1, 1, 1}, {1, 2, 1}} << Rules{2, 1} << Rules{};
    // 1 -> 2 -> 3 -> 1, listed after a chain child 4 <- parent 5 <- grandparent 6
    QTest::newRow("a cycle of three beside a chain")
        << Rules{4, 1, 5, 2, 6, 3} << Edges{{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {4, 5, 1}, {5, 6, 1}}
        << Rules{6, 5, 4, 1, 2, 3} << Rules{1, 2, 3};
    QTest::newRow("a chain that hangs from a cycle")
        << Rules{9, 1, 2} << Edges{{1, 2, 1}, {2, 1, 1}, {9, 2, 1}} << Rules{1, 2, 9} << Rules{1, 2};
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

void tst_DependencyOrder::aSaveKeepsTheUsersOrder_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("order"); // empty: unchanged

    QTest::newRow("no dependency") << u"C A B"_s << u""_s;
    QTest::newRow("parents first already") << u"A B(A) C(B) D E(C,D)"_s << u""_s;
    // The same scenario after its dependencies were saved in the diagram: each made a
    // parent-only rule, which comes last until it moves just before its child.
    QTest::newRow("parent-only rules made by the diagram")
        << u"A B(A') C(B') D E(C',D') A' B' C' D'"_s << u"A A' B B' C D C' D' E"_s;
    QTest::newRow("a parent after its child moves, nothing else") << u"X C(P) Y P Z"_s << u"X P C Y Z"_s;
    QTest::newRow("a parent's own parent moves with it") << u"C(B) X B(A) Y A"_s << u"A B C X Y"_s;
    QTest::newRow("two parents keep their order") << u"Q C(P,Q) P"_s << u"Q P C"_s;
    QTest::newRow("a parent before its second child stays") << u"A B(A) X C(A)"_s << u""_s;
    QTest::newRow("a parent-only parent's rows come from its table's generated rules")
        << u"E(C') X C C'"_s << u"C C' E X"_s;
    QTest::newRow("a constant foreign key needs its table first") << u"C[B] X B"_s << u"B C X"_s;
    QTest::newRow("a moved parent takes the table of its constant key along")
        << u"X(C) A B(A) Y C[B]"_s << u"A B C X Y"_s;
    QTest::newRow("a constant key of a parent-only rule writes nothing") << u"D(C') C'[B] B"_s << u"C' D B"_s;
    QTest::newRow("a constant key needs no parent-only rule") << u"C[B] B'"_s << u""_s;
    QTest::newRow("a constant key to its own table") << u"A[A] B"_s << u""_s;
    QTest::newRow("constant keys that close a cycle are not followed") << u"A[B] B[A] C(A)"_s << u""_s;
    QTest::newRow("a cycle of dependencies keeps its order") << u"A(B) B(A) C"_s << u""_s;
    QTest::newRow("a cycle's children come after it") << u"C(B) A(B) B(A)"_s << u"A B C"_s;
    // The shapes of real schemas, each beside an ordinary chain O(C') of orders and customers
    // whose rules the user put children first: only the rules of a real cycle keep the user's
    // order among themselves.
    QTest::newRow("a table that refers to itself") << u"O(C') S(S') C C' S'"_s << u"C C' O S' S"_s;
    QTest::newRow("a rule that is its own parent") << u"O(C') S(S) C C'"_s << u"C C' O S"_s;
    QTest::newRow("a pair that refers to each other through parent-only rules")
        << u"O(C') E(D') D(E') C C' D' E'"_s << u"C C' O D' E' E D"_s;
    QTest::newRow("a pair the other way round") << u"O(C') D(E') E(D') C C' D' E'"_s << u"C C' O D' E' D E"_s;
    QTest::newRow("a cycle of three") << u"O(C') X(Y') Y(Z') Z(X') C X' Y' Z' C'"_s << u"C C' O X' Y' Z' X Y Z"_s;
    QTest::newRow("a table in two chains") << u"L(O',P') O(C') P C O' P' C'"_s << u"C C' O P O' P' L"_s;
    QTest::newRow("a constant key that closes a cycle with a chain beside it")
        << u"O(C') A[B] B[A] C C'"_s << u"C C' O A B"_s;
}

void tst_DependencyOrder::aSaveKeepsTheUsersOrder()
{
    QFETCH(QString, scenario);
    QFETCH(QString, order);
    const Scenario rules(scenario);
    const std::vector<long> found = fSaveOrder(rules.rules, rules.edges, rules.constants);
    if (order == u"-"_s) {
        QVERIFY(found.empty());
    } else {
        QCOMPARE(rules.named(found), order.isEmpty() ? plain(scenario) : order);
    }
}

void tst_DependencyOrder::theColumnsOfOneForeignKeyGoTogether_data()
{
    using Columns = std::vector<KeyColumn>;
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<long>("column");
    QTest::addColumn<Rules>("key");

    // {column, parent table, parent column}
    QTest::newRow("one column") << Columns{{1, 9, 1}} << 1L << Rules{1};
    QTest::newRow("a composite key, first column") << Columns{{2, 3, 1}, {3, 3, 2}} << 2L << Rules{2, 3};
    QTest::newRow("a composite key, second column") << Columns{{2, 3, 1}, {3, 3, 2}} << 3L << Rules{2, 3};
    QTest::newRow("a composite key among others")
        << Columns{{1, 5, 1}, {2, 3, 1}, {4, 7, 1}, {6, 3, 2}} << 6L << Rules{2, 6};
    QTest::newRow("two keys to one parent column") << Columns{{1, 3, 1}, {2, 3, 1}} << 2L << Rules{2};
    QTest::newRow("two composite keys to one parent, side by side")
        << Columns{{1, 3, 1}, {2, 3, 2}, {3, 3, 1}, {4, 3, 2}} << 4L << Rules{3, 4};
    QTest::newRow("two composite keys to one parent, interleaved")
        << Columns{{1, 3, 1}, {2, 3, 1}, {3, 3, 2}, {4, 3, 2}} << 3L << Rules{1, 3};
    QTest::newRow("keys to two parents") << Columns{{1, 3, 1}, {2, 4, 2}} << 1L << Rules{1};
    QTest::newRow("a column that is no foreign key") << Columns{{1, 3, 1}} << 8L << Rules{8};

    // Keys read with their names: F (F1 -> a, F2 -> b) and G (G1 -> a, G2 -> b) to parent 3,
    // whatever the order of their columns in the table; columns 1 to 4 are F1, F2, G1, G2.
    const KeyColumn f1{1, 3, 1, u"F"_s}, f2{2, 3, 2, u"F"_s}, g1{3, 3, 1, u"G"_s}, g2{4, 3, 2, u"G"_s};
    QTest::newRow("named keys side by side") << Columns{f1, f2, g1, g2} << 2L << Rules{1, 2};
    QTest::newRow("named keys interleaved") << Columns{f1, g1, f2, g2} << 3L << Rules{3, 4};
    QTest::newRow("named keys reversed") << Columns{g2, g1, f2, f1} << 1L << Rules{2, 1};
    QTest::newRow("named keys crossed") << Columns{f1, g2, g1, f2} << 1L << Rules{1, 2};
    QTest::newRow("named keys crossed the other way") << Columns{g1, f2, f1, g2} << 4L << Rules{3, 4};
    QTest::newRow("named keys to crossed parent columns")
        << Columns{f1, {3, 3, 2, u"G"_s}, f2, {4, 3, 1, u"G"_s}} << 4L << Rules{3, 4};
    QTest::newRow("two named single-column keys to one parent")
        << Columns{{1, 3, 1, u"S"_s}, {2, 3, 2, u"T"_s}} << 2L << Rules{2};
    QTest::newRow("one name to two parents is two keys")
        << Columns{{1, 3, 1, u"K"_s}, {2, 4, 1, u"K"_s}} << 1L << Rules{1};
    // A named key leaves the unnamed columns to the guess from their order.
    QTest::newRow("unnamed columns beside a named key") << Columns{f1, {5, 3, 1}, f2, {6, 3, 2}} << 5L << Rules{5, 6};
}

void tst_DependencyOrder::theColumnsOfOneForeignKeyGoTogether()
{
    QFETCH(std::vector<KeyColumn>, columns);
    QFETCH(long, column);
    QFETCH(Rules, key);
    QCOMPARE(fForeignKeyOf(columns, column), key);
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
    QTest::newRow("a rule that is its own parent counts its range")
        << std::vector<RuleRange>{{5, 1, 100}} << Edges{{5, 5, 2}} << Rules{100};
    QTest::newRow("a rule that is its own parent and a child")
        << std::vector<RuleRange>{{2, 1, 10}, {5, 1, 100}} << Edges{{5, 5, 2}, {5, 2, 3}} << Rules{10, 30};
    // 1 and 2 refer to each other: the first of the cycle counts its range, the next its parent.
    QTest::newRow("a cycle counts from its first rule")
        << std::vector<RuleRange>{{1, 1, 10}, {2, 1, 20}} << Edges{{1, 2, 3}, {2, 1, 2}} << Rules{10, 20};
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
