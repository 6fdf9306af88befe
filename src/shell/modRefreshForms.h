#pragma once

//! The launchers that show the big dialogs modally through their default instance; the main
//! window's commands and several dialogs call them.
namespace kestrova::modRefreshForms
{

//! The connection dialog, in the mode the caller set in gConnectionMode.
void ShowDatabaseConnection();
//! The foreign-key dependency diagram of the current scenario.
void ShowParentChildDiagram();
//! The rule editor of the current scenario.
void ShowTTR();
//! The run window of the current scenario.
void ShowGenerateData();

//! The one answer of a command whose dialog or procedure this version does not have: an
//! information box; nothing else changes.
void ShowNotAvailable();

} // namespace kestrova::modRefreshForms
