#pragma once

#include "platform/DefaultButton.h"
#include "platform/UiService.h"

#include <QList>
#include <QQueue>
#include <QVector>

namespace kestrova
{

//! A UiService for tests: answers come from queues the test fills beforehand, and everything
//! shown is recorded. An unscripted message box answers OK, or No / Cancel when it asks a
//! question; an unscripted dialog is closed with Rejected without being shown.
class ScriptedUi : public UiService, public DefaultButtonBoxes
{
public:
    struct Message {
        QString text;
        QString title;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::OK;
        //! The answer of the button that Return takes.
        MsgAnswer defaultAnswer = MsgAnswer::OK;
    };
    struct Prompt {
        QString prompt;
        QString title;
        QString defaultText;
    };
    struct FileDialog {
        QString title;
        QString folder;
        QString filter;
    };
    using DialogHandler = std::function<int(QDialog &)>;
    //! Shows and closes the dialogs passed to execDialog. That needs widgets, so the ui library
    //! provides it (installScriptedDialogs) and form tests install it.
    class DialogDriver
    {
    public:
        virtual ~DialogDriver() = default;
        //! The name recorded in dialogsShown.
        virtual QString name(QDialog &dialog) = 0;
        //! Shows the dialog, runs the handler and hides it again, giving back the handler's
        //! result; without a handler closes it as rejected, unshown.
        virtual int run(QDialog &dialog, const DialogHandler *handler) = 0;
    };
    static void setDialogDriver(std::unique_ptr<DialogDriver> driver);

    // Script.
    void answer(MsgAnswer a) { m_answers.enqueue(a); }
    void input(const std::optional<QString> &text) { m_inputs.enqueue(text); }
    void file(const QString &path) { m_files.enqueue(path); }
    void folder(const QString &path) { m_folders.enqueue(path); }
    //! The next execDialog shows the dialog (offscreen), runs the handler and gives back its result.
    void dialog(const DialogHandler &handler) { m_dialogs.enqueue(handler); }
    void printResult(bool printed) { m_printResult = printed; }
    //! Sees each message box as it is shown, before any scripted answer; an answer it gives is
    //! the box's answer (and takes no scripted one).
    std::function<std::optional<MsgAnswer>(const Message &)> observer;

    // Record.
    QVector<Message> messages;
    QVector<Prompt> prompts;
    QVector<FileDialog> fileDialogs; //!< each file chooser shown, open or save
    QStringList dialogsShown;        //!< objectName of each dialog passed to execDialog
    QStringList printedTitles;       //!< title of each document printed
    QStringList printedTexts;        //!< the text of each document printed
    int busyDepth = 0;
    int busyCalls = 0;
    std::optional<int> endedWith;

    //! The message box shown last. Where none was shown, a message that says so (and a warning
    //! in the test's output), so that a test comparing it fails on that row with that text.
    const Message &lastMessage() const;
    void clearRecord();

    MsgAnswer msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override;
    MsgAnswer msgBoxWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                                MsgAnswer defaultAnswer) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString folderName(const QString &title, const QString &folder) override;
    int execDialog(QDialog &dialog) override;
    bool printDocument(const PrintJob &job) override;
    void setBusy(bool busy) override;
    [[noreturn]] void endProgram(int code) override;

private:
    QQueue<MsgAnswer> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
    QQueue<QString> m_folders;
    QQueue<DialogHandler> m_dialogs;
    bool m_printResult = true;
};

//! Installs a ScriptedUi for the lifetime of the object and restores the previous service.
class ScriptedUiScope
{
public:
    ScriptedUiScope();
    ~ScriptedUiScope();
    ScriptedUi &operator*() { return *m_ui; }
    ScriptedUi *operator->() { return m_ui; }

private:
    ScriptedUi *m_ui;
    std::unique_ptr<UiService> m_previous;
};

} // namespace kestrova
