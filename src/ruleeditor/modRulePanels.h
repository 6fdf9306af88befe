#pragma once

#include <QString>

#include <optional>

//! The detail panels of the rule editor as data: reading a table rule or delete rule for its
//! panel, checking what the user typed and writing it back. Rules are addressed in a rule set:
//! 0 for the default rules, the scenario's Id for its own rules.
namespace kestrova::modRulePanels
{

//! The whole number a range box holds: the number its text begins with (none counts as 0),
//! rounded to the nearest with halves to the even neighbour; nothing when it lies outside the
//! 32-bit range.
std::optional<long> fRangeBoxValue(const QString &text);
//! Whether the whole text reads as one number (blanks around it allowed).
bool fIsNumeric(const QString &text);

//! The message shown for a range number outside the 32-bit range.
QString outOfRangeMessage();

struct TableRuleDetails {
    long start = 0;
    long end = 0;
    long quantity = 0;
    QString owner;
    QString tableName;
};
//! The table rule with its table's owner and name; DbError 3021 when it is missing.
TableRuleDetails ReadTableRule(long ruleSetTSOId, long tableRuleId);
//! "" when the table rule's range may be stored, else the message that refuses it.
QString ValidateTTRData(std::optional<long> start, std::optional<long> end);
//! Stores the range and its quantity (from the rule's parent dependencies in the scenario, or
//! from the range) and gives back the quantity. For a scenario's own rule the new tree label
//! is put into label.
long WriteTableRule(long ruleSetTSOId, long tableRuleId, long start, long end, QString *label);

struct DeleteRuleDetails {
    QString whereClause;
    QString owner;
};
//! The delete rule's where clause and its table's owner; DbError 3021 when it is missing.
DeleteRuleDetails ReadDeleteRule(long ruleSetTSOId, long ruleId);
//! Stores the where clause as typed; DbError 3021 when the rule is missing.
void WriteDeleteRule(long ruleSetTSOId, long ruleId, const QString &whereClause);

} // namespace kestrova::modRulePanels
