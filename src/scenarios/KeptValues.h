#pragma once

#include "generation/RunState.h"
#include "platform/Database.h"

#include <optional>

//! How many different values a key column keeps of the numbers its rule makes of the rows, once
//! the value check has cut or bounded what the column cannot hold.
namespace kestrova::keptValues
{

//! The options that decide what a column's value made from a number holds: the oversize values
//! and the fill characters.
void ReadValueOptions(db::Database &db, modGenerateData::RunOptions &options);

//! The different values the rule's column keeps of the numbers first..last, each made and checked
//! as a run makes it, numbers compared by their value; none for a rule whose values do not follow
//! from the number alone. Counted where the numbers are few or the check changes none of them;
//! else at most as many as are kept unchanged and as the column's width holds besides.
std::optional<qint64> fKeptValues(const modGenerateData::RunState &run, const modGenerateData::ColumnRule &rule,
                                  long first, long last);

//! "CODE (Character 1)", "AMOUNT (Long Integer, 2 digits)": a column as its width is declared.
QString fColumnWidthText(const modGenerateData::ColumnRule &rule);

} // namespace kestrova::keptValues
