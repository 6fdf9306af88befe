#pragma once

#include <QString>
#include <QVector>

#include <optional>
#include <utility>

//! The rule trees of the rule editor as data: what the trees show, the creating, removing and
//! re-sorting of rules that drag and drop asks for. Every procedure works on the open definition
//! (gDBSId) and the current scenario (gTSOId, gTSOName, gTSOType); the editor turns the nodes into
//! tree items and calls these procedures from its drop handlers.
namespace kestrova::modRuleTrees
{

//! One item of a rule tree: its text, its item data (none for a root or a value-source item)
//! and the items below it.
struct RuleNode {
    QString text;
    std::optional<long> data;
    QVector<RuleNode> children;
    //! A default-rule table item carries its table's Id as data and its rule's Id here.
    long ruleId = 0;
};

//! The default rules (scenario 0) of the tables the scenario uses, under a root named after the
//! definition: insert rules with their column rules and value sources, or delete rules alone.
//! Table items carry the table's Id and read "NAME (entity name)".
RuleNode fLoadDefaultRuleTree(bool insertRules);
//! The scenario's insert rules flagged for generation in sort order, labelled with their range,
//! each with its column rules and their value sources, under a root named after the scenario.
RuleNode fLoadInsertRuleTree();
//! The scenario's delete rules in sort order, labelled with their table's name.
RuleNode fLoadDeleteRuleTree();
//! The column-rule items of one table rule of a rule set (0 for the default rules): the
//! column's name (with the attribute name for the default rules) and, for code "V", the value
//! source's description below it.
QVector<RuleNode> LoadColumnRuleNodes(long tableRuleId, long tableId, long ruleSetTSOId);

//! Moves a rule directly above the target rule of the same list, found by Id, and numbers the
//! list 1..n in one transaction. Kind "TTR" insert table rules, "DTR" delete rules, "TCR" the
//! column rules of tableRuleId. The list is scenario 0's for the default rules, else gTSOId's.
//! Gives back false, changing nothing, when either rule is not in the list or they are the same.
//! Table rules are stored as ruleOrder::StoreTableRuleOrder stores them, with their numbers kept
//! where they rise: a parent dropped below its child stays just ahead of it; false when no
//! number changed.
bool UpdateSortOrder(bool defaultRules, const QString &kind, long tableRuleId, long movedId, long targetId);

//! Creates the scenario's insert rule for the table dragged from the default rules and gives
//! back its Id and its tree label.
std::pair<long, QString> CreateInsertRule(long tableId, long start, long end);
//! Creates the scenario's delete rule for the table with the where clause shown and gives back
//! its Id and its tree label (the table's name).
std::pair<long, QString> CreateDeleteRule(long tableId, const QString &whereClause);

//! Removes an insert rule of the scenario with everything that hangs on it, in one transaction:
//! its column rules and value sources, the dependencies in which it is child or parent, and the
//! parent rules not flagged for generation that no other dependency names any more. A missing
//! rule is DbError 3021 and nothing changes.
void RemoveInsertRule(long tableRuleId);
//! Removes a delete rule of the scenario; a missing rule is DbError 3021.
void RemoveDeleteRule(long ruleId);

} // namespace kestrova::modRuleTrees
