#pragma once

#include "LiveDb.h"

#include "definitions/SchemaReaders.h"
#include "platform/Database.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/modKestrova.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

//! What the live generation tests share: the test server, a schema read into the run scenario
//! as a user reads it, and a table's rows as the server's text.
namespace kestrova::test
{

inline std::unique_ptr<db::Database> openServer()
{
    return db::Database::openOdbc(*pgConnectionString());
}

//! The definition of the server's schema owner, read as the user reads it, with the insert scenario
//! "Run" made current and given the default rules.
inline void readIntoRunScenario(db::Database &server, const QString &owner)
{
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = owner;
    modKestrova::OpenRepository();
    modDatabaseMaintenance::readSchemaADO(server, *modKestrova::gRepository, 1, options);
    QString name = QStringLiteral("Run");
    modTestScenarioMaintenance::CreateTestScenario(name, false);
    modKestrova::gTSOType = QStringLiteral("I");
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
}

//! Every row of a table ordered by its first column, each field as the server's text (null kept apart).
inline QList<QStringList> rowsAsText(db::Database &server, const QString &table, const QStringList &columns)
{
    QStringList fields;
    for (const QString &column : columns) {
        fields << column + QStringLiteral("::text");
    }
    QList<QStringList> rows;
    for (db::Recordset rs = server.openRecordset(QStringLiteral("select ") + fields.join(QStringLiteral(", ")) +
                                                 QStringLiteral(" from ") + table + QStringLiteral(" order by 1"));
         !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            row << (rs.value(i).isNull() ? QStringLiteral("<null>") : rs.value(i).toString());
        }
        rows << row;
    }
    return rows;
}

} // namespace kestrova::test
