#pragma once

#include <QString>

//! Other-database value sources (kind "O"): a column of a table reached through a stored
//! connection, and the run's cache of the connections those sources open.
namespace kestrova::modOtherDatabaseValueSource
{

//! The next value of the other-database value source being read (modValueSources), as text.
//! False at the end of the range or of an empty source table (gEndOfValues becomes "EOF"), or
//! when the connection or the column cannot be read (reported here, gEndOfValues unchanged).
//! The column is read at the first row of a table rule and kept until that rule ends.
bool fGetOtherDatabaseValue(QString &value);

//! Puts the connection just opened for gValueCONId (gValueADOConnection for protocol "A",
//! gValueDAODatabase otherwise) into the lowest free slot of the cache; the slot number, or 0
//! when all slots are taken.
int fAddValueSourceConnection(const QString &protocol);
//! The lowest slot that holds gValueCONId; 0 when none does.
int fFindValueSourceConnection();
//! Closes every cached connection and drops it; the slots keep their Ids until the cache is
//! emptied. The run calls it on every way out, after an error too.
void CloseValueSourceConnections() noexcept;

} // namespace kestrova::modOtherDatabaseValueSource
