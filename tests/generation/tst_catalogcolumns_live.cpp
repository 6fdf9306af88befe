#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueSourceFixture.h"

#include "generation/modGenerateData.h"
#include "ruleeditor/modRulePanels.h"
#include "shell/modKestrova.h"

#include <QFile>
#include <QtTest>

#include <cmath>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"catalog73live"_s;
constexpr int Rows = 2;

//! A column of the test table: what each row is given (a constant gives the first value to both),
//! and how its stored value is compared: as text, as a whole number or as a floating number.
struct Given {
    QString column;
    QStringList values;
    enum Kind { Text, Whole, Floating } kind = Text;
};

QString chars(char16_t c, int count)
{
    return QString(count, QChar(c));
}

const QString Smiles = QString(u"\U0001F600"_s).repeated(5);

//! The table a wiki, an accounting and a monitoring schema have between them: long and unbounded
//! texts, floating numbers at their limits, a big integer, a date in a two-column key, a time with
//! fractions, characters beyond the basic plane, a column the server computes, a key the server
//! numbers itself (PostgreSQL) with a child naming it, and a partitioned table.
QStringList ddl(LiveServerKind kind)
{
    if (kind == LiveServerKind::PostgreSQL) {
        return {u"create extension if not exists citext"_s,
                u"create table %1.owner73 (id integer generated always as identity primary key, name varchar(5))"_s,
                u"create table %1.item73 (code char(3) not null, day date not null, t_text text, t_long varchar, "
                "t_ci citext, f_real real, f_double double precision, f_float float, n_big bigint, t_time time(3), "
                "v5 varchar(5), g integer generated always as (char_length(v5)) stored, "
                "owner_id integer references %1.owner73 (id), primary key (code, day))"_s,
                u"create table %1.part73 (id integer primary key, note text) partition by range (id)"_s,
                u"create table %1.part73_low partition of %1.part73 for values from (minvalue) to (2)"_s,
                u"create table %1.part73_high partition of %1.part73 for values from (2) to (maxvalue)"_s};
    }
    return {u"create table %1.owner73 (id integer auto_increment primary key, name varchar(5)) engine=InnoDB"_s,
            u"create table %1.item73 (code char(3) not null, day date not null, t_text text, t_long mediumtext, "
            "f_real float, f_double double, f_float float, n_big bigint, t_time time(2), v5 varchar(5), "
            "g integer as (char_length(v5)) persistent, owner_id integer, primary key (code, day), "
            "foreign key (owner_id) references %1.owner73 (id)) engine=InnoDB default charset=utf8mb4"_s,
            u"create table %1.part73 (id integer primary key, note text) engine=InnoDB "
            "partition by range (id) (partition p_low values less than (2), "
            "partition p_high values less than maxvalue)"_s};
}

//! The test's tables made afresh on the server and read with the reader given ("A" ADO, "D" DAO
//! over ODBC); dropped when the schema goes.
std::unique_ptr<LiveSchema> createAndRead(LiveServerKind server, const QString &reader)
{
    auto schema = std::make_unique<LiveSchema>(server, Schema);
    schema->execute(ddl(server));
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    readThrough(reader, *schema->connect(), options);
    return schema;
}

//! The values of item73 at each column's real limit on that server.
QList<Given> givenValues(LiveServerKind kind)
{
    const bool postgres = kind == LiveServerKind::PostgreSQL;
    QList<Given> given{
        {u"code"_s, {u"ABC"_s, u"ABC"_s}},
        {u"t_text"_s, postgres ? QStringList{chars(u'a', 100000), chars(u'b', 10000)}
                               : QStringList{chars(u'a', 10000), chars(u'b', 65535)}},
        {u"t_long"_s, postgres ? QStringList{chars(u'c', 10000), chars(u'd', 300)}
                               : QStringList{chars(u'c', 100000), chars(u'd', 300)}},
        {u"f_real"_s, {u"3.4e38"_s, u"1e-30"_s}, Given::Floating},
        {u"f_double"_s, {u"1e300"_s, u"1e-30"_s}, Given::Floating},
        {u"f_float"_s, {u"1e20"_s, u"12345678901"_s}, Given::Floating},
        {u"n_big"_s, {u"3000000000"_s, u"9223372036854775807"_s}, Given::Whole},
        {u"v5"_s, {Smiles, u"abc\U0001F600e"_s}},
        {u"t_time"_s,
         postgres ? QStringList{u"01:02:03.5"_s, u"23:59:59.125"_s} : QStringList{u"01:02:03.25"_s, u"23:59:59.75"_s}},
    };
    if (postgres) {
        given << Given{u"t_ci"_s, {chars(u'e', 10000), chars(u'f', 300)}};
    }
    return given;
}

//! Gives each column its values: a list of the values database, a delimited text file of one
//! value a line, or the first value as a constant.
void giveValues(const QList<Given> &given, const QString &how, const QString &folder)
{
    long category = 0;
    for (const Given &g : given) {
        const db::Recordset rule = columnRuleOf(g.column, u"item73"_s);
        QVERIFY2(!rule.eof(), qPrintable(g.column));
        const long ruleId = long(rule.value(1).toLongLong());
        const long tableId = long(rule.value(2).toLongLong());
        const long columnId = long(rule.value(3).toLongLong());
        QVariantMap fields{{u"FK TCR Id"_s, rule.value(0)}, {u"FK TSO Id"_s, qlonglong(modKestrova::gTSOId)}};
        if (how == u"constant"_s) {
            GenerationFixture::setColumnRule(ruleId, columnId, u"Constant Value"_s, g.values.first());
        } else if (how == u"list"_s) {
            ValueSourceFixture::addCategory(++category, g.values);
            fields.insert(u"FK CAT Id"_s, qlonglong(category));
            ValueSourceFixture::addValueSource(ruleId, tableId, columnId, u"V"_s, fields);
        } else {
            const QString path = folder + u"/"_s + g.column + u".txt"_s;
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((g.values.join(u'\n') + u'\n').toUtf8());
            file.close();
            fields.insert({{u"Name and Path"_s, path},
                           {u"Delimiter"_s, u","_s},
                           {u"Delimited Field Number"_s, 1},
                           {u"Start from Column"_s, 1},
                           {u"End at Column"_s, 200000},
                           {u"Code Input Value In Quotes"_s, u"N"_s}});
            ValueSourceFixture::addValueSource(ruleId, tableId, columnId, u"D"_s, fields);
        }
    }
}

//! Where a stored value differs from the one given: nothing when every value is as given.
QString differences(db::Database &server, LiveServerKind kind, const QList<Given> &given, bool constant)
{
    QString found;
    const QString asText = kind == LiveServerKind::PostgreSQL ? u"%1::text"_s : u"cast(%1 as char)"_s;
    for (const Given &g : given) {
        const QList<QStringList> rows = rowsAsText(server, Schema + u".item73"_s, {g.column}, asText, u"day"_s);
        if (rows.size() != Rows) {
            return g.column + u": "_s + QString::number(rows.size()) + u" rows"_s;
        }
        for (int row = 0; row < Rows; ++row) {
            const QString &stored = rows[row].first();
            const QString &wanted = g.values[constant ? 0 : row];
            bool same = stored == wanted;
            if (g.kind == Given::Whole) {
                same = stored.toLongLong() == wanted.toLongLong();
            } else if (g.kind == Given::Floating) {
                // As the column's own precision holds the number; MariaDB shows a float in six digits.
                same = std::abs(stored.toDouble() / wanted.toDouble() - 1) < 1e-5;
            }
            if (!same) {
                found += g.column + u" row "_s + QString::number(row + 1) + u": "_s + stored.left(40) + u" ("_s +
                         QString::number(stored.size()) + u") for "_s + wanted.left(40) + u" ("_s +
                         QString::number(wanted.size()) + u")\n"_s;
            }
        }
    }
    return found;
}

//! The live formats a run offers.
const QStringList Formats{u"DB2 Universal Database"_s, u"NonStop SQL"_s, u"MS/SQL Server"_s, u"Oracle"_s, u"Sybase"_s};

} // namespace

//! A definition read from PostgreSQL or MariaDB takes each column and table as the server's
//! catalogue has them, and a run stores every value at a column's real limit as it is given.
class tst_CatalogColumnsLive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyColumnIsReadAsTheCatalogueHasIt_data();
    void everyColumnIsReadAsTheCatalogueHasIt();
    void everyValueAtItsLimitIsStoredAsGiven_data();
    void everyValueAtItsLimitIsStoredAsGiven();
    void aScriptIsToldOfTheKeyTheServerNumbers();
};

void tst_CatalogColumnsLive::cleanup()
{
    modKestrova::gADOConnection.reset();
    modKestrova::gDAODatabase.reset();
}

void tst_CatalogColumnsLive::everyColumnIsReadAsTheCatalogueHasIt_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("reader");
    // Table|name|Kestrova type|length|generated|identity of each column read, then the tables.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("tables");
    const QString unlimited = QString::number(1073741823);
    for (const LiveServerKind kind : liveServerKinds()) {
        const bool postgres = kind == LiveServerKind::PostgreSQL;
        QStringList columns{
            u"owner73|id|Long Integer|0|N|"_s + (postgres ? u"Y"_s : u"N"_s),
            u"owner73|name|Character|5|N|N"_s,
            u"item73|code|Character|3|N|N"_s,
            u"item73|day|Date|0|N|N"_s,
            u"item73|t_text|Character|"_s + (postgres ? unlimited : u"65535"_s) + u"|N|N"_s,
            u"item73|t_long|Character|"_s + (postgres ? unlimited : u"16777215"_s) + u"|N|N"_s,
        };
        if (postgres) {
            columns << u"item73|t_ci|Character|"_s + unlimited + u"|N|N"_s;
        }
        columns << u"item73|f_real|Single|0|N|N"_s << u"item73|f_double|Double|0|N|N"_s
                << (postgres ? u"item73|f_float|Double|0|N|N"_s : u"item73|f_float|Single|0|N|N"_s)
                << u"item73|n_big|Big Integer|0|N|N"_s << u"item73|t_time|Time|0|N|N"_s
                << u"item73|v5|Character|5|N|N"_s << u"item73|g|Long Integer|0|Y|N"_s
                << u"item73|owner_id|Long Integer|0|N|N"_s << u"part73|id|Long Integer|0|N|N"_s
                << (u"part73|note|Character|"_s + (postgres ? unlimited : u"65535"_s) + u"|N|N"_s);
        for (const QString &reader : {u"A"_s, u"D"_s}) {
            QTest::addRow("%s: %s", qPrintable(liveServer(kind).name), reader == u"A"_s ? "ADO" : "DAO")
                << kind << reader << columns << QStringList{u"owner73"_s, u"item73"_s, u"part73"_s};
        }
    }
}

void tst_CatalogColumnsLive::everyColumnIsReadAsTheCatalogueHasIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, reader);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, tables);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = createAndRead(server, reader);

    QStringList read;
    QStringList tablesRead;
    modKestrova::OpenRepository();
    for (db::Recordset rs = modKestrova::gRepository->openRecordset(
             u"select t.[Name], c.[Name], c.[Kestrova Data Type], c.[Kestrova Character Maximum Length], "
             "c.[Flag Generated], c.[Flag Identity Always] from [Column] c join [Table] t on t.[FK DBS Id] = "
             "c.[FK DBS Id] and t.[Id] = c.[FK TAB Id] where c.[FK DBS Id] = 1 order by t.[Id], c.[Id]"_s);
         !rs.eof(); rs.moveNext()) {
        read << QStringList{rs.value(0).toString(),
                            rs.value(1).toString(),
                            rs.value(2).toString(),
                            rs.value(3).toString(),
                            rs.value(4).toBool() ? u"Y"_s : u"N"_s,
                            rs.value(5).toBool() ? u"Y"_s : u"N"_s}
                    .join(u'|');
    }
    for (db::Recordset rs = modKestrova::gRepository->openRecordset(u"select [Name] from [Table] order by [Id]"_s);
         !rs.eof(); rs.moveNext()) {
        tablesRead << rs.value(0).toString();
    }
    std::sort(read.begin(), read.end());
    std::sort(columns.begin(), columns.end());
    std::sort(tablesRead.begin(), tablesRead.end());
    std::sort(tables.begin(), tables.end());
    QCOMPARE(tablesRead, tables);
    QCOMPARE(read, columns);

    // The rule editor takes a floating column's limits and five characters of a varchar(5).
    const auto fits = [](const QString &column, const QString &constant) {
        db::Recordset rs = modKestrova::gRepository->openRecordset(
            u"select * from [Column] where [FK DBS Id] = 1 and [Name] = ?"_s, {column});
        QVariantMap fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            fields.insert(rs.field(i).name, rs.value(i));
        }
        return modRulePanels::constantFitsColumn(fields, constant, u"B"_s);
    };
    modKestrova::gDecimalPoint = u"."_s;
    for (const QString &constant : {u"1e20"_s, u"100000000000000000000"_s, u"1e300"_s, u"1e-30"_s}) {
        QVERIFY2(fits(u"f_double"_s, constant), qPrintable(constant));
    }
    QVERIFY(fits(u"f_real"_s, u"3.4e38"_s));
    QVERIFY(fits(u"n_big"_s, u"3000000000"_s));
    QVERIFY(fits(u"v5"_s, Smiles));
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
}

void tst_CatalogColumnsLive::everyValueAtItsLimitIsStoredAsGiven_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("how");
    for (const LiveServerKind kind : liveServerKinds()) {
        for (const QString &reader : {u"A"_s, u"D"_s}) {
            for (const QString &how : {u"list"_s, u"text file"_s, u"constant"_s}) {
                QTest::addRow("%s: %s, %s", qPrintable(liveServer(kind).name), reader == u"A"_s ? "ADO" : "DAO",
                              qPrintable(how))
                    << kind << reader << how;
            }
        }
    }
}

void tst_CatalogColumnsLive::everyValueAtItsLimitIsStoredAsGiven()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, reader);
    QFETCH(QString, how);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = createAndRead(server, reader);
    createRunScenario();
    setRunQuantity(Rows);
    // The parents first: a read through DAO over ODBC finds no foreign keys to order them by.
    GenerationFixture::execute(u"update [TSO Insert Table Rule] set [Sort Order] = 0 where [FK TAB Id] = "
                               "(select [Id] from [Table] where [Name] = 'owner73')"_s);
    const QList<Given> given = givenValues(server);
    giveValues(given, how, f.folder());

    for (const QString &format : Formats) {
        for (const QString &table : {u"item73"_s, u"owner73"_s, u"part73"_s}) {
            schema->db().execute(u"delete from "_s + schema->table(table));
        }
        modKestrova::gDataAccess = reader;
        (reader == u"A"_s ? modKestrova::gADOConnection : modKestrova::gDAODatabase) = schema->connect();
        modKestrova::gTargetDBMS = format;
        HeadlessRunWindow window;
        window.textFile = false;
        const bool ran = modGenerateData::TestDataGenerateAll(window);
        modKestrova::gADOConnection.reset();
        modKestrova::gDAODatabase.reset();
        QVERIFY2(window.runErrors.isEmpty(), qPrintable(format + u": "_s + window.runErrors.join(u'\n')));
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(format + u": "_s + f.ui().messages.value(0).text));
        QVERIFY2(ran, qPrintable(format));
        const QString wrong = differences(schema->db(), server, given, how == u"constant"_s);
        QVERIFY2(wrong.isEmpty(), qPrintable(format + u": "_s + wrong));
        // The generated column is the server's; each child names a parent the run wrote.
        const QString check = u"select count(*) from "_s + schema->table(u"item73"_s) + u" i join "_s +
                              schema->table(u"owner73"_s) + u" o on o.id = i.owner_id where i.g = 5"_s;
        QCOMPARE(schema->db().scalar(check).toInt(), Rows);
        QCOMPARE(schema->db().scalar(u"select count(*) from "_s + schema->table(u"part73"_s)).toInt(), Rows);
    }
}

void tst_CatalogColumnsLive::aScriptIsToldOfTheKeyTheServerNumbers()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = createAndRead(LiveServerKind::PostgreSQL, u"A"_s);
    createRunScenario();
    setRunQuantity(Rows);
    // Unanswered, the question is No.
    QVERIFY(!f.runToFile(u"DB2 Universal Database"_s, u"owners.sql"_s));
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().messages.first().text,
             u"The database numbers these columns itself and refuses a value for them unless the statement says "
             "OVERRIDING SYSTEM VALUE:\r\rTable: owner73\rColumn: id\r\rRun the data into the PostgreSQL database, "
             "which is told to keep the values, or exclude the columns in the scenario (rows that name them then "
             "name no parent). Generate the data anyway?"_s);
    QVERIFY(!QFile::exists(QDir(f.folder()).filePath(u"owners.sql"_s)));
}

QTEST_MAIN(tst_CatalogColumnsLive)
#include "tst_catalogcolumns_live.moc"
