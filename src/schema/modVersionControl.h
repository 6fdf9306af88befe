#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

//! Version control and merge of two definitions, and the rule upkeep that follows every change
//! to a definition's tables and columns.
namespace kestrova::modVersionControl
{

// Rule upkeep. Each works on the repository its caller holds open (gRepository), inside the
// caller's transaction, over every scenario of the definition, scenario 0 included.

//! Links a new table to every scenario and gives it a default insert and delete rule in scenario 0.
void AddTableToScenarios(long dbsId, long tabId);
//! Gives a new column a column rule under every insert table rule of its table. A column that
//! does not exist is DbError 3021 and nothing is written.
void AddColumnRules(long dbsId, long tabId, long colId);
//! Brings the column's rules in line with its optional flag and, when its data type is no longer
//! oldDataType (compared exactly), with its new type.
void RefreshColumnRules(long dbsId, long tabId, long colId, const QString &oldDataType);
//! Removes a column's value sources, column rules and dependencies (not the column row itself).
void DeleteColumnDependents(long dbsId, long tabId, long colId);
//! Removes a table's columns, scenario links, rules, value sources and dependencies (not the
//! table row itself).
void DeleteTableDependents(long dbsId, long tabId);
//! Removes the dependencies in which the column is the child or the parent column.
void DeleteColumnDependencies(long dbsId, long tabId, long colId);

//! What the version-control dialog holds when the run starts. The definitions and the mode
//! come from shared state: gDBSId (source), gTargetDBSId (target), gVersionControlMode, gVersion.
struct RunRequest {
    QString logPath;
    QString sourceName;
    QString targetName;
    //! The moment written into the log's first line; the current time when it is not valid.
    QDateTime now;
};

//! Carries the open definition's tables and columns into the target definition and writes the
//! log. The log is opened before anything changes; the changes are one transaction, rolled back
//! on an error, which then gets a line in the log and a message. False when the log cannot be
//! opened or the run failed.
bool fUpdateTargetSchema(const RunRequest &request);

//! Called by the run at each change it makes, with the step's name; a test sets it to make a
//! run fail half-way. Empty in the program.
extern std::function<void(const QString &step)> gVCFaultHook;

} // namespace kestrova::modVersionControl
