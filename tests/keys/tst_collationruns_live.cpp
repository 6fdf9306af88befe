#include "CollationPairs.h"
#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueFileSupport.h"
#include "ValueSourceFixture.h"

#include "shell/modKestrova.h"
#include "valuesources/modValueSourceEditor.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! The share of the collations this process tries: "KESTROVA_COLLATION_SHARD" = "i/n" runs every
//! n-th row from the i-th, so that processes side by side share the runs; all of them without it.
std::pair<int, int> shard()
{
    const QStringList parts = qEnvironmentVariable("KESTROVA_COLLATION_SHARD").split(u'/');
    const int of = parts.value(1).toInt();
    return of > 0 ? std::pair{parts.value(0).toInt() - 1, of} : std::pair{0, 1};
}

//! Each share a schema of its own.
QString schemaName()
{
    return u"kestrova_collationruns"_s + QString::number(shard().first + 1);
}
const QString Table = u"w"_s;

//! The key column of pair `pair` (from 0).
QString keyColumn(qsizetype pair)
{
    return u"k"_s + QString::number(pair + 1);
}

RuleOfColumn ruleOf(const QString &column)
{
    return ruleOfColumn(column, Table);
}

void setRuleField(long rule, const QString &field, const QVariant &value, const QString &where = {},
                  const QVariantList &params = {})
{
    GenerationFixture::execute(u"update [TSO Insert Column Rule] set [%1] = ? where [FK TTR Id] = ?"_s.arg(field) +
                                   where,
                               QVariantList{value, qlonglong(rule)} + params);
}

//! The run's scenario holds only the rules given; the others are kept in a scenario of their own.
void useOnly(const QList<long> &rules)
{
    QStringList ids;
    for (const long rule : rules) {
        ids << QString::number(rule);
    }
    const QString in = u" in ("_s + ids.join(u", "_s) + u")"_s;
    GenerationFixture::execute(u"update [TSO Insert Table Rule] set [FK TSO Id] = case when [Id]"_s + in +
                               u" then 1 else 99 end"_s);
    GenerationFixture::execute(u"update [TSO Insert Column Rule] set [FK TSO Id] = case when [FK TTR Id]"_s + in +
                               u" then 1 else 99 end"_s);
}

//! Of all the rules' key columns only those named are written; the rest are left out (null,
//! which both servers hold apart).
void writeOnly(const QList<long> &rules, const QStringList &columns)
{
    QStringList marks;
    QVariantList names;
    for (const QString &column : columns) {
        marks << u"?"_s;
        names << column;
    }
    for (const long rule : rules) {
        setRuleField(rule, u"Flag Exclude"_s, 1);
        if (!columns.isEmpty()) {
            setRuleField(
                rule, u"Flag Exclude"_s, 0,
                u" and [FK COL Id] in (select [Id] from [Column] where [Name] in (%1))"_s.arg(marks.join(u", "_s)),
                names);
        }
    }
}

//! A table of unique columns of the types given (k1, k2, ...), read into a fresh definition, its
//! rule writing each column's values from a value list, as many rows as the lists hold.
void readTableOfLists(LiveSchema &schema, const QStringList &types, const QList<QStringList> &values)
{
    const QString table = schema.table(Table);
    QStringList columns;
    for (qsizetype i = 0; i < types.size(); ++i) {
        columns << keyColumn(i) + u' ' + types.at(i) + u" unique"_s;
    }
    schema.execute(
        {u"drop table if exists "_s + table, u"create table "_s + table + u" ("_s + columns.join(u", "_s) + u")"_s});
    modKestrova::OpenValuesDatabase();
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = schemaName();
    readThrough(u"A"_s, *schema.connect(), options);
    keepOnlyTables({Table});
    createRunScenario();
    db::Transaction valuesDb(*modKestrova::gValuesDB);
    db::Transaction repository(*modKestrova::gRepository);
    for (qsizetype i = 0; i < types.size(); ++i) {
        const RuleOfColumn rule = ruleOf(keyColumn(i));
        readKeyFromList(rule, rule.rule, long(i + 1), values.at(i));
        GenerationFixture::execute(
            u"update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = ?, "
            "[Quantity] = ? where [Id] = ?"_s,
            {qlonglong(values.at(i).size()), qlonglong(values.at(i).size()), qlonglong(rule.rule)});
    }
    repository.commit();
    valuesDb.commit();
}

} // namespace

//! A run that writes two texts into a unique column of each collation stores both where the
//! server keeps them apart, and where the server holds them as one is told before it starts or
//! stopped before the second row: the server's duplicate-key refusal never reaches the user.
class tst_CollationRunsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoTextsAreStoredOrStoppedAsTheServerHoldsThem_data();
    void twoTextsAreStoredOrStoppedAsTheServerHoldsThem();
    void aListIsStoredOrToldAsTheServerHoldsIt_data();
    void aListIsStoredOrToldAsTheServerHoldsIt();
    void aSecondRunReadsNoWeightsAgain();

private:
    std::map<LiveServerKind, std::unique_ptr<LiveSchema>> m_schemas;
    int m_row = 0;
};

void tst_CollationRunsLive::initTestCase()
{
    for (const LiveServerKind kind : liveServerKinds()) {
        if (!liveServer(kind).connectionString()) {
            continue;
        }
        auto schema = std::make_unique<LiveSchema>(kind, schemaName());
        if (kind == LiveServerKind::PostgreSQL) {
            collationPairs::createPostgresCollations(*schema);
        }
        m_schemas[kind] = std::move(schema);
    }
}

void tst_CollationRunsLive::cleanupTestCase()
{
    m_schemas.clear();
}

void tst_CollationRunsLive::twoTextsAreStoredOrStoppedAsTheServerHoldsThem_data()
{
    collationPairs::addCollationRows();
}

//! Each pair written as a value list of its two texts in one rule, and as a constant in each of
//! two rules: the pairs the server keeps apart in one run, each pair it holds as one in a run
//! of its own.
void tst_CollationRunsLive::twoTextsAreStoredOrStoppedAsTheServerHoldsThem()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, column);
    if (const auto [mine, of] = shard(); m_row++ % of != mine) {
        QSKIP("another process tries this collation");
    }
    KESTROVA_REQUIRE_SERVER(server);
    QElapsedTimer took;
    took.start();
    LiveSchema &schema = *m_schemas.at(server);
    const QString table = schema.table(Table);
    const QList<std::pair<QString, QString>> pairs = collationPairs::pairs();
    // A unique column of the collation for each pair.
    QStringList columns;
    for (qsizetype pair = 0; pair < pairs.size(); ++pair) {
        columns << keyColumn(pair) + u' ' + column + u" unique"_s;
    }
    schema.execute(
        {u"drop table if exists "_s + table, u"create table "_s + table + u" ("_s + columns.join(u", "_s) + u")"_s});

    // What the server answers a second insert of each pair.
    QStringList apart;
    QList<qsizetype> one;
    for (qsizetype pair = 0; pair < pairs.size(); ++pair) {
        const std::optional<bool> holdsOne = collationPairs::serverHoldsOne(schema.db(), table, pairs.at(pair).first,
                                                                            pairs.at(pair).second, keyColumn(pair));
        if (holdsOne == std::optional(false)) {
            apart << keyColumn(pair);
        } else if (holdsOne) {
            one << pair;
        }
    }

    // Each shape of rules in a scenario of its own, the run's scenario given the shape tried.
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    modKestrova::OpenValuesDatabase();
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = schemaName();
    readThrough(u"A"_s, *schema.connect(), options);
    keepOnlyTables({Table});
    createRunScenario();
    const long listed = ruleOf(keyColumn(0)).rule;
    const long fromFile = copyOfRule(listed, 1000);
    const QList<long> constants{copyOfRule(listed, 2000), copyOfRule(listed, 3000)};
    {
        db::Transaction values(*modKestrova::gValuesDB);
        db::Transaction repository(*modKestrova::gRepository);
        for (const long rule : {listed, fromFile}) {
            GenerationFixture::execute(u"update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = 2, "
                                       "[Quantity] = 2 where [Id] = ?"_s,
                                       {qlonglong(rule)});
        }
        for (qsizetype pair = 0; pair < pairs.size(); ++pair) {
            const auto &[first, second] = pairs.at(pair);
            // A value list of the two texts, in order.
            const RuleOfColumn rule = ruleOf(keyColumn(pair));
            readKeyFromList(rule, listed, long(pair + 1), {first, second});
            // A file of the two texts, read while the run runs.
            readKeyFromFile(fromFile, rule.column, rule.table,
                            fileOf(f.folder(), keyColumn(pair) + u".txt"_s, (first + u'\n' + second + u'\n').toUtf8()));
            // A constant in each of two rules of a row.
            const QVariantList ofColumn{qlonglong(rule.column)};
            for (const long constant : constants) {
                const QString value = constant == constants.first() ? first : second;
                setRuleField(constant, u"Constant Value"_s, value, u" and [FK COL Id] = ?"_s, ofColumn);
                setRuleField(constant, u"Concat Value with Id"_s, u"N"_s, u" and [FK COL Id] = ?"_s, ofColumn);
            }
        }
        for (const long constant : constants) {
            GenerationFixture::execute(u"update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = 1, "
                                       "[Quantity] = 1 where [Id] = ?"_s,
                                       {qlonglong(constant)});
        }
        repository.commit();
        values.commit();
    }

    QStringList wrong;
    int toldBefore = 0;
    int stoppedAtRow = 0;
    const QList<std::pair<QString, QList<long>>> shapes{
        {u"a value list"_s, {listed}}, {u"a file"_s, {fromFile}}, {u"two constants"_s, constants}};
    for (const auto &[shape, rules] : shapes) {
        useOnly(rules);

        // The pairs the server keeps apart: every row stored, nothing told.
        writeOnly(rules, apart);
        {
            f.ui().clearRecord();
            HeadlessRunWindow window;
            const bool ran = runIntoServer(schema.connect(), window);
            const int stored = schema.db().scalar(u"select count(*) from "_s + table).toInt();
            if (!ran || stored != 2 || !window.runErrors.isEmpty() || !f.ui().messages.isEmpty()) {
                wrong << shape + u", the pairs kept apart: stored %1 rows; "_s.arg(stored) +
                             window.runErrors.join(u' ') + f.ui().messages.value(0).text;
            }
        }

        // Each pair the server holds as one: told before the run, nothing sent, or stopped
        // before the second row, the first stored.
        for (const qsizetype pair : one) {
            schema.db().execute(u"delete from "_s + table);
            writeOnly(rules, {keyColumn(pair)});
            f.ui().clearRecord();
            HeadlessRunWindow window;
            const bool ran = runIntoServer(schema.connect(), window);
            const QString what = shape + u" "_s + pairs.at(pair).first + u" / "_s + pairs.at(pair).second + u": "_s;
            const int stored = schema.db().scalar(u"select count(*) from "_s + table).toInt();
            if (!window.runErrors.isEmpty()) {
                wrong << what + window.runErrors.join(u' ');
                continue;
            }
            if (ran || f.ui().messages.isEmpty()) {
                wrong << what + u"stored %1 rows, nothing told"_s.arg(stored);
                continue;
            }
            const QString told = f.ui().messages.constFirst().text;
            const bool stopped = told.startsWith(u"Row "_s);
            ++(stopped ? stoppedAtRow : toldBefore);
            if (!told.contains(u" key "_s + keyColumn(pair)) || stored != (stopped ? 1 : 0)) {
                wrong << what + u"stored %1 rows, told: "_s.arg(stored) + told;
            }
        }
        schema.db().execute(u"delete from "_s + table);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"\n"_s)));
    qInfo("%lld pairs apart, %lld one (%d told before the run, %d stopped at the row) in %lld ms", qint64(apart.size()),
          qint64(one.size()), toldBefore, stoppedAtRow, qint64(took.elapsed()));
}

void tst_CollationRunsLive::aListIsStoredOrToldAsTheServerHoldsIt_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("told");

    // big5's WEIGHT_STRING gives many of its characters one weight; its comparisons keep them apart.
    QTest::newRow("big5_chinese_ci, five Chinese characters")
        << u"varchar(20) character set big5 collate big5_chinese_ci"_s
        << QStringList{u"\u4e2d"_s, u"\u6587"_s, u"\u5b57"_s, u"\u4eba"_s, u"\u5927"_s} << QString() << 5
        << QStringList{};
    QTest::newRow("big5_chinese_ci, bopomofo, full width and kana")
        << u"varchar(20) character set big5 collate big5_chinese_ci"_s
        << QStringList{u"\u3105"_s, u"\u3106"_s, u"\uff21"_s, u"\uff22"_s, u"a"_s, u"\u3042"_s, u"\u3044"_s}
        << QString() << 7 << QStringList{};
    // latin1 holds no Cyrillic letter: the server refuses each value, it does not store "??".
    QTest::newRow("latin1_swedish_ci, Cyrillic letters")
        << u"varchar(20) character set latin1 collate latin1_swedish_ci"_s
        << QStringList{u"\u0416\u0416"_s, u"\u0429\u0429"_s} << QString() << 0
        << QStringList{u"does not hold the character \u0416 (U+0416): the server refuses the value"_s};
    // utf8mb3 holds nothing past U+FFFF: each value is refused, neither stored nor a repeat.
    QTest::newRow("utf8mb3_unicode_ci, characters past U+FFFF")
        << u"varchar(20) character set utf8mb3 collate utf8mb3_unicode_ci"_s
        << QStringList{u"x\U0001F600"_s, u"x\U0001F601"_s} << QString() << 0
        << QStringList{u"does not hold the character \U0001F600 (U+1F600): the server refuses the value"_s};
    // A limit on statements makes the server refuse the read of the weights: the program's own rule
    // stands in, and says why.
    QTest::newRow("a time limit refuses the read of the weights")
        << u"varchar(20) character set utf8mb4 collate utf8mb4_slovenian_ci"_s << QStringList{u"a"_s, u"A"_s}
        << u"set session max_statement_time = 0.01"_s << 0
        << QStringList{u"asking the server for the weights of utf8mb4_slovenian_ci failed: "_s,
                       u"max_statement_time"_s};
}

//! A value list into a unique column: every value stored where the server keeps them apart, and
//! where it refuses them, told what the server refuses.
void tst_CollationRunsLive::aListIsStoredOrToldAsTheServerHoldsIt()
{
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    QFETCH(QString, session);
    QFETCH(int, stored);
    QFETCH(QStringList, told);
    if (shard().first != 0) {
        QSKIP("the first process runs these");
    }
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    LiveSchema &schema = *m_schemas.at(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    readTableOfLists(schema, {column}, {values});

    std::unique_ptr<db::Database> connection = schema.connect();
    if (!session.isEmpty()) {
        connection->execute(session);
    }
    f.ui().clearRecord();
    HeadlessRunWindow window;
    const bool ran = runIntoServer(std::move(connection), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u' ')));
    const QString message = f.ui().messages.isEmpty() ? QString() : f.ui().messages.constFirst().text;
    QCOMPARE(schema.db().scalar(u"select count(*) from "_s + schema.table(Table)).toInt(), stored);
    if (told.isEmpty()) {
        QVERIFY2(ran && message.isEmpty(), qPrintable(message));
        return;
    }
    QVERIFY(!ran);
    for (const QString &part : told) {
        QVERIFY2(message.contains(part), qPrintable(message));
    }
}

//! The weights of the collations of a scenario's keys are read from the server by the first run
//! only: a second run of the scenario asks for none.
void tst_CollationRunsLive::aSecondRunReadsNoWeightsAgain()
{
    if (shard().first != 0) {
        QSKIP("the first process runs this");
    }
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    LiveSchema &schema = *m_schemas.at(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    // Collations that no other test of this process reads.
    QStringList types;
    QList<QStringList> values;
    for (const QString &collation : {u"utf8mb4_polish_ci"_s, u"utf8mb4_estonian_ci"_s, u"utf8mb4_romanian_ci"_s,
                                     u"utf8mb4_icelandic_ci"_s, u"utf8mb4_latvian_ci"_s}) {
        types << u"varchar(20) character set utf8mb4 collate "_s + collation;
        values << QStringList{u"Aa"_s, u"Bb"_s, u"Cc"_s};
    }
    readTableOfLists(schema, types, values);

    // The run window says which collation's weights it reads, each time it reads them.
    QList<qsizetype> read;
    for (int run = 0; run < 2; ++run) {
        schema.db().execute(u"delete from "_s + schema.table(Table));
        f.ui().clearRecord();
        HeadlessRunWindow window;
        QElapsedTimer took;
        took.start();
        QVERIFY(runIntoServer(schema.connect(), window));
        qInfo("run %d took %lld ms", run + 1, qint64(took.elapsed()));
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(schema.db().scalar(u"select count(*) from "_s + schema.table(Table)).toInt(), 3);
        read << window.statusTexts.filter(u"Reading the weights of collation utf8mb4_"_s).size();
    }
    QCOMPARE(read, (QList<qsizetype>{5, 0}));
}

QTEST_MAIN(tst_CollationRunsLive)
#include "tst_collationruns_live.moc"
