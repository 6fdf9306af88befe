#pragma once

#include "keys/KeyParts.h"

#include <optional>
#include <vector>

//! When a key repeats as a rule makes its rows: the numbers its columns take in turn, the parents'
//! rows its columns take, and what each column's value check keeps of them.
namespace kestrova::keys
{

//! The different keys that the columns keep together where the value check makes some of a
//! column's values one: at most the product of what each keeps. None where no column's check does.
std::optional<qint64> keptTogether(const std::vector<KeyColumnSource> &columns, long start, long end);

//! fKeyCapacity; `told`, when given, goes false where the figure is only "at least `enough`",
//! the rows not counted that far.
std::optional<qint64> keyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end, qint64 enough,
                                  bool *told);

} // namespace kestrova::keys
