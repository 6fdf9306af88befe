/*
 * Live tests that put a unique key on a real MariaDB or PostgreSQL table and check that a run into
 * that server keeps the key as the server does. Each test opens a GenerationFixture, builds table
 * t in one shared schema, sets up a run scenario and its rules, and runs through a
 * HeadlessRunWindow. It then compares the stored row count and the first UI message with what the
 * row expects. The steps must come in that order: schema read, then createRunScenario, then the
 * rules, then runIntoServer, and only then the count. Three cases are covered: keys on leading
 * characters, where two values may be one; two such keys on one column; and keys on an expression,
 * a condition or a generated column, which the program names rather than judges.
 */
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

// Every test builds its tables in this one schema, so each test's DDL recreates t there rather
// than relying on what an earlier test left.
const QString Schema = u"serverkeyslive"_s;

} // namespace

//! Every key the server holds is judged as the server holds it, or named as one the server checks
//! itself: a key of a column's leading characters repeats where they are one, and a key on an
//! expression, with a condition or on a generated column is named before the run that writes it.
class tst_ServerKeysLive : public QObject
{
    Q_OBJECT

private slots:
    void aKeyOfLeadingCharactersRepeatsWhereTheyAreOne_data();
    void aKeyOfLeadingCharactersRepeatsWhereTheyAreOne();
    void twoKeysOfLeadingCharactersOnOneColumnEachHoldTheirOwn_data();
    void twoKeysOfLeadingCharactersOnOneColumnEachHoldTheirOwn();
    void aKeyTheProgramDoesNotJudgeIsNamedBeforeTheRunThatWritesIt_data();
    void aKeyTheProgramDoesNotJudgeIsNamedBeforeTheRunThatWritesIt();
};

void tst_ServerKeysLive::aKeyOfLeadingCharactersRepeatsWhereTheyAreOne_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<bool>("list"); // a value list in one rule; else a constant in each of two rules
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("one"); // the server holds the two as one key

    // With prefix 10 both values reduce to abcdefghij, so the server would reject the second
    // insert.
    QTest::newRow("a value list sharing the first 10 characters")
        << u"varchar(40)"_s << 10 << true << u"abcdefghij-first"_s << u"abcdefghij-second"_s << true;
    QTest::newRow("a value list apart in the first 10 characters")
        << u"varchar(40)"_s << 10 << true << u"abcdefghi1-same"_s << u"abcdefghi2-same"_s << false;
    // utf8mb4_general_ci compares case-insensitively, so ABCDEFGHIJ and abcdefghij are one prefix
    // even though the full values differ.
    QTest::newRow("a value list whose first 10 characters differ only in case")
        << u"varchar(40)"_s << 10 << true << u"ABCDEFGHIJ1"_s << u"abcdefghij2"_s << true;
    // The prefix counts characters, not UTF-16 units: the emoji is one character, so three
    // characters reach b versus c and the values stay apart.
    QTest::newRow("a value list whose first 3 characters hold a letter past U+FFFF")
        << u"varchar(40)"_s << 3 << true << u"a\U0001F600b1"_s << u"a\U0001F600c1"_s << false;
    QTest::newRow("two constants sharing the first 10 characters")
        << u"varchar(40)"_s << 10 << false << u"abcdefghij-first"_s << u"abcdefghij-second"_s << true;
    QTest::newRow("two constants apart in the first 10 characters")
        << u"varchar(40)"_s << 10 << false << u"abcdefghi1"_s << u"abcdefghi2"_s << false;
    // A binary column's prefix counts bytes: é and è share their first byte.
    QTest::newRow("two binary constants sharing the first 3 bytes")
        << u"varbinary(40)"_s << 3 << false << u"ab\u00e91"_s << u"ab\u00e82"_s << true;
    // Here abc and abd already differ within the 3 bytes.
    QTest::newRow("two binary constants apart in the first 3 bytes")
        << u"varbinary(40)"_s << 3 << false << u"abc1"_s << u"abd1"_s << false;
}

void tst_ServerKeysLive::aKeyOfLeadingCharactersRepeatsWhereTheyAreOne()
{
    QFETCH(QString, column);
    QFETCH(int, prefix);
    QFETCH(bool, list);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, one);
    KESTROVA_REQUIRE_MARIADB();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    modKestrova::OpenValuesDatabase();
    // Two rules of a row each need the server's numbers for id.
    const QString id = list ? u"id int primary key"_s : u"id int auto_increment primary key"_s;
    // The table's collation decides what counts as one key; id is numbered by the server only in
    // the two-rule case.
    const auto schema =
        readLiveSchema(LiveServerKind::MariaDB, Schema,
                       {u"create table %1.t ("_s + id + u", k "_s + column + u", unique key (k("_s +
                        QString::number(prefix) + u"))) character set utf8mb4 collate utf8mb4_general_ci"_s},
                       {u"t"_s});
    createRunScenario();
    // One rule of two rows whose k comes from the list, so row 1 writes first and row 2 writes
    // second.
    if (list) {
        setRunQuantity(2);
        const RuleOfColumn k = ruleOfColumn(u"k"_s, u"t"_s);
        readKeyFromList(k, k.rule, 1, {first, second});
    } else {
        // Two rules of one row each: id is left out for the server to number, and k is a constant
        // per rule (first, then second in the other rule), not joined with the row's number.
        setRunQuantity(1);
        setColumnRule(u"id"_s, u"Flag Exclude"_s, 1);
        const long other = secondRule(u"k"_s);
        setColumnRule(u"k"_s, u"Flag Exclude"_s, 0);
        setColumnRule(u"k"_s, u"Flag Exclude"_s, 0, other);
        setColumnRule(u"k"_s, u"Code Generate Data Type"_s, u"D"_s);
        setColumnRule(u"k"_s, u"Code Generate Data Type"_s, u"D"_s, other);
        setColumnRule(u"k"_s, u"Constant Value"_s, first);
        setColumnRule(u"k"_s, u"Constant Value"_s, second, other);
        setColumnRule(u"k"_s, u"Concat Value with Id"_s, u"N"_s);
        setColumnRule(u"k"_s, u"Concat Value with Id"_s, u"N"_s, other);
    }

    HeadlessRunWindow window;
    // The count is read before any check so it is known whether the run stopped or went on.
    const bool ran = runIntoServer(schema->connect(), window);
    const int stored = schema->db().scalar(u"select count(*) from "_s + schema->table(u"t"_s)).toInt();
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    // Keys held apart: no message, the run completes and both rows are stored.
    if (!one) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QVERIFY(ran);
        QCOMPARE(stored, 2);
        return;
    }
    // Told before the run, nothing sent; or stopped before the second row (of the list, or the
    // second rule's first), the first stored.
    QVERIFY(!ran);
    QVERIFY(!f.ui().messages.isEmpty());
    const QString told = f.ui().messages.constFirst().text;
    // A repeat caught during the run names the row it stops at: row 2 of the single list rule, or
    // row 1 of the second constant rule.
    const bool stopped = told.startsWith(list ? u"Row 2 "_s : u"Row 1 "_s);
    QVERIFY2(told.contains(u"key k"_s), qPrintable(told));
    // A message from the judgement before the run starts with The rule or Two rules instead of a
    // row number.
    QVERIFY2(stopped || told.startsWith(u"The rule"_s) || told.startsWith(u"Two rules"_s), qPrintable(told));
    // Stopped at the second row leaves the first row stored; told before the run sends nothing, so
    // 0 rows.
    QCOMPARE(stored, stopped ? 1 : 0);
    qInfo("%s", stopped ? "stopped before the row" : "told before the run");
}

void tst_ServerKeysLive::twoKeysOfLeadingCharactersOnOneColumnEachHoldTheirOwn_data()
{
    QTest::addColumn<int>("first");  // the prefix of the key declared first
    QTest::addColumn<int>("second"); // of the one declared after it
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("one"); // the shorter key holds the two values as one

    // abcde-1 and abcde-2 share five characters, so the k(5) key holds them as one whichever key
    // is declared first, while k(10) holds them apart.
    QTest::newRow("k(10) beside k(5), sharing the first 5 characters")
        << 10 << 5 << QByteArray("abcde-1\nabcde-2\n") << true;
    QTest::newRow("k(5) beside k(10), sharing the first 5 characters")
        << 5 << 10 << QByteArray("abcde-1\nabcde-2\n") << true;
    // The fifth character differs (1 versus 2), so both keys hold the values apart and both rows
    // are stored.
    QTest::newRow("k(10) beside k(5), apart in the first 5 characters")
        << 10 << 5 << QByteArray("abcd1-x\nabcd2-x\n") << false;
}

void tst_ServerKeysLive::twoKeysOfLeadingCharactersOnOneColumnEachHoldTheirOwn()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QByteArray, file);
    QFETCH(bool, one);
    KESTROVA_REQUIRE_MARIADB();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(LiveServerKind::MariaDB, Schema,
                                       {u"create table %1.t (id int primary key, k varchar(40), unique key k_a (k("_s +
                                        QString::number(first) + u")), unique key k_b (k("_s + QString::number(second) +
                                        u"))) character set utf8mb4 collate utf8mb4_general_ci"_s},
                                       {u"t"_s});
    createRunScenario();
    setRunQuantity(2);
    // Read while the run runs: only the guard sees the values.
    const RuleOfColumn k = ruleOfColumn(u"k"_s, u"t"_s);
    readKeyFromFile(k.rule, k.column, k.table, fileOf(f.folder(), u"keys.txt"_s, file));

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema->connect(), window);
    const int stored = schema->db().scalar(u"select count(*) from "_s + schema->table(u"t"_s)).toInt();
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (!one) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QVERIFY(ran);
        QCOMPARE(stored, 2);
        return;
    }
    // The values come from a file read during the run, so nothing can be told beforehand; the
    // guard has to stop the run at the second row.
    QVERIFY(!ran);
    QVERIFY(!f.ui().messages.isEmpty());
    const QString told = f.ui().messages.constFirst().text;
    QVERIFY2(told.startsWith(u"Row 2 "_s) && told.contains(u"key k"_s), qPrintable(told));
    // The message must be the program's own, not the server's duplicate-entry error, which shows
    // the second row was never sent.
    QVERIFY2(!told.contains(u"Duplicate entry"_s), qPrintable(told));
    // Only the first row reaches the server.
    QCOMPARE(stored, 1);
}

void tst_ServerKeysLive::aKeyTheProgramDoesNotJudgeIsNamedBeforeTheRunThatWritesIt_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<QString>("written"); // the column the run writes beside id; empty: none
    QTest::addColumn<QString>("named");   // the line that names the key; empty: none
    QTest::addColumn<QString>("read");    // what the end of the read names

    // PostgreSQL shows the stored expression with its cast, so the messages below name
    // lower(k::text) and not lower(k).
    const QString people = u"create table %1.t (id int primary key, k varchar(40))"_s;
    QTest::newRow("PostgreSQL: lower(email), written")
        << LiveServerKind::PostgreSQL << QStringList{people, u"create unique index t_lower on %1.t (lower(k))"_s}
        << u"k"_s
        << u"Table t, key t_lower: the server checks this key itself; the program does not weigh the expression "
           "lower(k::text)."_s
        << u"Table t, key t_lower: the expression lower(k::text)"_s;
    // With k excluded nothing is written that the key could hold, so the run says nothing, but the
    // schema read still lists the key.
    QTest::newRow("PostgreSQL: lower(email), left out")
        << LiveServerKind::PostgreSQL << QStringList{people, u"create unique index t_lower on %1.t (lower(k))"_s}
        << QString() << QString() << u"Table t, key t_lower: the expression lower(k::text)"_s;
    QTest::newRow("PostgreSQL: a partial index")
        << LiveServerKind::PostgreSQL
        << QStringList{people, u"create unique index t_partial on %1.t (k) where id > 0"_s} << u"k"_s
        << u"Table t, key t_partial: the server checks this key itself; the program does not weigh the condition "
           "id > 0."_s
        << u"Table t, key t_partial: the condition id > 0"_s;
    // v is computed by the server from k, so writing k feeds a key the program cannot weigh.
    QTest::newRow("MariaDB: a key of a virtual column")
        << LiveServerKind::MariaDB
        << QStringList{u"create table %1.t (id int primary key, k varchar(40), v varchar(40) as (lower(k)) virtual, "
                       "unique key t_v (v))"_s}
        << u"k"_s
        << u"Table t, key t_v: the server checks this key itself; the program does not weigh the generated column "
           "v."_s
        << u"Table t, key t_v: the generated column v"_s;
}

void tst_ServerKeysLive::aKeyTheProgramDoesNotJudgeIsNamedBeforeTheRunThatWritesIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QStringList, ddl);
    QFETCH(QString, written);
    QFETCH(QString, named);
    QFETCH(QString, read);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    // The schema is built directly here, with no readLiveSchema, because the test reads it itself
    // through readSchemaADO below.
    LiveSchema schema(server, Schema);
    schema.execute(ddl);
    // Read as the user reads it: the end of the read names the key.
    modDatabaseMaintenance::SchemaReadOptions options;
    // The read is limited to the test schema, so tables owned elsewhere do not appear in the
    // repository.
    options.ownerFilter = Schema;
    options.odbc = true;
    modDatabaseMaintenance::DroppedKeyColumns dropped;
    modKestrova::OpenRepository();
    // The read fills the repository and collects into dropped the keys it cannot express as plain
    // columns; fDroppedKeyColumnsText turns them into the closing text the user sees.
    modDatabaseMaintenance::readSchemaADO(*schema.connect(), *modKestrova::gRepository, 1, options, &dropped);
    const QString atRead = modDatabaseMaintenance::fDroppedKeyColumnsText(dropped);
    QVERIFY2(atRead.contains(read), qPrintable(atRead));
    // The scenario must be built from t alone; any other table read from the schema is dropped
    // first.
    keepOnlyTables({u"t"_s});
    createRunScenario();
    setRunQuantity(2);
    // An empty written column means k is excluded, so id is the only column the run writes.
    if (written.isEmpty()) {
        setColumnRule(u"k"_s, u"Flag Exclude"_s, 1);
    }

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema.connect(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    // A key the program does not judge never stops the run: both rows reach the server, which
    // checks the key itself.
    QVERIFY(ran);
    QCOMPARE(schema.db().scalar(u"select count(*) from "_s + schema.table(u"t"_s)).toInt(), 2);
    if (named.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        return;
    }
    // Exactly one message is expected, the one that names the key before the run, and no row-level
    // stop.
    QCOMPARE(f.ui().messages.size(), 1);
    const QString told = f.ui().messages.constFirst().text;
    QVERIFY2(told.contains(named), qPrintable(told));
}

QTEST_MAIN(tst_ServerKeysLive)
#include "tst_serverkeys_live.moc"
