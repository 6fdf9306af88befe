/*
 * Checks the database tree and table statistics tools against definitions that DefinitionFixture
 * builds and opens, with no server involved. Each test gets a fresh fixture in init. Before the
 * fixture is built or dropped, the main window is unloaded, so no form from an earlier test stays
 * over a new definition. The tree is checked through its item texts and the data roles
 * frmDatabaseTree publishes: ids, headings, and row texts joined by '^'. The statistics dialog is
 * checked by reading its twelve boxes in one fixed order. Printing and dialogs go through the
 * scripted UI, which records prints, messages and dialogs shown.
 */
#include "Controls.h"
#include "DefinitionFixture.h"

#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "tools/frmDatabaseTree.h"
#include "tools/frmTableStatistics.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

// The headings of a table with no entity: nine, one for each '^'-separated field of such a table's
// row text, for example CUST_ID^Integer^4^10^0^Yes^No^ ^ ^. An entity's headings are these with
// "Attribute Name" put second.
const QStringList PlainHeadings = {u"Column Name"_s,       u"Data Type"_s,     u"Size (Bytes)"_s,
                                   u"Numeric Precision"_s, u"Numeric Scale"_s, u"Identifier"_s,
                                   u"Optional"_s,          u"Foreign Table"_s, u"Foreign Column"_s};

// Object names of the statistics dialog's boxes, in the same order as the expected lists of
// statisticsOfAChosenTable_data: columns, identifiers, foreign keys, mandatory, optional, then the
// counts by type.
const QStringList StatisticBoxes = {u"txtNumCol"_s,   u"txtIdent"_s, u"txtFK"_s,      u"txtMandatory"_s,
                                    u"txtOptional"_s, u"txtChar"_s,  u"txtNumeric"_s, u"txtBoolean"_s,
                                    u"txtBlob"_s,     u"txtDate"_s,  u"txtTime"_s,    u"txtTstamp"_s};

// Gives the boxes' texts in StatisticBoxes order, so the result compares directly with an expected
// list.
QStringList statistics(QWidget &form)
{
    QStringList shown;
    for (const QString &box : StatisticBoxes) {
        shown << control<QLineEdit>(form, box)->text();
    }
    return shown;
}

//! A printer that fails the way a missing printer does.
class FailingPrintUi : public ScriptedUi
{
public:
    // The code 482 and the text both reach the user: the failed-print test expects "Printer error"
    // and "Return code:  482" in the one message.
    bool printDocument(const PrintJob &) override { throw Error(482, u"Printer error"_s); }
};

} // namespace

class tst_DataTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeShowsTablesByNameAndColumnsBySortOrder();
    void treeHeadingsAreBlankUntilATableIsExpandedThenWhole();
    void tablesThatShareANameShowTheirOwners();
    void printListsEveryItemIndentedByLevel();
    void aFailedPrintSaysSoAndEnablesPrintAgain();
    void emptyDefinitionShowsOnlyTheRoot();
    void statisticsOfAChosenTable_data();
    void statisticsOfAChosenTable();
    void statisticsWithoutTablesShowNoTotals();
    void toolsOpenFromTheMainWindow();

private:
    std::unique_ptr<test::DefinitionFixture> m_fixture;
};

// The main window goes first, then a new fixture, so a frmMain loaded by
// toolsOpenFromTheMainWindow never sits over the next test's definition.
void tst_DataTools::init()
{
    frmMain::unload();
    m_fixture = std::make_unique<test::DefinitionFixture>();
    QVERIFY(m_fixture->isBuilt());
}

void tst_DataTools::cleanup()
{
    // Unloaded before the fixture is reset, as in init.
    frmMain::unload();
    m_fixture.reset();
}

void tst_DataTools::treeShowsTablesByNameAndColumnsBySortOrder()
{
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    frmDatabaseTree tree;
    tree.show();
    QCOMPARE(tree.windowTitle(), u"Database Tree View"_s);
    auto *list = control<QTreeWidget>(tree, u"TList1"_s);
    QCOMPARE(list->topLevelItemCount(), 1);
    QTreeWidgetItem *root = list->topLevelItem(0);
    QCOMPARE(root->text(0), u"Shop & <Co>"_s);
    QCOMPARE(root->data(0, frmDatabaseTree::IdRole).toLongLong(), 1);

    QStringList tables;
    for (int i = 0; i < root->childCount(); ++i) {
        tables << root->child(i)->text(0);
        QVERIFY(!root->child(i)->isExpanded());
    }
    // Tables are ordered by name, and a table with an entity carries it in parentheses. The id
    // checked next is that of ORDERS, the third child in this order.
    QCOMPARE(tables, QStringList({u"CUSTOMER"_s, u"EMPTY_TABLE"_s, u"ORDERS (order)"_s, u"T<script>& (alpha)"_s}));
    QCOMPARE(root->child(2)->data(0, frmDatabaseTree::IdRole).toLongLong(), 1);

    const auto rows = [](QTreeWidgetItem *table) {
        QStringList texts;
        for (int i = 0; i < table->childCount(); ++i) {
            texts << table->child(i)->data(0, frmDatabaseTree::RowTextRole).toString();
        }
        return texts;
    };
    // A role spelled "foreign key" is no foreign key.
    QCOMPARE(rows(root->child(0)),
             QStringList({u"CUST_ID^Integer^4^10^0^Yes^No^ ^ ^"_s, u"A<script>&B^Character^30^0^0^No^Yes^ ^ ^"_s}));
    QCOMPARE(root->child(0)->data(0, frmDatabaseTree::HeadingsRole).toStringList(), PlainHeadings);
    QCOMPARE(root->child(0)->child(1)->text(0), u"A<script>&B"_s);
    // A cell shows its field of the row text, so field 7 (Foreign Table) of A<script>&B is the
    // single space that stands for "no foreign table".
    QCOMPARE(root->child(0)->child(1)->text(7), u" "_s);

    // An entity adds the attribute column; a gone foreign-key target shows blank cells.
    QCOMPARE(rows(root->child(2)),
             QStringList({u"ORDER_ID^Order Id^Integer^4^10^0^Yes^No^ ^ ^"_s,
                          u"CUST_ID^^Integer^4^10^0^No^No^CUSTOMER^CUST_ID^"_s, u"NOTE^^Character^^^^No^No^ ^ ^"_s,
                          u"GONE_REF^Gone^Long Integer^4^10^0^No^Yes^ ^ ^"_s}));
    // Ten headings for an entity's ten fields. An empty field, as in NOTE's size, precision and
    // scale, shows as an empty cell.
    QStringList entityHeadings = PlainHeadings;
    entityHeadings.insert(1, u"Attribute Name"_s);
    QCOMPARE(root->child(2)->data(0, frmDatabaseTree::HeadingsRole).toStringList(), entityHeadings);
    // EMPTY_TABLE has no rows and no headings of its own.
    QCOMPARE(root->child(1)->childCount(), 0);
    QVERIFY(root->child(1)->data(0, frmDatabaseTree::HeadingsRole).toStringList().isEmpty());

    // The headings shown are those of the table in hand.
    list->setCurrentItem(root->child(2)->child(0));
    QCOMPARE(list->headerItem()->text(1), u"Attribute Name"_s);
    list->setCurrentItem(root->child(0));
    QCOMPARE(list->headerItem()->text(1), u"Data Type"_s);
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

void tst_DataTools::treeHeadingsAreBlankUntilATableIsExpandedThenWhole()
{
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    frmDatabaseTree tree;
    tree.show();
    auto *list = control<QTreeWidget>(tree, u"TList1"_s);
    QTreeWidgetItem *header = list->headerItem();
    // At least two columns are required, so the blank-header loop and headingsReadWhole both have
    // a column past the first to check.
    QVERIFY(list->columnCount() > 1);
    // No column shows its number before a table's rows are in hand.
    for (int i = 0; i < list->columnCount(); ++i) {
        QCOMPARE(header->text(i), QString());
    }
    // The names of the tables read whole.
    QVERIFY(list->columnWidth(0) >= static_cast<QAbstractItemView *>(list)->sizeHintForColumn(0));
    // Every heading past the first must be at least its size hint wide, so none is cut. It is
    // checked after each change of the headings, because they follow the table in hand.
    const auto headingsReadWhole = [&] {
        for (int i = 1; i < list->columnCount(); ++i) {
            QVERIFY2(list->header()->sectionSize(i) >= list->header()->sectionSizeHint(i), qPrintable(header->text(i)));
        }
    };
    // Expanding a table shows the headings of its rows, before any row is chosen.
    QTreeWidgetItem *customer = list->topLevelItem(0)->child(0);
    QTreeWidgetItem *orders = list->topLevelItem(0)->child(2);
    list->expandItem(customer);
    QCOMPARE(header->text(1), u"Data Type"_s);
    headingsReadWhole();
    list->expandItem(orders);
    QCOMPARE(header->text(1), u"Attribute Name"_s);
    headingsReadWhole();
    // A row chosen in a table shows that table's headings again.
    list->setCurrentItem(customer->child(0));
    QCOMPARE(header->text(1), u"Data Type"_s);
    headingsReadWhole();
}

void tst_DataTools::tablesThatShareANameShowTheirOwners()
{
    {
        // Two names come to be shared: Table 2 (CUSTOMER) becomes sales', and archive gets a
        // CUSTOMER and an ORDERS. The changes are made in a scope that ends before the definition
        // is opened.
        RepositoryScope repository;
        repository.db().execute(u"UPDATE [Table] SET [Owner] = 'sales' WHERE [FK DBS Id] = 1 AND [Id] = 2"_s);
        repository.db().execute(u"INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner]) "
                                "VALUES (1, 5, 'CUSTOMER', 'archive'), (1, 6, 'ORDERS', 'archive')"_s);
    }
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop"_s);
    frmDatabaseTree tree;
    tree.show();
    QTreeWidgetItem *root = control<QTreeWidget>(tree, u"TList1"_s)->topLevelItem(0);
    QStringList tables;
    for (int i = 0; i < root->childCount(); ++i) {
        tables << root->child(i)->text(0);
    }
    // The first ORDERS has no owner: its name alone tells it from archive.ORDERS.
    tables.sort();
    QCOMPARE(tables, QStringList({u"EMPTY_TABLE"_s, u"ORDERS (order)"_s, u"T<script>& (alpha)"_s, u"archive.CUSTOMER"_s,
                                  u"archive.ORDERS"_s, u"sales.CUSTOMER"_s}));
    QTreeWidgetItem *orders = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == u"ORDERS (order)"_s) {
            orders = root->child(i);
        }
    }
    QVERIFY(orders != nullptr);
    // The foreign-key target also carries its owner, because its name CUSTOMER is now shared.
    QCOMPARE(orders->child(1)->data(0, frmDatabaseTree::RowTextRole).toString(),
             u"CUST_ID^^Integer^4^10^0^No^No^sales.CUSTOMER^CUST_ID^"_s);
}

void tst_DataTools::printListsEveryItemIndentedByLevel()
{
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    frmDatabaseTree tree;
    tree.show();
    QTest::mouseClick(control<QPushButton>(tree, u"cmdPrint"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->ui().printedTexts.size(), 1);
    // The indents are 9, 14 and 19 spaces: five more at each level, from root to table to row.
    const QString root(9, u' ');
    const QString table(14, u' ');
    const QString row(19, u' ');
    QCOMPARE(m_fixture->ui().printedTexts.first().split(u'\n'),
             QStringList({root + u"Shop & <Co>"_s, table + u"CUSTOMER"_s, row + u"CUST_ID^Integer^4^10^0^Yes^No^ ^ ^"_s,
                          row + u"A<script>&B^Character^30^0^0^No^Yes^ ^ ^"_s, table + u"EMPTY_TABLE"_s,
                          table + u"ORDERS (order)"_s, row + u"ORDER_ID^Order Id^Integer^4^10^0^Yes^No^ ^ ^"_s,
                          row + u"CUST_ID^^Integer^4^10^0^No^No^CUSTOMER^CUST_ID^"_s,
                          row + u"NOTE^^Character^^^^No^No^ ^ ^"_s,
                          row + u"GONE_REF^Gone^Long Integer^4^10^0^No^Yes^ ^ ^"_s, table + u"T<script>& (alpha)"_s}));
    QCOMPARE(m_fixture->ui().printedTitles, QStringList{u"Database Tree View"_s});
    QVERIFY(control<QPushButton>(tree, u"cmdPrint"_s)->isEnabled());

    // A cancelled print dialog changes nothing and says nothing.
    m_fixture->ui().printResult(false);
    QTest::mouseClick(control<QPushButton>(tree, u"cmdPrint"_s), Qt::LeftButton);
    QVERIFY(control<QPushButton>(tree, u"cmdPrint"_s)->isEnabled());
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

void tst_DataTools::aFailedPrintSaysSoAndEnablesPrintAgain()
{
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    // The failing UI replaces the fixture's own. A raw pointer is kept, since ownership moves into
    // UiService.
    auto failing = std::make_unique<FailingPrintUi>();
    FailingPrintUi *printUi = failing.get();
    auto previous = UiService::install(std::move(failing));
    bool enabled = false;
    QVector<ScriptedUi::Message> messages;
    {
        frmDatabaseTree tree;
        tree.show();
        QTest::mouseClick(control<QPushButton>(tree, u"cmdPrint"_s), Qt::LeftButton);
        enabled = control<QPushButton>(tree, u"cmdPrint"_s)->isEnabled();
        messages = printUi->messages;
    }
    UiService::install(std::move(previous));
    QVERIFY(enabled);
    QCOMPARE(messages.size(), 1);
    // Two spaces stand before the code.
    QCOMPARE(messages.first().text, u"Unable to print.\nPrinter error\nReturn code:  482"_s);
    QCOMPARE(messages.first().title, u"Kestrova - Print"_s);
    QCOMPARE(messages.first().icon, MsgIcon::Exclamation);
    QCOMPARE(messages.first().buttons, MsgButtons::OKCancel);
}

void tst_DataTools::emptyDefinitionShowsOnlyTheRoot()
{
    test::DefinitionFixture::open(test::DefinitionFixture::Blank, u"Blank"_s);
    frmDatabaseTree tree;
    tree.show();
    auto *list = control<QTreeWidget>(tree, u"TList1"_s);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->childCount(), 0);
    // Cancel closes the tree as rejected.
    QTest::mouseClick(control<QPushButton>(tree, u"cmdCancel"_s), Qt::LeftButton);
    QCOMPARE(tree.result(), int(QDialog::Rejected));
}

void tst_DataTools::statisticsOfAChosenTable_data()
{
    QTest::addColumn<long>("definition");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected"); // in the order of StatisticBoxes

    // columns, identifiers, foreign keys, mandatory, optional, character, numeric, boolean, blob,
    // date, time, timestamp
    QTest::newRow("cases") << test::DefinitionFixture::Cases << u"CASES"_s
                           << QStringList{u"10"_s, u"1"_s, u"2"_s, u"5"_s, u"4"_s, u"1"_s,
                                          u"2"_s,  u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s};
    QTest::newRow("orders") << test::DefinitionFixture::Shop << u"ORDERS"_s
                            << QStringList{u"4"_s, u"1"_s, u"2"_s, u"2"_s, u"1"_s, u"1"_s,
                                           u"3"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    QTest::newRow("no columns") << test::DefinitionFixture::Shop << u"EMPTY_TABLE"_s
                                << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                               u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    QTest::newRow("name holding markup") << test::DefinitionFixture::Shop << u"T<script>&"_s
                                         << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                                        u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
}

void tst_DataTools::statisticsOfAChosenTable()
{
    QFETCH(long, definition);
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    // txtDatabase must show the name the definition was opened under.
    const QString name = definition == test::DefinitionFixture::Cases ? u"Cases"_s : u"Shop & <Co>"_s;
    test::DefinitionFixture::open(definition, name);

    frmTableStatistics dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"Table Statistics"_s);
    auto *tables = control<QComboBox>(dialog, u"cboTable"_s);
    QCOMPARE(control<QLineEdit>(dialog, u"txtDatabase"_s)->text(), name);
    // The label counts the tables the combo holds.
    QCOMPARE(control<QLabel>(dialog, u"lblTABQty"_s)->text(), QString::number(tables->count()));
    QCOMPARE(tables->currentIndex(), 0);
    // The first table's figures appear at once.
    QVERIFY(!statistics(dialog).first().isEmpty());

    // Another table first, so that every box must change when the table is chosen.
    const int target = tables->findText(table);
    QVERIFY(target >= 0);
    // With one table there is nothing else to choose first. Otherwise the first or the second
    // entry is taken, whichever is not the target.
    if (tables->count() > 1) {
        tables->setCurrentIndex(target == 0 ? 1 : 0);
    }
    tables->setCurrentIndex(tables->findText(table));
    // For ORDERS, for example: 4 columns, 1 identifier, 2 foreign keys, 3 numeric, and no boolean,
    // blob, date, time or timestamp.
    QCOMPARE(statistics(dialog), expected);
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

void tst_DataTools::statisticsWithoutTablesShowNoTotals()
{
    test::DefinitionFixture::open(test::DefinitionFixture::Blank, u"Blank"_s);
    frmTableStatistics dialog;
    dialog.show();
    QCOMPARE(control<QComboBox>(dialog, u"cboTable"_s)->count(), 0);
    QCOMPARE(control<QLabel>(dialog, u"lblTABQty"_s)->text(), u"0"_s);
    // With no table, every box stays empty rather than showing 0.
    QCOMPARE(statistics(dialog), QStringList(StatisticBoxes.size(), QString()));
}

void tst_DataTools::toolsOpenFromTheMainWindow()
{
    frmMain *main = frmMain::load();
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    // With a definition open and the state set, RefreshToolStates enables the two tools checked
    // below.
    gMainState = OpenNoTSO;
    main->RefreshToolStates();
    main->show();

    int tableItems = -1;
    // The callback is queued before the tool is triggered. The scripted UI runs it when the tree
    // is shown as a dialog, and the tree closes by Cancel.
    m_fixture->ui().dialog([&tableItems](QDialog &tree) {
        tableItems = control<QTreeWidget>(tree, u"TList1"_s)->topLevelItem(0)->childCount();
        QTest::mouseClick(control<QPushButton>(tree, u"cmdCancel"_s), Qt::LeftButton);
        return tree.result();
    });
    QVERIFY(main->tool(u"ID_DBTree"_s)->isEnabled());
    main->tool(u"ID_DBTree"_s)->trigger();
    // The four tables of Shop.
    QCOMPARE(tableItems, 4);

    QStringList shown;
    m_fixture->ui().dialog([&shown](QDialog &dialog) {
        auto *tables = control<QComboBox>(dialog, u"cboTable"_s);
        tables->setCurrentIndex(tables->findText(u"CUSTOMER"_s));
        shown = statistics(dialog);
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdCancel"_s), Qt::LeftButton);
        return dialog.result();
    });
    QVERIFY(main->tool(u"ID_TableStats"_s)->isEnabled());
    main->tool(u"ID_TableStats"_s)->trigger();
    // CUSTOMER: 2 columns, 1 identifier, no foreign key, 1 mandatory, 1 optional, 1 character, 1
    // numeric.
    QCOMPARE(shown, QStringList({u"2"_s, u"1"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                 u"0"_s}));
    // Each trigger showed exactly its own dialog, in the order triggered.
    QCOMPARE(m_fixture->ui().dialogsShown, QStringList({u"frmDatabaseTree"_s, u"frmTableStatistics"_s}));
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

QTEST_MAIN(tst_DataTools)
#include "tst_datatools.moc"
