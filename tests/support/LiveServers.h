#pragma once

#include "LiveDb.h"

#include "platform/Database.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <memory>

//! The live servers a test reads a definition from and runs into, side by side: what differs
//! between them (how to reach them, how their DDL is spelled, their own command-line client) is
//! here, so that a test runs once per server from one `_data()` table.
namespace kestrova::test
{

enum class LiveServerKind { PostgreSQL, MariaDB };

struct LiveServer {
    LiveServerKind kind = LiveServerKind::PostgreSQL;
    //! The name a test row starts with.
    QString name;
    //! What the server's ODBC driver reports as its DBMS.
    QString dbmsName;
    //! A column that the server numbers itself, as the table's primary key.
    QString autoIncrementKey;
    QString textType;
    QString timestampType;

    //! Whether the test script started this server (its tests then fail rather than skip).
    bool required() const;
    //! The connection string of the test user to `schema`: on MariaDB a database, which the
    //! connection then holds as its own; on PostgreSQL a schema of the test database, which the
    //! connection reaches by name. No schema: the test script's own database.
    std::optional<QString> connectionString(const QString &schema = {}) const;
    QString dataSourceName() const;
    //! What the connection form's Database field holds to reach `schema`.
    QString databaseField(const QString &schema) const;
    QString userId() const;
    QString password() const;
    //! A connection of the test user to `schema` (see connectionString).
    std::unique_ptr<db::Database> open(const QString &schema = {}) const;

    QStringList createSchema(const QString &schema) const;
    QString dropSchema(const QString &schema) const;
    QString quote(const QString &identifier) const;
    //! Runs inserts whose rows name each other round a cycle of keys, so that the server checks
    //! the keys only once every row is in: on PostgreSQL as one statement, on MariaDB with the
    //! session's key checks off for them.
    void insertAcrossKeys(db::Database &db, const QStringList &inserts) const;

    //! Runs a script file through the server's own client against `schema`, stopping at the first
    //! error unless told to go on: its exit code (-1 when it did not finish), stderr in `errors`.
    //! The script commits at its COMMIT lines, unless each statement is to be its own unit. A
    //! MariaDB client reads it in the SQL mode given (the server's own when none).
    int runScript(const QString &path, const QString &schema, QString *errors, bool eachStatementCommits = false,
                  bool goOnAfterErrors = false, const QString &sqlMode = {}) const;
};

const LiveServer &liveServer(LiveServerKind kind);
const QList<LiveServerKind> &liveServerKinds();

//! A schema (PostgreSQL) or database (MariaDB) of the test's own on a live server: dropped if an
//! earlier run left it, created, and dropped again at the end. Each test names its own, so that
//! the tests can run side by side.
class LiveSchema
{
public:
    LiveSchema(LiveServerKind kind, const QString &name);
    ~LiveSchema();
    LiveSchema(const LiveSchema &) = delete;
    LiveSchema &operator=(const LiveSchema &) = delete;

    const LiveServer &server() const { return *m_server; }
    const QString &name() const { return m_name; }
    //! The connection the schema was made with, reaching it as a run's connection does.
    db::Database &db() { return *m_db; }
    std::unique_ptr<db::Database> connect() const { return m_server->open(m_name); }
    QString connectionString() const { return *m_server->connectionString(m_name); }
    //! A table of the schema, named with its owner.
    QString table(const QString &name) const { return m_name + QLatin1Char('.') + name; }
    //! Runs each statement, "%1" standing for the schema.
    void execute(const QStringList &statements);
    //! Drops the schema now (the run's connections must be closed first).
    void drop();

private:
    const LiveServer *m_server;
    QString m_name;
    std::unique_ptr<db::Database> m_db;
};

//! The `_data()` rows of each live server: the server kind is the first column ("server"), the
//! server's name starts the row's name. `rows` is called once per server with a function that
//! starts a row, as QTest::newRow does.
template <typename Rows> void forEachLiveServer(Rows &&rows)
{
    for (const LiveServerKind kind : liveServerKinds()) {
        rows([kind](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(liveServer(kind).name), name) << kind;
        });
    }
}

//! Adds the "server" column and one row per server; for tests with no table of their own.
void addLiveServerRows();

} // namespace kestrova::test

Q_DECLARE_METATYPE(kestrova::test::LiveServerKind)

//! Skips the current test row when its server is not running, or fails it when the test script
//! started the server and the test does not find it.
#define KESTROVA_REQUIRE_SERVER(kind)                                                                                  \
    do {                                                                                                               \
        if ((kind) == kestrova::test::LiveServerKind::MariaDB) {                                                       \
            KESTROVA_REQUIRE_MARIADB();                                                                                \
        } else {                                                                                                       \
            KESTROVA_REQUIRE_PG();                                                                                     \
        }                                                                                                              \
    } while (false)
