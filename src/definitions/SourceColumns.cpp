#include "definitions/SourceColumns.h"

#include <QHash>

namespace kestrova::modDatabaseMaintenance
{

using namespace Qt::StringLiterals;

namespace
{

std::optional<int> digits(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

} // namespace

SourceColumnReader::SourceColumnReader(db::Database &source)
    : m_source(source), m_postgres(source.backend() == db::Backend::Odbc && source.dbmsName() == u"PostgreSQL"_s)
{
}

QVector<SourceColumn> SourceColumnReader::columns(const QString &owner, const QString &table)
{
    const QVector<db::FieldInfo> fields = m_source.columns(owner, table);
    QVector<SourceColumn> out;
    out.reserve(fields.size());
    if (!m_postgres) {
        for (const db::FieldInfo &field : fields) {
            out.append({withTypeNameKnown(field), false});
        }
        return out;
    }
    QHash<QString, ServerCatalogColumn> catalog;
    QString sql = u"select column_name, udt_name, numeric_precision, numeric_scale from information_schema.columns "
                  "where table_name = ?"_s;
    QVariantList params{table};
    if (!owner.isEmpty()) {
        sql += u" and table_schema = ?"_s;
        params << owner;
    } else {
        sql += u" and table_schema = current_schema()"_s;
    }
    for (db::Recordset rs = m_source.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
        catalog.insert(rs.value(0).toString(), {rs.value(1).toString(), digits(rs.value(2)), digits(rs.value(3))});
    }
    for (const db::FieldInfo &field : fields) {
        const ServerCatalogColumn facts = catalog.value(field.name);
        out.append(withServerCatalog(field, facts, facts.typeName == u"money"_s ? moneyScale() : 0));
    }
    return out;
}

int SourceColumnReader::moneyScale()
{
    if (!m_moneyScale) {
        // Money keeps the decimals of the server's monetary locale; a zero shows them.
        m_moneyScale = m_source.scalar(u"select scale(0::money::numeric)"_s).toInt();
    }
    return *m_moneyScale;
}

} // namespace kestrova::modDatabaseMaintenance
