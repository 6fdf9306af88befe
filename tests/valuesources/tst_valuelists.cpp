/*
 * Drives the generic value dialog, frmVLEMaintenance, its picker frmVLESelect and the main
 * window's command, and checks the values database after each user action. A category grid,
 * grdCAT, drives a value grid, grdVLE, which shows the current category's values; a type filter
 * and a caption follow the current category. Each test gets a fresh ValueListFixture with Colours,
 * Counts (named by a value source) and Permits, whose value depends on green in Colours. Messages,
 * queued answers and modal dialogs go through the fixture's ScriptedUi. Two tests near the end
 * also open frmCNVMaintenance, so that one check covers all four grids.
 */
#include "Controls.h"
#include "ValueListSupport.h"

#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "valuesources/frmCNVMaintenance.h"
#include "valuesources/frmVLEMaintenance.h"
#include "valuesources/frmVLESelect.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Tail of the refusal for a category that a value source names; the category text comes before it.
const QString InUse = u"\r\rIt has been selected for use in data generation."_s;
const QString NotAnInteger = u"Value must be an integer with no decimal symbols or digit grouping symbols."_s;

// The scripted dialog handlers return the dialog's result, read after their button has closed it.
int dialogResult(QDialog &dialog)
{
    return dialog.result();
}

} // namespace

class tst_ValueLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridEditsLeaveTheValuesDatabaseAsTheyShould_data();
    void gridEditsLeaveTheValuesDatabaseAsTheyShould();
    void theValueGridFollowsTheCategoryRow();
    void theDataTypeIsLockedOnceTheCategoryHasValues();
    void sortValuesRenumbersInTheOrderAsked_data();
    void sortValuesRenumbersInTheOrderAsked();
    void selectModeReturnsTheChosenCategory_data();
    void selectModeReturnsTheChosenCategory();
    void aNameTypedOnTheNewRowLineIsMadeAndSelected();
    void dependsOnSetsAndClearsALinkThroughThePicker();
    void thePickerOnlyReads();
    void theValuesDatabaseIsClosedWithTheDialog();
    void theDataTypeIsPickedFromItsList();
    void escapeAndClosingDropAnUnwrittenValueRow();
    void aNewCategorysValuesAreCheckedAgainstItsTypedType_data();
    void aNewCategorysValuesAreCheckedAgainstItsTypedType();
    void aRefusedFirstValueStaysInItsCellAsTyped();
    void genericValuesCommandOpensTheDialogFromTheMainWindow();
    void aLongValueOpensWholeAndLeftStaysAsItWas_data();
    void aLongValueOpensWholeAndLeftStaysAsItWas();
    void aCellTypedIsStoredHoweverTheWindowCloses_data();
    void aCellTypedIsStoredHoweverTheWindowCloses();
    void aValueBeingTypedIsStoredBeforeTheValuesAreSortedByTheirKey();

private:
    std::unique_ptr<ValueListFixture> m_fx;
};

void tst_ValueLists::init()
{
    m_fx = std::make_unique<ValueListFixture>();
    QVERIFY(m_fx->isValid());
}

void tst_ValueLists::cleanup()
{
    // Unload the main window before the fixture's repository scope goes.
    frmMain::unload();
    m_fx.reset();
}

// Start counts are 3 categories and 6 values. linkCount counts values with a dependency: 1 at the
// start, Permits' 'ok'.
void tst_ValueLists::gridEditsLeaveTheValuesDatabaseAsTheyShould_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("categories");
    QTest::addColumn<qint64>("values");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    const QString linkCount = u"SELECT COUNT(*) FROM [Value] WHERE [FK Depends CAT Id] <> 0"_s;
    // The new category is expected as Id 8, one past the highest, 7. Its data type is C and its
    // type T, so "8CT".
    QTest::newRow("add a category") << u"add category"_s << 4LL << 6LL
                                    << u"SELECT [Id] || [Data Type] || [Type] FROM [Category] WHERE [Name] = 'Sizes'"_s
                                    << u"8CT"_s << QStringList();
    // With the filter on index 2, the new category takes type C instead: "8CC".
    QTest::newRow("add a category under the COOL:Gen filter")
        << u"add permitted"_s << 4LL << 6LL
        << u"SELECT [Id] || [Data Type] || [Type] FROM [Category] WHERE [Name] = 'Sizes'"_s << u"8CC"_s
        << QStringList();
    QTest::newRow("rename a category") << u"rename category"_s << 3LL << 6LL
                                       << u"SELECT [Name] FROM [Category] WHERE [Id] = 1"_s << u"Colors"_s
                                       << QStringList();
    // Yellow is Colours' fourth value, so both Id and Sort Order are 4, read back as "4/4/1".
    QTest::newRow("add a value") << u"add value"_s << 3LL << 7LL
                                 << u"SELECT [Id] || '/' || [Sort Order] || '/' || [FK CAT Id] FROM [Value] WHERE "
                                    "[Value] = 'yellow'"_s
                                 << u"4/4/1"_s << QStringList();
    QTest::newRow("an integer with letters is refused")
        << u"type 12abc"_s << 3LL << 6LL << u"SELECT COUNT(*) FROM [Value] WHERE [Value] LIKE '12%'"_s << u"0"_s
        << QStringList{NotAnInteger};
    // Counts holds Ids 1 and 2, so the accepted '12' gets Id 3.
    QTest::newRow("a whole integer is taken")
        << u"type 12"_s << 3LL << 7LL << u"SELECT [Value] FROM [Value] WHERE [FK CAT Id] = 2 AND [Id] = 3"_s << u"12"_s
        << QStringList();
    // A row with only a sort order is never written, so no value with Sort Order 9 exists.
    QTest::newRow("a value row without a value is not written")
        << u"sort order only"_s << 3LL << 6LL << u"SELECT COUNT(*) FROM [Value] WHERE [Sort Order] = 9"_s << u"0"_s
        << QStringList();
    // Red keeps its sort order of 1 after the letters are refused.
    QTest::newRow("a sort order of letters is refused")
        << u"sort order letters"_s << 3LL << 6LL << u"SELECT [Sort Order] FROM [Value] WHERE [Value] = 'red'"_s
        << u"1"_s << QStringList{u"Value must be numeric."_s};
    // Deleting Colours also removes its three values. Permits' link pointed into Colours, so
    // linkCount drops to 0.
    QTest::newRow("delete an unused category, Yes") << u"delete Colours yes"_s << 2LL << 3LL << linkCount << u"0"_s
                                                    << QStringList{u"Do you want to delete the category Colours?"_s};
    QTest::newRow("delete an unused category, No") << u"delete Colours no"_s << 3LL << 6LL << linkCount << u"1"_s
                                                   << QStringList{u"Do you want to delete the category Colours?"_s};
    QTest::newRow("delete a category in use") << u"delete Counts"_s << 3LL << 6LL << linkCount << u"1"_s
                                              << QStringList{u"Unable to delete the category Counts"_s + InUse};
    // Deleting green, which 'ok' depends on, asks nothing and clears that link, so linkCount goes
    // from 1 to 0.
    QTest::newRow("delete a value others depend on")
        << u"delete green"_s << 3LL << 5LL << linkCount << u"0"_s << QStringList();
    QTest::newRow("delete a value nothing depends on")
        << u"delete red"_s << 3LL << 5LL << linkCount << u"1"_s << QStringList();
}

void tst_ValueLists::gridEditsLeaveTheValuesDatabaseAsTheyShould()
{
    QFETCH(QString, action);
    QFETCH(qint64, categories);
    QFETCH(qint64, values);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);

    ScriptedUi &ui = m_fx->ui();
    frmVLEMaintenance form;
    form.show();
    GridDriver cat(form, u"grdCAT"_s);
    GridDriver vle(form, u"grdVLE"_s);
    // Moving the category grid refills the value grid with that category's values.
    const auto selectCategory = [&cat](const QString &name) { cat.go(cat.row(u"Name"_s, name)); };

    if (action == u"add category"_s || action == u"add permitted"_s) {
        if (action == u"add permitted"_s) {
            // Index 2 of cboType is the filter that shows type C categories, and new categories
            // are made with that type.
            form.findChild<QComboBox *>(u"cboType"_s)->setCurrentIndex(2);
        }
        QVERIFY(cat.type(cat.newRowLine(), u"Name"_s, u"Sizes"_s));
        // Leaving the typed row is what is expected to write it.
        cat.go(0);
    } else if (action == u"rename category"_s) {
        QVERIFY(cat.type(cat.row(u"Name"_s, u"Colours"_s), u"Name"_s, u"Colors"_s));
        cat.go(cat.row(u"Name"_s, u"Counts"_s));
    } else if (action == u"add value"_s) {
        selectCategory(u"Colours"_s);
        QVERIFY(vle.type(vle.newRowLine(), u"Value"_s, u"yellow"_s));
        vle.go(0);
    } else if (action == u"type 12abc"_s || action == u"type 12"_s) {
        selectCategory(u"Counts"_s);
        // mid(5) drops "type ", leaving "12abc" or "12". setData must succeed only for the whole
        // number.
        const bool taken = vle.type(vle.newRowLine(), u"Value"_s, action.mid(5));
        QCOMPARE(taken, action == u"type 12"_s);
        vle.go(0);
    } else if (action == u"sort order only"_s) {
        selectCategory(u"Colours"_s);
        const int line = vle.newRowLine();
        // The sort order is taken by the cell although the row has no value yet.
        QVERIFY(vle.type(line, u"Sort Order"_s, u"9"_s));
        vle.go(0);
        // The row stays, unwritten, and the grid with it.
        QCOMPARE(vle.view->currentIndex().row(), line);
    } else if (action == u"sort order letters"_s) {
        selectCategory(u"Colours"_s);
        // setData returns false for letters, and red keeps sort order 1.
        QVERIFY(!vle.type(vle.row(u"Value"_s, u"red"_s), u"Sort Order"_s, u"first"_s));
        // Moving off red must not write the refused text.
        vle.go(1);
    } else if (action.startsWith(u"delete Colours"_s)) {
        ui.answer(action.endsWith(u"yes"_s) ? MsgAnswer::Yes : MsgAnswer::No);
        // The queued answer settles the delete confirmation for Colours.
        cat.pressDelete(cat.row(u"Name"_s, u"Colours"_s));
    } else if (action == u"delete Counts"_s) {
        // Counts is named by the value source, so the refusal comes without a question.
        cat.pressDelete(cat.row(u"Name"_s, u"Counts"_s));
    } else if (action == u"delete green"_s || action == u"delete red"_s) {
        selectCategory(u"Colours"_s);
        // mid(7) drops "delete ", leaving green or red.
        vle.pressDelete(vle.row(u"Value"_s, action.mid(7)));
    } else {
        QFAIL("unknown action");
    }

    QStringList shown;
    for (const ScriptedUi::Message &m : ui.messages) {
        shown << m.text;
    }
    // The messages shown must match this row's list exactly, in order.
    QCOMPARE(shown, messages);
    QCOMPARE(ValueListFixture::count(u"Category"_s), categories);
    QCOMPARE(ValueListFixture::count(u"Value"_s), values);
    QCOMPARE(ValueListFixture::value(check).toString(), expected);
}

void tst_ValueLists::theValueGridFollowsTheCategoryRow()
{
    frmVLEMaintenance form;
    form.show();
    GridDriver cat(form, u"grdCAT"_s);
    GridDriver vle(form, u"grdVLE"_s);
    auto *caption = form.findChild<QLabel *>(u"lblVLECaption"_s);
    QCOMPARE(form.windowTitle(), u"Generic Value Maintenance"_s);
    // The leading spaces and the mnemonic are part of the label that is compared.
    QCOMPARE(form.findChild<QPushButton *>(u"cmdClose"_s)->text(), u"    &Close"_s);
    QVERIFY(!form.findChild<QPushButton *>(u"cmdCancel"_s)->isEnabled());
    QCOMPARE(cat.texts(u"Name"_s), (QStringList{u"Colours"_s, u"Counts"_s, u"Permits"_s}));
    QCOMPARE(cat.text(1, u"Data Type"_s), u"Integer"_s);
    QCOMPARE(caption->text(), u"Values for Category: Colours"_s);
    QCOMPARE(vle.texts(u"Value"_s), (QStringList{u"red"_s, u"green"_s, u"blue"_s}));

    // Permits' value 'ok' shows its dependency by name, Colours and green, where the row stores
    // Ids 1 and 2.
    cat.go(cat.row(u"Name"_s, u"Permits"_s));
    QCOMPARE(vle.texts(u"Value"_s), QStringList{u"ok"_s});
    QCOMPARE(vle.text(0, u"Depends on Category"_s), u"Colours"_s);
    QCOMPARE(vle.text(0, u"Depends on Value"_s), u"green"_s);

    // The new-row line has no Id yet: no values to show or add.
    cat.go(cat.newRowLine());
    QCOMPARE(caption->text(), u"Values for Category: "_s);
    QVERIFY(!vle.view->isEnabled());
    // The value grid has no rows at all, not even a new-row line.
    QCOMPARE(vle.model->rowCount(), 0);

    // The filter shows one type; a category being typed is written before the list is read again.
    QVERIFY(cat.type(cat.newRowLine(), u"Name"_s, u"Zones"_s));
    form.findChild<QComboBox *>(u"cboType"_s)->setCurrentIndex(2);
    QCOMPARE(ValueListFixture::count(u"Category"_s, u"[Name] = 'Zones' AND [Type] = 'T'"_s), 1);
    // Index 2 shows only the C category, Permits. Index 1 shows the T categories by name, with
    // Zones among them.
    QCOMPARE(cat.texts(u"Name"_s), QStringList{u"Permits"_s});
    form.findChild<QComboBox *>(u"cboType"_s)->setCurrentIndex(1);
    QCOMPARE(cat.texts(u"Name"_s), (QStringList{u"Colours"_s, u"Counts"_s, u"Zones"_s}));
}

// A category that has values cannot change its data type; a new category keeps it editable until
// its first value is stored.
void tst_ValueLists::theDataTypeIsLockedOnceTheCategoryHasValues()
{
    ScriptedUi &ui = m_fx->ui();
    frmVLEMaintenance form;
    form.show();
    GridDriver cat(form, u"grdCAT"_s);
    GridDriver vle(form, u"grdVLE"_s);
    const int dataType = cat.column(u"Data Type"_s);
    // Row 0 is Colours, which has values, so its Data Type cell is read-only.
    QVERIFY(!(cat.model->flags(cat.model->index(0, dataType)) & Qt::ItemIsEditable));

    QVERIFY(cat.type(cat.newRowLine(), u"Name"_s, u"Ages"_s));
    // Typing the name began the row, so it sits just above the new-row line.
    const int ages = cat.newRowLine() - 1;
    QVERIFY(cat.type(ages, u"Data Type"_s, u"Integer"_s));
    cat.go(ages); // the row is written once the user moves into the values
    QVERIFY(cat.model->flags(cat.model->index(ages, dataType)) & Qt::ItemIsEditable);
    QVERIFY(vle.view->isEnabled());
    // The Integer just typed already governs the values: '1,000' is refused with the integer
    // message.
    QVERIFY(!vle.type(vle.newRowLine(), u"Value"_s, u"1,000"_s));
    QCOMPARE(ui.lastMessage().text, NotAnInteger);
    QVERIFY(vle.type(vle.newRowLine(), u"Value"_s, u"40"_s));
    // Moving to the new-row line writes 40 as value Id 1 with Sort Order 1 in category 8, and the
    // category is stored as I.
    vle.go(vle.newRowLine());
    QCOMPARE(ValueListFixture::value(u"SELECT [Data Type] FROM [Category] WHERE [Id] = 8"_s).toString(), u"I"_s);
    QCOMPARE(ValueListFixture::count(u"Value"_s, u"[FK CAT Id] = 8 AND [Id] = 1 AND [Sort Order] = 1"_s), 1);
    QVERIFY(!(cat.model->flags(cat.model->index(cat.view->currentIndex().row(), dataType)) & Qt::ItemIsEditable));
}

// In the question dialog, cmd1 sorts ascending and cmd2 descending; Cancel keeps the current
// order.
void tst_ValueLists::sortValuesRenumbersInTheOrderAsked_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("ascending") << u"cmd1"_s << QStringList{u"blue"_s, u"green"_s, u"red"_s};
    QTest::newRow("descending") << u"cmd2"_s << QStringList{u"red"_s, u"green"_s, u"blue"_s};
    QTest::newRow("cancel") << u"cmdCancel"_s << QStringList{u"red"_s, u"green"_s, u"blue"_s};
}

void tst_ValueLists::sortValuesRenumbersInTheOrderAsked()
{
    QFETCH(QString, button);
    QFETCH(QStringList, order);
    ScriptedUi &ui = m_fx->ui();
    frmVLEMaintenance form;
    form.show();
    GridDriver vle(form, u"grdVLE"_s);
    // The handler answers the modal question that cmdSort raises.
    ui.dialog([button](QDialog &question) {
        click(question, button);
        return dialogResult(question);
    });
    click(form, u"cmdSort"_s);
    QCOMPARE(ui.dialogsShown, QStringList{u"frmQuestion"_s});
    // gQuestionKind is what the form sets before opening frmQuestion.
    QCOMPARE(gQuestionKind, u"Sort Order"_s);
    QCOMPARE(vle.texts(u"Value"_s), order);
    // In every case, including Cancel, the sort orders read 1, 2, 3 from the top.
    QCOMPARE(vle.texts(u"Sort Order"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

// With no preselection (0), the form stands on the first category, Colours (Id 1, type C). Cancel
// returns 0 and an empty data type.
void tst_ValueLists::selectModeReturnsTheChosenCategory_data()
{
    QTest::addColumn<long>("preselect");
    QTest::addColumn<QString>("button");
    QTest::addColumn<long>("id");
    QTest::addColumn<QString>("dataType");
    QTest::newRow("select the preselected") << 2L << u"cmdClose"_s << 2L << u"I"_s;
    QTest::newRow("select through the picture") << 7L << u"picClose"_s << 7L << u"C"_s;
    QTest::newRow("no preselection stands on the first") << 0L << u"cmdClose"_s << 1L << u"C"_s;
    QTest::newRow("cancel") << 2L << u"cmdCancel"_s << 0L << QString();
}

void tst_ValueLists::selectModeReturnsTheChosenCategory()
{
    QFETCH(long, preselect);
    QFETCH(QString, button);
    QFETCH(long, id);
    QFETCH(QString, dataType);
    gVLEMode = u"Select"_s;
    gCATId = preselect;
    gTABName = u"Orders"_s;
    gCOLName = u"SHIP_COUNTRY"_s;
    frmVLEMaintenance form;
    form.show();
    // "Orders" and "SHIP_COUNTRY" appear as "ORDERS ship_country" in the title.
    QCOMPARE(form.windowTitle(), u"Select a Generic Value Category for: ORDERS ship_country"_s);
    QCOMPARE(form.findChild<QPushButton *>(u"cmdClose"_s)->text(), u"     &Select"_s);
    click(form, button);
    // Every button closes the form, and the globals carry the result.
    QVERIFY(!form.isVisible());
    QCOMPARE(gCATId, id);
    QCOMPARE(gCATDataType, dataType);
}

void tst_ValueLists::aNameTypedOnTheNewRowLineIsMadeAndSelected()
{
    gVLEMode = u"Select"_s;
    gCATId = 0;
    gTABName = u"Customers"_s;
    gCOLName = u"NAME"_s;
    frmVLEMaintenance form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    GridDriver driver(form, u"grdCAT"_s);
    const QModelIndex line = driver.model->index(driver.newRowLine(), driver.column(u"Name"_s));
    // A double click on the new-row line begins the name there, as in any grid: it chooses nothing.
    driver.go(driver.newRowLine());
    emit driver.view->doubleClicked(line);
    QVERIFY(form.isVisible());
    QVERIFY(driver.typeLeavingTheEditorOpen(driver.newRowLine(), u"Name"_s, u"Names"_s));
    // Return ends the edit; on the new-row line it must not choose the category or close the form.
    QTest::keyClick(driver.view->indexWidget(line), Qt::Key_Return);
    QVERIFY(form.isVisible());
    // A double click on the row typed makes it and returns it.
    const int typed = driver.row(u"Name"_s, u"Names"_s);
    QVERIFY(typed >= 0);
    driver.go(typed);
    emit driver.view->doubleClicked(driver.model->index(typed, driver.column(u"Name"_s)));
    QVERIFY(!form.isVisible());
    QCOMPARE(ValueListFixture::count(u"Category"_s, u"[Name] = 'Names'"_s), 1);
    // Names is the fourth category, Id 8, with the default data type C.
    QCOMPARE(gCATId, 8L);
    QCOMPARE(gCATDataType, u"C"_s);
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_ValueLists::dependsOnSetsAndClearsALinkThroughThePicker()
{
    ScriptedUi &ui = m_fx->ui();
    frmVLEMaintenance form;
    form.show();
    GridDriver vle(form, u"grdVLE"_s);
    // The window keeps the links without offering them: their buttons and columns are hidden.
    QVERIFY(!form.findChild<QPushButton *>(u"cmdDependsOn"_s)->isVisible());
    QVERIFY(!form.findChild<QPushButton *>(u"cmdClearDependency"_s)->isVisible());
    const auto *grid = form.findChild<QTableView *>(u"grdVLE"_s);
    QVERIFY(grid->isColumnHidden(6));
    QVERIFY(grid->isColumnHidden(7));
    // Blue starts with no dependency.
    vle.go(vle.row(u"Value"_s, u"blue"_s)); // Colours' value 3
    // The picker handler picks Counts and its value '2', then closes. The link is expected as
    // "2/2": category 2, value 2.
    ui.dialog([](QDialog &picker) {
        GridDriver cat(picker, u"grdCAT"_s);
        GridDriver values(picker, u"grdVLE"_s);
        cat.go(cat.row(u"Name"_s, u"Counts"_s));
        values.go(values.row(u"Value"_s, u"2"_s));
        click(picker, u"cmdClose"_s);
        return dialogResult(picker);
    });
    // QAbstractButton::click works on a hidden button, so the test reaches the command a user
    // cannot see.
    click(form, u"cmdDependsOn"_s);
    QCOMPARE(ui.dialogsShown, QStringList{u"frmVLESelect"_s});
    QCOMPARE(ValueListFixture::value(u"SELECT [FK Depends CAT Id] || '/' || [FK Depends VLE Id] FROM [Value] WHERE "
                                     "[FK CAT Id] = 1 AND [Id] = 3"_s)
                 .toString(),
             u"2/2"_s);
    const int blue = vle.row(u"Value"_s, u"blue"_s);
    QCOMPARE(vle.text(blue, u"Depends on Category"_s), u"Counts"_s);
    QCOMPARE(vle.text(blue, u"Depends on Value"_s), u"2"_s);

    // A picker left without a value changes nothing.
    ui.dialog([](QDialog &picker) {
        click(picker, u"cmdCancel"_s);
        return dialogResult(picker);
    });
    click(form, u"cmdDependsOn"_s);
    // Blue must still depend on value 2 after the cancelled picker.
    QCOMPARE(ValueListFixture::count(u"Value"_s, u"[FK CAT Id] = 1 AND [Id] = 3 AND [FK Depends VLE Id] = 2"_s), 1);

    vle.go(blue);
    click(form, u"cmdClearDependency"_s);
    // Once the dependency is cleared, no Colours value may keep a non-zero category link.
    QCOMPARE(ValueListFixture::count(u"Value"_s, u"[FK CAT Id] = 1 AND [FK Depends CAT Id] <> 0"_s), 0);
}

void tst_ValueLists::thePickerOnlyReads()
{
    frmVLESelect picker;
    picker.show();
    QCOMPARE(picker.windowTitle(), u"Select a Kestrova Value"_s);
    GridDriver cat(picker, u"grdCAT"_s);
    GridDriver vle(picker, u"grdVLE"_s);
    // Both types, by name; no new-row line, nothing editable, Delete does nothing.
    QCOMPARE(cat.texts(u"Name"_s), (QStringList{u"Colours"_s, u"Counts"_s, u"Permits"_s}));
    // Three rows and no more: the picker has no new-row line.
    QCOMPARE(cat.model->rowCount(), 3);
    QCOMPARE(cat.text(1, u"Type"_s), u"Integer"_s);
    QVERIFY(!(cat.model->flags(cat.model->index(0, 1)) & Qt::ItemIsEditable));
    // setData must fail as well as the cell flags forbidding edits.
    QVERIFY(!cat.model->setData(cat.model->index(0, 1), u"X"_s));
    cat.pressDelete(0);
    vle.pressDelete(0);
    QCOMPARE(ValueListFixture::count(u"Category"_s), 3);
    QCOMPARE(ValueListFixture::count(u"Value"_s), 6);
    // A category without a chosen value returns the category alone.
    gCATId = -1;
    gVLEId = -1;
    cat.go(cat.row(u"Name"_s, u"Permits"_s));
    // An empty index leaves the value grid with no current row, so no value is chosen.
    vle.view->setCurrentIndex({});
    click(picker, u"cmdClose"_s);
    QCOMPARE(gCATId, 7L);
    // gVLEId 0 means the category was chosen without a value.
    QCOMPARE(gVLEId, 0L);
}

void tst_ValueLists::theValuesDatabaseIsClosedWithTheDialog()
{
    {
        frmVLEMaintenance form;
        // The form opens the values database when it is built, even before show.
        QVERIFY(gValuesDB && gValuesDB->isOpen());
    }
    // The database is closed, or gone, once the form is destroyed at the end of the block.
    QVERIFY(!gValuesDB || !gValuesDB->isOpen());
}

void tst_ValueLists::theDataTypeIsPickedFromItsList()
{
    frmVLEMaintenance form;
    form.show();
    GridDriver cat(form, u"grdCAT"_s);
    const int line = cat.newRowLine();
    QVERIFY(cat.type(line, u"Name"_s, u"Prices"_s));
    const QModelIndex dataType = cat.model->index(line, cat.column(u"Data Type"_s));
    cat.view->setCurrentIndex(dataType);
    cat.view->edit(dataType);
    // The open Data Type editor is expected to be the only combo box inside the view.
    auto *choices = cat.view->findChild<QComboBox *>();
    QVERIFY(choices != nullptr);
    // Six data types, with Character offered first for a new category.
    QCOMPARE(choices->count(), 6);
    QCOMPARE(choices->currentText(), u"Character"_s);
    choices->setCurrentText(u"Real"_s);
    cat.go(0); // leaving the row takes the choice and writes the row
    QCOMPARE(ValueListFixture::value(u"SELECT [Data Type] FROM [Category] WHERE [Name] = 'Prices'"_s).toString(),
             u"R"_s);
}

void tst_ValueLists::escapeAndClosingDropAnUnwrittenValueRow()
{
    frmVLEMaintenance form;
    form.show();
    GridDriver vle(form, u"grdVLE"_s);
    QVERIFY(vle.type(vle.newRowLine(), u"Value"_s, u"pink"_s));
    QCOMPARE(vle.model->dataRowCount(), 4);
    // What the user typed goes only when the user says so.
    m_fx->ui().answer(MsgAnswer::Yes);
    // Escape asks a Yes/No question. The queued Yes drops the unwritten pink row, taking the data
    // rows back to 3.
    QTest::keyClick(vle.view, Qt::Key_Escape);
    QCOMPARE(m_fx->ui().lastMessage().buttons, MsgButtons::YesNo);
    QCOMPARE(vle.model->dataRowCount(), 3);
    // A row given only a sort order cannot be written; closing leaves it behind.
    QVERIFY(vle.type(vle.newRowLine(), u"Sort Order"_s, u"7"_s));
    click(form, u"cmdClose"_s);
    QVERIFY(!form.isVisible());
    // Still 6 values: neither pink nor the sort-order-only row was written.
    QCOMPARE(ValueListFixture::count(u"Value"_s), 6);
}

void tst_ValueLists::aNewCategorysValuesAreCheckedAgainstItsTypedType_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("value");
    // A fixed text is compared; "?" accepts any single message.
    QTest::addColumn<QString>("message"); // "" when the value is taken
    const QString notReal = u"Value must be a real number with no digit grouping symbols."_s;
    QTest::newRow("Integer, letters") << u"Integer"_s << u"abc"_s << NotAnInteger;
    QTest::newRow("Integer, a decimal part") << u"Integer"_s << u"1.5"_s << NotAnInteger;
    QTest::newRow("Integer, a whole number") << u"Integer"_s << u"12"_s << QString();
    QTest::newRow("Real, letters") << u"Real"_s << u"abc"_s << notReal;
    QTest::newRow("Date, no date") << u"Date"_s << u"abc"_s << u"?"_s;
}

void tst_ValueLists::aNewCategorysValuesAreCheckedAgainstItsTypedType()
{
    QFETCH(QString, dataType);
    QFETCH(QString, value);
    QFETCH(QString, message);
    frmVLEMaintenance form;
    form.show();
    GridDriver cat(form, u"grdCAT"_s);
    GridDriver vle(form, u"grdVLE"_s);
    // A new category: its name, then its type picked from the list, and on to its values.
    const int line = cat.newRowLine();
    QVERIFY(cat.type(line, u"Name"_s, u"Amounts"_s));
    // The data type is typed by its name, as the list shows it.
    QVERIFY(cat.type(line, u"Data Type"_s, dataType));
    vle.view->setFocus();
    const bool taken = vle.type(vle.newRowLine(), u"Value"_s, value);
    // submitRow writes the row now, so the count below sees whether the value was taken.
    vle.model->submitRow();
    QCOMPARE(taken, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(m_fx->ui().messages.isEmpty());
    } else if (message != u"?"_s) {
        QCOMPARE(m_fx->ui().lastMessage().text, message);
    } else {
        QCOMPARE(m_fx->ui().messages.size(), 1);
    }
    // A refused value leaves no row with its text.
    QCOMPARE(ValueListFixture::count(u"Value"_s, u"[Value] = '"_s + value + u"'"_s), message.isEmpty() ? 1 : 0);
}

void tst_ValueLists::aRefusedFirstValueStaysInItsCellAsTyped()
{
    frmVLEMaintenance form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    GridDriver cat(form, u"grdCAT"_s);
    GridDriver vle(form, u"grdVLE"_s);
    // Counts is an Integer category, so '1.5' will fail the integer check.
    cat.go(cat.row(u"Name"_s, u"Counts"_s));
    const QModelIndex cell = vle.model->index(vle.newRowLine(), vle.column(u"Value"_s));
    vle.view->setFocus();
    vle.view->setCurrentIndex(cell);
    // F2 opens the cell's editor, which takes the focus, so the keys below go to
    // QApplication::focusWidget.
    QTest::keyClick(vle.view, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), u"1.5"_s);
    // Tab tries to leave the cell, and that runs the check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_fx->ui().lastMessage().text, NotAnInteger);
    // The row it began is gone with it, but the user is back in its cell with the text typed.
    QTRY_COMPARE(QApplication::focusWidget()->property("text").toString(), u"1.5"_s);
    QVERIFY(vle.view->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(vle.view->currentIndex(), cell);
    // Still 6 values: the refused row was never written.
    QCOMPARE(ValueListFixture::count(u"Value"_s), 6);
}

void tst_ValueLists::genericValuesCommandOpensTheDialogFromTheMainWindow()
{
    ScriptedUi &ui = m_fx->ui();
    // Category 7 is preset to show that the command starts on row 0 anyway.
    gCATId = 7;
    frmMain *main = frmMain::load();
    main->show();
    ui.dialog([](QDialog &dialog) {
        GridDriver cat(dialog, u"grdCAT"_s);
        GridDriver vle(dialog, u"grdVLE"_s);
        // The command starts on the first category, whatever was chosen before.
        if (cat.view->currentIndex().row() != 0) {
            return -1;
        }
        // Sizes becomes category 8, so its value 'small' is looked up under FK CAT Id 8.
        cat.type(cat.newRowLine(), u"Name"_s, u"Sizes"_s);
        cat.go(cat.newRowLine() - 1);
        vle.type(vle.newRowLine(), u"Value"_s, u"small"_s);
        click(dialog, u"cmdClose"_s);
        return dialogResult(dialog);
    });
    main->tool(u"ID_ValMaint"_s)->trigger();
    QCOMPARE(ui.dialogsShown, QStringList{u"frmVLEMaintenance"_s});
    QVERIFY(ui.messages.isEmpty());
    // Select mode must be left cleared after the command.
    QCOMPARE(gVLEMode, QString());
    QCOMPARE(ValueListFixture::count(u"Value"_s, u"[FK CAT Id] = 8 AND [Value] = 'small'"_s), 1);
}

QTEST_MAIN(tst_ValueLists)
void tst_ValueLists::aLongValueOpensWholeAndLeftStaysAsItWas_data()
{
    QTest::addColumn<bool>("codes"); // the conversion codes, else the value lists
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field"); // [table].[column] of the cell, in the row of Id 1
    QTest::addColumn<QString>("leave");
    // Each grid left one way; the grid under all of them is tested every way.
    QTest::newRow("a category's name") << false << u"grdCAT"_s << u"Name"_s << u"[Category].[Name]"_s << u"Tab"_s;
    QTest::newRow("a value") << false << u"grdVLE"_s << u"Value"_s << u"[Value].[Value]"_s << u"Enter"_s;
    // Esc cancels the edit, so the stored long name must stay exactly as it was.
    QTest::newRow("a conversion code's name")
        << true << u"grdCNV"_s << u"Name"_s << u"[Conversion Code].[Name]"_s << u"Esc"_s;
    QTest::newRow("a converted value") << true << u"grdCCV"_s << u"Convert Code to this Value"_s
                                       << u"[Conversion Code Value].[Value]"_s << u"click"_s;
}

void tst_ValueLists::aLongValueOpensWholeAndLeftStaysAsItWas()
{
    QFETCH(bool, codes);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QString, leave);
    // "[Category].[Name]" splits at its first dot into "[Category]" and "[Name]"; section(u'.', 1)
    // keeps the rest.
    const QString table = field.section(u'.', 0, 0);
    const QString column = field.section(u'.', 1);
    // 70,000 characters: "abcdefghij" repeated 7000 times.
    const QString held = u"abcdefghij"_s.repeated(7000);
    {
        // Longer than a line editor holds unless told otherwise, written by another program.
        modKestrova::ValuesScope values;
        // The long text is bound to the ? placeholder, so it reaches the row unchanged.
        values.db().execute(u"UPDATE "_s + table + u" SET "_s + column + u" = ? WHERE [Id] = 1"_s, {held});
    }
    std::unique_ptr<QDialog> form;
    if (codes) {
        form = std::make_unique<frmCNVMaintenance>();
    } else {
        form = std::make_unique<frmVLEMaintenance>();
    }
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    GridDriver driver(*form, grid);
    const int row = driver.row(caption, held);
    QVERIFY(row >= 0);
    const QModelIndex cell = driver.model->index(row, driver.column(caption));
    driver.view->setCurrentIndex(cell);
    driver.view->setFocus();
    driver.view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(driver.view->indexWidget(cell));
    QVERIFY(editor != nullptr);
    // The editor must hold all 70,000 characters; a shorter text here would be written back cut
    // short.
    QCOMPARE(editor->text().size(), held.size());
    if (leave == u"click"_s) {
        // The click lands in the same column of another row: row 1 when the long value is in row
        // 0, otherwise row 0.
        const int other = row == 0 ? 1 : 0;
        QTest::mouseClick(driver.view->viewport(), Qt::LeftButton, {},
                          driver.view->visualRect(driver.model->index(other, cell.column())).center());
    } else {
        QTest::keyClick(editor, leave == u"Tab"_s     ? Qt::Key_Tab
                                : leave == u"Enter"_s ? Qt::Key_Return
                                                      : Qt::Key_Escape);
    }
    // Lets the end of the edit, and any write it brings, finish before the database is read.
    QCoreApplication::processEvents();
    // Leaving an unchanged long value must show no message and leave the stored text whole.
    QCOMPARE(m_fx->ui().messages.size(), 0);
    QCOMPARE(ValueListFixture::value(u"SELECT "_s + column + u" FROM "_s + table + u" WHERE [Id] = 1"_s).toString(),
             held);
}

void tst_ValueLists::aCellTypedIsStoredHoweverTheWindowCloses_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("check");

    // Colours is category 1, and green is its value Id 2.
    const QString name = u"SELECT [Name] FROM [Category] WHERE [Id] = 1"_s;
    const QString value = u"SELECT [Value] FROM [Value] WHERE [FK CAT Id] = 1 AND [Id] = 2"_s;
    // A click on Close takes the focus, which ends the cell's edit; a key or the title bar leave it open.
    for (const QString &closing : {u"click on Close"_s, u"Alt+C"_s, u"title bar"_s}) {
        QTest::addRow("a category's name, %s", qPrintable(closing))
            << u"grdCAT"_s << u"Name"_s << u"Hues"_s << closing << name;
        QTest::addRow("a value, %s", qPrintable(closing)) << u"grdVLE"_s << u"Value"_s << u"grün"_s << closing << value;
    }
    QTest::newRow("quotes") << u"grdVLE"_s << u"Value"_s << u"'olive' \"drab\""_s << u"Alt+C"_s << value;
    // The new row is kept only once its value is in it.
    QTest::newRow("a new value typed after its sort order")
        << u"grdVLE"_s << u"Value"_s << u"pink"_s << u"Alt+C"_s
        << u"SELECT [Value] FROM [Value] WHERE [FK CAT Id] = 1 AND [Sort Order] = 7"_s;
    // 255 H's, expected to be kept whole in a category name.
    QTest::newRow("the longest the column keeps")
        << u"grdCAT"_s << u"Name"_s << QString(255, u'H') << u"title bar"_s << name;
}

void tst_ValueLists::aCellTypedIsStoredHoweverTheWindowCloses()
{
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, closing);
    QFETCH(QString, check);

    frmVLEMaintenance form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    GridDriver driver(form, grid);
    // The row is Colours in the category grid, or green in the value grid.
    int row = grid == u"grdCAT"_s ? driver.row(u"Name"_s, u"Colours"_s) : driver.row(u"Value"_s, u"green"_s);
    // Only the new-value row starts on the new-row line with sort order 7 already typed, so the
    // value typed next completes that row.
    if (QByteArray(QTest::currentDataTag()).startsWith("a new value")) {
        row = driver.newRowLine();
        QVERIFY(driver.type(row, u"Sort Order"_s, u"7"_s));
    }
    // The text stays in the open editor until the window closes.
    QVERIFY(driver.typeLeavingTheEditorOpen(row, caption, typed));
    test::closeWindowBy(form, closing);
    QVERIFY(m_fx->ui().messages.isEmpty());
    QVERIFY(!form.isVisible());
    QCOMPARE(ValueListFixture::value(check).toString(), typed);
}

void tst_ValueLists::aValueBeingTypedIsStoredBeforeTheValuesAreSortedByTheirKey()
{
    frmVLEMaintenance form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    GridDriver vle(form, u"grdVLE"_s);
    // The handler answers the sort question with cmd1, ascending.
    m_fx->ui().dialog([](QDialog &question) {
        click(question, u"cmd1"_s);
        return dialogResult(question);
    });
    QVERIFY(vle.typeLeavingTheEditorOpen(vle.row(u"Value"_s, u"green"_s), u"Value"_s, u"aardvark"_s));
    // Alt+V reaches the form while green's editor still holds 'aardvark'.
    QTest::keyClick(&form, Qt::Key_V, Qt::AltModifier);
    // The key presses the button, which clicks once it comes up again.
    QTRY_VERIFY(!form.findChild<QPushButton *>(u"cmdSort"_s)->isDown());
    QVERIFY(m_fx->ui().messages.isEmpty());
    // Green's row keeps Id 2 with the new text, so it was written before the values were sorted.
    QCOMPARE(ValueListFixture::value(u"SELECT [Value] FROM [Value] WHERE [FK CAT Id] = 1 AND [Id] = 2"_s).toString(),
             u"aardvark"_s);
    // Ascending order now puts aardvark ahead of blue and red.
    QCOMPARE(vle.texts(u"Value"_s), (QStringList{u"aardvark"_s, u"blue"_s, u"red"_s}));
}

#include "tst_valuelists.moc"
