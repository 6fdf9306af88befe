/*
 * Starts the desktop program: core dumps go off first, then the application and its services are
 * set up before StartProgram takes the arguments after the program name.
 */
#include "platform/ResourceLimits.h"
#include "platform/WidgetUiService.h"
#include "shell/KestrovaApplication.h"
#include "shell/WindowEventsUi.h"
#include "shell/frmSplash.h"
#include "shell/modKestrova.h"

int main(int argc, char *argv[])
{
    // Before anything is read: a crash must leave no core file with a password in it.
    kestrova::disableCoreDumps();
    kestrova::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setQuitOnLastWindowClosed(true);
    kestrova::installWidgetServices();
    kestrova::installWindowEvents();

    // A value here means the start already ended and is the exit code; without one, the event loop
    // runs.
    const std::optional<int> ended =
        kestrova::modKestrova::StartProgram(kestrova::modKestrova::CommandLineFromArguments(app.arguments().mid(1)),
                                            [] { kestrova::frmSplash::showSplash(); });
    if (ended) {
        return *ended;
    }
    return QApplication::exec();
}
