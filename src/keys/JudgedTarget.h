#pragma once

#include "keys/KeyNulls.h"
#include "keys/TargetKeyFacts.h"
#include "keys/TextCollation.h"

#include <optional>

namespace kestrova::keys
{

//! What the keys are judged for: the target as the run's start found it, built once per run from
//! the connected server or, for a script or file, from its format's target, and handed to the
//! judgement and the guard alike. Apply in the rule editor or in Set Foreign Keys knows no target,
//! since the format chosen last need not be the next run's: it tells only what repeats on every
//! target, and leaves the rest to the run's start.
struct JudgedTarget {
    bool known = false;
    //! What the connected server says of its numbering and defaults; none without a connection.
    const TargetKeyFacts *facts = nullptr;
    //! How the target compares the text of each key column: the connected server asked where there
    //! is one, the format's target as the program knows it without; without a target, texts are
    //! one key only where they are the same text, which repeats on every target.
    textCollation::TargetCollations collations;
    //! How the target's unique keys hold a null part, where a key of its own does not say; none
    //! where no target is known, where a null part is held apart.
    std::optional<keyNulls::UniqueNulls> uniqueNulls;
    //! A column left out that takes no null and has no default gets no value from the target (a
    //! file has no field for it, PostgreSQL fills in nothing undeclared), so it keeps its key
    //! apart; elsewhere the target gives it one value in every row.
    bool leftOutGetsNoValue = true;
};

//! No run has chosen the target yet.
inline const JudgedTarget NoTargetKnown{};

} // namespace kestrova::keys
