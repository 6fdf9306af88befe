#pragma once

#include "platform/Errors.h"

#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// Errors and values of the embedded back end.
namespace kestrova::db::detail
{

//! The DbError for an engine failure: the numbers the program tests for (3078 no table, 3022
//! duplicate key, 3343 no database, ...) where there is one, else the extended result code.
DbError engineError(int code, const QString &message, const QString &sql);
//! engineError for the last failure on db; a file that could not grow or be written is named
//! with the system's reason.
DbError engineErrorOf(sqlite3 *db, const QString &sql);
[[noreturn]] void fail(sqlite3 *db, const QString &sql);

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value, const QString &sql);
//! Binds the values from offset on to the statement's markers; with last, values left over are an error.
void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &params, int offset, const QString &sql, bool last);

//! How a result column is read: by its declared type, or by the value's storage class.
enum class ReadKind { Storage, Bool, Int, Int64, Double, DateTime, Date, Time, Text, Blob };
ReadKind readKind(const char *declared);
QVariant storageValue(sqlite3_stmt *stmt, int col);
QVariant columnValue(sqlite3_stmt *stmt, int col, ReadKind kind);

} // namespace kestrova::db::detail
