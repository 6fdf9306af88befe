// Linked into every test that shows forms: what the program's start does for its windows, and a
// ScriptedUi that can show their dialogs.

#include "FormSupport.h"

#include "platform/ScriptedDialogs.h"
#include "platform/WidgetUiService.h"
#include "shell/WindowEventsUi.h"

#include <QTreeWidget>

namespace
{

[[maybe_unused]] const bool installed = [] {
    kestrova::installWidgetServices();
    kestrova::installScriptedDialogs();
    kestrova::installWindowEvents();
    return true;
}();

} // namespace

namespace kestrova::test
{

QStringList itemTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts << list->topLevelItem(i)->text(0);
    }
    return texts;
}

} // namespace kestrova::test
