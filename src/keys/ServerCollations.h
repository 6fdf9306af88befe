#pragma once

#include "keys/TextCollation.h"
#include "platform/Database.h"

#include <functional>
#include <optional>

//! How the connected server itself weighs the texts of a key column, read from the server where the
//! program's own rule for a collation is not exact: a MariaDB collation's weights for each
//! character, a PostgreSQL collation's provider, determinism and ICU locale as its catalogue holds
//! them.
namespace kestrova::serverCollations
{

//! The run's collations: `modelled`, the program's own for the target's server, which asks the
//! target for each collation a key column names, once in the run; a MariaDB collation's weights
//! once per server and version while the program runs, `status` told while they are read. A
//! question the server refuses leaves the program's own rule, which says so.
textCollation::TargetCollations fAskingServer(db::Database &target, textCollation::TargetCollations modelled,
                                              const std::function<void(const QString &)> &status = {});

//! The collations the target gives the text columns of the scenario's tables whose definition holds
//! none (a definition read before collations were kept), asked once per table, into `collations`;
//! the run then compares them as the server does, and any the server does not name by its default,
//! named as a stand-in.
void fAskColumnCollations(db::Database &repository, long dbsId, long tsoId, db::Database &target,
                          textCollation::TargetCollations &collations);

//! A MariaDB collation as the server weighs it; empty where the program's rule is already the
//! server's (a Unicode character set's *_bin and *_general_ci, binary types). `server` names the
//! server and its version, by which weights read before are taken again (none: read afresh);
//! `status` is told while they are read.
std::optional<textCollation::TextCollation> fMariaDbCollation(db::Database &target, const QString &collation,
                                                              const QString &nativeType, const QString &server = {},
                                                              const std::function<void(const QString &)> &status = {});

//! A PostgreSQL collation as its catalogue holds it: `collation` as the definition stores it (the
//! collation's name, or the ICU locale of a nondeterministic one); empty where the program's rule
//! stands (citext).
std::optional<textCollation::TextCollation> fPostgresCollation(db::Database &target, const QString &collation,
                                                               const QString &nativeType, bool fixedWidth);

} // namespace kestrova::serverCollations
