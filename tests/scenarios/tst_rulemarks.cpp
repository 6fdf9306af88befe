#include "ScenarioFixture.h"

#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::modTTRandRTDmaintenance;
using namespace Qt::StringLiterals;
using test::ScenarioFixture;

namespace
{

using Changes = QMap<QString, qint64>;

} // namespace

class tst_RuleMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resetClearsTheMarksOfTheCurrentScenarioOnly();
    void markTrackedColumnsMarksKeysAndUniquesAndTheirTableRules();
    void noDependenciesAndNoUniquesMarkNothing();

    void clearAllRemovesEveryDependencyAndTheParentOnlyRules();
    void clearOneKeepsAParentThatAnotherDependencyStillNames();
    void clearOneRemovesAParentFlaggedForGeneration();
    void clearOneNeverFollowsAStaleParentRuleId();
    void clearOneKeepsTheRuleOfATableThatRefersToItself();

    void deleteColumnRulesKeepsTheTableRule();
    void deleteColumnRulesDeletesTheConnectionsOfItsValueSources();

    void countColumnDependencies_data();
    void countColumnDependencies();

private:
    //! "definition/scenario/rule/column" of every marked column rule, and "definition/scenario/rule"
    //! of every marked table rule.
    QStringList marks() const;
    std::unique_ptr<ScenarioFixture> m_fx;
};

void tst_RuleMarks::init()
{
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
}

void tst_RuleMarks::cleanup()
{
    m_fx.reset();
}

QStringList tst_RuleMarks::marks() const
{
    QStringList result;
    RepositoryScope repository;
    db::Recordset rs = repository.db().openRecordset(
        u"SELECT [FK DBS Id] || '/' || [FK TSO Id] || '/' || [FK TTR Id] || '/' || [Id] AS k FROM "
        "[TSO Insert Column Rule] WHERE [Status] = 'T' UNION ALL SELECT [FK DBS Id] || '/' || [FK TSO Id] || '/' || "
        "[Id] FROM [TSO Insert Table Rule] WHERE [Status] = 'T' ORDER BY 1"_s);
    for (; !rs.eof(); rs.moveNext()) {
        result << rs.text(u"k"_s);
    }
    return result;
}

void tst_RuleMarks::resetClearsTheMarksOfTheCurrentScenarioOnly()
{
    // Marks left in Sales scenario 1, in Sales' default rules and in Stock.
    m_fx->execute(u"UPDATE [TSO Insert Column Rule] SET [Status] = 'T' WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1"_s);
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Status] = 'T' WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1"_s);
    ResetRuleStatus();
    QCOMPARE(marks(), (QStringList{u"1/0/1/2"_s, u"2/0/1/2"_s, u"2/1/1"_s, u"2/1/1/1"_s}));
    QCOMPARE(m_fx->count(u"TSO Insert Column Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Status] = ''"_s), 10);
}

void tst_RuleMarks::markTrackedColumnsMarksKeysAndUniquesAndTheirTableRules()
{
    MarkTrackedColumns();
    // Parent CUSTOMER.CUST_ID in both CUSTOMER rules (1 and the parent-only 3), children ORDERS.CUST_ID
    // and SHIP_CUST_ID, the unique NAME of rule 1 and the compound ORDER_DATE of rule 2; then all
    // three table rules. The other definition and the default rules keep what they had.
    QCOMPARE(marks(),
             (QStringList{u"1/0/1/2"_s, u"1/1/1"_s, u"1/1/1/1"_s, u"1/1/1/2"_s, u"1/1/2"_s, u"1/1/2/2"_s, u"1/1/2/3"_s,
                          u"1/1/2/4"_s, u"1/1/3"_s, u"1/1/3/1"_s, u"2/0/1/2"_s, u"2/1/1"_s, u"2/1/1/1"_s}));
    ResetRuleStatus();
    QCOMPARE(marks(), (QStringList{u"1/0/1/2"_s, u"2/0/1/2"_s, u"2/1/1"_s, u"2/1/1/1"_s}));
}

void tst_RuleMarks::noDependenciesAndNoUniquesMarkNothing()
{
    m_fx->execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = 1"_s);
    m_fx->execute(u"UPDATE [TSO Insert Column Rule] SET [Flag Column Unique] = 0, [Flag Compound Column Unique] = 0 "
                  "WHERE [FK DBS Id] = 1"_s);
    MarkTrackedColumns();
    QCOMPARE(marks(), (QStringList{u"1/0/1/2"_s, u"2/0/1/2"_s, u"2/1/1"_s, u"2/1/1/1"_s}));
}

void tst_RuleMarks::clearAllRemovesEveryDependencyAndTheParentOnlyRules()
{
    const auto before = m_fx->rowCounts();
    ClearAllFKSettings();
    // Rule 3 (parent only) goes with its three column rules, its value source and that source's
    // connection; rules 1 and 2 stay with theirs.
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), (Changes{{u"Database Connection"_s, -1},
                                                                           {u"resolver TTR dependency 1/1"_s, -2},
                                                                           {u"TSO Insert Column Rule 1/1"_s, -3},
                                                                           {u"TSO Insert Table Rule 1/1"_s, -1},
                                                                           {u"Value Source 1/1"_s, -1}}));
    QCOMPARE(m_fx->count(u"Database Connection"_s, u"[Id] = 5"_s), 0);
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] IN (1, 2)"_s), 2);
}

void tst_RuleMarks::clearOneKeepsAParentThatAnotherDependencyStillNames()
{
    gTTRId = 2;
    gFKChildTABId = 2;
    gFKChildCOLId = 2;
    gFKParentTTRId = 3;
    gFKParentTABId = 1;
    auto before = m_fx->rowCounts();
    ClearOneFKSetting();
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), (Changes{{u"resolver TTR dependency 1/1"_s, -1}}));

    // Clearing the second key resolved from rule 3 takes the rule with it.
    gFKChildCOLId = 4;
    before = m_fx->rowCounts();
    ClearOneFKSetting();
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), (Changes{{u"Database Connection"_s, -1},
                                                                           {u"resolver TTR dependency 1/1"_s, -1},
                                                                           {u"TSO Insert Column Rule 1/1"_s, -3},
                                                                           {u"TSO Insert Table Rule 1/1"_s, -1},
                                                                           {u"Value Source 1/1"_s, -1}}));
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 3"_s), 0);
}

void tst_RuleMarks::clearOneRemovesAParentFlaggedForGeneration()
{
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Flag Use Generated Data] = 1 WHERE [FK DBS Id] = 1 "
                  "AND [FK TSO Id] = 1 AND [Id] = 3"_s);
    m_fx->execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = 1 AND [FK Child COL Id] = 2"_s);
    // Rule 3 is also the child of a dependency of its own, which goes with it.
    m_fx->execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                  "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id]) "
                  "VALUES (1, 1, 3, 1, 2, 1, 1, 2)"_s);
    gTTRId = 2;
    gFKChildTABId = 2;
    gFKChildCOLId = 4;
    gFKParentTTRId = 3;
    gFKParentTABId = 1;
    const auto before = m_fx->rowCounts();
    ClearOneFKSetting();
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), (Changes{{u"Database Connection"_s, -1},
                                                                           {u"resolver TTR dependency 1/1"_s, -2},
                                                                           {u"TSO Insert Column Rule 1/1"_s, -3},
                                                                           {u"TSO Insert Table Rule 1/1"_s, -1},
                                                                           {u"Value Source 1/1"_s, -1}}));
}

void tst_RuleMarks::clearOneNeverFollowsAStaleParentRuleId()
{
    // The diagram still holds rule 1 as the parent from an earlier choice; the dependency names 3.
    gTTRId = 2;
    gFKChildTABId = 2;
    gFKChildCOLId = 2;
    gFKParentTTRId = 1;
    gFKParentTABId = 1;
    ClearOneFKSetting();
    gFKChildCOLId = 4;
    ClearOneFKSetting();
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 1"_s), 1);
    QCOMPARE(m_fx->count(u"TSO Insert Column Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 1"_s), 3);
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 3"_s), 0);
}

void tst_RuleMarks::clearOneKeepsTheRuleOfATableThatRefersToItself()
{
    // CUSTOMER rule 1 resolves its NAME from its own CUST_ID.
    m_fx->execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                  "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id]) "
                  "VALUES (1, 1, 1, 1, 2, 1, 1, 1)"_s);
    gTTRId = 1;
    gFKChildTABId = 1;
    gFKChildCOLId = 2;
    gFKParentTTRId = 1;
    gFKParentTABId = 1;
    const auto before = m_fx->rowCounts();
    ClearOneFKSetting();
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), (Changes{{u"resolver TTR dependency 1/1"_s, -1}}));
}

void tst_RuleMarks::deleteColumnRulesKeepsTheTableRule()
{
    // Rule 2's value sources have no connection: one with 0, one with none at all.
    const auto before = m_fx->rowCounts();
    DeleteColumnRules(2);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (Changes{{u"TSO Insert Column Rule 1/1"_s, -4}, {u"Value Source 1/1"_s, -2}}));
}

void tst_RuleMarks::deleteColumnRulesDeletesTheConnectionsOfItsValueSources()
{
    const auto before = m_fx->rowCounts();
    DeleteColumnRules(1);
    QCOMPARE(
        ScenarioFixture::changes(before, m_fx->rowCounts()),
        (Changes{{u"Database Connection"_s, -1}, {u"TSO Insert Column Rule 1/1"_s, -3}, {u"Value Source 1/1"_s, -1}}));
    QCOMPARE(m_fx->count(u"Database Connection"_s, u"[Id] = 4"_s), 0);
}

void tst_RuleMarks::countColumnDependencies_data()
{
    QTest::addColumn<long>("rule");
    QTest::addColumn<long>("table");
    QTest::addColumn<long>("column");
    QTest::addColumn<bool>("resolved");
    QTest::newRow("CUST_ID of the ORDERS rule") << 2L << 2L << 2L << true;
    QTest::newRow("SHIP_CUST_ID of the ORDERS rule") << 2L << 2L << 4L << true;
    QTest::newRow("a column without a dependency") << 2L << 2L << 3L << false;
    QTest::newRow("another rule") << 1L << 2L << 2L << false;
}

void tst_RuleMarks::countColumnDependencies()
{
    QFETCH(long, rule);
    QFETCH(long, table);
    QFETCH(long, column);
    gTTRId = rule;
    QTEST(fCountColumnDependencies(table, column), "resolved");
}

QTEST_MAIN(tst_RuleMarks)
#include "tst_rulemarks.moc"
