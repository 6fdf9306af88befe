/*
 * Serves the program's message boxes, input boxes, file choosers, printing, busy cursor and
 * program end with Qt widgets, and opens documents through a launched program or the desktop.
 * Every call first checks for a QApplication: without one, a message goes to stderr and the other
 * dialogs answer empty, nullopt or false. Each dialog is parented to the active modal widget or
 * window. The program's MsgButtons, MsgAnswer and MsgIcon are mapped to QMessageBox values and
 * back. installWidgetServices registers both services.
 */
#include "platform/WidgetUiService.h"

#include "platform/LineBreaks.h"
#include "platform/MessageDialog.h"
#include "platform/TextEditor.h"

#include "platform/Process.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

#include <cstdlib>

namespace kestrova
{

namespace
{

//! Widgets can only be shown inside a QApplication; a console tool (kestrova-setup) has none.
bool haveWidgets()
{
    // A null instance, or a plain QCoreApplication or QGuiApplication, gives false.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// A modal widget comes first so that a new box stays above a dialog that is already open; with no
// active window the result is null and the box is top-level.
QWidget *activeParent()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

QMessageBox::StandardButtons standardButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return QMessageBox::Ok;
    case MsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enum's listed cases.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton buttonOf(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK:
        return QMessageBox::Ok;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Abort:
        return QMessageBox::Abort;
    case MsgAnswer::Retry:
        return QMessageBox::Retry;
    case MsgAnswer::Ignore:
        return QMessageBox::Ignore;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Buttons with no MsgAnswer, such as NoButton, give nullopt so that the caller chooses its own
// answer.
std::optional<MsgAnswer> answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::OK;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return std::nullopt;
    }
}

class DesktopDocumentOpener : public DocumentOpener
{
public:
    bool open() override
    {
        // Needs a QGuiApplication, a weaker test than haveWidgets, because it shows no widget of
        // its own.
        if (target.isEmpty() || qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
            return false;
        }
        if (QFileInfo::exists(target)) {
            // The desktop's launcher starts whether or not an application takes the file, so the
            // application is looked for here.
            const QStringList command = TextEditor::documentCommand(QFileInfo(target).absoluteFilePath());
            // The first element of the command is the program and the rest are its arguments; an
            // empty command means no program was found, and the result is false.
            return !command.isEmpty() && ProcessRunner::instance().start(command.first(), command.mid(1));
        }
        // Text that names no existing file is read as a URL, and a relative one is resolved
        // against the current folder.
        return QDesktopServices::openUrl(QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile));
    }

    bool openAsText() override
    {
        // The desktop's choice by extension would run a script or find no program for it.
        const QStringList command = TextEditor::command(QFileInfo(target).absoluteFilePath());
        return !target.isEmpty() && !command.isEmpty() &&
               ProcessRunner::instance().start(command.first(), command.mid(1));
    }
};

} // namespace

void installWidgetServices()
{
    UiService::install(std::make_unique<WidgetUiService>());
    DocumentOpener::install(std::make_unique<DesktopDocumentOpener>());
}

MsgAnswer WidgetUiService::msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    // The first button of the set is the default one, as on the system's boxes.
    return msgBoxWithDefault(text, buttons, icon, title, firstAnswer(buttons));
}

MsgAnswer WidgetUiService::msgBoxWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon,
                                             const QString &title, MsgAnswer defaultAnswer)
{
    // Without widgets the box cannot ask, so the answer is the button set's safeAnswer.
    if (!haveWidgets()) {
        // Without windows the message still reaches the user.
        QTextStream(stderr) << title << QStringLiteral(": ") << withLineBreaks(text) << Qt::endl;
        return safeAnswer(buttons);
    }
    // However long its text, the box fits the screen it stands on; the text scrolls inside it.
    MessageDialog box(boxIcon(icon), title, withLineBreaks(text),
                      QDialogButtonBox::StandardButtons(int(standardButtons(buttons))),
                      QDialogButtonBox::StandardButton(buttonOf(defaultAnswer)), activeParent());
    box.exec();
    // A click that maps to no answer falls back to safeAnswer, as in the windowless case.
    return answerOf(QMessageBox::StandardButton(box.clickedButton())).value_or(safeAnswer(buttons));
}

std::optional<QString> WidgetUiService::inputBox(const QString &prompt, const QString &title,
                                                 const QString &defaultText)
{
    if (!haveWidgets()) {
        return std::nullopt;
    }
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(withLineBreaks(prompt));
    dialog.setTextValue(defaultText);
    // A long prompt wraps, and the box keeps to the screen; a long text scrolls in its line.
    const auto labels = dialog.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        label->setWordWrap(true);
    }
    // screenRoom gives the largest size that fits the screen.
    dialog.setMaximumSize(screenRoom(dialog));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

QString WidgetUiService::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    // An empty name is the same as the user cancelling, so callers need no separate check for the
    // windowless case.
    if (!haveWidgets()) {
        return {};
    }
    return QFileDialog::getOpenFileName(activeParent(), title, folder, filter);
}

QString WidgetUiService::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    if (!haveWidgets()) {
        return {};
    }
    return QFileDialog::getSaveFileName(activeParent(), title, folder, filter);
}

QString WidgetUiService::folderName(const QString &title, const QString &folder)
{
    if (!haveWidgets()) {
        return {};
    }
    return QFileDialog::getExistingDirectory(activeParent(), title, folder);
}

int WidgetUiService::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

bool WidgetUiService::printDocument(const PrintJob &job)
{
    if (!haveWidgets()) {
        return false;
    }
    QPrinter printer;
    printer.setDocName(job.title);
    QPrintDialog dialog(&printer, activeParent());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    QTextDocument document;
    // A job without HTML prints its plain text in the system's fixed-width font, keeping columns
    // aligned.
    if (job.html.isEmpty()) {
        document.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        document.setPlainText(job.text);
    } else {
        document.setHtml(job.html);
    }
    // Setting the text clears the title, so the title comes after it.
    document.setMetaInformation(QTextDocument::DocumentTitle, job.title);
    document.print(&printer);
    return true;
}

void WidgetUiService::setBusy(bool busy)
{
    // m_busy counts nested busy calls, and each one pushes an override cursor. A false call pops
    // one only while the count is above zero, so unmatched false calls leave cursors set elsewhere
    // alone.
    if (busy) {
        ++m_busy;
        if (haveWidgets()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } else if (m_busy > 0) {
        --m_busy;
        if (haveWidgets()) {
            QApplication::restoreOverrideCursor();
        }
    }
}

void WidgetUiService::endProgram(int code)
{
    // The program ends here: windows vanish without their close handling, as the system's End does.
    if (haveWidgets()) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            window->hide();
        }
    }
    // exit only stops the event loop once control returns to it; std::exit then ends the process
    // at once, so the call never returns, as [[noreturn]] requires.
    QCoreApplication::exit(code);
    std::exit(code);
}

} // namespace kestrova
