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
