#pragma once

#include "GenerationFixture.h"
#include "LiveDb.h"
#include "LiveServers.h"

#include "definitions/SchemaReaders.h"
#include "platform/Database.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/modKestrova.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

//! What the live generation tests share: the test server, a schema read into the run scenario
//! as a user reads it, and a table's rows as the server's text.
namespace kestrova::test
{

//! Runs the current scenario into the live connection given, through ADO, writing values as the
//! format named writes them; the connection is let go after the run.
inline bool runIntoServer(std::unique_ptr<db::Database> connection, HeadlessRunWindow &window,
                          const QString &format = QStringLiteral("DB2 Universal Database"))
{
    modKestrova::gADOConnection = std::move(connection);
    modKestrova::gDataAccess = QStringLiteral("A");
    modKestrova::gTargetDBMS = format;
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    modKestrova::gADOConnection.reset();
    return ran;
}

//! The selects a MariaDB connection's session has sent so far.
inline qint64 selectsSent(db::Database &connection)
{
    const db::Recordset rs = connection.openRecordset(QStringLiteral("show session status like 'Com_select'"));
    return rs.value(1).toLongLong();
}

//! Runs the scenario into a MariaDB connection as runIntoServer does, telling the selects the run
//! sent on it.
inline bool runCountingSelects(std::unique_ptr<db::Database> connection, HeadlessRunWindow &window, qint64 &selects)
{
    const qint64 before = selectsSent(*connection);
    modKestrova::gADOConnection = std::move(connection);
    modKestrova::gDataAccess = QStringLiteral("A");
    modKestrova::gTargetDBMS = QStringLiteral("DB2 Universal Database");
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    selects = selectsSent(*modKestrova::gADOConnection) - before;
    modKestrova::gADOConnection.reset();
    return ran;
}

inline std::unique_ptr<db::Database> openServer()
{
    return db::Database::openOdbc(*pgConnectionString());
}

//! The insert scenario "Run" made current and given the default rules.
inline void createRunScenario()
{
    QString name = QStringLiteral("Run");
    modTestScenarioMaintenance::CreateTestScenario(name, false);
    modKestrova::gTSOType = QStringLiteral("I");
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
}

//! The run scenario's rule of a column (its Id, table rule, table and column), of the table named
//! when a name is given.
inline db::Recordset columnRuleOf(const QString &column, const QString &table = {})
{
    modKestrova::OpenRepository();
    QString sql = QStringLiteral(
        "select r.[Id], r.[FK TTR Id], r.[FK TAB Id], r.[FK COL Id] from [TSO Insert Column Rule] r"
        " join [Column] c on c.[FK DBS Id] = r.[FK DBS Id] and c.[FK TAB Id] = r.[FK TAB Id] and c.[Id] = r.[FK COL Id]"
        " join [Table] t on t.[FK DBS Id] = c.[FK DBS Id] and t.[Id] = c.[FK TAB Id]"
        " where r.[FK DBS Id] = 1 and r.[FK TSO Id] = ? and c.[Name] = ?");
    QVariantList params{qlonglong(modKestrova::gTSOId), column};
    if (!table.isEmpty()) {
        sql += QStringLiteral(" and t.[Name] = ?");
        params << table;
    }
    return modKestrova::gRepository->openRecordset(sql, params);
}

//! Every rule of the run scenario makes `quantity` rows, numbered from 1.
inline void setRunQuantity(qlonglong quantity)
{
    modKestrova::OpenRepository();
    modKestrova::gRepository->execute(
        QStringLiteral("update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = ?, [Quantity] = ?"),
        {quantity, quantity});
}

//! Takes out of the definition every table a read brought along but `tables`, with its columns:
//! a server lists more than the test's own.
inline void keepOnlyTables(const QStringList &tables)
{
    QStringList marks;
    QVariantList names;
    for (const QString &table : tables) {
        marks << QStringLiteral("?");
        names << table;
    }
    const QString others = QStringLiteral(" not in (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    modKestrova::OpenRepository();
    modKestrova::gRepository->execute(
        QStringLiteral("delete from [Column] where [FK TAB Id] in (select [Id] from [Table] where [Name]") + others +
            QStringLiteral(")"),
        names);
    modKestrova::gRepository->execute(QStringLiteral("delete from [Table] where [Name]") + others, names);
}

//! The server's definition read with the reader given ("A" ADO, "D" DAO), over ODBC.
inline void readThrough(const QString &reader, db::Database &server,
                        modDatabaseMaintenance::SchemaReadOptions options = {})
{
    options.odbc = true;
    modKestrova::OpenRepository();
    if (reader == QStringLiteral("A")) {
        modDatabaseMaintenance::readSchemaADO(server, *modKestrova::gRepository, 1, options);
    } else {
        modDatabaseMaintenance::readSchemaDAO(server, *modKestrova::gRepository, 1, options);
    }
}

//! A schema of the test's own made afresh on the server with `ddl` ("%1" standing for the schema),
//! its definition read with the reader given and kept to `tables`; dropped when the schema goes.
inline std::unique_ptr<LiveSchema> readLiveSchema(LiveServerKind server, const QString &name, const QStringList &ddl,
                                                  const QStringList &tables,
                                                  const QString &reader = QStringLiteral("A"))
{
    auto schema = std::make_unique<LiveSchema>(server, name);
    schema->execute(ddl);
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = name;
    readThrough(reader, *schema->connect(), options);
    keepOnlyTables(tables);
    return schema;
}

//! The definition of the server's schema owner, read as the user reads it, with the insert scenario
//! "Run" made current and given the default rules.
inline void readIntoRunScenario(db::Database &server, const QString &owner)
{
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = owner;
    modKestrova::OpenRepository();
    modDatabaseMaintenance::readSchemaADO(server, *modKestrova::gRepository, 1, options);
    createRunScenario();
}

//! The rows of a query, each field as the server's text, null kept apart.
inline QList<QList<std::optional<QString>>> textRows(db::Database &server, const QString &select)
{
    QList<QList<std::optional<QString>>> rows;
    for (db::Recordset rs = server.openRecordset(select); !rs.eof(); rs.moveNext()) {
        QList<std::optional<QString>> row;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            row << (rs.value(i).isNull() ? std::nullopt : std::optional<QString>(rs.value(i).toString()));
        }
        rows << row;
    }
    return rows;
}

//! Every row of a table ordered by `orderBy`, each field as the server's text (null kept apart):
//! `asText` turns a column into text in the server's own words.
inline QList<QStringList> rowsAsText(db::Database &server, const QString &table, const QStringList &columns,
                                     const QString &asText = QStringLiteral("%1::text"),
                                     const QString &orderBy = QStringLiteral("1"))
{
    QStringList fields;
    for (const QString &column : columns) {
        fields << asText.arg(column);
    }
    QList<QStringList> rows;
    for (const QList<std::optional<QString>> &fieldsRead :
         textRows(server, QStringLiteral("select ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                              table + QStringLiteral(" order by ") + orderBy)) {
        QStringList row;
        for (const std::optional<QString> &field : fieldsRead) {
            row << field.value_or(QStringLiteral("<null>"));
        }
        rows << row;
    }
    return rows;
}

} // namespace kestrova::test
