#pragma once

#include "keys/KeyParts.h"
#include "keys/RunTypes.h"

#include <optional>

//! How many different values a key column keeps that takes its values from a value list: its
//! values read in the list's order, held, looped or stopped at its end, converted, filled and cut
//! to the column as a run makes them.
namespace kestrova::keptListValues
{

//! The different values the rule's column keeps over the rows first..last of its table rule
//! (the run's tableRuleId and tableId), compared as the staging pass compares keys. Where the list
//! stops at its end, the rows it never gives a value are not made: a list whose values are all
//! different keeps every row. Drawn at random, at most the different values of the rows it draws
//! from. None for a rule that takes no value list, or that takes the row's number as well. Into
//! `repeat`, when given, the list's name and the first value read that an earlier row took.
std::optional<qint64> fKeptListValues(const modGenerateData::RunState &run, const modGenerateData::ColumnRule &rule,
                                      long first, long last, keys::ListRepeat *repeat = nullptr);

//! A key column as the key check counts it: one that takes its values from a value list and keeps
//! fewer than the rule's rows comes round with the rows of its rule, not with a range; one read in
//! turn that gives every row its own value is as exact as the row number.
keys::KeyColumnSource fCountedKeyColumn(const keys::KeyColumnSource &source, qint64 rows);

} // namespace kestrova::keptListValues
