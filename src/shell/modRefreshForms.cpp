#include "shell/modRefreshForms.h"

#include "platform/UiService.h"

namespace kestrova::modRefreshForms
{

} // namespace kestrova::modRefreshForms
