#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace kestrova::modDatabaseMaintenance
{

//! A key a source's server holds on a table: its primary key or one unique index or constraint.
struct SourceKey {
    QString name;
    bool primary = false;
    QStringList columns; //!< in the key's order
    //! Its nulls are one value: a second row with the same values and nulls repeats the key
    //! (PostgreSQL's NULLS NOT DISTINCT).
    bool nullsNotDistinct = false;
    //! Beside each column, the collation the key compares it by where it differs from the
    //! column's own, as [Column].[Collation] holds it; empty where it is the column's.
    QStringList collations = {};
};

//! The keys of a source table that hold on its plain columns, the primary key first. A unique
//! index on an expression, on the leading characters of a column (MariaDB's prefix), or with a
//! condition holds on something the definition does not name, or only on some rows: it is left
//! out. PostgreSQL and MariaDB are asked in their catalogue, SQLite (the embedded engine or
//! through its driver) with its pragmas, any other server through its driver's index list. An
//! index that compares a column by a collation of its own (SQLite's and PostgreSQL's) says so.
QVector<SourceKey> readSourceKeys(db::Database &source, const QString &owner, const QString &table);

} // namespace kestrova::modDatabaseMaintenance
