// Linked into every test that shows forms: what the program's start does for its windows, and a
// ScriptedUi that can show their dialogs.

#include "FormSupport.h"
#include "Controls.h"
#include "LiveDb.h"

#include "definitions/frmDatabaseConnection.h"
#include "generation/frmGenerateData.h"
#include "platform/MessageDialog.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedUi.h"
#include "platform/WidgetUiService.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/FormToolkit.h"
#include "shell/WindowEventsUi.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Runs during static initialization, before main, so the widget, scripted-dialog and window-event
// services are installed before any test creates a form; the boolean exists only to run the
// lambda.
[[maybe_unused]] const bool installed = [] {
    kestrova::installWidgetServices();
    kestrova::installScriptedDialogs();
    kestrova::installWindowEvents();
    return true;
}();

} // namespace

namespace kestrova::test
{

void FormTestApplication::errorEscaped(QObject *receiver, const std::exception &e)
{
    // The program's own last resort runs first, and the same error is then also reported to the
    // test.
    Application::errorEscaped(receiver, e);
    // Carriage returns in the error text are turned into spaces for the test log.
    const QString text =
        QStringLiteral("an error escaped to the program's last resort: ") +
        modKestrova::UnexpectedErrorText(escapedErrorLine(receiver), e).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // When no test function is running there is nothing to fail, so the text only goes to the log
    // as a critical message.
    if (QTest::currentTestFunction() != nullptr) {
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
    } else {
        qCritical("%s", qPrintable(text));
    }
}

QStringList itemTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts << list->topLevelItem(i)->text(0);
    }
    return texts;
}

void readLiveSchemaThroughForms(ScriptedUi &ui, const QString &name, const QString &owner,
                                const QString &connectionString)
{
    // Without an explicit string the test server must be configured (KESTROVA_REQUIRE_PG), since
    // the optional is dereferenced here.
    const QString connection = connectionString.isEmpty() ? *pgConnectionString() : connectionString;
    // The script is registered before the toolbar click below that shows the connection dialog;
    // its values are captured by copy because it runs later, while that dialog is open.
    ui.dialog([name, owner, connection](QDialog &d) {
        auto &dialog = static_cast<frmDatabaseConnection &>(d);
        control<QLineEdit>(dialog, QStringLiteral("txtName"))->setText(name);
        control<QLineEdit>(dialog, QStringLiteral("txtDescription"))->setText(QStringLiteral("Read from the server"));
        control<QRadioButton>(dialog, QStringLiteral("optUserConnect"))->setChecked(true);
        control<QRadioButton>(dialog, QStringLiteral("optOtherDBMS"))->setChecked(true);
        control<QRadioButton>(dialog, QStringLiteral("optDAO"))->setChecked(true);
        control<QLineEdit>(dialog, QStringLiteral("txtConnectString"))->setText(connection);
        control<QLineEdit>(dialog, QStringLiteral("txtOwner"))->setText(owner);
        // OK is clicked with the mouse as a user would, so the dialog's own handler decides
        // whether it accepts, and that outcome is returned to the scripted UI.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        return dialog.result();
    });
    frmMain::instance()->SSActiveToolBars1_ToolClick(QStringLiteral("ID_NewDB"));
}

QString runFirstTableThroughTheForm(ScriptedUi &ui, const QString &format)
{
    // Creates the insert rule of three rows for table 1 of definition 1 that the run will carry
    // out.
    modTTRandRTDmaintenance::fCreateInsertTableRule(1, 1, 3, true);
    modOptionsMaintenance::LoadOptions();
    modKestrova::gAutoConnect = true;
    frmGenerateData form;
    form.show();
    // Choosing the database destination before the format makes the combo box's text apply to a
    // database run.
    form.findChild<QRadioButton *>(QStringLiteral("optDatabase"))->setChecked(true);
    form.findChild<QComboBox *>(QStringLiteral("cboDatabase"))->setCurrentText(format);
    QString question;
    // The first dialog shown during the run is answered by recording its question without line
    // breaks and rejecting it.
    ui.dialog([&](QDialog &box) {
        question = fWithoutBreaks(box.findChild<QLabel *>(QStringLiteral("lblQuestion"))->text());
        return int(QDialog::Rejected);
    });
    // question keeps its empty value when the click shows no dialog before returning.
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("cmdGenerateData")), Qt::LeftButton);
    return question;
}

} // namespace kestrova::test
