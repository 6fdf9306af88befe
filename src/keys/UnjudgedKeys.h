#pragma once

#include "platform/Database.h"

#include <QString>

#include <vector>

//! The keys the server holds that the program does not judge: on an expression, with a condition,
//! on a generated column. The server checks them itself; a run that writes their columns names
//! them before it starts, so that a row the server refuses by one is no surprise.
namespace kestrova::keys
{

//! A key of a table the run writes that the program does not judge.
struct UnjudgedKey {
    QString table;
    QString key;
    //! What it holds that the program does not weigh ("the expression lower(email)").
    QString notJudged;
};

//! The keys the program does not judge of the tables of the scenario's generated rules, where a
//! rule writes a column the key reads or leaves one to the server's default (every rule of the
//! table, for a key that reads none of the definition's columns), each named once.
std::vector<UnjudgedKey> fUnjudgedKeys(db::Database &db, long dbsId, long tsoId);

//! What the check before the run says of them; empty when there are none. `script`: the run
//! writes a script, whose target checks them when the script runs.
QString fUnjudgedKeysText(const std::vector<UnjudgedKey> &keys, bool script);

} // namespace kestrova::keys
