// Linked into every test that shows forms: what the program's start does for its windows, and a
// ScriptedUi that can show their dialogs.

#include "platform/ScriptedDialogs.h"
#include "platform/WidgetUiService.h"
#include "shell/WindowEventsUi.h"

namespace
{

[[maybe_unused]] const bool installed = [] {
    kestrova::installWidgetServices();
    kestrova::installScriptedDialogs();
    kestrova::installWindowEvents();
    return true;
}();

} // namespace
