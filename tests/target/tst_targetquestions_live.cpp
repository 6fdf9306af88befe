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

//! A PostgreSQL database of the test's own, where a login of its own may not read one catalogue
//! table: the grant is taken from PUBLIC inside that database only, so that the tests beside it
//! read their catalogue as before. Database and login are dropped at the end.
class LoginWithoutCatalogue
{
public:
    explicit LoginWithoutCatalogue(const QString &catalogue)
    {
        dropAll();
        m_admin->execute(u"create database "_s + Name);
        m_admin->execute(u"create role "_s + Name + u" login password '"_s + Password + u"'"_s);
        m_owner = db::Database::openOdbc(
            connectionString(qEnvironmentVariable("KESTROVA_PG_USER"), qEnvironmentVariable("KESTROVA_PG_PASSWORD")));
        m_owner->execute(u"revoke select on pg_catalog."_s + catalogue + u" from public"_s);
        m_owner->execute(u"create schema "_s + Name + u" authorization "_s + Name);
    }
    ~LoginWithoutCatalogue()
    {
        m_owner.reset();
        dropAll();
    }
    LoginWithoutCatalogue(const LoginWithoutCatalogue &) = delete;
    LoginWithoutCatalogue &operator=(const LoginWithoutCatalogue &) = delete;

    //! The server's owner, who reads every catalogue table.
    db::Database &owner() { return *m_owner; }
    //! A connection of the login that may not read the catalogue table.
    std::unique_ptr<db::Database> login() const { return db::Database::openOdbc(connectionString(Name, Password)); }

    static inline const QString Name = u"kestrova_nocatalogue"_s;

private:
    static inline const QString Password = u"nocatalogue"_s;

    static QString connectionString(const QString &user, const QString &password)
    {
        return u"Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;"_s.arg(
            qEnvironmentVariable("KESTROVA_PG_HOST"), qEnvironmentVariable("KESTROVA_PG_PORT"), Name, user, password);
    }
    void dropAll()
    {
        m_admin->execute(u"drop database if exists "_s + Name + u" with (force)"_s);
        m_admin->execute(u"drop role if exists "_s + Name);
    }

    std::unique_ptr<db::Database> m_admin = liveServer(LiveServerKind::PostgreSQL).open();
    std::unique_ptr<db::Database> m_owner;
};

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
    void aCatalogueTheLoginMayNotReadIsSaid_data();
    void aCatalogueTheLoginMayNotReadIsSaid();
    void aSessionTheServerEndedSaysTheSqlModeWasNotRead();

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

void tst_TargetQuestionsLive::aCatalogueTheLoginMayNotReadIsSaid_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("said");  // the run window's line of the question that failed
    QTest::addColumn<QString>("named"); // the key the check before the run names; empty: none

    const QString table = LoginWithoutCatalogue::Name + u".w"_s;
    QTest::newRow("the casts: the types a number does not reach")
        << u"pg_cast"_s << u"Asking the server for the types of the columns of table "_s + table + u" failed: "_s
        << QString();
    QTest::newRow("the collations: how the key's texts are weighed")
        << u"pg_collation"_s << u"Asking the server for the collation C.UTF-8 failed: "_s
        << u"Table w, key w_k_key: the server checks this key itself; the program does not weigh texts of column k "
           "under collation C.UTF-8, since asking the server for the collation C.UTF-8 failed: "_s;
}

//! A login that may not read a catalogue table the run asks: the run goes on, its rows stored,
//! and the question that failed is said in the run window with the server's words; a key whose
//! collation was not answered for is named before the run as the server's to check.
void tst_TargetQuestionsLive::aCatalogueTheLoginMayNotReadIsSaid()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, said);
    QFETCH(QString, named);
    KESTROVA_REQUIRE_SERVER(LiveServerKind::PostgreSQL);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LoginWithoutCatalogue server(catalogue);
    server.owner().execute(u"create table "_s + LoginWithoutCatalogue::Name +
                           u".w (id integer primary key, k varchar(20) unique)"_s);
    server.owner().execute(u"alter table "_s + LoginWithoutCatalogue::Name + u".w owner to "_s +
                           LoginWithoutCatalogue::Name);
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = LoginWithoutCatalogue::Name;
    readThrough(u"A"_s, server.owner(), options);
    keepOnlyTables({u"w"_s});
    createRunScenario();
    setRunQuantity(2);

    f.ui().clearRecord();
    HeadlessRunWindow window;
    const bool ran = runIntoServer(server.login(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u' ')));
    QVERIFY(ran);
    QCOMPARE(server.owner().scalar(u"select count(*) from "_s + LoginWithoutCatalogue::Name + u".w"_s).toInt(), 2);
    const QString notAnswered = window.notAnswered.join(u'\n');
    QVERIFY2(notAnswered.contains(said) && notAnswered.contains(u"permission denied for table "_s + catalogue),
             qPrintable(notAnswered));
    if (named.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        return;
    }
    QCOMPARE(f.ui().messages.size(), 1);
    QVERIFY2(f.ui().messages.constFirst().text.contains(named), qPrintable(f.ui().messages.constFirst().text));
}

//! The run's session ended by the server before the run (its wait_timeout passed while the user
//! set the run up): the SQL mode the judgement needs is not read, and the run window says so with
//! the server's words before the run stops at its first row.
void tst_TargetQuestionsLive::aSessionTheServerEndedSaysTheSqlModeWasNotRead()
{
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    readKeyOfList(*m_schema, u"varchar(20)"_s, {u"a"_s, u"b"_s});

    std::unique_ptr<db::Database> connection = m_schema->connect();
    connection->execute(u"set session wait_timeout = 1"_s);
    QThread::sleep(3);
    f.ui().clearRecord();
    HeadlessRunWindow window;
    QVERIFY(!runIntoServer(std::move(connection), window));
    QCOMPARE(m_schema->db().scalar(u"select count(*) from "_s + m_schema->table(Table)).toInt(), 0);
    const QString notAnswered = window.notAnswered.join(u'\n');
    QVERIFY2(notAnswered.contains(u"Asking the server for the session's SQL mode failed: "_s), qPrintable(notAnswered));
}

QTEST_GUILESS_MAIN(tst_TargetQuestionsLive)
#include "tst_targetquestions_live.moc"
