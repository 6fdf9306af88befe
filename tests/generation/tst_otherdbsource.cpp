#include "LiveDb.h"
#include "ValueSourceFixture.h"

#include "generation/modOtherDatabaseValueSource.h"
#include "platform/Database.h"
#include "platform/Errors.h"

#include <QDir>
#include <QSet>
#include <QtTest/QtTest>

#include <cstring>

#include <unistd.h>

using namespace kestrova;
using namespace kestrova::test;
using modKestrova::gVSADOConnections;
using modKestrova::gVSConnectionIds;
using modKestrova::gVSDAODatabases;

namespace
{

// Stored connections of the fixture.
constexpr long JetConnection = 2;
constexpr long PgAdoConnection = 3;
constexpr long PgDaoConnection = 4;

const QString PgTable = QStringLiteral("kestrova_vs_customer");
const QString PgOddTable = QStringLiteral("Kestrova VS Odd");
//! Made with quoted names in both cases, and a column named by a word that PostgreSQL reserves.
const QString PgMixedTable = QStringLiteral("KestrovaVsMixed");
//! A table made quoted in upper case, as DB2 and Oracle keep names.
const QString PgUpperTable = QStringLiteral("KESTROVA_VS_UPPER");

QString customer(int i)
{
    return QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0'));
}

QStringList customers(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i) {
        names << customer(i);
    }
    return names;
}

//! Source fields: rows from..to, order and end action.
QVariantMap range(long connection, long startRow, long endRow, const QString &order = QStringLiteral("S"),
                  const QString &ifEnd = QStringLiteral("S"))
{
    return {{QStringLiteral("FK CON Id"), qlonglong(connection)},
            {QStringLiteral("Start from Row"), qlonglong(startRow)},
            {QStringLiteral("End at Row"), qlonglong(endRow)},
            {QStringLiteral("Read File Order"), order},
            {QStringLiteral("If End of File"), ifEnd}};
}

int openSlots()
{
    int open = 0;
    for (int slot = 1; slot <= modKestrova::VSConnectionSlots; ++slot) {
        open += (gVSADOConnections.at(slot) ? 1 : 0) + (gVSDAODatabases.at(slot) ? 1 : 0);
    }
    return open;
}

//! The sockets this process holds open. Other tests share the server, so its own count of
//! sessions cannot tell whether this process left one behind; the process's descriptors can.
int openSockets()
{
    int sockets = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = fds.filePath(fd).toLocal8Bit();
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 && std::strncmp(target, "socket:", 7) == 0) {
            ++sockets;
        }
    }
    return sockets;
}

} // namespace

class tst_OtherDatabaseSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsAColumn_data();
    void readsAColumn();
    void randomRowsStayInTheRange_data();
    void randomRowsStayInTheRange();
    void statementQuotesOnlyWhatNeedsIt_data();
    void statementQuotesOnlyWhatNeedsIt();
    void storedNameCannotChangeTheQuery();
    void emptySourceTableEndsTheValues();
    void connectionThatCannotBeOpened();
    void columnTheSourceDoesNotHave();
    void oneConnectionPerIdForTheRun();
    void fullCacheIsErrorNine();
    void closingKeepsTheIds();
    void runThatFailsHalfWayLeavesNoConnectionOpen();

private:
    void addConnection(long id, const QString &type, const QString &protocol, const QString &access, const QString &dsn,
                       const QString &connectString, const QString &table, const QString &column);
    //! A Character column of a new table rule on ITEM reading the given value source.
    void source(const QVariantMap &fields);
    bool requirePg(long connection);

    std::unique_ptr<ValueSourceFixture> m_fixture;
    long m_column = 0;
    long m_rule = 0;
    bool m_pgReady = false;
};

void tst_OtherDatabaseSource::initTestCase()
{
    const std::optional<QString> pg = pgConnectionString();
    if (!pg) {
        return;
    }
    auto db = db::Database::openOdbc(*pg);
    db->execute(QStringLiteral("drop table if exists ") + PgTable);
    db->execute(QStringLiteral("drop table if exists \"") + PgOddTable + u'"');
    db->execute(QStringLiteral("create table ") + PgTable + QStringLiteral(" (name varchar(40), nothing varchar(10))"));
    for (int i = 1; i <= 25; ++i) {
        db->execute(QStringLiteral("insert into ") + PgTable + QStringLiteral(" (name) values (?)"), {customer(i)});
    }
    db->execute(QStringLiteral("create table \"") + PgOddTable + QStringLiteral("\" (\"Full Name\" varchar(40))"));
    db->execute(QStringLiteral("insert into \"") + PgOddTable + QStringLiteral("\" values ('odd one')"));
    db->execute(QStringLiteral("drop table if exists \"") + PgMixedTable + u'"');
    db->execute(QStringLiteral("create table \"") + PgMixedTable +
                QStringLiteral("\" (\"DisplayName\" varchar(40), \"offset\" varchar(10))"));
    db->execute(QStringLiteral("insert into \"") + PgMixedTable + QStringLiteral("\" values ('mixed one', 'seven')"));
    db->execute(QStringLiteral("drop table if exists \"") + PgUpperTable + u'"');
    db->execute(QStringLiteral("create table \"") + PgUpperTable + QStringLiteral("\" (\"CODE\" varchar(10))"));
    db->execute(QStringLiteral("insert into \"") + PgUpperTable + QStringLiteral("\" values ('upper one')"));
    db->close();
    m_pgReady = true;
}

void tst_OtherDatabaseSource::cleanupTestCase()
{
    if (m_pgReady) {
        auto db = db::Database::openOdbc(*pgConnectionString());
        db->execute(QStringLiteral("drop table if exists ") + PgTable);
        db->execute(QStringLiteral("drop table if exists \"") + PgOddTable + u'"');
        db->execute(QStringLiteral("drop table if exists \"") + PgMixedTable + u'"');
        db->execute(QStringLiteral("drop table if exists \"") + PgUpperTable + u'"');
    }
}

void tst_OtherDatabaseSource::init()
{
    m_fixture = std::make_unique<ValueSourceFixture>();
    QVERIFY(m_fixture->isValid());
    m_column = m_fixture->addColumn(m_fixture->table(), QStringLiteral("NAME"), QStringLiteral("Character"), 40);

    // An embedded database file with 25 customers, and an empty table.
    const QString file = m_fixture->folder() + QStringLiteral("/Customers.mdb");
    {
        auto db = db::Database::createFile(file);
        db->execute(QStringLiteral("create table [Customer] ([Name] TEXT(40), [Full Name] TEXT(40))"));
        db->execute(QStringLiteral("create table [Nobody] ([Name] TEXT(40))"));
        for (int i = 1; i <= 25; ++i) {
            db->execute(QStringLiteral("insert into [Customer] ([Name]) values (?)"), {customer(i)});
        }
        db->close();
    }
    addConnection(JetConnection, QStringLiteral("Jet"), QStringLiteral("D"), QStringLiteral("M"), QString(), file,
                  QStringLiteral("Customer"), QStringLiteral("Name"));
    if (m_pgReady) {
        addConnection(PgAdoConnection, QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("O"),
                      pgDataSourceName(), *pgConnectionString(), PgTable, QStringLiteral("name"));
        addConnection(PgDaoConnection, QStringLiteral("Other"), QStringLiteral("D"), QStringLiteral("O"),
                      pgDataSourceName(), QString(), PgTable, QStringLiteral("name"));
    }
    modKestrova::gVSConnectionIds.fill(0);
    modKestrova::gVSADOConnections.fill(nullptr);
    modKestrova::gVSDAODatabases.fill(nullptr);
}

void tst_OtherDatabaseSource::cleanup()
{
    modOtherDatabaseValueSource::CloseValueSourceConnections();
    modKestrova::gVSConnectionIds.fill(0);
    m_fixture.reset();
}

void tst_OtherDatabaseSource::addConnection(long id, const QString &type, const QString &protocol,
                                            const QString &access, const QString &dsn, const QString &connectString,
                                            const QString &table, const QString &column)
{
    GenerationFixture::execute(
        QStringLiteral(
            "insert into [Database Connection] ([Id], [Description], [Type], [VB Data Access Objects], "
            "[Access Method], [DSN], [Connection String], [Table], [Column]) values (?, ?, ?, ?, ?, ?, ?, ?, "
            "?)"),
        {qlonglong(id), QStringLiteral("Source %1").arg(id), type, protocol, access, dsn, connectString, table,
         column});
}

void tst_OtherDatabaseSource::source(const QVariantMap &fields)
{
    m_rule = m_fixture->addTableRule(m_fixture->table(), 1, 0, 1);
    ValueSourceFixture::addValueSource(m_rule, m_fixture->table(), m_column, QStringLiteral("O"), fields);
    m_fixture->startRule(m_rule, m_column, QStringLiteral("NAME"), QStringLiteral("Character"));
}

bool tst_OtherDatabaseSource::requirePg(long connection)
{
    return connection == JetConnection || m_pgReady;
}

void tst_OtherDatabaseSource::readsAColumn_data()
{
    QTest::addColumn<long>("connection");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QStringList>("values");

    const QList<QPair<const char *, long>> sources{
        {"embedded file", JetConnection}, {"PostgreSQL ADO", PgAdoConnection}, {"PostgreSQL DAO", PgDaoConnection}};
    for (const auto &[name, connection] : sources) {
        QTest::addRow("%s: every row", name)
            << connection << range(connection, 1, 999999999) << (customers(1, 25) << QStringLiteral("<EOF>"));
        QTest::addRow("%s: range past the end", name)
            << connection << range(connection, 5, 30) << (customers(5, 25) << QStringLiteral("<EOF>"));
        QTest::addRow("%s: start past the end", name)
            << connection << range(connection, 26, 30) << QStringList{QStringLiteral("<EOF>")};
        QTest::addRow("%s: loop", name) << connection
                                        << range(connection, 2, 3, QStringLiteral("S"), QStringLiteral("L"))
                                        << (customers(2, 3) << customers(2, 3) << customer(2));
        QTest::addRow("%s: hold", name) << connection
                                        << range(connection, 2, 3, QStringLiteral("S"), QStringLiteral("H"))
                                        << (customers(2, 3) << customer(3) << customer(3));
    }
}

void tst_OtherDatabaseSource::readsAColumn()
{
    QFETCH(long, connection);
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, values);
    if (!requirePg(connection)) {
        KESTROVA_REQUIRE_PG();
    }
    source(fields);
    // Row order is the order the source returns; both hold the rows as inserted.
    QCOMPARE(m_fixture->read(int(values.size())), values);
    if (values.constLast() == QStringLiteral("<EOF>")) {
        QCOMPARE(m_fixture->ui().lastMessage().text,
                 QStringLiteral("No more data found when reading values from an Other Database for \r\rTable: "
                                "ITEM\rColumn: NAME"));
    }
    modValueSources::endValueSourceRun(m_fixture->run());
    QCOMPARE(ValueSourceFixture::runtimeField(m_rule, m_column, QStringLiteral("temp Total Rows")).toLongLong(), 25);
}

void tst_OtherDatabaseSource::randomRowsStayInTheRange_data()
{
    QTest::addColumn<long>("connection");
    QTest::newRow("embedded file") << JetConnection;
    QTest::newRow("PostgreSQL") << PgAdoConnection;
}

void tst_OtherDatabaseSource::randomRowsStayInTheRange()
{
    QFETCH(long, connection);
    if (!requirePg(connection)) {
        KESTROVA_REQUIRE_PG();
    }
    source(range(connection, 4, 6, QStringLiteral("R")));
    QSet<QString> seen;
    for (const QString &value : m_fixture->read(200)) {
        seen.insert(value);
    }
    QCOMPARE(seen, (QSet<QString>{customer(4), customer(5), customer(6)}));
}

void tst_OtherDatabaseSource::statementQuotesOnlyWhatNeedsIt_data()
{
    QTest::addColumn<long>("connection");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("value");
    QTest::newRow("Jet") << JetConnection << QStringLiteral("Customer") << QStringLiteral("Name")
                         << QStringLiteral("select [Name] from [Customer]") << customer(1);
    QTest::newRow("Jet, a bracket in the name")
        << JetConnection << QStringLiteral("Customer") << QStringLiteral("Full]Name")
        << QStringLiteral("select `Full]Name` from [Customer]") << QString();
    QTest::newRow("Other, plain") << PgAdoConnection << PgTable << QStringLiteral("name")
                                  << QStringLiteral("select name from ") + PgTable << customer(1);
    QTest::newRow("Other, owner and table")
        << PgAdoConnection << QStringLiteral("public.") + PgTable << QStringLiteral("name")
        << QStringLiteral("select name from \"public\".") + PgTable << customer(1);
    QTest::newRow("Other, blanks in the names")
        << PgAdoConnection << PgOddTable << QStringLiteral("Full Name")
        << QStringLiteral("select \"Full Name\" from \"Kestrova VS Odd\"") << QStringLiteral("odd one");
    // PostgreSQL folds a bare name to lower case: a name in upper case too is quoted, as a word it
    // or ODBC reserves (PUBLIC is ODBC's) is.
    QTest::newRow("Other, mixed case") << PgAdoConnection << PgMixedTable << QStringLiteral("DisplayName")
                                       << QStringLiteral("select \"DisplayName\" from \"KestrovaVsMixed\"")
                                       << QStringLiteral("mixed one");
    QTest::newRow("Other, owner and a mixed-case table")
        << PgAdoConnection << QStringLiteral("public.") + PgMixedTable << QStringLiteral("offset")
        << QStringLiteral("select \"offset\" from \"public\".\"KestrovaVsMixed\"") << QStringLiteral("seven");
    // Each stored name as the server's catalogue spells it: the exact name, else the one a bare
    // name folds to.
    QTest::newRow("Other, stored in upper case, made bare")
        << PgAdoConnection << PgTable.toUpper() << QStringLiteral("NAME")
        << QStringLiteral("select name from ") + PgTable << customer(1);
    QTest::newRow("Other, made quoted in upper case")
        << PgAdoConnection << PgUpperTable << QStringLiteral("CODE")
        << QStringLiteral("select \"CODE\" from \"KESTROVA_VS_UPPER\"") << QStringLiteral("upper one");
    QTest::newRow("Other, owner in upper case")
        << PgAdoConnection << QStringLiteral("PUBLIC.") + PgUpperTable << QStringLiteral("CODE")
        << QStringLiteral("select \"CODE\" from \"public\".\"KESTROVA_VS_UPPER\"") << QStringLiteral("upper one");
}

void tst_OtherDatabaseSource::statementQuotesOnlyWhatNeedsIt()
{
    QFETCH(long, connection);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, statement);
    QFETCH(QString, value);
    if (!requirePg(connection)) {
        KESTROVA_REQUIRE_PG();
    }
    GenerationFixture::execute(
        QStringLiteral("update [Database Connection] set [Table] = ?, [Column] = ? where [Id] = ?"),
        {table, column, qlonglong(connection)});
    source(range(connection, 1, 1));
    const QString got = m_fixture->next();
    QCOMPARE(modKestrova::gSQL2, statement);
    if (value.isNull()) {
        // The embedded file has no such column: the name reached it whole, as one name.
        QCOMPARE(got, QStringLiteral("<false>"));
        QVERIFY2(m_fixture->ui().messages.at(0).text.startsWith(QStringLiteral("Error no: ")),
                 qPrintable(m_fixture->ui().messages.at(0).text));
    } else {
        QCOMPARE(got, value);
    }
}

void tst_OtherDatabaseSource::storedNameCannotChangeTheQuery()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture::execute(
        QStringLiteral("update [Database Connection] set [Table] = ? where [Id] = ?"),
        {QString(PgTable + QStringLiteral("; drop table ") + PgTable), qlonglong(PgAdoConnection)});
    source(range(PgAdoConnection, 1, 1));
    QCOMPARE(m_fixture->next(), QStringLiteral("<false>"));
    const ScriptedUi::Message &message = m_fixture->ui().messages.at(0);
    QVERIFY2(message.text.startsWith(QStringLiteral("Error no: ")), qPrintable(message.text));
    QCOMPARE(message.icon, MsgIcon::Critical);
    QCOMPARE(message.title, QStringLiteral("Kestrova"));
    auto db = db::Database::openOdbc(*pgConnectionString());
    QCOMPARE(db->scalar(QStringLiteral("select count(*) from ") + PgTable).toInt(), 25);
}

void tst_OtherDatabaseSource::emptySourceTableEndsTheValues()
{
    GenerationFixture::execute(QStringLiteral("update [Database Connection] set [Table] = 'Nobody' where [Id] = ?"),
                               {qlonglong(JetConnection)});
    source(range(JetConnection, 1, 999999999, QStringLiteral("R")));
    QCOMPARE(m_fixture->read(3), QStringList{QStringLiteral("<EOF>")});
    QCOMPARE(m_fixture->ui().lastMessage().text,
             QStringLiteral("No more data found when reading values from an Other Database for \r\rTable: "
                            "ITEM\rColumn: NAME"));
}

void tst_OtherDatabaseSource::connectionThatCannotBeOpened()
{
    addConnection(7, QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("O"), QString(),
                  QStringLiteral("DSN=KestrovaNoSuchSource"), QStringLiteral("t"), QStringLiteral("c"));
    source(range(7, 1, 10));
    QCOMPARE(m_fixture->next(), QStringLiteral("<false>"));
    QCOMPARE(modKestrova::gEndOfValues, QString());
    const auto &messages = m_fixture->ui().messages;
    QVERIFY(messages.size() >= 2);
    QCOMPARE(messages.at(messages.size() - 2).text, QStringLiteral("Cannot connect to Input Value Database: Source 7"));
    QCOMPARE(messages.at(messages.size() - 2).icon, MsgIcon::Exclamation);
    QCOMPARE(messages.constLast().text,
             QStringLiteral("Error occurred reading values from an Other Database for \r\rTable: ITEM\rColumn: NAME"));
    QCOMPARE(openSlots(), 0);
    QCOMPARE(gVSConnectionIds.at(1), 0L);
}

void tst_OtherDatabaseSource::columnTheSourceDoesNotHave()
{
    GenerationFixture::execute(QStringLiteral("update [Database Connection] set [Column] = 'Missing' where [Id] = ?"),
                               {qlonglong(JetConnection)});
    source(range(JetConnection, 1, 10));
    QCOMPARE(m_fixture->next(), QStringLiteral("<false>"));
    QVERIFY2(m_fixture->ui().messages.at(0).text.startsWith(QStringLiteral("Error no: ")),
             qPrintable(m_fixture->ui().messages.at(0).text));
    QCOMPARE(m_fixture->ui().messages.at(0).icon, MsgIcon::Critical);
}

void tst_OtherDatabaseSource::oneConnectionPerIdForTheRun()
{
    source(range(JetConnection, 1, 3));
    const long firstRule = m_rule;
    QCOMPARE(m_fixture->read(2), customers(1, 2));
    db::Database *first = gVSDAODatabases.at(1).get();
    QVERIFY(first != nullptr);
    QCOMPARE(gVSConnectionIds.at(1), JetConnection);

    // A second table rule on the same stored connection reads through the same connection.
    source(range(JetConnection, 2, 3));
    QCOMPARE(m_fixture->read(3), (customers(2, 3) << QStringLiteral("<EOF>")));
    QVERIFY(m_rule != firstRule);
    QCOMPARE(gVSDAODatabases.at(1).get(), first);
    QCOMPARE(gVSConnectionIds.at(2), 0L);
    QCOMPARE(openSlots(), 1);
}

void tst_OtherDatabaseSource::fullCacheIsErrorNine()
{
    gVSConnectionIds.fill(99);
    gVSConnectionIds[0] = 0;
    source(range(JetConnection, 1, 3));
    QCOMPARE(m_fixture->next(), QStringLiteral("<false>"));
    QCOMPARE(m_fixture->ui().messages.at(0).text, QStringLiteral("Error no: 9 Subscript out of range"));
    QCOMPARE(m_fixture->ui().messages.at(0).icon, MsgIcon::Critical);
    // The connection that found no slot is not left open either.
    QVERIFY(!modKestrova::gValueDAODatabase);
    QCOMPARE(openSlots(), 0);
}

void tst_OtherDatabaseSource::closingKeepsTheIds()
{
    source(range(JetConnection, 1, 3));
    QCOMPARE(m_fixture->next(), customer(1));
    if (m_pgReady) {
        source(range(PgAdoConnection, 1, 3));
        QCOMPARE(m_fixture->next(), customer(1));
        QVERIFY(gVSADOConnections.at(2));
    }
    modOtherDatabaseValueSource::CloseValueSourceConnections();
    QCOMPARE(openSlots(), 0);
    QCOMPARE(gVSConnectionIds.at(1), JetConnection);
    if (m_pgReady) {
        QCOMPARE(gVSConnectionIds.at(2), PgAdoConnection);
    }
}

void tst_OtherDatabaseSource::runThatFailsHalfWayLeavesNoConnectionOpen()
{
    KESTROVA_REQUIRE_PG();
    // ITEM reads its names from the server; ITEM2, which comes after it, reads a file that is not there.
    ValueSourceFixture &fixture = *m_fixture;
    const long first = fixture.addTableRule(fixture.table(), 1, 3, 3);
    ValueSourceFixture::addValueSource(first, fixture.table(), m_column, QStringLiteral("O"),
                                       range(PgAdoConnection, 1, 25));
    const long second = fixture.addTable(QStringLiteral("ITEM2"));
    const long street = fixture.addColumn(second, QStringLiteral("STREET"), QStringLiteral("Character"), 40);
    const long rule = fixture.addTableRule(second, 1, 2, 2);
    ValueSourceFixture::addValueSource(
        rule, second, street, QStringLiteral("D"),
        {{QStringLiteral("Name and Path"), QString(fixture.folder() + QStringLiteral("/none.txt"))}});

    const int before = openSockets();

    QString script;
    QVERIFY(!fixture.runToFile(QStringLiteral("Oracle"), QStringLiteral("half.sql"), &script));
    // The rows read before the stop are not written: a run that stops writes no file.
    QVERIFY2(script.isEmpty(), qPrintable(script));
    QVERIFY(fixture.ui().lastMessage().text.startsWith(QStringLiteral("Nothing was written to ")));
    QCOMPARE(openSlots(), 0);
    // The run's connection to the server is closed, not only forgotten.
    QCOMPARE(openSockets(), before);
}

QTEST_GUILESS_MAIN(tst_OtherDatabaseSource)
#include "tst_otherdbsource.moc"
