// The start-up routine lives apart from the shared state it sets up: it calls the options
// procedures, which work on that state themselves.

#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

namespace kestrova::modKestrova
{

void Main(const QString &commandLine, const std::function<void()> &showSplash)
{
    gVersion = fVersionText(KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH);
    gHelpFile = ProgramFolder() + QStringLiteral("/Kestrova.chm");
    gAddOnHelpFile = ProgramFolder() + QStringLiteral("/Shapewell.chm");
    SplitCommandLine(commandLine);
    ReadIniSettings();
    modOptionsMaintenance::CheckRepositoryVersion();
    if (showSplash) {
        showSplash();
    }
    modOptionsMaintenance::LoadOptions();
}

} // namespace kestrova::modKestrova
