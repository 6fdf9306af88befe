#pragma once

namespace kestrova
{

//! Lets ScriptedUi show real dialogs offscreen: a scripted dialog is shown, its handler run and
//! the dialog hidden again, as exec() leaves it; an unscripted one is closed as rejected.
void installScriptedDialogs();

} // namespace kestrova
