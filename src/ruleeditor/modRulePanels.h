#pragma once

#include <QString>
#include <QVariantMap>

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

//! What the column-rule panel shows: the rule's row, its column's row and, for a foreign key,
//! the names it refers to.
struct ColumnRuleDetails {
    QVariantMap rule;
    QVariantMap column;
    QString foreignTable;
    QString foreignColumn;
    //! A foreign key that a dependency of the scenario resolves from its parent rule; never for
    //! the default rules, which have no dependencies.
    bool resolvedByParent = false;
};
//! The column rule of a table rule in a rule set; DbError 3021 when it or its column is missing.
ColumnRuleDetails ReadColumnRule(long ruleSetTSOId, long tableRuleId, long columnRuleId);

//! What the column-rule panel holds, as the codes the run reads. An empty code keeps the stored
//! one (no option or list entry chosen).
struct ColumnRuleEdit {
    QString codeGenerate;      //!< "D" generated data, "V" other source, "N" null
    QString mustBe;            //!< "I" included, "X" excluded, "U" unique, "C" compound unique
    QString fill;              //!< "N", "B", "E"
    QString concat;            //!< "N", "B", "E"
    QString tooLarge;          //!< "D", "B", "E"
    QString dateTimeIncrement; //!< "S", "N", "H", "D", "M", "Y"
    QString textQuotes;        //!< "Q", "N", "D"
    QString quoteCharacter;
    QString rangeOrder; //!< "R", "S"
    QString startText;
    QString endText;
    QString constant;
    QString outputPattern; //!< stored only for Date, Time and TimeStamp columns
};

//! The control a refused column rule sends the user back to, and its message ("" when the
//! value check has shown its own).
struct Refusal {
    QString control;
    QString message;
};
//! Checks a constant typed for a column (its [Column] row) with the run's own value check, as
//! the panel does; false after showing the first fault ("Boolean" columns are the panel's own).
bool constantFitsColumn(const QVariantMap &column, const QString &constant, const QString &tooLargeCode);
//! Checks a column rule before it is stored: its range, its constant against the column with the
//! run's own value checks, and that an "other source" rule has its value source.
std::optional<Refusal> ValidateTCRData(long ruleSetTSOId, long tableRuleId, long columnRuleId,
                                       const ColumnRuleEdit &edit);
//! Stores the column rule as the panel holds it; DbError 3021 when it is missing.
void WriteColumnRule(long ruleSetTSOId, long tableRuleId, long columnRuleId, const ColumnRuleEdit &edit);

} // namespace kestrova::modRulePanels
