/*
 * Runs the schema readers against a live PostgreSQL database built for this run and compares what
 * they store in the repository with expected rows joined by "|". initTestCase drops and recreates
 * a private database and runs the DDL in it. init gives each test a fresh repository fixture, and
 * cleanup resets the global source connections and closes the repository. Tests that need more
 * schemas create them and drop them through a scope guard, so the others still see only kv_east
 * and kv_west. Expected column rows carry the table Ids of a read of both owners, and renumbered
 * adapts them to a read of one owner.
 */
#include "Controls.h"
#include "LiveDb.h"
#include "SchemaReaderSupport.h"
#include "TestSupport.h"

#include "definitions/SchemaReaders.h"
#include "definitions/frmDatabaseConnection.h"
#include "ruleeditor/modRulePanels.h"
#include "shell/modKestrova.h"

#include <QHash>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

using namespace kestrova;
using kestrova::test::control;
using namespace Qt::StringLiterals;
using namespace kestrova::modDatabaseMaintenance;
using namespace kestrova::modKestrova;

namespace
{

// The database Id under which every read of this test stores its tables and columns; each query
// back from the repository filters on it.
constexpr long DbsId = 3;
// The private database is created and dropped whole, so nothing of a run stays on the server's
// default database.
const QString DatabaseName = QStringLiteral("kestrova_schemareaders");

// Two owners with tables of the same names, a view, the common column types, a primary key,
// a unique index and a composite foreign key.
const char *const Ddl[] = {
    "CREATE SCHEMA kv_east",
    "CREATE SCHEMA kv_west",
    "CREATE TABLE kv_east.item (id integer PRIMARY KEY, label varchar(20))",
    "CREATE TABLE kv_east.line (line_no integer PRIMARY KEY, item_id integer REFERENCES kv_east.item (id))",
    "CREATE TABLE kv_west.item (region char(4) NOT NULL, item_no integer NOT NULL, code varchar(12) NOT NULL, "
    "c_smallint smallint, c_bigint bigint, c_numeric numeric(10,2), c_real real, c_double double precision, "
    "c_bool boolean, c_date date, c_time time, c_timestamp timestamp, c_text text, c_bytea bytea, c_uuid uuid, "
    "c_money money, c_whole numeric(8,0), PRIMARY KEY (region, item_no))",
    "CREATE UNIQUE INDEX item_code ON kv_west.item (code)",
    "CREATE TABLE kv_west.line (line_no integer PRIMARY KEY, region char(4) NOT NULL, item_no integer NOT NULL, "
    "qty integer, FOREIGN KEY (region, item_no) REFERENCES kv_west.item (region, item_no))",
    "CREATE VIEW kv_west.v_line AS SELECT * FROM kv_west.line",
};

// Rows of a read of one owner, with Ids from 1. When both owners are read, the west tables become
// 3 and 4 instead.
const QStringList EastTables{QStringLiteral("1|kv_east|item|"), QStringLiteral("2|kv_east|line|")};
const QStringList WestTables{QStringLiteral("1|kv_west|item|"), QStringLiteral("2|kv_west|line|")};

// TAB|Id|Name|ADO type|ADO len|ADO prec|ADO scale|K type|K len|K prec|K scale|K size|Ident|Opt|Sort|Role|FK
// with the table Ids of a read of both owners (east 1 and 2, west 3 and 4).
const QStringList EastColumns{
    QStringLiteral("1|1|id|adInteger|0|10|0|Long Integer|0|10|0|4|Y|N|1|Data|"),
    QStringLiteral("1|2|label|adVarChar|20|0|0|Character|20|0|0|20|N|Y|2|Data|"),
    QStringLiteral("2|1|line_no|adInteger|0|10|0|Long Integer|0|10|0|4|Y|N|1|Data|"),
    QStringLiteral("2|2|item_id|adInteger|0|10|0|Long Integer|0|10|0|4|N|Y|2|Foreign Key|1.1"),
};
// The west rows use table Ids 3 and 4, and references such as 3.1, as in a read of both owners.
// renumbered(WestColumns, 3) turns them into 1, 2 and 1.1 for a read filtered to kv_west.
const QStringList WestColumns{
    QStringLiteral("3|1|region|adChar|4|0|0|Character|4|0|0|4|Y|N|1|Data|"),
    QStringLiteral("3|2|item_no|adInteger|0|10|0|Long Integer|0|10|0|4|Y|N|2|Data|"),
    QStringLiteral("3|3|code|adVarChar|12|0|0|Character|12|0|0|12|Y|N|3|Data|"),
    QStringLiteral("3|4|c_smallint|adSmallInt|0|5|0|Integer|0|5|0|2|N|Y|4|Data|"),
    QStringLiteral("3|5|c_bigint|adBigInt|0|19|0|Big Integer|0|19|0|8|N|Y|5|Data|"),
    QStringLiteral("3|6|c_numeric|adNumeric|0|10|2|Double|0|10|2|8|N|Y|6|Data|"),
    QStringLiteral("3|7|c_real|adSingle|0|9|0|Single|0|9|0|4|N|Y|7|Data|"),
    QStringLiteral("3|8|c_double|adDouble|0|17|0|Double|0|17|0|8|N|Y|8|Data|"),
    // psqlODBC reports a boolean as VarChar(5) by default; its type name says what it is.
    QStringLiteral("3|9|c_bool|adBoolean|0|0|0|Boolean|0|0|0|2|N|Y|9|Data|"),
    QStringLiteral("3|10|c_date|adDBDate|0|0|0|Date|0|0|0|8|N|Y|10|Data|"),
    // A time keeps the characters of its text and six digits of a fraction of a second.
    QStringLiteral("3|11|c_time|adDBTime|0|0|0|Time|0|15|6|8|N|Y|11|Data|"),
    QStringLiteral("3|12|c_timestamp|adDBTimeStamp|0|0|0|TimeStamp|0|26|6|8|N|Y|12|Data|"),
    // A text without a limit has none in the server's catalogue: nothing of it is cut.
    QStringLiteral("3|13|c_text|adLongVarChar|0|0|0|Character|1073741823|0|0|80|N|Y|13|Data|"),
    QStringLiteral("3|14|c_bytea|adLongVarBinary|0|0|0|Blob|0|0|0|4096|N|Y|14|Data|"),
    QStringLiteral("3|15|c_uuid|adGUID|0|0|0|Blob|0|0|0|1024|N|Y|15|Data|"),
    // psqlODBC reports money as a float without decimals; its type name says it is money, which
    // keeps the decimals of the server's monetary locale.
    QStringLiteral("3|16|c_money|adDecimal|0|19|2|Double|0|19|2|8|N|Y|16|Data|"),
    QStringLiteral("3|17|c_whole|adNumeric|0|8|0|Double|0|8|0|8|N|Y|17|Data|"),
    QStringLiteral("4|1|line_no|adInteger|0|10|0|Long Integer|0|10|0|4|Y|N|1|Data|"),
    QStringLiteral("4|2|region|adChar|4|0|0|Character|4|0|0|4|N|N|2|Foreign Key|3.1"),
    QStringLiteral("4|3|item_no|adInteger|0|10|0|Long Integer|0|10|0|4|N|N|3|Foreign Key|3.2"),
    QStringLiteral("4|4|qty|adInteger|0|10|0|Long Integer|0|10|0|4|N|Y|4|Data|"),
};

//! Rows of a read of one owner: its tables numbered from 1.
QStringList renumbered(const QStringList &rows, int firstTableId)
{
    QStringList out;
    for (const QString &row : rows) {
        QStringList parts = row.split(QLatin1Char('|'));
        // Field 0 is the table Id. With firstTableId 3, Id 4 becomes 4 - 3 + 1 = 2.
        parts[0] = QString::number(parts[0].toInt() - firstTableId + 1);
        // Field 16 is the parent as "table.column". Only the part before the dot is shifted, so
        // "3.2" becomes "1.2". Rows with an empty field 16 are left as they are.
        if (!parts[16].isEmpty()) {
            const int dot = int(parts[16].indexOf(QLatin1Char('.')));
            parts[16] = QString::number(parts[16].left(dot).toInt() - firstTableId + 1) + parts[16].mid(dot);
        }
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// QtTest calls initTestCase and cleanupTestCase once for the whole class, and init and cleanup
// around each test slot.
class tst_SchemaReadersLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void adoReadKeepsEachOwnersTablesApart();
    void adoReadWithAnOwnerFilter();
    void daoReadOverOdbc();
    void fReadSchemaADOThroughTheConnectRoutine();
    void aColumnOfTwoKeysIsNamedAtTheEndOfTheRead();
    void onlyKeysToDifferentParentColumnsAreTold_data();
    void onlyKeysToDifferentParentColumnsAreTold();
    void constantsTakeTheDecimalsTheirColumnDeclares_data();
    void constantsTakeTheDecimalsTheirColumnDeclares();
    void everyColumnIsReadAsTheServerHoldsIt_data();
    void everyColumnIsReadAsTheServerHoldsIt();

private:
    // Valid only while the global repository is open: from init's OpenRepository until cleanup, or
    // after a test reopens it.
    db::Database &repo() { return *gRepository; }

    // Stays empty until initTestCase has created the database; cleanupTestCase uses that to tell
    // whether there is anything to drop.
    QString m_connect; //!< the private database of this test
    std::unique_ptr<test::RepositoryFixture> m_fixture;
};

void tst_SchemaReadersLive::initTestCase()
{
    KESTROVA_REQUIRE_PG();
    {
        // The admin connection lives only in this block, so it is released before the private
        // database is opened.
        auto admin = db::Database::openOdbc(*test::pgConnectionString());
        // Dropping first gives every run an empty database, even when an earlier run left one
        // behind.
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + DatabaseName);
        admin->execute(QStringLiteral("CREATE DATABASE ") + DatabaseName);
    }
    m_connect = *test::pgConnectionString();
    // Only the Database= key is replaced, so host, driver and credentials stay the same. For
    // example "Server=h;Database=postgres;Uid=u" becomes
    // "Server=h;Database=kestrova_schemareaders;Uid=u".
    m_connect.replace(QRegularExpression(QStringLiteral("Database=[^;]*")), QStringLiteral("Database=") + DatabaseName);
    auto db = db::Database::openOdbc(m_connect);
    // The statements run in array order: schemas before tables, a parent table before the key that
    // names it, and the view last.
    for (const char *statement : Ddl) {
        db->execute(QString::fromUtf8(statement));
    }
}

void tst_SchemaReadersLive::cleanupTestCase()
{
    // Without a created database, for example when the server requirement stopped the test case,
    // there is nothing to drop.
    if (m_connect.isEmpty()) {
        return;
    }
    auto admin = db::Database::openOdbc(*test::pgConnectionString());
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + DatabaseName);
}

void tst_SchemaReadersLive::init()
{
    // A new fixture per test starts each test with an empty repository and an empty message list,
    // which several tests check with messages.isEmpty().
    m_fixture = std::make_unique<test::RepositoryFixture>();
    QVERIFY(m_fixture->isValid());
    OpenRepository();
}

void tst_SchemaReadersLive::cleanup()
{
    // Both global source connections are cleared before the repository closes, so a connection a
    // reader left open does not reach the next test.
    gADOConnection.reset();
    gDAODatabase.reset();
    CloseRepository();
    m_fixture.reset();
}

void tst_SchemaReadersLive::adoReadKeepsEachOwnersTablesApart()
{
    auto source = db::Database::openOdbc(m_connect);
    // Empty options read both owners. East is stored first as tables 1 and 2 and west as 3 and 4,
    // which is why WestColumns is written with those Ids.
    readSchemaADO(*source, repo(), DbsId, {});
    KESTROVA_COMPARE_ROWS(test::tableRows(repo(), DbsId),
                          EastTables +
                              (QStringList{QStringLiteral("3|kv_west|item|"), QStringLiteral("4|kv_west|line|")}));
    KESTROVA_COMPARE_ROWS(test::columnRows(repo(), DbsId), EastColumns + WestColumns);
    // The read of this schema raises no message, not even for the composite key of kv_west.line.
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

void tst_SchemaReadersLive::adoReadWithAnOwnerFilter()
{
    auto source = db::Database::openOdbc(m_connect);
    SchemaReadOptions options;
    // The filter is in capitals and the schema is in lower case; the expected rows show that the
    // match ignores case.
    options.ownerFilter = QStringLiteral("KV_WEST");
    readSchemaADO(*source, repo(), DbsId, options);
    KESTROVA_COMPARE_ROWS(test::tableRows(repo(), DbsId), WestTables);
    // The filtered read stores kv_west.item as table 1, so the shared west rows are shifted down
    // from 3.
    KESTROVA_COMPARE_ROWS(test::columnRows(repo(), DbsId), renumbered(WestColumns, 3));
}

void tst_SchemaReadersLive::daoReadOverOdbc()
{
    // DAO over ODBC: the DAO map, no identifiers, no relations.
    auto source = db::Database::openOdbc(m_connect);
    SchemaReadOptions options;
    // With odbc set, the DAO reader fills the DAO type map instead of the ADO one.
    options.odbc = true;
    options.ownerFilter = QStringLiteral("kv_west");
    readSchemaDAO(*source, repo(), DbsId, options);
    KESTROVA_COMPARE_ROWS(test::tableRows(repo(), DbsId), WestTables);
    // Compared with the ADO rows, every identifier flag is N, no column has the Foreign Key role,
    // and some sizes differ: boolean 1, text 1024, uuid 16.
    KESTROVA_COMPARE_ROWS(test::columnRows(repo(), DbsId),
                          (QStringList{
                              QStringLiteral("1|1|region|dbChar|0|0|0|Character|4|0|0|4|N|N|1|Data|"),
                              QStringLiteral("1|2|item_no|dbLong|0|0|0|Long Integer|0|10|0|4|N|N|2|Data|"),
                              QStringLiteral("1|3|code|dbText|0|0|0|Character|12|0|0|12|N|N|3|Data|"),
                              QStringLiteral("1|4|c_smallint|dbInteger|0|0|0|Integer|0|5|0|2|N|Y|4|Data|"),
                              QStringLiteral("1|5|c_bigint|dbBigInt|0|0|0|Big Integer|0|19|0|8|N|Y|5|Data|"),
                              QStringLiteral("1|6|c_numeric|dbNumeric|0|0|0|Double|0|10|2|8|N|Y|6|Data|"),
                              QStringLiteral("1|7|c_real|dbSingle|0|0|0|Single|0|7|0|4|N|Y|7|Data|"),
                              QStringLiteral("1|8|c_double|dbFloat|0|0|0|Double|0|15|0|8|N|Y|8|Data|"),
                              QStringLiteral("1|9|c_bool|dbBoolean|0|0|0|Boolean|0|0|0|1|N|Y|9|Data|"),
                              QStringLiteral("1|10|c_date|dbDate|0|0|0|Date|0|0|0|8|N|Y|10|Data|"),
                              QStringLiteral("1|11|c_time|dbTime|0|0|0|Time|0|15|6|8|N|Y|11|Data|"),
                              QStringLiteral("1|12|c_timestamp|dbTimeStamp|0|0|0|TimeStamp|0|26|6|8|N|Y|12|Data|"),
                              QStringLiteral("1|13|c_text|dbMemo|0|0|0|Character|1073741823|0|0|1024|N|Y|13|Data|"),
                              QStringLiteral("1|14|c_bytea|dbLongBinary|0|0|0|Blob|0|0|0|1024|N|Y|14|Data|"),
                              QStringLiteral("1|15|c_uuid|dbGUID|0|0|0|Blob|0|0|0|16|N|Y|15|Data|"),
                              QStringLiteral("1|16|c_money|dbDecimal|0|0|0|Double|0|19|2|8|N|Y|16|Data|"),
                              QStringLiteral("1|17|c_whole|dbNumeric|0|0|0|Double|0|8|0|8|N|Y|17|Data|"),
                              QStringLiteral("2|1|line_no|dbLong|0|0|0|Long Integer|0|10|0|4|N|N|1|Data|"),
                              QStringLiteral("2|2|region|dbChar|0|0|0|Character|4|0|0|4|N|N|2|Data|"),
                              QStringLiteral("2|3|item_no|dbLong|0|0|0|Long Integer|0|10|0|4|N|N|3|Data|"),
                              QStringLiteral("2|4|qty|dbLong|0|0|0|Long Integer|0|10|0|4|N|Y|4|Data|"),
                          }));
}

// fReadSchemaADO takes its connection from the repository and from globals, not from arguments.
// The test therefore stores a Database row and its source connection, then sets gDBSId and
// gConnectionMode.
void tst_SchemaReadersLive::fReadSchemaADOThroughTheConnectRoutine()
{
    // The Database row points at connections 1 and 2; only connection 1 is inserted below, and it
    // holds the private database and the owner kv_east.
    repo().execute(QStringLiteral("insert into [Database] ([Id], [Name], [FK CON Id Source], [FK CON Id Target]) "
                                  "values (?, 'Live', 1, 2)"),
                   {qlonglong(DbsId)});
    repo().execute(QStringLiteral("insert into [Database Connection] ([Id], [Type], [Access Method], "
                                  "[VB Data Access Objects], [Connection String], [Owner]) "
                                  "values (1, 'Other', 'O', 'A', ?, 'kv_east')"),
                   {m_connect});
    gDBSId = DbsId;
    gConnectionMode = QStringLiteral("New");
    // The form is created, and its ADO option checked, before the routine runs, so the routine
    // runs with that state.
    frmDatabaseConnection form;
    control<QRadioButton>(form, u"optADO"_s)->setChecked(true);
    QVERIFY(fReadSchemaADO());
    QVERIFY(m_fixture->ui().messages.isEmpty());
    // After the read, the ADO connection is released and the target state is "D".
    QVERIFY(!gADOConnection);
    QCOMPARE(gTargetState, QStringLiteral("D"));
    // The rows are read back only after the repository is opened again.
    OpenRepository();
    // Only kv_east is stored, because the connection's Owner column names it.
    KESTROVA_COMPARE_ROWS(test::tableRows(repo(), DbsId), EastTables);
    KESTROVA_COMPARE_ROWS(test::columnRows(repo(), DbsId), EastColumns);
}

void tst_SchemaReadersLive::aColumnOfTwoKeysIsNamedAtTheEndOfTheRead()
{
    // b belongs to both keys of c; the definition keeps one parent column per column.
    auto db = db::Database::openOdbc(m_connect);
    db->execute(u"CREATE SCHEMA kv_north"_s);
    // The guard drops kv_north on every exit, including a failed check, so later tests' fixed rows
    // don't gain its tables. It opens a connection of its own.
    const auto dropSchema = qScopeGuard(
        [this] { db::Database::openOdbc(m_connect)->execute(u"DROP SCHEMA IF EXISTS kv_north CASCADE"_s); });
    db->execute(u"CREATE TABLE kv_north.p (a integer, b integer, PRIMARY KEY (a, b))"_s);
    db->execute(u"CREATE TABLE kv_north.q (b integer, c integer, PRIMARY KEY (b, c))"_s);
    // c.b is in fk_c_p, which goes to p (a, b), and in fk_c_q, which goes to q (b, c). Its one
    // parent slot can hold only one of them.
    db->execute(u"CREATE TABLE kv_north.c (id integer PRIMARY KEY, a integer, b integer, c integer, "
                "CONSTRAINT fk_c_p FOREIGN KEY (a, b) REFERENCES kv_north.p (a, b), "
                "CONSTRAINT fk_c_q FOREIGN KEY (b, c) REFERENCES kv_north.q (b, c))"_s);
    repo().execute(QStringLiteral("insert into [Database] ([Id], [Name], [FK CON Id Source], [FK CON Id Target]) "
                                  "values (?, 'Live', 1, 2)"),
                   {qlonglong(DbsId)});
    repo().execute(QStringLiteral("insert into [Database Connection] ([Id], [Type], [Access Method], "
                                  "[VB Data Access Objects], [Connection String], [Owner]) "
                                  "values (1, 'Other', 'O', 'A', ?, 'kv_north')"),
                   {m_connect});
    gDBSId = DbsId;
    gConnectionMode = QStringLiteral("New");
    frmDatabaseConnection form;
    control<QRadioButton>(form, u"optADO"_s)->setChecked(true);
    QVERIFY(fReadSchemaADO());
    OpenRepository();
    // One key keeps b; the message names the other.
    const QString kept = repo()
                             .scalar(u"select c.[Foreign Key Name] from [Column] c join [Table] t on t.[FK DBS Id] = "
                                     "c.[FK DBS Id] and t.[Id] = c.[FK TAB Id] where c.[FK DBS Id] = ? and "
                                     "t.[Name] = 'c' and c.[Name] = 'b'"_s,
                                     {qlonglong(DbsId)})
                             .toString();
    // Which key keeps b is not fixed, so either is accepted and the other becomes the lost one.
    QVERIFY2(kept == u"fk_c_p"_s || kept == u"fk_c_q"_s, qPrintable(kept));
    const QString lost = kept == u"fk_c_p"_s ? u"fk_c_q"_s : u"fk_c_p"_s;
    const ScriptedUi &ui = m_fixture->ui();
    // The read tells the user in exactly one Information message. "\r\r" separates the explanation
    // from the line for each column.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.lastMessage().icon, MsgIcon::Information);
    QCOMPARE(ui.lastMessage().text,
             u"A column refers to one parent column only. These columns belong to more than one foreign key; each "
             "keeps one of them, and its values will not match the key named here:\r\rTable c, column b: "
             "foreign key "_s +
                 lost + u" not kept"_s);
    // Writes the message to the test log so it can be read in full.
    qInfo().noquote() << "The read says:" << ui.lastMessage().text;
}

void tst_SchemaReadersLive::onlyKeysToDifferentParentColumnsAreTold_data()
{
    // The same schema is read once by each reader.
    QTest::addColumn<bool>("ado");
    QTest::newRow("ADO") << true;
    QTest::newRow("DAO") << false;
}

// x's two keys name the same parent column, so keeping either loses nothing. y's keys name
// different columns, so exactly one entry about y is expected.
void tst_SchemaReadersLive::onlyKeysToDifferentParentColumnsAreTold()
{
    QFETCH(bool, ado);
    // x is in two keys that both name p.a: its values match either. y's keys name p.a and p.b.
    auto db = db::Database::openOdbc(m_connect);
    db->execute(u"CREATE SCHEMA kv_south"_s);
    const auto dropSchema = qScopeGuard(
        [this] { db::Database::openOdbc(m_connect)->execute(u"DROP SCHEMA IF EXISTS kv_south CASCADE"_s); });
    db->execute(u"CREATE TABLE kv_south.p (a integer PRIMARY KEY, b integer UNIQUE)"_s);
    db->execute(u"CREATE TABLE kv_south.c (id integer PRIMARY KEY, x integer, y integer, "
                "CONSTRAINT fk_x_first FOREIGN KEY (x) REFERENCES kv_south.p (a), "
                "CONSTRAINT fk_x_second FOREIGN KEY (x) REFERENCES kv_south.p (a), "
                "CONSTRAINT fk_y_to_a FOREIGN KEY (y) REFERENCES kv_south.p (a), "
                "CONSTRAINT fk_y_to_b FOREIGN KEY (y) REFERENCES kv_south.p (b))"_s);
    SchemaReadOptions options;
    options.ownerFilter = u"kv_south"_s;
    // The read fills dropped with each key column it could not keep.
    DroppedKeyColumns dropped;
    if (ado) {
        readSchemaADO(*db, repo(), DbsId, options, &dropped);
    } else {
        readSchemaDAO(*db, repo(), DbsId, options, &dropped);
    }
    QStringList told;
    for (const DroppedKeyColumn &column : std::as_const(dropped)) {
        // Each entry is written as "table.column key", for example "c.y fk_y_to_b".
        told << column.table + u'.' + column.column + u' ' + column.key;
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.constFirst() == u"c.y fk_y_to_a"_s || told.constFirst() == u"c.y fk_y_to_b"_s,
             qPrintable(told.join(u", "_s)));
    // Name, role and parent of each column of c: x keeps p.a whichever key was read last.
    QHash<QString, QString> tableIds;
    // Table Ids are looked up by name (field 2 to field 0) rather than assumed.
    for (const QString &row : test::tableRows(repo(), DbsId)) {
        const QStringList p = row.split(u'|');
        tableIds.insert(p[2], p[0]);
    }
    QStringList keys;
    for (const QString &row : test::columnRows(repo(), DbsId)) {
        const QStringList p = row.split(u'|');
        if (p[0] == tableIds.value(u"c"_s)) {
            // Keeps name, role and parent: fields 2, 15 and 16.
            keys << QStringList{p[2], p[15], p[16]}.join(u'|');
        }
    }
    // Only the rows for id and x are compared, since y's parent depends on which key was kept. If
    // p is table 2, x's row is "x|Foreign Key|2.1".
    QCOMPARE(keys.mid(0, 2), (QStringList{u"id|Data|"_s, u"x|Foreign Key|"_s + tableIds.value(u"p"_s) + u".1"_s}));
}

void tst_SchemaReadersLive::constantsTakeTheDecimalsTheirColumnDeclares_data()
{
    QTest::addColumn<bool>("ado");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");

    // Of the five columns, only numeric(8,0) declares no decimals, so it alone refuses 3.25, with
    // this exact text.
    const QString noDecimals = u"Maximimum valid length of number after decimal place is 0 digits."_s;
    for (const bool ado : {true, false}) {
        const char *reader = ado ? "ADO" : "DAO";
        QTest::addRow("%s: real", reader) << ado << u"c_real"_s << QString();
        QTest::addRow("%s: double precision", reader) << ado << u"c_double"_s << QString();
        QTest::addRow("%s: money", reader) << ado << u"c_money"_s << QString();
        QTest::addRow("%s: numeric(8,0)", reader) << ado << u"c_whole"_s << noDecimals;
        QTest::addRow("%s: numeric(10,2)", reader) << ado << u"c_numeric"_s << QString();
    }
}

void tst_SchemaReadersLive::constantsTakeTheDecimalsTheirColumnDeclares()
{
    QFETCH(bool, ado);
    QFETCH(QString, column);
    QFETCH(QString, message);
    // The constant "3.25" below is read with "." as its decimal point.
    gDecimalPoint = u"."_s; // as the options give it on a system that writes 3.25
    auto source = db::Database::openOdbc(m_connect);
    SchemaReadOptions options;
    options.ownerFilter = u"kv_west"_s;
    // The DAO rows read over ODBC, as in daoReadOverOdbc.
    options.odbc = !ado;
    if (ado) {
        readSchemaADO(*source, repo(), DbsId, options);
    } else {
        readSchemaDAO(*source, repo(), DbsId, options);
    }
    // With the filter on kv_west, table 1 is kv_west.item, which holds every column of the data
    // rows.
    db::Recordset row = repo().openRecordset(u"SELECT * FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = 1 "
                                             "AND [Name] = ?"_s,
                                             {qlonglong(DbsId), column});
    QVERIFY(!row.eof());
    QVariantMap fields;
    // Copies each field of the row into a map from name to value, which is the form
    // constantFitsColumn takes.
    for (int i = 0; i < row.fieldCount(); ++i) {
        fields.insert(row.field(i).name, row.value(i));
    }
    // The constant fits exactly when no message is expected.
    QCOMPARE(modRulePanels::constantFitsColumn(fields, u"3.25"_s, u"B"_s), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(m_fixture->ui().messages.isEmpty());
    } else {
        // A refused constant raises one message, whose text is compared word for word.
        QCOMPARE(m_fixture->ui().messages.size(), 1);
        QCOMPARE(m_fixture->ui().messages.first().text, message);
    }
}

void tst_SchemaReadersLive::everyColumnIsReadAsTheServerHoldsIt_data()
{
    QTest::addColumn<bool>("ado");
    // The columns after the key, as columnRows writes them from the Kestrova type on.
    QTest::addColumn<QStringList>("columns");
    // The ADO side of each column: its type and the digits as read.
    const QStringList types{
        u"c_bit|Blob|0|0|0|0|N|N"_s,         u"c_bit1|Blob|0|0|0|0|N|Y"_s,     u"c_varbit|Blob|0|0|0|0|N|Y"_s,
        u"c_interval|Blob|0|0|0|0|N|N"_s,    u"c_inet|Blob|0|0|0|0|N|Y"_s,     u"c_cidr|Blob|0|0|0|0|N|Y"_s,
        u"c_macaddr|Blob|0|0|0|0|N|Y"_s,     u"c_json|Blob|0|0|0|0|N|Y"_s,     u"c_jsonb|Blob|0|0|0|0|N|N"_s,
        u"c_xml|Blob|0|0|0|0|N|Y"_s,         u"c_tsvector|Blob|0|0|0|0|N|Y"_s, u"c_mood|Blob|0|0|0|0|N|N"_s,
        u"c_intarr|Blob|0|0|0|0|N|Y"_s,      u"c_range|Blob|0|0|0|0|N|Y"_s,    u"c_point|Blob|0|0|0|0|N|Y"_s,
        u"c_polygon|Blob|0|0|0|0|N|Y"_s,     u"c_span|Blob|0|0|0|0|N|Y"_s,     u"c_numeric|Double|0|0|0|8|N|Y"_s,
        u"c_num102|Double|0|10|2|8|N|Y"_s,   u"c_money|Double|0|19|2|8|N|Y"_s, u"c_timetz|Time|0|15|6|8|N|Y"_s,
        u"c_name|Character|63|0|0|63|N|Y"_s,
    };
    // The size is the map's of a text whose driver gives no length; the catalogue gives it none.
    QTest::newRow("ADO") << true << types + QStringList{u"c_citext|Character|1073741823|0|0|80|N|Y"_s};
    // The two readers differ only in the size of the citext column: 80 for ADO and 255 for DAO.
    QTest::newRow("DAO") << false << types + QStringList{u"c_citext|Character|1073741823|0|0|255|N|Y"_s};
}

void tst_SchemaReadersLive::everyColumnIsReadAsTheServerHoldsIt()
{
    QFETCH(bool, ado);
    QFETCH(QStringList, columns);
    auto db = db::Database::openOdbc(m_connect);
    db->execute(u"CREATE SCHEMA kv_types"_s);
    const auto dropSchema = qScopeGuard(
        [this] { db::Database::openOdbc(m_connect)->execute(u"DROP SCHEMA IF EXISTS kv_types CASCADE"_s); });
    // IF NOT EXISTS lets the ADO row and the DAO row both run, since the extension may already be
    // installed.
    db->execute(u"CREATE EXTENSION IF NOT EXISTS citext"_s);
    // The enum and the domain live in kv_types, so the CASCADE drop of the guard removes them with
    // the table.
    db->execute(u"CREATE TYPE kv_types.mood AS ENUM ('sad', 'ok', 'happy')"_s);
    db->execute(u"CREATE DOMAIN kv_types.span AS interval"_s);
    // One column per server type, after an id primary key.
    db->execute(u"CREATE TABLE kv_types.t (id integer PRIMARY KEY, c_bit bit(3) NOT NULL, c_bit1 bit, "
                "c_varbit varbit(8), c_interval interval NOT NULL, c_inet inet, c_cidr cidr, c_macaddr macaddr, "
                "c_json json, c_jsonb jsonb NOT NULL DEFAULT '{}', c_xml xml, c_tsvector tsvector, "
                "c_mood kv_types.mood NOT NULL, c_intarr integer[], c_range int4range, c_point point, "
                "c_polygon polygon, c_span kv_types.span, c_numeric numeric, c_num102 numeric(10,2), c_money money, "
                "c_timetz timetz, c_name name, c_citext citext)"_s);
    SchemaReadOptions options;
    options.ownerFilter = u"kv_types"_s;
    options.odbc = !ado;
    if (ado) {
        readSchemaADO(*db, repo(), DbsId, options);
    } else {
        readSchemaDAO(*db, repo(), DbsId, options);
    }
    QStringList read;
    // mid(1) skips the id column, so each remaining row lines up with one entry of the data.
    for (const QString &row : test::columnRows(repo(), DbsId).mid(1)) {
        const QStringList parts = row.split(u'|');
        // Name, then the Kestrova type, length, precision, scale and size, the identifier and optional flags.
        read << (QStringList{parts[2]} + parts.mid(7, 7)).join(u'|');
    }
    KESTROVA_COMPARE_ROWS(read, columns);
    // An object column keeps the server's name for its type.
    const auto adoType = [this](const QString &column) {
        return repo()
            .scalar(u"select [ADO Data Type] from [Column] where [FK DBS Id] = ? and [Name] = ?"_s,
                    {qlonglong(DbsId), column})
            .toString();
    };
    QCOMPARE(adoType(u"c_interval"_s), u"interval"_s);
    QCOMPARE(adoType(u"c_mood"_s), u"mood"_s);
    // An integer array keeps the server's own type name, _int4.
    QCOMPARE(adoType(u"c_intarr"_s), u"_int4"_s);
    QCOMPARE(adoType(u"c_span"_s), u"span"_s);
    // Of the columns that take no null, the server fills c_jsonb itself.
    QStringList filled;
    // Only columns with a non-zero default flag are listed, in Id order. c_jsonb is the one column
    // created with a DEFAULT.
    for (db::Recordset rs = repo().openRecordset(
             u"select [Name] from [Column] where [FK DBS Id] = ? and [Flag Has Default] <> 0 order by [Id]"_s,
             {qlonglong(DbsId)});
         !rs.eof(); rs.moveNext()) {
        filled << rs.value(0).toString();
    }
    QCOMPARE(filled, QStringList{u"c_jsonb"_s});
}

QTEST_MAIN(tst_SchemaReadersLive)
#include "tst_schemareaders_live.moc"
