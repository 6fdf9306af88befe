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
    //! Beside each column, the leading characters (bytes of a binary column) the key holds of it
    //! (MariaDB's prefix); 0 where it holds the whole column.
    QList<qint32> prefixes = {};
    //! Of a key the program does not judge, what it holds that the program does not weigh ("the
    //! expression lower(email)", "the condition b > 0", "the generated column v"); its columns are
    //! then its plain columns and the names its expressions read (`read`). Empty for a judged key.
    QString notJudged = {};
    QStringList read = {};
};

//! The keys of a source table, the primary key first. A key on the leading characters of a
//! column (MariaDB's prefix) keeps their number; a unique index on an expression, with a
//! condition or on a generated column holds on something the program does not weigh, or only on
//! some rows: it is kept as one the program does not judge, with what that is. PostgreSQL and
//! MariaDB are asked in their catalogue, SQLite (the embedded engine or through its driver) with
//! its pragmas and, for what they do not name, the text of its index, any other server through its
//! driver's index list. An index that compares a column
//! by a collation of its own (SQLite's and PostgreSQL's) says so.
QVector<SourceKey> readSourceKeys(db::Database &source, const QString &owner, const QString &table);

//! The names an expression as a server writes it reads: its identifiers, quoted or not, outside
//! its string literals.
QStringList namesIn(const QString &expression);

} // namespace kestrova::modDatabaseMaintenance
