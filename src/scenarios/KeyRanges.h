#pragma once

#include "platform/Database.h"
#include "scenarios/KeyParts.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

//! Whether a table rule can make as many different keys as it makes rows. A run writes a rule's
//! range in whole cycles until its quantity is reached, and a value generated from the row number
//! repeats with each cycle: a key made only of such values repeats once the rows outnumber it.
namespace kestrova::keyRanges
{

//! The rows a rule whose range is `start`..`end` (an end of 0: the start alone) makes before
//! the columns' key repeats, or at least `enough` when it does not repeat before then; none when
//! a column takes its values from anything but the row number or a parent's rows. Where a
//! column's value check makes some of its values one, no more than the keys its columns keep.
std::optional<qint64> fKeyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end,
                                   qint64 enough = std::numeric_limits<qint32>::max());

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
    //! The table's identifier; otherwise columns flagged unique, which the staging pass already
    //! refuses to repeat, by name, before a row is written.
    bool identifier = false;
    //! An earlier rule of the same table whose identifier can take the same values (0: none); then
    //! `sources` names where that rule's values come from and `otherSources` this rule's.
    long otherRule = 0;
    QString otherSources;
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
    //! The row at which its column in cutBy would take a date past the years that dates hold, and
    //! the run would stop with an overflow (0: none).
    qint64 overflowRow = 0;
};

//! The keys of the scenario's generated table rules (or of `onlyRule`) that repeat: the table's
//! identifier columns, each column rule flagged unique, and the column rules flagged unique
//! together; and the identifiers that two rules of one table both can make. Into `watched`, when
//! given, the keys that fit but whose count is not exact (no figure, a parent's rows, a bound of
//! columns counted apart), as fWatchedKeyName names them: the run itself must watch those. Text
//! is compared as the run's `target` compares it, or as its format's target does without one.
std::vector<NarrowKey> fNarrowKeys(db::Database &db, long dbsId, long tsoId, long onlyRule = 0,
                                   QSet<QString> *watched = nullptr, const db::Database *target = nullptr);

//! A key of a table rule as fNarrowKeys names it for the run to watch: the rule and its columns.
QString fWatchedKeyName(long rule, QList<long> columns);

//! "The rule for table ... makes N rows, but its key ... ": what is wrong, in one sentence.
QString fNarrowKeyText(const NarrowKey &key);
//! What the user can do about a key that no range widening mends; empty for one that it does.
QString fNarrowKeyAdvice(const NarrowKey &key);

//! Widens the range the key's values come from so that it gives a value for every row.
void WidenKeyRange(db::Database &db, long dbsId, long tsoId, const NarrowKey &key);

} // namespace kestrova::keyRanges
