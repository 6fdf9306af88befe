#pragma once

#include "keys/KeyParts.h"
#include "keys/RunTypes.h"
#include "platform/Database.h"

#include <limits>
#include <optional>
#include <vector>

//! How many different values a key column keeps of the numbers its rule makes of the rows, once
//! the value check has cut or bounded what the column cannot hold.
namespace kestrova::keptValues
{

//! The options that decide what a column's value made from a number holds: the oversize values
//! and the fill characters.
void ReadValueOptions(db::Database &db, modGenerateData::RunOptions &options);

//! The columns of one key that all take the same number, first..last, in one rule.
struct NumberedColumns {
    std::vector<const modGenerateData::ColumnRule *> columns;
    long first = 0;
    long last = 0;
};

//! The different keys that the columns write, each value made as the run makes it (through
//! modColumnValues::fMakeValueOfNumber) and compared as the staging pass compares it, over all the
//! sources together: the count is exact, whatever the numbers. None for a column whose value does
//! not follow from the number alone, or a value the check refuses, or where counting would make
//! more than `budget` values (some 3 million take a second).
std::optional<qint64> fKeptKeys(const modGenerateData::RunState &run, const std::vector<NumberedColumns> &sources,
                                qint64 budget = std::numeric_limits<qint64>::max());

//! The different values the rule's column keeps of the numbers first..last, each made and checked
//! as a run makes it, numbers compared by their value; none for a rule whose values do not follow
//! from the number alone.
std::optional<qint64> fKeptValues(const modGenerateData::RunState &run, const modGenerateData::ColumnRule &rule,
                                  long first, long last, keys::ListRepeat *repeat = nullptr);

//! The rows the rule whose range is start..end makes, one after the other, before its key of
//! `parts` repeats, where a part from a parent's rows stands beside a part whose value check makes
//! some of its numbers one (a Tiny Integer writes 127 past 127): the parent's rows then no longer
//! keep the numbers apart, so each row's key is made as the run writes it and counted. None where
//! a part is neither, draws at random, or more than `budget` values would be made; `rows` when the
//! key does not repeat.
std::optional<qint64> fRowsBeforeCutKeyRepeats(const modGenerateData::RunState &run,
                                               const std::vector<keys::KeyPart> &parts, long start, long end,
                                               qint64 rows, qint64 budget = std::numeric_limits<qint64>::max());

//! "CODE (Character 1)", "AMOUNT (Long Integer, 2 digits)": a column as its width is declared.
QString fColumnWidthText(const modGenerateData::ColumnRule &rule);

} // namespace kestrova::keptValues
