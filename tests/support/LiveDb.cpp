/*
 * Reads the test script's live-server settings from environment variables and builds ODBC
 * connection strings for PostgreSQL and MariaDB; an empty result is what makes KESTROVA_REQUIRE_PG
 * and KESTROVA_REQUIRE_MARIADB skip or fail.
 */
#include "LiveDb.h"

namespace kestrova::test
{

std::optional<QString> pgConnectionString()
{
    const QString host = qEnvironmentVariable("KESTROVA_PG_HOST");
    // The data source name only has to be present; its value never enters the string. Unset port,
    // database, user or password become empty fields such as "Port=;".
    if (qEnvironmentVariable("KESTROVA_PG_DSN").isEmpty() || host.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
        .arg(host, qEnvironmentVariable("KESTROVA_PG_PORT"), qEnvironmentVariable("KESTROVA_PG_DATABASE"),
             qEnvironmentVariable("KESTROVA_PG_USER"), qEnvironmentVariable("KESTROVA_PG_PASSWORD"));
}

QString pgDataSourceName()
{
    return qEnvironmentVariable("KESTROVA_PG_DSN");
}

bool pgRequired()
{
    // An unset or non-numeric value reads as 0, which means not required.
    return qEnvironmentVariableIntValue("KESTROVA_PG_REQUIRED") != 0;
}

std::optional<QString> mariaDbConnectionString(const QString &database)
{
    const QString host = qEnvironmentVariable("KESTROVA_MARIADB_HOST");
    if (qEnvironmentVariable("KESTROVA_MARIADB_DSN").isEmpty() || host.isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
        .arg(host, qEnvironmentVariable("KESTROVA_MARIADB_PORT"), database.isEmpty() ? mariaDbDatabase() : database,
             qEnvironmentVariable("KESTROVA_MARIADB_USER"), qEnvironmentVariable("KESTROVA_MARIADB_PASSWORD"));
}

QString mariaDbDataSourceName()
{
    return qEnvironmentVariable("KESTROVA_MARIADB_DSN");
}

QString mariaDbDatabase()
{
    return qEnvironmentVariable("KESTROVA_MARIADB_DATABASE");
}

bool mariaDbRequired()
{
    return qEnvironmentVariableIntValue("KESTROVA_MARIADB_REQUIRED") != 0;
}

} // namespace kestrova::test
