#pragma once

#include "keys/KeyNulls.h"
#include "keys/TargetKeyFacts.h"
#include "keys/TextCollation.h"

#include <optional>

namespace kestrova::keys
{

//! What the target gives a column that the rules leave out, that takes no null and has no default:
//! no value keeps its key apart, one value is the same in every row.
enum class LeftOutRequired {
    //! One value in every row (MariaDB's implicit default where its SQL mode is not strict, a
    //! script's server not known).
    OneValue,
    //! None: the server refuses the row (PostgreSQL fills in nothing undeclared, a strict SQL mode of
    //! MariaDB's gives no implicit default), but for a MariaDB ENUM, which takes its first member
    //! all the same. A column no value is made for is named by the run's check of such columns; one
    //! the user leaves out is told with its key, as a row the server refuses.
    Refused,
    //! None: a delimited file has no field for it, and without a target nothing repeats.
    NoValue,
};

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
    //! What a column left out that takes no null and has no default gets from the target.
    LeftOutRequired leftOutRequired = LeftOutRequired::NoValue;
};

//! No run has chosen the target yet.
inline const JudgedTarget NoTargetKnown{};

} // namespace kestrova::keys
