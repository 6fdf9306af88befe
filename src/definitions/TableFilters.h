#pragma once

#include <QString>

//! The names and filters of a table listing, shared by the schema and foreign-key readers.
namespace kestrova::modDatabaseMaintenance
{

//! Splits owner.table at the first full stop; "" leaves both outputs untouched.
void SplitOwnerTable(const QString &qualifiedName, QString &table, QString &owner);
//! True when the owner filter, the owner prefix, the table prefix or the Oracle rule leaves
//! the table out of a DAO listing.
bool fTableExcluded(const QString &ownerFilter, const QString &owner, const QString &tableName,
                    const QString &ignoreOwnerPrefix, const QString &ignoreTablePrefix);
//! True when a row of an ADO tables listing is left out: any type but "TABLE", or an owner
//! other than the filter.
bool fSchemaTableExcluded(const QString &owner, const QString &tableType, const QString &ownerFilter);

} // namespace kestrova::modDatabaseMaintenance
