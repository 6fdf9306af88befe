#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QString>
#include <QVector>

//! The keys and text collations a definition keeps of its source, as the schema readers stored them.
//! A definition typed by hand, imported, or read before they were kept has none: its table's
//! identifier columns are then its one key, and its text compares by the target's default.
namespace kestrova::definitionKeys
{

//! A key the server holds on a table: its primary key, or one unique index or unique constraint.
//! A key the program cannot judge (on an expression, with a condition, on a generated column) is
//! kept too, with what it holds that the program does not weigh, so that a run can name it.
struct StoredKey {
    QString name;            //!< the server's name of the key, index or constraint
    bool primary = false;    //!< the table's primary key
    QVector<long> columnIds; //!< the [Column].[Id]s of its columns, in the key's order
    //! Its nulls are one value (PostgreSQL's NULLS NOT DISTINCT): a key with a null part is not
    //! kept apart by it.
    bool nullsNotDistinct = false;
    //! Beside each column, the collation the key compares it by where the index names one of
    //! its own (SQLite's COLLATE, PostgreSQL's per index column), in the form [Column].[Collation]
    //! holds; empty where the key compares the column by the column's own. Shorter than columnIds
    //! (or empty) where the last columns name none.
    QStringList collations = {};
    //! Beside each column, the leading characters (bytes of a binary column) the key holds of it
    //! (MariaDB's prefix); 0 where it holds the whole column. Shorter than columnIds (or empty)
    //! where the last columns are held whole.
    QList<qint32> prefixes = {};
    //! Of a key the program does not judge, what it holds that the program does not weigh ("the
    //! expression lower(email)"); its columns are then those it reads. Empty for a judged key.
    QString notJudged = {};

    //! The collation the key compares its column at `index` by; empty: the column's.
    QString collationAt(qsizetype index) const { return collations.value(index); }
    //! The leading characters the key holds of its column at `index`; 0: the whole column.
    qint32 prefixAt(qsizetype index) const { return prefixes.value(index); }
    bool judged() const { return notJudged.isEmpty(); }
};

//! The keys read with a table, the primary key first and the others in the order they were read;
//! empty when none were read. Those the program does not judge are among them.
QVector<StoredKey> storedKeys(db::Database &repository, long dbsId, long tableId);
//! The keys of the table that the program judges, as storedKeys() reads them.
QVector<StoredKey> judgedKeys(db::Database &repository, long dbsId, long tableId);

//! Puts the table's keys in place of those it had; a key that names no column is left out.
void replaceKeys(db::Database &repository, long dbsId, long tableId, const QVector<StoredKey> &keys);

//! Gives a table the keys of a table of another (or the same) definition, matching their columns
//! by name without regard to case, as definitions match columns. A key with a column the target
//! table lacks is left out, since a narrower key would hold rows apart that the server does not.
//! The target keeps its own keys when the source table has none and keepWhenNone is set.
void copyKeys(db::Database &repository, long fromDbsId, long fromTableId, long toDbsId, long toTableId,
              bool keepWhenNone);

//! Removes every key of the table that holds the column: without it the key is another one.
void deleteKeysOfColumn(db::Database &repository, long dbsId, long tableId, long columnId);

//! Removes the table's keys.
void deleteKeysOfTable(db::Database &repository, long dbsId, long tableId);

//! How the server compares a column's values, as read with the definition.
struct StoredCollation {
    //! The server's own name of the collation: "utf8mb4_general_ci" (MariaDB), "C" or "en_US.utf8"
    //! (PostgreSQL, whose "default" is stored as the database's own), "NOCASE" (SQLite, "BINARY"
    //! where a column declares none); "binary" for a column that compares by its bytes (MariaDB's
    //! binary, varbinary and blob types). "" when none was read: the target's default applies.
    QString name;
    //! False for a PostgreSQL collation that is not deterministic: values it weighs alike are one,
    //! though their bytes differ.
    bool deterministic = true;
    //! The column's type compares text without regard to case, whatever the collation
    //! (PostgreSQL's citext).
    bool caseInsensitiveType = false;
    //! The column's type pads its text with blanks to its length (char(n)), so trailing blanks
    //! do not tell two values apart.
    bool blankPadded = false;

    bool known() const { return !name.isEmpty(); }
    bool operator==(const StoredCollation &) const = default;
};

//! The collation of one column; none (an empty name) for a column not read from a server.
StoredCollation storedCollation(db::Database &repository, long dbsId, long tableId, long columnId);
//! The collations of a table's columns by [Column].[Id].
QHash<long, StoredCollation> storedCollations(db::Database &repository, long dbsId, long tableId);

//! The form a collation is stored in [Column].[Collation]: the name, then ";nondeterministic" and
//! ";citext" where they hold. Whether the type pads is not stored: its [ADO Data Type] says it.
QString collationText(const StoredCollation &collation);
//! A stored collation read back, with the padding its column's [ADO Data Type] declares.
StoredCollation collationFromText(const QString &text, const QString &adoDataType);

} // namespace kestrova::definitionKeys
