#include "LiveDb.h"
#include "LiveServers.h"
#include "SchemaReaderSupport.h"
#include "TestSupport.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/SchemaReaders.h"
#include "shell/modKestrova.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;
using namespace kestrova::modDatabaseMaintenance;
using namespace kestrova::modKestrova;
using kestrova::test::LiveServerKind;

namespace
{

constexpr long DbsId = 5;
//! A schema of the test database on PostgreSQL, a database of its own on MariaDB.
const QString Schema = u"kv_keys"_s;

// A serial key beside a unique pair, a key beside a unique login, unique indexes that hold on an
// expression, on some rows only or on a column's leading characters, and text columns of each
// kind of comparison.
const QStringList PgDdl{
    u"CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"_s,
    u"CREATE COLLATION %1.kv_nd (provider = icu, locale = 'und-u-ks-level2', deterministic = false)"_s,
    u"CREATE TABLE %1.route_target (id serial PRIMARY KEY, rule_id int, gw_id int, UNIQUE (rule_id, gw_id))"_s,
    u"CREATE TABLE %1.accounts (id int PRIMARY KEY, login varchar(20) UNIQUE)"_s,
    u"CREATE TABLE %1.pairs (a int NOT NULL, b int, c int, UNIQUE NULLS NOT DISTINCT (a, b), UNIQUE (a, c))"_s,
    u"CREATE UNIQUE INDEX pairs_c ON %1.pairs (c) NULLS NOT DISTINCT"_s,
    u"CREATE TABLE %1.shaped (a int, b int, c text)"_s,
    u"CREATE UNIQUE INDEX shaped_partial ON %1.shaped (a) WHERE b > 0"_s,
    u"CREATE UNIQUE INDEX shaped_expression ON %1.shaped (lower(c))"_s,
    u"CREATE UNIQUE INDEX shaped_mixed ON %1.shaped (a, lower(c))"_s,
    u"CREATE UNIQUE INDEX shaped_covering ON %1.shaped (b) INCLUDE (c)"_s,
    u"CREATE TABLE %1.texts (id int, c_citext public.citext, c_char char(4), c_c text COLLATE \"C\", "
    "c_plain varchar(10), c_nd text COLLATE %1.kv_nd, c_bytea bytea)"_s,
    // An index that compares a column by a collation of its own, and one that compares a column
    // of a nondeterministic collation by it.
    u"CREATE TABLE %1.names (id int PRIMARY KEY, name text NOT NULL, code text COLLATE %1.kv_nd)"_s,
    u"CREATE UNIQUE INDEX names_name ON %1.names (name COLLATE %1.kv_nd)"_s,
    u"CREATE UNIQUE INDEX names_code ON %1.names (code)"_s,
    // A key of a generated column, and the common way to keep e-mail addresses unique.
    u"CREATE TABLE %1.generated (a int, b int GENERATED ALWAYS AS (a * 2) STORED UNIQUE)"_s,
    u"CREATE TABLE %1.people (id int PRIMARY KEY, email varchar(80))"_s,
    u"CREATE UNIQUE INDEX people_email ON %1.people (lower(email))"_s,
};

const QStringList MariaDbDdl{
    u"ALTER DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"_s,
    u"CREATE TABLE %1.route_target (id INT AUTO_INCREMENT PRIMARY KEY, rule_id INT, gw_id INT, "
    "UNIQUE (rule_id, gw_id))"_s,
    u"CREATE TABLE %1.accounts (id INT PRIMARY KEY, login VARCHAR(20) UNIQUE)"_s,
    u"CREATE TABLE %1.shaped (a INT, b VARCHAR(40), UNIQUE KEY shaped_prefix (b(5)), UNIQUE KEY shaped_pair (a, b))"_s,
    u"CREATE TABLE %1.texts (id INT, c_general VARCHAR(10) COLLATE utf8mb4_general_ci, "
    "c_bin VARCHAR(10) COLLATE utf8mb4_bin, c_unicode VARCHAR(10) COLLATE utf8mb4_unicode_ci, "
    "c_varbinary VARBINARY(10), c_blob BLOB, c_char CHAR(4) COLLATE utf8mb4_general_ci)"_s,
    // A prefix of a binary column, and a key of a virtual column.
    u"CREATE TABLE %1.bytes (id INT PRIMARY KEY, b VARBINARY(20), UNIQUE KEY bytes_b (b(4)))"_s,
    u"CREATE TABLE %1.virtual (k VARCHAR(20), v VARCHAR(20) AS (LOWER(k)) VIRTUAL, UNIQUE KEY virtual_v (v))"_s,
};

} // namespace

//! The keys and collations a definition read from a live server keeps of it.
class tst_DefinitionKeysLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eachKeyOfTheServerIsKeptApart_data();
    void eachKeyOfTheServerIsKeptApart();

private:
    db::Database &repo() { return *gRepository; }

    //! The test's own schema on each server that runs
    std::map<LiveServerKind, std::unique_ptr<test::LiveSchema>> m_schemas;
    std::unique_ptr<test::ReadFixture> m_fixture;
};

void tst_DefinitionKeysLive::initTestCase()
{
    for (const LiveServerKind kind : test::liveServerKinds()) {
        if (test::liveServer(kind).connectionString()) {
            auto schema = std::make_unique<test::LiveSchema>(kind, Schema);
            schema->execute(kind == LiveServerKind::PostgreSQL ? PgDdl : MariaDbDdl);
            m_schemas.emplace(kind, std::move(schema));
        }
    }
}

void tst_DefinitionKeysLive::cleanupTestCase()
{
    m_schemas.clear();
}

void tst_DefinitionKeysLive::init()
{
    m_fixture = std::make_unique<test::ReadFixture>();
    QVERIFY(m_fixture->isValid());
}

void tst_DefinitionKeysLive::cleanup()
{
    m_fixture.reset();
}

void tst_DefinitionKeysLive::eachKeyOfTheServerIsKeptApart_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<bool>("ado");
    QTest::addColumn<QStringList>("keys");
    // %1: the database's own collation.
    QTest::addColumn<QStringList>("collations");

    // A key on an expression, with a condition or on a generated column is kept as one the program
    // does not judge, with the columns it reads; one on leading characters with their number. The
    // columns an index only includes are no part of its key.
    const QStringList pgKeys{
        u"accounts|P|accounts_pkey|id"_s,
        u"accounts|U|accounts_login_key|login"_s,
        u"generated|U|generated_b_key|b,a|not judged: the generated column b"_s,
        u"names|P|names_pkey|id"_s,
        u"names|U|names_name|name collate und-u-ks-level2;nondeterministic"_s,
        u"names|U|names_code|code"_s,
        u"pairs|U|pairs_a_b_key|a,b|nulls not distinct"_s,
        u"pairs|U|pairs_a_c_key|a,c"_s,
        u"pairs|U|pairs_c|c|nulls not distinct"_s,
        u"people|P|people_pkey|id"_s,
        u"people|U|people_email|email|not judged: the expression lower(email::text)"_s,
        u"route_target|P|route_target_pkey|id"_s,
        u"route_target|U|route_target_rule_id_gw_id_key|rule_id,gw_id"_s,
        u"shaped|U|shaped_partial|a,b|not judged: the condition b > 0"_s,
        u"shaped|U|shaped_expression|c|not judged: the expression lower(c)"_s,
        u"shaped|U|shaped_mixed|a,c|not judged: the expression lower(c)"_s,
        u"shaped|U|shaped_covering|b"_s,
    };
    const QStringList pgCollations{
        u"accounts.login|%1|N"_s,
        u"names.name|%1|N"_s,
        u"names.code|und-u-ks-level2;nondeterministic|N"_s,
        u"people.email|%1|N"_s,
        u"shaped.c|%1|N"_s,
        u"texts.c_citext|%1;citext|N"_s,
        u"texts.c_char|%1|Y"_s,
        u"texts.c_c|C|N"_s,
        u"texts.c_plain|%1|N"_s,
        u"texts.c_nd|und-u-ks-level2;nondeterministic|N"_s,
    };
    const QStringList mariaDbKeys{
        u"accounts|P|PRIMARY|id"_s,
        u"accounts|U|login|login"_s,
        u"bytes|P|PRIMARY|id"_s,
        u"bytes|U|bytes_b|b(4)"_s,
        u"route_target|P|PRIMARY|id"_s,
        u"route_target|U|rule_id|rule_id,gw_id"_s,
        u"shaped|U|shaped_pair|a,b"_s,
        u"shaped|U|shaped_prefix|b(5)"_s,
        u"virtual|U|virtual_v|v,k|not judged: the generated column v"_s,
    };
    const QStringList mariaDbCollations{
        u"accounts.login|utf8mb4_general_ci|N"_s, u"bytes.b|binary|N"_s,
        u"shaped.b|utf8mb4_general_ci|N"_s,       u"texts.c_general|utf8mb4_general_ci|N"_s,
        u"texts.c_bin|utf8mb4_bin|N"_s,           u"texts.c_unicode|utf8mb4_unicode_ci|N"_s,
        u"texts.c_varbinary|binary|N"_s,          u"texts.c_blob|binary|N"_s,
        u"texts.c_char|utf8mb4_general_ci|Y"_s,   u"virtual.k|utf8mb4_general_ci|N"_s,
        u"virtual.v|utf8mb4_general_ci|N"_s,
    };
    QTest::newRow("PostgreSQL, ADO") << LiveServerKind::PostgreSQL << true << pgKeys << pgCollations;
    QTest::newRow("PostgreSQL, DAO over ODBC") << LiveServerKind::PostgreSQL << false << pgKeys << pgCollations;
    QTest::newRow("MariaDB, ADO") << LiveServerKind::MariaDB << true << mariaDbKeys << mariaDbCollations;
    QTest::newRow("MariaDB, DAO over ODBC") << LiveServerKind::MariaDB << false << mariaDbKeys << mariaDbCollations;
}

void tst_DefinitionKeysLive::eachKeyOfTheServerIsKeptApart()
{
    QFETCH(LiveServerKind, server);
    QFETCH(bool, ado);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, collations);
    KESTROVA_REQUIRE_SERVER(server);
    auto source = m_schemas.at(server)->connect();
    SchemaReadOptions options;
    options.ownerFilter = server == LiveServerKind::PostgreSQL ? Schema : QString();
    options.odbc = !ado;
    if (ado) {
        readSchemaADO(*source, repo(), DbsId, options);
    } else {
        readSchemaDAO(*source, repo(), DbsId, options);
    }
    KESTROVA_COMPARE_ROWS(test::keyRows(repo(), DbsId), keys);
    const QString own =
        server == LiveServerKind::PostgreSQL
            ? source->scalar(u"select datcollate from pg_database where datname = current_database()"_s).toString()
            : QString();
    QStringList expected;
    for (const QString &row : std::as_const(collations)) {
        expected << QString(row).replace(u"%1"_s, own);
    }
    KESTROVA_COMPARE_ROWS(test::collationRows(repo(), DbsId), expected);
    if (ado) {
        // Every column of any unique index is still an identifier, as it was.
        QStringList identifiers;
        for (db::Recordset rs = repo().openRecordset(
                 u"select c.[Name] from [Column] c join [Table] t on t.[FK DBS Id] = c.[FK DBS Id] and t.[Id] = "
                 "c.[FK TAB Id] where c.[FK DBS Id] = ? and t.[Name] = 'route_target' and c.[Flag Identifier] <> 0 "
                 "order by c.[Id]"_s,
                 {qlonglong(DbsId)});
             !rs.eof(); rs.moveNext()) {
            identifiers << rs.value(0).toString();
        }
        QCOMPARE(identifiers, (QStringList{u"id"_s, u"rule_id"_s, u"gw_id"_s}));
    }
}

QTEST_MAIN(tst_DefinitionKeysLive)
#include "tst_definitionkeys_live.moc"
