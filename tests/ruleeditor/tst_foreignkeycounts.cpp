/*
 * Tests the Set Foreign Keys form (frmParentChildDiagram) on a HOSTS table whose two foreign keys
 * point at GROUPS and SITES, checking that the child quantity field, the diagram's table boxes and
 * the messages raised at Apply all count the same rows. init builds a three-table repository with
 * one insert rule for HOSTS. Each test drives the form's controls by object name, scripts the
 * answer to the next question through the fixture's UI, and reads results back through boxes() and
 * shown(). shown() clears the recorded messages, so each call sees only what came since the
 * previous one.
 */
#include "Controls.h"
#include "TestSupport.h"

#include "ruleeditor/DiagramItems.h"
#include "ruleeditor/frmParentChildDiagram.h"
#include "ruleeditor/modRulePanels.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

// A host belongs to one group and one site: its key is the pair of keys to them.
enum : long { Groups = 1, Sites = 2, Hosts = 3 };

} // namespace

//! What Set Foreign Keys shows of the rows a rule makes, for a child of two parents: its
//! quantity field, its box in the diagram and the messages at Apply count the same rows.
class tst_ForeignKeyCounts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function, so each test starts from a fresh repository
    // and a fresh HOSTS rule.
    void init();
    void cleanup();
    void theMessageTheBoxAndTheFieldCountTheSameRows_data();
    void theMessageTheBoxAndTheFieldCountTheSameRows();
    void theCountsFollowThePanelAsItIsTyped();
    void theBoxesShowTheRulesAsTheyStandWhenItOpens_data();
    void theBoxesShowTheRulesAsTheyStandWhenItOpens();

private:
    // A failed QVERIFY2 returns only from this helper, so the calling test goes on with the
    // failure already recorded.
    void choose(QComboBox *list, const QString &text);
    //! Sets the loaded key's parent range and its rows for each parent row, and presses Apply.
    void applyKey(frmParentChildDiagram &form, const QString &column, const QString &parentEnd,
                  const QString &perParent);
    //! The texts of the boxes shown, "table range Qty: n", the child's first.
    QStringList boxes(frmParentChildDiagram &form) const;
    // Returns the texts of the messages recorded since the last call and clears the record, so the
    // next call starts empty.
    QStringList shown();

    // The fixture must outlive the repository scope; init creates the fixture first and cleanup
    // releases it last.
    std::unique_ptr<test::RepositoryFixture> m_fx;
    std::optional<RepositoryScope> m_repository;
};

void tst_ForeignKeyCounts::init()
{
    m_fx = std::make_unique<test::RepositoryFixture>();
    QVERIFY(m_fx->isValid());
    // The scope is emplaced only after the fixture proves valid, because it opens the fixture's
    // repository.
    m_repository.emplace();
    db::Database &db = m_repository->db();
    db.execute(u"INSERT INTO [Database] ([Id], [Name], [Source]) VALUES (1, 'Net', 'M')"_s);
    // Scenario 1 on database 1, of type 'I', which the globals below select.
    db.execute(u"INSERT INTO [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) VALUES (1, 'Hosts', 1, 'I')"_s);
    const auto table = [&db](long id, const QString &name) {
        db.execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) VALUES (1, ?, ?, '')"_s,
                   {qlonglong(id), name});
    };
    // The column Id doubles as its sort order; a foreign key refers to column 1 of its parent
    // table (0 when refTab is 0), and an empty key name is stored as NULL.
    const auto column = [&db](long tab, long id, const QString &name, const QString &role, long refTab,
                              const QString &key) {
        db.execute(u"INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], "
                   "[Kestrova Data Type], [Role], [FK COL TAB Id], [FK COL Id], [Foreign Key Name], "
                   "[Flag Identifier]) VALUES (1, ?, ?, ?, ?, 'Integer', ?, ?, ?, ?, 1)"_s,
                   {qlonglong(tab), qlonglong(id), qlonglong(id), name, role, qlonglong(refTab),
                    qlonglong(refTab == 0 ? 0 : 1), key.isEmpty() ? QVariant() : QVariant(key)});
    };
    table(Groups, u"GROUPS"_s);
    column(Groups, 1, u"GROUP_ID"_s, u"Primary Key"_s, 0, {});
    table(Sites, u"SITES"_s);
    column(Sites, 1, u"SITE_ID"_s, u"Primary Key"_s, 0, {});
    table(Hosts, u"HOSTS"_s);
    // Each foreign key of HOSTS points at column 1 of its parent, the only column those tables
    // have.
    column(Hosts, 1, u"GROUP_ID"_s, u"Foreign Key"_s, Groups, u"fk_hosts_group"_s);
    column(Hosts, 2, u"SITE_ID"_s, u"Foreign Key"_s, Sites, u"fk_hosts_site"_s);
    // The form and rule code read the current database and scenario from these globals.
    gDBSId = 1;
    gDBSName = u"Net"_s;
    gDBSDirectory = m_fx->folder();
    gTSOId = 1;
    gTSOName = u"Hosts"_s;
    gTTRId = 0;
    // The new HOSTS rule must get Id 1; the form lists it as "HOSTS (1-100)".
    QCOMPARE(modTTRandRTDmaintenance::fCreateInsertTableRule(Hosts, 1, 100, true), 1L);
}

void tst_ForeignKeyCounts::cleanup()
{
    // The scope is dropped before the fixture it opened on, the reverse of init's order.
    m_repository.reset();
    m_fx.reset();
}

void tst_ForeignKeyCounts::choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

void tst_ForeignKeyCounts::applyKey(frmParentChildDiagram &form, const QString &column, const QString &parentEnd,
                                    const QString &perParent)
{
    // Selecting the column loads its key into the panel before the range fields are overwritten;
    // the parent range always starts at 1.
    choose(control<QComboBox>(form, u"cboFK"_s), column);
    control<QLineEdit>(form, u"txtParStart"_s)->setText(u"1"_s);
    control<QLineEdit>(form, u"txtParEnd"_s)->setText(parentEnd);
    control<QLineEdit>(form, u"txtQtyGenerate"_s)->setText(perParent);
    control<QPushButton>(form, u"cmdApply"_s)->click();
}

QStringList tst_ForeignKeyCounts::boxes(frmParentChildDiagram &form) const
{
    QVector<TableBoxItem *> items;
    // Only TableBoxItem entries are kept; other scene items such as links are skipped.
    for (QGraphicsItem *item : form.scene()->items(Qt::AscendingOrder)) {
        if (auto *box = qgraphicsitem_cast<TableBoxItem *>(item)) {
            items.append(box);
        }
    }
    // Sorting by top, then left, gives an order that does not depend on the scene's stacking
    // order, with the child's box first.
    std::sort(items.begin(), items.end(), [](auto *a, auto *b) {
        return a->rect().top() < b->rect().top() ||
               (a->rect().top() == b->rect().top() && a->rect().left() < b->rect().left());
    });
    QStringList texts;
    for (const TableBoxItem *box : std::as_const(items)) {
        const QStringList rows = box->rows();
        // Rows 0, 2 and 3 give "table range Qty: n"; row 1 is left out.
        texts << rows.at(0) + u' ' + rows.at(2) + u' ' + rows.at(3);
    }
    return texts;
}

QStringList tst_ForeignKeyCounts::shown()
{
    QStringList texts;
    for (const auto &box : std::as_const(m_fx->ui().messages)) {
        texts << box.text;
    }
    m_fx->ui().clearRecord();
    return texts;
}

void tst_ForeignKeyCounts::theMessageTheBoxAndTheFieldCountTheSameRows_data()
{
    // Yes to the fitting question makes the rule 5 rows over 1-5; No keeps 100 rows over 1-100.
    QTest::addColumn<bool>("fit"); // the answer to the range that makes the rows the keys ask for
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("range");
    QTest::newRow("the range fitted to the keys' rows") << true << u"5"_s << u"(1-5)"_s;
    QTest::newRow("the range kept") << false << u"100"_s << u"(1-100)"_s;
}

void tst_ForeignKeyCounts::theMessageTheBoxAndTheFieldCountTheSameRows()
{
    QFETCH(bool, fit);
    QFETCH(QString, rows);
    QFETCH(QString, range);
    ScriptedUi &ui = m_fx->ui();
    frmParentChildDiagram form;
    form.show();
    choose(control<QComboBox>(form, u"cboTTR"_s), u"HOSTS (1-100)"_s);
    auto *quantity = control<QLineEdit>(form, u"txtChildQty"_s);

    // One row of GROUPS, 5 hosts for it: whole cycles of 1-100 would make 100.
    ui.answer(fit ? MsgAnswer::Yes : MsgAnswer::No);
    // One GROUPS row times 5 hosts per parent gives 5 rows, but a run makes the range 1-100 whole,
    // so the form asks whether to fit it.
    applyKey(form, u"GROUP_ID"_s, u"1"_s, u"5"_s);
    QCOMPARE(shown(), QStringList{u"The rule for table HOSTS makes 100 rows: a run makes its range 1-100 whole, while "
                                  "its keys ask for 5.\r\rDo you want it to make 5 rows, with the range 1-5?"_s});
    QCOMPARE(quantity->text(), rows);
    // SITE_ID has no dependency yet, so the SITES box follows the child's range and count.
    QCOMPARE(boxes(form), (QStringList{u"HOSTS "_s + range + u" Qty: "_s + rows, u"GROUPS (1) Qty: 1"_s,
                                       u"SITES "_s + range + u" Qty: "_s + rows}));

    // One row of SITES, 5 hosts for it too: the key of both repeats, and the message counts the
    // rows the box shows.
    if (!fit) {
        // Only with the range kept does the fitting question come again at the next Apply.
        ui.answer(MsgAnswer::No);
    }
    applyKey(form, u"SITE_ID"_s, u"1"_s, u"5"_s);
    // A key over GROUP_ID and SITE_ID, each drawn from one parent row, has only 1 distinct value,
    // yet the rule makes 5 or 100 rows, so the key would repeat.
    const QString told = u"The rule for table HOSTS makes "_s + rows +
                         u" rows, but its key GROUP_ID, SITE_ID takes its values from the 1 parent row 1 of table "
                         "GROUPS given in Set Foreign Keys and the 1 parent row 1 of table SITES given in Set Foreign "
                         "Keys, which keep it different for only 1 row: the key would repeat.\r\rIn Set Foreign Keys, "
                         "lower the quantity generated for each parent row (and its increment) to 1, or give the "
                         "parent rules more rows: the key takes nothing but its parents' rows."_s;
    if (fit) {
        QCOMPARE(shown(), QStringList{told});
    } else {
        QCOMPARE(shown(), (QStringList{u"The rule for table HOSTS makes 100 rows: a run makes its range 1-100 whole, "
                                       "while its keys ask for 5.\r\rDo you want it to make 5 rows, with the range "
                                       "1-5?"_s,
                                       told}));
    }
    QCOMPARE(quantity->text(), rows);
    // Apply warns but does not lower the quantity per parent row typed in the panel.
    QCOMPARE(control<QLineEdit>(form, u"txtQtyGenerate"_s)->text(), u"5"_s);
    QCOMPARE(boxes(form),
             (QStringList{u"HOSTS "_s + range + u" Qty: "_s + rows, u"GROUPS (1) Qty: 1"_s, u"SITES (1) Qty: 1"_s}));

    // 1 host for each site: GROUP_ID still asks for 5, and the user is told why the rule makes
    // more than the field says.
    if (!fit) {
        ui.answer(MsgAnswer::No);
    }
    // With 1 host per site, SITE_ID asks for 1 row while GROUP_ID still asks for 5, so rows cycle
    // over the single SITES row.
    control<QLineEdit>(form, u"txtQtyGenerate"_s)->setText(u"1"_s);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    const QStringList after = shown();
    // The whole message list is printed on failure, since other messages may come alongside this
    // one.
    QVERIFY2(after.contains(u"The keys of the rule for table HOSTS ask for 5 rows: SITE_ID asks for 1 (1 for each of "
                            "the 1 row of table SITES), another of its keys for 5. Its rows take the rows of table "
                            "SITES in turn, so a row of table SITES is named by more than 1 row."_s),
             qPrintable(after.join(u"\n"_s)));
    QCOMPARE(quantity->text(), rows);
}

void tst_ForeignKeyCounts::theCountsFollowThePanelAsItIsTyped()
{
    frmParentChildDiagram form;
    form.show();
    choose(control<QComboBox>(form, u"cboTTR"_s), u"HOSTS (1-100)"_s);
    choose(control<QComboBox>(form, u"cboFK"_s), u"SITE_ID"_s);
    QCOMPARE(boxes(form),
             (QStringList{u"HOSTS (1-100) Qty: 100"_s, u"GROUPS (1-100) Qty: 100"_s, u"SITES (1-100) Qty: 100"_s}));
    control<QLineEdit>(form, u"txtParEnd"_s)->setText(u"1"_s);
    // Typed values update the counts at once: the parent quantity is end minus start plus one,
    // here 1 - 1 + 1 = 1.
    control<QLineEdit>(form, u"txtQtyGenerate"_s)->setText(u"5"_s);
    // Nothing is stored until Apply, but every count shows what the panel's values make.
    QCOMPARE(control<QLineEdit>(form, u"txtParQty"_s)->text(), u"1"_s);
    // The child still makes 100 rows until its own end changes; the per-parent value alone does
    // not change it.
    QCOMPARE(control<QLineEdit>(form, u"txtChildQty"_s)->text(), u"100"_s);
    QCOMPARE(boxes(form),
             (QStringList{u"HOSTS (1-100) Qty: 100"_s, u"GROUPS (1-100) Qty: 100"_s, u"SITES (1) Qty: 1"_s}));
    control<QLineEdit>(form, u"txtChildEnd"_s)->setText(u"5"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtChildQty"_s)->text(), u"5"_s);
    // Setting the child end to 5 gives 5 rows; GROUPS, whose key is not set, follows the child's
    // range to 1-5.
    QCOMPARE(boxes(form), (QStringList{u"HOSTS (1-5) Qty: 5"_s, u"GROUPS (1-5) Qty: 5"_s, u"SITES (1) Qty: 1"_s}));
    // Typing alone raises no message; messages come only at Apply.
    QCOMPARE(m_fx->ui().messages.size(), 0);
}

void tst_ForeignKeyCounts::theBoxesShowTheRulesAsTheyStandWhenItOpens_data()
{
    // How the parents' rules came to make one row each: through Set Foreign Keys, changed in the
    // rule editor after it, or put into the rule tree by the user, with no dependency yet.
    QTest::addColumn<QString>("way");
    QTest::newRow("set in Set Foreign Keys") << u"diagram"_s;
    QTest::newRow("set in the rule editor after") << u"rule editor"_s;
    QTest::newRow("the parents' own rules") << u"own rules"_s;
}

void tst_ForeignKeyCounts::theBoxesShowTheRulesAsTheyStandWhenItOpens()
{
    QFETCH(QString, way);
    // Only the diagram way sets the parent range to one row there; the other two ways leave 1-100
    // in the diagram and reach one row some other way.
    const QString parentEnd = way == u"diagram"_s ? u"1"_s : u"100"_s;
    if (way == u"own rules"_s) {
        // Creates one-row rules for GROUPS and SITES directly, with no dependency on HOSTS.
        modTTRandRTDmaintenance::fCreateInsertTableRule(Groups, 1, 1, true);
        modTTRandRTDmaintenance::fCreateInsertTableRule(Sites, 1, 1, true);
    } else {
        frmParentChildDiagram form;
        form.show();
        choose(control<QComboBox>(form, u"cboTTR"_s), u"HOSTS (1-100)"_s);
        // No to the range that makes the rows the keys ask for: the child keeps 1-100.
        m_fx->ui().answer(MsgAnswer::No);
        applyKey(form, u"GROUP_ID"_s, parentEnd, u"1"_s);
        applyKey(form, u"SITE_ID"_s, parentEnd, u"1"_s);
        // Closing ends this form before the form under test opens a new one.
        control<QPushButton>(form, u"cmdClose"_s)->click();
    }
    if (way == u"rule editor"_s) {
        // Rewrites every rule of scenario 1 except HOSTS with the values 1 and 1, after the
        // diagram has stored its dependencies.
        RepositoryScope repository;
        for (db::Recordset rule = repository.db().openRecordset(
                 u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND "
                 "[FK TAB Id] <> ?"_s,
                 {qlonglong(Hosts)});
             !rule.eof(); rule.moveNext()) {
            QString label;
            modRulePanels::WriteTableRule(gTSOId, long(rule.number(u"Id"_s)), 1, 1, &label);
        }
    }
    // Forgets messages from the setup and clears the selected rule, so the form opens as it would
    // for a new session.
    m_fx->ui().clearRecord();
    gTTRId = 0;

    frmParentChildDiagram form;
    form.show();
    choose(control<QComboBox>(form, u"cboTTR"_s), u"HOSTS (1-100)"_s);
    const QStringList opened = boxes(form);
    QCOMPARE(control<QLineEdit>(form, u"txtParStart"_s)->text(), u"1"_s);
    // The loaded key's parent range shows the parent rule as it stands, one row, in every way.
    QCOMPARE(control<QLineEdit>(form, u"txtParEnd"_s)->text(), u"1"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtParQty"_s)->text(), u"1"_s);
    QCOMPARE(opened, (QStringList{u"HOSTS (1-100) Qty: 100"_s, u"GROUPS (1) Qty: 1"_s, u"SITES (1) Qty: 1"_s}));
    QCOMPARE(m_fx->ui().messages.size(), 0);
    // Apply without an edit changes none of them (a key without a dependency is stored as shown).
    m_fx->ui().answer(MsgAnswer::No);
    control<QPushButton>(form, u"cmdApply"_s)->click();
    QCOMPARE(boxes(form), opened);
    // Selecting the other key reloads the panel without changing any box.
    choose(control<QComboBox>(form, u"cboFK"_s), u"SITE_ID"_s);
    QCOMPARE(boxes(form), opened);
}

// QTEST_MAIN supplies main(), which runs every private slot in order, with its _data rows.
QTEST_MAIN(tst_ForeignKeyCounts)
#include "tst_foreignkeycounts.moc"
