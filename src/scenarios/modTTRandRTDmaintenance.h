#pragma once

#include <QString>

//! The insert rules of a scenario: creating a table rule with its column rules, the quantities
//! and labels the rule editor shows, the marks of a generation run and the clearing of
//! foreign-key dependencies. Every procedure works on the current definition and scenario
//! (gDBSId, gTSOId) and on the caller's repository when it is open.
namespace kestrova::modTTRandRTDmaintenance
{

//! Adds an insert table rule for the table with one column rule per column and gives back its
//! Id. In scenario 0 the column rules get the defaults of their data type; elsewhere they copy
//! the scenario-0 rule of the same column with its value source. A range whose end is below
//! its start is refused before anything is written.
long fCreateInsertTableRule(long tableId, long start, long end, bool useGeneratedData);

//! Rows in a range: 1 when end is 0, else end - start + 1 (below 1 for an end below the start).
//! A quantity beyond a Long is an error.
long fRangeQuantity(long start, long end);
//! Rows a rule produces: the largest "children per parent x parent quantity" of its parent
//! dependencies (at least 1), or its range quantity when it has none.
long fChildQuantity(long tableRuleId, long start, long end);

//! "ORDERS (1)", "ORDERS (1-10)".
QString fTableRuleLabel(const QString &tableName, long start, long end);
//! "(1)", "(1-10)".
QString fRangeLabel(long start, long end);
//! Name of the table an insert rule fills; DbError 3021 when the rule or its table is missing.
QString fInsertRuleTableName(long tableRuleId);
//! Name of the table a delete rule empties; DbError 3021 when the rule or its table is missing.
QString fDeleteRuleTableName(long tableRuleId);

//! Clears the tracked mark ("T") of every insert rule of the scenario.
void ResetRuleStatus();
//! Marks the column rules that key resolution or uniqueness checks track, and their table rules.
void MarkTrackedColumns();
//! Removes every dependency of the scenario and the rules that existed only as their parents.
void ClearAllFKSettings();
//! Removes the dependency of the foreign key chosen in the diagram (gTTRId, gFKChildTABId,
//! gFKChildCOLId) and its parent rule when no other dependency names that rule.
void ClearOneFKSetting();
//! Deletes the column rules of a table rule with their value sources and those sources'
//! connections; the table rule stays.
void DeleteColumnRules(long tableRuleId);
//! Whether the current rule (gTTRId) resolves that foreign-key column from a parent rule.
bool fCountColumnDependencies(long childTableId, long childColumnId);

} // namespace kestrova::modTTRandRTDmaintenance
