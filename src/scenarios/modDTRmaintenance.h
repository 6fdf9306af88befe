#pragma once

#include <QString>

//! The delete rules of a scenario.
namespace kestrova::modDTRmaintenance
{

//! Adds a delete table rule of the current scenario (gDBSId, gTSOId) for the table and gives
//! back its Id, the highest of the scenario plus 1. The where clause is the text that follows
//! the table name in the delete statement; the default rules get none.
long fCreateDeleteTableRule(long tableId, const QString &whereClause = {});

} // namespace kestrova::modDTRmaintenance
