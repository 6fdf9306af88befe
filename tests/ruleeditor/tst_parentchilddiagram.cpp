/*
 * Tests the Set Foreign Keys dialog, frmParentChildDiagram, and the modParentChildDiagram
 * functions behind it, on a shop schema where SHIPMENT names an order line by a two-column key.
 * Before each test, init writes database 1, scenario 1, four tables and their columns, sets the
 * globals the form reads, and makes SHIPMENT's rule 1 over rows 1-20; after each test, cleanup
 * releases the fixture and repository. Tests fill the panel, click buttons and answer boxes
 * through ScriptedUi's queued answers or its observer. They then compare the stored dependency and
 * table-rule rows, flattened to strings, the boxes drawn on the scene, and the exact texts of the
 * messages Apply shows.
 */
#include "Controls.h"
#include "TestSupport.h"

#include "ruleeditor/DiagramItems.h"
#include "ruleeditor/frmParentChildDiagram.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

// Tables and columns of the fixture: a shipment names one order line by a composite key, the
// line names its order, the order its customer.
enum : long { Customer = 1, Orders = 2, Line = 3, Shipment = 4 };

struct Box {
    QString table;
    QString fk;
    long ttrId;
    bool generated;
};

// Collects the table boxes of the scene and sorts them by the left edge of their rectangles, so
// the child's box, drawn leftmost, comes first and the parent boxes follow from left to right.
// qgraphicsitem_cast matches on each item's type(), so links and any other items are left out.
QVector<TableBoxItem *> boxes(QGraphicsScene *scene)
{
    QVector<TableBoxItem *> list;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder)) {
        if (auto *box = qgraphicsitem_cast<TableBoxItem *>(item)) {
            list.append(box);
        }
    }
    std::sort(list.begin(), list.end(), [](auto *a, auto *b) { return a->rect().left() < b->rect().left(); });
    return list;
}

// The links in the scene's stacking order, unsorted; callers sort their texts before comparing, so
// the order does not matter.
QVector<LinkItem *> links(QGraphicsScene *scene)
{
    QVector<LinkItem *> list;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder)) {
        if (auto *link = qgraphicsitem_cast<LinkItem *>(item)) {
            list.append(link);
        }
    }
    return list;
}

} // namespace

//! The dependency diagram on a small schema: child, parent, grandparent and a composite key.
class tst_ParentChildDiagram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savingDependenciesWritesTheRowsAndDrawsThem();
    void aForeignKeyIsStoredAsShownOnlyWhenAsked_data();
    void aForeignKeyIsStoredAsShownOnlyWhenAsked();
    void aChangeThatFailsValidationIsKeptAndNotSaved_data();
    void aChangeThatFailsValidationIsKeptAndNotSaved();
    void aGeneratedParentIsNotDeletedWithoutAsking_data();
    void aGeneratedParentIsNotDeletedWithoutAsking();
    void returnOnAResetQuestionKeepsTheSettings_data();
    void returnOnAResetQuestionKeepsTheSettings();
    void aForeignKeyOfTwoColumnsTakesOneParentRow_data();
    void aForeignKeyOfTwoColumnsTakesOneParentRow();
    void aSaveThatDropsARuleFromTheListKeepsTheChoice();
    void aQuantityBeyondTheKeysRangeIsToldAtApply_data();
    void aQuantityBeyondTheKeysRangeIsToldAtApply();
    void aPlaceholderShowsTheChildRulesRangeAsWidened();
    void aKeyItsColumnCannotHoldIsToldAtApply_data();
    void aKeyItsColumnCannotHoldIsToldAtApply();
    void aTimeKeyThatComesRoundAfterADayIsToldAtApply_data();
    void aTimeKeyThatComesRoundAfterADayIsToldAtApply();
    void aKeyWhoseValuesMeetIsToldAtApply_data();
    void aKeyWhoseValuesMeetIsToldAtApply();
    void aSecondRuleOfTheTableMakingTheSameKeysIsToldAtApply_data();
    void aSecondRuleOfTheTableMakingTheSameKeysIsToldAtApply();
    void aKeyFromTheParentsRowsIsToldAtApply_data();
    void aKeyFromTheParentsRowsIsToldAtApply();
    void aSecondRuleBesideTheParentRowsAKeyNamesIsToldAtApply_data();
    void aSecondRuleBesideTheParentRowsAKeyNamesIsToldAtApply();
    void tablesWhoseSetKeysNameEachOtherAreToldAtApply();
    void aKeySetInPartIsToldAtApply_data();
    void aKeySetInPartIsToldAtApply();
    void aScenarioWithoutRulesShowsItsMessage();
    void aNumberBoxIsTypedOverAfterAClickAndEditsWithItsKeys();
    void aTableNameThatRepeatsShowsItsOwner_data();
    void aTableNameThatRepeatsShowsItsOwner();

private:
    // Both read the first column of the query's first row through scalar, and count turns it into
    // a number.
    qint64 count(const QString &sql, const QVariantList &params = {}) const;
    QVariant value(const QString &sql, const QVariantList &params = {}) const;
    //! Dependency rows, child rule / child column / parent rule / parent column / increment / per parent.
    QStringList dependencies() const;
    //! Rows that point at nothing: dependencies without their rules, column rules without their
    //! table rule, parent-only rules that no dependency names.
    QStringList danglingRows() const;
    void choose(QComboBox *list, const QString &text);
    void fillPanel(frmParentChildDiagram &form, const QString &start, const QString &end, bool generate,
                   const QString &perParent, const QString &increment);
    void saveImage(frmParentChildDiagram &form, const QString &name);
    //! Gives the child rule the range 1-100 and perParent rows for each parent row, one parent row
    //! after the other, applies it and gives back the texts of the boxes shown.
    QStringList applyChildRangeOf100(frmParentChildDiagram &form, long perParent);

    // Made fresh in init and dropped in cleanup, so each test has its own fixture, folder and
    // scripted UI.
    std::unique_ptr<test::RepositoryFixture> m_fx;
    // Opened after the fixture in init and closed before it in cleanup; mutable so the const query
    // helpers can reach its database.
    mutable std::optional<RepositoryScope> m_repository;
};

void tst_ParentChildDiagram::init()
{
    m_fx = std::make_unique<test::RepositoryFixture>();
    QVERIFY(m_fx->isValid());
    // If the fixture is not valid, QVERIFY returns before the scope opens, and QtTest then skips
    // the test function.
    m_repository.emplace();
    db::Database &db = m_repository->db();
    // Database 1 and its scenario 1, which every query below filters on.
    db.execute(u"INSERT INTO [Database] ([Id], [Name], [Source]) VALUES (1, 'Shop', 'M')"_s);
    db.execute(u"INSERT INTO [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) VALUES (1, 'Ship', 1, 'I')"_s);
    // Tables get an empty owner, so labels show bare names until a name repeats across owners.
    const auto table = [&db](long id, const QString &name) {
        db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, ?, ?, '')"_s,
                   {qlonglong(id), name});
    };
    // Each column's Sort Order equals its Id, and every column starts as Integer. refTab and
    // refCol name the referenced table and column, and are 0 for columns that reference nothing.
    const auto column = [&db](long tab, long id, const QString &name, const QString &role, long refTab, long refCol) {
        db.execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], "
                   "[Kestrova Data Type], [Role], [FK COL TAB Id], [FK COL Id]) VALUES (1, ?, ?, ?, ?, 'Integer', ?, "
                   "?, ?)"_s,
                   {qlonglong(tab), qlonglong(id), qlonglong(id), name, role, qlonglong(refTab), qlonglong(refCol)});
    };
    table(Customer, u"CUSTOMER"_s);
    column(Customer, 1, u"CUST_ID"_s, u"Primary Key"_s, 0, 0);
    table(Orders, u"ORDERS"_s);
    column(Orders, 1, u"ORDER_ID"_s, u"Primary Key"_s, 0, 0);
    column(Orders, 2, u"CUST_ID"_s, u"Foreign Key"_s, Customer, 1);
    table(Line, u"LINE"_s);
    // LINE's key is ORDER_ID (column 1, which names ORDERS) together with LINE_NO (column 2).
    column(Line, 1, u"ORDER_ID"_s, u"Foreign Key"_s, Orders, 1);
    column(Line, 2, u"LINE_NO"_s, u"Primary Key"_s, 0, 0);
    table(Shipment, u"SHIPMENT"_s);
    column(Shipment, 1, u"SHIP_ID"_s, u"Primary Key"_s, 0, 0);
    // SHIPMENT's columns 2 and 3 together name one LINE row: ORDER_ID points at LINE's column 1
    // and LINE_NO at its column 2.
    column(Shipment, 2, u"ORDER_ID"_s, u"Foreign Key"_s, Line, 1);
    column(Shipment, 3, u"LINE_NO"_s, u"Foreign Key"_s, Line, 2);
    gDBSId = 1;
    gDBSName = u"Shop"_s;
    gDBSDirectory = m_fx->folder();
    gTSOId = 1;
    gTSOName = u"Ship"_s;
    // No rule is chosen yet; the form picks one when it opens, which the first test checks as
    // gTTRId 1.
    gTTRId = 0;
    // The scenario's one table as the rule editor makes it.
    QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Shipment, 1, 20, true), 1L);
}

void tst_ParentChildDiagram::cleanup()
{
    // Released in the reverse order of init: the scope before the fixture.
    m_repository.reset();
    m_fx.reset();
}

qint64 tst_ParentChildDiagram::count(const QString &sql, const QVariantList &params) const
{
    return m_repository->db().scalar(sql, params).toLongLong();
}

QVariant tst_ParentChildDiagram::value(const QString &sql, const QVariantList &params) const
{
    return m_repository->db().scalar(sql, params);
}

// Each row becomes eight space-joined fields: child rule, child table, child column, parent rule,
// parent table, parent column, increment, per parent. For example, 1 4 2 2 3 1 2 2 reads: rule 1
// of SHIPMENT (4), column 2 ORDER_ID, from rule 2 of LINE (3), column 1, with increment 2 and 2
// per parent. Rows are sorted by child rule, then child column.
QStringList tst_ParentChildDiagram::dependencies() const
{
    QStringList rows;
    const db::Recordset rs = m_repository->db().openRecordset(
        u"SELECT * FROM [resolver TTR dependency] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
        "ORDER BY [FK Child TTR Id], [FK Child COL Id]"_s);
    for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
        QStringList fields;
        for (const QString &name : {u"FK Child TTR Id"_s, u"FK Child TAB Id"_s, u"FK Child COL Id"_s,
                                    u"FK Parent TTR Id"_s, u"FK Parent TAB Id"_s, u"FK Parent COL Id"_s,
                                    u"Increment parent count"_s, u"Quantity children per parent"_s}) {
            fields << r.text(name);
        }
        rows << fields.join(u' ');
    }
    return rows;
}

// Runs four counting queries and names each one that finds a row; an empty list means every row
// points at rows that exist.
QStringList tst_ParentChildDiagram::danglingRows() const
{
    QStringList found;
    const auto check = [&](const QString &what, const QString &sql) {
        if (count(sql) > 0) {
            found << what;
        }
    };
    check(u"dependency without its child rule"_s,
          u"SELECT COUNT(*) FROM [resolver TTR dependency] d WHERE NOT EXISTS (SELECT 1 FROM [TSO Insert Table Rule] r "
          "WHERE r.[FK DBS Id] = d.[FK DBS Id] AND r.[FK TSO Id] = d.[FK TSO Id] AND r.[Id] = d.[FK Child TTR Id])"_s);
    // A dependency also counts here when its parent rule exists but belongs to a table other than
    // the one the dependency names.
    check(u"dependency without its parent rule"_s,
          u"SELECT COUNT(*) FROM [resolver TTR dependency] d WHERE NOT EXISTS (SELECT 1 FROM [TSO Insert Table Rule] r "
          "WHERE r.[FK DBS Id] = d.[FK DBS Id] AND r.[FK TSO Id] = d.[FK TSO Id] AND r.[Id] = d.[FK Parent TTR Id] "
          "AND r.[FK TAB Id] = d.[FK Parent TAB Id])"_s);
    check(u"column rule without its table rule"_s,
          u"SELECT COUNT(*) FROM [TSO Insert Column Rule] c WHERE NOT EXISTS (SELECT 1 FROM [TSO Insert Table Rule] r "
          "WHERE r.[FK DBS Id] = c.[FK DBS Id] AND r.[FK TSO Id] = c.[FK TSO Id] AND r.[Id] = c.[FK TTR Id])"_s);
    // Rules whose flag is 0 or null are parent-only; such a rule that no dependency names as its
    // parent is left over.
    check(u"parent-only rule that no dependency names"_s,
          u"SELECT COUNT(*) FROM [TSO Insert Table Rule] r WHERE COALESCE(r.[Flag Use Generated Data], 0) = 0 AND "
          "NOT EXISTS (SELECT 1 FROM [resolver TTR dependency] d WHERE d.[FK DBS Id] = r.[FK DBS Id] AND "
          "d.[FK TSO Id] = r.[FK TSO Id] AND d.[FK Parent TTR Id] = r.[Id])"_s);
    return found;
}

// A missing text fails the test, but QVERIFY2 returns only from this helper, so the caller goes on
// with the list unchanged.
void tst_ParentChildDiagram::choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

// Sets the parent range, the generate tick, the children per parent and the increment without
// clicking. The caller's Apply, switch or Close decides whether they are stored.
void tst_ParentChildDiagram::fillPanel(frmParentChildDiagram &form, const QString &start, const QString &end,
                                       bool generate, const QString &perParent, const QString &increment)
{
    control<QLineEdit>(form, u"txtParStart"_s)->setText(start);
    control<QLineEdit>(form, u"txtParEnd"_s)->setText(end);
    control<QCheckBox>(form, u"chkGenerate"_s)->setChecked(generate);
    control<QLineEdit>(form, u"txtQtyGenerate"_s)->setText(perParent);
    control<QLineEdit>(form, u"txtIncrement"_s)->setText(increment);
}

// Renders the items' bounding area, with a 20-unit margin on each side, onto a white image of the
// same size. The area is mapped onto the image from its top-left corner, and the image is saved
// into the fixture's folder; a failed save fails the test.
void tst_ParentChildDiagram::saveImage(frmParentChildDiagram &form, const QString &name)
{
    QGraphicsScene *scene = form.scene();
    const QRectF area = scene->itemsBoundingRect().adjusted(-20, -20, 20, 20);
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    QVERIFY(image.save(QDir(m_fx->folder()).filePath(name)));
    // One copy outside the temporary folder for a person to look at, when asked for.
    const QString keep = qEnvironmentVariable("KESTROVA_DIAGRAM_RENDER");
    if (!keep.isEmpty()) {
        QVERIFY(image.save(keep));
    }
}

void tst_ParentChildDiagram::savingDependenciesWritesTheRowsAndDrawsThem()
{
    ScriptedUi &ui = m_fx->ui();
    {
        frmParentChildDiagram form;
        form.show();
        auto *rules = control<QComboBox>(form, u"cboTTR"_s);
        auto *fks = control<QComboBox>(form, u"cboFK"_s);
        auto *apply = control<QPushButton>(form, u"cmdApply"_s);
        // The title carries the scenario's name.
        QCOMPARE(form.windowTitle(), u"Set Foreign Keys: Ship"_s);
        // Opening the form chose SHIPMENT's rule, the only one in the scenario.
        QCOMPARE(gTTRId, 1L);
        QCOMPARE(rules->count(), 1);
        QCOMPARE(rules->itemText(0), u"SHIPMENT (1-20)"_s);
        // SHIPMENT's two foreign-key columns, with ORDER_ID current.
        QCOMPARE(fks->count(), 2);
        QCOMPARE(fks->currentText(), u"ORDER_ID"_s);
        // Nothing resolved yet: the child box and two cyan placeholders with the child's figures.
        QVector<TableBoxItem *> drawn = boxes(form.scene());
        QCOMPARE(drawn.size(), 3);
        // The child's box has no key column, hence the empty second row; the LINE placeholder
        // copies the child's range and quantity.
        QCOMPARE(drawn[0]->rows(), (QStringList{u"SHIPMENT"_s, u""_s, u"(1-20)"_s, u"Qty: 20"_s}));
        QCOMPARE(drawn[1]->rows(), (QStringList{u"LINE"_s, u"ORDER_ID"_s, u"(1-20)"_s, u"Qty: 20"_s}));
        // The LINE_NO placeholder sits at (300, 250), 200 by 100.
        QCOMPARE(drawn[2]->rect(), QRectF(300, 250, 200, 100));
        QVERIFY(!drawn[1]->box().generated);
        // Only the box of the key chosen in the list is highlighted.
        QVERIFY(drawn[1]->highlighted());
        QVERIFY(!drawn[2]->highlighted());
        // Reset this FK stays disabled while the key has nothing stored.
        QVERIFY(!control<QPushButton>(form, u"cmdClearOne"_s)->isEnabled());
        // A new key starts at one child per parent row.
        QCOMPARE(control<QLineEdit>(form, u"txtQtyGenerate"_s)->text(), u"1"_s);

        // SHIPMENT.ORDER_ID from a LINE rule that is generated too: both columns of the composite
        // key take their values from that rule's rows.
        fillPanel(form, u"1"_s, u"10"_s, true, u"2"_s, u"2"_s);
        apply->click();
        // Both columns now name LINE's new rule 2 and its columns 1 and 2, two shipments per line
        // with increment 2. One Apply stores the whole key.
        QCOMPARE(dependencies(), (QStringList{u"1 4 2 2 3 1 2 2"_s, u"1 4 3 2 3 2 2 2"_s}));
        QCOMPARE(rules->count(), 2);
        // The parent rule joins the list, labelled by its rows 1-10.
        QCOMPARE(rules->itemText(1), u"LINE (1-10)"_s);
        // Ten lines at two shipments each give exactly the 20 that the child's range already
        // makes.
        QCOMPARE(control<QLineEdit>(form, u"txtChildQty"_s)->text(), u"20"_s);
        QVERIFY(control<QPushButton>(form, u"cmdClearOne"_s)->isEnabled());
        // A second Apply without edits adds nothing.
        apply->click();
        // Still only SHIPMENT's rule and LINE's: the repeated Apply made no second parent rule.
        QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule]"_s), 2);

        // SHIPMENT.LINE_NO, the other half of the key, picked on the diagram: it shows the key as
        // set, and choosing the LINE rule writes nothing more.
        drawn = boxes(form.scene());
        QGraphicsView *view = control<QGraphicsView>(form, u"MDraw"_s);
        // mapFromScene turns the box's scene centre into viewport coordinates, where the click has
        // to land.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(drawn[2]->rect().center()));
        // Picking the box switches the list to LINE_NO and loads its stored settings: parent end
        // 10, generated, and resettable.
        QCOMPARE(fks->currentText(), u"LINE_NO"_s);
        QCOMPARE(control<QLineEdit>(form, u"txtParEnd"_s)->text(), u"10"_s);
        QVERIFY(control<QCheckBox>(form, u"chkGenerate"_s)->isChecked());
        QVERIFY(control<QPushButton>(form, u"cmdClearOne"_s)->isEnabled());
        // Switching to LINE's rule with nothing edited stores nothing more, and gTTRId follows the
        // choice.
        choose(rules, u"LINE (1-10)"_s);
        QCOMPARE(gTTRId, 2L);
        QCOMPARE(dependencies(), (QStringList{u"1 4 2 2 3 1 2 2"_s, u"1 4 3 2 3 2 2 2"_s}));
        QCOMPARE(rules->count(), 2);

        // LINE.ORDER_ID from ORDERS 1-6, three lines per order: LINE grows to 18 and SHIPMENT,
        // two per line, follows to 36. A run makes LINE's range 1-10 whole, 20 rows: the panel
        // counts those, as the run and the key messages do (the offer of a range of 18 declined).
        QCOMPARE(fks->currentText(), u"ORDER_ID"_s);
        fillPanel(form, u"1"_s, u"6"_s, true, u"3"_s, u"3"_s);
        apply->click();
        QCOMPARE(control<QLineEdit>(form, u"txtChildQty"_s)->text(), u"20"_s);
        // The offer to shrink LINE to 18 rows is declined, so LINE keeps its range 1-10, as rule
        // 2's row further down shows.
        QCOMPARE(ui.lastMessage().text,
                 u"The rule for table LINE makes 20 rows: a run makes its range 1-10 whole, while its keys ask for "
                 "18.\r\rDo you want it to make 18 rows, with the range 1-18?"_s);
        ui.clearRecord();
        // SHIPMENT's quantity follows what the keys ask for: 6 orders × 3 lines = 18 lines, × 2
        // shipments = 36, not the 20 of its range.
        QCOMPARE(value(u"SELECT [Quantity] FROM [TSO Insert Table Rule] WHERE [Id] = 1"_s).toLongLong(), 36);

        // ORDERS.CUST_ID from CUSTOMER 1-3, two orders each.
        choose(rules, u"ORDERS (1-6)"_s);
        fillPanel(form, u"1"_s, u"3"_s, true, u"2"_s, u"2"_s);
        // Close stores the edited panel the same way Apply does: ORDERS' key appears among the
        // dependencies below, with CUSTOMER as rule 4.
        control<QPushButton>(form, u"cmdClose"_s)->click();
        QVERIFY(!form.isVisible());
    }
    // Rule 2's ORDER_ID comes from rule 3 ORDERS, three lines per order; rule 3's CUST_ID comes
    // from rule 4 CUSTOMER, two orders per customer.
    QCOMPARE(dependencies(),
             (QStringList{u"1 4 2 2 3 1 2 2"_s, u"1 4 3 2 3 2 2 2"_s, u"2 3 1 3 2 1 3 3"_s, u"3 2 2 4 1 1 2 2"_s}));
    // A table rule as table, start, end, quantity and G (generated) or - (not); empty when the
    // rule no longer exists.
    const auto rule = [this](long id) {
        const db::Recordset r = m_repository->db().openRecordset(
            u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = ?"_s,
            {qlonglong(id)});
        return r.eof() ? QString()
                       : QStringList{r.text(u"FK TAB Id"_s), r.text(u"Start Range"_s), r.text(u"End Range"_s),
                                     r.text(u"Quantity"_s), r.flag(u"Flag Use Generated Data"_s) ? u"G"_s : u"-"_s}
                             .join(u' ');
    };
    QCOMPARE(rule(1), u"4 1 20 36 G"_s);
    // LINE keeps its range 1-10 but makes the 18 rows its key asks for. ORDERS makes 3 × 2 = 6 and
    // CUSTOMER its 3.
    QCOMPARE(rule(2), u"3 1 10 18 G"_s);
    QCOMPARE(rule(3), u"2 1 6 6 G"_s);
    QCOMPARE(rule(4), u"1 1 3 3 G"_s);
    // A run fills every parent table before the tables that refer to it.
    QCOMPARE(count(u"SELECT COUNT(*) FROM [resolver TTR dependency] d JOIN [TSO Insert Table Rule] c ON "
                   "c.[FK DBS Id] = d.[FK DBS Id] AND c.[FK TSO Id] = d.[FK TSO Id] AND c.[Id] = d.[FK Child TTR Id] "
                   "JOIN [TSO Insert Table Rule] p ON p.[FK DBS Id] = d.[FK DBS Id] AND p.[FK TSO Id] = d.[FK TSO Id] "
                   "AND p.[Id] = d.[FK Parent TTR Id] WHERE p.[Sort Order] >= c.[Sort Order]"_s),
             0);
    // Every parent rule has its column rules, which the run reads its key values from.
    QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Column Rule] WHERE [FK TTR Id] = 2"_s), 2);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));

    // The diagram of SHIPMENT: one box per rule, each link ending at its foreign key's box.
    gTTRId = 1;
    {
        // gTTRId was set back to rule 1, so this form opens on SHIPMENT's diagram.
        frmParentChildDiagram form;
        form.show();
        const QVector<TableBoxItem *> drawn = boxes(form.scene());
        QCOMPARE(drawn.size(), 3);
        QCOMPARE(drawn[1]->ttrId(), 2L);
        // Reopened, the LINE boxes show the stored rule: range 1-10 and its 18 rows.
        QCOMPARE(drawn[1]->rows(), (QStringList{u"LINE"_s, u"ORDER_ID"_s, u"(1-10)"_s, u"Qty: 18"_s}));
        QVERIFY(drawn[1]->box().generated);
        // Both columns of the key end at the same LINE rule.
        QCOMPARE(drawn[2]->ttrId(), 2L);
        QCOMPARE(drawn[2]->rows(), (QStringList{u"LINE"_s, u"LINE_NO"_s, u"(1-10)"_s, u"Qty: 18"_s}));
        QVERIFY(drawn[2]->box().generated);
        const QVector<LinkItem *> drawnLinks = links(form.scene());
        QCOMPARE(drawnLinks.size(), 2);
        QStringList ends;
        for (LinkItem *link : drawnLinks) {
            QCOMPARE(link->childBox(), drawn[0]);
            // Each link is written as column=rule of its parent end, followed by the link's own
            // text, and the list is sorted so the scene's order does not matter.
            ends << link->parentBox()->fkColumnName() + u"="_s + QString::number(link->parentBox()->ttrId()) + u" "_s +
                        link->ttrId();
        }
        ends.sort();
        QCOMPARE(ends, (QStringList{u"LINE_NO=2 Link between 1 and 2"_s, u"ORDER_ID=2 Link between 1 and 2"_s}));
        saveImage(form, u"shipment.png"_s);

        // Reset this FK of ORDER_ID: its LINE parent is generated, so the user is asked twice.
        ui.answer(MsgAnswer::Yes);
        // Queued together before the click: the first Yes for the confirmation, this one for the
        // question about LINE's generated rule.
        ui.answer(MsgAnswer::Yes);
        control<QPushButton>(form, u"cmdClearOne"_s)->click();
        QVERIFY(!form.isVisible());
        // Only the first question's wording is checked here; the second is the one about deleting
        // LINE's rule.
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages[0].text, u"Do you really want to delete all the settings for this Foreign Key?"_s);
    }
    // The whole key is reset: LINE rule 2 went with its own dependency; ORDERS and CUSTOMER,
    // generated, stay.
    QCOMPARE(dependencies(), (QStringList{u"3 2 2 4 1 1 2 2"_s}));
    QCOMPARE(rule(2), QString());
    // With no key asking for more rows, SHIPMENT's quantity falls back to the 20 of its range.
    QCOMPARE(rule(1), u"4 1 20 20 G"_s);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));

    // Reset all: every dependency goes, the generated rules stay.
    ui.clearRecord();
    // A single Yes, for the one confirmation that Reset all asks.
    ui.answer(MsgAnswer::Yes);
    {
        frmParentChildDiagram form;
        form.show();
        control<QPushButton>(form, u"cmdClearAll"_s)->click();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(dependencies(), QStringList());
    QCOMPARE(rule(1), u"4 1 20 20 G"_s);
    QCOMPARE(rule(3), u"2 1 6 6 G"_s);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));
}

void tst_ParentChildDiagram::aForeignKeyIsStoredAsShownOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("rows"); // dependencies after the action
    QTest::addColumn<QString>("parent");   // the parent rule made: table, start, end, quantity, flag

    // SHIPMENT (1-20) opens on ORDER_ID, the first column of its key to LINE, not resolved yet:
    // the panel shows the child's range, one per parent, an increment of one, not generated.
    const QStringList shown = {u"1 4 2 3 3 1 1 1"_s, u"1 4 3 3 3 2 1 1"_s};
    // Apply and Generate store the key as the panel shows it. The new LINE rule is 3, because rule
    // 2 is the ORDERS rule this test makes, and it is not generated.
    QTest::newRow("Apply") << u"cmdApply"_s << shown << u"3 1 20 20 -"_s;
    QTest::newRow("Generate") << u"cmdGenerate"_s << shown << u"3 1 20 20 -"_s;
    // Switching column or rule, or closing, with nothing edited stores nothing.
    QTest::newRow("another column") << u"cboFK"_s << QStringList() << QString();
    QTest::newRow("another rule") << u"cboTTR"_s << QStringList() << QString();
    QTest::newRow("Close") << u"cmdClose"_s << QStringList() << QString();
}

void tst_ParentChildDiagram::aForeignKeyIsStoredAsShownOnlyWhenAsked()
{
    QFETCH(QString, action);
    QFETCH(QStringList, rows);
    QFETCH(QString, parent);
    ScriptedUi &ui = m_fx->ui();
    // A second child rule, so that there is another rule to choose.
    QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Orders, 1, 10, true), 2L);
    // SHIPMENT's rule is current, so the form opens on it.
    gTTRId = 1;
    frmParentChildDiagram form;
    form.show();
    QCOMPARE(control<QComboBox>(form, u"cboFK"_s)->currentText(), u"ORDER_ID"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtParStart"_s)->text(), u"1"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtParEnd"_s)->text(), u"20"_s);
    // Rules plus dependencies, one number that any stored row raises.
    const auto stored = [this] {
        return count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule]"_s) +
               count(u"SELECT COUNT(*) FROM [resolver TTR dependency]"_s);
    };
    const qint64 before = stored();
    if (action == u"cboFK"_s) {
        // Index 1 is LINE_NO.
        control<QComboBox>(form, action)->setCurrentIndex(1);
    } else if (action == u"cboTTR"_s) {
        choose(control<QComboBox>(form, action), u"ORDERS (1-10)"_s);
    } else {
        // The run window opens and is closed at once.
        ui.dialog([](QDialog &) { return int(QDialog::Rejected); });
        control<QPushButton>(form, action)->click();
    }
    QCOMPARE(dependencies(), rows);
    // No action shows a message: storing a key whose parent rule is not generated asks nothing.
    QCOMPARE(ui.messages.size(), 0);
    if (parent.isEmpty()) {
        QCOMPARE(stored(), before);
        return;
    }
    const db::Recordset made = m_repository->db().openRecordset(
        u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [Id] = 3"_s);
    // The parent rule made for the key is rule 3.
    QVERIFY(!made.eof());
    QCOMPARE((QStringList{made.text(u"FK TAB Id"_s), made.text(u"Start Range"_s), made.text(u"End Range"_s),
                          made.text(u"Quantity"_s), made.flag(u"Flag Use Generated Data"_s) ? u"G"_s : u"-"_s}
                  .join(u' ')),
             parent);
    QVERIFY(control<QPushButton>(form, u"cmdClearOne"_s)->isEnabled());
    // Stored once: a second Apply, and Apply on the other column of the key, store nothing more.
    const qint64 after = stored();
    // Apply again, then switch to LINE_NO, which holds the same key, and Apply once more; no count
    // may change.
    control<QPushButton>(form, u"cmdApply"_s)->click();
    control<QComboBox>(form, u"cboFK"_s)->setCurrentIndex(1);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QCOMPARE(stored(), after);
    QCOMPARE(dependencies(), rows);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));
}

void tst_ParentChildDiagram::aChangeThatFailsValidationIsKeptAndNotSaved_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // An end of 0 is taken without a message.
    QTest::newRow("a child end of 0 is accepted") << u"txtChildEnd"_s << u"0"_s << QString();
    // SHIPMENT's end is 20, so a start of 30 lies above it.
    QTest::newRow("child start above end")
        << u"txtChildStart"_s << u"30"_s << u"Child start range must be less than or equal to Child end range"_s;
    QTest::newRow("child start 0") << u"txtChildStart"_s << u"0"_s
                                   << u"Please enter a Child start range greater than zero"_s;
    // The parent start shown is 1, so -3 ends below it.
    QTest::newRow("parent end below start")
        << u"txtParEnd"_s << u"-3"_s << u"Parent start range must be less than or equal to Parent end range"_s;
    QTest::newRow("parent start 0") << u"txtParStart"_s << u"0"_s
                                    << u"Please enter a Parent start range greater than zero"_s;
    QTest::newRow("quantity 0") << u"txtQtyGenerate"_s << u"0"_s
                                << u"Please enter a generation quantity greater than zero"_s;
    // An empty increment is told as not greater than zero.
    QTest::newRow("increment 0") << u"txtIncrement"_s << u""_s
                                 << u"Please enter an increment quantity greater than zero"_s;
    // A lone minus sign is not a whole number.
    QTest::newRow("no number") << u"txtParStart"_s << u"-"_s << u"Please enter a whole number."_s;
}

void tst_ParentChildDiagram::aChangeThatFailsValidationIsKeptAndNotSaved()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    auto *fks = control<QComboBox>(form, u"cboFK"_s);
    // The field is edited, then the switch to LINE_NO is what runs the checks.
    control<QLineEdit>(form, field)->setText(text);
    fks->setCurrentIndex(1);
    if (message.isEmpty()) {
        // An end of 0 stands for one row at the start: no error, and the switch happens.
        QCOMPARE(fks->currentIndex(), 1);
        QCOMPARE(ui.messages.size(), 0);
        return;
    }
    // The switch is refused, the edit stays for the user to correct, and nothing is written.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.lastMessage().text, message);
    QCOMPARE(fks->currentIndex(), 0);
    QCOMPARE(control<QLineEdit>(form, field)->text(), text);
    QCOMPARE(count(u"SELECT COUNT(*) FROM [resolver TTR dependency]"_s), 0);
    QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule]"_s), 1);
    // Close keeps the dialog open too, and Generate opens no run window.
    control<QPushButton>(form, u"cmdClose"_s)->click();
    QVERIFY(form.isVisible());
    control<QPushButton>(form, u"cmdGenerate"_s)->click();
    QVERIFY(ui.dialogsShown.isEmpty());
    // One message each for the refused switch, the refused Close and the refused Generate.
    QCOMPARE(ui.messages.size(), 3);
}

void tst_ParentChildDiagram::aGeneratedParentIsNotDeletedWithoutAsking_data()
{
    QTest::addColumn<bool>("byReturn"); // the question about the LINE rule answered by Return, not No
    QTest::newRow("No") << false;
    QTest::newRow("Return") << true;
}

void tst_ParentChildDiagram::aGeneratedParentIsNotDeletedWithoutAsking()
{
    QFETCH(bool, byReturn);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    // LINE rows 1-10, generated, one shipment per line.
    fillPanel(form, u"1"_s, u"10"_s, true, u"1"_s, u"1"_s);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    // One dependency per column of the composite key.
    QCOMPARE(dependencies().size(), 2);
    // Apply offered SHIPMENT a range of the 10 rows its key asks for (its 1-20 makes 20): declined.
    QCOMPARE(ui.messages.size(), 1);
    // Clears the offer Apply made, so the reset's questions are counted from zero.
    ui.clearRecord();
    // Yes to the reset, Cancel to the question about the generated LINE rule: nothing changes.
    ui.answer(MsgAnswer::Yes);
    // Cancel on the question about LINE's rule stops the whole reset, as the counts below show.
    ui.answer(MsgAnswer::Cancel);
    control<QPushButton>(form, u"cmdClearOne"_s)->click();
    QVERIFY(form.isVisible());
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages[1].text,
             u"The parent table of this Foreign Key, LINE (1-10), is selected for data generation. Do you want to "
             "delete its table rule too?\r\rYes deletes it with the Foreign Key's settings; No keeps it, with its "
             "rows, and resets only the Foreign Key."_s);
    // Three buttons: Yes deletes the rule with the key, No keeps it, and Cancel keeps everything.
    QCOMPARE(ui.messages[1].buttons, MsgButtons::YesNoCancel);
    QCOMPARE(dependencies().size(), 2);
    QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule]"_s), 2);

    // No, or Return: the key is reset and the LINE rule stays, flagged for generation, with its rows.
    ui.answer(MsgAnswer::Yes);
    if (byReturn) {
        // Answers the three-button question with its default, as Return would. Other boxes get no
        // answer here and are left to the Yes queued above.
        ui.observer = [](const ScriptedUi::Message &box) -> std::optional<MsgAnswer> {
            if (box.buttons != MsgButtons::YesNoCancel) {
                return std::nullopt;
            }
            return box.defaultAnswer;
        };
    } else {
        ui.answer(MsgAnswer::No);
    }
    control<QPushButton>(form, u"cmdClearOne"_s)->click();
    ui.observer = nullptr;
    QVERIFY(!form.isVisible());
    QCOMPARE(dependencies(), QStringList());
    // LINE's rule is still there, still generated, with its 10 rows.
    QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule] WHERE [FK TAB Id] = 3 AND "
                   "[Flag Use Generated Data] = 1 AND [Quantity] = 10"_s),
             1);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));
}

void tst_ParentChildDiagram::returnOnAResetQuestionKeepsTheSettings_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::newRow("Reset this FK") << u"cmdClearOne"_s
                                   << u"Do you really want to delete all the settings for this Foreign Key?"_s;
    QTest::newRow("Reset all FKs") << u"cmdClearAll"_s
                                   << u"Do you really want to delete all the Foreign Key settings for all the tables "
                                      "for this scenario?"_s;
}

void tst_ParentChildDiagram::returnOnAResetQuestionKeepsTheSettings()
{
    QFETCH(QString, button);
    QFETCH(QString, question);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    fillPanel(form, u"1"_s, u"10"_s, true, u"1"_s, u"1"_s);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    const QStringList stored = dependencies();
    QCOMPARE(stored.size(), 2);
    const qint64 rules = count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule]"_s);
    ui.messages.clear();
    // Return takes the button that the box makes its default.
    ui.observer = [](const ScriptedUi::Message &box) -> std::optional<MsgAnswer> { return box.defaultAnswer; };
    control<QPushButton>(form, button)->click();
    ui.observer = nullptr;

    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.lastMessage().text, question);
    // A Yes/No question whose default is No, so Return keeps everything and the form stays open.
    QCOMPARE(ui.lastMessage().buttons, MsgButtons::YesNo);
    QCOMPARE(ui.lastMessage().defaultAnswer, MsgAnswer::No);
    QVERIFY(form.isVisible());
    QCOMPARE(dependencies(), stored);
    QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule]"_s), rules);
}

void tst_ParentChildDiagram::aForeignKeyOfTwoColumnsTakesOneParentRow_data()
{
    QTest::addColumn<long>("chosen");      // SHIPMENT column chosen in the panel
    QTest::addColumn<bool>("storedSplit"); // saved earlier with one parent rule per column
    QTest::addColumn<QStringList>("rows");
    // 1 when the save leaves only the rule it set the key from; 2 when the generated rule 2
    // survives beside it.
    QTest::addColumn<long>("rules"); // LINE rules after the save

    // child rule / child table / child column / parent rule / parent table / parent column /
    // increment / per parent
    const QStringList one = {u"1 4 2 2 3 1 2 2"_s, u"1 4 3 2 3 2 2 2"_s};
    // Saving by either column sets both from one LINE rule, rule 2, which the save makes as a
    // generated rule.
    QTest::newRow("set by its first column") << 2L << false << one << 1L;
    QTest::newRow("set by its second column") << 3L << false << one << 1L;
    // A repository written before keys were set whole: ORDER_ID from generated LINE rule 2,
    // LINE_NO from parent-only LINE rule 3. A save sets the key from the chosen column's rule.
    QTest::newRow("stored per column, saved by the first") << 2L << true << one << 1L;
    // The generated LINE rule 2 stays a rule of the scenario of its own.
    QTest::newRow("stored per column, saved by the second")
        << 3L << true << QStringList{u"1 4 2 3 3 1 2 2"_s, u"1 4 3 3 3 2 2 2"_s} << 2L;
}

void tst_ParentChildDiagram::aForeignKeyOfTwoColumnsTakesOneParentRow()
{
    using namespace modParentChildDiagram;
    QFETCH(long, chosen);
    QFETCH(bool, storedSplit);
    QFETCH(QStringList, rows);
    QFETCH(long, rules);
    gTTRId = 1;
    gFKChildTABId = Shipment;
    // Sets the globals that describe the key column, with LINE as parent and LINE's column one
    // below the child's (2 → 1, 3 → 2), then reads what is stored for that column.
    const auto load = [](long column) {
        gFKChildCOLId = column;
        gFKParentTABId = Line;
        gFKParentCOLId = column - 1;
        return fReadForeignKey(column);
    };
    // Writes the per-column form: each column gets its own parent rule, rule 2 generated over 1-10
    // and rule 3 parent-only, with one child per parent and increment 1.
    if (storedSplit) {
        db::Database &db = m_repository->db();
        QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Line, 1, 10, true), 2L);
        QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Line, 1, 0, false), 3L);
        for (const auto &[column, parent] : {std::pair{2, 2}, std::pair{3, 3}}) {
            db.execute(u"INSERT INTO [resolver TTR dependency] ([FK TSO Id], [FK DBS Id], [FK Child TTR Id], "
                       "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], "
                       "[FK Parent COL Id], [Increment parent count], [Quantity children per parent]) "
                       "VALUES (1, 1, 1, 4, ?, ?, 3, ?, 1, 1)"_s,
                       {column, parent, column - 1});
        }
        // Still read as it was stored.
        QCOMPARE(load(2).parentRuleId, 2L);
        QCOMPARE(load(3).parentRuleId, 3L);
        // Resetting the key from LINE_NO would take generated LINE rule 2 of ORDER_ID along.
        QVERIFY(fResetDeletesGeneratedParent());
    } else {
        // Either column shows the key unset.
        QVERIFY(!load(5 - chosen).hasDependency);
    }

    // The chosen column is loaded last, so the globals describe it when SaveDependency runs.
    load(chosen);
    // LINE rows 1-10, generated, two shipments per line with increment 2, for SHIPMENT 1-20.
    PanelValues values;
    values.childStart = 1;
    values.childEnd = 20;
    values.parentStart = 1;
    values.parentEnd = 10;
    values.generate = true;
    values.perParent = 2;
    values.increment = 2;
    values.foreignKeyLoaded = true;
    SaveDependency(values);
    QCOMPARE(dependencies(), rows);
    QCOMPARE(count(u"SELECT COUNT(*) FROM [TSO Insert Table Rule] WHERE [FK TAB Id] = 3"_s), rules);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));

    // The other column shows the same setting, and saving it again changes nothing.
    const ForeignKeyDetails other = load(5 - chosen);
    // other is the key's other column, 5 - chosen: 2 for 3 and 3 for 2.
    QVERIFY(other.hasDependency);
    // The fourth field of a dependency row is its parent rule, which both columns must share.
    QCOMPARE(other.parentRuleId, rows.first().section(u' ', 3, 3).toLong());
    QCOMPARE(other.parentEnd, 10L);
    QCOMPARE(other.perParent, 2L);
    QCOMPARE(other.increment, 2L);
    // Saving the same values again writes nothing new.
    SaveDependency(values);
    QCOMPARE(dependencies(), rows);

    // Resetting either column resets the key; its generated parent goes with it, so the user is
    // asked first.
    QVERIFY(fResetDeletesGeneratedParent());
    // Resetting from either column removes the dependency rows of both.
    ResetForeignKey();
    QCOMPARE(dependencies(), QStringList());
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));
}

void tst_ParentChildDiagram::aSaveThatDropsARuleFromTheListKeepsTheChoice()
{
    frmParentChildDiagram form;
    form.show();
    auto *rules = control<QComboBox>(form, u"cboTTR"_s);
    auto *apply = control<QPushButton>(form, u"cmdApply"_s);
    fillPanel(form, u"1"_s, u"10"_s, true, u"1"_s, u"1"_s);
    apply->click();
    choose(rules, u"LINE (1-10)"_s);
    fillPanel(form, u"1"_s, u"4"_s, true, u"1"_s, u"1"_s);
    apply->click();
    choose(rules, u"ORDERS (1-4)"_s);
    fillPanel(form, u"1"_s, u"3"_s, true, u"1"_s, u"1"_s);
    apply->click();
    choose(rules, u"SHIPMENT (1-20)"_s);
    QCOMPARE(rules->count(), 4);
    // LINE no longer generated leaves the list while ORDERS, below it, is being chosen.
    control<QCheckBox>(form, u"chkGenerate"_s)->setChecked(false);
    // Index 2 is ORDERS. Leaving SHIPMENT stores its key with LINE no longer generated, which
    // takes LINE out of the list during the switch.
    rules->setCurrentIndex(2);
    QCOMPARE(rules->count(), 3);
    // The choice stays on ORDERS even though it now sits at index 1, and both the global and the
    // panel follow it.
    QCOMPARE(rules->currentText(), u"ORDERS (1-4)"_s);
    QCOMPARE(gTTRId, 3L);
    QCOMPARE(control<QLineEdit>(form, u"txtChild1"_s)->text(), u"ORDERS"_s);
}

void tst_ParentChildDiagram::aScenarioWithoutRulesShowsItsMessage()
{
    // Every rule is unflagged, so the scenario has no generated rule to show.
    m_repository->db().execute(u"UPDATE [TSO Insert Table Rule] SET [Flag Use Generated Data] = 0"_s);
    gTTRId = 1;
    frmParentChildDiagram form;
    form.show();
    // The form drops the rule choice it was given.
    QCOMPARE(gTTRId, 0L);
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QVERIFY(m_fx->ui().lastMessage().text.startsWith(u"No tables were selected in this scenario"_s));
    QVERIFY(!control<QPushButton>(form, u"cmdApply"_s)->isEnabled());
    QVERIFY(control<QPushButton>(form, u"cmdClose"_s)->isEnabled());
    QVERIFY(boxes(form.scene()).isEmpty());
}

void tst_ParentChildDiagram::aNumberBoxIsTypedOverAfterAClickAndEditsWithItsKeys()
{
    frmParentChildDiagram form;
    form.show();
    // Key events reach the box only once the window is active.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *end = control<QLineEdit>(form, u"txtParEnd"_s);
    end->setText(u"25"_s);
    // A click into the box and the new number: the old one does not stay in front of it or behind it.
    QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 4, end->height() / 2));
    QTest::keyClicks(end, u"30"_s);
    QCOMPARE(end->text(), u"30"_s);
    // Ctrl+A selects all, and Delete then empties the box.
    QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(end, Qt::Key_Delete);
    QCOMPARE(end->text(), QString());
    // The letter is not taken; only the digits reach the box.
    QTest::keyClicks(end, u"1x2"_s);
    QCOMPARE(end->text(), u"12"_s);
}

void tst_ParentChildDiagram::aTableNameThatRepeatsShowsItsOwner_data()
{
    QTest::addColumn<QString>("otherTable"); // a table of owner "west" beside those of "east"
    QTest::addColumn<QString>("child");      // as the list, the panel and the boxes show them
    QTest::addColumn<QString>("parent");

    QTest::newRow("no name repeats") << u"DEPOT"_s << u"SHIPMENT"_s << u"LINE"_s;
    // A west table also named SHIPMENT makes SHIPMENT's labels carry its owner.
    QTest::newRow("the child's name repeats") << u"SHIPMENT"_s << u"east.SHIPMENT"_s << u"LINE"_s;
    // A west LINE makes only the parent's labels carry the owner.
    QTest::newRow("the parent's name repeats") << u"LINE"_s << u"SHIPMENT"_s << u"east.LINE"_s;
}

void tst_ParentChildDiagram::aTableNameThatRepeatsShowsItsOwner()
{
    QFETCH(QString, otherTable);
    QFETCH(QString, child);
    QFETCH(QString, parent);
    db::Database &db = m_repository->db();
    // Every existing table becomes east's; table 5, added next, is west's.
    db.execute(u"UPDATE [Table] SET [Owner] = 'east'"_s);
    db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, 5, ?, 'west')"_s, {otherTable});

    frmParentChildDiagram form;
    form.show();
    auto *rules = control<QComboBox>(form, u"cboTTR"_s);
    QCOMPARE(rules->currentText(), child + u" (1-20)"_s);
    choose(control<QComboBox>(form, u"cboFK"_s), u"ORDER_ID"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtChild1"_s)->text(), child);
    QCOMPARE(control<QLineEdit>(form, u"txtParent1"_s)->text(), parent);
    // The first row of the box of a foreign-key column (none: the child's box).
    const auto boxTitle = [](frmParentChildDiagram &shown, const QString &fk) {
        for (TableBoxItem *box : boxes(shown.scene())) {
            if (box->fkColumnName() == fk) {
                return box->rows().value(0);
            }
        }
        return u"<no box>"_s;
    };
    // An empty column name finds the child's box, which has no key column.
    QCOMPARE(boxTitle(form, {}), child);
    QCOMPARE(boxTitle(form, u"ORDER_ID"_s), parent);
    QCOMPARE(boxTitle(form, u"LINE_NO"_s), parent);

    // A parent rule added to the list by a save is labelled the same way.
    fillPanel(form, u"1"_s, u"10"_s, true, u"2"_s, u"2"_s);
    // The save adds LINE's new rule to the list under the same owner-qualified name.
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QCOMPARE(rules->count(), 2);
    QCOMPARE(rules->itemText(1), parent + u" (1-10)"_s);
    QCOMPARE(boxTitle(form, u"ORDER_ID"_s), parent);
    form.close();
    frmParentChildDiagram again;
    again.show();
    // Opened again, the list holds it where the save order put it.
    QVERIFY(control<QComboBox>(again, u"cboTTR"_s)->findText(parent + u" (1-10)"_s) >= 0);
}

// Child range 1-100, parent rows 1-100 not generated, and perParent for both quantity and
// increment: with perParent 2 the rule makes 200 rows. Returns every message recorded so far, not
// only Apply's.
QStringList tst_ParentChildDiagram::applyChildRangeOf100(frmParentChildDiagram &form, long perParent)
{
    control<QLineEdit>(form, u"txtChildEnd"_s)->setText(u"100"_s);
    fillPanel(form, u"1"_s, u"100"_s, false, QString::number(perParent), QString::number(perParent));
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QStringList shown;
    for (const auto &box : m_fx->ui().messages) {
        shown << box.text;
    }
    return shown;
}

void tst_ParentChildDiagram::aQuantityBeyondTheKeysRangeIsToldAtApply_data()
{
    QTest::addColumn<long>("perParent");
    QTest::addColumn<QString>("ownRange"); // of the SHIP_ID column rule; empty: the table rule's
    QTest::addColumn<bool>("widen");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("range");   // stored afterwards: table rule's and the column rule's

    // The offer to widen, for 200 rows against the 100 values of 1-100.
    const QString tableRange = u"The rule for table SHIPMENT makes 200 rows, but its key SHIP_ID takes its values from "
                               "the range 1-100, which gives only 100 different values: the key would repeat."
                               "\r\rDo you want to widen the range to 1-200?"_s;
    // SHIPMENT keeps its range 1-100; its key SHIP_ID counts the rows of that range.
    QTest::newRow("one for each parent row") << 1L << u""_s << false << u""_s << u"1-100 0-0"_s;
    // Yes widens the table rule itself to 1-200; the column rule keeps 0-0.
    QTest::newRow("two for each, the range widened") << 2L << u""_s << true << tableRange << u"1-200 0-0"_s;
    QTest::newRow("two for each, the range kept") << 2L << u""_s << false << tableRange << u"1-100 0-0"_s;
    // With a range of its own on SHIP_ID's column rule, that range is the one told and widened,
    // and the table rule keeps 1-100.
    QTest::newRow("two for each, the key's own range widened")
        << 2L << u"1-150"_s << true
        << u"The rule for table SHIPMENT makes 200 rows, but its key SHIP_ID takes its values from the range 1-150, "
           "which gives only 150 different values: the key would repeat.\r\rDo you want to widen the range to "
           "1-200?"_s
        << u"1-100 1-200"_s;
    // 500 values cover 200 rows, so nothing is told.
    QTest::newRow("two for each, the key's own range wide enough")
        << 2L << u"1-500"_s << false << u""_s << u"1-100 1-500"_s;
}

void tst_ParentChildDiagram::aQuantityBeyondTheKeysRangeIsToldAtApply()
{
    QFETCH(long, perParent);
    QFETCH(QString, ownRange);
    QFETCH(bool, widen);
    QFETCH(QString, message);
    QFETCH(QString, range);
    db::Database &db = m_repository->db();
    // SHIP_ID becomes SHIPMENT's identifier, the key whose values are counted.
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = 1"_s,
               {qlonglong(Shipment)});
    // Without ownRange, the column rule keeps its stored 0-0, and the table rule's range applies.
    if (!ownRange.isEmpty()) {
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Start Range] = ?, [End Range] = ? WHERE [FK DBS Id] = 1 "
                   "AND [FK TSO Id] = 1 AND [FK TTR Id] = 1 AND [FK COL Id] = 1"_s,
                   {ownRange.section(u'-', 0, 0).toLongLong(), ownRange.section(u'-', 1).toLongLong()});
    }
    ScriptedUi &ui = m_fx->ui();
    // The answer to the offer to widen, when one is made.
    ui.answer(widen ? MsgAnswer::Yes : MsgAnswer::No);
    frmParentChildDiagram form;
    form.show();
    const QStringList shown = applyChildRangeOf100(form, perParent);
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
    // Joins the table rule with SHIP_ID's column rule so both ranges are read in one row.
    const db::Recordset rule = db.openRecordset(
        u"SELECT r.[Start Range], r.[End Range], c.[Start Range] AS [Own Start], c.[End Range] AS [Own End] "
        "FROM [TSO Insert Table Rule] r JOIN [TSO Insert Column Rule] c ON c.[FK DBS Id] = r.[FK DBS Id] AND "
        "c.[FK TSO Id] = r.[FK TSO Id] AND c.[FK TTR Id] = r.[Id] AND c.[FK COL Id] = 1 WHERE r.[FK DBS Id] = 1 "
        "AND r.[FK TSO Id] = 1 AND r.[Id] = 1"_s);
    QCOMPARE(rule.text(u"Start Range"_s) + u"-"_s + rule.text(u"End Range"_s) + u" "_s +
                 QString::number(rule.number(u"Own Start"_s)) + u"-"_s + QString::number(rule.number(u"Own End"_s)),
             range);
    // The panel and the list show the range as stored, and a second Apply has nothing to tell.
    QCOMPARE(control<QLineEdit>(form, u"txtChildEnd"_s)->text(), rule.text(u"End Range"_s));
    // The list label is rebuilt from the stored end.
    QCOMPARE(control<QComboBox>(form, u"cboTTR"_s)->itemText(0),
             u"SHIPMENT (1-"_s + rule.text(u"End Range"_s) + u")"_s);
    if (widen) {
        ui.clearRecord();
        // After widening, Apply finds nothing to tell.
        control<QPushButton>(form, u"cmdApply"_s)->click();
        QCOMPARE(ui.messages.size(), 0);
    }
}

void tst_ParentChildDiagram::aKeyItsColumnCannotHoldIsToldAtApply_data()
{
    // SHIPMENT's key SHIP_ID counts its range, one shipment for each line of the same range.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size"); // the length of a Character column, else the precision
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("message"); // empty: none

    const QString advice =
        u": the key would repeat.\r\rEdit the scenario and make fewer rows (a lower End Range for the rule, or, "
        "where its keys are set, fewer generated for each parent row in Set Foreign Keys), give the key a range that "
        "fits its column, or take its values from a value list."_s;
    // One character holds the digits 1-9: nine values for 100 rows.
    QTest::newRow("Character 1, 1-100")
        << u"Character"_s << 1 << u"1-100"_s
        << u"The rule for table SHIPMENT makes 100 rows, but its key SHIP_ID keeps only 9 different values in its "
           "column SHIP_ID (Character 1)"_s +
               advice;
    QTest::newRow("Character 1, 1-9") << u"Character"_s << 1 << u"1-9"_s << QString();
    // Two characters hold 1-99: 99 values for 150 rows.
    QTest::newRow("Character 2, 1-150")
        << u"Character"_s << 2 << u"1-150"_s
        << u"The rule for table SHIPMENT makes 150 rows, but its key SHIP_ID keeps only 99 different values in its "
           "column SHIP_ID (Character 2)"_s +
               advice;
    QTest::newRow("Character 2, 1-99") << u"Character"_s << 2 << u"1-99"_s << QString();
    // Integer reaches 32767, so of 32760-32780 only 32760-32767, eight values, fit 21 rows.
    QTest::newRow("Integer, 32760-32780")
        << u"Integer"_s << 0 << u"32760-32780"_s
        << u"The rule for table SHIPMENT makes 21 rows, but its key SHIP_ID keeps only 8 different values in its "
           "column SHIP_ID (Integer)"_s +
               advice;
    // 32740-32767 is 28 rows, and all 28 values fit.
    QTest::newRow("Integer, 32740-32767") << u"Integer"_s << 0 << u"32740-32767"_s << QString();
    // A precision of 2 digits holds 1-99, the same as two characters.
    QTest::newRow("Long Integer of 2 digits, 1-150")
        << u"Long Integer"_s << 2 << u"1-150"_s
        << u"The rule for table SHIPMENT makes 150 rows, but its key SHIP_ID keeps only 99 different values in its "
           "column SHIP_ID (Long Integer, 2 digits)"_s +
               advice;
    QTest::newRow("Long Integer of 2 digits, 1-99") << u"Long Integer"_s << 2 << u"1-99"_s << QString();
    // A range too narrow for the rows, which the column could not hold widened: no widening is offered.
    QTest::newRow("Character 1, 1-5 for 100 rows")
        << u"Character"_s << 1 << u"1-5 100"_s
        << u"The rule for table SHIPMENT makes 100 rows, but its key SHIP_ID takes its values from the range 1-5, "
           "which gives only 5 different values: the key would repeat.\r\rEdit the scenario and make fewer rows "
           "(a lower End Range for the rule, or, where its keys are set, fewer generated for each parent row in Set "
           "Foreign Keys), give the key a range that fits its column, or take its values from a value list."_s;
}

void tst_ParentChildDiagram::aKeyItsColumnCannotHoldIsToldAtApply()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QString, range);
    QFETCH(QString, message);
    db::Database &db = m_repository->db();
    const bool text = type == u"Character"_s;
    // The size goes to the character length for Character, and to the precision otherwise.
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1, [Kestrova Data Type] = ?, "
               "[Kestrova Character Maximum Length] = ?, [Kestrova Numeric Precision] = ? WHERE [FK DBS Id] = 1 "
               "AND [FK TAB Id] = ? AND [Id] = 1"_s,
               {type, text ? size : 0, text ? 0 : size, qlonglong(Shipment)});
    // "start-end rows": the child's range, and its parent's rows when they are more.
    const QString start = range.section(u'-', 0, 0);
    const QString end = range.section(u'-', 1).section(u' ', 0, 0);
    const QString rows = range.contains(u' ') ? range.section(u' ', 1) : QString();
    frmParentChildDiagram form;
    form.show();
    control<QLineEdit>(form, u"txtChildStart"_s)->setText(start);
    control<QLineEdit>(form, u"txtChildEnd"_s)->setText(end);
    // The parent end is start + rows - 1 when rows are given (1 + 100 - 1 = 100), so 100 rows come
    // from the range 1-5, which one character could not hold widened to 1-100. Otherwise it is the
    // child's end, one row per parent.
    fillPanel(form, start, rows.isEmpty() ? end : QString::number(start.toLong() + rows.toLong() - 1), false, u"1"_s,
              u"1"_s);
    // No, for any offer to widen.
    m_fx->ui().answer(MsgAnswer::No);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QStringList shown;
    for (const auto &box : m_fx->ui().messages) {
        shown << box.text;
    }
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
}

void tst_ParentChildDiagram::aTimeKeyThatComesRoundAfterADayIsToldAtApply_data()
{
    // SHIPMENT's key SHIP_ID is a Time generated by minute from the options' start time.
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message"); // empty: none

    // A day holds 1440 minutes, so the 1441st row comes round to a time already used.
    QTest::newRow("1-1441")
        << u"1441"_s
        << u"The rule for table SHIPMENT makes 1441 rows, but its key SHIP_ID keeps only 1440 different values in "
           "its column SHIP_ID (Time): the key would repeat.\r\rEdit the scenario and make fewer rows (a lower End "
           "Range for the rule, or, where its keys are set, fewer generated for each parent row in Set Foreign Keys), "
           "give the key a "
           "range that fits its column, or take its values from a value list."_s;
    QTest::newRow("1-1440") << u"1440"_s << QString();
}

void tst_ParentChildDiagram::aTimeKeyThatComesRoundAfterADayIsToldAtApply()
{
    QFETCH(QString, end);
    QFETCH(QString, message);
    db::Database &db = m_repository->db();
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1, [Kestrova Data Type] = 'Time' WHERE [FK DBS Id] = 1 "
               "AND [FK TAB Id] = ? AND [Id] = 1"_s,
               {qlonglong(Shipment)});
    // SHIP_ID's column rule steps by the increment the data comment calls a minute.
    db.execute(u"UPDATE [TSO Insert Column Rule] SET [Date Time Increment] = 'N' WHERE [FK DBS Id] = 1 AND "
               "[FK TSO Id] = 1 AND [FK TTR Id] = 1 AND [FK COL Id] = 1"_s);
    frmParentChildDiagram form;
    form.show();
    control<QLineEdit>(form, u"txtChildStart"_s)->setText(u"1"_s);
    control<QLineEdit>(form, u"txtChildEnd"_s)->setText(end);
    fillPanel(form, u"1"_s, end, false, u"1"_s, u"1"_s);
    m_fx->ui().answer(MsgAnswer::No);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QStringList shown;
    for (const auto &box : m_fx->ui().messages) {
        shown << box.text;
    }
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
}

void tst_ParentChildDiagram::aKeyWhoseValuesMeetIsToldAtApply_data()
{
    // SHIPMENT's identifier, its first column of Character, counts its range.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("constant"); // of its rule
    QTest::addColumn<bool>("withCode");    // a column CODE of Character 1 in the identifier besides
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("second");  // the range of a second rule of SHIPMENT; empty: none
    QTest::addColumn<QString>("message"); // empty: none

    const QString advice =
        u": the key would repeat.\r\rEdit the scenario and make fewer rows (a lower End Range for the rule, or, where "
        u"its keys are set, fewer generated for each parent row in Set Foreign Keys), give the key a range that "
        "fits its column, or take its values from a value list."_s;
    // KEY1 keeps only 11 values in five characters where KEY keeps all 20, so the column's name
    // bears on the values its key takes.
    QTest::newRow("KEY1 of Character 5, 1-20")
        << u"KEY1"_s << 5 << QString() << false << u"1-20"_s << QString()
        << u"The rule for table SHIPMENT makes 20 rows, but its key KEY1 keeps only 11 different values in its "
           "column KEY1 (Character 5)"_s +
               advice;
    QTest::newRow("KEY of Character 5, 1-20")
        << u"KEY"_s << 5 << QString() << false << u"1-20"_s << QString() << QString();
    // Five characters hold up to 99999, short of 140000; six hold enough.
    QTest::newRow("Character 5, 1-140000")
        << u"SHIP_ID"_s << 5 << QString() << false << u"1-140000"_s << QString()
        << u"The rule for table SHIPMENT makes 140000 rows, but its key SHIP_ID keeps only 99999 different values "
           "in its column SHIP_ID (Character 5)"_s +
               advice;
    QTest::newRow("Character 6, 1-140000")
        << u"SHIP_ID"_s << 6 << QString() << false << u"1-140000"_s << QString() << QString();
    // A constant gives every row the same value, and the advice turns to replacing the constant.
    QTest::newRow("the constant A, 1-99")
        << u"SHIP_ID"_s << 1 << u"A"_s << false << u"1-99"_s << QString()
        << u"The rule for table SHIPMENT makes 99 rows, but its key SHIP_ID keeps only 1 different value in its "
           "column SHIP_ID (Character 1): the key would repeat.\r\rEdit the scenario and take the key's values from "
           "the row number or a value list in place of the constant A, or make fewer rows (a lower End Range for the "
           "rule)."_s;
    // CODE copies SHIP_ID's rule, and the pair keeps 9 values, the same as one single-character
    // column.
    QTest::newRow("two columns of Character 1, 1-30")
        << u"SHIP_ID"_s << 1 << QString() << true << u"1-30"_s << QString()
        << u"The rule for table SHIPMENT makes 30 rows, but its key SHIP_ID, CODE keeps only 9 different values in "
           "its columns SHIP_ID (Character 1) and CODE (Character 1): the key would repeat.\r\rEdit the scenario "
           "and make fewer rows (a lower End Range for the rule, or, where its keys are set, fewer generated for each "
           "parent row in Set Foreign Keys), give the key a range that fits its columns, or take its values from a "
           "value "
           "list."_s;
    // Two characters in SHIP_ID hold 1-99, enough for 30 rows.
    QTest::newRow("two columns of Character 2 and 1, 1-30")
        << u"SHIP_ID"_s << 2 << QString() << true << u"1-30"_s << QString() << QString();
    // Rule 2 writes 10, which one character cannot keep apart from rule 1's 1-9.
    QTest::newRow("Character 1, rules 1-9 and 10-10")
        << u"SHIP_ID"_s << 1 << QString() << false << u"1-9"_s << u"10-10"_s
        << u"Two rules for table SHIPMENT make its key SHIP_ID, one from the range 1-9 and one from the range "
           "10-10, and its column SHIP_ID (Character 1) holds too few characters to keep their values apart: the key "
           "would repeat.\r\rEdit the scenario and give each rule of the table values of its own."_s;
    QTest::newRow("Character 2, rules 1-9 and 10-10")
        << u"SHIP_ID"_s << 2 << QString() << false << u"1-9"_s << u"10-10"_s << QString();
}

void tst_ParentChildDiagram::aKeyWhoseValuesMeetIsToldAtApply()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(QString, constant);
    QFETCH(bool, withCode);
    QFETCH(QString, range);
    QFETCH(QString, second);
    QFETCH(QString, message);
    db::Database &db = m_repository->db();
    // Renames SHIPMENT's column 1, makes it the identifier and a Character column of the row's
    // length.
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1, [Name] = ?, [Kestrova Data Type] = 'Character', "
               "[Kestrova Character Maximum Length] = ? WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = 1"_s,
               {name, length, qlonglong(Shipment)});
    // A constant in place of counted values.
    if (!constant.isEmpty()) {
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Constant Value] = ? WHERE [FK DBS Id] = 1 AND "
                   "[FK TTR Id] = 1 AND [FK COL Id] = 1"_s,
                   {constant});
    }
    if (withCode) {
        // A column of its own beside the first, whose rule is the first's.
        db.execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], [Kestrova Data Type], "
                   "[Kestrova Character Maximum Length], [Role], [Flag Identifier]) VALUES (1, ?, 4, 4, 'CODE', "
                   "'Character', 1, '', 1)"_s,
                   {qlonglong(Shipment)});
        // Copies SHIP_ID's column rule through a temporary table, giving the copy the next free Id
        // and column 4, so CODE is generated from the same rule as SHIP_ID.
        db.execute(u"CREATE TEMP TABLE [Copied] AS SELECT * FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 AND "
                   "[FK TTR Id] = 1 AND [FK COL Id] = 1"_s);
        db.execute(u"UPDATE [Copied] SET [Id] = (SELECT MAX([Id]) + 1 FROM [TSO Insert Column Rule]), "
                   "[FK COL Id] = 4, [Sort Order] = 4"_s);
        db.execute(u"INSERT INTO [TSO Insert Column Rule] SELECT * FROM [Copied]"_s);
        db.execute(u"DROP TABLE [Copied]"_s);
    }
    if (!second.isEmpty()) {
        // The second rule is rule 2.
        QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Shipment, second.section(u'-', 0, 0).toLong(),
                                                                 second.section(u'-', 1).toLong(), true),
                 2L);
        // Writes the row's name, type and length to the column once more after the second rule is
        // made.
        db.execute(u"UPDATE [Column] SET [Name] = ?, [Kestrova Data Type] = 'Character', "
                   "[Kestrova Character Maximum Length] = ? WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = 1"_s,
                   {name, length, qlonglong(Shipment)});
        // Cleared before the form opens, as init leaves it.
        gTTRId = 0;
    }
    const QString start = range.section(u'-', 0, 0);
    const QString end = range.section(u'-', 1);
    frmParentChildDiagram form;
    form.show();
    control<QLineEdit>(form, u"txtChildStart"_s)->setText(start);
    control<QLineEdit>(form, u"txtChildEnd"_s)->setText(end);
    fillPanel(form, start, end, false, u"1"_s, u"1"_s);
    // No, for any offer to widen.
    m_fx->ui().answer(MsgAnswer::No);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QStringList shown;
    for (const auto &box : m_fx->ui().messages) {
        shown << box.text;
    }
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
}

void tst_ParentChildDiagram::aPlaceholderShowsTheChildRulesRangeAsWidened()
{
    // SHIPMENT names a product too, a key not set yet: its box is a placeholder with SHIPMENT's
    // figures.
    db::Database &db = m_repository->db();
    db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, 6, 'PRODUCT', '')"_s);
    db.execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], [Kestrova Data Type], "
               "[Role], [FK COL TAB Id], [FK COL Id]) VALUES (1, 6, 1, 1, 'PROD_ID', 'Integer', 'Primary Key', 0, 0), "
               "(1, ?, 4, 4, 'PROD_ID', 'Integer', 'Foreign Key', 6, 1)"_s,
               {qlonglong(Shipment)});
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = 1"_s,
               {qlonglong(Shipment)});
    // Yes to the offer to widen.
    m_fx->ui().answer(MsgAnswer::Yes);
    frmParentChildDiagram form;
    form.show();
    // Three shipments for each of 100 lines generated with them: the range widened to 1-300.
    control<QLineEdit>(form, u"txtChildEnd"_s)->setText(u"100"_s);
    // LINE rows 1-100, generated, three shipments each.
    fillPanel(form, u"1"_s, u"100"_s, true, u"3"_s, u"3"_s);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QVERIFY2(m_fx->ui().lastMessage().text.endsWith(u"Do you want to widen the range to 1-300?"_s),
             qPrintable(m_fx->ui().lastMessage().text));
    const QVector<TableBoxItem *> drawn = boxes(form.scene());
    QCOMPARE(drawn.size(), 4);
    // The child shows its widened range and rows: 100 × 3 = 300.
    QCOMPARE(drawn[0]->rows(), (QStringList{u"SHIPMENT"_s, u""_s, u"(1-300)"_s, u"Qty: 300"_s}));
    // PRODUCT, rightmost, is the placeholder: not generated, and carrying SHIPMENT's new figures.
    QCOMPARE(drawn[3]->rows(), (QStringList{u"PRODUCT"_s, u"PROD_ID"_s, u"(1-300)"_s, u"Qty: 300"_s}));
    QVERIFY(!drawn[3]->box().generated);
    // Its panel starts from the same figures, and the box stays as it was.
    choose(control<QComboBox>(form, u"cboFK"_s), u"PROD_ID"_s);
    // PROD_ID's panel starts from the placeholder's 300 rows.
    QCOMPARE(control<QLineEdit>(form, u"txtParEnd"_s)->text(), u"300"_s);
    QCOMPARE(boxes(form.scene())[3]->rows(), (QStringList{u"PRODUCT"_s, u"PROD_ID"_s, u"(1-300)"_s, u"Qty: 300"_s}));
}

void tst_ParentChildDiagram::aSecondRuleOfTheTableMakingTheSameKeysIsToldAtApply_data()
{
    QTest::addColumn<long>("perParent");
    QTest::addColumn<QString>("second"); // the range of SHIPMENT's second rule
    // Messages in the order shown. With two per parent, the offer to widen comes first; it is
    // declined, so the second-rule message still names 1-100.
    QTest::addColumn<QStringList>("messages");

    const QString same = u"Two rules for table SHIPMENT make its key SHIP_ID, one from the range 1-100 and one from "
                         "the range 1-100: the key would repeat.\r\rEdit the scenario and give each rule of the "
                         "table values of its own."_s;
    QTest::newRow("the same range") << 1L << u"1-100"_s << QStringList{same};
    // 101-200 gives the second rule values of its own, so nothing is told.
    QTest::newRow("a range apart") << 1L << u"101-200"_s << QStringList{};
    // Each key is told once, and a key that repeats in its rule as well is told both ways.
    QTest::newRow("the same range, and too narrow for the rows")
        << 2L << u"1-100"_s
        << QStringList{u"The rule for table SHIPMENT makes 200 rows, but its key SHIP_ID takes its values from the "
                       "range 1-100, which gives only 100 different values: the key would repeat.\r\rDo you want to "
                       "widen the range to 1-200?"_s,
                       same};
}

void tst_ParentChildDiagram::aSecondRuleOfTheTableMakingTheSameKeysIsToldAtApply()
{
    QFETCH(long, perParent);
    QFETCH(QString, second);
    QFETCH(QStringList, messages);
    db::Database &db = m_repository->db();
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = 1"_s,
               {qlonglong(Shipment)});
    // The table dropped into the scenario again.
    QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Shipment, second.section(u'-', 0, 0).toLong(),
                                                             second.section(u'-', 1).toLong(), true),
             2L);
    // Cleared before the form opens.
    gTTRId = 0;
    ScriptedUi &ui = m_fx->ui();
    // No declines any offer to widen.
    ui.answer(MsgAnswer::No);
    frmParentChildDiagram form;
    form.show();
    const QStringList shown = applyChildRangeOf100(form, perParent);
    QCOMPARE(shown, messages);
}

void tst_ParentChildDiagram::aKeyFromTheParentsRowsIsToldAtApply_data()
{
    // ORDER_EXTRA (1-100) is one-to-one with ORDERS: its identifier is its key to them. LINE's
    // identifier is its order and its number, counted from LINE's range.
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("range"); // of the child's rule
    QTest::addColumn<QString>("perParent");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("lineNo");  // LINE_NO's type
    QTest::addColumn<bool>("generate");   // "Add parent table for data generation" ticked

    const QString advice = u"\r\rIn Set Foreign Keys, lower the quantity generated for each parent row (and its "
                           "increment), or widen the range of the key's other columns."_s;
    // A key of one column has no other columns.
    const QString oneColumn = u"\r\rIn Set Foreign Keys, lower the quantity generated for each parent row (and its "
                              "increment) to 1, or give the parent rule more rows: the key takes nothing but the "
                              "parent's row."_s;
    // One child per order: ORDER_EXTRA's 100 rows each name their own order.
    QTest::newRow("one-to-one, Generate 1")
        << u"ORDER_EXTRA"_s << u"1-100"_s << u"1"_s << u"1"_s << u""_s << u"Integer"_s << false;
    // Two per order with increment 2: both children of an order take the same ORDER_ID, so the key
    // stays different for only 1 row in each pair.
    QTest::newRow("one-to-one, Generate 2")
        << u"ORDER_EXTRA"_s << u"1-100"_s << u"2"_s << u"2"_s
        << u"The rule for table ORDER_EXTRA makes 200 rows, but its key ORDER_ID takes its values from the 100 parent "
           "rows 1-100 of table ORDERS given in Set Foreign Keys, which keep it different for only 1 row: the key "
           "would repeat."_s +
               oneColumn
        << u"Integer"_s << false;
    // A parent rule that the rule tree shows is named by its rows alone.
    QTest::newRow("one-to-one, Generate 2, the parent generated too")
        << u"ORDER_EXTRA"_s << u"1-100"_s << u"2"_s << u"2"_s
        << u"The rule for table ORDER_EXTRA makes 200 rows, but its key ORDER_ID takes its values from the 100 rows "
           "of table ORDERS, which keep it different for only 1 row: the key would repeat."_s +
               oneColumn
        << u"Integer"_s << true;
    // Increment 1 with two per order: 200 rows over 100 orders, different only for the first 100.
    QTest::newRow("one-to-one, Generate 2 one at a time")
        << u"ORDER_EXTRA"_s << u"1-100"_s << u"2"_s << u"1"_s
        << u"The rule for table ORDER_EXTRA makes 200 rows, but its key ORDER_ID takes its values from the 100 parent "
           "rows 1-100 of table ORDERS given in Set Foreign Keys, which keep it different for only 100 rows: the key "
           "would repeat."_s +
               oneColumn
        << u"Integer"_s << false;
    // Three lines per order numbered 1-3, so every order's lines differ.
    QTest::newRow("lines numbered 1-3, Generate 3")
        << u"LINE"_s << u"1-3"_s << u"3"_s << u"3"_s << u""_s << u"Integer"_s << false;
    // Past 255 a Tiny Integer writes 255: the sixth order's lines repeat their number from its sixth.
    QTest::newRow("lines numbered 1-5000 in a Tiny Integer, Generate 50")
        << u"LINE"_s << u"1-5000"_s << u"50"_s << u"50"_s
        << u"The rule for table LINE makes 5000 rows, but its key ORDER_ID, LINE_NO takes its values from the 100 "
           "parent rows 1-100 of table ORDERS given in Set Foreign Keys and the range 1-5000, which its column LINE_NO "
           "(Tiny Integer) keeps different for only 255 rows: the key would repeat.\r\rEdit the scenario and make "
           "fewer rows (a lower End Range for the rule, or, where its keys are set, fewer generated for each parent "
           "row in Set Foreign Keys), give the key a range that fits its column, or take its values from a value "
           "list."_s
        << u"Tiny Integer"_s << false;
    // Three lines per order from a range of 2: numbers come round inside an order, so only 2 rows
    // stay different.
    QTest::newRow("lines numbered 1-2, Generate 3")
        << u"LINE"_s << u"1-2"_s << u"3"_s << u"3"_s
        << u"The rule for table LINE makes 300 rows, but its key ORDER_ID, LINE_NO takes its values from the 100 "
           "parent rows 1-100 of table ORDERS given in Set Foreign Keys and the range 1-2, which keep it different for "
           "only 2 rows: the key would repeat."_s +
               advice
        << u"Integer"_s << false;
}

void tst_ParentChildDiagram::aKeyFromTheParentsRowsIsToldAtApply()
{
    QFETCH(QString, child);
    QFETCH(QString, range);
    QFETCH(QString, perParent);
    QFETCH(QString, increment);
    QFETCH(QString, message);
    QFETCH(QString, lineNo);
    QFETCH(bool, generate);
    db::Database &db = m_repository->db();
    // LINE_NO's type comes from the row.
    db.execute(u"UPDATE [Column] SET [Kestrova Data Type] = ? WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = 2"_s,
               {lineNo, qlonglong(Line)});
    // ORDER_EXTRA's one column is both its identifier and its key to ORDERS.
    db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, 5, 'ORDER_EXTRA', '')"_s);
    db.execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], [Kestrova Data Type], "
               "[Role], [FK COL TAB Id], [FK COL Id], [Flag Identifier]) VALUES (1, 5, 1, 1, 'ORDER_ID', 'Integer', "
               "'Foreign Key', ?, 1, 1)"_s,
               {qlonglong(Orders)});
    // Both LINE columns become its identifier.
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ?"_s,
               {qlonglong(Line)});
    const long table = child == u"LINE"_s ? long(Line) : 5L;
    // The child's rule over the row's range, labelled in the list as child (range).
    modTTRandRTDmaintenance::fCreateInsertTableRule(table, range.section(u'-', 0, 0).toLong(),
                                                    range.section(u'-', 1).toLong(), true);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    choose(control<QComboBox>(form, u"cboTTR"_s), child + u" ("_s + range + u")"_s);
    choose(control<QComboBox>(form, u"cboFK"_s), u"ORDER_ID"_s);
    // ORDERS rows 1-100, generated or not as the row says, with the row's per parent and
    // increment.
    fillPanel(form, u"1"_s, u"100"_s, generate, perParent, increment);
    control<QPushButton>(form, u"cmdApply"_s)->click();

    QStringList shown;
    for (const auto &box : ui.messages) {
        shown << box.text;
    }
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
    // The panel's child quantity is perParent times the 100 parent rows.
    QCOMPARE(control<QLineEdit>(form, u"txtChildQty"_s)->text(), QString::number(perParent.toLong() * 100));
}

void tst_ParentChildDiagram::aSecondRuleBesideTheParentRowsAKeyNamesIsToldAtApply_data()
{
    // LINE (1-2) makes one line for each of ORDERS' 100 rows; a second rule of LINE (5-6) makes
    // the lines 1-2 of orders 51-52.
    QTest::addColumn<QString>("increment");
    QTest::addColumn<QString>("message"); // empty: none

    QTest::newRow("every order named")
        << u"1"_s
        << u"Two rules for table LINE make its key ORDER_ID, LINE_NO, one from the range 51-52 and the range 1-2 and "
           "one from the 100 parent rows 1-100 of table ORDERS given in Set Foreign Keys and the range 1-2: the key "
           "would repeat.\r\rEdit the scenario and give each rule of the table values of its own."_s;
    // Two lines in a row step to the next order: the 100 lines name orders 1-50 alone.
    QTest::newRow("orders 1-50 named") << u"2"_s << u""_s;
}

void tst_ParentChildDiagram::aSecondRuleBesideTheParentRowsAKeyNamesIsToldAtApply()
{
    QFETCH(QString, increment);
    QFETCH(QString, message);
    db::Database &db = m_repository->db();
    db.execute(u"UPDATE [Column] SET [Flag Identifier] = 1 WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ?"_s,
               {qlonglong(Line)});
    // LINE's second rule, over rows 5-6.
    const long other = modTTRandRTDmaintenance::fCreateInsertTableRule(Line, 5, 6, true);
    // Its ORDER_ID column rule counts from 51.
    db.execute(u"UPDATE [TSO Insert Column Rule] SET [Start Range] = ?, [End Range] = ? WHERE [FK DBS Id] = 1 AND "
               "[FK TTR Id] = ? AND [FK COL Id] = ?"_s,
               {51, 100, qlonglong(other), 1});
    // Its LINE_NO counts 1-2.
    db.execute(u"UPDATE [TSO Insert Column Rule] SET [Start Range] = 1, [End Range] = 2 WHERE [FK DBS Id] = 1 AND "
               "[FK TTR Id] = ? AND [FK COL Id] = 2"_s,
               {qlonglong(other)});
    // The rule the key is set for, LINE (1-2).
    modTTRandRTDmaintenance::fCreateInsertTableRule(Line, 1, 2, true);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    choose(control<QComboBox>(form, u"cboTTR"_s), u"LINE (1-2)"_s);
    choose(control<QComboBox>(form, u"cboFK"_s), u"ORDER_ID"_s);
    // ORDERS rows 1-100, not generated, one line per order, with the row's increment.
    fillPanel(form, u"1"_s, u"100"_s, false, u"1"_s, increment);
    control<QPushButton>(form, u"cmdApply"_s)->click();

    QStringList shown;
    for (const auto &box : ui.messages) {
        shown << box.text;
    }
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
}

void tst_ParentChildDiagram::tablesWhoseSetKeysNameEachOtherAreToldAtApply()
{
    // Departments and their heads, each rule generated; each key set from a parent rule over rows
    // the other's rule writes.
    db::Database &db = m_repository->db();
    db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, 6, 'DEPT', ''), "
               "(1, 7, 'STAFF', '')"_s);
    db.execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], [Kestrova Data Type], "
               "[Role], [FK COL TAB Id], [FK COL Id]) VALUES (1, 6, 1, 1, 'ID', 'Integer', 'Primary Key', 0, 0), "
               "(1, 6, 2, 2, 'HEAD_ID', 'Integer', 'Foreign Key', 7, 1), "
               "(1, 7, 1, 1, 'ID', 'Integer', 'Primary Key', 0, 0), "
               "(1, 7, 2, 2, 'DEPT_ID', 'Integer', 'Foreign Key', 6, 1)"_s);
    // DEPT rows 1-5 and STAFF rows 1-10, both generated.
    modTTRandRTDmaintenance::fCreateInsertTableRule(6, 1, 5, true);
    modTTRandRTDmaintenance::fCreateInsertTableRule(7, 1, 10, true);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    choose(control<QComboBox>(form, u"cboTTR"_s), u"STAFF (1-10)"_s);
    choose(control<QComboBox>(form, u"cboFK"_s), u"DEPT_ID"_s);
    // Ten staff, two per department from DEPT rows 1-5: no cycle yet, so no message.
    fillPanel(form, u"1"_s, u"5"_s, false, u"2"_s, u"2"_s);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QCOMPARE(ui.messages.size(), 0);

    choose(control<QComboBox>(form, u"cboTTR"_s), u"DEPT (1-5)"_s);
    choose(control<QComboBox>(form, u"cboFK"_s), u"HEAD_ID"_s);
    // Heads from STAFF rows 1-10 close the cycle; neither key is optional.
    fillPanel(form, u"1"_s, u"10"_s, false, u"1"_s, u"1"_s);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QStringList shown;
    for (const auto &box : ui.messages) {
        shown << box.text;
    }
    // The list holds the rules in their stored order.
    QCOMPARE(shown, QStringList{u"The tables DEPT and STAFF refer to each other through keys that are all set, so "
                                "the first of their rows would name a row that is not written yet.\r\rNone of these "
                                "keys takes Null. Let one of them name rows already in the target: in Set Foreign "
                                "Keys..., choose DEPT (1-5) and HEAD_ID, give the parent table a range of rows stored "
                                "before and press Apply, with Add parent table for data generation left unticked."_s});
}

void tst_ParentChildDiagram::aKeySetInPartIsToldAtApply_data()
{
    QTest::addColumn<bool>("setWhole"); // the answer
    QTest::addColumn<QStringList>("rows");
    // SHIPMENT's ORDER_ID takes its value from LINE's generated rule 2; LINE_NO, the key's other
    // column, from its own rule, as a repository written before keys were set whole holds it.
    QTest::newRow("set whole") << true << QStringList{u"1 4 2 2 3 1 2 3"_s, u"1 4 3 2 3 2 2 3"_s};
    QTest::newRow("left as it is") << false << QStringList{u"1 4 2 2 3 1 2 3"_s};
}

void tst_ParentChildDiagram::aKeySetInPartIsToldAtApply()
{
    QFETCH(bool, setWhole);
    QFETCH(QStringList, rows);
    db::Database &db = m_repository->db();
    QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Line, 1, 10, true), 2L);
    // Only ORDER_ID's dependency is stored: rule 2, column 1, increment 2, three shipments per
    // line.
    db.execute(
        u"INSERT INTO [resolver TTR dependency] ([FK TSO Id], [FK DBS Id], [FK Child TTR Id], [FK Child TAB Id], "
        "[FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
        "[Increment parent count], [Quantity children per parent]) VALUES (1, 1, 1, 4, 2, 2, 3, 1, 2, 3)"_s);
    gTTRId = 1;
    ScriptedUi &ui = m_fx->ui();
    // The answer to the question about the key set in part.
    ui.answer(setWhole ? MsgAnswer::Yes : MsgAnswer::No);
    frmParentChildDiagram form;
    form.show();
    // Apply with nothing edited still checks the stored key.
    control<QPushButton>(form, u"cmdApply"_s)->click();
    // Set whole, the key asks for 30 rows, of which SHIPMENT's range 1-20 makes 40: the offer of a
    // range of 30 follows, declined.
    const QString fitted = u"The rule for table SHIPMENT makes 40 rows: a run makes its range 1-20 whole, while its "
                           "keys ask for 30.\r\rDo you want it to make 30 rows, with the range 1-30?"_s;
    // Set whole, the question is followed by the offer to fit SHIPMENT's range; left in part, only
    // the question is shown.
    QCOMPARE(ui.messages.size(), setWhole ? 2 : 1);
    if (setWhole) {
        QCOMPARE(ui.lastMessage().text, fitted);
    }
    QCOMPARE(ui.messages.constFirst().text,
             u"The key ORDER_ID, LINE_NO of table SHIPMENT takes ORDER_ID from the rows of table LINE, but LINE_NO "
             "from its own rule: its rows can name rows of table LINE that are not there.\r\rSet every column of the "
             "key from the parent's rows, or none of them. Do you want LINE_NO to take its values from the rows of "
             "table LINE too?"_s);
    QCOMPARE(ui.messages.constFirst().buttons, MsgButtons::YesNo);
    QCOMPARE(dependencies(), rows);
    QVERIFY2(danglingRows().isEmpty(), qPrintable(danglingRows().join(u", "_s)));
    // The panel shows the rows the rule now makes: 3 for each of LINE's 10 rows, made up to whole
    // cycles of its range 1-20.
    if (setWhole) {
        // Ten lines × 3 asks for 30 rows, made up to two whole cycles of 1-20: 40.
        QCOMPARE(control<QLineEdit>(form, u"txtChildQty"_s)->text(), u"40"_s);
    }

    // A key set whole has nothing more to tell; one left in part is told at every Apply, as the
    // range that makes more rows than the keys ask for is.
    ui.clearRecord();
    control<QPushButton>(form, u"cmdApply"_s)->click();
    // One message again: the fitting offer when the key was set whole, the question about the key
    // set in part otherwise.
    QCOMPARE(ui.messages.size(), 1);
    if (setWhole) {
        QCOMPARE(ui.lastMessage().text, fitted);
    }
}

// Builds the application object the form needs and runs each private slot, with init and cleanup
// around each one.
QTEST_MAIN(tst_ParentChildDiagram)
#include "tst_parentchilddiagram.moc"
