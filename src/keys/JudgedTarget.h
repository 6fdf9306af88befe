#pragma once

#include "keys/TargetKeyFacts.h"
#include "keys/TextCollation.h"
#include "platform/Database.h"

namespace kestrova::keys
{

//! The target the keys are judged for. A run knows it: the database it sends its rows to, or none
//! for a script or file, whose format's target then stands in. Apply in the rule editor or in Set
//! Foreign Keys knows none, since the format chosen last need not be the next run's: it tells only
//! what repeats on every target, and leaves the rest to the run's start.
struct JudgedTarget {
    bool known = true;
    const db::Database *database = nullptr;
    //! What the connected server says of its numbering and defaults; none without a connection.
    const TargetKeyFacts *facts = nullptr;
    //! How the run's target compares text, the connected server asked where there is one; without
    //! them, the format's target as the program knows it.
    const textCollation::TargetCollations *collations = nullptr;
};

//! No run has chosen the target yet.
inline constexpr JudgedTarget NoTargetKnown{false, nullptr, nullptr, nullptr};

} // namespace kestrova::keys
