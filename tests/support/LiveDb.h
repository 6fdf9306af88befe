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

} // namespace kestrova::test

//! Skips the current test with one clear line when no test PostgreSQL server is running.
#define KESTROVA_REQUIRE_PG()                                                                                          \
    do {                                                                                                               \
        if (!kestrova::test::pgConnectionString()) {                                                                   \
            QSKIP("no test PostgreSQL server: KESTROVA_PG_DSN is not set (scripts/test starts one)");                  \
        }                                                                                                              \
    } while (false)
