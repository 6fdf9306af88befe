#include "shell/modRefreshForms.h"

#include "platform/UiService.h"

namespace kestrova::modRefreshForms
{

void ShowParentChildDiagram()
{
    ShowNotAvailable();
}

} // namespace kestrova::modRefreshForms
