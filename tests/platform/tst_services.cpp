/*
 * Checks the platform services through Qt Test: a table with chosen row and column bounds, the
 * scripted Ui that tests install behind ui(), the widget Ui's real message and input boxes,
 * running programs and opening documents, and hiding and restoring passwords in connection
 * strings. Each scripted-Ui test first opens a ScriptedUiScope, which makes ui() return a
 * ScriptedUi until the scope ends and then gives back the service that was there before. A
 * widget-Ui test can't click a box from the calling code, because exec() blocks. So whenModalShown
 * queues the clicks before the call, and they run inside the box's own event loop. Each slot
 * ending in _data supplies the rows that QFETCH reads in the slot of the same name.
 */
#include "definitions/ConnectionStrings.h"
#include "platform/Array2D.h"
#include "platform/Errors.h"
#include "platform/LineBreaks.h"
#include "platform/MessageDialog.h"
#include "platform/Process.h"
#include "platform/ScriptedUi.h"
#include "platform/WidgetUiService.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace kestrova;

// QTest columns and QFETCH can hold only types known to the meta-type system. Without these
// declarations, addColumn for these enums and optionals would not compile.
Q_DECLARE_METATYPE(kestrova::MsgButtons)
Q_DECLARE_METATYPE(kestrova::MsgAnswer)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<kestrova::MsgAnswer>)

namespace
{

//! Runs action on the next modal widget of type W once the event loop of exec() is running.
template <typename W> void whenModalShown(std::function<void(W *)> action)
{
    // A zero-delay single shot runs once control is back in an event loop. For a box opened right
    // after this call, that loop is the box's own exec(). The std::function is captured by copy,
    // but anything it captured by reference must still be alive when it runs.
    QTimer::singleShot(0, [action]() {
        // The timer can fire before the box is shown, or while another modal widget is active.
        // qobject_cast then gives null, and the action is not run on the wrong widget.
        if (auto *widget = qobject_cast<W *>(QApplication::activeModalWidget())) {
            action(widget);
        } else {
            // Queues itself again for the next pass of the event loop, so it keeps polling until a
            // modal widget of type W is active. The action therefore runs at most once per call.
            whenModalShown<W>(action);
        }
    });
}

} // namespace

// Qt Test runs each private slot as one test function. A slot ending in _data is never run on its
// own; it feeds its rows to the slot of the same name without the suffix.
class tst_services : public QObject
{
    Q_OBJECT

private slots:
    // Two-dimensional array
    void redimSetsBounds();
    void redimWithHighBelowLowHasNoRows();
    void appendRowsRaisesUpperBound();
    void putThenGetGivesTheValue();
    void outOfRangeThrows_data();
    void outOfRangeThrows();
    void sortByTextIsStableAndAscending();
    void sortByTextKeepsRowsOutsideTheRange();
    void sortByTextCaseSensitive();

    // Scripted Ui
    void unscriptedMessageBoxAnswers_data();
    void unscriptedMessageBoxAnswers();
    void scriptedAnswersComeInOrderAndAreRecorded();
    void inputBoxAnswersFromScriptThenCancels();
    void fileAndFolderChoosersAnswerFromScriptThenCancel();
    void unscriptedDialogIsRejectedWithoutShowing();
    void dialogHandlerSeesTheDialogShown();
    void endProgramThrowsAndRecords();
    void busyCursorIsRestoredOnException();
    void printRecordsTheTitle();
    void scopesInstallAndRestore();

    // Production Ui
    void messageBoxShowsLinesAndMapsButtons_data();
    void messageBoxShowsLinesAndMapsButtons();
    void aMessageBoxOfAnyTextFitsTheScreen_data();
    void aMessageBoxOfAnyTextFitsTheScreen();
    void escAnswersAsTheBoxsCancelNoOrOnlyButton_data();
    void escAnswersAsTheBoxsCancelNoOrOnlyButton();
    void returnTakesTheDefaultButton_data();
    void returnTakesTheDefaultButton();
    void inputBoxGivesTextOrNothing_data();
    void inputBoxGivesTextOrNothing();
    void anInputBoxWithALongPromptFitsTheScreen();

    // Processes and documents
    void runGivesExitCode_data();
    void runGivesExitCode();
    void runUsesWorkingFolder();
    void startReportsWhetherProgramStarted();
    void recordingRunnerAndOpenerReplaceTheRealOnes();
    void openerWithoutTargetOpensNothing();

    // Secrets
    void redactSecrets_data();
    void redactSecrets();
    void anEditThatLeavesTheMaskKeepsThePassword_data();
    void anEditThatLeavesTheMaskKeepsThePassword();
};

// Bounds are inclusive on both ends. Rows 1..3 give three rows and columns 0..4 give five, and a
// cell never written reads as a null QVariant.
void tst_services::redimSetsBounds()
{
    Array2D a;
    a.redim(1, 3, 0, 4);
    QCOMPARE(a.lowerBound(1), 1);
    QCOMPARE(a.upperBound(1), 3);
    QCOMPARE(a.lowerBound(2), 0);
    QCOMPARE(a.upperBound(2), 4);
    QCOMPARE(a.rowCount(), 3);
    QCOMPARE(a.columnCount(), 5);
    QVERIFY(a.get(3, 4).isNull());

    // Cell (2,2) lies outside the new columns 0..1. The check reads (2,1), which is inside both
    // the old and the new bounds, so it shows whether redim clears the kept range.
    a.put(2, 2, 7);
    a.redim(1, 2, 0, 1);
    QVERIFY2(a.get(2, 1).isNull(), "redim empties the table");
}

void tst_services::redimWithHighBelowLowHasNoRows()
{
    const Array2D a(1, 0, 0, 2);
    QCOMPARE(a.rowCount(), 0);
    QCOMPARE(a.upperBound(1), 0);
    QCOMPARE(a.upperBound(2), 2);
}

void tst_services::appendRowsRaisesUpperBound()
{
    // The table starts with no rows (1..0). appendRows() adds one row, so the upper bound goes 0 →
    // 1, and appendRows(2) takes it to 3. The columns stay 0..2 throughout.
    Array2D a(1, 0, 0, 2);
    a.appendRows();
    QCOMPARE(a.upperBound(), 1);
    a.appendRows(2);
    QCOMPARE(a.upperBound(), 3);
    QCOMPARE(a.columnCount(), 3);
    a.put(3, 2, QStringLiteral("x"));
    // operator() reads a cell the same way get does.
    QCOMPARE(a(3, 2).toString(), QStringLiteral("x"));
    // Rows added by appendRows start with null cells, just as redim leaves them.
    QVERIFY(a.get(2, 0).isNull());
}

void tst_services::putThenGetGivesTheValue()
{
    Array2D a(1, 2, 0, 1);
    a.put(1, 0, QStringLiteral("name"));
    a.put(2, 1, 42);
    QCOMPARE(a.get(1, 0).toString(), QStringLiteral("name"));
    QCOMPARE(a.get(2, 1).toInt(), 42);
    QVERIFY(a.get(1, 1).isNull());
}

// The table below has rows 1..2 and columns 0..1. Each row of data steps exactly one past one
// edge.
void tst_services::outOfRangeThrows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row below") << 0 << 0;
    QTest::newRow("row above") << 3 << 0;
    QTest::newRow("column below") << 1 << -1;
    QTest::newRow("column above") << 1 << 2;
}

void tst_services::outOfRangeThrows()
{
    QFETCH(int, row);
    QFETCH(int, column);
    Array2D a(1, 2, 0, 1);
    try {
        a.get(row, column);
        QFAIL("get did not throw");
    } catch (const Error &e) {
        QCOMPARE(e.number(), 9L);
    }
    QVERIFY_THROWS_EXCEPTION(Error, a.put(row, column, 1));
}

void tst_services::sortByTextIsStableAndAscending()
{
    // Column 0 holds the key and column 1 the row each key started on, so every result such as
    // "a4" shows where that row came from. Sorting b1, A2, c3, a4 must give A2, a4, b1, c3.
    const QStringList keys{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("a")};
    Array2D a(1, int(keys.size()), 0, 1);
    for (int i = 0; i < keys.size(); ++i) {
        a.put(i + 1, 0, keys.at(i));
        a.put(i + 1, 1, i + 1);
    }
    // The arguments are the first row, the last row and the key column. All columns of a row move
    // together.
    a.sortByText(1, 4, 0);
    QStringList order;
    for (int row = 1; row <= 4; ++row) {
        order << a.get(row, 0).toString() + a.get(row, 1).toString();
    }
    // "A" and "a" are equal without regard to case and keep their order.
    QCOMPARE(order,
             QStringList({QStringLiteral("A2"), QStringLiteral("a4"), QStringLiteral("b1"), QStringLiteral("c3")}));
}

void tst_services::sortByTextKeepsRowsOutsideTheRange()
{
    // Four rows in one column: z, c, b, a. Only rows 2..3 are sorted, so c, b becomes b, c, while
    // z above and a below stay where they are.
    Array2D a(1, 4, 0, 0);
    const QStringList keys{QStringLiteral("z"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    for (int i = 0; i < keys.size(); ++i) {
        a.put(i + 1, 0, keys.at(i));
    }
    a.sortByText(2, 3, 0);
    QCOMPARE(a.get(1, 0).toString(), QStringLiteral("z"));
    QCOMPARE(a.get(2, 0).toString(), QStringLiteral("b"));
    QCOMPARE(a.get(3, 0).toString(), QStringLiteral("c"));
    QCOMPARE(a.get(4, 0).toString(), QStringLiteral("a"));
}

void tst_services::sortByTextCaseSensitive()
{
    // With Qt::CaseSensitive, "B" sorts before "a". Sorting the same rows again with the default
    // order puts "a" before "B", so the default ignores case.
    Array2D a(1, 2, 0, 0);
    a.put(1, 0, QStringLiteral("a"));
    a.put(2, 0, QStringLiteral("B"));
    a.sortByText(1, 2, 0, Qt::CaseSensitive);
    QCOMPARE(a.get(1, 0).toString(), QStringLiteral("B"));
    a.sortByText(1, 2, 0);
    QCOMPARE(a.get(1, 0).toString(), QStringLiteral("a"));
}

// With no answer scripted, msgBox answers from the button set alone. OK gives OK, AbortRetryIgnore
// gives Abort, both YesNoCancel and YesNo give No, and OKCancel and RetryCancel give Cancel.
void tst_services::unscriptedMessageBoxAnswers_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgAnswer>("expected");
    QTest::newRow("OK") << MsgButtons::OK << MsgAnswer::OK;
    QTest::newRow("OKCancel") << MsgButtons::OKCancel << MsgAnswer::Cancel;
    QTest::newRow("AbortRetryIgnore") << MsgButtons::AbortRetryIgnore << MsgAnswer::Abort;
    QTest::newRow("YesNoCancel") << MsgButtons::YesNoCancel << MsgAnswer::No;
    QTest::newRow("YesNo") << MsgButtons::YesNo << MsgAnswer::No;
    QTest::newRow("RetryCancel") << MsgButtons::RetryCancel << MsgAnswer::Cancel;
}

void tst_services::unscriptedMessageBoxAnswers()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgAnswer, expected);
    // While the scope lives, ui() returns the ScriptedUi it holds; -> reaches that ScriptedUi.
    ScriptedUiScope scripted;
    QCOMPARE(ui().msgBox(QStringLiteral("Sure?"), buttons), expected);
    // A box is recorded even when no answer was scripted for it.
    QCOMPARE(scripted->messages.size(), 1);
}

void tst_services::scriptedAnswersComeInOrderAndAreRecorded()
{
    ScriptedUiScope scripted;
    // Scripted answers form a queue taken in call order, one per box. The third box finds the
    // queue empty and gets the unscripted answer, OK.
    scripted->answer(MsgAnswer::Yes);
    scripted->answer(MsgAnswer::Retry);
    QCOMPARE(ui().msgBox(QStringLiteral("Delete it?"), MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Delete")),
             MsgAnswer::Yes);
    QCOMPARE(ui().msgBox(QStringLiteral("Failed"), MsgButtons::RetryCancel, MsgIcon::Critical), MsgAnswer::Retry);
    QCOMPARE(ui().msgBox(QStringLiteral("Done")), MsgAnswer::OK);

    QCOMPARE(scripted->messages.size(), 3);
    const ScriptedUi::Message &first = scripted->messages.at(0);
    QCOMPARE(first.text, QStringLiteral("Delete it?"));
    QCOMPARE(first.title, QStringLiteral("Delete"));
    QCOMPARE(first.icon, MsgIcon::Question);
    QCOMPARE(first.buttons, MsgButtons::YesNo);
    // The second box named no title, so the record holds "Kestrova", the title msgBox fills in.
    QCOMPARE(scripted->messages.at(1).title, QStringLiteral("Kestrova"));
    QCOMPARE(scripted->lastMessage().text, QStringLiteral("Done"));

    // clearRecord drops every recorded box.
    scripted->clearRecord();
    QVERIFY(scripted->messages.isEmpty());
}

void tst_services::inputBoxAnswersFromScriptThenCancels()
{
    ScriptedUiScope scripted;
    // A scripted nullopt answers as a cancelled prompt. The third prompt finds the queue empty and
    // is cancelled too. All three prompts are recorded, unanswered ones included.
    scripted->input(QStringLiteral("Orders"));
    scripted->input(std::nullopt);
    QCOMPARE(ui().inputBox(QStringLiteral("Name:"), QStringLiteral("New"), QStringLiteral("Table1")),
             std::optional<QString>(QStringLiteral("Orders")));
    QCOMPARE(ui().inputBox(QStringLiteral("Name:")), std::nullopt);
    QCOMPARE(ui().inputBox(QStringLiteral("Again:")), std::nullopt);

    QCOMPARE(scripted->prompts.size(), 3);
    QCOMPARE(scripted->prompts.at(0).prompt, QStringLiteral("Name:"));
    QCOMPARE(scripted->prompts.at(0).title, QStringLiteral("New"));
    QCOMPARE(scripted->prompts.at(0).defaultText, QStringLiteral("Table1"));
}

void tst_services::fileAndFolderChoosersAnswerFromScriptThenCancel()
{
    // openFileName and saveFileName take turns from one queue of files, while folderName has a
    // queue of its own. An empty QString stands for a cancelled chooser, once a queue runs dry.
    ScriptedUiScope scripted;
    scripted->file(QStringLiteral("/data/in.txt"));
    scripted->file(QStringLiteral("/data/out.sql"));
    scripted->folder(QStringLiteral("/data"));
    QCOMPARE(ui().openFileName(QStringLiteral("Open"), QStringLiteral("/")), QStringLiteral("/data/in.txt"));
    QCOMPARE(ui().saveFileName(QStringLiteral("Save"), QStringLiteral("/")), QStringLiteral("/data/out.sql"));
    QCOMPARE(ui().openFileName(QStringLiteral("Open"), QStringLiteral("/")), QString());
    QCOMPARE(ui().folderName(QStringLiteral("Folder"), QStringLiteral("/")), QStringLiteral("/data"));
    QCOMPARE(ui().folderName(QStringLiteral("Folder"), QStringLiteral("/")), QString());
}

// With no handler scripted, execDialog returns Rejected without showing the dialog. So finished is
// never emitted and the dialog never becomes visible. Its object name is still recorded in
// dialogsShown.
void tst_services::unscriptedDialogIsRejectedWithoutShowing()
{
    ScriptedUiScope scripted;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmSample"));
    bool shown = false;
    connect(&dialog, &QDialog::finished, this, [&shown]() { shown = true; });
    QCOMPARE(ui().execDialog(dialog), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(!shown);
    QCOMPARE(scripted->dialogsShown, QStringList{QStringLiteral("frmSample")});
}

void tst_services::dialogHandlerSeesTheDialogShown()
{
    ScriptedUiScope scripted;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmSample"));
    bool wasVisible = false;
    // The handler is called while the dialog is visible. Whatever it returns becomes execDialog's
    // result; here that is Accepted, because accept sets the result first.
    scripted->dialog([&wasVisible](QDialog &d) {
        wasVisible = d.isVisible();
        d.accept();
        return d.result();
    });
    QCOMPARE(ui().execDialog(dialog), int(QDialog::Accepted));
    QVERIFY(wasVisible);
    QVERIFY(!dialog.isVisible());

    // A handler that leaves the dialog open still gets it off the screen.
    scripted->dialog([](QDialog &) { return 5; });
    // The handler returns 5 without closing the dialog. execDialog passes the 5 through and still
    // hides the dialog afterwards.
    QCOMPARE(ui().execDialog(dialog), 5);
    QVERIFY(!dialog.isVisible());
    // Both calls are recorded, each under the dialog's object name.
    QCOMPARE(scripted->dialogsShown.size(), 2);
}

void tst_services::endProgramThrowsAndRecords()
{
    // Under the scripted Ui, endProgram throws ProgramEnded carrying the code instead of ending
    // the process. That lets the test go on and check endedWith.
    ScriptedUiScope scripted;
    try {
        ui().endProgram(3);
        QFAIL("endProgram returned");
    } catch (const ProgramEnded &e) {
        QCOMPARE(e.code(), 3);
    }
    QCOMPARE(scripted->endedWith, std::optional<int>(3));
}

void tst_services::busyCursorIsRestoredOnException()
{
    ScriptedUiScope scripted;
    try {
        // The BusyCursor objects nest. The four calls counted are one on construction and one on
        // destruction for each of the two objects. The destructors run during stack unwinding from
        // the throw, so the depth falls back from 2 to 0.
        BusyCursor outer;
        BusyCursor inner;
        QCOMPARE(scripted->busyDepth, 2);
        throw Error(ErrorNumber::Generic, QStringLiteral("failed"));
    } catch (const Error &) {
    }
    QCOMPARE(scripted->busyDepth, 0);
    QCOMPARE(scripted->busyCalls, 4);
}

void tst_services::printRecordsTheTitle()
{
    ScriptedUiScope scripted;
    // printDocument returns true until printResult(false) is scripted. Both calls record the job's
    // title, failed or not.
    const PrintJob document{QStringLiteral("Report"), QStringLiteral("<p>Rows</p>"), QString()};
    QVERIFY(ui().printDocument(document));
    scripted->printResult(false);
    QVERIFY(!ui().printDocument(document));
    QCOMPARE(scripted->printedTitles, QStringList({QStringLiteral("Report"), QStringLiteral("Report")}));
}

void tst_services::scopesInstallAndRestore()
{
    // Scopes nest like a stack. The inner scope gives back the outer one's Ui, and the outer gives
    // back the Ui that was there before. Outside any scope that is the WidgetUiService.
    UiService *before = &ui();
    {
        ScriptedUiScope outer;
        // Dereferencing the scope gives the ScriptedUi. The cast to UiService * lets QCOMPARE
        // compare two pointers of the same type.
        QCOMPARE(&ui(), static_cast<UiService *>(&*outer));
        {
            ScriptedUiScope inner;
            QCOMPARE(&ui(), static_cast<UiService *>(&*inner));
        }
        QCOMPARE(&ui(), static_cast<UiService *>(&*outer));
    }
    QCOMPARE(&ui(), before);
    QVERIFY(dynamic_cast<WidgetUiService *>(&ui()) != nullptr);
}

// click names the button to press as a QMessageBox::StandardButton. The row's answer is what
// msgBox must map that button to.
void tst_services::messageBoxShowsLinesAndMapsButtons_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("click");
    QTest::addColumn<MsgAnswer>("expected");
    QTest::newRow("OK") << MsgButtons::OK << QMessageBox::Ok << MsgAnswer::OK;
    QTest::newRow("OKCancel cancel") << MsgButtons::OKCancel << QMessageBox::Cancel << MsgAnswer::Cancel;
    QTest::newRow("AbortRetryIgnore ignore")
        << MsgButtons::AbortRetryIgnore << QMessageBox::Ignore << MsgAnswer::Ignore;
    QTest::newRow("YesNoCancel yes") << MsgButtons::YesNoCancel << QMessageBox::Yes << MsgAnswer::Yes;
    QTest::newRow("YesNo no") << MsgButtons::YesNo << QMessageBox::No << MsgAnswer::No;
    QTest::newRow("RetryCancel retry") << MsgButtons::RetryCancel << QMessageBox::Retry << MsgAnswer::Retry;
}

void tst_services::messageBoxShowsLinesAndMapsButtons()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(QMessageBox::StandardButton, click);
    QFETCH(MsgAnswer, expected);

    QString shownText;
    QString shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // msgBox must show a MessageDialog, or qobject_cast never matches and the box is never
    // clicked. QMessageBox and QDialogButtonBox standard buttons share their values, so the cast
    // finds the same button.
    whenModalShown<MessageDialog>([&](MessageDialog *box) {
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        if (QAbstractButton *button = box->button(QDialogButtonBox::StandardButton(click))) {
            button->click();
        } else {
            box->reject();
        }
    });
    WidgetUiService service;
    // The text mixes "\r\n" and a lone "\r". The box must show both as "\n", and
    // MsgIcon::Exclamation must appear as a Warning icon.
    const MsgAnswer answer =
        service.msgBox(QStringLiteral("one\r\ntwo\rthree"), buttons, MsgIcon::Exclamation, QStringLiteral("Title"));
    QCOMPARE(answer, expected);
    QCOMPARE(shownText, QStringLiteral("one\ntwo\nthree"));
    QCOMPARE(shownTitle, QStringLiteral("Title"));
    QCOMPARE(shownIcon, QMessageBox::Warning);
}

void tst_services::aMessageBoxOfAnyTextFitsTheScreen_data()
{
    QTest::addColumn<QString>("text");
    // Rows with true must scroll inside the box. Every other row must fit without scrolling.
    QTest::addColumn<bool>("scrolls"); // the text is taller or wider than the screen

    QStringList lines;
    for (int i = 1; i <= 60; ++i) {
        lines << QStringLiteral("ERROR: line %1 of the server's message about the row it refused").arg(i);
    }
    // Sixty full lines are taller than a screen, so the box must scroll rather than grow past the
    // screen.
    QTest::newRow("a server's message of 60 lines") << lines.join(QLatin1Char('\n')) << true;
    QString columns = QStringLiteral("These columns take no null, and no value is made for their data type:\r");
    for (int i = 1; i <= 40; ++i) {
        // Each pass adds a blank line, a table line and a column line: 40 × 3 = 120 lines after
        // the header. These rows use "\r" alone as the line break.
        columns += QStringLiteral("\rTable: order_lines_%1\rColumn: attachment_%1").arg(i);
    }
    QTest::newRow("a list of 40 columns") << columns + QStringLiteral("\r\rGenerate the data anyway?") << true;
    // A word wider than a line breaks where the line ends, and the box needs no sideways scrolling.
    QTest::newRow("a value of 300 characters without blanks")
        << QStringLiteral("Data truncated for column 'c_enum' at row 1\r\rValue: ") + QString(300, QLatin1Char('v'))
        << false;
    const QString table = QStringLiteral("CUSTOMER_ACCOUNT_STATUS_HISTORY_BY_REGION_AND_QUARTER_ARCHIVED");
    const QString key = QStringLiteral("ACCOUNT_STATUS_IDENTIFIER_WITH_REGION_AND_QUARTER");
    QTest::newRow("the guard's message of a long table, key and value")
        << QStringLiteral("Row 4 of the rule for table ") + table + QStringLiteral(" would repeat its key ") + key +
               QStringLiteral(": an earlier row holds the same value.\r\rTable: ") + table + QStringLiteral("\rKey: ") +
               key + QStringLiteral("\rColumn: ") + key + QStringLiteral("\rRow: 4\r\rValue: ") +
               QString(288, QLatin1Char('W')) +
               QStringLiteral("\r\rEdit the value source so that it gives each value once, or take the key's values "
                              "from the row number. Nothing of this row was written.")
        << false;
    // 60 copies of a 28-character sentence make one line of 1680 characters. It must wrap at
    // blanks rather than widen the box.
    QTest::newRow("a line of many words") << QStringLiteral("A long sentence that wraps. ").repeated(60) << false;
    QTest::newRow("a short message") << QStringLiteral("Done.") << false;
}

void tst_services::aMessageBoxOfAnyTextFitsTheScreen()
{
    QFETCH(QString, text);
    QFETCH(bool, scrolls);

    QRect available;
    QRect frame;
    QStringList offScreen;
    QString shown;
    bool scrolled = false;
    int blank = 0;
    // The hook takes any QDialog, so it works whatever class the box is. Waiting for exposure lets
    // the box get its final size and place before they are read.
    whenModalShown<QDialog>([&](QDialog *box) {
        (void)QTest::qWaitForWindowExposed(box);
        available = box->screen()->availableGeometry();
        frame = box->frameGeometry();
        // A picture of each box as it opens, for a person to look at, when asked for.
        if (const QString folder = qEnvironmentVariable("KESTROVA_LAYOUT_PICTURES"); !folder.isEmpty()) {
            QTest::qWait(300);
            frame = box->frameGeometry();
            (void)box->grab().save(folder + QStringLiteral("/message-") + QString::fromLatin1(QTest::currentDataTag()) +
                                   QStringLiteral(".png"));
        }
        const auto buttons = box->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            // The button's rectangle is mapped to global coordinates so it can be compared with
            // the screen's available area. Hidden buttons are skipped.
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (button->isVisible() && !available.contains(onScreen)) {
                offScreen << button->text();
            }
        }
        const auto labels = box->findChildren<QLabel *>();
        // shown keeps the text of the last non-empty label that findChildren returns.
        for (QLabel *label : labels) {
            if (!label->text().isEmpty()) {
                shown = label->text();
            }
        }
        // A text that fits leaves no blank band under it: its area is as tall as the text, or as
        // the icon beside it.
        if (const auto *area = box->findChild<QScrollArea *>(QStringLiteral("scrMessage")); area != nullptr) {
            const auto *icon = box->findChild<QLabel *>(QStringLiteral("lblIcon"));
            const auto *message = box->findChild<QLabel *>(QStringLiteral("lblMessage"));
            const int textHeight = message->heightForWidth(area->viewport()->width());
            blank = area->height() - std::max(textHeight, icon->isVisible() ? icon->height() : 0);
        }
        const auto areas = box->findChildren<QAbstractScrollArea *>();
        // Any scroll area with a scroll range greater than zero, either way, counts as scrolled.
        for (QAbstractScrollArea *area : areas) {
            scrolled =
                scrolled || area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
        }
        // Clicking OK ends exec(). Without the click, msgBox would never return.
        box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    WidgetUiService service;
    QCOMPARE(service.msgBox(text, MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Kestrova")), MsgAnswer::OK);

    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("box %1x%2 at %3,%4 on a screen of %5x%6")
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(available.width())
                                                       .arg(available.height())));
    QVERIFY2(offScreen.isEmpty(), qPrintable(offScreen.join(QStringLiteral(", "))));
    // The whole text is in the box, and what does not fit scrolls inside it.
    QCOMPARE(shown.remove(QChar(0x200B)), withLineBreaks(text));
    QCOMPARE(scrolled, scrolls);
    // Only a box that doesn't scroll must stay narrower than the screen and leave no blank band
    // under its text.
    if (!scrolls) {
        QVERIFY(frame.width() < available.width());
        QVERIFY2(blank <= 0, qPrintable(QStringLiteral("%1 px blank under the text").arg(blank)));
    }
}

// Esc gives Cancel on every box that has Cancel, No on YesNo, OK on the one-button box, and Abort
// on AbortRetryIgnore. For YesNoCancel it gives Cancel, while the unscripted Ui answers No for the
// same buttons.
void tst_services::escAnswersAsTheBoxsCancelNoOrOnlyButton_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgAnswer>("expected");
    QTest::newRow("OK") << MsgButtons::OK << MsgAnswer::OK;
    QTest::newRow("OKCancel") << MsgButtons::OKCancel << MsgAnswer::Cancel;
    QTest::newRow("AbortRetryIgnore") << MsgButtons::AbortRetryIgnore << MsgAnswer::Abort;
    QTest::newRow("YesNoCancel") << MsgButtons::YesNoCancel << MsgAnswer::Cancel;
    QTest::newRow("YesNo") << MsgButtons::YesNo << MsgAnswer::No;
    QTest::newRow("RetryCancel") << MsgButtons::RetryCancel << MsgAnswer::Cancel;
}

void tst_services::escAnswersAsTheBoxsCancelNoOrOnlyButton()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgAnswer, expected);
    whenModalShown<QDialog>([](QDialog *box) { QTest::keyClick(box, Qt::Key_Escape); });
    WidgetUiService service;
    QCOMPARE(service.msgBox(QStringLiteral("Go on?"), buttons, MsgIcon::Question, QStringLiteral("Kestrova")),
             expected);
}

void tst_services::returnTakesTheDefaultButton_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<std::optional<MsgAnswer>>("named"); // the default the caller names; none: the first button
    QTest::addColumn<MsgAnswer>("expected");
    QTest::newRow("YesNo") << MsgButtons::YesNo << std::optional<MsgAnswer>() << MsgAnswer::Yes;
    QTest::newRow("OKCancel") << MsgButtons::OKCancel << std::optional<MsgAnswer>() << MsgAnswer::OK;
    QTest::newRow("YesNoCancel, No named")
        << MsgButtons::YesNoCancel << std::optional<MsgAnswer>(MsgAnswer::No) << MsgAnswer::No;
    QTest::newRow("YesNo, No named") << MsgButtons::YesNo << std::optional<MsgAnswer>(MsgAnswer::No) << MsgAnswer::No;
}

void tst_services::returnTakesTheDefaultButton()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(std::optional<MsgAnswer>, named);
    QFETCH(MsgAnswer, expected);
    // Waiting for exposure lets the key reach the box once it is shown and its default button is
    // set.
    whenModalShown<QDialog>([](QDialog *box) {
        (void)QTest::qWaitForWindowExposed(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    WidgetUiService service;
    // With a named default, msgBoxWithDefault is called and Return must give that button. Without
    // one, msgBox is called and Return must give the box's first button.
    const MsgAnswer answer =
        named ? service.msgBoxWithDefault(QStringLiteral("Go on?"), buttons, MsgIcon::Question,
                                          QStringLiteral("Kestrova"), *named)
              : service.msgBox(QStringLiteral("Go on?"), buttons, MsgIcon::Question, QStringLiteral("Kestrova"));
    QCOMPARE(answer, expected);
}

void tst_services::inputBoxGivesTextOrNothing_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("accepted") << true << std::optional<QString>(QStringLiteral("typed"));
    QTest::newRow("cancelled") << false << std::optional<QString>();
}

void tst_services::inputBoxGivesTextOrNothing()
{
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, expected);

    QString shownDefault;
    whenModalShown<QInputDialog>([&](QInputDialog *dialog) {
        // The default is read before the text is replaced, so the check below sees what the box
        // first showed.
        shownDefault = dialog->textValue();
        dialog->setTextValue(QStringLiteral("typed"));
        // The text is set in both cases. Only acceptance returns it; rejection must give nullopt
        // despite the typed text.
        if (accept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    WidgetUiService service;
    QCOMPARE(service.inputBox(QStringLiteral("Name:"), QStringLiteral("Kestrova"), QStringLiteral("first")), expected);
    QCOMPARE(shownDefault, QStringLiteral("first"));
}

void tst_services::anInputBoxWithALongPromptFitsTheScreen()
{
    QRect available;
    QRect frame;
    whenModalShown<QInputDialog>([&](QInputDialog *dialog) {
        (void)QTest::qWaitForWindowExposed(dialog);
        available = dialog->screen()->availableGeometry();
        frame = dialog->frameGeometry();
        dialog->accept();
    });
    WidgetUiService service;
    // Forty copies of the sentence make a prompt thousands of characters long. Accepting returns
    // the 400-character default unchanged, and the box must still fit the available screen.
    const QString prompt = QStringLiteral("Enter the new name of the scenario that copies the rules. ").repeated(40);
    QCOMPARE(service.inputBox(prompt, QStringLiteral("Kestrova"), QString(400, QLatin1Char('n'))),
             std::optional<QString>(QString(400, QLatin1Char('n'))));
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("box %1x%2 on a screen of %3x%4")
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(available.width())
                                                       .arg(available.height())));
}

void tst_services::runGivesExitCode_data()
{
    // run waits for the program and gives its exit code, or -1 when the program can't be started.
    // The rows rely on /bin/true and /bin/false.
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("expected");
    QTest::newRow("success") << QStringLiteral("/bin/true") << 0;
    QTest::newRow("failure") << QStringLiteral("/bin/false") << 1;
    QTest::newRow("missing program") << QStringLiteral("/nonexistent/kestrova-no-such-program") << -1;
}

void tst_services::runGivesExitCode()
{
    QFETCH(QString, program);
    QFETCH(int, expected);
    QCOMPARE(ProcessRunner::instance().run(program, {}), expected);
}

void tst_services::runUsesWorkingFolder()
{
    // findExecutable searches PATH. An empty result means the program wasn't found, and the test
    // stops there.
    const QString test = QStandardPaths::findExecutable(QStringLiteral("test"));
    QVERIFY2(!test.isEmpty(), "the test program is part of every system");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file name holds a ';' and a command. If a shell read it, the name would be split into
    // separate words.
    QFile marker(dir.filePath(QStringLiteral("marker; rm -rf")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    // The argument reaches the program as one word: no shell splits or interprets it.
    const QStringList arguments{QStringLiteral("-f"), QStringLiteral("marker; rm -rf")};
    // test -f looks up the relative name in the working folder. It exits 0 in the temporary
    // folder, where the file exists, and non-zero in the root folder, where it doesn't.
    QCOMPARE(ProcessRunner::instance().run(test, arguments, dir.path()), 0);
    QVERIFY(ProcessRunner::instance().run(test, arguments, QDir::rootPath()) != 0);
}

void tst_services::startReportsWhetherProgramStarted()
{
    // start does not wait for the program. It only reports whether the program could be launched.
    QVERIFY(ProcessRunner::instance().start(QStringLiteral("/bin/true"), {}));
    QVERIFY(!ProcessRunner::instance().start(QStringLiteral("/nonexistent/kestrova-no-such-program"), {}));
}

void tst_services::recordingRunnerAndOpenerReplaceTheRealOnes()
{
    auto runner = std::make_unique<RecordingProcessRunner>();
    RecordingProcessRunner *recording = runner.get();
    recording->runResult = 4;
    // install puts a new runner behind instance() and hands back the previous one. The test
    // installs the previous runner again at the end, so later tests run real programs.
    auto previousRunner = ProcessRunner::install(std::move(runner));
    // The recording runner returns runResult (4) from run. Each call is recorded with its
    // arguments and whether it waited: run waits and start does not.
    QCOMPARE(ProcessRunner::instance().run(QStringLiteral("editor"), {QStringLiteral("a file.txt")}), 4);
    QVERIFY(ProcessRunner::instance().start(QStringLiteral("viewer"), {}));
    QCOMPARE(recording->calls.size(), 2);
    QCOMPARE(recording->calls.at(0).arguments, QStringList{QStringLiteral("a file.txt")});
    QVERIFY(recording->calls.at(0).waited);
    QVERIFY(!recording->calls.at(1).waited);
    ProcessRunner::install(std::move(previousRunner));

    auto opener = std::make_unique<RecordingDocumentOpener>();
    RecordingDocumentOpener *openerRecord = opener.get();
    auto previousOpener = DocumentOpener::install(std::move(opener));
    // target lives on the installed instance. open then passes it to the recording opener, which
    // keeps it in opened.
    DocumentOpener::instance().target = QStringLiteral("/tmp/notes.txt");
    QVERIFY(DocumentOpener::instance().open());
    QCOMPARE(openerRecord->opened, QStringList{QStringLiteral("/tmp/notes.txt")});
    DocumentOpener::install(std::move(previousOpener));
    // Once the previous opener is back, instance() is no longer the recording one.
    QVERIFY(dynamic_cast<RecordingDocumentOpener *>(&DocumentOpener::instance()) == nullptr);
}

void tst_services::openerWithoutTargetOpensNothing()
{
    // With an empty target, open returns false. This runs against the opener installed by default,
    // and nothing is opened.
    DocumentOpener &opener = DocumentOpener::instance();
    opener.target.clear();
    QVERIFY(!opener.open());
}

void tst_services::redactSecrets_data()
{
    // A value is masked when its keyword ends in PWD or Password, in any case and with blanks
    // allowed around '='. The value is replaced by **** up to the next ';', or up to the closing
    // '}' of a braced value. Empty values stay as they are.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("PWD") << QStringLiteral("DSN=Orders;UID=sa;PWD=secret;")
                         << QStringLiteral("DSN=Orders;UID=sa;PWD=****;");
    QTest::newRow("Password in braces") << QStringLiteral("Driver={PostgreSQL Unicode};Password={a;b};Server=h")
                                        << QStringLiteral("Driver={PostgreSQL Unicode};Password=****;Server=h");
    QTest::newRow("any case") << QStringLiteral("pwd=Secret;password = x")
                              << QStringLiteral("pwd=****;password = ****");
    QTest::newRow("at the end") << QStringLiteral("UID=u;Pwd=last") << QStringLiteral("UID=u;Pwd=****");
    // A driver reads a value on to the next ';', line breaks and all.
    QTest::newRow("a line break inside the value")
        << QStringLiteral("Cannot connect\rPWD=x\rTry again") << QStringLiteral("Cannot connect\rPWD=****");
    QTest::newRow("CR LF inside the value, then more keywords")
        << QStringLiteral("PWD=ab\r\ncd;UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("a line break inside a braced value")
        << QStringLiteral("PWD={ab\ncd};UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("no secret") << QStringLiteral("DSN=Orders;UID=sa;Server=host")
                               << QStringLiteral("DSN=Orders;UID=sa;Server=host");
    // The whole value as the driver reads it, whatever it holds.
    QTest::newRow("doubled closing braces")
        << QStringLiteral("UID=u;PWD={Wr0ng}}z;q};DATABASE=d") << QStringLiteral("UID=u;PWD=****;DATABASE=d");
    QTest::newRow("braced value holding a keyword")
        << QStringLiteral("PWD={Wr0ng;Port=1};UID=u") << QStringLiteral("PWD=****;UID=u");
    // A brace that never closes takes the rest of the string as the value. The keywords after it
    // vanish with the mask.
    QTest::newRow("unclosed brace to the end")
        << QStringLiteral("UID=u;PWD={a;b;DATABASE=d") << QStringLiteral("UID=u;PWD=****");
    QTest::newRow("quoted value") << QStringLiteral("Password=\"x;y\";User Id=u")
                                  << QStringLiteral("Password=****;User Id=u");
    QTest::newRow("blanks around =") << QStringLiteral("PWD = { lead};UID=u") << QStringLiteral("PWD = ****;UID=u");
    // An empty password gets no mask, so the shown text still reveals that the value is empty.
    QTest::newRow("empty value hides nothing")
        << QStringLiteral("UID=;PWD=;DATABASE=") << QStringLiteral("UID=;PWD=;DATABASE=");
    QTest::newRow("every keyword that ends in PWD or Password")
        << QStringLiteral("SSLPassword=a;AuthPWD=b;OldPWD=c;sslpassword=d;Proxy_Password=e;PWD=f")
        << QStringLiteral("SSLPassword=****;AuthPWD=****;OldPWD=****;sslpassword=****;Proxy_Password=****;PWD=****");
    // The keyword must end in PWD or Password. Only starting with one of them is not enough.
    QTest::newRow("a keyword that only starts with PWD is no password")
        << QStringLiteral("PWDHint=x;PasswordAge=3") << QStringLiteral("PWDHint=x;PasswordAge=3");
    // A leading quote is no quoting to an ODBC driver: the value runs on to the next ';'.
    QTest::newRow("a leading double quote")
        << QStringLiteral("UID=u;Password=\"ab\"cd;DSN=d") << QStringLiteral("UID=u;Password=****;DSN=d");
    QTest::newRow("single quotes") << QStringLiteral("PWD='sq';UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("a quote inside") << QStringLiteral("PWD=a\"b;UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("braced quote") << QStringLiteral("PWD={\"ab\"cd};UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("braced braces") << QStringLiteral("PWD={{x}}};UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("braced closing braces") << QStringLiteral("PWD={}}}}};UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("equals") << QStringLiteral("PWD={p=q};UID=u") << QStringLiteral("PWD=****;UID=u");
    QTest::newRow("unicode") << QStringLiteral("PWD=tr\u00e4ge \u20ac;UID=u") << QStringLiteral("PWD=****;UID=u");
}

void tst_services::redactSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(kestrova::redactSecrets(text), expected);
}

void tst_services::anEditThatLeavesTheMaskKeepsThePassword_data()
{
    QTest::addColumn<QString>("password");
    // The passwords hold quotes, braces, a leading blank, '=', non-ASCII letters, ';' and a CR LF:
    // each is a case a naive quoting or masking could split. The data tag is the password itself.
    for (const QString &password :
         {QStringLiteral("\"ab\"cd"), QStringLiteral("'sq'"), QStringLiteral("a\"b"), QStringLiteral("{x}"),
          QStringLiteral("}}"), QStringLiteral(" lead"), QStringLiteral("p=q"), QStringLiteral("tr\u00e4ge \u20ac"),
          QStringLiteral("a;b"), QStringLiteral("ab\r\ncd")}) {
        QTest::newRow(qPrintable(password)) << password;
    }
}

void tst_services::anEditThatLeavesTheMaskKeepsThePassword()
{
    QFETCH(QString, password);
    // quoteConnectionValue must quote each password so that redactSecrets sees one whole value and
    // masks all of it.
    const QString real = QStringLiteral("DSN=Orders;UID=sa;PWD=") +
                         kestrova::modDatabaseMaintenance::quoteConnectionValue(password) +
                         QStringLiteral(";DATABASE=d");
    const QString shown = kestrova::redactSecrets(real);
    QCOMPARE(shown, QStringLiteral("DSN=Orders;UID=sa;PWD=****;DATABASE=d"));
    // The edit changes the user and leaves the mask alone. restoreSecrets must then put the real
    // password back from the unedited string, giving the real string with the same edit applied.
    const QString edited = QString(shown).replace(QStringLiteral("UID=sa"), QStringLiteral("UID=admin"));
    QCOMPARE(kestrova::restoreSecrets(edited, real),
             QString(real).replace(QStringLiteral("UID=sa"), QStringLiteral("UID=admin")));
}

// QTEST_MAIN creates a QApplication, which the widget-Ui tests need to show real boxes and
// dialogs.
QTEST_MAIN(tst_services)
#include "tst_services.moc"
