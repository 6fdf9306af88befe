#pragma once

#include "keys/KeyColumns.h"
#include "keys/NarrowKey.h"
#include "keys/RuleIdentifiers.h"
#include "keys/RunTypes.h"
#include "keys/WatchedKeys.h"

#include <QList>

#include <vector>

//! The keys of a table judged once over every rule that writes it: each is either counted
//! exactly, over all those rules together, or watched by the run in every one of them.
namespace kestrova::keys
{

//! A key of a table as one generated rule of it writes the key.
struct WrittenKey {
    //! Every column of the key, left out or not, with what the key holds of it: the key as the
    //! table holds it.
    KeyColumns whole;
    //! The columns the rule writes of it, and the values it writes in them (and the server's
    //! numbers in those it leaves to the server).
    QList<long> written;
    std::vector<ServerNumbers> server;
    RuleIdentifier values;
    bool identifier = false;
    //! Kept apart whatever the other rows hold: a part the server numbers, or a null where the
    //! target takes no null as a repeat.
    bool apart = false;
    //! Its rows are counted exactly within its rule, or kept apart there by the staging pass.
    bool counted = false;
    //! How the target holds a row whose key has a null part.
    keyNulls::UniqueNulls nulls = keyNulls::UniqueNulls::Apart;
};

//! Judges every key of every table over all the rules that write it: a key that two rules surely
//! both make is added to `narrow` (for `onlyRule`, when given, only where it is one of them); a
//! key not proven apart is watched, into `watched` when given, in every rule that writes its
//! table; a key counted exactly in its rule and proven apart from the others costs the run nothing.
void fJudgeTableKeys(const modGenerateData::RunState &run, qint64 budget, const std::vector<WrittenKey> &keys,
                     long onlyRule, std::vector<NarrowKey> &narrow, WatchedKeys *watched);

} // namespace kestrova::keys
