#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

//! Tables whose keys, all set, name each other's rows round a cycle. Whichever of them a run
//! writes first, its first row names a row of another that is not written yet, and a target that
//! enforces its keys refuses it. A key in the cycle left empty (Null, or left out) or reset breaks
//! the cycle; so does one whose parent rows lie outside what the run writes for the parent table,
//! since those rows may be in the target already.
namespace kestrova::keyCycles
{

//! A key set from a parent rule: the rows of rule `child` name rows of rule `parent`.
struct SetKey {
    long child = 0;
    long parent = 0;
};

//! A table rule as the check sees it.
struct KeyRule {
    long id = 0;
    long table = 0;
    bool generated = false;
    long start = 0;
    long end = 0; //!< 0: the start alone
};

//! The generated rules round each cycle of set keys (in the order of `rules`): a key counts
//! towards the generated rules it names, that is its parent rule when that is generated, else
//! the generated rules of the parent's table whose range meets the parent rule's.
std::vector<std::vector<long>> fCycles(const std::vector<KeyRule> &rules, const std::vector<SetKey> &keys);

//! A key of a cycle, as the windows show it.
struct CycleKey {
    QString table;
    QString ruleLabel;      //!< "DEPT (1-5)": the child rule as the rule lists show it
    QStringList columns;    //!< the key's columns that are set and written
    bool takesNull = false; //!< every one of them takes null
    //! "STAFF (1-5)": the parent rule, when it is generated and Reset this FK deletes it unless
    //! told to keep it (no other key names it); empty otherwise.
    QString resetTakes;
    bool parentGenerated = false; //!< untick Add parent table would take the parent's rows out of the run
};

//! A cycle of set keys and the key that breaks it best.
struct SetKeyCycle {
    QStringList tables; //!< in sort order
    //! The key to break it at, the first in the cycle's order of: one whose columns take null
    //! and whose reset takes no generated rule; one whose columns take null; one whose parent is
    //! no generated rule; any.
    CycleKey key;
};

//! The cycles of set keys among the generated rules of scenario `tsoId` (only those holding rule
//! `onlyRule`, when given).
std::vector<SetKeyCycle> fSetKeyCycles(db::Database &db, long dbsId, long tsoId, long onlyRule = 0);

//! "The tables A and B refer to each other through keys that are all set ..." and how to break
//! the cycle at its key.
QString fSetKeyCycleText(const SetKeyCycle &cycle);

} // namespace kestrova::keyCycles
