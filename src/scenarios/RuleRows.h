#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

//! Row writing that the scenario, rule and definition procedures share.
namespace kestrova::ruleRows
{

using Fields = QVector<std::pair<QString, QVariant>>;

//! An Id or count as a bound value.
inline QVariant key(long value)
{
    return QVariant(static_cast<qlonglong>(value));
}

//! Adds one row to a repository table; the fields not named stay null. Table and field names
//! are the program's own, never text from outside; every value is bound.
void insertRow(db::Database &db, const QString &table, const Fields &fields);

//! The number the query selects (a MAX over Ids) plus 1, or 1 when it selects null.
long nextId(db::Database &db, const QString &maxQuery, const QVariantList &params = {});

//! Copies a [Database Connection] row under a new Id, the highest of all rows plus 1, for a value
//! source that gets a connection of its own. A missing row is DbError 3021.
long copyConnection(db::Database &db, long connectionId);

//! The settings of a [Value Source] row that travel with every copy of it: everything but its
//! keys, its connection and its run-time reading position.
const QStringList &valueSourceSettings();

//! Writes a copy of the value source on the current row of `source` under the given keys. A
//! source with a connection (FK CON Id above 0) gets a copy of that connection; the run-time
//! reading position stays empty.
void copyValueSource(db::Database &db, const db::Recordset &source, const Fields &keys);

//! Deletes the [Database Connection] rows that the selected value sources name (FK CON Id above
//! 0). `where` selects [Value Source] rows with its own bound values.
void deleteValueSourceConnections(db::Database &db, const QString &where, const QVariantList &params);

//! Throws when no definition is open, so that no row is ever written under definition 0.
void requireOpenDefinition();

} // namespace kestrova::ruleRows
