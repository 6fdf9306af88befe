#pragma once

#include <QString>
#include <QtTest/QTest>

#include <optional>

namespace kestrova::test
{

//! ODBC connection string of the test script's PostgreSQL server, or nothing when the tests run
//! without it (by hand, outside scripts/test).
std::optional<QString> pgConnectionString();
//! The data source the test script registers for that server ("" when none).
QString pgDataSourceName();
//! Whether the test script started the server (KESTROVA_PG_REQUIRED), so that a live test that
//! does not find it must fail rather than skip.
bool pgRequired();

//! ODBC connection string of the test script's MariaDB server (through MariaDB's own driver), or
//! nothing when the tests run without it. `database` names another database of that server than
//! the test script's own.
std::optional<QString> mariaDbConnectionString(const QString &database = QString());
//! The data source the test script registers for that server ("" when none).
QString mariaDbDataSourceName();
//! The test script's own database on that server.
QString mariaDbDatabase();
//! Whether the test script started the MariaDB server (KESTROVA_MARIADB_REQUIRED).
bool mariaDbRequired();

} // namespace kestrova::test

//! Skips the current test with one clear line when no test PostgreSQL server is running; fails it
//! when the test script started one and the test does not find it.
#define KESTROVA_REQUIRE_PG()                                                                                          \
    do {                                                                                                               \
        if (!kestrova::test::pgConnectionString()) {                                                                   \
            if (kestrova::test::pgRequired()) {                                                                        \
                QFAIL("the test script started a PostgreSQL server, but KESTROVA_PG_DSN or KESTROVA_PG_HOST is not "   \
                      "set");                                                                                          \
            }                                                                                                          \
            QSKIP("no test PostgreSQL server: KESTROVA_PG_DSN is not set (scripts/test starts one)");                  \
        }                                                                                                              \
    } while (false)

//! As KESTROVA_REQUIRE_PG(), for the test MariaDB server.
#define KESTROVA_REQUIRE_MARIADB()                                                                                     \
    do {                                                                                                               \
        if (!kestrova::test::mariaDbConnectionString()) {                                                              \
            if (kestrova::test::mariaDbRequired()) {                                                                   \
                QFAIL("the test script started a MariaDB server, but KESTROVA_MARIADB_DSN or KESTROVA_MARIADB_HOST "   \
                      "is not set");                                                                                   \
            }                                                                                                          \
            QSKIP("no test MariaDB server: KESTROVA_MARIADB_DSN is not set (scripts/test starts one)");                \
        }                                                                                                              \
    } while (false)
