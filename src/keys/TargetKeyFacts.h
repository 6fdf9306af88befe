#pragma once

#include <QString>

#include <limits>
#include <map>
#include <utility>

namespace kestrova::keys
{

//! Where the target's numbering of a column stands when the run starts: the next number it gives
//! a row that leaves the column out, and the step to the one after (below 0 for a falling one).
struct ServerCount {
    qint64 next = 1;
    qint64 increment = 1;
    //! A value written into the column moves the numbering past it (an auto-increment), where a
    //! sequence goes on from where it stood.
    bool followsWritten = false;
    //! The numbers a sequence gives lie between its bounds; one that cycles starts again at the
    //! other bound past its last, so a run of more rows than its numbers repeats them.
    qint64 minValue = std::numeric_limits<qint64>::min();
    qint64 maxValue = std::numeric_limits<qint64>::max();
    bool cycles = false;
};

//! A column's default as the target's catalogue holds it.
struct ColumnDefault {
    //! A literal: every row that leaves the column out takes `value`. Otherwise an expression (a
    //! function, a sequence's next value, a sum), whose value only the server knows, row by row.
    bool constant = false;
    //! Of a literal, its value as a statement would write it unquoted ("1", "abc").
    QString value;
    //! As the catalogue writes it ("now()"), for the message that names it.
    QString expression;
};

//! What the run's target says of the columns of its tables that a rule may leave out, read once
//! at the run's start from the connected server, and handed to the judgement before the run and
//! to the run's guard alike. Without a connection, or from a server that does not say, nothing is
//! known: numbers and defaults are then never guessed.
struct TargetKeyFacts {
    //! The target was asked: a default it does not list is none.
    bool asked = false;
    //! By table id and column id.
    std::map<std::pair<long, long>, ServerCount> numbering;
    std::map<std::pair<long, long>, ColumnDefault> defaults;

    const ServerCount *countOf(long table, long column) const
    {
        const auto found = numbering.find({table, column});
        return found == numbering.end() ? nullptr : &found->second;
    }
    const ColumnDefault *defaultOf(long table, long column) const
    {
        const auto found = defaults.find({table, column});
        return found == defaults.end() ? nullptr : &found->second;
    }
};

} // namespace kestrova::keys
