// The start-up routine lives apart from the shared state it sets up: it calls the options
// procedures, which work on that state themselves.

#include "platform/Errors.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

namespace kestrova::modKestrova
{

void Main(const QString &commandLine, const std::function<void()> &showSplash)
{
    // Whatever start-up meets, an INI file that is no INI file or memory that runs out included,
    // ends the program with a message rather than an abort.
    bool iniRead = false;
    try {
        gVersion = fVersionText(KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH);
        gHelpFile = ProgramFolder() + QStringLiteral("/Kestrova.chm");
        gAddOnHelpFile = ProgramFolder() + QStringLiteral("/Shapewell.chm");
        SplitCommandLine(commandLine);
        ReadIniSettings();
        iniRead = true;
        modOptionsMaintenance::CheckRepositoryVersion();
        if (showSplash) {
            showSplash();
        }
        modOptionsMaintenance::LoadOptions();
    } catch (const std::exception &e) {
        // A repository that opens but cannot be read or written (a read-only folder, a full
        // disk, a file that is no repository) ends the program as one that does not open.
        CloseRepository();
        CloseValuesDatabase();
        if (!iniRead) {
            EndWithIniMessage(e);
        }
        EndWithRepositoryMessage(e);
    }
}

std::optional<int> StartProgram(const QString &commandLine, const std::function<void()> &showSplash)
{
    try {
        Main(commandLine, showSplash);
    } catch (const ProgramEnded &ended) {
        return ended.code();
    }
    return std::nullopt;
}

} // namespace kestrova::modKestrova
