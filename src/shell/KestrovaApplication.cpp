#include "shell/KestrovaApplication.h"

#include "platform/Errors.h"
#include "shell/FormToolkit.h"

#include <stdexcept>

namespace kestrova
{

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        errorEscaped(receiver, e);
    } catch (const ProgramEnded &) {
        // Ending the program is no error: the Ui service that ends it decides.
        throw;
    } catch (...) {
        errorEscaped(receiver, std::runtime_error("An unknown error occurred."));
    }
    // The event counts as handled, so that it goes to nobody else.
    return true;
}

void Application::errorEscaped(QObject *receiver, const std::exception &e)
{
    showEscapedError(receiver, e);
}

} // namespace kestrova
