/*
 * Implements the test UiService: each call first records what was asked, then takes the next
 * scripted answer from its queue, with a fixed fallback when that queue is empty. Showing dialogs
 * goes through one process-wide DialogDriver kept in a function-local static, which must be
 * installed before execDialog runs. ScriptedUiScope swaps a fresh ScriptedUi into UiService and
 * puts the previous service back when it is destroyed.
 */
#include "platform/ScriptedUi.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDebug>

namespace kestrova
{

namespace
{

// Function-local static: made on first use and shared by every ScriptedUi in the process.
std::unique_ptr<ScriptedUi::DialogDriver> &dialogDriver()
{
    static std::unique_ptr<ScriptedUi::DialogDriver> driver;
    return driver;
}

// Whether a box with these buttons can give this answer; YesNo, say, offers Yes and No but not OK.
// It is used only to warn and never changes the answer.
bool offers(MsgButtons buttons, MsgAnswer answer)
{
    switch (buttons) {
    case MsgButtons::OK:
        return answer == MsgAnswer::OK;
    case MsgButtons::OKCancel:
        return answer == MsgAnswer::OK || answer == MsgAnswer::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return answer == MsgAnswer::Abort || answer == MsgAnswer::Retry || answer == MsgAnswer::Ignore;
    case MsgButtons::YesNoCancel:
        return answer == MsgAnswer::Yes || answer == MsgAnswer::No || answer == MsgAnswer::Cancel;
    case MsgButtons::YesNo:
        return answer == MsgAnswer::Yes || answer == MsgAnswer::No;
    case MsgButtons::RetryCancel:
        return answer == MsgAnswer::Retry || answer == MsgAnswer::Cancel;
    }
    return false;
}

} // namespace

const ScriptedUi::Message &ScriptedUi::lastMessage() const
{
    // No icon or buttons that a box can show, so that comparing either fails as the text does.
    static const Message none{QStringLiteral("(No message box was shown)"),
                              QStringLiteral("(No message box was shown)"), static_cast<MsgIcon>(-1),
                              static_cast<MsgButtons>(-1)};
    if (messages.isEmpty()) {
        qWarning("ScriptedUi::lastMessage: No message box was shown");
        return none;
    }
    return messages.constLast();
}

// Empties the record only: the script queues, the observer, m_printResult and busyDepth are left
// as they are.
void ScriptedUi::clearRecord()
{
    messages.clear();
    prompts.clear();
    fileDialogs.clear();
    dialogsShown.clear();
    printedTitles.clear();
    printedTexts.clear();
    busyCalls = 0;
    endedWith.reset();
}

MsgAnswer ScriptedUi::msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    // The default answer passed on is firstAnswer(buttons).
    return msgBoxWithDefault(text, buttons, icon, title, firstAnswer(buttons));
}

MsgAnswer ScriptedUi::msgBoxWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                                        MsgAnswer defaultAnswer)
{
    // Recorded before the observer or the queue is asked, so the observer sees it as
    // messages.constLast().
    messages.append(Message{text, title, icon, buttons, defaultAnswer});
    if (observer) {
        if (const std::optional<MsgAnswer> answer = observer(messages.constLast())) {
            return *answer;
        }
    }
    // With nothing scripted, safeAnswer picks the answer for these buttons.
    if (m_answers.isEmpty()) {
        return safeAnswer(buttons);
    }
    const MsgAnswer answer = m_answers.dequeue();
    if (!offers(buttons, answer)) {
        // A script out of step with the boxes would otherwise pass unnoticed.
        qWarning().noquote() << "ScriptedUi: scripted answer" << int(answer) << "is not a button of the box" << text;
    }
    return answer;
}

std::optional<QString> ScriptedUi::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    prompts.append(Prompt{prompt, title, defaultText});
    // An empty queue gives nullopt, the same as an enqueued nullopt.
    if (m_inputs.isEmpty()) {
        return std::nullopt;
    }
    return m_inputs.dequeue();
}

QString ScriptedUi::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    fileDialogs.append({title, folder, filter});
    // Open and save choosers share one record and one queue of paths; an empty queue gives an
    // empty path.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedUi::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    fileDialogs.append({title, folder, filter});
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedUi::folderName(const QString &, const QString &)
{
    // Unlike the file choosers, nothing is recorded; an empty queue gives an empty path.
    return m_folders.isEmpty() ? QString() : m_folders.dequeue();
}

void ScriptedUi::setDialogDriver(std::unique_ptr<DialogDriver> driver)
{
    dialogDriver() = std::move(driver);
}

int ScriptedUi::execDialog(QDialog &dialog)
{
    DialogDriver *driver = dialogDriver().get();
    if (driver == nullptr) {
        // Only a test that links the ui library can make a dialog, and it installs the driver.
        qFatal("ScriptedUi: no dialog driver installed");
    }
    dialogsShown.append(driver->name(dialog));
    if (m_dialogs.isEmpty()) {
        // No handler scripted: the driver is run with a null handler.
        return driver->run(dialog, nullptr);
    }
    const DialogHandler handler = m_dialogs.dequeue();
    return driver->run(dialog, &handler);
}

bool ScriptedUi::printDocument(const PrintJob &job)
{
    printedTitles.append(job.title);
    // The plain text is recorded when there is any, else the HTML.
    printedTexts.append(job.text.isEmpty() ? job.html : job.text);
    return m_printResult;
}

void ScriptedUi::setBusy(bool busy)
{
    ++busyCalls;
    // busyDepth counts nesting: true adds one and false takes one away, so balanced calls bring it
    // back to zero.
    busyDepth += busy ? 1 : -1;
}

void ScriptedUi::endProgram(int code)
{
    // Set before throwing, so a test that catches ProgramEnded can still read the code.
    endedWith = code;
    throw ProgramEnded(code);
}

ScriptedUiScope::ScriptedUiScope()
{
    auto scripted = std::make_unique<ScriptedUi>();
    // The raw pointer is taken before ownership moves into UiService.
    m_ui = scripted.get();
    m_previous = UiService::install(std::move(scripted));
}

ScriptedUiScope::~ScriptedUiScope()
{
    UiService::install(std::move(m_previous));
}

} // namespace kestrova
