#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueFileSupport.h"
#include "ValueSourceFixture.h"

#include "generation/modGenerateData.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

//! A key whose values a source gives while the run reads it: the run watches each key value it
//! writes and stops before a row that would repeat one.
class tst_KeyGuard : public QObject
{
    Q_OBJECT

private slots:
    void aKeyReadFromAFileStopsBeforeTheRowThatRepeatsIt_data();
    void aKeyReadFromAFileStopsBeforeTheRowThatRepeatsIt();
    void aUniqueNumberIsHeldByItsValue();
    void aRepeatedKeyIsNeverSentToTheServer();
    void textKeysAreHeldAsTheServerComparesThem_data();
    void textKeysAreHeldAsTheServerComparesThem();
    void aKeyComparesTextByItsIndexsCollation_data();
    void aKeyComparesTextByItsIndexsCollation();
    void aColumnReadBeforeCollationsWereKeptIsHeldAsTheServerComparesIt_data();
    void aColumnReadBeforeCollationsWereKeptIsHeldAsTheServerComparesIt();
    void aKeyNotCountedExactlyIsWatched_data();
    void aKeyNotCountedExactlyIsWatched();
    void aKeyTakenFromAParentIsWatched();
    void aKeyIsHeldOverEveryRuleOfItsTable_data();
    void aKeyIsHeldOverEveryRuleOfItsTable();
    void aFolderWhereTheKeysAreKeptFailsTheRunNamingIt();
    void theAdviceNamesWhatTheKeyTakesItsValuesFrom_data();
    void theAdviceNamesWhatTheKeyTakesItsValuesFrom();
};

void tst_KeyGuard::aKeyReadFromAFileStopsBeforeTheRowThatRepeatsIt_data()
{
    // Table ITEM: CODE (Character 10, from the file) and LINE (Long Integer, its own range
    // 1-2); its identifier is CODE, or CODE and LINE. One rule of 5 rows, or two rules of 3 rows
    // that both read the file from its start.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<bool>("twoRules");
    QTest::addColumn<QString>("message"); // empty: the run writes every row
    QTest::addColumn<QString>("written"); // the file after a run that ends well
    QTest::addColumn<QString>("format");  // the run's format; "Text File - Delimited" when empty
    QTest::addColumn<bool>("unique");     // CODE flagged unique in its rule rather than the identifier

    // "FILE" stands for the file's path.
    const QString advice = u"\r\rThe key takes CODE from the file \"FILE\". Edit that file so that it gives "
                           "each value once, or take the key's values from the row number. Nothing of this row was "
                           "written."_s;
    QTest::newRow("a key of one column") << QByteArray("A1\nA2\nA3\nA2\nA5\n") << false << false
                                         << u"Row 4 of the rule for table ITEM would repeat its key CODE: an earlier "
                                            "row holds the same value.\r\rTable: ITEM\rKey: CODE\rColumn: CODE\rRow: "
                                            "4\r\rValue: A2"_s +
                                                advice
                                         << QString() << QString() << false;
    QTest::newRow("a key of two columns, taken together")
        << QByteArray("A\nA\nB\nA\nC\n") << true << false
        << u"Row 4 of the rule for table ITEM would repeat its key CODE, LINE: an earlier row holds the same "
           "values.\r\rTable: ITEM\rKey: CODE, LINE\rColumn: CODE\rRow: 4\r\rValue: A, 2\r\rThe key takes CODE from "
           "the file \"FILE\" and LINE from the range 1-2. Edit that file so that it gives each value once, or "
           "take the key's values from the row number. Nothing of this row was written."_s
        << QString() << QString() << false;
    QTest::newRow("two rules of one table")
        << QByteArray("K1\nK2\nK3\n") << false << true
        << u"Row 1 of the rule for table ITEM would repeat its key CODE: an earlier "
           "row holds the same value.\r\rTable: ITEM\rKey: CODE\rColumn: "
           "CODE\rRow: 1\r\rValue: K1"_s +
               advice
        << QString() << QString() << false;
    QTest::newRow("values that stay apart") << QByteArray("A1\nA2\nA3\na2\nA5\n") << false << false << QString()
                                            << u"A1|1\nA2|2\nA3|3\na2|4\nA5|5\n"_s << QString() << false;
    QTest::newRow("values that stay apart taken together")
        << QByteArray("A\nA\nB\nB\nC\n") << true << false << QString() << u"A|1\nA|2\nB|1\nB|2\nC|1\n"_s << QString()
        << false;
    // A target that holds A2 and a2 as one key refuses the fourth row; the delimited file above,
    // whose target is unknown, keeps them apart.
    QTest::newRow("values apart only by case, for a target that ignores case")
        << QByteArray("A1\nA2\nA3\na2\nA5\n") << false << false
        << u"Row 4 of the rule for table ITEM would repeat its key CODE: an earlier row holds the same "
           "value.\r\rTable: ITEM\rKey: CODE\rColumn: CODE\rRow: 4\r\rValue: a2\rEarlier value: A2\r\rThe key takes "
           "CODE from the file \"FILE\". Edit that file so that it gives each value once (the target holds texts "
           "that differ only in case as one key under the target's collation, as MS/SQL Server usually "
           "compares texts: a script's target is not asked), or take the key's values from the row number. Nothing of this row was written."_s
        << QString() << u"MS/SQL Server"_s << false;
    // SQL Server pads the shorter text with blanks: K1 and "K1 " are one key there, and apart in
    // a delimited file. The value's blank is shown.
    QTest::newRow("values apart only by trailing blanks, for a target that pads")
        << QByteArray("K1\nK1 \nK1  \n") << false << false
        << u"Row 2 of the rule for table ITEM would repeat its key CODE: an earlier row holds the same "
           "value.\r\rTable: ITEM\rKey: CODE\rColumn: CODE\rRow: 2\r\rValue: 'K1 '\rEarlier value: K1\r\rThe key "
           "takes CODE from the file \"FILE\". Edit that file so that it gives each value once (the target holds "
           "texts that differ only in a trailing blank as one key under the target's collation, as MS/SQL Server "
           "usually "
           "compares texts: a script's target is not asked), or take the key's values from the row number. Nothing of this row was written."_s
        << QString() << u"MS/SQL Server"_s << false;
    QTest::newRow("values apart only by trailing blanks, in a delimited file")
        << QByteArray("K1\nK1 \nK1  \n") << false << false << QString() << u"K1|1\nK1 |2\nK1  |3\n"_s << QString()
        << false;
    // The staging pass keeps a unique column apart within its rule only: two rules of one table
    // that read the same values are still watched.
    QTest::newRow("a unique column, two rules of one table")
        << QByteArray("K1\nK2\nK3\n") << false << true
        << u"Row 1 of the rule for table ITEM would repeat its key CODE: an earlier "
           "row holds the same value.\r\rTable: ITEM\rKey: CODE\rColumn: "
           "CODE\rRow: 1\r\rValue: K1"_s +
               advice
        << QString() << QString() << true;
}

void tst_KeyGuard::aKeyReadFromAFileStopsBeforeTheRowThatRepeatsIt()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, withLine);
    QFETCH(bool, twoRules);
    QFETCH(QString, message);
    QFETCH(QString, written);
    QFETCH(QString, format);
    QFETCH(bool, unique);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const long table = f.addTable(u"ITEM"_s);
    const long code = f.addColumn(table, u"CODE"_s, u"Character"_s, 10);
    const long line = f.addColumn(table, u"LINE"_s, u"Long Integer"_s, 0, 10);
    if (!unique) {
        GenerationFixture::execute(
            u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] in (?, ?)"_s,
            {qlonglong(table), qlonglong(code), qlonglong(withLine ? line : code)});
    }
    const QString source = fileOf(f.folder(), u"codes.txt"_s, lines);
    const QList<long> rules = twoRules ? QList<long>{f.addTableRule(table, 1, 3, 3), f.addTableRule(table, 1, 3, 3)}
                                       : QList<long>{f.addTableRule(table, 1, 5, 5)};
    for (const long rule : rules) {
        readKeyFromFile(rule, code, table, source);
        if (unique) {
            GenerationFixture::setColumnRule(rule, code, u"Flag Column Unique"_s, 1);
        }
        if (withLine) {
            GenerationFixture::setColumnRule(rule, line, u"Start Range"_s, 1);
            GenerationFixture::setColumnRule(rule, line, u"End Range"_s, 2);
        }
    }

    // The file of an earlier run, which a run that stops keeps as it was.
    const QByteArray earlier = "an earlier run's file\r\nwith its own bytes|1\n";
    const QString output = fileOf(f.folder(), u"ITEM.txt"_s, earlier);
    HeadlessRunWindow window;
    QString text;
    const bool ran = f.runToFile(format.isEmpty() ? u"Text File - Delimited"_s : format, u"ITEM.txt"_s, &text, &window);
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        // The rows, after the comment header.
        QCOMPARE(text.section(u"-- Target format = Text File - Delimited\n"_s, 1), written);
        return;
    }
    QVERIFY2(!ran, qPrintable(text));
    QVERIFY(window.runErrors.isEmpty());
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().messages.first().text, QString(message).replace(u"FILE"_s, source));
    QCOMPARE(bytesOf(output), earlier);
}

void tst_KeyGuard::aUniqueNumberIsHeldByItsValue()
{
    // A unique number read from a file: 01 is the 1 before it, so the staging pass draws again
    // rather than write a key the target would take for the same.
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"ITEM"_s);
    const long number = f.addColumn(table, u"N"_s, u"Long Integer"_s, 0, 10);
    const long rule = f.addTableRule(table, 1, 2, 2);
    readKeyFromFile(rule, number, table, fileOf(f.folder(), u"numbers.txt"_s, "1\n01\n2\n"));
    GenerationFixture::setColumnRule(rule, number, u"Flag Column Unique"_s, 1);
    QString text;
    QVERIFY2(f.runToFile(u"Text File - Delimited"_s, u"ITEM.txt"_s, &text), qPrintable(text));
    QCOMPARE(text.section(u"-- Target format = Text File - Delimited\n"_s, 1), u"1\n2\n"_s);
}

void tst_KeyGuard::aRepeatedKeyIsNeverSentToTheServer()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    auto server = openServer();
    server->execute(u"drop schema if exists keyguard cascade"_s);
    server->execute(u"create schema keyguard"_s);
    server->execute(u"create table keyguard.items (id integer primary key, note varchar(20))"_s);
    readIntoRunScenario(*server, u"keyguard"_s);
    keepOnlyTables({u"items"_s});
    setRunQuantity(5);
    const db::Recordset rule = columnRuleOf(u"id"_s, u"items"_s);
    QVERIFY(!rule.eof());
    const QString source = fileOf(f.folder(), u"ids.txt"_s, "1\n2\n3\n2\n5\n");
    readKeyFromFile(long(rule.number(u"Id"_s)), long(rule.number(u"FK TTR Id"_s)), long(rule.number(u"FK COL Id"_s)),
                    long(rule.number(u"FK TAB Id"_s)), source);

    HeadlessRunWindow window;
    QVERIFY(!runIntoServer(openServer(), window));
    // The server was never asked to take the fourth row: it refused nothing.
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().messages.first().text,
             u"Row 4 of the rule for table items would repeat its key id: an earlier row holds the same value."
             "\r\rTable: items\rKey: id\rColumn: id\rRow: 4\r\rValue: 2\r\rThe key takes id from the file \""_s +
                 source +
                 u"\". Edit that file so that it gives each value once, or take the key's values from the row number. "
                 u"Nothing of "
                 "this row was written."_s);
    // Rows sent before stay: a run into a database is not rolled back.
    QCOMPARE(window.rowsLeft, 3L);
    QCOMPARE(rowsAsText(*server, u"keyguard.items"_s, {u"id"_s}), (QList<QStringList>{{u"1"_s}, {u"2"_s}, {u"3"_s}}));
    server->execute(u"drop schema keyguard cascade"_s);
}

void tst_KeyGuard::textKeysAreHeldAsTheServerComparesThem_data()
{
    QTest::addColumn<LiveServerKind>("kind");
    QTest::addColumn<QString>("declared");   // the key column's type
    QTest::addColumn<QByteArray>("lines");   // the file the key is read from
    QTest::addColumn<QStringList>("stored"); // the keys the server holds after the run
    QTest::addColumn<int>("repeat");         // the row the run stops before; 0: it writes every row
    QTest::addColumn<bool>("unique");        // the key's rule flags the column unique besides

    // PostgreSQL keeps A2 and a2 apart; MariaDB's usual collation holds them as one key, so the
    // run stops before it sends the fourth row rather than have the server refuse it.
    const QByteArray cased = "A1\nA2\nA3\na2\nA5\n";
    QTest::newRow("PostgreSQL") << LiveServerKind::PostgreSQL << u"varchar(10)"_s << cased
                                << QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A5"_s, u"a2"_s} << 0 << false;
    QTest::newRow("MariaDB") << LiveServerKind::MariaDB << u"varchar(10)"_s << cased
                             << QStringList{u"A1"_s, u"A2"_s, u"A3"_s} << 4 << false;
    // Trailing blanks: MariaDB pads every text, PostgreSQL only its character(n), whose values
    // come back padded to its width.
    const QByteArray blanks = "K1\nK1 \nK1  \n";
    QTest::newRow("PostgreSQL character(20), trailing blanks") << LiveServerKind::PostgreSQL << u"char(20)"_s << blanks
                                                               << QStringList{u"K1"_s.leftJustified(20)} << 2 << false;
    QTest::newRow("PostgreSQL varchar, trailing blanks") << LiveServerKind::PostgreSQL << u"varchar(10)"_s << blanks
                                                         << QStringList{u"K1"_s, u"K1 "_s, u"K1  "_s} << 0 << false;
    QTest::newRow("MariaDB, trailing blanks")
        << LiveServerKind::MariaDB << u"varchar(10)"_s << blanks << QStringList{u"K1"_s} << 2 << false;
    // MariaDB's usual collation holds e and \u00e9 as one; PostgreSQL keeps them apart.
    const QByteArray accents = "e\n\xc3\xa9\n";
    QTest::newRow("MariaDB, accents") << LiveServerKind::MariaDB << u"varchar(10)"_s << accents << QStringList{u"e"_s}
                                      << 2 << false;
    QTest::newRow("PostgreSQL, accents") << LiveServerKind::PostgreSQL << u"varchar(10)"_s << accents
                                         << QStringList{u"e"_s, u"\u00e9"_s} << 0 << false;
    // MariaDB's usual collation weighs one code point at a time: \u00df is s, the dotless i is I, and
    // every character past U+FFFF weighs the same; a combining accent is a character of its own,
    // and the Kelvin and Angstrom signs are not the letters they look like.
    QTest::newRow("MariaDB, sharp s") << LiveServerKind::MariaDB << u"varchar(10)"_s
                                      << QByteArray("\xc3\x9f\ns\nx1\nx2\nx3\n") << QStringList{u"\u00df"_s} << 2
                                      << false;
    QTest::newRow("MariaDB, dotless i") << LiveServerKind::MariaDB << u"varchar(10)"_s
                                        << QByteArray("\xc4\xb1\nI\nx1\nx2\nx3\n") << QStringList{u"\u0131"_s} << 2
                                        << false;
    QTest::newRow("MariaDB, two emoji") << LiveServerKind::MariaDB << u"varchar(10)"_s
                                        << QByteArray("\xf0\x9f\x98\x80\n\xf0\x9f\x9a\x80\nx1\nx2\nx3\n")
                                        << QStringList{u"\U0001F600"_s} << 2 << false;
    QTest::newRow("MariaDB, signs and combining accents apart")
        << LiveServerKind::MariaDB << u"varchar(10)"_s << QByteArray("\xc3\xa9\ne\xcc\x81\nK\n\xe2\x84\xaa\n\xc3\x85\n")
        << QStringList{u"K"_s, u"e\u0301"_s, u"\u00c5"_s, u"\u00e9"_s, u"\u212a"_s} << 0 << false;
    // citext compares its texts by their lower case.
    QTest::newRow("PostgreSQL citext, case") << LiveServerKind::PostgreSQL << u"public.citext"_s
                                             << QByteArray("a\nA\nb\nB\nc\n") << QStringList{u"a"_s} << 2 << false;
    // A unique column keeps apart what its collation keeps apart: the staging pass too.
    QTest::newRow("PostgreSQL, a unique column apart by case")
        << LiveServerKind::PostgreSQL << u"varchar(10)"_s << QByteArray("a\nA\nb\nB\nc\n")
        << QStringList{u"A"_s, u"B"_s, u"a"_s, u"b"_s, u"c"_s} << 0 << true;
}

void tst_KeyGuard::textKeysAreHeldAsTheServerComparesThem()
{
    QFETCH(LiveServerKind, kind);
    QFETCH(QString, declared);
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, stored);
    QFETCH(int, repeat);
    QFETCH(bool, unique);
    if (kind == LiveServerKind::PostgreSQL) {
        KESTROVA_REQUIRE_PG();
    } else {
        KESTROVA_REQUIRE_MARIADB();
    }
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(kind, u"kestrova_keycase"_s);
    const QString table = u"keycase"_s;
    if (declared.contains(u"citext"_s)) {
        schema.execute({u"create extension if not exists citext schema public"_s});
    }
    schema.execute({u"create table "_s + schema.table(table) + u" (code "_s + declared + u" primary key)"_s});
    if (kind == LiveServerKind::PostgreSQL) {
        readIntoRunScenario(schema.db(), schema.name());
    } else {
        readThrough(u"A"_s, schema.db());
        keepOnlyTables({table});
        createRunScenario();
    }
    setRunQuantity(5);
    const db::Recordset rule = columnRuleOf(u"code"_s, table);
    QVERIFY(!rule.eof());
    readKeyFromFile(long(rule.number(u"Id"_s)), long(rule.number(u"FK TTR Id"_s)), long(rule.number(u"FK COL Id"_s)),
                    long(rule.number(u"FK TAB Id"_s)), fileOf(f.folder(), u"codes.txt"_s, lines));
    if (unique) {
        GenerationFixture::setColumnRule(long(rule.number(u"FK TTR Id"_s)), long(rule.number(u"FK COL Id"_s)),
                                         u"Flag Column Unique"_s, 1);
    }

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema.connect(), window, u"Sybase"_s);
    QVERIFY2(ran == (repeat == 0), qPrintable(f.ui().messages.value(0).text + window.runErrors.join(u'\n')));
    // The server was never asked to take the repeating row: it refused nothing.
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (repeat != 0) {
        QVERIFY(!f.ui().messages.isEmpty());
        QVERIFY2(f.ui().messages.first().text.startsWith(u"Row "_s + QString::number(repeat) +
                                                         u" of the rule for table keycase would repeat its key "
                                                         "code: an earlier row holds the same value."_s),
                 qPrintable(f.ui().messages.first().text));
    }
    QStringList held;
    for (db::Recordset rs = schema.db().openRecordset(u"select code from "_s + schema.table(table)); !rs.eof();
         rs.moveNext()) {
        held << rs.value(0).toString();
    }
    held.sort();
    QCOMPARE(held, stored);
}

void tst_KeyGuard::aKeyComparesTextByItsIndexsCollation_data()
{
    QTest::addColumn<QString>("server"); // "SQLite": the embedded engine's file
    QTest::addColumn<QString>("column"); // name's declaration
    QTest::addColumn<QString>("index");  // the unique index's column
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("told"); // how the message begins; empty: every row stored

    // name takes a and A from a value list, whose count alone would keep them apart.
    const QString repeat = u"Row 2 of the rule for table t would repeat its key name: an earlier row holds the same "
                           "value."_s;
    QTest::newRow("SQLite, an index of NOCASE on a column of BINARY")
        << u"SQLite"_s << u"text not null"_s << u"name collate nocase"_s << QStringList{u"a"_s} << repeat;
    QTest::newRow("SQLite, an index by the column's collation")
        << u"SQLite"_s << u"text not null"_s << u"name"_s << QStringList{u"A"_s, u"a"_s} << QString();
    // Counted before the run by the column's collation, as before.
    QTest::newRow("SQLite, a column of NOCASE") << u"SQLite"_s << u"text collate nocase not null"_s << u"name"_s
                                                << QStringList{} << u"The rule for table t makes 2 rows"_s;
    QTest::newRow("PostgreSQL, an index of a nondeterministic collation on a plain column")
        << u"PostgreSQL"_s << u"text not null"_s << u"name collate %1.ci"_s << QStringList{u"a"_s} << repeat;
    // A deterministic collation holds apart what differs in a byte, whatever the index names.
    QTest::newRow("PostgreSQL, an index of a deterministic collation")
        << u"PostgreSQL"_s << u"text not null"_s << u"name collate \"C\""_s << QStringList{u"A"_s, u"a"_s} << QString();
}

void tst_KeyGuard::aKeyComparesTextByItsIndexsCollation()
{
    QFETCH(QString, server);
    QFETCH(QString, column);
    QFETCH(QString, index);
    QFETCH(QStringList, stored);
    QFETCH(QString, told);
    const bool sqlite = server == u"SQLite"_s;
    if (!sqlite) {
        KESTROVA_REQUIRE_PG();
    }
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const QStringList ddl{
        u"create collation %1.ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"_s,
        u"create table %1.t (id integer primary key, name "_s + column + u")"_s,
        u"create unique index t_name on %1.t ("_s + index + u")"_s,
    };
    const QString path = QDir(f.folder()).filePath(u"names.mdb"_s);
    std::unique_ptr<LiveSchema> schema;
    if (sqlite) {
        auto file = db::Database::createFile(path);
        for (const QString &statement : ddl.mid(1)) {
            file->execute(QString(statement).replace(u"%1."_s, QString()));
        }
        file.reset();
        auto source = db::Database::openFile(path);
        modKestrova::OpenRepository();
        modDatabaseMaintenance::readSchemaDAO(*source, *modKestrova::gRepository, 1, {});
    } else {
        schema = readLiveSchema(LiveServerKind::PostgreSQL, u"kestrova_keyindex"_s, ddl, {u"t"_s});
    }
    createRunScenario();
    setRunQuantity(2);
    const db::Recordset rule = columnRuleOf(u"name"_s, u"t"_s);
    QVERIFY(!rule.eof());
    ValueSourceFixture::addCategory(1, {u"a"_s, u"A"_s});
    modValueSourceEditor::Settings list;
    list.type = u"V"_s;
    list.categoryId = 1;
    list.startRow = u"1"_s;
    list.endRow = u"999999999"_s;
    list.readInterval = u"1"_s;
    list.readOrder = u"S"_s;
    list.holdFrequency = u"1"_s;
    list.inputInQuotes = u"D"_s;
    list.endOfValues = u"S"_s;
    modValueSourceEditor::SaveValueSource(*modKestrova::gRepository,
                                          {long(rule.number(u"Id"_s)), long(rule.number(u"FK TTR Id"_s)),
                                           long(rule.number(u"FK COL Id"_s)), long(rule.number(u"FK TAB Id"_s)), 1,
                                           modKestrova::gTSOId},
                                          list);

    HeadlessRunWindow window;
    bool ran = false;
    if (sqlite) {
        window.textFile = false;
        modKestrova::gDAODatabase = db::Database::openFile(path);
        modKestrova::gDataAccess = u"D"_s;
        modKestrova::gTargetDBMS = u"Jet"_s;
        ran = modGenerateData::TestDataGenerateAll(window);
        modKestrova::gDAODatabase.reset();
    } else {
        ran = runIntoServer(schema->connect(), window);
    }
    // The server was never asked to take a row it refuses.
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QCOMPARE(ran, told.isEmpty());
    if (told.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    } else {
        QVERIFY(!f.ui().messages.isEmpty());
        QVERIFY2(f.ui().messages.first().text.startsWith(told), qPrintable(f.ui().messages.first().text));
    }
    QStringList held;
    if (sqlite) {
        auto target = db::Database::openFile(path);
        for (db::Recordset rs = target->openRecordset(u"select name from t"_s); !rs.eof(); rs.moveNext()) {
            held << rs.value(0).toString();
        }
    } else {
        for (db::Recordset rs = schema->db().openRecordset(u"select name from "_s + schema->table(u"t"_s)); !rs.eof();
             rs.moveNext()) {
            held << rs.value(0).toString();
        }
    }
    held.sort();
    QCOMPARE(held, stored);
}

void tst_KeyGuard::aColumnReadBeforeCollationsWereKeptIsHeldAsTheServerComparesIt_data()
{
    QTest::addColumn<LiveServerKind>("kind");
    QTest::addColumn<QString>("declared");   // the key column's type, "%1" for the schema
    QTest::addColumn<QByteArray>("lines");   // the file the key is read from
    QTest::addColumn<QStringList>("stored"); // the keys the server holds after the run
    QTest::addColumn<int>("repeat");         // the row the run stops before; 0: it writes every row
    QTest::addColumn<QString>("explained");  // what the message says made the two one

    // latin1's default weighs \u00fc as y and keeps \u00c5 apart from A, unlike MariaDB's default.
    const QString swedish = u"varchar(10) character set latin1 collate latin1_swedish_ci"_s;
    QTest::newRow("MariaDB latin1_swedish_ci, M\u00fcller and Myller")
        << LiveServerKind::MariaDB << swedish << QByteArray("M\xc3\xbcller\nMyller\nx1\nx2\nx3\n")
        << QStringList{u"M\u00fcller"_s} << 2
        << u" (the target holds these texts as one key by the weights of latin1_swedish_ci)"_s;
    QTest::newRow("MariaDB latin1_swedish_ci, \u00c5sa and Asa")
        << LiveServerKind::MariaDB << swedish << QByteArray("\xc3\x85sa\nAsa\nx1\nx2\nx3\n")
        << QStringList{u"Asa"_s, u"x1"_s, u"x2"_s, u"x3"_s, u"\u00c5sa"_s} << 0 << QString();
    // A nondeterministic collation that ignores case but not accents, where PostgreSQL's default
    // keeps every differing text apart.
    const QString level2 = u"text collate %1.ci"_s;
    QTest::newRow("PostgreSQL nondeterministic, case")
        << LiveServerKind::PostgreSQL << level2 << QByteArray("a\nA\nx1\nx2\nx3\n") << QStringList{u"a"_s} << 2
        << u" (the target holds texts that differ only in case as one key under und-u-ks-level2)"_s;
    QTest::newRow("PostgreSQL nondeterministic, accents")
        << LiveServerKind::PostgreSQL << level2 << QByteArray("e\n\xc3\xa9\nx1\nx2\nx3\n")
        << QStringList{u"e"_s, u"x1"_s, u"x2"_s, u"x3"_s, u"\u00e9"_s} << 0 << QString();
}

//! A repository made before a column's collation was kept, upgraded at start-up, holds none for
//! the column: a run into the server asks it, and holds the key as the server does.
void tst_KeyGuard::aColumnReadBeforeCollationsWereKeptIsHeldAsTheServerComparesIt()
{
    QFETCH(LiveServerKind, kind);
    QFETCH(QString, declared);
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, stored);
    QFETCH(int, repeat);
    QFETCH(QString, explained);
    if (kind == LiveServerKind::PostgreSQL) {
        KESTROVA_REQUIRE_PG();
    } else {
        KESTROVA_REQUIRE_MARIADB();
    }
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(kind, u"kestrova_keyupgraded"_s);
    const QString table = u"keycase"_s;
    if (kind == LiveServerKind::PostgreSQL) {
        schema.execute(
            {u"create collation %1.ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"_s});
    }
    schema.execute({u"create table "_s + schema.table(table) + u" (code "_s +
                    QString(declared).replace(u"%1"_s, schema.name()) + u" primary key)"_s});
    if (kind == LiveServerKind::PostgreSQL) {
        readIntoRunScenario(schema.db(), schema.name());
    } else {
        readThrough(u"A"_s, schema.db());
        keepOnlyTables({table});
        createRunScenario();
    }
    // As the version before left the repository: no collation of a column, no keys of the
    // server's own; then started, which adds what is missing.
    db::Database &repository = *modKestrova::gRepository;
    QString ddl = repository.scalar(u"select sql from sqlite_master where name = 'Column'"_s).toString();
    ddl.remove(QRegularExpression(u"\\s*\\[Collation\\] TEXT\\(255\\),?"_s));
    QVERIFY(!ddl.contains(u"[Collation]"_s));
    repository.execute(u"alter table [Column] rename to [Column Read]"_s);
    repository.execute(ddl);
    QStringList kept;
    for (db::Recordset rs = repository.openRecordset(u"pragma table_info([Column])"_s); !rs.eof(); rs.moveNext()) {
        kept << u"["_s + rs.value(1).toString() + u"]"_s;
    }
    repository.execute(u"insert into [Column] ("_s + kept.join(u", "_s) + u") select "_s + kept.join(u", "_s) +
                       u" from [Column Read]"_s);
    repository.execute(u"drop table [Column Read]"_s);
    repository.execute(u"drop table [Table Key Column]"_s);
    modOptionsMaintenance::CheckRepositoryVersion();
    QVERIFY(
        modKestrova::gRepository->scalar(u"select count(*) from [Column] where [Collation] is not null"_s).toInt() ==
        0);
    setRunQuantity(5);
    const db::Recordset rule = columnRuleOf(u"code"_s, table);
    QVERIFY(!rule.eof());
    readKeyFromFile(long(rule.number(u"Id"_s)), long(rule.number(u"FK TTR Id"_s)), long(rule.number(u"FK COL Id"_s)),
                    long(rule.number(u"FK TAB Id"_s)), fileOf(f.folder(), u"codes.txt"_s, lines));

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema.connect(), window, u"Sybase"_s);
    QVERIFY2(ran == (repeat == 0), qPrintable(f.ui().messages.value(0).text + window.runErrors.join(u'\n')));
    // The server was never asked to take the repeating row: it refused nothing.
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (repeat != 0) {
        QVERIFY(!f.ui().messages.isEmpty());
        const QString message = f.ui().messages.first().text;
        QVERIFY2(message.startsWith(u"Row "_s + QString::number(repeat) +
                                    u" of the rule for table keycase would repeat its key code: an earlier row holds "
                                    "the same value."_s),
                 qPrintable(message));
        QVERIFY2(message.contains(explained), qPrintable(message));
    }
    QStringList held;
    for (db::Recordset rs = schema.db().openRecordset(u"select code from "_s + schema.table(table)); !rs.eof();
         rs.moveNext()) {
        held << rs.value(0).toString();
    }
    held.sort();
    QCOMPARE(held, stored);
}

void tst_KeyGuard::aKeyNotCountedExactlyIsWatched_data()
{
    // Table PAIR: A and B, both Character 1, its identifier; each column made from the row number
    // of a range of its own. Character 1 writes 10 as "1": A of 1-10 and B of 1-11 keep 9 values
    // each, 81 together by their product, but row 10 writes "1", "1" as row 1 did.
    QTest::addColumn<long>("bEnd");
    QTest::addColumn<long>("rows");
    QTest::addColumn<QString>("message"); // empty: the run writes every row

    QTest::newRow("columns of separate ranges that repeat together")
        << 11L << 50L
        << u"Row 10 of the rule for table PAIR would repeat its key A, B: an earlier row holds the same values."
           "\r\rTable: PAIR\rKey: A, B\rColumn: A, B\rRow: 10\r\rValue: 1, 1\r\rThe key takes A from the range 1-10 "
           "and B from the range 1-11. Its columns A (Character 1) and B (Character 1) cannot hold every number of "
           "their ranges apart. Edit the scenario and give A and B ranges that their columns hold, or make fewer rows "
           "(a lower End Range for the rule). Nothing of this row was written."_s;
    // More rows than the 81 the two columns can keep at most: told before the run, as a bound.
    QTest::newRow("columns of separate ranges fewer than the rows")
        << 11L << 100L
        << u"The rule for table PAIR makes 100 rows, but its key A, B keeps at most 81 different values in its "
           "columns A (Character 1) and B (Character 1): the key would repeat."_s;
    // 1-9 and 1-8 stay apart for 72 rows, each column keeping all it takes: counted exactly.
    QTest::newRow("columns of separate ranges counted apart") << 8L << 72L << QString();
}

void tst_KeyGuard::aKeyNotCountedExactlyIsWatched()
{
    QFETCH(long, bEnd);
    QFETCH(long, rows);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const long table = f.addTable(u"PAIR"_s);
    const long a = f.addColumn(table, u"A"_s, u"Character"_s, 1);
    const long b = f.addColumn(table, u"B"_s, u"Character"_s, 1);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s,
                               {qlonglong(table)});
    const long rule = f.addTableRule(table, 1, rows, rows);
    GenerationFixture::setColumnRule(rule, a, u"Start Range"_s, 1);
    GenerationFixture::setColumnRule(rule, a, u"End Range"_s, message.isEmpty() ? 9 : 10);
    GenerationFixture::setColumnRule(rule, b, u"Start Range"_s, 1);
    GenerationFixture::setColumnRule(rule, b, u"End Range"_s, qlonglong(bEnd));

    const QByteArray earlier = "an earlier run's file\r\nwith its own bytes|1\n";
    const QString output = fileOf(f.folder(), u"PAIR.txt"_s, earlier);
    HeadlessRunWindow window;
    QString text;
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"PAIR.txt"_s, &text, &window);
    // The guard's scratch file goes with the run, whether the run ends or stops.
    QVERIFY(!QFile::exists(modKestrova::gTSODirectory + u"/TestData.guard"_s));
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        const QStringList written =
            text.section(u"-- Target format = Text File - Delimited\n"_s, 1).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(written.size(), int(rows));
        QCOMPARE(QSet<QString>(written.cbegin(), written.cend()).size(), int(rows));
        return;
    }
    QVERIFY2(!ran, qPrintable(text));
    QVERIFY(window.runErrors.isEmpty());
    QVERIFY(!f.ui().messages.isEmpty());
    QVERIFY2(f.ui().messages.first().text.startsWith(message), qPrintable(f.ui().messages.first().text));
    QCOMPARE(bytesOf(output), earlier);
}

void tst_KeyGuard::aKeyTakenFromAParentIsWatched()
{
    // Parent P writes K, Character 1 of 1-10, as "1" .. "9" and "1" again; child C takes its key
    // CK from K, a parent row for each row. The count before the run takes the 10 parent rows
    // for 10 different values; row 10 of C repeats row 1.
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const long parent = f.addTable(u"P"_s);
    const long k = f.addColumn(parent, u"K"_s, u"Character"_s, 1);
    const long child = f.addTable(u"C"_s);
    const long ck = f.addColumn(child, u"CK"_s, u"Character"_s, 1);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s,
                               {qlonglong(child)});
    const long parentRule = f.addTableRule(parent, 1, 10, 10);
    const long childRule = f.addTableRule(child, 1, 10, 10);
    GenerationFixture::addDependency(childRule, child, ck, parentRule, parent, k, 1);

    const QByteArray earlier = "an earlier run's file\r\nwith its own bytes|1\n";
    const QString output = fileOf(f.folder(), u"PC.txt"_s, earlier);
    HeadlessRunWindow window;
    QString text;
    QVERIFY2(!f.runToFile(u"Text File - Delimited"_s, u"PC.txt"_s, &text, &window), qPrintable(text));
    QVERIFY(window.runErrors.isEmpty());
    QVERIFY(!f.ui().messages.isEmpty());
    QVERIFY2(f.ui().messages.first().text.startsWith(
                 u"Row 10 of the rule for table C would repeat its key CK: an earlier row holds the same value."
                 "\r\rTable: C\rKey: CK\rColumn: CK\rRow: 10\r\rValue: 1\r\rThe key takes CK from the 10 rows of "
                 "table P. In Set Foreign Keys, lower the quantity generated for each parent row (and its increment) "
                 "or give the parent rule more rows, and see that the parent's rows differ in K. Nothing of this row "
                 "was written."_s),
             qPrintable(f.ui().messages.first().text));
    QCOMPARE(bytesOf(output), earlier);
}

void tst_KeyGuard::aFolderWhereTheKeysAreKeptFailsTheRunNamingIt()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"ITEM"_s);
    const long code = f.addColumn(table, u"CODE"_s, u"Character"_s, 10);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [Id] = ?"_s, {qlonglong(code)});
    const long rule = f.addTableRule(table, 1, 3, 3);
    readKeyFromFile(rule, code, table, fileOf(f.folder(), u"codes.txt"_s, "A1\nA2\nA3\n"));
    // A folder of the user's where the run keeps its keys, with a file in it.
    const QString guard = modKestrova::gTSODirectory + u"/TestData.guard"_s;
    QVERIFY(QDir().mkpath(guard));
    const QString inside = fileOf(guard, u"notes.txt"_s, "kept");

    HeadlessRunWindow window;
    QString text;
    QVERIFY(!f.runToFile(u"Text File - Delimited"_s, u"ITEM.txt"_s, &text, &window));
    QCOMPARE(window.runMessages,
             QStringList{u"Error: 75 Path/File access error ('"_s + guard + u"' is a folder, not a file.)"_s});
    QCOMPARE(bytesOf(inside), QByteArray("kept"));
}

void tst_KeyGuard::aKeyIsHeldOverEveryRuleOfItsTable_data()
{
    // Table ITEM: ID (Long Integer, numbered by the server) and CODE (Character 10) beside NOTE.
    // Two rules of 3 rows: the first leaves ID out; the second writes ID from the file, or leaves
    // it out too. CODE is read from the file `codes` in both rules. Into a file no server says
    // where its numbers start: the first rule's are not known, and are never taken for 1, 2, 3.
    QTest::addColumn<bool>("withCode");   // the key is ID and CODE; otherwise ID alone
    QTest::addColumn<QByteArray>("ids");  // the second rule's IDs; empty: left to the server
    QTest::addColumn<QString>("message"); // how the message begins; empty: the run writes every row

    QTest::newRow("a server-numbered key left out in one rule and read from a file in the other")
        << false << QByteArray("5\n2\n6\n") << QString();
    QTest::newRow("a server-numbered key read from a file past the server's numbers")
        << false << QByteArray("5\n7\n6\n") << QString();
    QTest::newRow("a server-numbered key left out in one rule and repeated by a file in the other")
        << false << QByteArray("5\n2\n5\n")
        << u"Row 3 of the rule for table ITEM would repeat its key ID: an earlier row holds the same value."
           "\r\rTable: ITEM\rKey: ID\rColumn: ID\rRow: 3\r\rValue: 5"_s;
    QTest::newRow("a server-numbered part left out in both rules beside a part read from a file")
        << true << QByteArray() << QString();
}

void tst_KeyGuard::aKeyIsHeldOverEveryRuleOfItsTable()
{
    QFETCH(bool, withCode);
    QFETCH(QByteArray, ids);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"ITEM"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Long Integer"_s, 0, 10);
    const long code = f.addColumn(table, u"CODE"_s, u"Character"_s, 10);
    f.addColumn(table, u"NOTE"_s, u"Character"_s, 10);
    GenerationFixture::execute(u"update [Column] set [Flag Server Numbered] = 1, [Flag Has Default] = 1 where "
                               "[FK TAB Id] = ? and [Id] = ?"_s,
                               {qlonglong(table), qlonglong(id)});
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] in (?, ?)"_s,
                               {qlonglong(table), qlonglong(id), qlonglong(withCode ? code : id)});
    const QString codes = fileOf(f.folder(), u"codes.txt"_s, "A\nB\nC\n");
    const long first = f.addTableRule(table, 1, 3, 3);
    const long second = f.addTableRule(table, 1, 3, 3);
    for (const long rule : {first, second}) {
        readKeyFromFile(rule, code, table, codes);
    }
    GenerationFixture::setColumnRule(first, id, u"Flag Exclude"_s, 1);
    if (ids.isEmpty()) {
        GenerationFixture::setColumnRule(second, id, u"Flag Exclude"_s, 1);
    } else {
        readKeyFromFile(second, id, table, fileOf(f.folder(), u"ids.txt"_s, ids));
    }

    const QByteArray earlier = "an earlier run's file\n";
    const QString output = fileOf(f.folder(), u"ITEM.txt"_s, earlier);
    HeadlessRunWindow window;
    QString text;
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"ITEM.txt"_s, &text, &window);
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(text.section(u"-- Target format = Text File - Delimited\n"_s, 1).count(u'\n'), 6);
        return;
    }
    QVERIFY2(!ran, qPrintable(text));
    QVERIFY(!f.ui().messages.isEmpty());
    QVERIFY2(f.ui().messages.first().text.startsWith(message), qPrintable(f.ui().messages.first().text));
    QCOMPARE(bytesOf(output), earlier);
}

void tst_KeyGuard::theAdviceNamesWhatTheKeyTakesItsValuesFrom_data()
{
    // Table ITEM: CODE (Character 1) and LINE (Long Integer), its identifier CODE and LINE,
    // written into a delimited file. CODE takes A, A, B, A, C from the source; LINE 1-2 in turn.
    // "FILE" in a message stands for the file's path.
    QTest::addColumn<QString>("source"); // what CODE takes its values from
    QTest::addColumn<QString>("message");

    const QString repeated = u"Row 4 of the rule for table ITEM would repeat its key CODE, LINE: an earlier row holds "
                             "the same values.\r\rTable: ITEM\rKey: CODE, LINE\rColumn: "_s;
    const QString fromTheRow = u", or take the key's values from the row number. Nothing of this row was written."_s;
    QTest::newRow("a value list") << u"list"_s
                                  << repeated +
                                         u"CODE\rRow: 4\r\rValue: A, 2\r\rThe key takes CODE from the value list "
                                         "\"Category 1\" and LINE from the range 1-2. Edit that value list so "
                                         "that it gives each value once"_s +
                                         fromTheRow;
    QTest::newRow("a delimited file") << u"file"_s
                                      << repeated +
                                             u"CODE\rRow: 4\r\rValue: A, 2\r\rThe key takes CODE from the file "
                                             "\"FILE\" and LINE from the range 1-2. Edit that file so "
                                             "that it gives each value once"_s +
                                             fromTheRow;
    // CODE of 1-10 writes 10 as "1"; LINE of 1-9 comes round to 1 at the tenth row.
    QTest::newRow("a range its column cuts")
        << u"range"_s
        << u"Row 10 of the rule for table ITEM would repeat its key CODE, LINE: an earlier row holds the same "
           "values.\r\rTable: ITEM\rKey: CODE, LINE\rColumn: CODE, LINE\rRow: 10\r\rValue: 1, 1\r\rThe key takes CODE "
           "from the range 1-10 and LINE from the range 1-9. Its column CODE (Character 1) cannot hold every number "
           "of its range apart. Edit the scenario and give CODE a range that its column holds, or make fewer rows (a "
           "lower End Range for the rule). Nothing of this row was written."_s;
    // The key is CODE alone from here on. CODE of P writes 1 .. 9 and 1 again; each row of ITEM
    // takes a row of P in turn.
    const QString alone = u" of the rule for table ITEM would repeat its key CODE: an earlier row holds the same "
                          "value.\r\rTable: ITEM\rKey: CODE\rColumn: CODE\rRow: "_s;
    QTest::newRow("a parent's rows")
        << u"parent"_s
        << u"Row 10"_s + alone +
               u"10\r\rValue: 1\r\rThe key takes CODE from the 10 rows of table P. In Set Foreign Keys, lower the "
               "quantity generated for each parent row (and its increment) or give the parent rule more rows, and see "
               "that the parent's rows differ in K. Nothing of this row was written."_s;
    // The same parent rule kept for the dependency alone, which the rule tree does not show.
    QTest::newRow("a parent's rows set in Set Foreign Keys")
        << u"parent kept apart"_s
        << u"Row 10"_s + alone +
               u"10\r\rValue: 1\r\rThe key takes CODE from the 10 parent rows 1-10 of table P given in Set Foreign "
               "Keys. In Set Foreign Keys, lower the quantity generated for each parent row (and its increment) or "
               "give the parent rule more rows, and see that the parent's rows differ in K. Nothing of this row was "
               "written."_s;
    // The same parent rule kept apart, while the user has dragged table P into the rule tree as well:
    // the rows the key names are the ones that rule writes.
    QTest::newRow("a parent's rows, the parent table dragged into the rule tree")
        << u"parent kept apart, in the tree"_s
        << u"Row 10"_s + alone +
               u"10\r\rValue: 1\r\rThe key takes CODE from the 10 rows 1-10 of table P. In Set Foreign Keys, lower "
               "the quantity generated for each parent row (and its increment) or give the parent rule more rows, and "
               "see that the parent's rows differ in K. Nothing of this row was written."_s;
    // LINE reads 1, 1, 2, 2, 3 from a second file: the second row repeats the first.
    const QString second = u"Row 2 of the rule for table ITEM would repeat its key CODE, LINE: an earlier row holds "
                           "the same values.\r\rTable: ITEM\rKey: CODE, LINE\rColumn: CODE, LINE\rRow: 2\r\rValue: A, 1"
                           "\r\rThe key takes CODE from "_s;
    QTest::newRow("two files") << u"two files"_s
                               << second +
                                      u"the file \"FILE\" and LINE from the file \"LINES\". Edit those files so that "
                                      "together they give each key once"_s +
                                      fromTheRow;
    QTest::newRow("a value list and a file")
        << u"list and file"_s
        << second +
               u"the value list \"Category 1\" and LINE from the file \"LINES\". Edit that value list and that file "
               "so that together they give each key once"_s +
               fromTheRow;
    // A second rule writes 1-3 after a first read 1, 2, 3 from a file.
    QTest::newRow("a range beside another rule's file")
        << u"second rule"_s
        << u"Row 1"_s + alone +
               u"1\r\rValue: 1\r\rThe key takes CODE from the range 1-3. Edit the scenario and make fewer rows (a "
               "lower End Range for the rule, or, where its keys are set, fewer generated for each parent row in Set "
               "Foreign Keys), give the key a range that fits its column, or take its values from a value list. "
               "Nothing of this row was written."_s;
}

void tst_KeyGuard::theAdviceNamesWhatTheKeyTakesItsValuesFrom()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const long table = f.addTable(u"ITEM"_s);
    const long code = f.addColumn(table, u"CODE"_s, u"Character"_s, 1);
    const long line = f.addColumn(table, u"LINE"_s, u"Long Integer"_s, 0, 10);
    const bool alone = source.startsWith(u"parent"_s) || source == u"second rule"_s;
    const bool linesFromFile = source == u"two files"_s || source == u"list and file"_s;
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] in (?, ?)"_s,
                               {qlonglong(table), qlonglong(code), qlonglong(alone ? code : line)});
    const QString file = fileOf(f.folder(), u"codes.txt"_s, "A\nA\nB\nA\nC\n");
    const QString lines = fileOf(f.folder(), u"lines.txt"_s, "1\n1\n2\n2\n3\n");
    long rule = 0;
    if (source.startsWith(u"parent"_s)) {
        const long parent = f.addTable(u"P"_s);
        const long k = f.addColumn(parent, u"K"_s, u"Character"_s, 1);
        const long parentRule = f.addTableRule(parent, 1, 10, 10);
        if (source.startsWith(u"parent kept apart"_s)) {
            GenerationFixture::setTableRule(parentRule, u"Flag Use Generated Data"_s, 0);
        }
        if (source == u"parent kept apart, in the tree"_s) {
            f.addTableRule(parent, 1, 10, 10);
        }
        rule = f.addTableRule(table, 1, 10, 10);
        GenerationFixture::addDependency(rule, table, code, parentRule, parent, k, 1);
    } else if (source == u"second rule"_s) {
        const long first = f.addTableRule(table, 1, 3, 3);
        readKeyFromFile(first, code, table, fileOf(f.folder(), u"ones.txt"_s, "1\n2\n3\n"));
        rule = f.addTableRule(table, 1, 3, 3);
    } else {
        const bool range = source == u"range"_s;
        rule = f.addTableRule(table, 1, range ? 11 : 5, range ? 11 : 5);
        if (!linesFromFile) {
            GenerationFixture::setColumnRule(rule, line, u"Start Range"_s, 1);
            GenerationFixture::setColumnRule(rule, line, u"End Range"_s, range ? 9 : 2);
        }
        if (range) {
            GenerationFixture::setColumnRule(rule, code, u"Start Range"_s, 1);
            GenerationFixture::setColumnRule(rule, code, u"End Range"_s, 10);
        } else if (source == u"list"_s || source == u"list and file"_s) {
            ValueSourceFixture::addCategory(1, {u"A"_s, u"A"_s, u"B"_s, u"A"_s, u"C"_s});
            ValueSourceFixture::addValueSource(rule, table, code, u"V"_s, {{u"FK CAT Id"_s, 1}});
        } else {
            readKeyFromFile(rule, code, table, file);
        }
        if (linesFromFile) {
            readKeyFromFile(rule, line, table, lines);
        }
    }

    const QByteArray earlier = "an earlier run's file\n";
    const QString output = fileOf(f.folder(), u"ITEM.txt"_s, earlier);
    HeadlessRunWindow window;
    QString text;
    QVERIFY2(!f.runToFile(u"Text File - Delimited"_s, u"ITEM.txt"_s, &text, &window), qPrintable(text));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().messages.first().text, QString(message).replace(u"FILE"_s, file).replace(u"LINES"_s, lines));
    QCOMPARE(bytesOf(output), earlier);
}

QTEST_GUILESS_MAIN(tst_KeyGuard)
#include "tst_keyguard.moc"
