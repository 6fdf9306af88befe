/*
 * Supplies the widget-backed driver that ScriptedUi::execDialog hands every dialog to;
 * installScriptedDialogs puts a WidgetDialogDriver into ScriptedUi's single process-wide driver
 * slot, replacing any earlier one.
 */
#include "platform/ScriptedDialogs.h"

#include "platform/ScriptedUi.h"

#include <QCoreApplication>
#include <QDialog>

namespace kestrova
{

namespace
{

class WidgetDialogDriver : public ScriptedUi::DialogDriver
{
public:
    QString name(QDialog &dialog) override
    {
        // Falls back to the class name when the dialog has no objectName, so dialogsShown never
        // gets an empty entry.
        return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                             : dialog.objectName();
    }

    int run(QDialog &dialog, const ScriptedUi::DialogHandler *handler) override
    {
        if (handler == nullptr) {
            dialog.setResult(QDialog::Rejected);
            return QDialog::Rejected;
        }
        dialog.show();
        // Lets the freshly shown dialog handle its pending events before the handler works on it.
        QCoreApplication::processEvents();
        const int result = (*handler)(dialog);
        // exec() never leaves its dialog on screen.
        dialog.hide();
        return result;
    }
};

} // namespace

void installScriptedDialogs()
{
    ScriptedUi::setDialogDriver(std::make_unique<WidgetDialogDriver>());
}

} // namespace kestrova
