#pragma once

#include "generation/RunState.h"
#include "keys/KeptValues.h"
#include "keys/KeyParts.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

//! The keys that two generated rules of one table make, compared column by column, or counted
//! together where each rule makes them from one number: a table's rows take their keys from all
//! its rules together.
namespace kestrova::keys
{

//! How a column's values compare: numbers by their value, text by its characters; a date, time,
//! Boolean or anything else not at all.
enum class Holds { Other, Numbers, Text };

//! The values one column of a table's identifier takes in one rule, as far as they can be told
//! without making them.
struct ColumnValues {
    enum class Kind { Unknown, Numbers, Constant, Parent };
    Kind kind = Kind::Unknown;
    long first = 0;
    long last = 0;
    //! The constant; of numbers, the constant that takes the row's number.
    QString constant;
    //! Its constants are equal by value in a number column, by their characters in a text one.
    Holds holds = Holds::Other;
    //! The column's type: a date's or time's constants are compared as the values they stand for.
    modGenerateData::DataType type = modGenerateData::DataType::Unknown;
    //! Its type as the server names it: a type of the server's own compares its values by them.
    QString nativeType;
    //! A generated text writes as much of the column's name as its length leaves before the
    //! number; a filled one is padded besides.
    bool named = false;
    QString name;
    long maxLength = 0;
    bool filled = false;
    //! The parent rule and table, and the range of parent rows, of a column from a parent.
    long parentRule = 0;
    long parentTable = 0;
    QString parentName;
    //! How the parent's rows are named where the rule tree does not show their rule; empty for a
    //! rule it shows.
    QString parentRows;
    //! The values the parent's column takes in those rows, where they can be told.
    std::shared_ptr<const ColumnValues> parentValues;
    //! Numbers the server gives a column left out of the statement, from one count for the table:
    //! they never meet each other, only the numbers a rule writes into the column.
    bool serverNumbered = false;
    //! Of the server's numbers: the step between two of them, `first` the lowest and `last` the
    //! highest.
    long step = 1;
    //! The column rule as a run reads it, for a column whose values follow from the number: its
    //! values are then made as the run makes them.
    std::shared_ptr<const modGenerateData::ColumnRule> rule;
    //! Of a column the rule leaves to a constant default of the target's, `constant`: the rule's
    //! label ("t (1-5)"); empty for any other.
    QString defaultRule = {};

    //! "the range 1-10", "the constant 7", "the rows of table P".
    QString text() const;
};

//! A key of one generated rule, column by column, as the rules of its table are compared: the
//! columns the rule writes of it.
struct RuleIdentifier {
    long rule = 0;
    long tableId = 0;
    QString table;
    QStringList columns;
    std::vector<ColumnValues> values;
    //! Its columns made together from one number of each row, as the run makes them: the keys of
    //! two rules are then counted together.
    std::optional<keptValues::NumberedColumns> together;

    //! Where its values come from: "the range 1-10 and the constant 7".
    QString text() const;
};

//! The values the identifier column `part` of a rule takes: a generated number in turn or at
//! random, a constant that every row repeats, or a parent's row (through `link`, null for none);
//! unknown for anything else. `column` holds its column and column rule.
ColumnValues fIdentifierColumnValues(db::Database &db, const QVariantList &scenario, const KeyPart &part,
                                     const ParentLink *link, const db::Recordset &column, long start, long end,
                                     qint64 rows);

//! Whether the keys of two rules of one table take the same value: surely, surely not, or not
//! known before the run.
enum class Meeting { Apart, Meet, Unknown };

//! Whether the keys of two rules of one table can take the same value. Values made of numbers are
//! made as the run makes them, as far as `budget` values allow.
Meeting fKeysMeet(const modGenerateData::RunState &run, const RuleIdentifier &a, const RuleIdentifier &b,
                  qint64 budget = std::numeric_limits<qint64>::max());

} // namespace kestrova::keys
