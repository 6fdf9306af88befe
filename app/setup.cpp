// kestrova-setup FOLDER: lays out a ready program folder (INI file, repository, values
// database, definitions folder, sample database) for the program to start on.

#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/RepositorySetup.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

namespace
{

//! Messages of the helpers go to the terminal; nothing here asks a question.
class ConsoleUi : public kestrova::UiService
{
public:
    kestrova::MsgAnswer msgBox(const QString &text, kestrova::MsgButtons, kestrova::MsgIcon, const QString &) override
    {
        QString shown = text;
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextStream(stderr) << shown << Qt::endl;
        return kestrova::MsgAnswer::OK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    int execDialog(QDialog &) override { return 0; }
    bool printDocument(const kestrova::PrintJob &) override { return false; }
    void setBusy(bool) override {}
    [[noreturn]] void endProgram(int code) override { std::exit(code); }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: kestrova-setup FOLDER" << Qt::endl
            << "Lays out Kestrova.INI, the repository, the values database, the definitions folder" << Qt::endl
            << "and the sample database in FOLDER. An existing repository is never overwritten." << Qt::endl;
        return 2;
    }
    kestrova::UiService::install(std::make_unique<ConsoleUi>());
    try {
        // A test stops the set-up at a named step with the kill that a power cut or a killed
        // terminal would be, to see what the next set-up finds there.
        const QString stopAt = qEnvironmentVariable("KESTROVA_SETUP_STOP_AT");
        // Or it tells each step as it reaches it, for the test to kill it once it has heard one:
        // the kill then lands somewhere after that step, inside the database engine too.
        const bool tellSteps = qEnvironmentVariableIsSet("KESTROVA_SETUP_TELL_STEPS");
        kestrova::RepositorySetup::CreateProgramFolder(args.first(), QStringLiteral("plimsoval"),
                                                       [&stopAt, tellSteps](const QString &step) {
                                                           if (step == stopAt) {
                                                               ::raise(SIGKILL);
                                                           }
                                                           if (tellSteps) {
                                                               QTextStream(stdout) << "reached: " << step << Qt::endl;
                                                           }
                                                       });
    } catch (const std::exception &e) {
        // A file that could not be written is followed by the system's reason.
        const auto *file = dynamic_cast<const kestrova::FileError *>(&e);
        err << "kestrova-setup: " << QString::fromUtf8(e.what())
            << (file != nullptr && !file->detail().isEmpty() ? QStringLiteral(" (") + file->detail() + u')' : QString())
            << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Kestrova program folder ready: " << args.first() << Qt::endl;
    return 0;
}
