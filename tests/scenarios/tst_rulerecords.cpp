#include "ScenarioFixture.h"

#include "platform/Errors.h"
#include "scenarios/modDTRmaintenance.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QtTest>

#include <limits>

using namespace kestrova;
using namespace kestrova::modTTRandRTDmaintenance;
using namespace Qt::StringLiterals;
using test::ScenarioFixture;

namespace
{

QVariant n(long value)
{
    return QVariant(static_cast<qlonglong>(value));
}

//! The error a call raised, or none.
template <typename F> std::optional<Error> errorOf(F &&call)
{
    try {
        call();
    } catch (const Error &e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

class tst_RuleRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rangeQuantity_data();
    void rangeQuantity();
    void quantityBeyondALongIsRefused();
    void labels_data();
    void labels();

    void defaultColumnRules_data();
    void defaultColumnRules();
    void insertRuleInScenarioZeroWritesTheRuleAndOneColumnRulePerColumn();
    void firstRulesOfAScenarioGetIdOneAndLaterOnesTheHighestPlusOne();
    void tableWithoutColumnsGetsOnlyItsTableRule();
    void insertRuleWithEndBelowStartIsWrittenAsGiven();

    void userRuleCopiesItsTemplateSettings();
    void templateValueSourceIsCopiedWithItsConnection();
    void templateWithCodeVButNoValueSourceGivesNoValueSource();
    void columnWithoutTemplateGetsTheDefaults();
    void aColumnTheServerComputesIsLeftOutByDefault_data();
    void aColumnTheServerComputesIsLeftOutByDefault();

    void deleteRuleTakesTheWhereClause();

    void childQuantity_data();
    void childQuantity();
    void childQuantityWithMissingParentRuleFails();
    void ruleTableNames();

private:
    //! Adds table 3 "EXTRA" to the definition with one column of each given type.
    void addTable(long dbsId, const QList<std::pair<QString, QString>> &columns);
    std::unique_ptr<ScenarioFixture> m_fx;
};

void tst_RuleRecords::init()
{
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
}

void tst_RuleRecords::cleanup()
{
    m_fx.reset();
}

void tst_RuleRecords::addTable(long dbsId, const QList<std::pair<QString, QString>> &columns)
{
    m_fx->execute(u"INSERT INTO [Table] ([Id], [Name], [FK DBS Id], [Status]) VALUES (3, 'EXTRA', ?, '')"_s,
                  {n(dbsId)});
    long id = 0;
    for (const auto &[name, type] : columns) {
        ++id;
        m_fx->execute(u"INSERT INTO [Column] ([Id], [Name], [Kestrova Data Type], [Sort Order], [FK TAB Id], "
                      "[FK DBS Id]) VALUES (?, ?, ?, ?, 3, ?)"_s,
                      {n(id), name, type, n(10 - id), n(dbsId)});
    }
}

void tst_RuleRecords::rangeQuantity_data()
{
    QTest::addColumn<long>("start");
    QTest::addColumn<long>("end");
    QTest::addColumn<long>("quantity");
    QTest::newRow("end 0 is the start alone") << 5L << 0L << 1L;
    QTest::newRow("3 to 7") << 3L << 7L << 5L;
    QTest::newRow("4 to 4") << 4L << 4L << 1L;
    QTest::newRow("1 to 100") << 1L << 100L << 100L;
    QTest::newRow("the largest Long") << 1L << 2147483647L << 2147483647L;
    // The rule editor refuses such a range; stored by other means, it yields no row.
    QTest::newRow("end below start") << 10L << 5L << -4L;
}

void tst_RuleRecords::rangeQuantity()
{
    QFETCH(long, start);
    QFETCH(long, end);
    QTEST(fRangeQuantity(start, end), "quantity");
}

void tst_RuleRecords::quantityBeyondALongIsRefused()
{
    const auto error = errorOf([] { fRangeQuantity(-5, std::numeric_limits<qint32>::max()); });
    QVERIFY(error);
    QCOMPARE(error->number(), 6L);
}

void tst_RuleRecords::labels_data()
{
    QTest::addColumn<long>("start");
    QTest::addColumn<long>("end");
    QTest::addColumn<QString>("range");
    QTest::newRow("end 0") << 1L << 0L << u"(1)"_s;
    QTest::newRow("end equal to start") << 4L << 4L << u"(4)"_s;
    QTest::newRow("a range") << 1L << 10L << u"(1-10)"_s;
}

void tst_RuleRecords::labels()
{
    QFETCH(long, start);
    QFETCH(long, end);
    QFETCH(QString, range);
    QCOMPARE(fRangeLabel(start, end), range);
    QCOMPARE(fTableRuleLabel(u"ORDERS"_s, start, end), u"ORDERS "_s + range);
}

void tst_RuleRecords::defaultColumnRules_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QVariant>("constant");
    QTest::addColumn<QVariant>("increment");
    QTest::addColumn<QVariant>("pattern");

    const QVariant none;
    const QVariant note = u"Note: Objects will be supported in a future release"_s;
    const QVariant drill = u"Drill down..."_s;
    const QVariant stamp = u"Y001M001D001H001I001S001N001"_s;
    const QVariant time = u"H001C009I001C009S001"_s;
    const QVariant date = u"D001C001M001C001Y001"_s;
    const QVariant minutes = u"N"_s;
    const QVariant days = u"D"_s;
    const QString group = u"(GROUP_VIEW) ADDRESS"_s;

    // data type × definition source → exclude, constant, increment, output pattern
    QTest::newRow("Character, database") << u"Character"_s << u"NAME"_s << u"D"_s << false << none << none << none;
    QTest::newRow("Integer, by hand") << u"Integer"_s << u"QTY"_s << u"M"_s << false << none << none << none;
    QTest::newRow("Blob, database") << u"Blob"_s << u"PHOTO"_s << u"D"_s << true << note << none << none;
    QTest::newRow("Blob, Tallyvane") << u"Blob"_s << u"PHOTO"_s << u"R"_s << true << note << none << none;
    QTest::newRow("TimeStamp, database") << u"TimeStamp"_s << u"AT"_s << u"D"_s << false << none << minutes << none;
    QTest::newRow("TimeStamp, COOL:Gen") << u"TimeStamp"_s << u"AT"_s << u"C"_s << false << none << minutes << none;
    QTest::newRow("TimeStamp, Tallyvane") << u"TimeStamp"_s << u"AT"_s << u"R"_s << false << none << minutes << stamp;
    QTest::newRow("TimeStamp, Probewick") << u"TimeStamp"_s << u"AT"_s << u"T"_s << false << none << minutes << stamp;
    QTest::newRow("Timestamp is no type name") << u"Timestamp"_s << u"AT"_s << u"T"_s << false << none << none << none;
    QTest::newRow("Time, database") << u"Time"_s << u"AT"_s << u"D"_s << false << none << minutes << none;
    QTest::newRow("Time, Tallyvane") << u"Time"_s << u"AT"_s << u"R"_s << false << none << minutes << time;
    QTest::newRow("Time, Probewick") << u"Time"_s << u"AT"_s << u"T"_s << false << none << minutes << time;
    QTest::newRow("Date, database") << u"Date"_s << u"ON"_s << u"D"_s << false << none << days << none;
    QTest::newRow("Date, by hand") << u"Date"_s << u"ON"_s << u"M"_s << false << none << days << none;
    QTest::newRow("Date, Tallyvane") << u"Date"_s << u"ON"_s << u"R"_s << false << none << days << date;
    QTest::newRow("Date, Probewick") << u"Date"_s << u"ON"_s << u"T"_s << false << none << days << date;
    QTest::newRow("group view, Probewick") << u"Character"_s << group << u"T"_s << false << drill << none << none;
    QTest::newRow("group view, Tallyvane") << u"Character"_s << group << u"R"_s << false << none << none << none;
    QTest::newRow("group view, database") << u"Character"_s << group << u"D"_s << false << none << none << none;
    QTest::newRow("group view in lower case")
        << u"Character"_s << u"(group_view) ADDRESS"_s << u"T"_s << false << none << none << none;
    QTest::newRow("group view Blob, Probewick") << u"Blob"_s << group << u"T"_s << true << drill << none << none;
    QTest::newRow("group view Date, Probewick") << u"Date"_s << group << u"T"_s << false << drill << days << date;
}

void tst_RuleRecords::defaultColumnRules()
{
    QFETCH(QString, dataType);
    QFETCH(QString, columnName);
    QFETCH(QString, source);
    QFETCH(bool, exclude);
    QFETCH(QVariant, constant);
    QFETCH(QVariant, increment);
    QFETCH(QVariant, pattern);

    addTable(ScenarioFixture::Sales, {{columnName, dataType}});
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::SystemScenario);
    modKestrova::gDBSSource = source;
    QCOMPARE(fCreateInsertTableRule(3, 1, 100, true), 3L);

    modKestrova::RepositoryScope repository;
    const db::Recordset rs = repository.db().openRecordset(
        u"SELECT * FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 AND [FK TTR Id] = 3"_s);
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.flag(u"Flag Exclude"_s), exclude);
    QCOMPARE(rs.value(u"Constant Value"_s), constant);
    QCOMPARE(rs.value(u"Date Time Increment"_s), increment);
    QCOMPARE(rs.value(u"Code Output Datetime Edit Pattern"_s), pattern);
    // The same for every column, whatever its type or source.
    QCOMPARE(rs.text(u"Code Generate Data Type"_s), u"D"_s);
    QCOMPARE(rs.flag(u"Flag Column Unique"_s), false);
    QCOMPARE(rs.flag(u"Flag Compound Column Unique"_s), false);
    QCOMPARE(rs.text(u"Fill The Column"_s), u"N"_s);
    QCOMPARE(rs.text(u"Generated Value Too Large"_s), u"B"_s);
    QCOMPARE(rs.flag(u"flag user defined foreign key"_s), false);
    QCOMPARE(rs.text(u"Code Output Textfile In Quotes"_s), u"D"_s);
    QCOMPARE(rs.text(u"Range order"_s), u"S"_s);
    QCOMPARE(rs.text(u"Concat Value with Id"_s), u"N"_s);
    QCOMPARE(rs.text(u"Status"_s), u""_s);
    QVERIFY(rs.value(u"Char Output Textfile In Quotes"_s).isNull());
    QVERIFY(rs.value(u"Start Range"_s).isNull());
    QVERIFY(rs.value(u"End Range"_s).isNull());
}

void tst_RuleRecords::insertRuleInScenarioZeroWritesTheRuleAndOneColumnRulePerColumn()
{
    addTable(ScenarioFixture::Sales, {{u"A"_s, u"Integer"_s}, {u"B"_s, u"Character"_s}, {u"C"_s, u"Date"_s}});
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::SystemScenario);
    const auto before = m_fx->rowCounts();
    QCOMPARE(fCreateInsertTableRule(3, 2, 9, true), 3L);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"TSO Insert Table Rule 1/0"_s, 1}, {u"TSO Insert Column Rule 1/0"_s, 3}}));

    modKestrova::RepositoryScope repository;
    db::Database &db = repository.db();
    const db::Recordset rule = db.openRecordset(
        u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 AND [Id] = 3"_s);
    QCOMPARE(rule.number(u"Sort Order"_s), 3);
    QCOMPARE(rule.number(u"FK TAB Id"_s), 3);
    QCOMPARE(rule.number(u"Start Range"_s), 2);
    QCOMPARE(rule.number(u"End Range"_s), 9);
    QCOMPARE(rule.flag(u"Flag Use Generated Data"_s), true);
    QCOMPARE(rule.number(u"Quantity"_s), 8);
    QCOMPARE(rule.number(u"Retry Count Data Unique"_s), 1000);
    QCOMPARE(rule.text(u"Status"_s), u""_s);
    QVERIFY(rule.value(u"Range order"_s).isNull());

    // Column rules follow the columns' sort order (C, B, A here) and carry the column's Id.
    db::Recordset columns =
        db.openRecordset(u"SELECT [Id], [Sort Order], [FK COL Id], [FK TAB Id] FROM [TSO Insert Column Rule] "
                         "WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 AND [FK TTR Id] = 3 ORDER BY rowid"_s);
    QList<qint64> ids;
    for (; !columns.eof(); columns.moveNext()) {
        ids << columns.number(u"Id"_s);
        QCOMPARE(columns.number(u"FK COL Id"_s), columns.number(u"Id"_s));
        QCOMPARE(columns.number(u"Sort Order"_s), 10 - columns.number(u"Id"_s));
        QCOMPARE(columns.number(u"FK TAB Id"_s), 3);
    }
    QCOMPARE(ids, (QList<qint64>{3, 2, 1}));
}

void tst_RuleRecords::firstRulesOfAScenarioGetIdOneAndLaterOnesTheHighestPlusOne()
{
    // Scenario 2 of Sales has no insert rule, scenario 1 no delete rule.
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    QCOMPARE(fCreateInsertTableRule(1, 1, 0, true), 1L);
    QCOMPARE(fCreateInsertTableRule(2, 1, 0, true), 2L);
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    QCOMPARE(modDTRmaintenance::fCreateDeleteTableRule(1), 1L);
    const auto sortOrder = [this](long id) {
        return m_fx
            ->value(u"SELECT [Sort Order] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                    "AND [Id] = ?"_s,
                    {qlonglong(id)})
            .toLongLong();
    };
    // A new CUSTOMER rule comes ahead of ORDERS rule 2, whose keys come from CUSTOMER rows.
    QCOMPARE(fCreateInsertTableRule(1, 1, 0, true), 4L);
    QVERIFY(sortOrder(4) < sortOrder(2));
    m_fx->execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 4"_s);
    DeleteColumnRules(4);
    // A rule that no other rule needs comes last: its sort order is its Id.
    QCOMPARE(fCreateInsertTableRule(2, 1, 0, true), 4L);
    QCOMPARE(sortOrder(4), 4);
}

void tst_RuleRecords::tableWithoutColumnsGetsOnlyItsTableRule()
{
    addTable(ScenarioFixture::Sales, {});
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    const auto before = m_fx->rowCounts();
    QCOMPARE(fCreateInsertTableRule(3, 1, 10, true), 4L);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"TSO Insert Table Rule 1/1"_s, 1}}));
}

void tst_RuleRecords::insertRuleWithEndBelowStartIsWrittenAsGiven()
{
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    const auto before = m_fx->rowCounts();
    const long id = fCreateInsertTableRule(1, 10, 5, true);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"TSO Insert Table Rule 1/1"_s, 1}, {u"TSO Insert Column Rule 1/1"_s, 3}}));
    QCOMPARE(m_fx->value(u"SELECT [Quantity] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                         "AND [Id] = ?"_s,
                         {qlonglong(id)})
                 .toLongLong(),
             -4);
}

void tst_RuleRecords::userRuleCopiesItsTemplateSettings()
{
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    const auto before = m_fx->rowCounts();
    QCOMPARE(fCreateInsertTableRule(1, 1, 10, true), 4L);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"TSO Insert Table Rule 1/1"_s, 1}, {u"TSO Insert Column Rule 1/1"_s, 3}}));

    modKestrova::RepositoryScope repository;
    const db::Recordset rs = repository.db().openRecordset(u"SELECT * FROM [TSO Insert Column Rule] WHERE "
                                                           "[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 "
                                                           "AND [Id] = 2"_s);
    QCOMPARE(rs.recordCount(), 1);
    // The template of CUSTOMER.NAME differs from the defaults in these settings.
    QCOMPARE(rs.text(u"Fill The Column"_s), u"B"_s);
    QCOMPARE(rs.number(u"Sort Order"_s), 7);
    QCOMPARE(rs.text(u"Constant Value"_s), u"Jones"_s);
    QCOMPARE(rs.text(u"Code Generate Data Type"_s), u"D"_s);
    // Not taken from it: the ranges, the quote character and the mark.
    QVERIFY(rs.value(u"Start Range"_s).isNull());
    QVERIFY(rs.value(u"End Range"_s).isNull());
    QVERIFY(rs.value(u"Char Output Textfile In Quotes"_s).isNull());
    QCOMPARE(rs.text(u"Status"_s), u""_s);
    QCOMPARE(rs.number(u"FK TTR Id"_s), 4);
}

void tst_RuleRecords::templateValueSourceIsCopiedWithItsConnection()
{
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    const auto before = m_fx->rowCounts();
    QCOMPARE(fCreateInsertTableRule(2, 1, 10, true), 4L);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"Database Connection"_s, 1},
                                    {u"TSO Insert Table Rule 1/1"_s, 1},
                                    {u"TSO Insert Column Rule 1/1"_s, 4},
                                    {u"Value Source 1/1"_s, 1}}));

    modKestrova::RepositoryScope repository;
    db::Database &db = repository.db();
    const db::Recordset copy = db.openRecordset(
        u"SELECT * FROM [Value Source] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 4"_s);
    const db::Recordset source = db.openRecordset(
        u"SELECT * FROM [Value Source] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 AND [FK TTR Id] = 2"_s);
    QCOMPARE(copy.recordCount(), 1);
    QCOMPARE(copy.number(u"FK TCR Id"_s), 2);
    QCOMPARE(copy.number(u"FK COL Id"_s), 2);
    QCOMPARE(copy.number(u"FK TAB Id"_s), 2);
    for (const QString &field : {u"Type"_s, u"FK CAT Id"_s, u"FK CNV Id"_s, u"Name and Path"_s, u"Sheet"_s,
                                 u"Column End Cell"_s, u"Row End Cell"_s, u"Start from Row"_s, u"End at Row"_s,
                                 u"Delimiter"_s, u"If End of File"_s, u"Code Input Datetime Edit Pattern"_s}) {
        QCOMPARE(copy.value(field), source.value(field));
    }
    QVERIFY(copy.value(u"temp Last Value"_s).isNull());
    QVERIFY(copy.value(u"temp Total Rows"_s).isNull());
    // A connection of its own, so that deleting either value source leaves the other whole.
    const long connection = static_cast<long>(copy.number(u"FK CON Id"_s));
    QCOMPARE(connection, 10L);
    QCOMPARE(m_fx->value(u"SELECT [Connection String] FROM [Database Connection] WHERE [Id] = 10"_s).toString(),
             m_fx->value(u"SELECT [Connection String] FROM [Database Connection] WHERE [Id] = 6"_s).toString());
    QCOMPARE(source.number(u"FK CON Id"_s), 6);
    QCOMPARE(source.text(u"temp Last Value"_s), u"Smith"_s);

    const db::Recordset rule = db.openRecordset(u"SELECT [Code Generate Data Type] FROM [TSO Insert Column Rule] "
                                                "WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 "
                                                "AND [Id] = 2"_s);
    QCOMPARE(rule.text(u"Code Generate Data Type"_s), u"V"_s);
}

void tst_RuleRecords::templateWithCodeVButNoValueSourceGivesNoValueSource()
{
    m_fx->execute(u"DELETE FROM [Value Source] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0"_s);
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    const auto before = m_fx->rowCounts();
    QCOMPARE(fCreateInsertTableRule(2, 1, 10, true), 4L);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"TSO Insert Table Rule 1/1"_s, 1}, {u"TSO Insert Column Rule 1/1"_s, 4}}));
    QCOMPARE(m_fx->value(u"SELECT [Code Generate Data Type] FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 AND [Id] = 2"_s)
                 .toString(),
             u"V"_s);
}

void tst_RuleRecords::columnWithoutTemplateGetsTheDefaults()
{
    // A column added to ORDERS after the default rules were made has no template.
    m_fx->execute(u"INSERT INTO [Column] ([Id], [Name], [Kestrova Data Type], [Sort Order], [FK TAB Id], "
                  "[FK DBS Id]) VALUES (5, 'SHIPPED', 'TimeStamp', 5, 2, 1)"_s);
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    QCOMPARE(fCreateInsertTableRule(2, 1, 10, true), 4L);

    modKestrova::RepositoryScope repository;
    const db::Recordset rs = repository.db().openRecordset(u"SELECT * FROM [TSO Insert Column Rule] WHERE "
                                                           "[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 "
                                                           "AND [Id] = 5"_s);
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.text(u"Code Generate Data Type"_s), u"D"_s);
    QCOMPARE(rs.text(u"Date Time Increment"_s), u"N"_s);
    QCOMPARE(rs.text(u"Generated Value Too Large"_s), u"B"_s);
    QCOMPARE(rs.number(u"Sort Order"_s), 5);
}

void tst_RuleRecords::aColumnTheServerComputesIsLeftOutByDefault_data()
{
    QTest::addColumn<long>("scenario");
    QTest::addColumn<long>("table");
    QTest::addColumn<long>("rule");
    // The default rules, and a user scenario's rule for a column added after them.
    QTest::newRow("default rule") << ScenarioFixture::SystemScenario << 3L << 3L;
    QTest::newRow("column without a template") << ScenarioFixture::InsertScenario << 2L << 4L;
}

void tst_RuleRecords::aColumnTheServerComputesIsLeftOutByDefault()
{
    QFETCH(long, scenario);
    QFETCH(long, table);
    QFETCH(long, rule);
    if (table == 3) {
        addTable(ScenarioFixture::Sales, {{u"TOTAL"_s, u"Integer"_s}});
    } else {
        m_fx->execute(u"INSERT INTO [Column] ([Id], [Name], [Kestrova Data Type], [Sort Order], [FK TAB Id], "
                      "[FK DBS Id]) VALUES (5, 'TOTAL', 'Integer', 5, 2, 1)"_s);
    }
    m_fx->execute(u"UPDATE [Column] SET [Flag Generated] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND "
                  "[Name] = 'TOTAL'"_s,
                  {n(table)});
    m_fx->makeCurrent(ScenarioFixture::Sales, scenario);
    QCOMPARE(fCreateInsertTableRule(table, 1, 10, true), rule);

    modKestrova::RepositoryScope repository;
    const db::Recordset rs = repository.db().openRecordset(
        u"SELECT c.[Flag Exclude] FROM [TSO Insert Column Rule] c JOIN [Column] k ON k.[FK DBS Id] = c.[FK DBS Id] "
        "AND k.[FK TAB Id] = c.[FK TAB Id] AND k.[Id] = c.[FK COL Id] WHERE c.[FK DBS Id] = 1 AND c.[FK TSO Id] = ? "
        "AND c.[FK TTR Id] = ? AND k.[Name] = 'TOTAL'"_s,
        {n(scenario), n(rule)});
    QCOMPARE(rs.recordCount(), 1);
    // The server refuses a value for it: the rule leaves it out unless the user includes it.
    QVERIFY(rs.flag(u"Flag Exclude"_s));
}

void tst_RuleRecords::deleteRuleTakesTheWhereClause()
{
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    const auto before = m_fx->rowCounts();
    QCOMPARE(modDTRmaintenance::fCreateDeleteTableRule(2), 3L);
    QCOMPARE(modDTRmaintenance::fCreateDeleteTableRule(1, u"WHERE CUST_ID = 'O''Neil'"_s), 4L);
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (QMap<QString, qint64>{{u"TSO Delete Table Rule 1/2"_s, 2}}));

    modKestrova::RepositoryScope repository;
    db::Recordset rs = repository.db().openRecordset(u"SELECT * FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 "
                                                     "AND [FK TSO Id] = 2 AND [Id] >= 3 ORDER BY [Id]"_s);
    QCOMPARE(rs.text(u"Where Clause"_s), u""_s);
    QVERIFY(!rs.value(u"Where Clause"_s).isNull());
    QCOMPARE(rs.number(u"Sort Order"_s), 3);
    QCOMPARE(rs.number(u"FK TAB Id"_s), 2);
    QCOMPARE(rs.text(u"Status"_s), u""_s);
    rs.moveNext();
    QCOMPARE(rs.text(u"Where Clause"_s), u"WHERE CUST_ID = 'O''Neil'"_s);
}

void tst_RuleRecords::childQuantity_data()
{
    QTest::addColumn<long>("perParentFirst");
    QTest::addColumn<long>("perParentSecond");
    QTest::addColumn<long>("parentQuantity");
    QTest::addColumn<long>("quantity");
    QTest::newRow("the larger product") << 2L << 3L << 5L << 15L;
    QTest::newRow("6 and 20") << 3L << 10L << 2L << 20L;
    QTest::newRow("every product 0") << 0L << 0L << 5L << 1L;
}

void tst_RuleRecords::childQuantity()
{
    QFETCH(long, perParentFirst);
    QFETCH(long, perParentSecond);
    QFETCH(long, parentQuantity);
    m_fx->execute(u"UPDATE [resolver TTR dependency] SET [Quantity children per parent] = ? WHERE [FK DBS Id] = 1 "
                  "AND [FK Child COL Id] = 2"_s,
                  {n(perParentFirst)});
    m_fx->execute(u"UPDATE [resolver TTR dependency] SET [Quantity children per parent] = ? WHERE [FK DBS Id] = 1 "
                  "AND [FK Child COL Id] = 4"_s,
                  {n(perParentSecond)});
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Quantity] = ? WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                  "AND [Id] = 3"_s,
                  {n(parentQuantity)});
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    QTEST(fChildQuantity(2, 1, 50), "quantity");
    // A rule that is nobody's child gets its range quantity.
    QCOMPARE(fChildQuantity(1, 1, 50), 50L);
}

void tst_RuleRecords::childQuantityWithMissingParentRuleFails()
{
    m_fx->execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 3"_s);
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    const auto error = errorOf([] { fChildQuantity(2, 1, 50); });
    QVERIFY(error);
    QCOMPARE(error->number(), 3021L);
}

void tst_RuleRecords::ruleTableNames()
{
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    QCOMPARE(fInsertRuleTableName(2), u"ORDERS"_s);
    QCOMPARE(fInsertRuleTableName(3), u"CUSTOMER"_s);
    auto error = errorOf([] { fInsertRuleTableName(9); });
    QVERIFY(error);
    QCOMPARE(error->number(), 3021L);

    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario);
    QCOMPARE(fDeleteRuleTableName(1), u"ORDERS"_s);
    QCOMPARE(fDeleteRuleTableName(2), u"CUSTOMER"_s);
    m_fx->execute(u"DELETE FROM [Table] WHERE [FK DBS Id] = 1 AND [Id] = 1"_s);
    error = errorOf([] { fDeleteRuleTableName(2); });
    QVERIFY(error);
    QCOMPARE(error->number(), 3021L);
}

QTEST_MAIN(tst_RuleRecords)
#include "tst_rulerecords.moc"
