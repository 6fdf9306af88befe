#pragma once

#include "platform/Database.h"
#include "shell/JetTableDef.h"

#include <QString>
#include <QVector>

//! Creating embedded databases and their tables one field at a time, and loading delimited
//! text files into their tables.
namespace kestrova::modJetDatabaseServices
{

//! Replaces any file at the path with a new, empty database, made whole beside it first. Shows the
//! system's message and gives back false on failure, an earlier file left as it was.
bool fCreateJetDatabase(const QString &path);

//! Builds a table one call at a time. Requests: "Create Table" (drops a table of that name and
//! starts a new definition in tableDef) and "Add Field" (checks type text and size, adds the
//! field to tableDef and sets field to it). A wrong request, type or size is shown with the
//! critical icon and changes nothing; engine errors go to the caller.
void Table_Create(db::Database &database, TableDef &tableDef, const QString &tableName, Field &field,
                  const QString &fieldName, const QString &fieldType, long size, const QString &request);

//! The definition of a table that exists, so "Add Field" adds columns to it.
TableDef OpenTableDef(db::Database &database, const QString &tableName);

//! Deletes the table of that name, matched as the engine matches names (without regard to case).
void DropTableIfExists(db::Database &database, const QString &tableName);

//! The type word of a field in a schema.ini Col line ("long width 4", "text width 30", "datetime").
QString SchemaIniTypeWord(const db::FieldInfo &field);

//! Loads a delimited text file (no header line; fields in the order of the target table's
//! fields) into an existing table of a database file, all rows or none, and writes the file's
//! section of schema.ini beside it. Gives back false after showing the system's message, or,
//! when refusal is given, after writing there what went wrong for the caller to say.
bool fLoadTextFileIntoTable(const QString &databaseFolder, const QString &databaseFile, const QString &targetTable,
                            const QString &textFolder, const QString &textFileName, const QString &delimiter,
                            QString *refusal = nullptr);

//! Makes the sample database's table "Test_Data_Type", one field per DAO type.
void MakeTestDataTable(db::Database &database);
//! Writes the sample database at the path, replacing an earlier file only once the new one is
//! whole. Gives back false, after the message of fCreateJetDatabase, when it could not be made.
bool CreateTestDatabaseAt(const QString &path);
//! Creates the sample database "TestDataBase.mdb" in the options' Jet folder, asking first
//! when the file exists, and says where it wrote it.
void CreateTestDatabase();

} // namespace kestrova::modJetDatabaseServices
