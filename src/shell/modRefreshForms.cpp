#include "shell/modRefreshForms.h"

#include "definitions/frmDatabaseConnection.h"
#include "generation/frmGenerateData.h"
#include "platform/UiService.h"
#include "ruleeditor/frmParentChildDiagram.h"
#include "ruleeditor/frmTTR.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

namespace kestrova::modRefreshForms
{

using namespace Qt::StringLiterals;

void ShowDatabaseConnection()
{
    // Loaded fresh for each use: it keeps nothing between uses.
    frmDatabaseConnection dialog(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    ui().execDialog(dialog);
}

void ShowParentChildDiagram()
{
    frmParentChildDiagram form(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    ui().execDialog(form);
}

void ShowTTR()
{
    frmTTR form(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    ui().execDialog(form);
}

void ShowGenerateData()
{
    frmGenerateData form(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    ui().execDialog(form);
    modKestrova::gTTRId = 0;
}

} // namespace kestrova::modRefreshForms
