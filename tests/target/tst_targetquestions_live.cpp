#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueFileSupport.h"
#include "ValueSourceFixture.h"

#include "shell/modKestrova.h"
#include "valuesources/modValueSourceEditor.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kestrova_targetquestions"_s;
const QString Table = u"w"_s;

//! A table of one unique column k of the type given, read into a fresh definition, its rule
//! writing the values of a value list in turn, as many rows as the list holds.
void readKeyOfList(LiveSchema &schema, const QString &type, const QStringList &values)
{
    const QString table = schema.table(Table);
    schema.execute({u"drop table if exists "_s + table, u"create table "_s + table + u" (k "_s + type + u" unique)"_s});
    modKestrova::OpenValuesDatabase();
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    readThrough(u"A"_s, *schema.connect(), options);
    keepOnlyTables({Table});
    createRunScenario();
    db::Transaction valuesDb(*modKestrova::gValuesDB);
    db::Transaction repository(*modKestrova::gRepository);
    const RuleOfColumn rule = ruleOfColumn(u"k"_s, Table);
    readKeyFromList(rule, rule.rule, 1, values);
    GenerationFixture::execute(
        u"update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = ?, [Quantity] = ? where [Id] = ?"_s,
        {qlonglong(values.size()), qlonglong(values.size()), qlonglong(rule.rule)});
    repository.commit();
    valuesDb.commit();
}

//! The selects the connection's session has sent so far.
qint64 selectsSent(db::Database &connection)
{
    const db::Recordset rs = connection.openRecordset(u"show session status like 'Com_select'"_s);
    return rs.value(1).toLongLong();
}

//! Runs the scenario into the connection as runIntoServer does, telling the selects the run sent
//! on it.
bool runCountingSelects(std::unique_ptr<db::Database> connection, HeadlessRunWindow &window, qint64 &selects)
{
    const qint64 before = selectsSent(*connection);
    modKestrova::gADOConnection = std::move(connection);
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    selects = selectsSent(*modKestrova::gADOConnection) - before;
    modKestrova::gADOConnection.reset();
    return ran;
}

} // namespace

//! What a run asks the target, and what it does where the target does not answer: verdicts rest
//! on the server's own answers, asked few at a time.
class tst_TargetQuestionsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aKeyIsJudgedByTheServerWhereItsWeightsCannotBeRead_data();
    void aKeyIsJudgedByTheServerWhereItsWeightsCannotBeRead();
    void aKeyWhoseTextsTheServerDoesNotWeighIsTheServersToCheck_data();
    void aKeyWhoseTextsTheServerDoesNotWeighIsTheServersToCheck();
    void textsTheServerWeighsWholeAreAskedTogether();

private:
    std::unique_ptr<LiveSchema> m_schema;
};

void tst_TargetQuestionsLive::initTestCase()
{
    if (liveServer(LiveServerKind::MariaDB).connectionString()) {
        m_schema = std::make_unique<LiveSchema>(LiveServerKind::MariaDB, Schema);
    }
}

void tst_TargetQuestionsLive::cleanupTestCase()
{
    m_schema.reset();
}

void tst_TargetQuestionsLive::aKeyIsJudgedByTheServerWhereItsWeightsCannotBeRead_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("told");

    // latin1_swedish_ci holds Å as a letter of its own, after Z, and ü as y.
    QTest::newRow("apart to the server") << QStringList{u"\u00c5sa"_s, u"Asa"_s} << 2 << QString();
    QTest::newRow("one to the server") << QStringList{u"M\u00fcller"_s, u"Myller"_s} << 0 << u"Myller"_s;
}

//! The run's session refuses a statement past 20 ms, below the read of the collation's weights:
//! each text of the key is weighed by the server itself, never by another collation's rule, and
//! the failed read is said.
void tst_TargetQuestionsLive::aKeyIsJudgedByTheServerWhereItsWeightsCannotBeRead()
{
    QFETCH(QStringList, values);
    QFETCH(int, stored);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    readKeyOfList(*m_schema, u"varchar(20) character set latin1 collate latin1_swedish_ci"_s, values);

    std::unique_ptr<db::Database> connection = m_schema->connect();
    connection->execute(u"set session max_statement_time = 0.02"_s);
    f.ui().clearRecord();
    HeadlessRunWindow window;
    const bool ran = runIntoServer(std::move(connection), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u' ')));
    const QString message = f.ui().messages.isEmpty() ? QString() : f.ui().messages.constFirst().text;
    QCOMPARE(m_schema->db().scalar(u"select count(*) from "_s + m_schema->table(Table)).toInt(), stored);
    QVERIFY2(window.notAnswered.join(u' ').contains(u"the weights of latin1_swedish_ci failed"_s),
             qPrintable(window.notAnswered.join(u' ')));
    if (told.isEmpty()) {
        QVERIFY2(ran && message.isEmpty(), qPrintable(message));
        return;
    }
    QVERIFY(!ran);
    QVERIFY2(message.contains(told) && !message.contains(u"Duplicate entry"_s), qPrintable(message));
}

void tst_TargetQuestionsLive::aKeyWhoseTextsTheServerDoesNotWeighIsTheServersToCheck_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("one"); // the server holds the two as one key

    // latin1_swedish_ci holds Å as a letter of its own and ü as y; the Unicode collation holds
    // both as their base letters.
    const QString latin1 = u"latin1_swedish_ci"_s;
    const QString unicode = u"utf8mb4_unicode_ci"_s;
    QTest::newRow("latin1_swedish_ci, apart to the server") << latin1 << QStringList{u"\u00c5sa"_s, u"Asa"_s} << false;
    QTest::newRow("latin1_swedish_ci, one to the server")
        << latin1 << QStringList{u"M\u00fcller"_s, u"Myller"_s} << true;
    QTest::newRow("utf8mb4_unicode_ci, one to the server") << unicode << QStringList{u"\u00c5sa"_s, u"Asa"_s} << true;
    QTest::newRow("utf8mb4_unicode_ci, apart to the server")
        << unicode << QStringList{u"M\u00fcller"_s, u"Myller"_s} << false;
}

//! The run's session refuses a select that would examine more than one row (max_join_size), as
//! a server set to refuse big selects does: the rows themselves and one-row asks still go, but
//! the read of the collation's weights (a join of every character) and the ask of the key's texts
//! weighed whole (a derived table of them) are refused. No other collation's rule stands in: the
//! key is named before the run as the server's to check, with the failed ask, and a row the
//! server refuses by it is told as that key's.
void tst_TargetQuestionsLive::aKeyWhoseTextsTheServerDoesNotWeighIsTheServersToCheck()
{
    QFETCH(QString, collation);
    QFETCH(QStringList, values);
    QFETCH(bool, one);
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    readKeyOfList(*m_schema,
                  u"varchar(20) character set "_s + collation.section(u'_', 0, 0) + u" collate "_s + collation, values);

    std::unique_ptr<db::Database> connection = m_schema->connect();
    connection->execute(u"set session max_join_size = 1"_s);
    f.ui().clearRecord();
    HeadlessRunWindow window;
    const bool ran = runIntoServer(std::move(connection), window);
    // The server's words follow the driver's marks.
    const QString failed =
        u"since asking the server for the weights of texts under collation "_s + collation + u" failed: [ma-"_s;
    const QString refusal = u"The SELECT would examine more than MAX_JOIN_SIZE rows"_s;
    QVERIFY(!f.ui().messages.isEmpty());
    const QString named = f.ui().messages.constFirst().text;
    QVERIFY2(named.contains(u"Table w, key k: the server checks this key itself; the program does not weigh texts of "
                            "column k under collation "_s +
                            collation + u", "_s + failed) &&
                 named.contains(refusal),
             qPrintable(named));
    const int stored = m_schema->db().scalar(u"select count(*) from "_s + m_schema->table(Table)).toInt();
    if (!one) {
        QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u' ')));
        QVERIFY(ran);
        QCOMPARE(stored, 2);
        return;
    }
    QVERIFY(!ran);
    QCOMPARE(stored, 1);
    QCOMPARE(window.runErrors.size(), 1);
    const QString refused = window.runErrors.constFirst();
    QVERIFY2(refused.contains(
                 u"Key k of table w: the server checks this key itself; the program could not judge it, "_s + failed) &&
                 refused.contains(refusal),
             qPrintable(refused));
}

//! Two thousand texts, each with a combining mark, into a uca1400 key: every one stored, their
//! weights asked of the server many in one select.
void tst_TargetQuestionsLive::textsTheServerWeighsWholeAreAskedTogether()
{
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    QStringList values;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        values << u"a\u0301"_s + QString::number(i);
    }
    readKeyOfList(*m_schema, u"varchar(20) character set utf8mb4 collate utf8mb4_uca1400_ai_ci"_s, values);

    f.ui().clearRecord();
    HeadlessRunWindow window;
    qint64 selects = 0;
    const bool ran = runCountingSelects(m_schema->connect(), window, selects);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u' ')));
    QVERIFY(ran);
    QCOMPARE(m_schema->db().scalar(u"select count(*) from "_s + m_schema->table(Table)).toInt(), count);
    qInfo("%lld selects for %d texts", selects, count);
    QVERIFY2(selects <= count / 20, qPrintable(QString::number(selects)));
}

QTEST_GUILESS_MAIN(tst_TargetQuestionsLive)
#include "tst_targetquestions_live.moc"
