#pragma once

#include "definitions/DataTypeMaps.h"
#include "platform/Database.h"

#include <QString>
#include <QVector>

#include <optional>

namespace kestrova::modDatabaseMaintenance
{

//! The columns of a source's tables as the schema readers take them: each with the type its name
//! says and, on a PostgreSQL server, with what the server's catalogue says where its driver
//! reports text or a guess.
class SourceColumnReader
{
public:
    explicit SourceColumnReader(db::Database &source);

    QVector<SourceColumn> columns(const QString &owner, const QString &table);

private:
    int moneyScale();

    db::Database &m_source;
    bool m_postgres;
    std::optional<int> m_moneyScale;
};

} // namespace kestrova::modDatabaseMaintenance
