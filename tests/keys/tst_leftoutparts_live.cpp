#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueFileSupport.h"

#include "platform/Errors.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"leftoutpartslive"_s;

//! A key part as each server spells it: a column it numbers itself, and one that holds an address.
QString numberedColumn(LiveServerKind kind)
{
    return kind == LiveServerKind::PostgreSQL ? u"serial"_s : u"integer auto_increment"_s;
}

QString addressColumn(LiveServerKind kind)
{
    return kind == LiveServerKind::PostgreSQL ? u"inet"_s : u"varchar(40)"_s;
}

//! A column of the server's own type that the definition reads as a Blob, which the default rules
//! leave out.
QString binaryColumn(LiveServerKind kind, bool address = false)
{
    if (kind == LiveServerKind::PostgreSQL) {
        return address ? u"inet"_s : u"bytea"_s;
    }
    return u"varbinary(16)"_s;
}

//! The lines of a delimited file, less its two comment lines.
QStringList rowLines(const QString &text)
{
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(2);
}

//! How a run into the server ended.
struct RunEnd {
    bool ran = false;
    QString message; //!< the first one said; empty where none was
    int stored = 0;  //!< the rows table t holds after it
};

//! Runs the scenario into the server and checks what every such run must: no error of the run;
//! with `told` empty, nothing said, the run through and `rows` rows stored; else the run stopped,
//! its first message beginning with `told`. What the table holds then is the caller's to check.
void runAndCheck(LiveSchema &schema, GenerationFixture &f, const QString &told, int rows, RunEnd &end)
{
    HeadlessRunWindow window;
    end.ran = runIntoServer(schema.connect(), window);
    end.stored = schema.db().scalar(u"select count(*) from "_s + schema.table(u"t"_s)).toInt();
    end.message = f.ui().messages.isEmpty() ? QString() : f.ui().messages.constFirst().text;
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (told.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(end.message));
        QVERIFY(end.ran);
        QCOMPARE(end.stored, rows);
        return;
    }
    QVERIFY(!end.ran);
    QVERIFY(!f.ui().messages.isEmpty());
    QVERIFY2(end.message.startsWith(told), qPrintable(end.message));
}

} // namespace

//! A key part that the run leaves out is what the server fills it with: a null, which the server
//! holds apart; a default, the same in every row; the server's numbers, which meet the numbers
//! another rule writes. The judgement before the run and the server agree.
class tst_LeftOutPartsLive : public QObject
{
    Q_OBJECT

private slots:
    void aLeftOutPartIsWhatTheServerFillsItWith_data();
    void aLeftOutPartIsWhatTheServerFillsItWith();
    void aKeyWhoseNullsAreOneValueRepeatsWithThem_data();
    void aKeyWhoseNullsAreOneValueRepeatsWithThem();
    void applyTellsANullPartOnlyWhereEveryTargetRepeatsIt_data();
    void applyTellsANullPartOnlyWhereEveryTargetRepeatsIt();
    void aKeyColumnLeftOutThatTakesNoNullRepeatsNothing_data();
    void aKeyColumnLeftOutThatTakesNoNullRepeatsNothing();
    void theServersNumbersStartWhereItsNumberingStands_data();
    void theServersNumbersStartWhereItsNumberingStands();
    void aSequenceThatCyclesGivesOnlyItsOwnNumbers_data();
    void aSequenceThatCyclesGivesOnlyItsOwnNumbers();
    void aPartLeftToItsDefaultMeetsTheValuesWrittenBesideIt_data();
    void aPartLeftToItsDefaultMeetsTheValuesWrittenBesideIt();
    void aConstantDefaultOfEveryTypeIsComparedBeforeTheRun_data();
    void aConstantDefaultOfEveryTypeIsComparedBeforeTheRun();
    void aConstantInAOneColumnBlobKeyIsToldBeforeTheRun_data();
    void aConstantInAOneColumnBlobKeyIsToldBeforeTheRun();
};

void tst_LeftOutPartsLive::aLeftOutPartIsWhatTheServerFillsItWith_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told"); // how the message before the run begins; empty: every row stored
    forEachLiveServer([](auto row) {
        // a from 1-5 over 10 rows: b, left out, is null, and the server stores all 10.
        row("a nullable part left out") << u"null"_s << QString();
        row("every part left to its default")
            << u"default"_s
            << u"The rule for table t makes 10 rows, but it leaves every column of its key a and b out"_s;
        row("a server-numbered key left out in one rule and written 1-5 in another")
            << u"numbered"_s << u"Two rules for table t make its key id"_s;
        // A unique (rule_id, gw_id) beside the primary key is a key of its own: the id that
        // differs in every row does not keep it apart.
        row("a unique key beside the primary key, from 1-5 in both columns")
            << u"unique"_s << u"The rule for table t makes 10 rows, but its key rule_id, gw_id"_s;
        row("a unique key beside the primary key, kept apart by its ranges") << u"unique apart"_s << QString();
        row("a server-numbered key left out in one rule and written 101-105 in another")
            << u"numbered apart"_s << QString();
    });
}

void tst_LeftOutPartsLive::aLeftOutPartIsWhatTheServerFillsItWith()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, kind);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const bool numbered = kind.startsWith(u"numbered"_s);
    QString ddl;
    if (numbered) {
        ddl = u"create table %1.t (id "_s + numberedColumn(server) + u" primary key, v integer)"_s;
    } else if (kind.startsWith(u"unique"_s)) {
        ddl = u"create table %1.t (id "_s + numberedColumn(server) +
              u" primary key, rule_id integer, gw_id integer, v integer, unique (rule_id, gw_id))"_s;
    } else if (kind == u"null"_s) {
        ddl = u"create table %1.t (a integer not null, b "_s + addressColumn(server) + u", v integer, unique (a, b))"_s;
    } else {
        ddl = u"create table %1.t (a integer not null default 1, b integer default 2, v integer, unique (a, b))"_s;
    }
    const auto schema = readLiveSchema(server, Schema, {ddl}, {u"t"_s});
    createRunScenario();
    // Two rules of 5 rows, or one of 10.
    const int rows = 10;
    setRunQuantity(numbered ? rows / 2 : rows);
    if (numbered) {
        // The first rule leaves id to the server; the second writes it.
        setColumnRule(u"id"_s, u"Flag Exclude"_s, 1);
        const long second = secondRule(u"v"_s);
        setColumnRule(u"id"_s, u"Flag Exclude"_s, 0, second);
        if (kind == u"numbered apart"_s) {
            setColumnRule(u"id"_s, u"Start Range"_s, 101, second);
            setColumnRule(u"id"_s, u"End Range"_s, 105, second);
        }
    } else if (kind.startsWith(u"unique"_s)) {
        // rule_id takes 1-5 (or the row number 1-10), gw_id 1-5: the same number in a row.
        setColumnRule(u"id"_s, u"Flag Exclude"_s, 1);
        if (kind == u"unique"_s) {
            setColumnRule(u"rule_id"_s, u"Start Range"_s, 1);
            setColumnRule(u"rule_id"_s, u"End Range"_s, 5);
        }
        setColumnRule(u"gw_id"_s, u"Start Range"_s, 1);
        setColumnRule(u"gw_id"_s, u"End Range"_s, 5);
    } else {
        setColumnRule(u"a"_s, u"Start Range"_s, 1);
        setColumnRule(u"a"_s, u"End Range"_s, 5);
        setColumnRule(u"b"_s, u"Flag Exclude"_s, 1);
        if (kind == u"default"_s) {
            setColumnRule(u"a"_s, u"Flag Exclude"_s, 1);
        }
    }

    RunEnd end;
    runAndCheck(*schema, f, told, rows, end);
    if (QTest::currentTestFailed() || told.isEmpty()) {
        return;
    }
    // Told before the run: nothing was sent.
    QCOMPARE(end.stored, 0);
}

void tst_LeftOutPartsLive::aKeyWhoseNullsAreOneValueRepeatsWithThem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("twoRules");
    QTest::addColumn<QString>("told"); // how the message before the run begins; empty: every row stored
    // a from 1-5 over 10 rows, in one rule or in two of 5, and b left out: null in every row. The
    // message names what the rules write of the key.
    QTest::newRow("nulls not distinct, one rule")
        << u"unique nulls not distinct (a, b)"_s << false
        << u"The rule for table t makes 10 rows, but its key a takes its values from the range 1-5"_s;
    QTest::newRow("nulls not distinct, two rules") << u"unique nulls not distinct (a, b)"_s << true
                                                   << u"Two rules for table t make its key a, one from the range 1-5"_s;
    QTest::newRow("nulls distinct, one rule") << u"unique (a, b)"_s << false << QString();
    QTest::newRow("nulls distinct, two rules") << u"unique nulls distinct (a, b)"_s << true << QString();
}

void tst_LeftOutPartsLive::aKeyWhoseNullsAreOneValueRepeatsWithThem()
{
    QFETCH(QString, key);
    QFETCH(bool, twoRules);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_PG();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema =
        readLiveSchema(LiveServerKind::PostgreSQL, Schema,
                       {u"create table %1.t (a integer not null, b integer, v integer, "_s + key + u")"_s}, {u"t"_s});
    createRunScenario();
    const int rows = 10;
    setRunQuantity(twoRules ? rows / 2 : rows);
    setColumnRule(u"a"_s, u"Start Range"_s, 1);
    setColumnRule(u"a"_s, u"End Range"_s, 5);
    setColumnRule(u"b"_s, u"Flag Exclude"_s, 1);
    if (twoRules) {
        secondRule(u"v"_s);
    }

    RunEnd end;
    runAndCheck(*schema, f, told, rows, end);
    if (QTest::currentTestFailed()) {
        return;
    }
    if (!told.isEmpty()) {
        QCOMPARE(end.stored, 0);
    }
    const QString table = schema->table(u"t"_s);
    // The server's own verdict on the same values: a row of a and a null, twice.
    bool refused = false;
    try {
        schema->db().execute(u"insert into "_s + table + u" (a) values (1), (1)"_s);
    } catch (const DbError &) {
        refused = true;
    }
    QCOMPARE(refused, !told.isEmpty());
}

void tst_LeftOutPartsLive::applyTellsANullPartOnlyWhereEveryTargetRepeatsIt_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("format"); // of the run made before Apply
    QTest::addColumn<bool>("toldAtStart");
    // uuid, nullable and unique, is left out by the default rules: null in every row. A run's start
    // knows its format, and tells the key where that format's server holds the nulls as one value
    // (Oracle keeps a key wholly null apart); the formats of the run window and the delimited file.
    const QList<std::pair<QString, bool>> formats{{u"DB2 Universal Database"_s, true},
                                                  {u"Jet"_s, false},
                                                  {u"NonStop SQL"_s, true},
                                                  {u"NonStop SQL (with define)"_s, true},
                                                  {u"MS/SQL Server"_s, true},
                                                  {u"Oracle"_s, false},
                                                  {u"Sybase"_s, true},
                                                  {u"Text File - Delimited"_s, false}};
    forEachLiveServer([&formats](auto row) {
        for (const auto &[format, told] : formats) {
            row(qPrintable(u"after a run in "_s + format)) << format << told;
        }
    });
}

void tst_LeftOutPartsLive::applyTellsANullPartOnlyWhereEveryTargetRepeatsIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, format);
    QFETCH(bool, toldAtStart);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(
        server, Schema,
        {u"create table %1.t (id integer primary key, uuid "_s + binaryColumn(server) + u" unique, v integer)"_s},
        {u"t"_s});
    createRunScenario();
    const int rows = 100;
    setRunQuantity(rows);

    HeadlessRunWindow script;
    const bool written = f.runToFile(format, u"t.out"_s, nullptr, &script);
    QVERIFY2(script.runErrors.isEmpty(), qPrintable(script.runErrors.join(u'\n')));
    if (toldAtStart) {
        QVERIFY(!written);
        QVERIFY(!f.ui().messages.isEmpty());
        QVERIFY2(f.ui().messages.first().text.startsWith(
                     u"The rule for table t makes 100 rows, but it leaves its key's column uuid out"_s),
                 qPrintable(f.ui().messages.first().text));
    } else {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QVERIFY(written);
    }

    // Apply in the rule editor, or in Set Foreign Keys, knows no target: the format chosen last
    // need not be the next run's, and the servers the definition was read from hold the nulls apart.
    f.ui().clearRecord();
    modKestrova::gTTRId = long(columnRuleOf(u"v"_s, u"t"_s).value(1).toLongLong());
    modParentChildDiagram::OfferWiderKeyRanges([](const keys::NarrowKey &, const QString &) {});
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));

    RunEnd end;
    runAndCheck(*schema, f, {}, rows, end);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(schema->db().scalar(u"select count(*) from "_s + schema->table(u"t"_s) + u" where uuid is null"_s).toInt(),
             rows);
}

void tst_LeftOutPartsLive::aKeyColumnLeftOutThatTakesNoNullRepeatsNothing_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<bool>("intoFile");
    // A delimited file has no field for k, whatever server it is loaded into; PostgreSQL refuses
    // a row without it. (MariaDB may give it an implicit default: there it is one value in every
    // row, as the run's start tells.)
    QTest::addColumn<bool>("leftOutByTheUser");
    QTest::newRow("PostgreSQL: into a delimited file") << LiveServerKind::PostgreSQL << true << false;
    QTest::newRow("PostgreSQL: into the database") << LiveServerKind::PostgreSQL << false << false;
    QTest::newRow("MariaDB: into a delimited file") << LiveServerKind::MariaDB << true << false;
    // A column of a type values are made for, that the user leaves out: the file has no field for
    // it either.
    QTest::newRow("PostgreSQL: an integer left out, into a delimited file")
        << LiveServerKind::PostgreSQL << true << true;
    QTest::newRow("MariaDB: an integer left out, into a delimited file") << LiveServerKind::MariaDB << true << true;
}

void tst_LeftOutPartsLive::aKeyColumnLeftOutThatTakesNoNullRepeatsNothing()
{
    QFETCH(LiveServerKind, server);
    QFETCH(bool, intoFile);
    QFETCH(bool, leftOutByTheUser);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    // k, of a type no value is made for, is left out by the default rules, and has no default: the
    // server refuses a null, and a delimited file has no field for it.
    const auto schema =
        readLiveSchema(server, Schema,
                       {u"create table %1.t (k "_s + (leftOutByTheUser ? u"integer"_s : binaryColumn(server, true)) +
                        u" primary key, v integer not null)"_s},
                       {u"t"_s});
    createRunScenario();
    if (leftOutByTheUser) {
        setColumnRule(u"k"_s, u"Flag Exclude"_s, 1);
    }
    const int rows = 10;
    setRunQuantity(rows);
    const QString takesNoNull = u"These columns take no null, and no value is made for their data type:\r\r"
                                "Table: t\rColumn: k\r\r"_s;

    HeadlessRunWindow window;
    bool ran = false;
    QString text;
    if (intoFile) {
        f.ui().answer(MsgAnswer::Yes); // generate the data anyway
        ran = f.runToFile(u"Text File - Delimited"_s, u"t.txt"_s, &text, &window);
    } else {
        f.ui().answer(MsgAnswer::No);
        ran = runIntoServer(schema->connect(), window);
    }
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (leftOutByTheUser) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    } else {
        QCOMPARE(f.ui().messages.size(), 1);
        QVERIFY2(f.ui().messages.first().text.startsWith(takesNoNull), qPrintable(f.ui().messages.first().text));
    }
    if (intoFile) {
        QVERIFY(ran);
        QCOMPARE(rowLines(text).size(), rows);
        QCOMPARE(rowLines(text).constFirst(), u"1"_s);
        QCOMPARE(rowLines(text).constLast(), u"10"_s);
    } else {
        // Stopped by its own question before anything was sent.
        QVERIFY(!ran);
        QCOMPARE(schema->db().scalar(u"select count(*) from "_s + schema->table(u"t"_s)).toInt(), 0);
    }
}

void tst_LeftOutPartsLive::theServersNumbersStartWhereItsNumberingStands_data()
{
    QTest::addColumn<LiveServerKind>("server");
    //! "%1" the schema: the table t (id, v) and what it holds before the run.
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<int>("held");
    //! What the second rule writes into id: a range "first-last", or the values of a file; what
    //! the first writes, "first first-last", where the second leaves id to the server.
    QTest::addColumn<QString>("written");
    //! How the message begins; empty: every row stored.
    QTest::addColumn<QString>("told");
    const auto rows = [](LiveServerKind kind, const char *name, const QStringList &ddl, int held,
                         const QString &written, const QString &told) {
        QTest::addRow("%s: %s", qPrintable(liveServer(kind).name), name) << kind << ddl << held << written << told;
    };
    // Ids 1-100 already in the table, as an earlier run leaves it: the server gives 101-105.
    const QStringList pgHeld{u"create table %1.t (id serial primary key, v integer)"_s,
                             u"insert into %1.t (v) select g from generate_series(1, 100) g"_s};
    const QStringList mariaHeld{u"create table %1.t (id integer auto_increment primary key, v integer) engine=InnoDB"_s,
                                u"insert into %1.t (id, v) select seq, seq from seq_1_to_100"_s};
    const QString meets = u"Two rules for table t make its key id, one from the numbers 101-105 that the server gives "
                          "and one from the range 101-105"_s;
    for (const auto &[kind, held] :
         {std::pair{LiveServerKind::PostgreSQL, pgHeld}, {LiveServerKind::MariaDB, mariaHeld}}) {
        rows(kind, "ids 1-100 held, 101-105 written", held, 100, u"101-105"_s, meets);
        rows(kind, "ids 1-100 held, 201-205 written", held, 100, u"201-205"_s, {});
        // A value read from a file the check cannot count: the run stops before the row.
        rows(kind, "ids 1-100 held, 150 and 103 read from a file", held, 100, u"150,103"_s,
             u"Row 2 of the rule for table t would repeat its key id: an earlier row holds the same value."_s);
    }
    // The numbering moved past 100 on an empty table: 1-5 are not the server's.
    rows(LiveServerKind::PostgreSQL, "a sequence at 100, 1-5 written",
         {u"create table %1.t (id serial primary key, v integer)"_s,
          u"select setval(pg_get_serial_sequence('%1.t', 'id'), 100)"_s},
         0, u"1-5"_s, {});
    rows(LiveServerKind::MariaDB, "an auto-increment at 101, 1-5 written",
         {u"create table %1.t (id integer auto_increment primary key, v integer) engine=InnoDB auto_increment=101"_s},
         0, u"1-5"_s, {});
    // By tens from 110: 101-105 fall between the server's numbers, 106-110 meet its first.
    const QStringList byTens{u"create sequence %1.s increment by 10"_s, u"select setval('%1.s', 100)"_s,
                             u"create table %1.t (id integer default nextval('%1.s'::text) primary key, v integer)"_s};
    // The first rule writes 1-5 and the second leaves id to the server: a sequence gives 1-5
    // again, an auto-increment goes on past the values written.
    rows(LiveServerKind::PostgreSQL, "1-5 written before the sequence's numbers",
         {u"create table %1.t (id serial primary key, v integer)"_s}, 0, u"first 1-5"_s,
         u"Two rules for table t make its key id, one from the range 1-5 and one from the numbers 1-5 that the "
         "server gives"_s);
    rows(LiveServerKind::MariaDB, "1-5 written before the auto-increment's numbers",
         {u"create table %1.t (id integer auto_increment primary key, v integer) engine=InnoDB"_s}, 0, u"first 1-5"_s,
         {});
    // A MariaDB SEQUENCE as the default: one that holds no numbers in hand stands where its next
    // number is; one that does (a cache, 1000 by default) is asked for one number at the run's
    // start, and the rows take those after it.
    const QStringList mariaSequence{u"create sequence %1.s"_s,
                                    u"create table %1.t (id integer default nextval(%1.s) primary key, v integer)"_s};
    const QStringList mariaNoCache{u"create sequence %1.s nocache"_s,
                                   u"create table %1.t (id integer default nextval(%1.s) primary key, v integer)"_s};
    const QStringList mariaUsed{u"create sequence %1.s increment by 10"_s, u"select nextval(%1.s)"_s,
                                u"create table %1.t (id integer default nextval(%1.s) primary key, v integer)"_s};
    rows(LiveServerKind::MariaDB, "a sequence's numbers beside 1-5 written", mariaSequence, 0, u"1-5"_s,
         u"Two rules for table t make its key id, one from the numbers 2-6 that the server gives and one from the "
         "range 1-5"_s);
    rows(LiveServerKind::MariaDB, "a sequence without a cache beside 1-5 written", mariaNoCache, 0, u"1-5"_s,
         u"Two rules for table t make its key id, one from the numbers 1-5 that the server gives and one from the "
         "range 1-5"_s);
    rows(LiveServerKind::MariaDB, "1-5 written before a sequence's numbers", mariaSequence, 0, u"first 1-5"_s,
         u"Two rules for table t make its key id, one from the range 1-5 and one from the numbers 2-6 that the "
         "server gives"_s);
    rows(LiveServerKind::MariaDB, "a sequence's numbers, 101-105 written", mariaSequence, 0, u"101-105"_s, {});
    // Given 1 before the run and 11 at its start, by tens: the rows take 21-61.
    rows(LiveServerKind::MariaDB, "a used sequence by tens, 12-16 written", mariaUsed, 0, u"12-16"_s, {});
    rows(LiveServerKind::MariaDB, "a used sequence by tens, 17-21 written", mariaUsed, 0, u"17-21"_s,
         u"Two rules for table t make its key id, one from the numbers 21-61 by 10 that the server gives and one "
         "from the range 17-21"_s);
    rows(LiveServerKind::MariaDB, "a sequence's numbers, 150 and 3 read from a file", mariaSequence, 0, u"150,3"_s,
         u"Row 2 of the rule for table t would repeat its key id: an earlier row holds the same value."_s);
    rows(LiveServerKind::PostgreSQL, "a sequence by tens, 101-105 written", byTens, 0, u"101-105"_s, {});
    rows(LiveServerKind::PostgreSQL, "a sequence by tens, 106-110 written", byTens, 0, u"106-110"_s,
         u"Two rules for table t make its key id, one from the numbers 110-150 by 10 that the server gives and one "
         "from the range 106-110"_s);
}

void tst_LeftOutPartsLive::theServersNumbersStartWhereItsNumberingStands()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QStringList, ddl);
    QFETCH(int, held);
    QFETCH(QString, written);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(server, Schema, ddl, {u"t"_s});
    createRunScenario();
    setRunQuantity(5);
    // The first rule leaves id to the server; the second writes it; or the other way round.
    const bool writtenFirst = written.startsWith(u"first "_s);
    written.remove(u"first "_s);
    setColumnRule(u"id"_s, u"Flag Exclude"_s, writtenFirst ? 0 : 1);
    if (writtenFirst) {
        setColumnRule(u"id"_s, u"Start Range"_s, written.section(u'-', 0, 0).toLongLong());
        setColumnRule(u"id"_s, u"End Range"_s, written.section(u'-', 1, 1).toLongLong());
    }
    const long second = secondRule(u"v"_s);
    setColumnRule(u"id"_s, u"Flag Exclude"_s, writtenFirst ? 1 : 0, second);
    if (written.contains(u',')) {
        const db::Recordset id = columnRuleOf(u"id"_s, u"t"_s);
        readKeyFromFile(second, long(id.value(3).toLongLong()), long(id.value(2).toLongLong()),
                        fileOf(f.folder(), u"ids.txt"_s, written.split(u',').join(u'\n').toUtf8() + '\n'));
    } else if (!writtenFirst) {
        setColumnRule(u"id"_s, u"Start Range"_s, written.section(u'-', 0, 0).toLongLong(), second);
        setColumnRule(u"id"_s, u"End Range"_s, written.section(u'-', 1, 1).toLongLong(), second);
    }

    RunEnd end;
    runAndCheck(*schema, f, told, held + 10, end);
    if (QTest::currentTestFailed() || told.isEmpty()) {
        return;
    }
    // Told before the run, nothing was sent; stopped before the row, the first rule's rows and the
    // second's before it stay.
    const int sent = end.message.startsWith(u"Row "_s) ? 5 + end.message.section(u' ', 1, 1).toInt() - 1 : 0;
    QCOMPARE(end.stored, held + sent);
}

void tst_LeftOutPartsLive::aSequenceThatCyclesGivesOnlyItsOwnNumbers_data()
{
    QTest::addColumn<LiveServerKind>("server");
    //! "%1" the schema: the sequence s, and table t (id, v) whose id takes its next value.
    QTest::addColumn<QStringList>("ddl");
    QTest::addColumn<int>("rows");
    //! How the message begins; empty: every row stored.
    QTest::addColumn<QString>("told");
    const auto rows = [](LiveServerKind kind, const char *name, const QStringList &ddl, int rows, const QString &told) {
        QTest::addRow("%s: %s", qPrintable(liveServer(kind).name), name) << kind << ddl << rows << told;
    };
    const QString maria = u"create table %1.t (id integer default nextval(%1.s) %2, v integer%3)"_s;
    const QString pg = u"create table %1.t (id integer default nextval('%1.s') %2, v integer%3)"_s;
    const auto table = [](const QString &ddl, const QString &sequence, bool withV = false) {
        return QStringList{sequence, withV ? ddl.arg(u"%1"_s, QString(), u", primary key (id, v)"_s)
                                           : ddl.arg(u"%1"_s, u"primary key"_s, QString())};
    };
    const QString threeTold = u"The rule for table t makes 5 rows, but its key id leaves id to a sequence that "
                              "cycles, which gives only 3 different numbers before it starts again"_s;
    const QString mariaThree = u"create sequence %1.s start with 1 maxvalue 3 cycle"_s;
    rows(LiveServerKind::MariaDB, "1-3 cycling, 5 rows", table(maria, mariaThree), 5, threeTold);
    rows(LiveServerKind::MariaDB, "1-3 cycling, 3 rows", table(maria, mariaThree), 3, {});
    rows(LiveServerKind::MariaDB, "1-3 cycling without a cache, 5 rows",
         table(maria, u"create sequence %1.s start with 1 maxvalue 3 nocache cycle"_s), 5, threeTold);
    // Written beside the key's other part, the numbers that come round again make no repeat.
    rows(LiveServerKind::MariaDB, "1-3 cycling beside v written, 5 rows", table(maria, mariaThree, true), 5, {});
    // From 2 by threes to 10: 2, 5, 8, then 1, 4, 7, 10 and 1 again.
    const QString byThrees = u"create sequence %1.s start with 2 minvalue 1 maxvalue 10 increment by 3 nocache cycle"_s;
    rows(LiveServerKind::MariaDB, "2-10 by threes cycling, 7 rows", table(maria, byThrees), 7, {});
    rows(LiveServerKind::MariaDB, "2-10 by threes cycling, 8 rows", table(maria, byThrees), 8,
         u"The rule for table t makes 8 rows, but its key id leaves id to a sequence that cycles, which gives only 7 "
         "different numbers before it starts again"_s);
    const QString pgThree = u"create sequence %1.s maxvalue 3 cycle"_s;
    rows(LiveServerKind::PostgreSQL, "1-3 cycling, 5 rows", table(pg, pgThree), 5, threeTold);
    rows(LiveServerKind::PostgreSQL, "1-3 cycling, 3 rows", table(pg, pgThree), 3, {});
    rows(LiveServerKind::PostgreSQL, "1-3 cycling beside v written, 5 rows", table(pg, pgThree, true), 5, {});
    rows(LiveServerKind::PostgreSQL, "-1 to -3 cycling, 5 rows",
         table(pg, u"create sequence %1.s increment by -1 minvalue -3 maxvalue -1 cycle"_s), 5, threeTold);
}

void tst_LeftOutPartsLive::aSequenceThatCyclesGivesOnlyItsOwnNumbers()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QStringList, ddl);
    QFETCH(int, rows);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(server, Schema, ddl, {u"t"_s});
    createRunScenario();
    setRunQuantity(rows);
    setColumnRule(u"id"_s, u"Flag Exclude"_s, 1);

    RunEnd end;
    runAndCheck(*schema, f, told, rows, end);
    if (QTest::currentTestFailed() || told.isEmpty()) {
        return;
    }
    // Told before the run: nothing was sent, and no "Duplicate entry" reached the user.
    QCOMPARE(end.stored, 0);
}

void tst_LeftOutPartsLive::aPartLeftToItsDefaultMeetsTheValuesWrittenBesideIt_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("column");   // a as the table declares it
    QTest::addColumn<QString>("constant"); // what the second rule writes in a; empty: the range 1-5
    QTest::addColumn<QString>("told");     // how the message begins; empty: every row stored
    // A constant default is compared as a constant written is, before the run.
    const QString repeated = u"Two rules for table t make its key a, b, one from the default "_s;
    forEachLiveServer([&repeated](auto row) {
        // The first rule leaves a to its default, the second writes it; both write b 1-5.
        row("a constant default among the values written")
            << u"integer not null default 1"_s << QString()
            << repeated + u"1 of a and the range 1-5 and one from the range 1-5"_s;
        row("a constant default apart from the values written")
            << u"integer not null default 7"_s << QString() << QString();
        row("a default the server computes")
            << u"integer not null default (1 + 1)"_s << QString()
            << u"Two rules for table t make its key a, b: one leaves a to its default "_s;
        row("a text default written again")
            << u"varchar(10) not null default 'K1'"_s << u"K1"_s << repeated + u"K1 of a and the range 1-5"_s;
    });
    // A text that differs from the default by case only: one key to MariaDB's default collation,
    // two to PostgreSQL's.
    QTest::addRow("PostgreSQL: a text default written again in capitals")
        << LiveServerKind::PostgreSQL << u"varchar(10) not null default 'k1'"_s << u"K1"_s << QString();
    QTest::addRow("MariaDB: a text default written again in capitals")
        << LiveServerKind::MariaDB << u"varchar(10) not null default 'k1'"_s << u"K1"_s
        << repeated + u"k1 of a and the range 1-5 and one from the constant K1"_s;
}

void tst_LeftOutPartsLive::aPartLeftToItsDefaultMeetsTheValuesWrittenBesideIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, column);
    QFETCH(QString, constant);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(
        server, Schema, {u"create table %1.t (a "_s + column + u", b integer not null, v integer, unique (a, b))"_s},
        {u"t"_s});
    defaultBesideWritten(f.folder(), constant);

    RunEnd end;
    runAndCheck(*schema, f, told, 10, end);
    if (QTest::currentTestFailed() || told.isEmpty()) {
        return;
    }
    // Stopped before the second rule's first row, the first rule's stay; told before the run,
    // nothing was sent.
    QCOMPARE(end.stored, end.message.startsWith(u"Row "_s) ? 5 : 0);
}

void tst_LeftOutPartsLive::aConstantDefaultOfEveryTypeIsComparedBeforeTheRun_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("column");   // a as the table declares it
    QTest::addColumn<QString>("constant"); // what the second rule writes in a
    QTest::addColumn<QString>("shown");    // the default as the message names it; empty: every row stored
    // The first rule leaves a to its default, the second writes the constant; both write b 1-5.
    const auto rows = [](LiveServerKind kind, const char *name, const QString &column, const QString &constant,
                         const QString &shown) {
        QTest::addRow("%s: %s", qPrintable(liveServer(kind).name), name) << kind << column << constant << shown;
    };
    for (const LiveServerKind kind : {LiveServerKind::PostgreSQL, LiveServerKind::MariaDB}) {
        const bool pg = kind == LiveServerKind::PostgreSQL;
        rows(kind, "a Boolean default written again", u"boolean not null default true"_s, u"TRUE"_s, u"TRUE"_s);
        rows(kind, "a Boolean default apart from the value written", u"boolean not null default false"_s, u"TRUE"_s,
             {});
        rows(kind, "a date default written again", u"date not null default '2024-02-29'"_s, u"2024-02-29"_s,
             u"2024-02-29"_s);
        rows(kind, "a date default apart from the value written", u"date not null default '2024-02-29'"_s,
             u"2024-03-01"_s, {});
        rows(kind, "a time default written again", u"time not null default '10:30:00'"_s, u"10:30:00"_s, u"10:30:00"_s);
        rows(kind, "a time default apart from the value written", u"time not null default '10:30:00'"_s, u"10:30:01"_s,
             {});
        const QString timestamp = pg ? u"timestamp"_s : u"datetime"_s;
        rows(kind, "a timestamp default written again", timestamp + u" not null default '2024-01-01 10:00:00'"_s,
             u"2024-01-01 10:00:00.000000"_s, u"2024-01-01 10:00:00.000000"_s);
        rows(kind, "a timestamp default apart from the value written",
             timestamp + u" not null default '2024-01-01 10:00:00'"_s, u"2024-01-01 10:00:01.000000"_s, {});
        rows(kind, "a number default written again another way", u"integer not null default 7"_s, u"07"_s, u"7"_s);
        rows(kind, "a number default apart from the value written", u"integer not null default 7"_s, u"8"_s, {});
        rows(kind, "a text default written again", u"varchar(10) not null default 'K1'"_s, u"K1"_s, u"K1"_s);
        // Values the check cannot count, read from a file: the run stops before the row, naming
        // the rule that leaves a to its default.
        rows(kind, "a number default among the values read from a file", u"integer not null default 1"_s, u"file:5,1"_s,
             u"1"_s);
    }
}

void tst_LeftOutPartsLive::aConstantDefaultOfEveryTypeIsComparedBeforeTheRun()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, column);
    QFETCH(QString, constant);
    QFETCH(QString, shown);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(
        server, Schema, {u"create table %1.t (a "_s + column + u", b integer not null, v integer, unique (a, b))"_s},
        {u"t"_s});
    defaultBesideWritten(f.folder(), constant);
    const bool fromFile = constant.startsWith(u"file:"_s);

    // Stopped before the second rule's second row; or told before the run, naming the default
    // and the rule that leaves a to it.
    const QString told = shown.isEmpty() ? QString()
                         : fromFile      ? u"Row 2 of the rule for table t would repeat its key a, b"_s
                                         : u"Two rules for table t make its key a, b, one from the default "_s + shown +
                                          u" of a and the range 1-5 and one from the constant "_s + constant +
                                          u" and the range 1-5: the key would repeat."_s;
    RunEnd end;
    runAndCheck(*schema, f, told, 10, end);
    if (QTest::currentTestFailed() || told.isEmpty()) {
        return;
    }
    QVERIFY2(end.message.contains(u"the rule t (1-5), which leaves it to its default "_s + shown),
             qPrintable(end.message));
    // Stopped, the first rule's rows and the second's first stay; told, nothing was sent.
    QCOMPARE(end.stored, fromFile ? 6 : 0);
}

void tst_LeftOutPartsLive::aConstantInAOneColumnBlobKeyIsToldBeforeTheRun_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<int>("rows");
    forEachLiveServer([](auto row) {
        row("100 rows") << 100;
        row("one row") << 1;
    });
}

void tst_LeftOutPartsLive::aConstantInAOneColumnBlobKeyIsToldBeforeTheRun()
{
    QFETCH(LiveServerKind, server);
    QFETCH(int, rows);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    // uuid, read as a Blob, takes only a constant in the rule editor: every row the same key.
    const auto schema = readLiveSchema(
        server, Schema,
        {u"create table %1.t (id integer primary key, uuid "_s + binaryColumn(server) + u" unique, v integer)"_s},
        {u"t"_s});
    createRunScenario();
    setRunQuantity(rows);
    setColumnRule(u"uuid"_s, u"Flag Exclude"_s, 0);
    setColumnRule(u"uuid"_s, u"Code Generate Data Type"_s, u"D"_s);
    setColumnRule(u"uuid"_s, u"Constant Value"_s, u"ab"_s);

    HeadlessRunWindow window;
    const bool written = f.runToFile(u"DB2 Universal Database"_s, u"t.sql"_s, nullptr, &window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (rows == 1) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QVERIFY(written);
        return;
    }
    QVERIFY(!written);
    // Told by the check before the run, which comes before the question about the file: no file.
    QCOMPARE(f.ui().messages.size(), 1);
    QVERIFY2(f.ui().messages.first().text.startsWith(u"The rule for table t makes 100 rows, but its key uuid "_s),
             qPrintable(f.ui().messages.first().text));
    QVERIFY(!QFile::exists(window.path));
}

QTEST_MAIN(tst_LeftOutPartsLive)
#include "tst_leftoutparts_live.moc"
