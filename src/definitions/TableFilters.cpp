#include "definitions/TableFilters.h"

#include "definitions/SourceColumns.h"
#include "platform/Errors.h"

#include "shell/modKestrova.h"

namespace kestrova::modDatabaseMaintenance
{

using namespace modKestrova;

namespace
{

bool startsWithNoCase(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

void SplitOwnerTable(const QString &qualifiedName, QString &table, QString &owner)
{
    if (qualifiedName.isEmpty()) {
        return;
    }
    const qsizetype dot = qualifiedName.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        table = qualifiedName;
        owner.clear();
    } else {
        owner = qualifiedName.left(dot);
        table = qualifiedName.mid(dot + 1);
    }
}

bool fTableExcluded(const QString &ownerFilter, const QString &owner, const QString &tableName,
                    const QString &ignoreOwnerPrefix, const QString &ignoreTablePrefix)
{
    if (!ownerFilter.isEmpty() && owner.compare(ownerFilter, Qt::CaseInsensitive) != 0) {
        return true;
    }
    if (!ignoreOwnerPrefix.isEmpty() && startsWithNoCase(owner, ignoreOwnerPrefix)) {
        return true;
    }
    if (gConnectionDBMS == QLatin1String("Oracle") && owner.isEmpty()) {
        return true;
    }
    return !ignoreTablePrefix.isEmpty() && startsWithNoCase(tableName, ignoreTablePrefix);
}

bool fSchemaTableExcluded(const QString &owner, const QString &tableType, const QString &ownerFilter)
{
    if (tableType != QLatin1String("TABLE")) {
        return true;
    }
    return !ownerFilter.isEmpty() && owner.compare(ownerFilter, Qt::CaseInsensitive) != 0;
}

QVector<db::TableInfo> fFilterableTables(db::Database &source, const QString &ownerFilter, bool includeViews)
{
    QVector<db::TableInfo> tables = source.tables(source.ownersAreCatalogs() ? ownerFilter : QString(), includeViews);
    if (serverKind(source) == ServerKind::PostgreSQL) {
        // A partition's rows are its partitioned table's, which the server places: the table is
        // read once, as the partitioned one.
        QSet<QString> partitions;
        try {
            for (db::Recordset rs = source.openRecordset(
                     QStringLiteral("select n.nspname || '.' || c.relname from pg_catalog.pg_class c join "
                                    "pg_catalog.pg_namespace n on n.oid = c.relnamespace where c.relispartition"));
                 !rs.eof(); rs.moveNext()) {
                partitions.insert(rs.value(0).toString());
            }
        } catch (const DbError &) {
            // A server before 10 has no partitions to tell apart, and a user who may not read the
            // catalogue sees the tables the driver lists.
        }
        tables.removeIf([&partitions](const db::TableInfo &table) {
            return partitions.contains(table.owner + QLatin1Char('.') + table.name);
        });
    }
    return tables;
}

QSet<QString> fSharedTableNames(db::Database &repository, long dbsId)
{
    QSet<QString> shared;
    for (db::Recordset rs = repository.openRecordset(
             QStringLiteral("SELECT [Name] FROM [Table] WHERE [FK DBS Id] = ? GROUP BY [Name] HAVING COUNT(*) > 1"),
             {qlonglong(dbsId)});
         !rs.eof(); rs.moveNext()) {
        shared.insert(rs.text(QStringLiteral("Name")));
    }
    return shared;
}

QString fTableCaption(const QString &owner, const QString &name, const QSet<QString> &sharedNames)
{
    return owner.isEmpty() || !sharedNames.contains(name) ? name : owner + QLatin1Char('.') + name;
}

} // namespace kestrova::modDatabaseMaintenance
