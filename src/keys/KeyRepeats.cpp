#include "keys/KeyRepeats.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace kestrova::keys
{

namespace
{

//! Beyond this many keys no rule can make as many rows, so larger products need not be exact.
constexpr qint64 Plenty = qint64(std::numeric_limits<qint32>::max()) + 1;

qint64 span(long start, long end)
{
    return std::max<qint64>(1, qint64(std::max(start, end)) - start + 1);
}

qint64 leastCommonMultiple(qint64 a, qint64 b)
{
    return std::min(Plenty, a / std::gcd(a, b) * b);
}

//! The rows of a parent rule that a key column takes, `increment` rows in a row to each.
struct ParentRows {
    long rule = 0;
    qint64 rows = 1;
    qint64 increment = 1;
};

//! The rows before the key repeats when it holds the rows of one parent, each taken by
//! `parent.increment` rows in a row (at least 2), and columns that repeat together after `cycle`
//! rows; at least `enough` when it does not repeat before then. Rows i < j (from 0) take the
//! same key when their parent rows lie a whole number m of rounds of the parent apart and j - i
//! is a multiple of the cycle: j - i = m * increment * parentRows + e, with e below the increment
//! either way. The first m that allows such an e gives the first repeat.
qint64 rowsBeforeRepeat(const ParentRows &parent, qint64 cycle, qint64 enough)
{
    if (cycle < parent.increment) {
        return cycle; // the rows that share the first parent row repeat the cycle already
    }
    const qint64 round = std::min(Plenty, parent.increment * parent.rows);
    for (qint64 m = 1;; ++m) {
        const qint64 base = std::min(Plenty, m * round);
        if (base >= enough || base >= Plenty) {
            return base;
        }
        const qint64 past = base % cycle;
        if (past < parent.increment) {
            return base;
        }
        if (cycle - past < parent.increment) {
            return base + cycle - past;
        }
    }
}

//! The same for a key that holds the rows of several parents, each taken by rows in a row, or
//! beside columns that pick one of `picked` values at random: the rows are counted until one
//! finds its key taken with every value that can be picked, up to a limit past which the key is
//! not judged (`told` then goes false).
qint64 rowsBeforeRepeat(const std::vector<ParentRows> &parents, qint64 cycle, qint64 picked, qint64 enough, bool *told)
{
    constexpr qint64 Counted = qint64(1) << 18;
    // Each row's key as one number, its parts as digits of their own bases.
    qint64 keys = cycle;
    for (const ParentRows &parent : parents) {
        if (keys > Plenty / parent.rows) {
            if (told != nullptr) {
                *told = false;
            }
            return enough;
        }
        keys *= parent.rows;
    }
    // A value picked at random is drawn again until the key differs, so a key of the columns that
    // do not pick serves as many rows as there are values to pick.
    std::unordered_map<qint64, qint64> taken;
    const qint64 limit = std::min(enough, Counted);
    for (qint64 row = 0; row < limit; ++row) {
        qint64 key = row % cycle;
        for (const ParentRows &parent : parents) {
            key = key * parent.rows + row / parent.increment % parent.rows;
        }
        if (++taken[key] > picked) {
            return row;
        }
    }
    if (told != nullptr && limit < enough) {
        *told = false;
    }
    return enough;
}

//! The rows before the key repeats as the numbers its columns take and the parents' rows come
//! round again, whatever the value check keeps of them. `told` goes false where the figure is
//! only "at least `enough`" without the rows counted that far.
std::optional<qint64> rowsBeforeKeyRepeats(const std::vector<KeyColumnSource> &columns, long start, long end,
                                           qint64 enough, bool *told)
{
    if (columns.empty()) {
        return std::nullopt;
    }
    // A column generated from the table's range takes the row's place in the range, one with a
    // range of its own the row's number in turn: together they repeat after the least common
    // multiple of their spans. A column that picks at random adds no more than its span.
    qint64 cycle = 1;
    qint64 picked = 1;
    std::vector<ParentRows> parents;
    for (const KeyColumnSource &column : columns) {
        if (column.parentRule != 0) {
            // Columns of one parent rule taken at one increment take one parent row; at another
            // increment, another row of it.
            const qint64 increment = std::max<qint64>(1, column.increment);
            const auto same = std::find_if(parents.cbegin(), parents.cend(), [&column, increment](const ParentRows &p) {
                return p.rule == column.parentRule && p.increment == increment;
            });
            if (same == parents.cend()) {
                parents.push_back({column.parentRule, std::max<qint64>(1, column.parentRows), increment});
            }
            continue;
        }
        if (!column.fromRowNumber) {
            return std::nullopt;
        }
        const qint64 own = column.start > 0 ? span(column.start, column.end) : span(start, end > 0 ? end : start);
        if (column.start > 0 && column.random) {
            picked = std::min(Plenty, picked * own);
        } else {
            cycle = leastCommonMultiple(cycle, own);
        }
    }
    // A parent row for each row is one more range in turn; parent rows shared by several rows in
    // a row are not.
    std::vector<ParentRows> shared;
    for (const ParentRows &parent : parents) {
        if (parent.increment == 1) {
            cycle = leastCommonMultiple(cycle, parent.rows);
        } else {
            shared.push_back(parent);
        }
    }
    if (shared.empty()) {
        // Each key of the other columns comes once a cycle, and serves a row for each value picked.
        return std::min(Plenty, cycle * picked);
    }
    if (shared.size() == 1 && picked == 1) {
        return rowsBeforeRepeat(shared.front(), cycle, enough);
    }
    // Beside a shared parent row the other columns move with it: only the pairs that occur count,
    // and they are counted.
    return rowsBeforeRepeat(shared, cycle, picked, enough, told);
}

} // namespace

std::optional<qint64> keptTogether(const std::vector<KeyColumnSource> &columns, long start, long end)
{
    bool cut = false;
    qint64 together = 1;
    for (const KeyColumnSource &column : columns) {
        qint64 values = 0;
        if (column.kept > 0) {
            cut = true;
            values = column.kept;
        } else if (column.parentRule != 0) {
            values = std::max<qint64>(1, column.parentRows);
        } else if (column.fromRowNumber) {
            values = column.start > 0 ? span(column.start, column.end) : span(start, end > 0 ? end : start);
        } else {
            return std::nullopt;
        }
        together = std::min(Plenty, together * values);
    }
    return cut ? std::optional<qint64>(together) : std::nullopt;
}

std::optional<qint64> keyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end, qint64 enough,
                                  bool *told)
{
    const std::optional<qint64> rows = rowsBeforeKeyRepeats(columns, start, end, enough, told);
    const std::optional<qint64> kept = keptTogether(columns, start, end);
    return rows && kept ? std::optional<qint64>(std::min(*rows, *kept)) : rows;
}

} // namespace kestrova::keys
