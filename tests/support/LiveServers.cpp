/*
 * Describes the two live test servers, PostgreSQL and MariaDB, and spells out per server how to
 * connect, how to make and drop a test schema, how to quote names, how to insert rows whose
 * foreign keys form a cycle, and how to feed a script to the server's own command-line client.
 * Every LiveServer member branches on kind alone and reads hosts and credentials from KESTROVA_*
 * environment variables at each call. LiveSchema builds on it: its constructor drops and recreates
 * the schema through a connection that names none, then holds a second connection to the schema
 * until drop() or the destructor removes it.
 */
#include "LiveServers.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <exception>

using namespace Qt::StringLiterals;

namespace kestrova::test
{

namespace
{

bool isMariaDb(const LiveServer &server)
{
    return server.kind == LiveServerKind::MariaDB;
}

// Waits up to 120000 ms (two minutes) for the client. On a timeout it kills the process, waits for
// it, and returns -1 with a note after whatever stderr held. A crash also gives -1, since only a
// normal exit yields the exit code.
int finish(QProcess &client, QString *errors)
{
    if (!client.waitForFinished(120000)) {
        client.kill();
        client.waitForFinished();
        *errors = QString::fromUtf8(client.readAllStandardError()) + u"(the client did not finish)"_s;
        return -1;
    }
    *errors = QString::fromUtf8(client.readAllStandardError());
    return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
}

} // namespace

bool LiveServer::required() const
{
    return isMariaDb(*this) ? mariaDbRequired() : pgRequired();
}

std::optional<QString> LiveServer::connectionString(const QString &schema) const
{
    return isMariaDb(*this) ? mariaDbConnectionString(schema) : pgConnectionString();
}

QString LiveServer::dataSourceName() const
{
    return isMariaDb(*this) ? mariaDbDataSourceName() : pgDataSourceName();
}

// On PostgreSQL the schema plays no part, because every schema lives in the one test database
// named by KESTROVA_PG_DATABASE. On MariaDB an empty schema falls back to the test script's own
// database.
QString LiveServer::databaseField(const QString &schema) const
{
    if (isMariaDb(*this)) {
        return schema.isEmpty() ? mariaDbDatabase() : schema;
    }
    return qEnvironmentVariable("KESTROVA_PG_DATABASE");
}

QString LiveServer::userId() const
{
    return qEnvironmentVariable(isMariaDb(*this) ? "KESTROVA_MARIADB_USER" : "KESTROVA_PG_USER");
}

QString LiveServer::password() const
{
    return qEnvironmentVariable(isMariaDb(*this) ? "KESTROVA_MARIADB_PASSWORD" : "KESTROVA_PG_PASSWORD");
}

std::unique_ptr<db::Database> LiveServer::open(const QString &schema) const
{
    return db::Database::openOdbc(*connectionString(schema));
}

QStringList LiveServer::createSchema(const QString &schema) const
{
    if (isMariaDb(*this)) {
        return {u"CREATE DATABASE "_s + quote(schema) + u" CHARACTER SET utf8mb4"_s};
    }
    return {u"CREATE SCHEMA "_s + quote(schema)};
}

QString LiveServer::dropSchema(const QString &schema) const
{
    if (isMariaDb(*this)) {
        return u"DROP DATABASE IF EXISTS "_s + quote(schema);
    }
    return u"DROP SCHEMA IF EXISTS "_s + quote(schema) + u" CASCADE"_s;
}

// Doubles every quote mark inside the name, then wraps it: on PostgreSQL ab"c becomes "ab""c", and
// on MariaDB the same happens with backticks.
QString LiveServer::quote(const QString &identifier) const
{
    const QChar mark = isMariaDb(*this) ? u'`' : u'"';
    return mark + QString(identifier).replace(mark, QString(2, mark)) + mark;
}

void LiveServer::insertAcrossKeys(db::Database &db, const QStringList &inserts) const
{
    // With no inserts nothing runs, which also keeps constLast from being called on an empty list.
    if (inserts.isEmpty()) {
        return;
    }
    if (isMariaDb(*this)) {
        // Key checks are switched only for this session, around these inserts.
        db.execute(u"SET foreign_key_checks = 0"_s);
        for (const QString &insert : inserts) {
            db.execute(insert);
        }
        db.execute(u"SET foreign_key_checks = 1"_s);
        return;
    }
    QStringList steps;
    // All but the last insert become data-modifying WITH steps of the last, so the server sees one
    // statement and checks the keys at its end. Inserts A, B, C give "WITH s0 AS (A), s1 AS (B)
    // C", and a single insert runs as it is.
    for (qsizetype i = 0; i + 1 < inserts.size(); ++i) {
        steps << u"s"_s + QString::number(i) + u" AS ("_s + inserts.at(i) + u")"_s;
    }
    db.execute((steps.isEmpty() ? QString() : u"WITH "_s + steps.join(u", "_s) + u" "_s) + inserts.constLast());
}

int LiveServer::runScript(const QString &path, const QString &schema, QString *errors, bool eachStatementCommits,
                          bool goOnAfterErrors, const QString &sqlMode) const
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password travels in the client's environment, not on its command line.
    if (isMariaDb(*this)) {
        environment.insert(u"MYSQL_PWD"_s, password());
        client.setProcessEnvironment(environment);
        // --no-defaults keeps option files from changing the session. The init command sets
        // autocommit and, when given, the SQL mode: with commits off and mode ANSI it reads "SET
        // autocommit = 0, sql_mode = 'ANSI'".
        QStringList arguments{u"--no-defaults"_s,
                              u"--batch"_s,
                              u"--host="_s + qEnvironmentVariable("KESTROVA_MARIADB_HOST"),
                              u"--port="_s + qEnvironmentVariable("KESTROVA_MARIADB_PORT"),
                              u"--user="_s + userId(),
                              u"--init-command=SET autocommit = "_s + (eachStatementCommits ? u"1"_s : u"0"_s) +
                                  (sqlMode.isEmpty() ? QString() : u", sql_mode = '"_s + sqlMode + u"'"_s)};
        if (goOnAfterErrors) {
            arguments << u"--force"_s;
        }
        arguments << databaseField(schema);
        // The mariadb client reads the script on its standard input, while psql below gets it with
        // -f.
        client.setStandardInputFile(path);
        client.start(u"mariadb"_s, arguments);
        return finish(client, errors);
    }
    environment.insert(u"PGPASSWORD"_s, password());
    client.setProcessEnvironment(environment);
    // -X skips the user's psqlrc, ON_ERROR_STOP=1 makes psql stop at the first error with a
    // non-zero exit, and AUTOCOMMIT=off leaves statements in a transaction until the script
    // commits.
    client.start(u"psql"_s,
                 {u"-X"_s, u"-q"_s, u"-v"_s, goOnAfterErrors ? u"ON_ERROR_STOP=0"_s : u"ON_ERROR_STOP=1"_s, u"-v"_s,
                  eachStatementCommits ? u"AUTOCOMMIT=on"_s : u"AUTOCOMMIT=off"_s, u"-h"_s,
                  qEnvironmentVariable("KESTROVA_PG_HOST"), u"-p"_s, qEnvironmentVariable("KESTROVA_PG_PORT"), u"-U"_s,
                  userId(), u"-d"_s, databaseField(schema), u"-f"_s, path});
    return finish(client, errors);
}

const LiveServer &liveServer(LiveServerKind kind)
{
    static const LiveServer postgres{.kind = LiveServerKind::PostgreSQL,
                                     .name = u"PostgreSQL"_s,
                                     .dbmsName = u"PostgreSQL"_s,
                                     .autoIncrementKey = u"integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s,
                                     .textType = u"text"_s,
                                     .timestampType = u"timestamp"_s};
    // A MariaDB timestamp column fills and updates itself unless told otherwise; datetime is the
    // plain date and time.
    static const LiveServer mariaDb{.kind = LiveServerKind::MariaDB,
                                    .name = u"MariaDB"_s,
                                    .dbmsName = u"MariaDB"_s,
                                    .autoIncrementKey = u"integer AUTO_INCREMENT PRIMARY KEY"_s,
                                    .textType = u"text"_s,
                                    .timestampType = u"datetime"_s};
    // Both entries are built once, at the first call; any kind other than MariaDB gets the
    // PostgreSQL entry.
    return kind == LiveServerKind::MariaDB ? mariaDb : postgres;
}

const QList<LiveServerKind> &liveServerKinds()
{
    static const QList<LiveServerKind> kinds{LiveServerKind::PostgreSQL, LiveServerKind::MariaDB};
    return kinds;
}

void addLiveServerRows()
{
    QTest::addColumn<LiveServerKind>("server");
    for (const LiveServerKind kind : liveServerKinds()) {
        QTest::newRow(qPrintable(liveServer(kind).name)) << kind;
    }
}

// The admin connection is opened and closed inside the braces before the schema's own connection
// is opened. Dropping first clears whatever an earlier run left behind.
LiveSchema::LiveSchema(LiveServerKind kind, const QString &name) : m_server(&liveServer(kind)), m_name(name)
{
    {
        // The database does not exist yet: the test user's own one makes it.
        const std::unique_ptr<db::Database> admin = m_server->open();
        admin->execute(m_server->dropSchema(m_name));
        for (const QString &statement : m_server->createSchema(m_name)) {
            admin->execute(statement);
        }
    }
    m_db = m_server->open(m_name);
}

LiveSchema::~LiveSchema()
{
    // drop() may throw from the server; a destructor must not, so the failure is only logged.
    try {
        drop();
    } catch (const std::exception &error) {
        // A schema left behind is dropped by the next run's constructor.
        qWarning("could not drop %s: %s", qPrintable(m_name), error.what());
    }
}

void LiveSchema::execute(const QStringList &statements)
{
    for (const QString &statement : statements) {
        // Every "%1" is replaced by the schema name through plain text substitution rather than
        // QString::arg, so other % signs stay as they are.
        m_db->execute(QString(statement).replace(u"%1"_s, m_name));
    }
}

void LiveSchema::drop()
{
    // After a first drop m_db is empty, so a second call, as the destructor makes, does nothing.
    if (!m_db) {
        return;
    }
    // The schema's own connection closes first, so that it holds no lock on what is dropped.
    m_db.reset();
    // A connection of the test left in a transaction on the schema would hold the drop for ever.
    const std::unique_ptr<db::Database> admin = m_server->open();
    // The 20-second lock wait limit makes a blocked drop fail with an error, which the destructor
    // catches, instead of waiting.
    admin->execute(isMariaDb(*m_server) ? u"SET SESSION lock_wait_timeout = 20"_s : u"SET lock_timeout = '20s'"_s);
    admin->execute(m_server->dropSchema(m_name));
}

} // namespace kestrova::test
