#pragma once

#include <QString>

//! The repository's bookkeeping row, its upgrade to version 2 and the options row.
namespace kestrova::modOptionsMaintenance
{

//! Counts this start in the [Schema] row (creating it for a new repository) and runs the
//! upgrade when the repository is new or older than version 2.
void CheckRepositoryVersion();
//! Adds the version-2 items that are missing; writes version 2 only when all of them exist.
void UpgradeRepository();
//! Creates the [Options] row with its defaults when there is none; loads gDecimalPoint and gAutoConnect.
void LoadOptions();
//! The decimal separator of the user's locale ("." or ",").
QString fGetDecimalSeparator();

} // namespace kestrova::modOptionsMaintenance
