/*
 * Tests the edit-pattern editor frmUpdateEditPatterns and its part chooser frmEPSelection, which
 * communicate through module globals. gEditPatternCaller decides which part buttons are enabled
 * and which global OK writes to. gEditPattern and gVSEditPattern carry the code string in and out,
 * gEditPatternPart tells the chooser which part to list, and gEditPatternCode returns its pick. A
 * chooser opened by the editor is answered by a handler queued on the scripted UI before the click
 * that opens it. Patterns are groups of a letter and three digits, such as Y001, which the editor
 * shows as YYYY.
 */
#include "platform/ScriptedUi.h"
#include "shell/frmEPSelection.h"
#include "shell/frmUpdateEditPatterns.h"
#include "shell/modKestrova.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace kestrova;
namespace mk = kestrova::modKestrova;

namespace
{

//! What the chooser showed while a scripted handler drove it.
struct ChooserSeen {
    // Title and part are captured while the chooser is open, because the chooser is gone once the
    // click returns.
    QString title;
    QString part;
    QStringList entries;
    // Defaults to true so that a handler which never ran cannot pass a check expecting Select to
    // be disabled at load.
    bool selectEnabledAtLoad = true;
    // Defaults to false for the same reason: only a handler that really clicked an entry can set
    // it to true.
    bool selectEnabledAfterClick = false;
};

// Calls qFatal instead of returning null, so a renamed button stops the whole run at once rather
// than crashing later.
QPushButton *button(QWidget &form, const char *name)
{
    auto *b = form.findChild<QPushButton *>(QString::fromLatin1(name));
    if (b == nullptr) {
        qFatal("no button %s", name);
    }
    return b;
}

QListWidget *list(QWidget &form)
{
    return form.findChild<QListWidget *>(QStringLiteral("lstEditPatt"));
}

// Clicks the centre of the item's visual rectangle in viewport coordinates, which selects it the
// way a user would.
void clickEntry(QListWidget *listWidget, int row)
{
    QListWidgetItem *item = listWidget->item(row);
    QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, listWidget->visualItemRect(item).center());
}

//! Scripts the next chooser: records what it shows, then clicks the entry at row and Select,
//! or Cancel when row is -1.
void chooseInNextChooser(ScriptedUi &ui, int row, ChooserSeen *seen = nullptr)
{
    // The handler runs when the next dialog opens and returns that dialog's result after the
    // scripted click.
    ui.dialog([row, seen](QDialog &dialog) {
        QListWidget *entries = list(dialog);
        if (seen != nullptr) {
            seen->title = dialog.windowTitle();
            seen->part = mk::gEditPatternPart;
            seen->selectEnabledAtLoad = button(dialog, "cmdSelect")->isEnabled();
            for (int i = 0; i < entries->count(); ++i) {
                seen->entries.append(entries->item(i)->text());
            }
        }
        if (row < 0) {
            QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
        } else {
            // Select stays disabled until an entry is selected, so the entry is clicked before
            // Select.
            clickEntry(entries, row);
            if (seen != nullptr) {
                seen->selectEnabledAfterClick = button(dialog, "cmdSelect")->isEnabled();
            }
            QTest::mouseClick(button(dialog, "cmdSelect"), Qt::LeftButton);
        }
        return dialog.result();
    });
}

QString shownText(QWidget &form)
{
    return form.findChild<QLineEdit *>(QStringLiteral("txtUEditPatterns"))->text();
}

// Holds all nine known caller words plus one unknown word, so every branch gets a Cancel row and
// an Escape row.
const QStringList AllCallers{"cmdITFDate",      "cmdITFTime",     "cmdITFTstamp",    "cmdOTFDate",
                             "cmdOTFTime",      "cmdOTFTstamp",   "cmdVSDateEdPatD", "cmdVSDateEdPatT",
                             "cmdVSDateEdPatP", "someOtherCaller"};

} // namespace

class tst_EditPatternDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editorPerCallerWord_data();
    void editorPerCallerWord();
    void cancelHandsNothingBack_data();
    void cancelHandsNothingBack();
    void monthAndDay_data();
    void monthAndDay();
    void yearAndSeparatorChoosers_data();
    void yearAndSeparatorChoosers();
    void cancelInTheChooserAddsNothing();
    void timeParts();
    void deleteLast_data();
    void deleteLast();
    void viewExample_data();
    void viewExample();
    void chooserDoubleClickSelects();
    void chooserWithNoEntrySetsNoCode();

private:
    std::unique_ptr<ScriptedUiScope> m_ui;
    // Valid only between init and cleanup, while m_ui holds a scope.
    ScriptedUi &ui() { return **m_ui; }
};

void tst_EditPatternDialogs::init()
{
    mk::ResetSharedState();
    m_ui = std::make_unique<ScriptedUiScope>();
}

void tst_EditPatternDialogs::cleanup()
{
    m_ui.reset();
    mk::ResetSharedState();
}

// Maps each caller word to the part buttons it enables, the example caption, and whether OK writes
// gVSEditPattern instead of gEditPattern. An unknown word behaves like a timestamp caller.
void tst_EditPatternDialogs::editorPerCallerWord_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("dateParts");
    QTest::addColumn<bool>("timeParts");
    QTest::addColumn<QString>("exampleCaption");
    QTest::addColumn<bool>("valueSource");
    const QString date = QStringLiteral("View Date");
    const QString time = QStringLiteral("View Time");
    const QString stamp = QStringLiteral("View Timestamp");
    QTest::newRow("cmdITFDate") << "cmdITFDate" << true << false << date << false;
    QTest::newRow("cmdITFTime") << "cmdITFTime" << false << true << time << false;
    QTest::newRow("cmdITFTstamp") << "cmdITFTstamp" << true << true << stamp << false;
    QTest::newRow("cmdOTFDate") << "cmdOTFDate" << true << false << date << false;
    QTest::newRow("cmdOTFTime") << "cmdOTFTime" << false << true << time << false;
    QTest::newRow("cmdOTFTstamp") << "cmdOTFTstamp" << true << true << stamp << false;
    QTest::newRow("cmdVSDateEdPatD") << "cmdVSDateEdPatD" << true << false << date << true;
    QTest::newRow("cmdVSDateEdPatT") << "cmdVSDateEdPatT" << false << true << time << true;
    QTest::newRow("cmdVSDateEdPatP") << "cmdVSDateEdPatP" << true << true << stamp << true;
    QTest::newRow("any other word") << "someOtherCaller" << true << true << stamp << false;
}

void tst_EditPatternDialogs::editorPerCallerWord()
{
    QFETCH(QString, caller);
    QFETCH(bool, dateParts);
    QFETCH(bool, timeParts);
    QFETCH(QString, exampleCaption);
    QFETCH(bool, valueSource);
    mk::gEditPatternCaller = caller;
    // Y001C002 is shown as "YYYY-", so C002 displays as "-".
    mk::gEditPattern = QStringLiteral("Y001C002");
    mk::gVSEditPattern = QStringLiteral("untouched");

    frmUpdateEditPatterns form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Update Edit Pattern"));
    QCOMPARE(shownText(form), QStringLiteral("YYYY-"));
    for (const char *name : {"cmdYear", "cmdMonth", "cmdDay"}) {
        QCOMPARE(button(form, name)->isEnabled(), dateParts);
    }
    for (const char *name : {"cmdHour", "cmdMinute", "cmdSecond", "cmdMicrosecond"}) {
        QCOMPARE(button(form, name)->isEnabled(), timeParts);
    }
    for (const char *name : {"cmdSeparator", "cmdDeleteLast", "cmdViewExample", "cmdUEPOk", "cmdUEPCancel"}) {
        QVERIFY(button(form, name)->isEnabled());
    }
    QCOMPARE(button(form, "cmdViewExample")->text(), exampleCaption);

    // Row 8 of the separator list is ":", code C009. It is appended in the editor only, so
    // gEditPattern stays unchanged until OK.
    chooseInNextChooser(ui(), 8); // ":"
    QTest::mouseClick(button(form, "cmdSeparator"), Qt::LeftButton);
    QCOMPARE(shownText(form), QStringLiteral("YYYY-:"));
    QCOMPARE(mk::gEditPattern, QStringLiteral("Y001C002"));

    QTest::mouseClick(button(form, "cmdUEPOk"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    // OK overwrites the caller word with cmdUEPOk. Cancel and Escape both overwrite it with
    // cmdUEPCancel.
    QCOMPARE(mk::gEditPatternCaller, QStringLiteral("cmdUEPOk"));
    if (valueSource) {
        QCOMPARE(mk::gVSEditPattern, QStringLiteral("Y001C002C009"));
        QCOMPARE(mk::gEditPattern, QStringLiteral("Y001C002"));
    } else {
        QCOMPARE(mk::gEditPattern, QStringLiteral("Y001C002C009"));
        QCOMPARE(mk::gVSEditPattern, QStringLiteral("untouched"));
    }
    QVERIFY(ui().messages.isEmpty());
}

void tst_EditPatternDialogs::cancelHandsNothingBack_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("escape");
    for (const QString &caller : AllCallers) {
        QTest::addRow("%s, Cancel", qPrintable(caller)) << caller << false;
        QTest::addRow("%s, Escape", qPrintable(caller)) << caller << true;
    }
}

void tst_EditPatternDialogs::cancelHandsNothingBack()
{
    QFETCH(QString, caller);
    QFETCH(bool, escape);
    mk::gEditPatternCaller = caller;
    mk::gEditPattern = QStringLiteral("Y001");
    mk::gVSEditPattern = QStringLiteral("D001");

    frmUpdateEditPatterns form;
    form.show();
    // Adds C002 and then deletes twice, leaving the working pattern empty, so the test can show
    // that Cancel does not hand back this edited state.
    chooseInNextChooser(ui(), 1); // "-"
    QTest::mouseClick(button(form, "cmdSeparator"), Qt::LeftButton);
    QTest::mouseClick(button(form, "cmdDeleteLast"), Qt::LeftButton);
    QTest::mouseClick(button(form, "cmdDeleteLast"), Qt::LeftButton);
    if (escape) {
        QTest::keyClick(&form, Qt::Key_Escape);
    } else {
        QTest::mouseClick(button(form, "cmdUEPCancel"), Qt::LeftButton);
    }
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(mk::gEditPatternCaller, QStringLiteral("cmdUEPCancel"));
    QCOMPARE(mk::gEditPattern, QStringLiteral("Y001"));
    QCOMPARE(mk::gVSEditPattern, QStringLiteral("D001"));
}

// Only the output-format callers open a chooser offering numeric or named month and day forms. All
// others append M001 and D001 directly.
void tst_EditPatternDialogs::monthAndDay_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("namesOffered");
    QTest::newRow("cmdOTFDate") << "cmdOTFDate" << true;
    QTest::newRow("cmdOTFTstamp") << "cmdOTFTstamp" << true;
    QTest::newRow("cmdITFDate") << "cmdITFDate" << false;
    QTest::newRow("cmdITFTstamp") << "cmdITFTstamp" << false;
    QTest::newRow("cmdVSDateEdPatD") << "cmdVSDateEdPatD" << false;
    QTest::newRow("cmdVSDateEdPatP") << "cmdVSDateEdPatP" << false;
    QTest::newRow("any other word") << "someOtherCaller" << false;
}

void tst_EditPatternDialogs::monthAndDay()
{
    QFETCH(QString, caller);
    QFETCH(bool, namesOffered);
    mk::gEditPatternCaller = caller;
    frmUpdateEditPatterns form;
    form.show();

    ChooserSeen month;
    ChooserSeen day;
    if (namesOffered) {
        // Handlers are queued in click order, month first and then day. Row 1 picks MMM and DDD,
        // giving M002 and D002.
        chooseInNextChooser(ui(), 1, &month);
        chooseInNextChooser(ui(), 1, &day);
    }
    QTest::mouseClick(button(form, "cmdMonth"), Qt::LeftButton);
    QTest::mouseClick(button(form, "cmdDay"), Qt::LeftButton);
    QTest::mouseClick(button(form, "cmdUEPOk"), Qt::LeftButton);
    // Callers whose word starts with cmdVS receive the result in gVSEditPattern.
    const QString handedBack = caller.startsWith(u"cmdVS") ? mk::gVSEditPattern : mk::gEditPattern;
    if (namesOffered) {
        QCOMPARE(ui().dialogsShown, (QStringList{"frmEPSelection", "frmEPSelection"}));
        QCOMPARE(month.part, QStringLiteral("cmdMonth"));
        QCOMPARE(month.entries, (QStringList{"MM", "MMM"}));
        QCOMPARE(day.part, QStringLiteral("cmdDay"));
        QCOMPARE(day.entries, (QStringList{"DD", "DDD"}));
        QCOMPARE(handedBack, QStringLiteral("M002D002"));
    } else {
        QVERIFY(ui().dialogsShown.isEmpty());
        QCOMPARE(handedBack, QStringLiteral("M001D001"));
    }
}

// Builds two year rows and one row per separator. Separator i sits at chooser row i with code
// C00(i+1), so ":" at row 8 gives C009.
void tst_EditPatternDialogs::yearAndSeparatorChoosers_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("display");
    const QStringList separators{"/", "-", ".", ",", ";", " ", "_", "\\", ":"};
    QTest::newRow("YYYY") << "cmdYear" << 0 << "cmdYear" << QStringList{"YYYY", "YY"} << "Y001"
                          << "YYYY";
    QTest::newRow("YY") << "cmdYear" << 1 << "cmdYear" << QStringList{"YYYY", "YY"} << "Y002"
                        << "YY";
    for (int i = 0; i < separators.size(); ++i) {
        QTest::addRow("separator %d", i + 1) << "cmdSeparator" << i << "cmdSeparator" << separators
                                             << QStringLiteral("C00%1").arg(i + 1) << separators[i];
    }
}

void tst_EditPatternDialogs::yearAndSeparatorChoosers()
{
    QFETCH(QString, buttonName);
    QFETCH(int, row);
    QFETCH(QString, code);
    QFETCH(QString, display);
    mk::gEditPatternCaller = QStringLiteral("cmdITFTstamp");
    // Preset so the check proves the chooser overwrote it with the chosen code.
    mk::gEditPatternCode = QStringLiteral("stale");
    frmUpdateEditPatterns form;
    form.show();

    ChooserSeen seen;
    chooseInNextChooser(ui(), row, &seen);
    QTest::mouseClick(button(form, buttonName.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(seen.title, QStringLiteral("Edit patterns"));
    QTEST(seen.part, "part");
    QTEST(seen.entries, "entries");
    // Select starts disabled and becomes enabled after an entry is clicked.
    QVERIFY(!seen.selectEnabledAtLoad);
    QVERIFY(seen.selectEnabledAfterClick);
    QCOMPARE(mk::gEditPatternCode, code);
    // The editor starts with no pattern, so the field shows only the chosen part's display text.
    QCOMPARE(shownText(form), display);

    QTest::mouseClick(button(form, "cmdUEPOk"), Qt::LeftButton);
    QCOMPARE(mk::gEditPattern, code);
}

void tst_EditPatternDialogs::cancelInTheChooserAddsNothing()
{
    mk::gEditPatternCaller = QStringLiteral("cmdOTFTstamp");
    mk::gEditPattern = QStringLiteral("Y001");
    frmUpdateEditPatterns form;
    form.show();
    // The cmdOTFTstamp caller makes month and day open choosers too, so all four buttons show a
    // chooser. Each Cancel clears gEditPatternCode to empty.
    for (const char *name : {"cmdYear", "cmdMonth", "cmdDay", "cmdSeparator"}) {
        mk::gEditPatternCode = QStringLiteral("stale");
        chooseInNextChooser(ui(), -1);
        QTest::mouseClick(button(form, name), Qt::LeftButton);
        QCOMPARE(mk::gEditPatternCode, QString());
    }
    QCOMPARE(ui().dialogsShown.size(), 4);
    // None of the four cancelled choosers appended anything, so the field still shows only the
    // starting Y001.
    QCOMPARE(shownText(form), QStringLiteral("YYYY"));
    QTest::mouseClick(button(form, "cmdUEPOk"), Qt::LeftButton);
    QCOMPARE(mk::gEditPattern, QStringLiteral("Y001"));
}

void tst_EditPatternDialogs::timeParts()
{
    mk::gEditPatternCaller = QStringLiteral("cmdOTFTime");
    frmUpdateEditPatterns form;
    form.show();
    // Time parts never open a chooser. Each click appends a fixed code: HH for H001, MI for I001,
    // SS for S001 and NNNNNN for N001.
    for (const char *name : {"cmdHour", "cmdMinute", "cmdSecond", "cmdMicrosecond"}) {
        QTest::mouseClick(button(form, name), Qt::LeftButton);
    }
    QCOMPARE(shownText(form), QStringLiteral("HHMISSNNNNNN"));
    QVERIFY(ui().dialogsShown.isEmpty());
    QTest::mouseClick(button(form, "cmdUEPOk"), Qt::LeftButton);
    QCOMPARE(mk::gEditPattern, QStringLiteral("H001I001S001N001"));
}

// Delete Last drops the trailing four-character code. An incomplete trailing group goes with the
// last full code, so "Y001C002X" becomes "Y001", and anything shorter than one code becomes empty.
void tst_EditPatternDialogs::deleteLast_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("left");
    QTest::newRow("last code") << "Y001C002M001"
                               << "Y001C002";
    QTest::newRow("only code") << "Y001"
                               << "";
    QTest::newRow("empty pattern") << ""
                                   << "";
    QTest::newRow("incomplete group goes with the last code") << "Y001C002X"
                                                              << "Y001";
    QTest::newRow("shorter than a code") << "Y0"
                                         << "";
}

void tst_EditPatternDialogs::deleteLast()
{
    QFETCH(QString, pattern);
    QFETCH(QString, left);
    mk::gEditPatternCaller = QStringLiteral("cmdITFDate");
    mk::gEditPattern = pattern;
    frmUpdateEditPatterns form;
    form.show();
    QTest::mouseClick(button(form, "cmdDeleteLast"), Qt::LeftButton);
    QTest::mouseClick(button(form, "cmdUEPOk"), Qt::LeftButton);
    QCOMPARE(mk::gEditPattern, left);
}

void tst_EditPatternDialogs::viewExample_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("message");
    // In these rows C002 shows as "-", C009 as ":" and C003 as ".", and the microseconds part
    // shows as six zeros.
    QTest::newRow("date") << "cmdVSDateEdPatD"
                          << "Y001C002M001C002D001"
                          << R"(System date = '\d{4}-\d\d-\d\d')";
    QTest::newRow("time") << "cmdOTFTime"
                          << "H001C009I001C009S001"
                          << R"(System time = '\d\d:\d\d:\d\d')";
    QTest::newRow("timestamp") << "cmdITFTstamp"
                               << "Y001C002M001C002D001C002H001C003I001C003S001C003N001"
                               << R"(System timestamp = '\d{4}-\d\d-\d\d-\d\d\.\d\d\.\d\d\.000000')";
    QTest::newRow("empty pattern") << "cmdITFDate"
                                   << ""
                                   << "System date = ''";
}

void tst_EditPatternDialogs::viewExample()
{
    QFETCH(QString, caller);
    QFETCH(QString, pattern);
    QFETCH(QString, message);
    mk::gEditPatternCaller = caller;
    mk::gEditPattern = pattern;
    frmUpdateEditPatterns form;
    form.show();
    QTest::mouseClick(button(form, "cmdViewExample"), Qt::LeftButton);
    QCOMPARE(ui().messages.size(), 1);
    const auto &shown = ui().lastMessage();
    // anchoredPattern makes the whole message text match, not just a part of it.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(message)).match(shown.text).hasMatch(),
             qPrintable(shown.text));
    QCOMPARE(shown.buttons, MsgButtons::OK);
    QCOMPARE(shown.icon, MsgIcon::None);
    QCOMPARE(shown.title, QStringLiteral("Kestrova"));
    // Showing the example leaves the editor open.
    QVERIFY(form.isVisible());
}

void tst_EditPatternDialogs::chooserDoubleClickSelects()
{
    // The chooser is built directly, without the editor. For cmdDay, row 1 is DDD, which gives
    // D002.
    mk::gEditPatternPart = QStringLiteral("cmdDay");
    frmEPSelection chooser;
    chooser.show();
    QListWidget *entries = list(chooser);
    const QPoint centre = entries->visualItemRect(entries->item(1)).center();
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(mk::gEditPatternCode, QStringLiteral("D002"));
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QVERIFY(!chooser.isVisible());
}

void tst_EditPatternDialogs::chooserWithNoEntrySetsNoCode()
{
    mk::gEditPatternPart = QStringLiteral("cmdMonth");
    frmEPSelection chooser;
    chooser.show();
    // Selecting with no entry chosen hands back an empty code and still closes the chooser.
    chooser.SelectEditPattern();
    QCOMPARE(mk::gEditPatternCode, QString());
    QVERIFY(!chooser.isVisible());

    // cmdHour has no chooser entries, so the list is empty even without showing the dialog.
    mk::gEditPatternPart = QStringLiteral("cmdHour");
    frmEPSelection unknownPart;
    QCOMPARE(list(unknownPart)->count(), 0);
}

QTEST_MAIN(tst_EditPatternDialogs)
#include "tst_editpatterndialogs.moc"
