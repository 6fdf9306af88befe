#pragma once

#include "keys/NarrowKey.h"
#include "platform/Database.h"

#include <QString>

//! What the user is told of a key that repeats, and the one mending the program makes itself.
namespace kestrova::keyRanges
{

//! "The rule for table ... makes N rows, but its key ... ": what is wrong, in one sentence.
QString fNarrowKeyText(const NarrowKey &key);
//! What the user can do about a key that no range widening mends; empty for one that it does.
QString fNarrowKeyAdvice(const NarrowKey &key);

//! Widens the range the key's values come from so that it gives a value for every row.
void WidenKeyRange(db::Database &db, long dbsId, long tsoId, const NarrowKey &key);

} // namespace kestrova::keyRanges
