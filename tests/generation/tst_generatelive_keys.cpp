/*
 * Runs generation scenarios into live PostgreSQL and MariaDB servers whose tables carry primary,
 * composite, foreign and unique keys, and checks what the run reports. Each test builds the
 * scenario in the fixture's repository, either by adding tables, columns and rules by hand or by
 * reading the server's own catalogue, then runs it with runIntoServer into a HeadlessRunWindow. A
 * key that would repeat, from two overlapping rules or from more rows than its column can hold
 * apart, must come back as a message in f.ui(), with nothing stored on the server. A row the
 * server refuses must come back as exactly one entry of runErrors that keeps the server's words
 * and ends with Table, Column, Row and Value lines, the Column line only where the server named a
 * column of the table. The run's connection lives in modKestrova::gADOConnection, which cleanup
 * and several tests reset so that no test leaves one behind.
 */
#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "generation/modGenerateData.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

//! A run into a server whose tables hold keys: the scenario never makes a key twice, and a key
//! the server refuses is named as the program names a value it refuses itself.
class tst_GenerateLiveKeys : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls each _data function first to build its rows, then calls the test of the same
    // name once per row, with cleanup after each call.
    void cleanup();
    void theRulesOfOneTableMakeOneSetOfKeys_data();
    void theRulesOfOneTableMakeOneSetOfKeys();
    void aRefusalNamesTheTableColumnRowAndValue_data();
    void aRefusalNamesTheTableColumnRowAndValue();
    void aRefusalNamesAColumnOnlyWhereTheServerNamesOne_data();
    void aRefusalNamesAColumnOnlyWhereTheServerNamesOne();
    void aRefusalOfAnotherTableOrAnExpressionNamesNoColumn_data();
    void aRefusalOfAnotherTableOrAnExpressionNamesNoColumn();
    void aKeyItsColumnCannotHoldIsToldBeforeTheRun_data();
    void aKeyItsColumnCannotHoldIsToldBeforeTheRun();
    void aOneLetterCodeReadFromTheServerIsToldBeforeTheRun_data();
    void aOneLetterCodeReadFromTheServerIsToldBeforeTheRun();
    void aWholeNumberKeyReadFromTheServerIsToldBeforeTheRun_data();
    void aWholeNumberKeyReadFromTheServerIsToldBeforeTheRun();
};

void tst_GenerateLiveKeys::cleanup()
{
    // Dropping the global connection here also covers a test that stopped at a failed check before
    // reaching its own reset.
    modKestrova::gADOConnection.reset();
}

void tst_GenerateLiveKeys::aRefusalNamesTheTableColumnRowAndValue_data()
{
    // Table "made" of the scenario, columns a and b, rows 1 to 3 with a = b = the row's number.
    QTest::addColumn<QStringList>("setup"); // on the server, in schema gen74refuse
    QTest::addColumn<QString>("detail");    // the server's own line, kept as it gave it
    QTest::addColumn<QString>("named");     // what the run adds
    // Row 1 is stored with a = 1; row 2 sends a = 2, which the setup row already holds, so it is
    // the one refusal and both Row and Value read 2.
    QTest::newRow("a key that is there already")
        << QStringList{u"create table gen74refuse.made (a integer primary key, b integer)"_s,
                       u"insert into gen74refuse.made (a) values (2)"_s}
        << u"\nDETAIL: Key (a)=(2) already exists."_s << u"\r\rTable: made\rColumn: a\rRow: 2\r\rValue: 2"_s;
    // The server names both key columns in one detail, and the tail lists the columns and their
    // values in the same order: a, b and then 2, 2.
    QTest::newRow("a key of two columns")
        << QStringList{u"create table gen74refuse.made (a integer, b integer, primary key (a, b))"_s,
                       u"insert into gen74refuse.made (a, b) values (2, 2)"_s}
        << u"\nDETAIL: Key (a, b)=(2, 2) already exists."_s
        << u"\r\rTable: made\rColumn: a, b\rRow: 2\r\rValue: 2, 2"_s;
    // The parent holds only id 1, so row 1 with b = 1 passes and row 2 with b = 2 is refused;
    // Column names b, the foreign key's own column, not the parent's id.
    QTest::newRow("a parent row that is not there")
        << QStringList{u"create table gen74refuse.parent (id integer primary key)"_s,
                       u"insert into gen74refuse.parent (id) values (1)"_s,
                       u"create table gen74refuse.made (a integer, b integer references gen74refuse.parent (id))"_s}
        << u"\nDETAIL: Key (b)=(2) is not present in table \"parent\"."_s
        << u"\r\rTable: made\rColumn: b\rRow: 2\r\rValue: 2"_s;
}

void tst_GenerateLiveKeys::aRefusalNamesTheTableColumnRowAndValue()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QStringList, setup);
    QFETCH(QString, detail);
    QFETCH(QString, named);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    auto server = openServer();
    // Dropping any leftover schema first lets the row start clean after an earlier row stopped
    // before the drop at the end.
    server->execute(u"drop schema if exists gen74refuse cascade"_s);
    server->execute(u"create schema gen74refuse"_s);
    for (const QString &sql : setup) {
        server->execute(sql);
    }
    const long table = f.addTable(u"made"_s, u"gen74refuse"_s);
    f.addColumn(table, u"a"_s, u"Integer"_s);
    f.addColumn(table, u"b"_s, u"Integer"_s);
    // One rule over the numbers 1 to 3 that makes 3 rows, so rows 1, 2 and 3 are tried against the
    // setup.
    f.addTableRule(table, 1, 3, 3);

    HeadlessRunWindow window;
    // The run gets a connection of its own, while server is kept for the setup and the drop; the
    // run must report that it did not complete.
    QVERIFY(!runIntoServer(openServer(), window));
    QCOMPARE(window.runErrors.size(), 1);
    const QString &error = window.runErrors.first();
    // The detail sits inside the server's longer text, so only contains is asked of it, while the
    // lines the run adds come last, so endsWith is used for them.
    QVERIFY2(error.contains(detail) && error.endsWith(named), qPrintable(error));
    server->execute(u"drop schema gen74refuse cascade"_s);
}

void tst_GenerateLiveKeys::theRulesOfOneTableMakeOneSetOfKeys_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<long>("secondStart"); // the second rule's range: 50 rows from here
    for (const LiveServerKind kind : liveServerKinds()) {
        const QString name = liveServer(kind).name;
        // Starting at 1, the second rule repeats the first rule's 1-50; starting at 51, it covers
        // 51-100 and the two ranges never meet.
        QTest::addRow("%s, the same range", qPrintable(name)) << kind << 1L;
        QTest::addRow("%s, ranges apart", qPrintable(name)) << kind << 51L;
    }
}

void tst_GenerateLiveKeys::theRulesOfOneTableMakeOneSetOfKeys()
{
    QFETCH(LiveServerKind, server);
    QFETCH(long, secondStart);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const QString owner = u"gen74keys"_s;
    LiveSchema schema(server, owner);
    schema.db().execute(u"create table gen74keys.items (id integer primary key, note varchar(20))"_s);
    readIntoRunScenario(schema.db(), owner);
    // The quantity gives the rule of the read table its range, 1-50, as the expected message
    // shows.
    setRunQuantity(50);
    // The table dropped into the scenario a second time.
    const long table =
        long(modKestrova::gRepository->scalar(u"select [Id] from [Table] where [Name] = 'items'"_s).toLongLong());
    // A second insert rule for items over secondStart to secondStart + 49, 50 numbers like the
    // first rule.
    modTTRandRTDmaintenance::fCreateInsertTableRule(table, secondStart, secondStart + 49, true);

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema.connect(), window);
    // Neither case may produce a run error: the overlap is told as a message, not as a row the
    // server refused.
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    const qlonglong stored = schema.db().scalar(u"select count(distinct id) from gen74keys.items"_s).toLongLong();
    if (secondStart == 1) {
        QVERIFY(!ran);
        QVERIFY(!f.ui().messages.isEmpty());
        QCOMPARE(f.ui().lastMessage().text,
                 u"Two rules for table items make its key id, one from the range 1-50 and one from the range 1-50: the "
                 "key would repeat.\r\rEdit the scenario and give each rule of the table values of its own."_s);
        // Zero rows means the overlap was found before any row was written.
        QCOMPARE(stored, 0LL);
    } else {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        // Both rules write: 50 ids from 1-50 and 50 from 51-100, which makes 100 distinct ids.
        QCOMPARE(stored, 100LL);
    }
    modKestrova::gADOConnection.reset();
}

void tst_GenerateLiveKeys::aRefusalNamesAColumnOnlyWhereTheServerNamesOne_data()
{
    // Table "tag" of the scenario, columns id and tag, one row: id 1 and the value given to tag.
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("columns"); // of the table on the server
    QTest::addColumn<QString>("tag");     // the constant of column tag; none: null
    QTest::addColumn<QString>("named");   // what the run adds to the server's words
    // The server quotes the table's name, which is also a column's, and the constraint's.
    forEachLiveServer([](const auto &row) {
        // id 1 fails the check id < 0, so the row is refused over a column other than tag even
        // though its value x fits; the tail names no column and no value.
        row("a check on another column") << u"id integer check (id < 0), tag varchar(20)"_s << u"x"_s
                                         << u"\r\rTable: tag\rRow: 1"_s;
        // A null is named as the statement sends it, not as an empty value.
        row("a null where none is taken") << u"id integer, tag varchar(20) not null"_s << QString()
                                          << u"\r\rTable: tag\rColumn: tag\rRow: 1\r\rValue: Null"_s;
    });
    // PostgreSQL names the type of a value too long, MariaDB its column.
    const auto tooLong = [](LiveServerKind kind) -> QTestData & {
        // Adds the row up to its tag value and returns it, so each server's line can append the
        // tail it expects; abcd is four characters for a varchar(3).
        return QTest::addRow("%s: a value too long", qPrintable(liveServer(kind).name))
               << kind << u"id integer, tag varchar(3)"_s << u"abcd"_s;
    };
    tooLong(LiveServerKind::PostgreSQL) << u"\r\rTable: tag\rRow: 1"_s;
    tooLong(LiveServerKind::MariaDB) << u"\r\rTable: tag\rColumn: tag\rRow: 1\r\rValue: abcd"_s;
}

void tst_GenerateLiveKeys::aRefusalNamesAColumnOnlyWhereTheServerNamesOne()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, columns);
    QFETCH(QString, tag);
    QFETCH(QString, named);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f;
    QVERIFY(f.isValid());
    LiveSchema schema(server, u"refuse84"_s);
    // The %1 in the statement takes the schema's name, as it does in the setup statements of the
    // next test.
    schema.execute({u"create table %1.tag ("_s + columns + u")"_s});
    const long table = f.addTable(u"tag"_s, schema.name());
    f.addColumn(table, u"id"_s, u"Integer"_s);
    const long column = f.addColumn(table, u"tag"_s, u"Character"_s, 20);
    // One rule of one row, so any refusal is of row 1.
    const long rule = f.addTableRule(table, 1, 1, 1);
    // A null QString, not an empty one, marks the null case; that tag is made through the rule's
    // generate-type code instead of being sent as a constant.
    if (tag.isNull()) {
        GenerationFixture::setColumnRule(rule, column, u"Code Generate Data Type"_s, u"N"_s);
    } else {
        GenerationFixture::setColumnRule(rule, column, u"Constant Value"_s, tag);
    }

    HeadlessRunWindow window;
    QVERIFY(!runIntoServer(schema.connect(), window));
    QCOMPARE(window.runErrors.size(), 1);
    const QString &error = window.runErrors.first();
    // Only the tail is compared, because the server's own words differ between PostgreSQL and
    // MariaDB.
    QVERIFY2(error.endsWith(named), qPrintable(error));
}

void tst_GenerateLiveKeys::aRefusalOfAnotherTableOrAnExpressionNamesNoColumn_data()
{
    // Table "tag" of the scenario, columns id and tag, one row: id 1 and tag "abc".
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QStringList>("setup"); // %1: the schema
    QTest::addColumn<QString>("said");      // the server's words, which the message keeps whole
    QTest::addColumn<QString>("named");     // what the run adds to them
    // Both servers' rows start from this tag table, and other has a not-null x that the triggers
    // fill with null.
    const QString table = u"create table %1.tag (id integer, tag varchar(20))"_s;
    const QString other = u"create table %1.other (x varchar(20) not null)"_s;
    // The tail shared by the rows whose refusal names no column of tag: no Column or Value line,
    // and a closing sentence saying that what the server named lies outside the table.
    const QString anotherTable =
        u"\r\rTable: tag\rRow: 1\r\rThe target database, or a trigger it ran, refused the row: what its text names "
        "is not a column of table tag."_s;
    // A trigger on tag writes a row into other that other refuses.
    QTest::newRow("PostgreSQL: a trigger writing another table")
        << LiveServerKind::PostgreSQL
        << QStringList{table, other,
                       u"create function %1.fill() returns trigger language plpgsql as $$ begin insert into %1.other "
                       u"(x) "
                       "values (null); return new; end $$"_s,
                       u"create trigger fill before insert on %1.tag for each row execute function %1.fill()"_s}
        << u"null value in column \"x\" of relation \"other\" violates not-null constraint"_s << anotherTable;
    // MariaDB's trigger body is the insert itself, with no function; like the PostgreSQL function,
    // it puts null into other.x, so both servers refuse the row over a column of other.
    QTest::newRow("MariaDB: a trigger writing another table")
        << LiveServerKind::MariaDB
        << QStringList{table, other,
                       u"create trigger %1.fill before insert on %1.tag for each row insert into %1.other (x) values "
                       "(null)"_s}
        << u"Column 'x' cannot be null"_s << anotherTable;
    // A unique index on an expression of tag, which a row there already holds.
    QTest::newRow("PostgreSQL: a unique expression index")
        << LiveServerKind::PostgreSQL
        << QStringList{table, u"create unique index tag_lower on %1.tag (lower(tag))"_s,
                       u"insert into %1.tag values (0, 'ABC')"_s}
        << u"duplicate key value violates unique constraint \"tag_lower\""_s << anotherTable;
    // MariaDB indexes no expression: the nearest is a unique column computed from tag.
    QTest::newRow("MariaDB: a unique generated column")
        << LiveServerKind::MariaDB
        << QStringList{u"create table %1.tag (id integer, tag varchar(20), low varchar(20) as (lower(tag)) persistent "
                       "unique)"_s,
                       u"insert into %1.tag (id, tag) values (0, 'ABC')"_s}
        << u"Duplicate entry 'abc' for key 'low'"_s << u"\r\rTable: tag\rRow: 1"_s;
}

void tst_GenerateLiveKeys::aRefusalOfAnotherTableOrAnExpressionNamesNoColumn()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QStringList, setup);
    QFETCH(QString, said);
    QFETCH(QString, named);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f;
    QVERIFY(f.isValid());
    LiveSchema schema(server, u"refuse88"_s);
    schema.execute(setup);
    const long table = f.addTable(u"tag"_s, schema.name());
    f.addColumn(table, u"id"_s, u"Integer"_s);
    const long column = f.addColumn(table, u"tag"_s, u"Character"_s, 20);
    // Every row puts abc in tag; in the index rows, the setup's ABC lowers to the same abc, so the
    // single row collides.
    GenerationFixture::setColumnRule(f.addTableRule(table, 1, 1, 1), column, u"Constant Value"_s, u"abc"_s);

    HeadlessRunWindow window;
    QVERIFY(!runIntoServer(schema.connect(), window));
    QCOMPARE(window.runErrors.size(), 1);
    const QString &error = window.runErrors.first();
    // The message must keep the server's words whole, end with the tail, and hold no Column line
    // anywhere.
    QVERIFY2(error.contains(said) && error.endsWith(named) && !error.contains(u"\rColumn: "_s), qPrintable(error));
}

void tst_GenerateLiveKeys::aKeyItsColumnCannotHoldIsToldBeforeTheRun_data()
{
    // Table "made" with key k, one rule whose range makes a row for each of its numbers.
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size"); // the length of a Character column, else the precision
    QTest::addColumn<QList<long>>("range");
    QTest::addColumn<qlonglong>("kept"); // 0: every row is written with a key of its own

    // Row numbers as text fit a char(1) only from 1 to 9, so the range 1-100 keeps 9 distinct
    // keys, while 1-9 makes exactly 9 rows and fits.
    QTest::newRow("char(1), 1-100") << u"char(1)"_s << u"Character"_s << 1 << QList<long>{1, 100} << 9LL;
    QTest::newRow("char(1), 1-9") << u"char(1)"_s << u"Character"_s << 1 << QList<long>{1, 9} << 0LL;
    // A char(2) holds 1 to 99, so the range 1-150 keeps 99 keys.
    QTest::newRow("char(2), 1-150") << u"char(2)"_s << u"Character"_s << 2 << QList<long>{1, 150} << 99LL;
    QTest::newRow("char(2), 1-99") << u"char(2)"_s << u"Character"_s << 2 << QList<long>{1, 99} << 0LL;
    // A smallint stops at 32767, so 32760-32767 are 8 values of the 21 asked for, while
    // 32740-32767 fits.
    QTest::newRow("smallint, 32760-32780") << u"smallint"_s << u"Integer"_s << 0 << QList<long>{32760, 32780} << 8LL;
    QTest::newRow("smallint, 32740-32767") << u"smallint"_s << u"Integer"_s << 0 << QList<long>{32740, 32767} << 0LL;
    // A precision of 2 allows 99 positive whole numbers, the same count a char(2) keeps.
    QTest::newRow("numeric(2), 1-150") << u"numeric(2)"_s << u"Long Integer"_s << 2 << QList<long>{1, 150} << 99LL;
    QTest::newRow("numeric(2), 1-99") << u"numeric(2)"_s << u"Long Integer"_s << 2 << QList<long>{1, 99} << 0LL;
    // Past 131,072 numbers: 1-99999, then 100000-140000 cut to 10000-14000.
    QTest::newRow("char(5), 1-140000") << u"char(5)"_s << u"Character"_s << 5 << QList<long>{1, 140000} << 99999LL;
    // A smallint as a catalogue records it, with its 5 digits.
    QTest::newRow("smallint of 5 digits, 1-200000")
        << u"smallint"_s << u"Integer"_s << 5 << QList<long>{1, 200000} << 32767LL;
}

void tst_GenerateLiveKeys::aKeyItsColumnCannotHoldIsToldBeforeTheRun()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, serverType);
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QList<long>, range);
    QFETCH(qlonglong, kept);
    GenerationFixture f;
    QVERIFY(f.isValid());
    auto server = openServer();
    server->execute(u"drop schema if exists gen83kept cascade"_s);
    server->execute(u"create schema gen83kept"_s);
    server->execute(u"create table gen83kept.made (k "_s + serverType + u" primary key, note varchar(10))"_s);
    const long table = f.addTable(u"made"_s, u"gen83kept"_s);
    const bool text = type == u"Character"_s;
    // The size goes to the fourth argument, a length, for a Character column and to the fifth, a
    // precision, otherwise; with size 0, a smallint is bounded by its type alone.
    const long key = f.addColumn(table, u"k"_s, type, text ? size : 0, text ? 0 : size);
    f.addColumn(table, u"note"_s, u"Character"_s, 10);
    // Flag Identifier is set only on k, matched by both its table id and its own id; k is the key
    // that the expected message names.
    f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(table), qlonglong(key)});
    // One row per number: 1-100 gives 100 rows, against the 9 distinct keys a char(1) keeps.
    const long rows = range[1] - range[0] + 1;
    f.addTableRule(table, range[0], range[1], rows);

    HeadlessRunWindow window;
    const bool ran = runIntoServer(openServer(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    // Counting distinct keys shows both that every row arrived and that none repeated.
    const qlonglong stored = server->scalar(u"select count(distinct k) from gen83kept.made"_s).toLongLong();
    if (kept == 0) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(stored, qlonglong(rows));
    } else {
        QVERIFY(!ran);
        // Only the part with the count and the column is asked for, so the rest of the message may
        // differ between types.
        QVERIFY2(f.ui().messages.value(0).text.contains(u" keeps only "_s + QString::number(kept) +
                                                        u" different values in its column k ("_s),
                 qPrintable(f.ui().messages.value(0).text));
        // Nothing is stored: the check stops the run before its first row.
        QCOMPARE(stored, 0LL);
    }
    modKestrova::gADOConnection.reset();
    server->execute(u"drop schema gen83kept cascade"_s);
}

void tst_GenerateLiveKeys::aOneLetterCodeReadFromTheServerIsToldBeforeTheRun_data()
{
    QTest::addColumn<LiveServerKind>("server");
    for (const LiveServerKind kind : liveServerKinds()) {
        QTest::addRow("%s", qPrintable(liveServer(kind).name)) << kind;
    }
}

void tst_GenerateLiveKeys::aOneLetterCodeReadFromTheServerIsToldBeforeTheRun()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const QString owner = u"gen83codes"_s;
    LiveSchema schema(server, owner);
    // A table before it, which a run that stopped at the code's tenth row would have filled.
    schema.db().execute(u"create table gen83codes.jobs (id integer primary key, name varchar(20))"_s);
    // A char(1) key read from the catalogue: numbered rows give it only the codes 1 to 9.
    schema.db().execute(u"create table gen83codes.statuses (code char(1) primary key, label varchar(20))"_s);
    readIntoRunScenario(schema.db(), owner);
    setRunQuantity(100);

    HeadlessRunWindow window;
    // The run reports that it did not complete, yet runErrors stays empty: the refusal is shown as
    // a message, not as a server error.
    QVERIFY(!runIntoServer(schema.connect(), window));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QCOMPARE(f.ui().messages.value(0).text,
             u"The rule for table statuses makes 100 rows, but its key code keeps only 9 different values in its "
             "column code (Character 1): the key would repeat.\r\rEdit the scenario and make fewer rows (a lower "
             "End Range for the rule, or, where its keys are set, fewer generated for each parent row in Set Foreign "
             "Keys), give the key a range that fits its column, or take its values from a value list."_s);
    QCOMPARE(schema.db().scalar(u"select count(*) from gen83codes.statuses"_s).toLongLong(), 0LL);
    // jobs is empty too, so the check comes before any table is written, not just before statuses.
    QCOMPARE(schema.db().scalar(u"select count(*) from gen83codes.jobs"_s).toLongLong(), 0LL);
    modKestrova::gADOConnection.reset();
}

void tst_GenerateLiveKeys::aWholeNumberKeyReadFromTheServerIsToldBeforeTheRun_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<qlonglong>("rows");
    QTest::addColumn<qlonglong>("kept");
    for (const LiveServerKind kind : liveServerKinds()) {
        // name points into the bytes of server, which live until the end of this loop pass, after
        // every addRow that reads them.
        const QByteArray server = liveServer(kind).name.toUtf8();
        const char *name = server.constData();
        // On both servers, a signed smallint keeps 32767 positive keys, fewer than the 40000 rows
        // asked for.
        QTest::addRow("%s: smallint, 40000 rows", name) << kind << u"smallint"_s << 40000LL << 32767LL;
        if (kind == LiveServerKind::MariaDB) {
            // A tinyint keeps 127 keys and an unsigned one 255; 255 rows exactly fill an unsigned
            // tinyint, so that row runs with kept 0.
            QTest::addRow("%s: tinyint, 200 rows", name) << kind << u"tinyint"_s << 200LL << 127LL;
            QTest::addRow("%s: tinyint unsigned, 300 rows", name) << kind << u"tinyint unsigned"_s << 300LL << 255LL;
            QTest::addRow("%s: tinyint unsigned, 255 rows", name) << kind << u"tinyint unsigned"_s << 255LL << 0LL;
        }
    }
}

void tst_GenerateLiveKeys::aWholeNumberKeyReadFromTheServerIsToldBeforeTheRun()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, serverType);
    QFETCH(qlonglong, rows);
    QFETCH(qlonglong, kept);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const QString owner = u"gen87whole"_s;
    LiveSchema schema(server, owner);
    schema.db().execute(u"create table gen87whole.codes (code "_s + serverType + u" primary key, label varchar(20))"_s);
    readIntoRunScenario(schema.db(), owner);
    // The quantity sets how many rows the rule of the read table makes.
    setRunQuantity(rows);

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema.connect(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    const qlonglong stored = schema.db().scalar(u"select count(distinct code) from gen87whole.codes"_s).toLongLong();
    if (kept == 0) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(stored, rows);
    } else {
        QVERIFY(!ran);
        // The expected count comes from the row's type bound, for example 127 for a tinyint.
        QVERIFY2(f.ui().messages.value(0).text.contains(u" keeps only "_s + QString::number(kept) +
                                                        u" different values in its column code ("_s),
                 qPrintable(f.ui().messages.value(0).text));
        // Zero rows: the key is told before the run writes anything.
        QCOMPARE(stored, 0LL);
    }
    modKestrova::gADOConnection.reset();
}

// QTEST_MAIN builds the program's main around this class; the moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_GenerateLiveKeys)
#include "tst_generatelive_keys.moc"
