#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVector>

#include <optional>

//! Marking the columns of a new definition that refer to other tables.
namespace kestrova::modDatabaseMaintenance
{

//! Stores one column pair of a foreign key on the child column of definition gDBSId, matching
//! tables by name (the first of that name) on the open repository. A missing parent table or
//! column, child table or column stores nothing.
void SetForeignKeyByName(const QString &parentTable, const QString &parentColumn, const QString &childTable,
                         const QString &childColumn);
//! The foreign keys of gADOConnection: the catalog first, the source's own file when that fails.
//! Never fails the read.
void ReadForeignKeysADO();
//! The keys from the catalog, asked for through every table the owner filter (txtOwner)
//! keeps. False when the catalog could not give them.
bool fReadForeignKeysSchema();
//! The keys from the source opened as a database file (txtMDB). False when it cannot be opened.
bool fReadForeignKeysADOX();

// The same work on open databases, for callers that hold them (and for tests).

//! A table of the definition: its owner (none: any owner, the first table of that name) and name.
struct TableRef {
    std::optional<QString> owner;
    QString name;
};

//! A column of two foreign keys to different parent columns: a column refers to one parent column
//! only, so one key keeps it (the key of more columns, else the key read last) and the key named
//! here lost it. Or, with `why`, a whole key that the source declares and its driver does not
//! list: `column` then holds its columns.
struct DroppedKeyColumn {
    QString table;
    QString column;
    QString key;   //!< the name of the key not kept, or "to" and its parent table when it has none
    QString why{}; //!< for a key not read at all: what it refers to, and why it was not read
    //! A primary or unique key, not a foreign key, that the program does not judge: `why` is what
    //! it holds that the program does not weigh.
    bool notJudged = false;
};
using DroppedKeyColumns = QVector<DroppedKeyColumn>;

//! Stores one column pair with the name of the key it belongs to (none: a key not known by
//! name); true when stored. Names are compared as the repository compares them (without regard
//! to case). When the column already referred to another parent column, the key that named it is
//! added to `dropped`.
bool setForeignKey(db::Database &repository, long dbsId, const TableRef &parent, const QString &parentColumn,
                   const TableRef &child, const QString &childColumn, const QString &keyName = {},
                   DroppedKeyColumns *dropped = nullptr);
//! The relation pass of a DAO read: every foreign key of the source whose four names are in the
//! definition. Throws on engine errors.
void readRelationsDAO(db::Database &source, db::Database &repository, long dbsId, DroppedKeyColumns *dropped = nullptr,
                      const QString &ownerFilter = {});
//! Keys through the catalog for the tables the owner filter keeps; false (with the system's
//! message when the table listing itself failed) when they could not be read.
bool readForeignKeysSchema(db::Database &source, db::Database &repository, long dbsId, const QString &ownerFilter,
                           DroppedKeyColumns *dropped = nullptr);
//! Keys from the database file at mdbPath; false when it cannot be opened. Errors are passed over.
bool readForeignKeysADOX(db::Database &repository, long dbsId, const QString &mdbPath,
                         DroppedKeyColumns *dropped = nullptr);
//! The catalog first, the file when that fails.
void readForeignKeysADO(db::Database &source, db::Database &repository, long dbsId, const QString &ownerFilter,
                        const QString &mdbPath, DroppedKeyColumns *dropped = nullptr);
//! What the end of a read tells the user about the columns that lost a key, the keys not read and
//! the keys the program does not judge; empty when there are none.
QString fDroppedKeyColumnsText(const DroppedKeyColumns &dropped);

} // namespace kestrova::modDatabaseMaintenance
