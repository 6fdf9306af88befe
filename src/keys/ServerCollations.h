#pragma once

#include "keys/TextCollation.h"
#include "platform/Database.h"

namespace kestrova::target
{
class TargetQuestions;
}

//! Which text columns of the scenario's tables the definition holds no collation of, so that the
//! run asks the connected server for theirs.
namespace kestrova::serverCollations
{

//! The collations the target gives the text columns of the scenario's tables whose definition holds
//! none (a definition read before collations were kept), asked once per table, into `collations`;
//! the run then compares them as the server does, and any the server does not name by its default,
//! named as a stand-in.
void fAskColumnCollations(db::Database &repository, long dbsId, long tsoId, const target::TargetQuestions &questions,
                          textCollation::TargetCollations &collations);

} // namespace kestrova::serverCollations
