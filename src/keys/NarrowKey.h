#pragma once

#include <QString>
#include <QStringList>

namespace kestrova::keys
{

//! A key of a table rule that repeats before the rule's rows are all made.
struct NarrowKey {
    long rule = 0;
    QString table;
    QStringList columns;
    qint64 capacity = 0;
    qint64 rows = 0;
    //! The range the key's values come from, and the range that gives a value for every row.
    long start = 0;
    long end = 0;
    long widenedEnd = 0;
    //! The column rule whose own range that is; 0 for the table rule's range; -1 when the key
    //! takes several ranges, or a parent's rows, and no one range can be widened.
    long column = 0;
    //! Where the values of a key that holds a column from a parent come from ("the 100 rows of
    //! table orders and the range 1-2"); empty for a key made from ranges alone.
    QString sources;
    //! The parent rules its columns take their values from, and whether every column takes them
    //! so: a key with no range of its own has none to widen.
    int parentRules = 0;
    bool onlyParents = false;
    //! The table's identifier; otherwise columns flagged unique, which the staging pass already
    //! refuses to repeat, by name, before a row is written.
    bool identifier = false;
    //! An earlier rule of the same table whose identifier can take the same values (0: none); then
    //! `sources` names where that rule's values come from and `otherSources` this rule's.
    long otherRule = 0;
    QString otherSources;
    //! The column the rule leaves to a sequence that cycles, which gives `capacity` numbers before
    //! it gives one again; the key's other columns hold one value in every row.
    QString cycling;
    //! The rule writes none of its columns: the server gives each the same default in every row.
    bool leftOut = false;
    //! The rule leaves `columns` of the key out, which take no null and have no default: the server
    //! refuses its rows.
    bool refused = false;
    //! The column `otherRule` leaves to a default the server computes, `defaultExpression`, which
    //! this rule writes from `otherSources`.
    QString defaultColumn;
    QString defaultExpression;
    //! Of two rules' keys that meet where one leaves `leftToDefault` to the constant default
    //! `defaultValue`: that rule's label ("t (1-5)").
    QString defaultRule;
    QString leftToDefault;
    QString defaultValue;
    //! Its columns keep only `capacity` different keys, whatever its range: the value check cuts
    //! or bounds what they cannot hold.
    bool cut = false;
    //! `capacity` is only what its columns, counted apart, can keep at most: fewer than the rows,
    //! so the key surely repeats, but no count of its values.
    bool atMost = false;
    //! The columns that cut or bound it, as "CODE (Character 1)"; for a key whose range is too
    //! narrow, those that would cut a range wide enough, which then is not to be widened.
    QStringList cutBy;
    //! Of a key of one column that reads a value list: the list, and a value it gives more than
    //! once (empty: none).
    QString list;
    QString repeated;
    //! The earlier value that the target's collation holds as one key with `repeated`, where the
    //! two differ as written.
    QString earlier;
    //! What made `earlier` and `repeated` one key, naming the collation (and the one it stands in for);
    //! of two rules' constants, what made them one where they differ as written.
    QString explained;
    //! The constants its columns take, with the row's number or without: the advice names them.
    //! Those of `onlyConstant` are not among them: the rule editor offers nothing in their place.
    QStringList constants;
    //! Its columns the rule editor gives nothing but a constant, the same in every row of a rule.
    QStringList onlyConstant;
    //! Of two rules whose times of day lie apart: the times meet a day later.
    bool comesRound = false;
    //! The row at which its column in cutBy would take a date past the years that dates hold, and
    //! the run would stop with an overflow (0: none).
    qint64 overflowRow = 0;
};

} // namespace kestrova::keys
