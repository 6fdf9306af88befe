/*
 * Drives the conversion code dialog, frmCNVMaintenance, as a user would, and checks what reaches
 * the values database afterwards. The form shows two grids: grdCNV holds the codes, and grdCCV
 * holds the pairs of the current code, with a caption above them. Each test gets a fresh
 * ValueListFixture, with Countries (pairs NL and BE) and Units (one pair, named by a value
 * source), so every test starts from 2 codes and 3 pairs. GridDriver reaches cells by header
 * caption. Messages, queued answers and modal dialogs all pass through the fixture's ScriptedUi,
 * so the tests compare exact message texts.
 */
#include "Controls.h"
#include "ValueListSupport.h"

#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "valuesources/frmCNVMaintenance.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

class tst_ConversionCodes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridEditsLeaveTheValuesDatabaseAsTheyShould_data();
    void gridEditsLeaveTheValuesDatabaseAsTheyShould();
    void thePairGridFollowsTheCodeRow();
    void theFirstCodeOfAnEmptyTableGetsIdOne();
    void selectModeReturnsTheChosenCode_data();
    void selectModeReturnsTheChosenCode();
    void conversionCodesCommandOpensTheDialogFromTheMainWindow();
    void aCellTypedIsStoredHoweverTheWindowCloses_data();
    void aCellTypedIsStoredHoweverTheWindowCloses();

private:
    std::unique_ptr<ValueListFixture> m_fx;
};

// QtTest calls init before each test function and before each data row, so every row starts from
// the same two codes and three pairs. If the fixture could not be built, the QVERIFY stops the
// test before any dialog opens.
void tst_ConversionCodes::init()
{
    m_fx = std::make_unique<ValueListFixture>();
    QVERIFY(m_fx->isValid());
}

// frmMain::unload runs first, so a main window loaded by a test is gone before the fixture, and
// with it the open repository scope, is destroyed.
void tst_ConversionCodes::cleanup()
{
    frmMain::unload();
    m_fx.reset();
}

// Each row gives an action name, the Conversion Code and Conversion Code Value counts afterwards,
// a scalar query with its expected text, and the messages shown, in order. For example, from 2
// codes and 3 pairs, adding a pair expects 2 and 4.
void tst_ConversionCodes::gridEditsLeaveTheValuesDatabaseAsTheyShould_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("codes");
    QTest::addColumn<qint64>("pairs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    // The new code's expected Id is 3, one past the fixture's highest Id, 2.
    QTest::newRow("add a code") << u"add code"_s << 3LL << 3LL
                                << u"SELECT [Id] FROM [Conversion Code] WHERE [Name] = 'Colours'"_s << u"3"_s
                                << QStringList();
    QTest::newRow("rename a code") << u"rename code"_s << 2LL << 3LL
                                   << u"SELECT [Name] FROM [Conversion Code] WHERE [Id] = 1"_s << u"Lands"_s
                                   << QStringList();
    // Countries already has pair Ids 1 and 2, so the pair for DE is expected as Id 3 under FK CNV
    // Id 1, read back as "3/1/Germany".
    QTest::newRow("add a pair") << u"add pair"_s << 2LL << 4LL
                                << u"SELECT [Id] || '/' || [FK CNV Id] || '/' || [Value] FROM [Conversion Code Value] "
                                   "WHERE [Code] = 'DE'"_s
                                << u"3/1/Germany"_s << QStringList();
    // Only 'NL' is stored, yet 'nl' is refused, so the duplicate check is expected to ignore case.
    // COLLATE BINARY then counts only a lowercase row. The pair count stays 3 because the action
    // deletes the row it began.
    QTest::newRow("a code once within its conversion code")
        << u"add pair nl"_s << 2LL << 3LL
        << u"SELECT COUNT(*) FROM [Conversion Code Value] WHERE [Code] = 'nl' COLLATE BINARY"_s << u"0"_s
        << QStringList{u"The code 'nl' is already converted by this Conversion Code."_s};
    // 'kg' already belongs to Units. The same code is allowed under Countries, so two 'kg' rows
    // and 4 pairs are expected.
    QTest::newRow("the same code in another conversion code")
        << u"add pair kg to Countries"_s << 2LL << 4LL
        << u"SELECT COUNT(*) FROM [Conversion Code Value] WHERE [Code] = 'kg'"_s << u"2"_s << QStringList();
    // Countries is not named by the value source, so answering Yes deletes it with both of its
    // pairs, leaving 1 code and 1 pair.
    QTest::newRow("delete an unused code, Yes")
        << u"delete Countries yes"_s << 1LL << 1LL
        << u"SELECT COUNT(*) FROM [Conversion Code Value] WHERE [FK CNV Id] = 1"_s << u"0"_s
        << QStringList{u"Do you want to delete the Conversion Code Countries?"_s};
    QTest::newRow("delete an unused code, No")
        << u"delete Countries no"_s << 2LL << 3LL
        << u"SELECT COUNT(*) FROM [Conversion Code Value] WHERE [FK CNV Id] = 1"_s << u"2"_s
        << QStringList{u"Do you want to delete the Conversion Code Countries?"_s};
    // Units is the FK CNV Id of the fixture's value source, so the delete is refused with this
    // message alone; no question is asked first.
    QTest::newRow("delete a code in use")
        << u"delete Units"_s << 2LL << 3LL << u"SELECT COUNT(*) FROM [Conversion Code] WHERE [Id] = 2"_s << u"1"_s
        << QStringList{
               u"Unable to delete the Conversion Code Units\r\rIt has been selected for use in data generation."_s};
    // Deleting a pair asks nothing: no message is expected and 2 pairs remain.
    QTest::newRow("delete a pair") << u"delete BE"_s << 2LL << 2LL
                                   << u"SELECT COUNT(*) FROM [Conversion Code Value] WHERE [Code] = 'BE'"_s << u"0"_s
                                   << QStringList();
}

void tst_ConversionCodes::gridEditsLeaveTheValuesDatabaseAsTheyShould()
{
    QFETCH(QString, action);
    QFETCH(qint64, codes);
    QFETCH(qint64, pairs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);

    // The scripted UI records every message that the form shows during the action, for the
    // comparison at the end.
    ScriptedUi &ui = m_fx->ui();
    frmCNVMaintenance form;
    form.show();
    GridDriver cnv(form, u"grdCNV"_s);
    GridDriver ccv(form, u"grdCCV"_s);
    // Captions must match the grid headers exactly, because GridDriver finds columns by header
    // text and returns -1 when none matches.
    const QString codeCaption = u"Code read in from alternate data source"_s;
    const QString valueCaption = u"Convert Code to this Value"_s;

    if (action == u"add code"_s) {
        // Typing on the new-row line begins a code. Moving to row 0 leaves that row, and the test
        // expects the row to be written then.
        QVERIFY(cnv.type(cnv.newRowLine(), u"Name"_s, u"Colours"_s));
        cnv.go(0);
    } else if (action == u"rename code"_s) {
        QVERIFY(cnv.type(cnv.row(u"Name"_s, u"Countries"_s), u"Name"_s, u"Lands"_s));
        // Moving to another row is what is expected to write the renamed Countries row.
        cnv.go(cnv.row(u"Name"_s, u"Units"_s));
    } else if (action == u"add pair"_s || action == u"add pair nl"_s) {
        // Both cases type the value first. That begins the row, so newRowLine() - 1 is that row.
        // For 'nl', setData on the code cell must fail; for 'DE' it must succeed.
        const bool duplicate = action.endsWith(u"nl"_s);
        QVERIFY(ccv.type(ccv.newRowLine(), valueCaption, duplicate ? u"again"_s : u"Germany"_s));
        QCOMPARE(ccv.type(ccv.newRowLine() - 1, codeCaption, duplicate ? u"nl"_s : u"DE"_s), !duplicate);
        ccv.go(0);
        if (duplicate) {
            // Without a code the pair is still written: only a duplicate is refused.
            QCOMPARE(ValueListFixture::count(u"Conversion Code Value"_s, u"[Value] = 'again'"_s), 1);
            // Removing the 'again' row brings the pair count back to the 3 that this data row
            // expects.
            ccv.pressDelete(ccv.row(valueCaption, u"again"_s));
        }
    } else if (action == u"add pair kg to Countries"_s) {
        QVERIFY(ccv.type(ccv.newRowLine(), codeCaption, u"kg"_s));
        ccv.go(0);
    } else if (action.startsWith(u"delete Countries"_s)) {
        // The queued answer settles the confirmation question that the Delete key raises for
        // Countries.
        ui.answer(action.endsWith(u"yes"_s) ? MsgAnswer::Yes : MsgAnswer::No);
        cnv.pressDelete(cnv.row(u"Name"_s, u"Countries"_s));
    } else if (action == u"delete Units"_s) {
        // No answer is queued, because the in-use refusal is expected instead of a question.
        cnv.pressDelete(cnv.row(u"Name"_s, u"Units"_s));
    } else if (action == u"delete BE"_s) {
        ccv.pressDelete(ccv.row(codeCaption, u"BE"_s));
    } else {
        QFAIL("unknown action");
    }

    // Only the texts are compared, in the order shown; icons and buttons are not checked here.
    QStringList shown;
    for (const ScriptedUi::Message &m : ui.messages) {
        shown << m.text;
    }
    QCOMPARE(shown, messages);
    QCOMPARE(ValueListFixture::count(u"Conversion Code"_s), codes);
    QCOMPARE(ValueListFixture::count(u"Conversion Code Value"_s), pairs);
    // toString turns counts, Ids and joined text alike into text, to compare with the expected
    // column.
    QCOMPARE(ValueListFixture::value(check).toString(), expected);
}

void tst_ConversionCodes::thePairGridFollowsTheCodeRow()
{
    // With no select mode set, the form opens in maintenance mode on its first code.
    frmCNVMaintenance form;
    form.show();
    QCOMPARE(form.windowTitle(), u"Conversion Code Maintenance"_s);
    // Cancel is disabled in maintenance mode; the select mode test below relies on it.
    QVERIFY(!form.findChild<QPushButton *>(u"cmdCancel"_s)->isEnabled());
    GridDriver cnv(form, u"grdCNV"_s);
    GridDriver ccv(form, u"grdCCV"_s);
    auto *caption = form.findChild<QLabel *>(u"lblCCVCaption"_s);
    // Codes are listed by name. The pairs of the current code, Countries, come before any row is
    // moved to.
    QCOMPARE(cnv.texts(u"Name"_s), (QStringList{u"Countries"_s, u"Units"_s}));
    QCOMPARE(caption->text(), u"Codes and Values for Conversion Code: Countries"_s);
    // In the order of the codes.
    QCOMPARE(ccv.texts(u"Code read in from alternate data source"_s), (QStringList{u"BE"_s, u"NL"_s}));
    // The new-row line has no code yet, so the caption ends empty and the pair grid is disabled.
    cnv.go(cnv.newRowLine());
    QCOMPARE(caption->text(), u"Codes and Values for Conversion Code: "_s);
    QVERIFY(!ccv.view->isEnabled());
    // A new code's name, and a changed one, head its pairs as soon as it is typed.
    const int fresh = cnv.newRowLine();
    QVERIFY(cnv.type(fresh, u"Name"_s, u"Regions"_s));
    QCOMPARE(caption->text(), u"Codes and Values for Conversion Code: Regions"_s);
    QVERIFY(cnv.type(fresh, u"Name"_s, u"Areas"_s));
    QCOMPARE(caption->text(), u"Codes and Values for Conversion Code: Areas"_s);
}

void tst_ConversionCodes::theFirstCodeOfAnEmptyTableGetsIdOne()
{
    {
        // The delete runs in its own ValuesScope, which ends before the form opens. Pairs are
        // removed before codes.
        ValuesScope values;
        values.db().execute(u"DELETE FROM [Conversion Code Value]"_s);
        values.db().execute(u"DELETE FROM [Conversion Code]"_s);
    }
    frmCNVMaintenance form;
    form.show();
    GridDriver cnv(form, u"grdCNV"_s);
    GridDriver ccv(form, u"grdCCV"_s);
    // With both tables empty, only the new-row line shows, so rowCount is 1 while dataRowCount
    // would be 0.
    QCOMPARE(cnv.model->rowCount(), 1);
    QVERIFY(cnv.type(0, u"Name"_s, u"First"_s));
    // Typing a name alone gives the new code what it needs for its pairs, so the pair grid becomes
    // enabled.
    QVERIFY(ccv.view->isEnabled());
    QVERIFY(ccv.type(0, u"Code read in from alternate data source"_s, u"A"_s));
    // Row 1 is the pair grid's new-row line once row 0 holds 'A'.
    QVERIFY(ccv.type(1, u"Code read in from alternate data source"_s, u"B"_s));
    // Close writes the rows still pending. GROUP_CONCAT joins Id, Code and FK CNV Id per pair, so
    // "1A1,2B1" means Ids 1 and 2 for code 1.
    click(form, u"cmdClose"_s);
    QCOMPARE(ValueListFixture::value(u"SELECT GROUP_CONCAT([Id] || [Code] || [FK CNV Id], ',') FROM "
                                     "[Conversion Code Value]"_s)
                 .toString(),
             u"1A1,2B1"_s);
    QCOMPARE(ValueListFixture::value(u"SELECT [Id] FROM [Conversion Code] WHERE [Name] = 'First'"_s).toInt(), 1);
}

// preselect goes into gCNVId before the form opens, and id is gCNVId after the button is pressed.
// Cancel leaves 0.
void tst_ConversionCodes::selectModeReturnsTheChosenCode_data()
{
    QTest::addColumn<long>("preselect");
    QTest::addColumn<QString>("button");
    QTest::addColumn<long>("id");
    QTest::newRow("select the preselected") << 2L << u"cmdClose"_s << 2L;
    QTest::newRow("select through the picture") << 1L << u"picClose"_s << 1L;
    QTest::newRow("cancel") << 2L << u"cmdCancel"_s << 0L;
}

void tst_ConversionCodes::selectModeReturnsTheChosenCode()
{
    QFETCH(long, preselect);
    QFETCH(QString, button);
    QFETCH(long, id);
    // Select mode titles the form with the table name uppercased and the column name lowercased:
    // "Orders" and "COUNTRY" become "ORDERS country".
    gCNVMode = u"Select"_s;
    gCNVId = preselect;
    gTABName = u"Orders"_s;
    gCOLName = u"COUNTRY"_s;
    frmCNVMaintenance form;
    form.show();
    QCOMPARE(form.windowTitle(), u"Select a Conversion Code for: ORDERS country"_s);
    // The Close button is relabelled Select; the ampersand makes S its mnemonic.
    QCOMPARE(form.findChild<QPushButton *>(u"cmdClose"_s)->text(), u"     &Select"_s);
    // picClose is expected to choose the code just as cmdClose does.
    click(form, button);
    QCOMPARE(gCNVId, id);
}

void tst_ConversionCodes::conversionCodesCommandOpensTheDialogFromTheMainWindow()
{
    // The handler given to ui.dialog stands in for the user while the modal dialog is up.
    ScriptedUi &ui = m_fx->ui();
    gCNVMode = u"Select"_s;
    gCNVId = 2;
    frmMain *main = frmMain::load();
    main->show();
    // The handler closes through cmdClose only if the current row is Units, code 2. Otherwise it
    // returns -1 without choosing.
    ui.dialog([](QDialog &dialog) {
        GridDriver cnv(dialog, u"grdCNV"_s);
        // The command keeps the code chosen last.
        if (cnv.text(cnv.view->currentIndex().row(), u"Name"_s) != u"Units"_s) {
            return -1;
        }
        click(dialog, u"cmdClose"_s);
        return dialog.result();
    });
    // The ID_CNVMaint tool of the main window is what opens the dialog.
    main->tool(u"ID_CNVMaint"_s)->trigger();
    QCOMPARE(ui.dialogsShown, QStringList{u"frmCNVMaintenance"_s});
    // After the command, select mode is expected cleared, while the chosen code, 2, stays in
    // gCNVId.
    QCOMPARE(gCNVMode, QString());
    QCOMPARE(gCNVId, 2L);
    QVERIFY(ui.messages.isEmpty());
}

QTEST_MAIN(tst_ConversionCodes)
void tst_ConversionCodes::aCellTypedIsStoredHoweverTheWindowCloses_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("check");

    const QString name = u"SELECT [Name] FROM [Conversion Code] WHERE [Id] = 1"_s;
    const QString value = u"SELECT [Value] FROM [Conversion Code Value] WHERE [Code] = 'BE'"_s;
    // A click on Close takes the focus, which ends the cell's edit; a key or the title bar leave it open.
    for (const QString &closing : {u"click on Close"_s, u"Alt+C"_s, u"title bar"_s}) {
        QTest::addRow("a code's name, %s", qPrintable(closing))
            << u"grdCNV"_s << u"Name"_s << u"Lands"_s << closing << name;
        QTest::addRow("a pair's value, %s", qPrintable(closing))
            << u"grdCCV"_s << u"Convert Code to this Value"_s << u"België"_s << closing << value;
    }
    // Single and double quotes must come back from the database exactly as typed.
    QTest::newRow("quotes") << u"grdCCV"_s << u"Convert Code to this Value"_s << u"'B' \"E\""_s << u"Alt+C"_s << value;
    // One hundred characters are expected to fit the Name column whole.
    QTest::newRow("the longest the column keeps")
        << u"grdCNV"_s << u"Name"_s << QString(100, u'L') << u"title bar"_s << name;
}

void tst_ConversionCodes::aCellTypedIsStoredHoweverTheWindowCloses()
{
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, closing);
    QFETCH(QString, check);

    frmCNVMaintenance form;
    form.show();
    // The window must be active so that the key press and title bar close reach it and focus moves
    // as for a user.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    GridDriver driver(form, grid);
    const int row = grid == u"grdCNV"_s ? driver.row(u"Name"_s, u"Countries"_s)
                                        : driver.row(u"Code read in from alternate data source"_s, u"BE"_s);
    // Row is the Countries code row, or the BE pair; the typed text sits only in the open editor.
    QVERIFY(driver.typeLeavingTheEditorOpen(row, caption, typed));
    // closeWindowBy closes the form by the named route while the editor is still open.
    test::closeWindowBy(form, closing);
    // Storing the pending edit must show no message.
    QVERIFY(m_fx->ui().messages.isEmpty());
    QVERIFY(!form.isVisible());
    QCOMPARE(ValueListFixture::value(check).toString(), typed);
}

#include "tst_conversioncodes.moc"
