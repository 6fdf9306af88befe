#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "definitions/SchemaReaders.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/modKestrova.h"

#include <QDate>
#include <QTime>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! The test's own database on the MariaDB server: dropped with everything in it at the end.
const QString Database = u"kestrova_h68b"_s;
//! The table names are the server's only ones, so that a read of every database finds them once.
const QString Parent = u"h68b_parent"_s;
const QString Types = u"h68b_types"_s;
constexpr int Quantity = 20;

std::unique_ptr<db::Database> openDatabase()
{
    return liveServer(LiveServerKind::MariaDB).open(Database);
}

//! The definition of the test's tables, read with the reader given ("A" ADO, "D" DAO over ODBC),
//! with the insert scenario "Run" made current and given the default rules, every rule making
//! Quantity rows. Tables of other databases that a read may bring along are no part of it.
void readIntoRunScenario(const QString &reader, const QStringList &tables)
{
    readThrough(reader, *openDatabase());
    keepOnlyTables(tables);
    createRunScenario();
    setRunQuantity(Quantity);
}

//! Gives the column of that table a constant in the run scenario, and takes its rule in.
void setConstant(const QString &table, const QString &column, const QString &value)
{
    GenerationFixture::execute(
        u"update [TSO Insert Column Rule] set [Constant Value] = ?, [Flag Exclude] = 0 where exists (select 1 "
        "from [Column] c join [Table] t on t.[Id] = c.[FK TAB Id] and t.[FK DBS Id] = c.[FK DBS Id] "
        "where t.[Name] = ? and c.[Name] = ? and c.[Id] = [TSO Insert Column Rule].[FK COL Id] "
        "and c.[FK TAB Id] = [TSO Insert Column Rule].[FK TAB Id])"_s,
        {value, table, column});
}

//! Runs the scenario into the test database in the format given; what the run and its boxes said.
QStringList runInto(GenerationFixture &f, const QString &reader, const QString &format, HeadlessRunWindow &window,
                    bool *ran)
{
    modKestrova::gDataAccess = reader;
    (reader == u"A"_s ? modKestrova::gADOConnection : modKestrova::gDAODatabase) = openDatabase();
    modKestrova::gTargetDBMS = format;
    window.textFile = false;
    *ran = modGenerateData::TestDataGenerateAll(window);
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    f.ui().messages.clear();
    modKestrova::gADOConnection.reset();
    modKestrova::gDAODatabase.reset();
    return said;
}

//! Every row of a table ordered by its first column, each field as the server's text.
QList<QStringList> rowsAsText(const QString &table, const QStringList &columns)
{
    return kestrova::test::rowsAsText(*openDatabase(), table, columns, u"cast(%1 as char)"_s, columns.front());
}

//! A character column's generated value: its name cut to leave room for the row number.
QString nameAndRow(const QString &name, int length, int n)
{
    const QString digits = QString::number(n);
    return name.left(std::max(0, length - int(digits.size()))) + digits;
}

const QString TypesTable =
    u"create table h68b_types (id int primary key, parent_id int unsigned not null, "
    "c_tinyint tinyint, c_tinyint_u tinyint unsigned, c_smallint smallint, c_smallint_u smallint unsigned, "
    "c_mediumint mediumint, c_mediumint_u mediumint unsigned, c_int int, c_int_u int unsigned, c_bigint bigint, "
    "c_bigint_u bigint unsigned, c_flag tinyint(1) not null, c_bool boolean, c_decimal decimal, "
    "c_decimal_102 decimal(10,2), c_float float, c_double double, c_date date, c_datetime datetime, "
    "c_datetime6 datetime(6), c_timestamp timestamp null, c_timestamp3 timestamp(3) null, c_time time, "
    "c_time2 time(2), c_year year, c_char char(4), c_varchar varchar(20), c_text text, "
    "c_enum enum('sad','ok','happy') not null, c_set set('a','b'), c_blob blob, c_json json, c_bit bit(3), "
    "foreign key (parent_id) references h68b_parent (id)) engine=InnoDB"_s;
//! A column named by a reserved word, which MariaDB reads only in its own quotes.
const QString ParentTable =
    u"create table h68b_parent (id int unsigned primary key, `order` varchar(20) not null) engine=InnoDB"_s;

//! A fresh database of the test holding both tables (InnoDB, so that every key is enforced),
//! read with the reader given into the run scenario; dropped with everything in it at the end.
std::unique_ptr<LiveSchema> createAndRead(const QString &reader)
{
    auto database = std::make_unique<LiveSchema>(LiveServerKind::MariaDB, Database);
    database->execute({ParentTable, TypesTable});
    readIntoRunScenario(reader, {Parent, Types});
    return database;
}

} // namespace

class tst_GenerateLiveMariaDB : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aTableOfEveryTypeIsStoredAsGeneratedOrNamed_data();
    void aTableOfEveryTypeIsStoredAsGeneratedOrNamed();
    void unsignedColumnsTakeTheirWholeRange_data();
    void unsignedColumnsTakeTheirWholeRange();
    void aRefusedRowNamesItsTableColumnAndValue();
    void aRefusalNamesOnlyTheColumnsTheServerNamed_data();
    void aRefusalNamesOnlyTheColumnsTheServerNamed();
    void aNumberReachesEveryWholeNumberTypeAsWritten_data();
    void aNumberReachesEveryWholeNumberTypeAsWritten();
};

void tst_GenerateLiveMariaDB::cleanup()
{
    modKestrova::gADOConnection.reset();
    modKestrova::gDAODatabase.reset();
}

void tst_GenerateLiveMariaDB::aTableOfEveryTypeIsStoredAsGeneratedOrNamed_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("format");
    for (const char *reader : {"A", "D"}) {
        for (const char *format : {"DB2 Universal Database", "NonStop SQL", "MS/SQL Server", "Oracle", "Sybase"}) {
            QTest::addRow("%s, %s", reader, format) << QString::fromLatin1(reader) << QString::fromLatin1(format);
        }
    }
}

void tst_GenerateLiveMariaDB::aTableOfEveryTypeIsStoredAsGeneratedOrNamed()
{
    KESTROVA_REQUIRE_MARIADB();
    QFETCH(QString, reader);
    QFETCH(QString, format);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto database = createAndRead(reader);

    // As read: the enum column takes no null, has no default and gets no value by default, and
    // MariaDB gives it its first member, strict or not: no question, and every row is stored so.
    HeadlessRunWindow asRead;
    bool ran = false;
    const QStringList asked = runInto(f, reader, format, asRead, &ran);
    QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u'\n')));
    QVERIFY(ran);
    QCOMPARE(openDatabase()->scalar(u"select count(*) from h68b_types where c_enum = 'sad'"_s).toInt(), Quantity);
    openDatabase()->execute(u"delete from h68b_types"_s);
    openDatabase()->execute(u"delete from h68b_parent"_s);

    // With a constant for it, every row of both tables is stored, each value as it was made.
    setConstant(Types, u"c_enum"_s, u"happy"_s);
    HeadlessRunWindow window;
    const QStringList said = runInto(f, reader, format, window, &ran);
    QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
    QVERIFY(ran);

    QList<QStringList> parents;
    QList<QStringList> made;
    const QDate startDate(2000, 1, 1);
    const QTime startTime(1, 1, 1);
    for (int n = 1; n <= Quantity; ++n) {
        const QString number = QString::number(n);
        const QString time = startTime.addSecs(60 * n).toString(u"HH:mm:ss"_s);
        const QString stamp = u"2000-01-01 "_s + time;
        // DAO has no type of a date alone; the server's catalogue gives the column its own.
        const QString date = startDate.addDays(n).toString(Qt::ISODate);
        parents << QStringList{number, nameAndRow(u"order"_s, 20, n)};
        made << QStringList{number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number,
                            number + u".00"_s,
                            number,
                            number,
                            date,
                            stamp,
                            stamp + u".000000"_s,
                            stamp,
                            stamp + u".000"_s,
                            time,
                            time + u".00"_s,
                            u"<null>"_s,
                            nameAndRow(u"c_char"_s, 4, n),
                            nameAndRow(u"c_varchar"_s, 20, n),
                            u"c_text"_s + number,
                            u"happy"_s,
                            u"<null>"_s,
                            u"<null>"_s,
                            u"<null>"_s,
                            u"<null>"_s};
    }
    QCOMPARE(rowsAsText(Parent, {u"id"_s, u"`order`"_s}), parents);
    QCOMPARE(rowsAsText(Types,
                        {u"id"_s,           u"parent_id"_s,   u"c_tinyint"_s,     u"c_tinyint_u"_s,   u"c_smallint"_s,
                         u"c_smallint_u"_s, u"c_mediumint"_s, u"c_mediumint_u"_s, u"c_int"_s,         u"c_int_u"_s,
                         u"c_bigint"_s,     u"c_bigint_u"_s,  u"c_decimal"_s,     u"c_decimal_102"_s, u"c_float"_s,
                         u"c_double"_s,     u"c_date"_s,      u"c_datetime"_s,    u"c_datetime6"_s,   u"c_timestamp"_s,
                         u"c_timestamp3"_s, u"c_time"_s,      u"c_time2"_s,       u"c_year"_s,        u"c_char"_s,
                         u"c_varchar"_s,    u"c_text"_s,      u"c_enum"_s,        u"c_set"_s,         u"c_blob"_s,
                         u"c_json"_s,       u"c_bit"_s}),
             made);
    // The flags are drawn true or false at random, and stored so: 0 or 1.
    QCOMPARE(openDatabase()
                 ->scalar(u"select count(*) from h68b_types where c_flag in (0, 1) and c_bool in (0, 1)"_s)
                 .toInt(),
             Quantity);
}

void tst_GenerateLiveMariaDB::unsignedColumnsTakeTheirWholeRange_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    for (const char *reader : {"A", "D"}) {
        QTest::addRow("%s, tinyint unsigned", reader) << QString::fromLatin1(reader) << u"c_tinyint_u"_s << u"255"_s;
        QTest::addRow("%s, tinyint", reader) << QString::fromLatin1(reader) << u"c_tinyint"_s << u"-128"_s;
        QTest::addRow("%s, smallint unsigned", reader)
            << QString::fromLatin1(reader) << u"c_smallint_u"_s << u"65535"_s;
        QTest::addRow("%s, mediumint unsigned", reader)
            << QString::fromLatin1(reader) << u"c_mediumint_u"_s << u"16777215"_s;
        QTest::addRow("%s, int unsigned", reader) << QString::fromLatin1(reader) << u"c_int_u"_s << u"4294967295"_s;
        QTest::addRow("%s, bigint unsigned", reader)
            << QString::fromLatin1(reader) << u"c_bigint_u"_s << u"18446744073709551615"_s;
    }
}

void tst_GenerateLiveMariaDB::unsignedColumnsTakeTheirWholeRange()
{
    KESTROVA_REQUIRE_MARIADB();
    QFETCH(QString, reader);
    QFETCH(QString, column);
    QFETCH(QString, value);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto database = createAndRead(reader);
    setConstant(Types, u"c_enum"_s, u"ok"_s);
    setConstant(Types, column, value);
    HeadlessRunWindow window;
    bool ran = false;
    const QStringList said = runInto(f, reader, u"Sybase"_s, window, &ran);
    QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
    QVERIFY(ran);
    const QList<QStringList> rows = rowsAsText(Types, {u"id"_s, column});
    QCOMPARE(rows.size(), Quantity);
    for (const QStringList &row : rows) {
        QCOMPARE(row.value(1), value);
    }
}

void tst_GenerateLiveMariaDB::aRefusedRowNamesItsTableColumnAndValue()
{
    KESTROVA_REQUIRE_MARIADB();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto database = createAndRead(u"A"_s);
    // No such member of the enum: the server refuses the first row of the second table.
    setConstant(Types, u"c_enum"_s, u"glad"_s);
    HeadlessRunWindow window;
    bool ran = true;
    const QStringList said = runInto(f, u"A"_s, u"Sybase"_s, window, &ran);
    QVERIFY(!ran);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.front().contains(u"\r\rTable: h68b_types\rColumn: c_enum\rRow: 1\r\rValue: glad"_s),
             qPrintable(said.front()));
    // Statements sent stay in the target: the run says how many rows it left there.
    QCOMPARE(window.rowsLeft, long(Quantity));
    QCOMPARE(openDatabase()->scalar(u"select count(*) from h68b_parent"_s).toInt(), Quantity);
}

void tst_GenerateLiveMariaDB::aRefusalNamesOnlyTheColumnsTheServerNamed_data()
{
    QTest::addColumn<QStringList>("tables");    // each table's statement, parents first, and rows put in them
    QTest::addColumn<QStringList>("constants"); // table.column=value, or table.column: left out of the run
    QTest::addColumn<QString>("refusal");       // the server's words
    QTest::addColumn<QString>("named");         // the lines the run adds after them

    // The server quotes the statement from where it stopped reading, column names and all.
    QTest::newRow("a syntax error")
        << QStringList{u"create table h79_notes (id int primary key, note varchar(20)) engine=InnoDB"_s}
        << QStringList{} << u"error in your SQL syntax"_s << u"\r\rTable: h79_notes\rRow: 1"_s;
    // The foreign key's own column, not the parent's that it refers to.
    QTest::newRow("a parent row that is not there")
        << QStringList{u"create table h79_parent (id int primary key) engine=InnoDB"_s,
                       u"create table h79_child (id int primary key, parent_id int, foreign key (parent_id) "
                       "references h79_parent (id)) engine=InnoDB"_s}
        << QStringList{u"h79_child.parent_id=999"_s} << u"a foreign key constraint fails"_s
        << u"\r\rTable: h79_child\rColumn: parent_id\rRow: 1\r\rValue: 999"_s;
    // A column that a statement leaves out and that takes no default: the server names it alone.
    QTest::newRow("a column without a default")
        << QStringList{u"create table refused_notes (id int primary key, note varchar(20) not null) engine=InnoDB"_s}
        << QStringList{u"refused_notes.note=x"_s} << u"doesn't have a default value"_s
        << u"\r\rTable: refused_notes\rColumn: note\rRow: 1\r\rValue: x"_s;
    // Left out of the row, the column has no value to show: no line says one.
    QTest::newRow("a column the run leaves out, without a default")
        << QStringList{u"create table h98_left (id int primary key, note varchar(20) not null) engine=InnoDB"_s}
        << QStringList{u"h98_left.note"_s} << u"Field 'note' doesn't have a"_s
        << u"\r\rTable: h98_left\rColumn: note\rRow: 1"_s;
    // The server names the key, not its columns: they are the table's primary key.
    QTest::newRow("a primary key that is there already")
        << QStringList{u"create table h98_keys (id int primary key, note varchar(20)) engine=InnoDB"_s,
                       u"insert into h98_keys (id, note) values (1, 'x')"_s}
        << QStringList{u"h98_keys.note=x"_s} << u"for key 'PRIMARY'"_s
        << u"\r\rTable: h98_keys\rColumn: id\rRow: 1\r\rValue: 1"_s;
    QTest::newRow("a primary key of two columns that is there already")
        << QStringList{u"create table h98_pairs (id int, note varchar(20), primary key (id, note)) engine=InnoDB"_s,
                       u"insert into h98_pairs (id, note) values (1, 'x')"_s}
        << QStringList{u"h98_pairs.note=x"_s} << u"for key 'PRIMARY'"_s
        << u"\r\rTable: h98_pairs\rColumn: id, note\rRow: 1\r\rValue: 1, x"_s;
}

void tst_GenerateLiveMariaDB::aRefusalNamesOnlyTheColumnsTheServerNamed()
{
    KESTROVA_REQUIRE_MARIADB();
    QFETCH(QStringList, tables);
    QFETCH(QStringList, constants);
    QFETCH(QString, refusal);
    QFETCH(QString, named);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema database(LiveServerKind::MariaDB, Database);
    database.execute(tables);
    QStringList names;
    for (const QString &table : std::as_const(tables)) {
        if (table.startsWith(u"create "_s)) {
            names << table.section(u' ', 2, 2);
        }
    }
    readIntoRunScenario(u"A"_s, names);
    for (const QString &constant : std::as_const(constants)) {
        const QString column = constant.section(u'=', 0, 0);
        if (!constant.contains(u'=')) {
            GenerationFixture::execute(
                u"update [TSO Insert Column Rule] set [Flag Exclude] = 1 where exists (select 1 from [Column] c "
                "join [Table] t on t.[Id] = c.[FK TAB Id] and t.[FK DBS Id] = c.[FK DBS Id] where t.[Name] = ? "
                "and c.[Name] = ? and c.[Id] = [TSO Insert Column Rule].[FK COL Id] "
                "and c.[FK TAB Id] = [TSO Insert Column Rule].[FK TAB Id])"_s,
                {column.section(u'.', 0, 0), column.section(u'.', 1)});
            continue;
        }
        setConstant(column.section(u'.', 0, 0), column.section(u'.', 1), constant.section(u'=', 1));
    }
    if (refusal.contains(u"syntax"_s)) {
        // A run writes no statement the server cannot read: the server's own refusal of one,
        // number and words, is given back for the run's first row.
        const auto server = openDatabase();
        QString words;
        try {
            server->execute(u"insert into h79_notes (`id` `note`) values (1, 'x')"_s);
        } catch (const DbError &e) {
            QCOMPARE(e.number(), 1064L);
            words = e.description().section(u']', -1).section(u" (42000)"_s, 0, 0);
        }
        QVERIFY2(words.contains(u"near '`note`"_s), qPrintable(words));
        server->execute(u"create trigger h79_unreadable before insert on h79_notes for each row signal sqlstate "
                        "'42000' set mysql_errno = 1064, message_text = '"_s +
                        QString(words).replace(u"'"_s, u"''"_s) + u"'"_s);
    }
    if (refusal.contains(u"default value"_s)) {
        // The server's own refusal of a row without the column, given back for the run's row.
        const auto server = openDatabase();
        QString words;
        try {
            server->execute(u"insert into refused_notes (id) values (1)"_s);
        } catch (const DbError &e) {
            QCOMPARE(e.number(), 1364L);
            words = e.description().section(u']', -1).section(u" (HY000)"_s, 0, 0);
        }
        QCOMPARE(words, u"Field 'note' doesn't have a default value"_s);
        server->execute(
            u"create trigger refused_without_note before insert on refused_notes for each row signal sqlstate "
            "'HY000' set mysql_errno = 1364, message_text = '"_s +
            QString(words).replace(u"'"_s, u"''"_s) + u"'"_s);
    }
    HeadlessRunWindow window;
    bool ran = true;
    const QStringList said = runInto(f, u"A"_s, u"Sybase"_s, window, &ran);
    QVERIFY(!ran);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.front().contains(refusal), qPrintable(said.front()));
    QVERIFY2(said.front().endsWith(named), qPrintable(said.front()));
}

void tst_GenerateLiveMariaDB::aNumberReachesEveryWholeNumberTypeAsWritten_data()
{
    QTest::addColumn<QString>("type");
    // Empty: the type as read (a bit, a year, a list's member are held as the server's own).
    QTest::addColumn<QString>("dataType");
    // Empty: generated, the row's number.
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("stored");
    // The server reads a text bound into a bit column as its bytes ("5" is too long for bit(3)),
    // where the number written in a script is a number.
    QTest::newRow("bit, as read") << u"bit(3)"_s << QString() << u"5"_s << u"5"_s;
    QTest::newRow("bit, a whole number") << u"bit(3)"_s << u"Long Integer"_s << u"5"_s << u"5"_s;
    QTest::newRow("bit, a whole number generated") << u"bit(8)"_s << u"Long Integer"_s << QString() << QString();
    QTest::newRow("year, as read") << u"year"_s << QString() << u"2024"_s << u"2024"_s;
    QTest::newRow("year, a whole number") << u"year"_s << u"Long Integer"_s << u"2024"_s << u"2024"_s;
    QTest::newRow("enum, a member") << u"enum('a','b')"_s << QString() << u"b"_s << u"b"_s;
    QTest::newRow("enum, a member's number") << u"enum('a','b')"_s << u"Long Integer"_s << u"2"_s << u"b"_s;
    QTest::newRow("set, its members") << u"set('a','b')"_s << QString() << u"a,b"_s << u"a,b"_s;
    QTest::newRow("set, their number") << u"set('a','b')"_s << u"Long Integer"_s << u"3"_s << u"a,b"_s;
    QTest::newRow("bigint unsigned") << u"bigint unsigned"_s << QString() << u"18446744073709551615"_s
                                     << u"18446744073709551615"_s;
}

void tst_GenerateLiveMariaDB::aNumberReachesEveryWholeNumberTypeAsWritten()
{
    KESTROVA_REQUIRE_MARIADB();
    QFETCH(QString, type);
    QFETCH(QString, dataType);
    QFETCH(QString, constant);
    QFETCH(QString, stored);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const QString table = u"h108a_numbers"_s;
    const auto database =
        readLiveSchema(LiveServerKind::MariaDB, u"kestrova_h108a"_s,
                       {u"create table h108a_numbers (id int primary key, v "_s + type + u" not null)"_s}, {table});
    if (!dataType.isEmpty()) {
        GenerationFixture::execute(u"update [Column] set [Kestrova Data Type] = ? where [Name] = 'v'"_s, {dataType});
    }
    createRunScenario();
    setRunQuantity(Quantity);
    if (!constant.isEmpty()) {
        setConstant(table, u"v"_s, constant);
    }
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = database->connect();
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    modKestrova::gADOConnection.reset();
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    QVERIFY2(ran && said.isEmpty(), qPrintable(said.join(u'\n')));
    const QString asText = type.startsWith(u"bit"_s) ? u"cast(%1 + 0 as char)"_s : u"cast(%1 as char)"_s;
    QList<QStringList> expected;
    for (int n = 1; n <= Quantity; ++n) {
        expected << QStringList{QString::number(n), stored.isEmpty() ? QString::number(n) : stored};
    }
    QCOMPARE(kestrova::test::rowsAsText(database->db(), database->table(table), {u"id"_s, u"v"_s}, asText, u"id"_s),
             expected);
}

QTEST_MAIN(tst_GenerateLiveMariaDB)
#include "tst_generatelive_mariadb.moc"
