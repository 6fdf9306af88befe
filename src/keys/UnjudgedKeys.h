#pragma once

#include "keys/TextCollation.h"
#include "platform/Database.h"

#include <QString>

#include <vector>

//! The keys the server holds that the program does not judge: on an expression, with a condition,
//! on a generated column, or of a text column whose collation the server did not say how it
//! weighs. The server checks them itself; a run that writes their columns names them before it
//! starts, so that a row the server refuses by one is no surprise.
namespace kestrova::keys
{

//! A key of a table the run writes that the program does not judge.
struct UnjudgedKey {
    QString table;
    QString key;
    //! What it holds that the program does not weigh ("the expression lower(email)").
    QString notJudged;
    //! Of a key whose texts the server was asked of and did not weigh: the question that failed
    //! and the server's words; empty for the others.
    QString failedAsk = {};
};

//! The keys the program does not judge of the tables of the scenario's generated rules, where a
//! rule writes a column the key reads or leaves one to the server's default (every rule of the
//! table, for a key that reads none of the definition's columns), each named once.
std::vector<UnjudgedKey> fUnjudgedKeys(db::Database &db, long dbsId, long tsoId);

//! The keys the server holds of the tables the scenario's generated rules write (`tableId`: of that
//! table only) that compare a text column by a collation the server did not answer for
//! (`collations`, the run's, as asked so far): two texts held apart by them rest on nothing the
//! server said. Each named once, with the question that failed.
std::vector<UnjudgedKey> fUnprovenKeys(db::Database &db, long dbsId, long tsoId,
                                       const textCollation::TargetCollations &collations, long tableId = 0);

//! What the check before the run says of them; empty when there are none. `script`: the run
//! writes a script, whose target checks them when the script runs.
QString fUnjudgedKeysText(const std::vector<UnjudgedKey> &keys, bool script);

} // namespace kestrova::keys
