#include "platform/Errors.h"
#include "platform/WidgetUiService.h"
#include "shell/WindowEventsUi.h"
#include "shell/frmSplash.h"
#include "shell/modKestrova.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setQuitOnLastWindowClosed(true);
    kestrova::installWidgetServices();
    kestrova::installWindowEvents();

    try {
        kestrova::modKestrova::Main(kestrova::modKestrova::CommandLineFromArguments(app.arguments().mid(1)),
                                    [] { kestrova::frmSplash::showSplash(); });
    } catch (const kestrova::ProgramEnded &ended) {
        return ended.code();
    }
    return QApplication::exec();
}
