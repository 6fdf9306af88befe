#pragma once

#include "platform/DefaultButton.h"
#include "platform/UiService.h"

namespace kestrova
{

//! The production service: Qt's message boxes and dialogs.
class WidgetUiService : public UiService, public DefaultButtonBoxes
{
public:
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
    int m_busy = 0;
};

//! Installs the services of a program with windows: WidgetUiService and the desktop's document
//! opener.
void installWidgetServices();

} // namespace kestrova
