#pragma once

#include "platform/Database.h"

#include <QSet>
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

//! The tables (and views, with includeViews) among which the owner filter chooses: where owners
//! are databases, those of the database it names (the connection's own when it is ""); elsewhere
//! every owner's, for the filter to sift.
QVector<db::TableInfo> fFilterableTables(db::Database &source, const QString &ownerFilter, bool includeViews = false);

//! The names that two or more tables of definition dbsId share, each under its own owner.
QSet<QString> fSharedTableNames(db::Database &repository, long dbsId);
//! A table as the lists show it: owner.name when another table of its definition has the same
//! name, so the two can be told apart; else the name alone.
QString fTableCaption(const QString &owner, const QString &name, const QSet<QString> &sharedNames);

} // namespace kestrova::modDatabaseMaintenance
