#pragma once

#include "definitions/ForeignKeyReaders.h"
#include "definitions/TableFilters.h"
#include "platform/Array2D.h"
#include "platform/Database.h"

#include <QString>

//! Reading a live database's tables and columns into a new definition, and the table listing
//! and name helpers around it.
namespace kestrova::modDatabaseMaintenance
{

//! Reads the source of the new definition gDBSId through DAO, with the filters and options of
//! the loaded connection dialog. False when the source could not be connected or the read
//! failed (both reported); nothing of a failed read stays in the repository.
bool fReadSchemaDAO();
//! The same through ADO; the owner filter comes from the source connection row.
bool fReadSchemaADO();

//! Fills gTableList (rows from 1; column 0 the owner, column 1 the table) with the tables of
//! gADOConnection (protocol "A") or gDAODatabase (any other). The prefixes count only for DAO.
//! False after the error message.
bool fListSourceTables(const QString &protocol, const QString &ownerFilter, const QString &ignoreOwnerPrefix,
                       const QString &ignoreTablePrefix);
// The readers' work on open databases, for callers that hold them (and for tests).

//! What a schema read takes from the connection dialog and the source connection row.
struct SchemaReadOptions {
    QString ownerFilter;       //!< txtOwner for DAO and the foreign keys; the row's [Owner] for ADO
    QString ignoreOwnerPrefix; //!< DAO only
    QString ignoreTablePrefix; //!< DAO only
    bool odbc = false;         //!< optODBC: DAO sets no identifiers and reads no relations
    bool db2 = false;          //!< optDB2UDB: the 8-character text question
    bool msSql = false;        //!< optMSSQL: the memo question
    QString mdbFile;           //!< txtMDB: the foreign keys' last resort
};

//! The tables a listing keeps, as fListSourceTables fills gTableList. Throws on engine errors.
Array2D listSourceTables(db::Database &source, const QString &protocol, const QString &ownerFilter,
                         const QString &ignoreOwnerPrefix, const QString &ignoreTablePrefix);
//! Writes the [Table] and [Column] rows of definition dbsId as DAO sees the source, then the
//! relations. Asks the type questions through the Ui service. Throws on any error; the caller
//! rolls back.
//! The columns that lost a foreign key to another key are added to `dropped`.
void readSchemaDAO(db::Database &source, db::Database &repository, long dbsId, const SchemaReadOptions &options,
                   DroppedKeyColumns *dropped = nullptr);
//! The same as ADO sees the source, then the foreign keys; also leaves the listing in gTableList.
void readSchemaADO(db::Database &source, db::Database &repository, long dbsId, const SchemaReadOptions &options,
                   DroppedKeyColumns *dropped = nullptr);

} // namespace kestrova::modDatabaseMaintenance
