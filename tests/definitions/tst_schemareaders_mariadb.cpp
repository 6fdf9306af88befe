/*
 * Reads definitions from a MariaDB server through the same readers, where the database takes the
 * place of an owner. initTestCase creates kv_first and kv_second, whose table names match the
 * server's own tables apart from case. init gives each test a fresh ReadFixture, and cleanup
 * unloads the main form. Tests that need another layout create kv_third or kv_fourth and drop it
 * through a scope guard. The checks cover direct reader calls, the connection dialog, the source
 * table lists, a run, the data viewer model, and the messages about foreign keys a read cannot
 * keep.
 */
#include "Controls.h"
#include "FormSupport.h"
#include "LiveDb.h"
#include "SchemaReaderSupport.h"
#include "TestSupport.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/SchemaReaders.h"
#include "definitions/ValueSourceTables.h"
#include "definitions/frmDatabaseConnection.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "tools/TableRowsModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

using namespace kestrova;
using kestrova::test::control;
using namespace kestrova::modDatabaseMaintenance;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;

namespace
{

// The database Id under which each read of this test stores its rows; columnsRead and the direct
// reads all use it.
constexpr long DbsId = 4;
const QString First = u"kv_first"_s;
const QString Second = u"kv_second"_s;

// Two databases beside the server's own (mysql holds a table "servers", performance_schema one
// called "users"): the first's tables differ from those only in case; each database has a
// foreign key between its own tables, and the first a view.
const char *const Ddl[] = {
    "CREATE TABLE kv_first.Servers (id INT AUTO_INCREMENT PRIMARY KEY, host VARCHAR(40) NOT NULL, "
    "UNIQUE KEY uq_host (host))",
    "CREATE TABLE kv_first.Users (id INT AUTO_INCREMENT PRIMARY KEY, server_id INT NOT NULL, login VARCHAR(20) NOT "
    "NULL, CONSTRAINT fk_users_servers FOREIGN KEY (server_id) REFERENCES kv_first.Servers (id))",
    "CREATE VIEW kv_first.v_logins AS SELECT id, login FROM kv_first.Users",
    "CREATE TABLE kv_second.servers (code CHAR(4) PRIMARY KEY, weight DOUBLE)",
    "CREATE TABLE kv_second.users (name VARCHAR(30) NOT NULL, servers_code CHAR(4), "
    "FOREIGN KEY (servers_code) REFERENCES kv_second.servers (code))",
};

//! The connection string of one database of the test server.
QString connectionTo(const QString &database)
{
    // Returns an empty string when the helper gives no connection string.
    return test::mariaDbConnectionString(database).value_or(QString());
}

//! TAB|Id|Name|Kestrova type|length|identifier|role|FK TAB.FK COL of each column read.
QStringList columnsRead(db::Database &repository)
{
    QStringList out;
    for (const QString &row : test::columnRows(repository, DbsId)) {
        const QStringList p = row.split(u'|');
        // Picks fields 0, 1, 2, 7, 8, 12, 15 and 16 of columnRows. For example, a row becomes
        // "2|2|server_id|Long Integer|0|N|Foreign Key|1.1".
        out << QStringList{p[0], p[1], p[2], p[7], p[8], p[12], p[15], p[16]}.join(u'|');
    }
    return out;
}

QStringList firstTables()
{
    // The names keep their case. The server's own servers and users tables must not appear.
    return {u"1|kv_first|Servers|"_s, u"2|kv_first|Users|"_s};
}

//! The first database's columns as a read with the primary and unique keys (ADO: every unique
//! index; DAO: the primary key alone) and the foreign key sees them.
QStringList firstColumns(bool uniqueIsIdentifier, bool keys)
{
    // keys false marks no identifier and leaves server_id as Data. firstColumns(false, true) gives
    // id Y, host N, and server_id as Foreign Key 1.1.
    const QString ident = keys ? u"Y"_s : u"N"_s;
    return {
        u"1|1|id|Long Integer|0|"_s + ident + u"|Data|"_s,
        u"1|2|host|Character|40|"_s + (uniqueIsIdentifier ? u"Y"_s : u"N"_s) + u"|Data|"_s,
        u"2|1|id|Long Integer|0|"_s + ident + u"|Data|"_s,
        keys ? u"2|2|server_id|Long Integer|0|N|Foreign Key|1.1"_s : u"2|2|server_id|Long Integer|0|N|Data|"_s,
        u"2|3|login|Character|20|N|Data|"_s,
    };
}

// DaoOverOdbc is the DAO reader with options.odbc set.
enum class Reader { Ado, Dao, DaoOverOdbc };

// An empty ownerFilter reads only the connection's own database, as
// aReadHoldsExactlyTheTablesOfTheConnectionsDatabase expects.
void read(Reader reader, db::Database &source, db::Database &repository, const QString &ownerFilter = {})
{
    SchemaReadOptions options;
    options.ownerFilter = ownerFilter;
    options.odbc = reader == Reader::DaoOverOdbc;
    if (reader == Reader::Ado) {
        readSchemaADO(source, repository, DbsId, options);
    } else {
        readSchemaDAO(source, repository, DbsId, options);
    }
}

} // namespace

// Lets Reader be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Reader)

//! Reading a definition from a MariaDB server, whose driver names the database where others name
//! a schema.
class tst_SchemaReadersMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void aReadHoldsExactlyTheTablesOfTheConnectionsDatabase_data();
    void aReadHoldsExactlyTheTablesOfTheConnectionsDatabase();
    void anOwnerFilterNamesADatabase_data();
    void anOwnerFilterNamesADatabase();
    void theTableListsHoldTheConnectionsDatabase();
    void readNewSchemaThroughTheConnectionDialog_data();
    void readNewSchemaThroughTheConnectionDialog();
    void aRunFillsATableUnderItsDatabase();
    void theDataViewerShowsATableOfTheDatabase();
    void onlyKeysToDifferentParentColumnsAreTold_data();
    void onlyKeysToDifferentParentColumnsAreTold();
    void aKeyTheDriverDoesNotListIsNamed_data();
    void aKeyTheDriverDoesNotListIsNamed();

private:
    //! "Read New Schema from Database Connection" on the first database, as a user does it.
    void readThroughTheDialog(bool dao);
    // Valid only while the global repository is open.
    db::Database &repo() { return *gRepository; }

    std::unique_ptr<test::ReadFixture> m_fixture;
    // Set once the databases exist, so cleanupTestCase drops only what this test case created.
    bool m_created = false;
};

void tst_SchemaReadersMariaDb::initTestCase()
{
    KESTROVA_REQUIRE_MARIADB();
    auto admin = db::Database::openOdbc(*test::mariaDbConnectionString());
    // Each database is dropped and created again, so a run starts from empty databases.
    for (const QString &database : {First, Second}) {
        admin->execute(u"DROP DATABASE IF EXISTS "_s + database);
        admin->execute(u"CREATE DATABASE "_s + database);
    }
    // Set before the DDL runs, so a failure in the DDL still lets cleanupTestCase drop both
    // databases.
    m_created = true;
    // Every statement names its database, so the admin connection needs no database selected.
    for (const char *statement : Ddl) {
        admin->execute(QString::fromUtf8(statement));
    }
}

void tst_SchemaReadersMariaDb::cleanupTestCase()
{
    if (!m_created) {
        return;
    }
    auto admin = db::Database::openOdbc(*test::mariaDbConnectionString());
    for (const QString &database : {First, Second}) {
        admin->execute(u"DROP DATABASE IF EXISTS "_s + database);
    }
}

void tst_SchemaReadersMariaDb::init()
{
    m_fixture = std::make_unique<test::ReadFixture>();
    QVERIFY(m_fixture->isValid());
}

void tst_SchemaReadersMariaDb::cleanup()
{
    // The main form is unloaded before the fixture goes, since the dialog tests load it.
    frmMain::unload();
    m_fixture.reset();
}

void tst_SchemaReadersMariaDb::aReadHoldsExactlyTheTablesOfTheConnectionsDatabase_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QStringList>("columns");
    // ADO takes every unique index as an identifier, so host is Y. DAO takes the primary key
    // alone, and DAO over ODBC reads no keys at all.
    QTest::newRow("ADO") << Reader::Ado << firstColumns(true, true);
    QTest::newRow("DAO") << Reader::Dao << firstColumns(false, true);
    QTest::newRow("DAO over ODBC") << Reader::DaoOverOdbc << firstColumns(false, false);
}

void tst_SchemaReadersMariaDb::aReadHoldsExactlyTheTablesOfTheConnectionsDatabase()
{
    QFETCH(Reader, reader);
    QFETCH(QStringList, columns);
    auto source = db::Database::openOdbc(connectionTo(First));
    // No filter: the read holds the first database's two tables and nothing of kv_second or of the
    // server's own databases.
    read(reader, *source, repo());
    KESTROVA_COMPARE_ROWS(test::tableRows(repo(), DbsId), firstTables());
    KESTROVA_COMPARE_ROWS(columnsRead(repo()), columns);
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

void tst_SchemaReadersMariaDb::anOwnerFilterNamesADatabase_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("columns");
    // Both readers give these same rows for the second database.
    const QStringList ado{
        u"1|1|code|Character|4|Y|Data|"_s,
        u"1|2|weight|Double|0|N|Data|"_s,
        u"2|1|name|Character|30|N|Data|"_s,
        u"2|2|servers_code|Character|4|N|Foreign Key|1.1"_s,
    };
    QTest::newRow("ADO") << Reader::Ado << Second << ado;
    // The filter is matched without regard to case.
    QTest::newRow("ADO, the name in capitals") << Reader::Ado << Second.toUpper() << ado;
    QTest::newRow("DAO") << Reader::Dao << Second << ado;
}

void tst_SchemaReadersMariaDb::anOwnerFilterNamesADatabase()
{
    QFETCH(Reader, reader);
    QFETCH(QString, filter);
    QFETCH(QStringList, columns);
    // The connection is to the first database; the filter names the second.
    auto source = db::Database::openOdbc(connectionTo(First));
    read(reader, *source, repo(), filter);
    KESTROVA_COMPARE_ROWS(test::tableRows(repo(), DbsId),
                          (QStringList{u"1|kv_second|servers|"_s, u"2|kv_second|users|"_s}));
    KESTROVA_COMPARE_ROWS(columnsRead(repo()), columns);
}

void tst_SchemaReadersMariaDb::theTableListsHoldTheConnectionsDatabase()
{
    auto source = db::Database::openOdbc(connectionTo(First));
    // Both protocol codes must list the same tables.
    for (const QString &protocol : {u"A"_s, u"D"_s}) {
        const Array2D list = listSourceTables(*source, protocol, {}, {}, {});
        QStringList names;
        // Entries start at row 1. Column 0 gives the database and column 1 the table, for example
        // "kv_first.Servers".
        for (int row = 1; row <= list.upperBound(1); ++row) {
            names << list.get(row, 0).toString() + u'.' + list.get(row, 1).toString();
        }
        QCOMPARE(names, (QStringList{u"kv_first.Servers"_s, u"kv_first.Users"_s}));
        QCOMPARE(listTableColumns(*source, protocol, First, u"Servers"_s), (QStringList{u"id"_s, u"host"_s}));
        // Columns of the second database can be listed through a connection to the first.
        QCOMPARE(listTableColumns(*source, protocol, Second, u"servers"_s), (QStringList{u"code"_s, u"weight"_s}));
    }
}

void tst_SchemaReadersMariaDb::readNewSchemaThroughTheConnectionDialog_data()
{
    QTest::addColumn<bool>("dao");
    QTest::newRow("ADO through the data source") << false;
    QTest::newRow("DAO with a connection string of its own") << true;
}

void tst_SchemaReadersMariaDb::readThroughTheDialog(bool dao)
{
    CloseRepository();
    frmMain *main = frmMain::load();
    bool accepted = false;
    // The handler is registered before the tool click that opens the dialog. It fills the fields,
    // presses OK and hands back the dialog's result.
    m_fixture->ui().dialog([&](QDialog &d) {
        auto &dialog = static_cast<frmDatabaseConnection &>(d);
        control<QLineEdit>(dialog, u"txtName"_s)->setText(u"App"_s);
        control<QRadioButton>(dialog, u"optOtherDBMS"_s)->setChecked(true);
        // The DAO path gives a connection string of its own. The ADO path names an ODBC data
        // source, the database, and credentials taken from the environment.
        if (dao) {
            control<QRadioButton>(dialog, u"optUserConnect"_s)->setChecked(true);
            control<QRadioButton>(dialog, u"optDAO"_s)->setChecked(true);
            control<QLineEdit>(dialog, u"txtConnectString"_s)->setText(connectionTo(First));
        } else {
            control<QRadioButton>(dialog, u"optODBC"_s)->setChecked(true);
            control<QLineEdit>(dialog, u"txtDSN"_s)->setText(test::mariaDbDataSourceName());
            control<QLineEdit>(dialog, u"txtDatabase"_s)->setText(First);
            control<QLineEdit>(dialog, u"txtUserId"_s)->setText(qEnvironmentVariable("KESTROVA_MARIADB_USER"));
            control<QLineEdit>(dialog, u"txtPassword"_s)->setText(qEnvironmentVariable("KESTROVA_MARIADB_PASSWORD"));
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
        // accepted is checked only after the tool click has returned.
        accepted = dialog.result() == QDialog::Accepted;
        return dialog.result();
    });
    main->SSActiveToolBars1_ToolClick(u"ID_NewDB"_s);
    QVERIFY(accepted);
}

void tst_SchemaReadersMariaDb::readNewSchemaThroughTheConnectionDialog()
{
    QFETCH(bool, dao);
    readThroughTheDialog(dao);
    // A failed QVERIFY inside the helper returns only from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed()) {
        return;
    }
    // The one message is the notice that comes with choosing "Other".
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    OpenRepository();
    // The dialog's read stores its rows under the Id it assigned to gDBSId.
    const long dbsId = gDBSId;
    QCOMPARE(test::tableRows(repo(), dbsId), firstTables());
    // Rows are ordered by table, then by column Id, so the expected list is fixed.
    db::Recordset rs = repo().openRecordset(u"select [FK TAB Id], [Name], [Flag Identifier], [FK COL TAB Id], "
                                            "[FK COL Id] from [Column] where [FK DBS Id] = ? order by 1, [Id]"_s,
                                            {qlonglong(dbsId)});
    QStringList columns;
    for (; !rs.eof(); rs.moveNext()) {
        columns << QStringList{rs.text(u"FK TAB Id"_s), rs.text(u"Name"_s),
                               test::flagText(rs.value(u"Flag Identifier"_s)), rs.text(u"FK COL TAB Id"_s),
                               rs.text(u"FK COL Id"_s)}
                       .join(u'|');
    }
    // The data source's read goes through ODBC: DAO would set no identifiers, ADO reads them all.
    QCOMPARE(columns, (QStringList{u"1|id|Y||"_s, dao ? u"1|host|N||"_s : u"1|host|Y||"_s, u"2|id|Y||"_s,
                                   u"2|server_id|N|1|1"_s, u"2|login|N||"_s}));
}

void tst_SchemaReadersMariaDb::aRunFillsATableUnderItsDatabase()
{
    // The run names each table with its owner, here the database: the statements must run on a
    // server that takes double quotes for text.
    readThroughTheDialog(false);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The returned text is empty when the run asks nothing. Any question is shown as the failure
    // message.
    const QString question = test::runFirstTableThroughTheForm(m_fixture->ui(), u"DB2 Universal Database"_s);
    QVERIFY2(question.isEmpty(), qPrintable(question));
    auto server = db::Database::openOdbc(connectionTo(First));
    // The run wrote three rows into Servers. They are deleted so
    // theDataViewerShowsATableOfTheDatabase starts from an empty table.
    QCOMPARE(server->scalar(u"SELECT count(*) FROM Servers"_s).toInt(), 3);
    server->execute(u"DELETE FROM Servers"_s);
}

void tst_SchemaReadersMariaDb::theDataViewerShowsATableOfTheDatabase()
{
    auto source = db::Database::openOdbc(connectionTo(First));
    source->execute(u"INSERT INTO kv_first.Servers (host) VALUES ('alpha'), ('beta')"_s);
    // The guard empties the table on every exit, so the two rows don't reach other tests.
    const auto emptied = qScopeGuard([&source] { source->execute(u"DELETE FROM kv_first.Servers"_s); });
    TableRowsModel model;
    model.open(*source, First, u"Servers"_s);
    // The name is quoted with backquotes, as MariaDB quotes identifiers.
    QCOMPARE(model.qualifiedName(), u"`kv_first`.`Servers`"_s);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.hasPrimaryKey());
    // Row 1, column 1 is the host of the second row inserted.
    QCOMPARE(model.data(model.index(1, 1)).toString(), u"beta"_s);
}

void tst_SchemaReadersMariaDb::onlyKeysToDifferentParentColumnsAreTold_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::newRow("ADO") << Reader::Ado;
    QTest::newRow("DAO") << Reader::Dao;
}

void tst_SchemaReadersMariaDb::onlyKeysToDifferentParentColumnsAreTold()
{
    QFETCH(Reader, reader);
    // x is in two keys that both name p.a: its values match either. y's keys name p.a and q.k (the
    // server's driver lists no key that names a unique column rather than a primary key).
    const QString database = u"kv_third"_s;
    auto admin = db::Database::openOdbc(*test::mariaDbConnectionString());
    // Dropping first clears whatever a failed earlier run left. The guard drops the database on
    // every exit.
    admin->execute(u"DROP DATABASE IF EXISTS "_s + database);
    admin->execute(u"CREATE DATABASE "_s + database);
    const auto dropDatabase = qScopeGuard([&database] {
        db::Database::openOdbc(*test::mariaDbConnectionString())->execute(u"DROP DATABASE "_s + database);
    });
    admin->execute(u"CREATE TABLE kv_third.p (a INT PRIMARY KEY)"_s);
    admin->execute(u"CREATE TABLE kv_third.q (k INT PRIMARY KEY)"_s);
    admin->execute(u"CREATE TABLE kv_third.c (id INT PRIMARY KEY, x INT, y INT, "
                   "CONSTRAINT fk_x_first FOREIGN KEY (x) REFERENCES kv_third.p (a), "
                   "CONSTRAINT fk_x_second FOREIGN KEY (x) REFERENCES kv_third.p (a), "
                   "CONSTRAINT fk_y_to_a FOREIGN KEY (y) REFERENCES kv_third.p (a), "
                   "CONSTRAINT fk_y_to_q FOREIGN KEY (y) REFERENCES kv_third.q (k))"_s);
    // Empty options read only kv_third, the connection's database.
    auto source = db::Database::openOdbc(connectionTo(database));
    DroppedKeyColumns dropped;
    SchemaReadOptions options;
    if (reader == Reader::Ado) {
        readSchemaADO(*source, repo(), DbsId, options, &dropped);
    } else {
        readSchemaDAO(*source, repo(), DbsId, options, &dropped);
    }
    QStringList told;
    for (const DroppedKeyColumn &column : std::as_const(dropped)) {
        told << column.table + u'.' + column.column + u' ' + column.key;
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.constFirst() == u"c.y fk_y_to_a"_s || told.constFirst() == u"c.y fk_y_to_q"_s,
             qPrintable(told.join(u", "_s)));
    // Tables c (1), p (2) and q (3); x keeps p.a whichever key was read last.
    const QStringList keys = columnsRead(repo()).filter(QRegularExpression(u"^1\\|"_s));
    // x points to p's first column, 2.1, whichever of its two keys was kept.
    QCOMPARE(keys.mid(0, 2),
             (QStringList{u"1|1|id|Long Integer|0|Y|Data|"_s, u"1|2|x|Long Integer|0|N|Foreign Key|2.1"_s}));
}

void tst_SchemaReadersMariaDb::aKeyTheDriverDoesNotListIsNamed_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::newRow("ADO") << Reader::Ado;
    QTest::newRow("DAO") << Reader::Dao;
}

void tst_SchemaReadersMariaDb::aKeyTheDriverDoesNotListIsNamed()
{
    QFETCH(Reader, reader);
    // The server takes a key to a plain index or a unique one; its driver lists only the key to
    // the primary key.
    const QString database = u"kv_fourth"_s;
    auto admin = db::Database::openOdbc(*test::mariaDbConnectionString());
    // The same drop, create and guard pattern as kv_third, so each data row starts from a new
    // database.
    admin->execute(u"DROP DATABASE IF EXISTS "_s + database);
    admin->execute(u"CREATE DATABASE "_s + database);
    const auto dropDatabase = qScopeGuard([&database] {
        db::Database::openOdbc(*test::mariaDbConnectionString())->execute(u"DROP DATABASE "_s + database);
    });
    admin->execute(u"CREATE TABLE kv_fourth.hosts (id INT PRIMARY KEY, grp INT, name VARCHAR(20) UNIQUE, "
                   "INDEX ix_grp (grp))"_s);
    admin->execute(u"CREATE TABLE kv_fourth.items (id INT PRIMARY KEY, host_id INT, grp INT, host_name VARCHAR(20), "
                   "CONSTRAINT fk_items_host FOREIGN KEY (host_id) REFERENCES kv_fourth.hosts (id), "
                   "CONSTRAINT fk_items_grp FOREIGN KEY (grp) REFERENCES kv_fourth.hosts (grp), "
                   "CONSTRAINT fk_items_name FOREIGN KEY (host_name) REFERENCES kv_fourth.hosts (name))"_s);
    // The read goes through kv_fourth alone, with empty options.
    auto source = db::Database::openOdbc(connectionTo(database));
    DroppedKeyColumns dropped;
    SchemaReadOptions options;
    if (reader == Reader::Ado) {
        readSchemaADO(*source, repo(), DbsId, options, &dropped);
    } else {
        readSchemaDAO(*source, repo(), DbsId, options, &dropped);
    }
    // One line per key the driver leaves out, each separated by "\r". Both keys go to columns
    // other than the primary key of hosts.
    QCOMPARE(fDroppedKeyColumnsText(dropped),
             u"These foreign keys were not read, because the database's driver does not list them. Their columns are "
             "read as data columns: they take values of their own, not those of the parent's rows, and the database "
             "may refuse the rows a run writes:\r\r"
             "Table items, foreign key fk_items_grp (grp) to hosts (grp), which is not the primary key of hosts: the "
             "driver lists only keys to a primary key\r"
             "Table items, foreign key fk_items_name (host_name) to hosts (name), which is not the primary key of "
             "hosts: the driver lists only keys to a primary key"_s);
    // What the read stores stays as it was: the key to the primary key alone.
    const QStringList items = columnsRead(repo()).filter(QRegularExpression(u"^2\\|"_s));
    // hosts is table 1 and items table 2. Only host_id keeps a parent; grp and host_name are plain
    // data.
    QCOMPARE(items, (QStringList{u"2|1|id|Long Integer|0|Y|Data|"_s, u"2|2|host_id|Long Integer|0|N|Foreign Key|1.1"_s,
                                 u"2|3|grp|Long Integer|0|N|Data|"_s, u"2|4|host_name|Character|20|N|Data|"_s}));
}

QTEST_MAIN(tst_SchemaReadersMariaDb)
#include "tst_schemareaders_mariadb.moc"
