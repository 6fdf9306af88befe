/*
 * Drives the rule editor window, frmTTR, offscreen with QtTest against a scenario database that a
 * fresh ScenarioFixture builds for every test and data row. Each test opens the editor through
 * open(), which makes a database and scenario current and then builds and shows the form. Drags
 * are simulated by calling the form's mouse, drag-over and drop handlers directly, as startDrag
 * does. Results are checked in three places: the texts of the two trees, values read back from the
 * store through the fixture, and the messages and dialogs the fixture's scripted UI records.
 * Answers to questions, typed input and dialog handlers are queued on that scripted UI before the
 * command that needs them. cleanup unloads the main window if a test loaded it, then releases the
 * fixture.
 */
#include "Controls.h"
#include "ScenarioFixture.h"

#include "ruleeditor/frmTTR.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;
using test::ScenarioFixture;

namespace
{

//! The texts of an item's children.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    // Only direct children are read, in column 0. A table item therefore yields its column names,
    // and a tree's root yields the labels of its tables or rules, never anything deeper.
    for (int i = 0; i < item->childCount(); ++i) {
        texts << item->child(i)->text(0);
    }
    return texts;
}

QTreeWidgetItem *root(QTreeWidget *tree)
{
    // The tests treat the first top-level item as the tree's only root, the database or scenario
    // item; Qt returns null here when the tree is empty.
    return tree->topLevelItem(0);
}

//! Drags the tree's current item as a user would start it: button down, then a move far enough.
void startDrag(frmTTR &form, QTreeWidget *tree)
{
    // The handler pair is chosen by object name, so any tree not named TListTSO is driven as the
    // scenario tree. Both paths press at (20, 20) and move 20 units straight down. The drag tests
    // that call this helper expect that distance to start a drag on either tree.
    if (tree->objectName() == u"TListTSO"_s) {
        form.TListTSO_MouseDown(QPointF(20, 20));
        form.TListTSO_MouseMove(Qt::LeftButton, QPointF(20, 40));
    } else {
        form.TListTTR_MouseDown(QPointF(20, 20));
        form.TListTTR_MouseMove(Qt::LeftButton, QPointF(20, 40));
    }
}

QStringList messageTexts(const ScriptedUi &ui)
{
    // Every message the scripted UI recorded is gathered in order, so a test can compare the whole
    // sequence of boxes shown, not just the last one.
    QStringList texts;
    for (const auto &message : ui.messages) {
        texts << message.text;
    }
    return texts;
}

} // namespace

//! The rule editor offscreen: its trees, its drags (driven through the handlers that the trees'
//! mouse events call, since offscreen Qt cannot run a real drag) and its commands.
class tst_RuleEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnAnInsertScenario();
    void opensOnADeleteScenario();
    void dropFromTheDefaultTreeCreatesARule_data();
    void dropFromTheDefaultTreeCreatesARule();
    void typingAfterADropChangesOnlyTheNewRule();
    void aDropKeepsTheSourceTreeWhereItWas();
    void dropInADeleteScenarioTakesTheWhereClause();
    void dropsThatCreateNothing();
    void dragThresholds_data();
    void dragThresholds();
    void dragIcons();
    void dragWithinTheScenarioTreeResorts();
    void aParentStaysAheadOfItsChildWhereverItIsDropped();
    void refusedMoves_data();
    void refusedMoves();
    void dragBackRemovesTheRuleWithWhatHangsOnIt();
    void applyRelabelsTheRule();
    void theQuantityFollowsTheRangeAndTakesNoTyping();
    void applyTellsAKeyThatWouldRepeat_data();
    void applyTellsAKeyThatWouldRepeat();
    void showingAndApplyingKeepsTableAndDeleteRules();
    void aValueTypedIsStoredExactlyAndShownAgain_data();
    void aValueTypedIsStoredExactlyAndShownAgain();
    void leavingARuleThatFailsItsChecks_data();
    void leavingARuleThatFailsItsChecks();
    void generateRunsTheRunWindowAndKeepsTheRule();
    void mainWindowCommandsOpenTheEditor();
    void commandsOfOtherWindowsAnswerAndKeepTheEditor();

private:
    // Opens a new editor on the given scenario of the Sales database. The caller owns the form,
    // and it is destroyed when the pointer is reset or reassigned.
    std::unique_ptr<frmTTR> open(long tsoId);
    // Created anew in init and released in cleanup, so no test sees rows another test wrote.
    std::unique_ptr<ScenarioFixture> m_fx;
};

void tst_RuleEditor::init()
{
    // QtTest calls init before every test function and before every data row, so each row starts
    // from the fixture's original rows.
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
}

void tst_RuleEditor::cleanup()
{
    // Only mainWindowCommandsOpenTheEditor loads the main window. It is unloaded here, before the
    // fixture it was opened against is released.
    if (frmMain::isLoaded()) {
        frmMain::unload();
    }
    m_fx.reset();
}

std::unique_ptr<frmTTR> tst_RuleEditor::open(long tsoId)
{
    // The scenario is made current before the form is built, because frmTTR takes no argument and
    // edits whatever scenario is current.
    m_fx->makeCurrent(ScenarioFixture::Sales, tsoId);
    auto form = std::make_unique<frmTTR>();
    // Showing the form gives the trees a geometry, which visualItemRect and the simulated clicks
    // depend on.
    form->show();
    return form;
}

void tst_RuleEditor::opensOnAnInsertScenario()
{
    auto form = open(ScenarioFixture::InsertScenario);
    QCOMPARE(form->windowTitle(), u"Edit Insert Data Scenario: Create orders"_s);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    QCOMPARE(root(defaults)->text(0), u"Sales"_s);
    QCOMPARE(childTexts(root(defaults)), (QStringList{u"CUSTOMER"_s, u"ORDERS"_s}));
    QCOMPARE(childTexts(root(defaults)->child(1)),
             (QStringList{u"ORDER_ID"_s, u"CUST_ID"_s, u"ORDER_DATE"_s, u"SHIP_CUST_ID"_s}));
    QCOMPARE(root(rules)->text(0), u"Create orders"_s);
    QCOMPARE(childTexts(root(rules)), (QStringList{u"CUSTOMER (1-10)"_s, u"ORDERS (1-20)"_s}));
    QCOMPARE(childTexts(root(rules)->child(0)), (QStringList{u"CUST_ID"_s, u"NAME"_s, u"PHOTO"_s}));
    // The first rule is shown, from the scenario's own rules.
    QCOMPARE(rules->currentItem(), root(rules)->child(0));
    // gTTRId is the id of the rule the form is showing. It starts at 1, the scenario's first rule,
    // matching the selected CUSTOMER item.
    QCOMPARE(gTTRId, 1L);
    // A rule-set id of 1 means the rule shown belongs to the scenario. The default rules report 0,
    // which is also the FK TSO Id the default rows carry in the store.
    QCOMPARE(form->ruleSetTSOId(), 1L);
    QCOMPARE(control<QLineEdit>(*form, u"txtTabStart"_s)->text(), u"1"_s);
    QCOMPARE(control<QLineEdit>(*form, u"txtTabEnd"_s)->text(), u"10"_s);
    QCOMPARE(control<QLineEdit>(*form, u"txtOwner"_s)->text(), u"dbo"_s);
    QCOMPARE(control<QGroupBox>(*form, u"fraTABGen"_s)->title(), u"Table Generation Details"_s);
    QCOMPARE(control<QLabel>(*form, u"lblSelectedTables"_s)->text(), u"Create data on following Tables:"_s);
    auto *tabs = control<QTabWidget>(*form, u"vsIndexTab1"_s);
    // An insert scenario shows the first tab and hides the fourth; the delete scenario test
    // expects the reverse.
    QVERIFY(tabs->isTabVisible(0) && !tabs->isTabVisible(3));
    QVERIFY(control<QPushButton>(*form, u"cmdDiagram"_s)->isEnabled());

    // The default tree shows the default rules and says so.
    defaults->setCurrentItem(root(defaults)->child(1));
    // Selecting ORDERS in the default tree switches the form to the default rules. The shown rule
    // becomes 2, End Range shows that default's 100, the frame title gains DEFAULT, and Set
    // Foreign Keys is disabled.
    QCOMPARE(form->ruleSetTSOId(), 0L);
    QCOMPARE(gTTRId, 2L);
    QCOMPARE(control<QLineEdit>(*form, u"txtTabEnd"_s)->text(), u"100"_s);
    QCOMPARE(control<QGroupBox>(*form, u"fraTABGen"_s)->title(), u"DEFAULT Table Generation Details"_s);
    QVERIFY(!control<QPushButton>(*form, u"cmdDiagram"_s)->isEnabled());
    // Opening the form and switching between trees must raise no message box.
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_RuleEditor::opensOnADeleteScenario()
{
    auto form = open(ScenarioFixture::DeleteScenario);
    QCOMPARE(form->windowTitle(), u"Edit Delete Data Scenario: Remove orders"_s);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    QCOMPARE(childTexts(root(defaults)), (QStringList{u"CUSTOMER"_s, u"ORDERS"_s}));
    // In a delete scenario the default tree lists tables with no columns under them.
    QCOMPARE(root(defaults)->child(0)->childCount(), 0);
    // Delete rules are labelled by table name alone, with no range. They keep their stored order,
    // ORDERS ahead of CUSTOMER.
    QCOMPARE(childTexts(root(rules)), (QStringList{u"ORDERS"_s, u"CUSTOMER"_s}));
    QCOMPARE(control<QLabel>(*form, u"lblSelectedTables"_s)->text(), u"Delete data from following Tables:"_s);
    QCOMPARE(control<QTextEdit>(*form, u"rtfWhere"_s)->toPlainText(), u"WHERE ORDER_ID > 10"_s);
    QCOMPARE(control<QGroupBox>(*form, u"fraCOLGen"_s)->title(), u"Where Clause"_s);
    // Range boxes and Create Load File belong to insert rules, so both are hidden here.
    QVERIFY(control<QLineEdit>(*form, u"txtTabStart"_s)->isHidden());
    QVERIFY(control<QPushButton>(*form, u"cmdLoadFile"_s)->isHidden());
    auto *tabs = control<QTabWidget>(*form, u"vsIndexTab1"_s);
    QVERIFY(!tabs->isTabVisible(0) && tabs->isTabVisible(3));

    // The where clause is stored by Apply.
    control<QTextEdit>(*form, u"rtfWhere"_s)->setPlainText(u"WHERE ORDER_ID > 20"_s);
    // Apply writes the where clause of the shown rule, rule 1 of scenario 2, which the query below
    // reads back.
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QCOMPARE(m_fx->value(u"SELECT [Where Clause] FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 2 AND [Id] = 1"_s)
                 .toString(),
             u"WHERE ORDER_ID > 20"_s);
    // The root leaves nothing to edit.
    rules->setCurrentItem(root(rules));
    // With the root selected there is no rule to show, so the where box empties and Apply is
    // disabled.
    QVERIFY(control<QTextEdit>(*form, u"rtfWhere"_s)->toPlainText().isEmpty());
    QVERIFY(!control<QPushButton>(*form, u"cmdApply"_s)->isEnabled());
}

void tst_RuleEditor::dropFromTheDefaultTreeCreatesARule_data()
{
    // Each row writes a range into the default ORDERS rule, then checks the label of the rule a
    // drop copies from it. An end of 0, or an end equal to the start, shows the start alone, as in
    // "ORDERS (5)". Otherwise the label reads "start-end", as in "ORDERS (1-10)".
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("label");
    QTest::newRow("start alone") << 5 << 0 << u"ORDERS (5)"_s;
    QTest::newRow("a range") << 1 << 10 << u"ORDERS (1-10)"_s;
    QTest::newRow("equal ends") << 5 << 5 << u"ORDERS (5)"_s;
}

void tst_RuleEditor::dropFromTheDefaultTreeCreatesARule()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, label);
    // Changes default rule 2 of scenario 0, which is ORDERS, because a drop copies its range into
    // the new scenario rule.
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = ?, [End Range] = ? WHERE [FK DBS Id] = 1 "
                  "AND [FK TSO Id] = 0 AND [Id] = 2"_s,
                  {start, end});
    auto form = open(ScenarioFixture::InsertScenario);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    defaults->setCurrentItem(root(defaults)->child(1));
    // Two drops are made: the first lands on nothing and the second on the first rule. Both new
    // rules are appended at the end, which shows the target does not set the position.
    for (int drop = 0; drop < 2; ++drop) {
        startDrag(*form, defaults);
        QVERIFY(form->dragging());
        // Where on the scenario tree it lands does not matter.
        form->TListTTR_DragDrop(drop == 0 ? nullptr : root(rules)->child(0));
    }
    QCOMPARE(childTexts(root(rules)), (QStringList{u"CUSTOMER (1-10)"_s, u"ORDERS (1-20)"_s, label, label}));
    // Three ORDERS rules in scenario 1: the fixture's own and the two just dropped.
    QCOMPARE(m_fx->count(u"TSO Insert Table Rule"_s, u"[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TAB Id] = 2"_s), 3);
    QTreeWidgetItem *created = root(rules)->child(3);
    // The rule id is kept in the item's UserRole data. The fixture's scenario rules are 1 to 3, so
    // the drops took 4 and then 5.
    QCOMPARE(created->data(0, Qt::UserRole).toLongLong(), 5LL);
    // All four columns of ORDERS are copied into the new rule.
    QCOMPARE(childTexts(created).size(), 4);
    QCOMPARE(rules->currentItem(), created);
    // The new rule is selected, and so it is the one shown.
    QCOMPARE(gTTRId, 5L);
    QCOMPARE(form->ruleSetTSOId(), 1L);
    QCOMPARE(control<QGroupBox>(*form, u"fraTABGen"_s)->title(), u"Table Generation Details"_s);
    // The start box shows the start copied from the default rule, which is this row's start.
    QCOMPARE(control<QLineEdit>(*form, u"txtTabStart"_s)->text(), QString::number(start));
    QVERIFY(m_fx->ui().messages.isEmpty());

    // A click on the new rule keeps it shown.
    QTest::mouseClick(rules->viewport(), Qt::LeftButton, {}, rules->visualItemRect(created).center());
    QCOMPARE(gTTRId, 5L);
    QCOMPARE(form->ruleSetTSOId(), 1L);
}

void tst_RuleEditor::typingAfterADropChangesOnlyTheNewRule()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    // Reads the default ORDERS rule's range as one "start-end" string, so any change to it would
    // show up as a different string.
    const QString defaultRange = u"SELECT [Start Range] || '-' || [End Range] FROM [TSO Insert Table Rule] "
                                 "WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 AND [Id] = 2"_s;
    const QString before = m_fx->value(defaultRange).toString();
    // A real click is used to select the default ORDERS item, unlike other tests, which set the
    // current item directly.
    QTest::mouseClick(defaults->viewport(), Qt::LeftButton, {},
                      defaults->visualItemRect(root(defaults)->child(1)).center());
    startDrag(*form, defaults);
    form->TListTTR_DragDrop(nullptr);
    // The only drop made here takes the next free id, 4, and is appended as the third rule.
    QTreeWidgetItem *created = root(rules)->child(2);

    auto *end = control<QLineEdit>(*form, u"txtTabEnd"_s);
    // Giving the box focus and selecting all its text makes the typed "7" replace the old end
    // rather than add to it.
    end->setFocus();
    end->selectAll();
    QTest::keyClicks(end, u"7"_s);
    QCOMPARE(end->text(), u"7"_s);
    // Leaving the rule applies what was typed to it.
    QTest::mouseClick(rules->viewport(), Qt::LeftButton, {}, rules->visualItemRect(root(rules)->child(0)).center());
    QVERIFY(m_fx->ui().messages.isEmpty());
    QCOMPARE(m_fx->value(defaultRange).toString(), before);
    QCOMPARE(m_fx->value(u"SELECT [End Range] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 1 AND [Id] = 4"_s)
                 .toInt(),
             7);
    QCOMPARE(created->text(0), u"ORDERS (1-7)"_s);
}

void tst_RuleEditor::aDropKeepsTheSourceTreeWhereItWas()
{
    // Enough tables that the default tree scrolls.
    for (long id = 10; id < 40; ++id) {
        // Adds 30 tables, ids 10 to 39. Each gets a default insert rule with range 1-10, which
        // gives the "(1-10)" label expected at the end, and a resolver Test Scenario Table row for
        // scenario 1.
        m_fx->execute(
            u"INSERT INTO [Table] ([Id], [Name], [Owner], [FK DBS Id], [Status]) VALUES (?, ?, 'dbo', 1, '')"_s,
            {qlonglong(id), u"T%1"_s.arg(id)});
        m_fx->execute(
            u"INSERT INTO [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
            "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique], "
            "[Status]) VALUES (?, ?, 0, ?, 1, 1, 10, 1, 10, 1, '')"_s,
            {qlonglong(id), qlonglong(id), qlonglong(id)});
        m_fx->execute(
            u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) VALUES (1, 1, ?)"_s,
            {qlonglong(id)});
    }
    auto form = open(ScenarioFixture::InsertScenario);
    // A fixed size makes sure the default tree has more rows than it can show, so it has to
    // scroll.
    form->resize(900, 640);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    QScrollBar *bar = defaults->verticalScrollBar();
    QVERIFY(bar->maximum() > 3);
    // The value is read back after setting it, in case the scroll bar clamps it.
    bar->setValue(3);
    const int kept = bar->value();
    // The user takes the table in the last row, which the tree shows only in part.
    const int bottom = defaults->viewport()->height();
    QTreeWidgetItem *dragged = nullptr;
    for (int i = 0; i < root(defaults)->childCount() && dragged == nullptr; ++i) {
        const QRect row = defaults->visualItemRect(root(defaults)->child(i));
        // Looks for the row cut by the viewport's bottom edge: its top lies inside the viewport
        // and its bottom at or past the edge.
        if (row.top() < bottom && row.bottom() >= bottom) {
            dragged = root(defaults)->child(i);
        }
    }
    QVERIFY(dragged != nullptr);
    const QRect row = defaults->visualItemRect(dragged);
    // Presses halfway between the row's top and the viewport's bottom, inside the visible part.
    // For a row whose top is at 600 with the viewport ending at 620, the press lands at y 610.
    const QPoint press(row.center().x(), (row.top() + bottom) / 2);
    // The drop point on the rule tree is mapped into the default tree's viewport coordinates.
    // While the button is held, the move and release go to the viewport that received the press.
    const QPoint drop = defaults->viewport()->mapFromGlobal(rules->viewport()->mapToGlobal(QPoint(40, 40)));
    const QStringList rulesBefore = childTexts(root(rules));

    // The drag is done twice, to show that a second drag from the same scroll position also takes
    // the partly shown row.
    for (int drag = 0; drag < 2; ++drag) {
        QTest::mousePress(defaults->viewport(), Qt::LeftButton, {}, press);
        QCOMPARE(defaults->currentItem(), dragged);
        // A 30-unit move to the right is enough to start the drag.
        QTest::mouseMove(defaults->viewport(), press + QPoint(30, 0));
        QVERIFY(form->dragging());
        QTest::mouseMove(defaults->viewport(), drop);
        QTest::mouseRelease(defaults->viewport(), Qt::LeftButton, {}, drop);
        QVERIFY(!form->dragging());
        // Long enough for the tree's own scrolling after a press to have happened.
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        QCOMPARE(bar->value(), kept);
    }
    // Both drags took the table under the pointer.
    const QString label = dragged->text(0) + u" (1-10)"_s;
    QCOMPARE(childTexts(root(rules)), rulesBefore + QStringList({label, label}));
}

void tst_RuleEditor::dropInADeleteScenarioTakesTheWhereClause()
{
    auto form = open(ScenarioFixture::DeleteScenario);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    defaults->setCurrentItem(root(defaults)->child(0));
    // The new delete rule takes its where clause from the text in the where box at the time of the
    // drop, quotes included.
    control<QTextEdit>(*form, u"rtfWhere"_s)->setPlainText(u"WHERE NAME = 'O''Brien'"_s);
    startDrag(*form, defaults);
    form->TListTTR_DragDrop(nullptr);
    QCOMPARE(childTexts(root(rules)), (QStringList{u"ORDERS"_s, u"CUSTOMER"_s, u"CUSTOMER"_s}));
    // The delete scenario's rules are 1 and 2, so the dropped CUSTOMER rule is stored as rule 3.
    QCOMPARE(m_fx->value(u"SELECT [Where Clause] FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 2 AND [Id] = 3"_s)
                 .toString(),
             u"WHERE NAME = 'O''Brien'"_s);
}

void tst_RuleEditor::dropsThatCreateNothing()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    // A snapshot of the row counts. changes() lists only the counts that differ, so an empty
    // result means the store was not written at all.
    const auto before = m_fx->rowCounts();
    // A column of the default tree is not a table.
    defaults->setCurrentItem(root(defaults)->child(0)->child(0));
    startDrag(*form, defaults);
    // Over the scenario tree, a dragged column shows the refusal icon, and the drop that follows
    // creates no rule.
    form->TListTTR_DragOver(QPointF(30, 30));
    QCOMPARE(form->dragIcon(), u"picNotOK"_s);
    form->TListTTR_DragDrop(nullptr);
    // The root never starts a drag.
    defaults->setCurrentItem(root(defaults));
    // With the root selected, the same press and move must not start a drag.
    startDrag(*form, defaults);
    QVERIFY(!form->dragging());
    QVERIFY(ScenarioFixture::changes(before, m_fx->rowCounts()).isEmpty());
}

void tst_RuleEditor::dragThresholds_data()
{
    QTest::addColumn<bool>("defaultTree");
    QTest::addColumn<QPointF>("down");
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<bool>("starts");
    // The thresholds come from the form's own constants. A move of exactly the threshold does not
    // start a drag, while one 0.01 past it does. The rows test the two axes on different trees.
    const double d = frmTTR::DefaultTreeDragThreshold;
    const double r = frmTTR::RuleTreeDragThreshold;
    QTest::newRow("default tree: at the threshold") << true << QPointF(5, 5) << QPointF(5 + d, 5) << false;
    QTest::newRow("default tree: beyond it") << true << QPointF(5, 5) << QPointF(5, 5 + d + 0.01) << true;
    QTest::newRow("rule tree: at the threshold") << false << QPointF(5, 5) << QPointF(5, 5 + r) << false;
    QTest::newRow("rule tree: beyond it") << false << QPointF(5, 5) << QPointF(5 + r + 0.01, 5) << true;
    // A press at X 0 or at Y 0 never starts a drag, even after a 25-unit or larger move. This is
    // checked once on each tree.
    QTest::newRow("button down at X 0") << true << QPointF(0, 5) << QPointF(30, 30) << false;
    QTest::newRow("button down at Y 0") << false << QPointF(5, 0) << QPointF(30, 30) << false;
}

void tst_RuleEditor::dragThresholds()
{
    QFETCH(bool, defaultTree);
    QFETCH(QPointF, down);
    QFETCH(QPointF, move);
    QFETCH(bool, starts);
    auto form = open(ScenarioFixture::InsertScenario);
    auto *tree = control<QTreeWidget>(*form, defaultTree ? u"TListTSO"_s : u"TListTTR"_s);
    tree->setCurrentItem(root(tree)->child(0));
    if (defaultTree) {
        form->TListTSO_MouseDown(down);
        form->TListTSO_MouseMove(Qt::LeftButton, move);
    } else {
        form->TListTTR_MouseDown(down);
        form->TListTTR_MouseMove(Qt::LeftButton, move);
    }
    QCOMPARE(form->dragging(), starts);
}

void tst_RuleEditor::dragIcons()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    defaults->setCurrentItem(root(defaults)->child(0));
    startDrag(*form, defaults);
    // A table from the default tree shows picRight over the scenario tree.
    form->TListTTR_DragOver(QPointF(30, 30));
    QCOMPARE(form->dragIcon(), u"picRight"_s);
    // Over its own tree, one unit from the press point, the icon stays picRight. One unit beyond
    // DragOverBand from the press it becomes picUp.
    form->TListTSO_DragOver(QPointF(20, 21));
    QCOMPARE(form->dragIcon(), u"picRight"_s);
    form->TListTSO_DragOver(QPointF(20, 20 + frmTTR::DragOverBand + 1));
    QCOMPARE(form->dragIcon(), u"picUp"_s);

    // A scenario rule dragged toward the default tree, or held near its own start point, shows
    // picLeft.
    rules->setCurrentItem(root(rules)->child(1));
    startDrag(*form, rules);
    form->TListTSO_DragOver(QPointF(30, 30));
    QCOMPARE(form->dragIcon(), u"picLeft"_s);
    form->TListTTR_DragOver(QPointF(20, 21));
    QCOMPARE(form->dragIcon(), u"picLeft"_s);
    // A column of a scenario rule over the default tree shows picNotOK.
    rules->setCurrentItem(root(rules)->child(1)->child(0));
    startDrag(*form, rules);
    form->TListTSO_DragOver(QPointF(30, 30));
    QCOMPARE(form->dragIcon(), u"picNotOK"_s);
}

void tst_RuleEditor::dragWithinTheScenarioTreeResorts()
{
    // Equal sort orders: the list is numbered 1..n afresh. Without its dependencies ORDERS needs
    // no CUSTOMER rows, so it may go first.
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Sort Order] = 1 WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1"_s);
    m_fx->execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1"_s);
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    QTreeWidgetItem *orders = root(rules)->child(1);
    rules->setCurrentItem(orders);
    startDrag(*form, rules);
    // Dropping ORDERS onto CUSTOMER places it above its target.
    form->TListTTR_DragDrop(root(rules)->child(0));
    QCOMPARE(childTexts(root(rules)), (QStringList{u"ORDERS (1-20)"_s, u"CUSTOMER (1-10)"_s}));
    // The tree shows the order stored, with the moved rule selected.
    orders = root(rules)->child(0);
    QCOMPARE(rules->currentItem(), orders);
    QCOMPARE(childTexts(orders).size(), 4);
    QStringList stored;
    // Reads the sort orders of rules 1, 2 and 3. ORDERS (rule 2) gets 1, CUSTOMER (rule 1) gets 2,
    // and rule 3, which has no item in the tree, gets 3.
    for (long id : {1, 2, 3}) {
        stored << m_fx->value(u"SELECT [Sort Order] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 "
                              "AND [FK TSO Id] = 1 AND [Id] = ?"_s,
                              {qlonglong(id)})
                      .toString();
    }
    QCOMPARE(stored, (QStringList{u"2"_s, u"1"_s, u"3"_s}));

    // A column moves within its own rule.
    rules->setCurrentItem(orders->child(3));
    startDrag(*form, rules);
    form->TListTTR_DragDrop(orders->child(0));
    QCOMPARE(childTexts(orders), (QStringList{u"SHIP_CUST_ID"_s, u"ORDER_ID"_s, u"CUST_ID"_s, u"ORDER_DATE"_s}));
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_RuleEditor::aParentStaysAheadOfItsChildWhereverItIsDropped()
{
    // ORDERS takes its customer keys from parent-only rule 3, whose rows CUSTOMER rule 1 writes.
    const auto stored = [this] {
        // Lists scenario 1's rule ids in stored order, with ties in Sort Order broken by Id,
        // joined by spaces. It reads through its own repository scope rather than through the
        // fixture.
        QStringList ids;
        modKestrova::RepositoryScope repository;
        const db::Recordset rs = repository.db().openRecordset(
            u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
            "ORDER BY [Sort Order], [Id]"_s);
        // The recordset is copied into a local so it can be advanced, because rs is const.
        for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
            ids << r.text(u"Id"_s);
        }
        return ids.join(u' ');
    };
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    QTreeWidgetItem *orders = root(rules)->child(1);
    rules->setCurrentItem(orders);
    startDrag(*form, rules);
    // The dependencies are kept this time. Dropping ORDERS above CUSTOMER still stores CUSTOMER
    // (1) and parent-only rule 3 ahead of ORDERS (2), and the tree shows that order with ORDERS
    // selected.
    form->TListTTR_DragDrop(root(rules)->child(0));
    // The drop is stored with CUSTOMER and its parent-only rule ahead of ORDERS, as the tree shows.
    QCOMPARE(stored(), u"1 3 2"_s);
    QCOMPARE(childTexts(root(rules)), (QStringList{u"CUSTOMER (1-10)"_s, u"ORDERS (1-20)"_s}));
    QCOMPARE(gTTRId, 2L);
    QCOMPARE(rules->currentItem()->text(0), u"ORDERS (1-20)"_s);

    // CUSTOMER removed and dropped again: its new rule goes ahead of ORDERS, not last.
    rules->setCurrentItem(root(rules)->child(0));
    startDrag(*form, rules);
    // Dropping CUSTOMER's rule onto the default tree removes it, leaving only ORDERS. CUSTOMER is
    // then dropped back from the default tree.
    form->TListTSO_DragDrop(root(defaults)->child(0));
    QCOMPARE(childTexts(root(rules)), QStringList{u"ORDERS (1-20)"_s});
    defaults->setCurrentItem(root(defaults)->child(0));
    startDrag(*form, defaults);
    form->TListTTR_DragDrop(nullptr);
    const QStringList shown = childTexts(root(rules));
    QCOMPARE(shown.size(), 2);
    // Only the table name is checked, because the new rule's range comes from the default rule.
    // The shown list goes into the failure text.
    QVERIFY2(shown.at(0).startsWith(u"CUSTOMER ("_s), qPrintable(shown.join(u", "_s)));
    QCOMPARE(shown.at(1), u"ORDERS (1-20)"_s);
    // The new CUSTOMER rule is 4. It is stored after parent-only rule 3 and ahead of ORDERS (2),
    // not appended last.
    QCOMPARE(stored(), u"3 4 2"_s);
    QCOMPARE(rules->currentItem(), root(rules)->child(0));
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_RuleEditor::refusedMoves_data()
{
    // Items are given as paths of child indexes from the scenario root. {0} is the first rule, {1,
    // 1} is the second column of the second rule, and {1, 0, 0} is the first child under the first
    // column of the second rule.
    QTest::addColumn<QList<int>>("dragged");
    QTest::addColumn<QList<int>>("target");
    QTest::addColumn<QString>("message");
    // Dragged and target items carry different numbers: equal numbers end a drop silently.
    QTest::newRow("table onto a column")
        << QList<int>{0} << QList<int>{1, 1}
        << u"Drop the selected table onto a target table to move it above the target."_s;
    QTest::newRow("column onto a table") << QList<int>{1, 1} << QList<int>{0}
                                         << u"You can only move a column within the same table"_s;
    QTest::newRow("column onto another rule's column")
        << QList<int>{1, 0} << QList<int>{0, 1} << u"You can only move a column within the same table"_s;
    QTest::newRow("column onto a value source")
        << QList<int>{1, 1} << QList<int>{1, 0, 0}
        << u"Drop the selected column onto a target column to move it above the target."_s;
}

void tst_RuleEditor::refusedMoves()
{
    QFETCH(QList<int>, dragged);
    QFETCH(QList<int>, target);
    QFETCH(QString, message);
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    // Follows the path from the root, one child index at a time.
    const auto item = [&](const QList<int> &path) {
        QTreeWidgetItem *at = root(rules);
        for (int i : path) {
            at = at->child(i);
        }
        return at;
    };
    const auto before = m_fx->rowCounts();
    // All column-rule sort orders are joined into one string, so any reordering, even within one
    // rule, changes it.
    const QString sortOrders =
        m_fx->value(u"SELECT GROUP_CONCAT([Sort Order]) FROM [TSO Insert Column Rule]"_s).toString();
    rules->setCurrentItem(item(dragged));
    startDrag(*form, rules);
    form->TListTTR_DragDrop(item(target));
    // Exactly one box is shown, with this row's text and the Information icon, and neither sort
    // orders nor row counts change.
    QCOMPARE(messageTexts(m_fx->ui()), QStringList{message});
    QCOMPARE(m_fx->ui().lastMessage().icon, MsgIcon::Information);
    QCOMPARE(m_fx->value(u"SELECT GROUP_CONCAT([Sort Order]) FROM [TSO Insert Column Rule]"_s).toString(), sortOrders);
    QVERIFY(ScenarioFixture::changes(before, m_fx->rowCounts()).isEmpty());
}

void tst_RuleEditor::dragBackRemovesTheRuleWithWhatHangsOnIt()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    rules->setCurrentItem(root(rules)->child(1));
    const auto before = m_fx->rowCounts();
    startDrag(*form, rules);
    // Dropping the ORDERS rule onto the default tree deletes it along with the rows that depend on
    // it.
    form->TListTSO_DragDrop(root(defaults)->child(0));
    // Each key names a counted set of rows, mapped to how much its count fell. changes() must
    // return exactly this map, so any other count that moves fails the test.
    const QMap<QString, qint64> expected{{u"TSO Insert Table Rule 1/1"_s, -2},
                                         {u"TSO Insert Column Rule 1/1"_s, -7},
                                         {u"Value Source 1/1"_s, -3},
                                         {u"resolver TTR dependency 1/1"_s, -2},
                                         {u"Database Connection"_s, -1}};
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), expected);
    QCOMPARE(childTexts(root(rules)), QStringList{u"CUSTOMER (1-10)"_s});
    // With the rule gone, the root is selected: no rule is shown, gTTRId is 0 and Apply is
    // disabled, while the form stays on scenario 1.
    QCOMPARE(rules->currentItem(), root(rules));
    QCOMPARE(gTTRId, 0L);
    QCOMPARE(form->ruleSetTSOId(), 1L);
    QVERIFY(!control<QPushButton>(*form, u"cmdApply"_s)->isEnabled());
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_RuleEditor::showingAndApplyingKeepsTableAndDeleteRules()
{
    // Reads a rule's start, end and quantity as one "start/end/quantity" string, for the given
    // scenario and rule id.
    const auto snapshot = [this](const QString &table, long tsoId, long id) {
        return m_fx
            ->value(u"SELECT [Start Range] || '/' || [End Range] || '/' || [Quantity] FROM ["_s + table +
                        u"] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = ? AND [Id] = ?"_s,
                    {qlonglong(tsoId), qlonglong(id)})
            .toString();
    };
    // Gives default CUSTOMER a start of 5, an end of 0 and a quantity of 1, to check that showing
    // and applying that rule leaves those values as they are.
    m_fx->execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = 5, [End Range] = 0, [Quantity] = 1 "
                  "WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 AND [Id] = 1"_s);
    auto form = open(ScenarioFixture::InsertScenario);
    // Applying the scenario's first rule keeps its own 1/10/10, untouched by the default's values.
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QCOMPARE(snapshot(u"TSO Insert Table Rule"_s, 1, 1), u"1/10/10"_s);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    defaults->setCurrentItem(root(defaults)->child(0));
    // Applying the default rule stores 5/0/1 unchanged: an end of 0 and a quantity of 1 both
    // survive being shown and applied.
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QCOMPARE(snapshot(u"TSO Insert Table Rule"_s, 0, 1), u"5/0/1"_s);

    // The where clause holds single and double quotes and a line break. Apply must store it back
    // character for character.
    const QString where = u"WHERE NAME = 'O''Brien'\n  AND CUST_ID <> \"x\""_s;
    m_fx->execute(u"UPDATE [TSO Delete Table Rule] SET [Where Clause] = ? WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 2 "
                  "AND [Id] = 1"_s,
                  {where});
    // open() builds the new form before the assignment destroys the old one.
    form = open(ScenarioFixture::DeleteScenario);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QVERIFY(form->applyOK());
    QCOMPARE(
        m_fx->value(u"SELECT [Where Clause] FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 2 "
                    "AND [Id] = 1"_s)
            .toString(),
        where);
}

void tst_RuleEditor::applyRelabelsTheRule()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    control<QLineEdit>(*form, u"txtTabStart"_s)->setText(u"3"_s);
    control<QLineEdit>(*form, u"txtTabEnd"_s)->setText(u"7"_s);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QVERIFY(form->applyOK());
    // The label follows the applied range, and the quantity shown is 7 - 3 + 1 = 5.
    QCOMPARE(root(rules)->child(0)->text(0), u"CUSTOMER (3-7)"_s);
    QCOMPARE(control<QLineEdit>(*form, u"txtQuantity"_s)->text(), u"5"_s);

    // A default rule keeps its label.
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    defaults->setCurrentItem(root(defaults)->child(0));
    control<QLineEdit>(*form, u"txtTabEnd"_s)->setText(u"50"_s);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    // Default items keep the bare table name, while the default rule's quantity is stored as 50.
    QCOMPARE(root(defaults)->child(0)->text(0), u"CUSTOMER"_s);
    QCOMPARE(m_fx->value(u"SELECT [Quantity] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 0 "
                         "AND [Id] = 1"_s)
                 .toLongLong(),
             50LL);
}

void tst_RuleEditor::applyTellsAKeyThatWouldRepeat_data()
{
    // CUSTOMER's identifier CUST_ID takes its values from its own range 1-5; the rule's End Range
    // is typed and applied, and the question to widen the range answered.
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("widen");
    QTest::addColumn<QString>("message");  // empty: none
    QTest::addColumn<qlonglong>("keyEnd"); // CUST_ID's End Range as stored after Apply

    // With 1 typed as the start and 8 as the end, the rule makes 8 rows, but the key's range 1-5
    // gives only 5 values. The question offers to widen the key's range to 1-8.
    const QString told = u"The rule for table CUSTOMER makes 8 rows, but its key CUST_ID takes its values from the "
                         "range 1-5, which gives only 5 different values: the key would repeat.\r\r"
                         "Do you want to widen the range to 1-8?"_s;
    QTest::newRow("End Range raised past the key's range, widened") << u"8"_s << true << told << 8LL;
    QTest::newRow("End Range raised past the key's range, kept") << u"8"_s << false << told << 5LL;
    QTest::newRow("End Range lowered to the key's range") << u"5"_s << false << QString() << 5LL;
}

void tst_RuleEditor::applyTellsAKeyThatWouldRepeat()
{
    QFETCH(QString, end);
    QFETCH(bool, widen);
    QFETCH(QString, message);
    QFETCH(qlonglong, keyEnd);
    // Marks column 1 of table 1 as an identifier. That column rule's range is then set to 1-5.
    m_fx->execute(
        u"UPDATE [Column] SET [Flag Identifier] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = 1 AND [Id] = 1"_s);
    m_fx->execute(u"UPDATE [TSO Insert Column Rule] SET [Start Range] = 1, [End Range] = 5 WHERE [FK DBS Id] = 1 "
                  "AND [FK TSO Id] = 1 AND [FK TTR Id] = 1 AND [FK COL Id] = 1"_s);
    auto form = open(ScenarioFixture::InsertScenario);
    control<QLineEdit>(*form, u"txtTabStart"_s)->setText(u"1"_s);
    control<QLineEdit>(*form, u"txtTabEnd"_s)->setText(end);
    // The answer is queued before Apply, because Apply asks the question while it runs.
    m_fx->ui().answer(widen ? MsgAnswer::Yes : MsgAnswer::No);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QVERIFY(form->applyOK());
    QCOMPARE(messageTexts(m_fx->ui()), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_fx->value(u"SELECT [End Range] FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                         "AND [FK TTR Id] = 1 AND [FK COL Id] = 1"_s)
                 .toLongLong(),
             keyEnd);
    // The table rule's End Range is stored as typed in every row, whether the key's range was
    // widened or not.
    QCOMPARE(m_fx->value(u"SELECT [End Range] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                         "AND [Id] = 1"_s)
                 .toString(),
             end);
}

void tst_RuleEditor::theQuantityFollowsTheRangeAndTakesNoTyping()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *quantity = control<QLineEdit>(*form, u"txtQuantity"_s);
    auto *end = control<QLineEdit>(*form, u"txtTabEnd"_s);
    const QString shown = quantity->text();
    QVERIFY(!shown.isEmpty());
    // A box the program computes looks like one the user cannot edit, and is one.
    QVERIFY(!quantity->isEnabled());
    QTest::mouseClick(quantity, Qt::LeftButton);
    QVERIFY(!quantity->hasFocus());
    test::typeKeys(quantity, u"7"_s);
    QCOMPARE(quantity->text(), shown);

    // End Range makes fewer rows, and the Quantity shown follows at Apply.
    QTest::mouseClick(end, Qt::LeftButton);
    end->selectAll();
    test::typeKeys(end, u"4"_s);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
    QVERIFY(form->applyOK());
    const long start = control<QLineEdit>(*form, u"txtTabStart"_s)->text().toLong();
    // The quantity is End minus Start plus one. With a start of 1 and an end of 4, it shows 4.
    QCOMPARE(quantity->text(), QString::number(4 - start + 1));
    QVERIFY(!quantity->isEnabled());
}

void tst_RuleEditor::leavingARuleThatFailsItsChecks_data()
{
    QTest::addColumn<int>("way"); // 0 Close, 1 the close box, 2 another rule
    QTest::addColumn<bool>("discard");
    QTest::newRow("Close, discarding the edits") << 0 << true;
    QTest::newRow("Close, staying on the rule") << 0 << false;
    QTest::newRow("the close box, discarding the edits") << 1 << true;
    QTest::newRow("the close box, staying on the rule") << 1 << false;
    QTest::newRow("another rule, discarding the edits") << 2 << true;
    QTest::newRow("another rule, staying on the rule") << 2 << false;
}

void tst_RuleEditor::leavingARuleThatFailsItsChecks()
{
    QFETCH(int, way);
    QFETCH(bool, discard);
    // Ways 0 and 1 close the form; way 2 moves to another rule.
    const bool close = way < 2;
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    auto *start = control<QLineEdit>(*form, u"txtTabStart"_s);
    // A start of 8 above an end of 3 fails the range check when the rule is left.
    start->setText(u"8"_s);
    control<QLineEdit>(*form, u"txtTabEnd"_s)->setText(u"3"_s);
    // Answers are used in order: OK for the check's message, then Yes or No to the question
    // whether to discard the change.
    m_fx->ui().answer(MsgAnswer::OK);
    m_fx->ui().answer(discard ? MsgAnswer::Yes : MsgAnswer::No);
    if (way == 0) {
        QTest::mouseClick(control<QPushButton>(*form, u"cmdCancel"_s), Qt::LeftButton);
    } else if (way == 1) {
        form->close();
    } else {
        rules->setCurrentItem(root(rules)->child(1));
    }
    const QString notSaved =
        close ? u"The last change was not saved."_s : u"The last modification has not been saved"_s;
    QCOMPARE(messageTexts(m_fx->ui()), (QStringList{u"Start number must be less than or equal to end number"_s,
                                                    notSaved + u"\r\rDiscard the change?"_s}));
    QCOMPARE(m_fx->ui().lastMessage().buttons, MsgButtons::YesNo);
    // The rule's stored End Range stays 10 in every row: nothing typed is written.
    QCOMPARE(m_fx->value(u"SELECT [End Range] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                         "AND [Id] = 1"_s)
                 .toLongLong(),
             10LL);
    if (close) {
        // Discarding lets the form close. Staying leaves it visible.
        QCOMPARE(form->isVisible(), !discard);
    } else {
        // Discarding moves to rule 2, the ORDERS item. Staying keeps rule 1 shown and selected.
        QCOMPARE(gTTRId, discard ? 2L : 1L);
        QCOMPARE(rules->currentItem(), root(rules)->child(discard ? 1 : 0));
    }
    // Staying keeps what was typed, to be corrected.
    QCOMPARE(start->text(), discard ? (close ? u"8"_s : u"1"_s) : u"8"_s);
}

void tst_RuleEditor::generateRunsTheRunWindowAndKeepsTheRule()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    rules->setCurrentItem(root(rules)->child(1));
    QCOMPARE(gTTRId, 2L);
    QString shown;
    // The handler records which dialog was shown and rejects it without running it.
    m_fx->ui().dialog([&shown](QDialog &dialog) {
        shown = dialog.objectName();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(control<QPushButton>(*form, u"cmdGenerate"_s), Qt::LeftButton);
    QCOMPARE(shown, u"frmGenerateData"_s);
    // Running the generate window leaves the same rule shown.
    QCOMPARE(gTTRId, 2L);

    // A failed Apply opens nothing.
    control<QLineEdit>(*form, u"txtTabStart"_s)->setText(u"0"_s);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdGenerate"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().dialogsShown, QStringList{u"frmGenerateData"_s});
    QCOMPARE(m_fx->ui().lastMessage().text, u"Please enter a start number greater than zero"_s);
}

void tst_RuleEditor::mainWindowCommandsOpenTheEditor()
{
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
    // The editor is opened from the main window's commands rather than through open(), and cleanup
    // unloads that window.
    frmMain *main = frmMain::load();
    QStringList titles;
    // Records each dialog's title and accepts it. A handler is queued before each command that
    // shows a dialog.
    const auto record = [&titles](QDialog &dialog) {
        titles << dialog.windowTitle();
        return int(QDialog::Accepted);
    };
    m_fx->ui().dialog(record);
    main->SSActiveToolBars1_ToolClick(u"ID_TbtEdit"_s);
    // The queued input answers ID_NewTS's prompt, and the new scenario's title carries that name.
    m_fx->ui().input(u"Weekly"_s);
    m_fx->ui().dialog(record);
    main->SSActiveToolBars1_ToolClick(u"ID_NewTS"_s);

    // A double click on a scenario of the delete list opens the editor on it.
    main->vstTSOList()->setCurrentIndex(1);
    QTreeWidget *deletes = main->lvwDeleteTSO();
    // Adds a delete-list item for scenario 2 with a null date, so there is an item for the double
    // click to open.
    QTreeWidgetItem *item = frmMain::addScenarioItem(deletes, u"Remove orders"_s, 2, QDateTime());
    main->show();
    m_fx->ui().dialog(record);
    // The signal is emitted directly, as a double click on the item would emit it.
    emit deletes->itemDoubleClicked(item, 0);
    QCOMPARE(titles, (QStringList{u"Edit Insert Data Scenario: Create orders"_s, u"Edit Insert Data Scenario: Weekly"_s,
                                  u"Edit Delete Data Scenario: Remove orders"_s}));
    QCOMPARE(m_fx->ui().dialogsShown, (QStringList{u"frmTTR"_s, u"frmTTR"_s, u"frmTTR"_s}));
}

void tst_RuleEditor::commandsOfOtherWindowsAnswerAndKeepTheEditor()
{
    auto form = open(ScenarioFixture::InsertScenario);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    rules->setCurrentItem(root(rules)->child(1));

    // Set Foreign Keys opens the diagram on the shown rule; afterwards the rule tree is read again
    // and the rule stays shown.
    long diagramRule = 0;
    m_fx->ui().dialog([&diagramRule](QDialog &diagram) {
        // Captures the rule id the diagram sees while it is open. The handler then returns the
        // dialog's own result.
        diagramRule = gTTRId;
        return int(diagram.result());
    });
    QTest::mouseClick(control<QPushButton>(*form, u"cmdDiagram"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().dialogsShown.constLast(), u"frmParentChildDiagram"_s);
    QCOMPARE(diagramRule, 2L);
    QCOMPARE(childTexts(root(rules)), (QStringList{u"CUSTOMER (1-10)"_s, u"ORDERS (1-20)"_s}));
    QCOMPARE(rules->currentItem(), root(rules)->child(1));
    QCOMPARE(gTTRId, 2L);

    // Create Load File and the value-source editor give the scenario back afterwards.
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    // With a default rule selected, Create Load File runs with gTSOId 0. gTSOId is back to 1 once
    // the dialog returns.
    defaults->setCurrentItem(root(defaults)->child(1));
    long shownWith = -1;
    m_fx->ui().dialog([&shownWith](QDialog &) {
        shownWith = gTSOId;
        return 0;
    });
    QTest::mouseClick(control<QPushButton>(*form, u"cmdLoadFile"_s), Qt::LeftButton);
    QCOMPARE(shownWith, 0L);
    QCOMPARE(m_fx->ui().dialogsShown.constLast(), u"frmCreateLoadFile"_s);
    QCOMPARE(gTSOId, 1L);
    // The first child under ORDERS's second column in the default tree, which the test uses as a
    // value source.
    QTreeWidgetItem *valueSource = root(defaults)->child(1)->child(1)->child(0);
    defaults->setCurrentItem(valueSource);
    // A double click opens the value-source editor. Afterwards gTSOId is back to scenario 1 and no
    // message was raised.
    emit defaults->itemDoubleClicked(valueSource, 0);
    QCOMPARE(gTSOId, 1L);
    QCOMPARE(m_fx->ui().messages.size(), 0);
    QCOMPARE(m_fx->ui().dialogsShown.last(), u"frmValueSource"_s);

    // Build Where Clause shows the SQL builder; cancelled, it keeps the where clause.
    form = open(ScenarioFixture::DeleteScenario);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdBuildWhere"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().dialogsShown.last(), u"frmSQLBuilder"_s);
    // The SQL builder is started through globals, whose values must say it edits the target and
    // was called for the where clause.
    QCOMPARE(gSQLBuilderRole, u"Target"_s);
    QCOMPARE(gSQLBuilderCaller, u"frmTTR_Where"_s);
    QCOMPARE(control<QTextEdit>(*form, u"rtfWhere"_s)->toPlainText(), u"WHERE ORDER_ID > 10"_s);
}

// QTEST_MAIN defines main here. The two members defined below are declared as slots in the class,
// so they still run as tests.
QTEST_MAIN(tst_RuleEditor)
void tst_RuleEditor::aValueTypedIsStoredExactlyAndShownAgain_data()
{
    QTest::addColumn<long>("scenario");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("stored");

    // Reads rule 1 of scenario 1 as "start/end", and the where clause of delete rule 1 of scenario
    // 2.
    const QString range = u"SELECT [Start Range] || '/' || [End Range] FROM [TSO Insert Table Rule] WHERE "
                          "[FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 1"_s;
    const QString where = u"SELECT [Where Clause] FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = 1 AND "
                          "[FK TSO Id] = 2 AND [Id] = 1"_s;
    const long insert = ScenarioFixture::InsertScenario;
    const long remove = ScenarioFixture::DeleteScenario;
    QTest::newRow("a start") << insert << u"txtTabStart"_s << u"7"_s << range << u"7/10"_s;
    // The largest 32-bit value is stored as typed.
    QTest::newRow("the largest end a range keeps")
        << insert << u"txtTabEnd"_s << u"2147483647"_s << range << u"1/2147483647"_s;
    // An end of 0 is stored as 0, the case in which a label shows the start alone.
    QTest::newRow("an end of 0, the start alone") << insert << u"txtTabEnd"_s << u"0"_s << range << u"1/0"_s;
    QTest::newRow("a where clause with quotes, not ASCII")
        << remove << u"rtfWhere"_s << u"WHERE NAME = 'Ø''Brïen' AND \"CITY\" <> 'Zürich'"_s << where
        << u"WHERE NAME = 'Ø''Brïen' AND \"CITY\" <> 'Zürich'"_s;
    // An empty where clause is expected back as an empty string.
    QTest::newRow("an empty where clause") << remove << u"rtfWhere"_s << QString() << where << QString();
}

void tst_RuleEditor::aValueTypedIsStoredExactlyAndShownAgain()
{
    QFETCH(long, scenario);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, check);
    QFETCH(QString, stored);
    const auto shown = [&box](frmTTR &form) {
        // The box is read as a line edit if one has that name, and otherwise as the where text
        // edit.
        auto *line = form.findChild<QLineEdit *>(box);
        return line != nullptr ? line->text() : control<QTextEdit>(form, box)->toPlainText();
    };
    {
        auto form = open(scenario);
        auto *field = control<QWidget>(*form, box);
        field->setFocus();
        // Ctrl+A then Delete empties the box through keystrokes, as a user would, before the new
        // value is typed.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        test::typeKeys(field, typed);
        QCOMPARE(shown(*form), typed);
        QTest::mouseClick(control<QPushButton>(*form, u"cmdApply"_s), Qt::LeftButton);
        QVERIFY(form->applyOK());
        QVERIFY(m_fx->ui().messages.isEmpty());
    }
    // The stored value must match character for character, including non-ASCII letters and quotes.
    QCOMPARE(m_fx->value(check).toString(), stored);
    auto again = open(scenario);
    // A freshly opened form must show exactly what was typed.
    QCOMPARE(shown(*again), typed);
}

#include "tst_ruleeditor.moc"
