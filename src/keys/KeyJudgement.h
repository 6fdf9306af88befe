#pragma once

#include "keys/JudgedTarget.h"
#include "keys/KeyParts.h"
#include "keys/NarrowKey.h"
#include "keys/TargetKeyFacts.h"
#include "keys/WatchedKeys.h"
#include "platform/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

//! Whether a table rule can make as many different keys as it makes rows. A run writes a rule's
//! range in whole cycles until its quantity is reached, and a value generated from the row number
//! repeats with each cycle: a key made only of such values repeats once the rows outnumber it.
namespace kestrova::keys
{

//! The rows a rule whose range is `start`..`end` (an end of 0: the start alone) makes before
//! the columns' key repeats, or at least `enough` when it does not repeat before then; none when
//! a column takes its values from anything but the row number or a parent's rows. Where a
//! column's value check makes some of its values one, no more than the keys its columns keep.
std::optional<qint64> fKeyCapacity(const std::vector<KeyColumnSource> &columns, long start, long end,
                                   qint64 enough = std::numeric_limits<qint32>::max());

//! Told, during a long count of keys, of the table whose keys are counted and the values made for
//! them so far.
using KeyCountProgress = std::function<void(const QString &table, qint64 made)>;

//! The keys of the scenario's generated table rules (or of `onlyRule`) that repeat: the table's
//! identifier columns, each column rule flagged unique, and the column rules flagged unique
//! together, each within its rule and over all the rules of its table. Into `watched`, when
//! given, the keys that the run itself must watch, rule by rule: those neither counted exactly
//! nor kept apart (a source read at run time, a parent's rows, a bound of columns counted apart,
//! rules of one table that may meet). Text is compared, a null part held, the numbers the server
//! gives a column left out and the defaults of the columns left out taken as `target` says.
std::vector<NarrowKey> fNarrowKeys(db::Database &db, long dbsId, long tsoId, const JudgedTarget &target,
                                   long onlyRule = 0, WatchedKeys *watched = nullptr,
                                   const KeyCountProgress &progress = {});

} // namespace kestrova::keys
