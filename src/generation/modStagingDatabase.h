#pragma once

#include "generation/RunState.h"

#include <QString>

#include <vector>

//! The staging database "TestData.mdb" of an insert run: the values of the tracked columns of
//! every tracked table rule, generated first so that unique and compound-unique columns can be
//! tested against the earlier rows and child rows can take the keys of their parent rows; the
//! output pass then reads them back in order. Rows go to the file as they are made, in batched
//! transactions, and the uniqueness keys to an index of their own, so the memory of a run does
//! not grow with its rows.
namespace kestrova::modStagingDatabase
{

using modGenerateData::RunState;

//! The scenario's dependencies can be resolved: no cycle, every increment at least 1, every
//! parent a table rule of the scenario that generates the parent column. Shows the first
//! problem and gives false.
bool fDependenciesValid();

//! Creates "TestData.mdb" in the scenario folder with one table per table of the scenario's
//! rules (the run's ttrArray) that has a tracked column. False after a message.
bool fCreateTestDataDB(RunState &run);

//! Everything between the staging decision and the option copy: the dependency checks, the
//! file, the marks of the tracked rules, the staging database opened into the run's stagingDB.
bool PrepareStaging(RunState &run);

//! The staging pass ("TempDB") over the tracked table rules, parents before their children. A
//! child row's key columns take their parent row's values before the row's uniqueness tests, so
//! retries of its other columns can make it unique; a unique key that only parent values make
//! up and that repeats stops the pass. The staged rows are written to the staging database
//! whether or not the pass finished. False when the run must stop (its message shown).
bool StagingPass(RunState &run);

//! The current value already stands in an earlier row of the current table rule and column;
//! otherwise it is kept as the new row's.
bool fValueExistsInStaging(RunState &run, const QString &value);
//! An earlier row of the current table rule holds the new row's values in all its
//! compound-unique columns; otherwise they are kept as the new row's.
bool fCompoundValuesExistInStaging(RunState &run);

//! Links every child column of the generated table rules to its parent column for the staging
//! pass, which copies the parent row's value into each child row as it makes the row.
bool ResolveForeignKeys(RunState &run);

//! The parent row of a child row: every parent takes `increment` consecutive children and the
//! parents repeat after `parentQuantity`. 0 when the child rule does not produce that row (or
//! the increment is below 1). An end below 1 is replaced by the start.
long fParentRowNumber(long start, long &end, long quantity, long childRow, long increment, long parentQuantity);

//! In the output pass: the staged value of the run's current column for its current row of the
//! current table rule into the run's value. False, leaving the value alone, when the staging pass
//! stored no such row (it ended the rule early).
bool GetValueFromStaging(RunState &run);

//! The staged rows of a table rule: rows base + 1 to base + rows of its staging table.
struct StagedRows {
    long ruleId = 0;
    long tableId = 0;
    QString table; //!< the staging table
    bool useGeneratedData = false;
    qint64 base = 0;
    long rows = 0;
};
//! Every table rule the staging pass staged.
std::vector<StagedRows> fStagedRules(RunState &run);

//! A child column that takes its value from a parent row, with the staging fields of both (the
//! parent's empty when its table stages no such field) and what maps a child row to its parent
//! row (fParentRowNumber).
struct StagedKey {
    long childRule = 0;
    long childTable = 0;
    long childColumn = 0;
    long parentRule = 0;
    long parentTable = 0;
    long parentColumn = 0;
    QString childField;
    QString parentField;
    long start = 0;
    long end = 0;
    long quantity = 0;
    long increment = 0;
    long parentQuantity = 0;
};
//! The key columns of every child rule whose keys the run resolved.
std::vector<StagedKey> fStagedKeys(RunState &run);

//! The staging field that keeps a column of a table; empty when the staging database keeps none.
QString fStagedField(RunState &run, long tableId, long columnId);

//! Forgets the staged rows of the last run.
void EndStaging(RunState &run);
//! Removes the staging files that a run which stopped made, with their journals; its database
//! must be closed.
void RemoveStagingFiles(RunState &run);

} // namespace kestrova::modStagingDatabase
