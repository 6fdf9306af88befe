#include "platform/UiService.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTextStream>

#include <cstdlib>

namespace kestrova
{

namespace
{

std::unique_ptr<UiService> &installed()
{
    static std::unique_ptr<UiService> service;
    return service;
}

//! Widgets can only be shown inside a QApplication; a console tool (kestrova-setup) has none.
bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QWidget *activeParent()
{
    if (QWidget *modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

//! What a box answers when nobody can click: the choice that changes nothing.
MsgAnswer safeAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return MsgAnswer::OK;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::No;
    case MsgButtons::OKCancel:
    case MsgButtons::RetryCancel:
        return MsgAnswer::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    }
    return MsgAnswer::Cancel;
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
    return QMessageBox::Ok;
}

//! The first button of the set is the default one, as on the system's boxes.
QMessageBox::StandardButton defaultButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
        return QMessageBox::Ok;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo:
        return QMessageBox::Yes;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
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

} // namespace

UiService &UiService::instance()
{
    auto &service = installed();
    if (!service) {
        service = std::make_unique<WidgetUiService>();
    }
    return *service;
}

std::unique_ptr<UiService> UiService::install(std::unique_ptr<UiService> service)
{
    auto previous = std::move(installed());
    installed() = std::move(service);
    return previous;
}

MsgAnswer WidgetUiService::msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    if (!haveWidgets()) {
        // Without windows the message still reaches the user.
        QTextStream(stderr) << title << QStringLiteral(": ") << withLineBreaks(text) << Qt::endl;
        return safeAnswer(buttons);
    }
    QMessageBox box(boxIcon(icon), title, withLineBreaks(text), standardButtons(buttons), activeParent());
    box.setDefaultButton(defaultButton(buttons));
    box.exec();
    return answerOf(box.standardButton(box.clickedButton())).value_or(safeAnswer(buttons));
}

std::optional<QString> WidgetUiService::inputBox(const QString &prompt, const QString &title,
                                                 const QString &defaultText)
{
    if (!haveWidgets()) {
        return std::nullopt;
    }
    bool ok = false;
    QString text =
        QInputDialog::getText(activeParent(), title, withLineBreaks(prompt), QLineEdit::Normal, defaultText, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

QString WidgetUiService::openFileName(const QString &title, const QString &folder, const QString &filter)
{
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

bool WidgetUiService::printDocument(QTextDocument &document, QWidget *parent)
{
    if (!haveWidgets()) {
        return false;
    }
    QPrinter printer;
    printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));
    QPrintDialog dialog(&printer, parent != nullptr ? parent : activeParent());
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    document.print(&printer);
    return true;
}

void WidgetUiService::setBusy(bool busy)
{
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
    QCoreApplication::exit(code);
    std::exit(code);
}

} // namespace kestrova
