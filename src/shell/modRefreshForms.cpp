#include "shell/modRefreshForms.h"

#include "platform/UiService.h"
#include "ruleeditor/frmTTR.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

namespace kestrova::modRefreshForms
{

void ShowParentChildDiagram()
{
    ShowNotAvailable();
}

void ShowTTR()
{
    frmTTR form(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    ui().execDialog(form);
}

} // namespace kestrova::modRefreshForms
