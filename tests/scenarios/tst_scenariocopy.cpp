/*
 * Qt Test cases drive SaveTestScenarioAs, and once DeleteTestScenario, against a ScenarioFixture
 * repository, then check the rows, folders, list items and globals that result. init gives each
 * test a fresh fixture and a loaded main form. cleanup unloads the form before the fixture is
 * dropped. A test calls showScenarios to make a Sales scenario current and queues dialog answers
 * with ui().input. It then snapshots rowCounts before the call and compares it afterwards through
 * ScenarioFixture::changes. rowsOf turns a scenario's rows into sorted text so a copy can be
 * compared field by field with its source.
 */
#include "FormSupport.h"
#include "ScenarioFixture.h"

#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::modTestScenarioMaintenance;
using namespace Qt::StringLiterals;
using test::ScenarioFixture;

namespace
{

using Changes = QMap<QString, qint64>;

using test::itemTexts;

//! The rows of a scenario of Sales as text, one line per row, every field but those left out.
QStringList rowsOf(const QString &table, long tsoId, const QStringList &leftOut)
{
    // The table name has to be spliced into the SQL text because it cannot be bound as a
    // parameter. Only the scenario Id is bound, and the database Id is fixed at 1.
    RepositoryScope repository;
    db::Recordset rs =
        repository.db().openRecordset(u"SELECT * FROM ["_s + table + u"] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = ?"_s,
                                      {QVariant(static_cast<qlonglong>(tsoId))});
    QStringList rows;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QString name = rs.field(i).name;
            // FK TSO Id is always dropped, so rows of two different scenarios can match. Callers
            // list any other columns that are expected to differ, such as Sort Order or run-time
            // fields.
            if (name != u"FK TSO Id"_s && !leftOut.contains(name)) {
                const QVariant v = rs.value(i);
                // A null field is written as <null>, so it gives a different line from a field
                // whose value converts to text.
                fields << name + u"="_s + (v.isNull() ? u"<null>"_s : v.toString());
            }
        }
        rows << fields.join(u"|"_s);
    }
    // Sorting means the order in which the recordset returns rows does not affect the comparison.
    rows.sort();
    return rows;
}

} // namespace

class tst_ScenarioCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAsCopiesEveryRuleRowUnderANewScenario();
    void copiedValueSourcesGetConnectionsOfTheirOwn();
    void deletingTheCopyLeavesTheSourceWhole();
    void saveAsOfADeleteScenario();
    void scenarioWithoutRulesIsSavedAsItsRowFolderAndItem();
    void acceptingTheCurrentNameIsRefused();
    void failedSaveAsLeavesNothing();

private:
    void showScenarios(long tsoId);
    QTreeWidget *insertList() const { return frmMain::instance()->lvwInsertTSO(); }
    QTreeWidget *deleteList() const { return frmMain::instance()->lvwDeleteTSO(); }
    // The fixture is created in init and reset in cleanup, only after the form is unloaded.
    std::unique_ptr<ScenarioFixture> m_fx;
};

void tst_ScenarioCopy::init()
{
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
    frmMain::load();
}

void tst_ScenarioCopy::cleanup()
{
    frmMain::unload();
    m_fx.reset();
}

void tst_ScenarioCopy::showScenarios(long tsoId)
{
    // Tab 1 holds the delete list and tab 0 the insert list. The tab matching the chosen scenario
    // is shown.
    frmMain::instance()->vstTSOList()->setCurrentIndex(tsoId == ScenarioFixture::DeleteScenario ? 1 : 0);
    m_fx->makeCurrent(ScenarioFixture::Sales, tsoId);
    // Both lists get an item, with 1 for the insert scenario and 2 for the delete one. The tests
    // later expect gTSOId to stay at 1 or 2, and the copy's item to carry 3 in Qt::UserRole.
    QTreeWidgetItem *insertItem = frmMain::addScenarioItem(
        insertList(), m_fx->scenarioName(ScenarioFixture::Sales, ScenarioFixture::InsertScenario), 1, QDateTime());
    QTreeWidgetItem *deleteItem = frmMain::addScenarioItem(
        deleteList(), m_fx->scenarioName(ScenarioFixture::Sales, ScenarioFixture::DeleteScenario), 2, QDateTime());
    QTreeWidgetItem *current = tsoId == ScenarioFixture::DeleteScenario ? deleteItem : insertItem;
    // The source item is made current and selected because the Save As tests check that the
    // selection stays on it.
    current->treeWidget()->setCurrentItem(current);
    current->setSelected(true);
}

void tst_ScenarioCopy::saveAsCopiesEveryRuleRowUnderANewScenario()
{
    showScenarios(ScenarioFixture::InsertScenario);
    // The folder is captured before the call so the test can prove it is unchanged afterwards.
    const QString sourceFolder = gTSODirectory;
    // This is the queued answer to the name prompt that SaveTestScenarioAs shows.
    m_fx->ui().input(u"Copy of orders"_s);
    const auto before = m_fx->rowCounts();

    SaveTestScenarioAs();

    QVERIFY(m_fx->ui().messages.isEmpty());
    QCOMPARE(m_fx->ui().prompts.first().title, u"Kestrova - Scenario Save As"_s);
    // The prompt offers the source scenario's own name as its default.
    QCOMPARE(m_fx->ui().prompts.first().defaultText, u"Create orders"_s);
    // As worked numbers, the two new connection rows are one each for the two value sources that
    // had a connection (4 and 5). The four value source rows match the four pairs checked in the
    // next test.
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (Changes{{u"Database Connection"_s, 2},
                      {u"Test Scenario 1"_s, 1},
                      {u"TSO Insert Column Rule 1/3"_s, 10},
                      {u"TSO Insert Table Rule 1/3"_s, 3},
                      {u"Value Source 1/3"_s, 4},
                      {u"resolver TTR dependency 1/3"_s, 2},
                      {u"resolver Test Scenario Table 1/3"_s, 2}}));
    // The new scenario takes Id 3 and keeps the source's type, I.
    QCOMPARE(m_fx->value(u"SELECT [Name] || '/' || [Type] FROM [Test Scenario] WHERE [FK DBS Id] = 1 AND [Id] = 3"_s)
                 .toString(),
             u"Copy of orders/I"_s);

    // Same Ids and keys, so every reference between the copied rows still holds.
    for (const QString &table :
         {u"resolver TTR dependency"_s, u"TSO Insert Column Rule"_s, u"resolver Test Scenario Table"_s}) {
        // FK TSO Id is stripped, so equal rows mean the copy kept the same Ids and keys as
        // scenario 1.
        QCOMPARE(rowsOf(table, 3, {}), rowsOf(table, 1, {}));
    }
    // Sort Order is left out because the copy may number its rule order differently from the
    // source.
    QCOMPARE(rowsOf(u"TSO Insert Table Rule"_s, 3, {u"Sort Order"_s}),
             rowsOf(u"TSO Insert Table Rule"_s, 1, {u"Sort Order"_s}));
    // The copy keeps every parent ahead of its children: ORDERS rule 2 takes its keys from rule 3,
    // whose rows CUSTOMER rule 1 writes.
    QStringList copiedOrder;
    {
        RepositoryScope repository;
        const db::Recordset rs = repository.db().openRecordset(
            u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 3 "
            "ORDER BY [Sort Order], [Id]"_s);
        for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
            copiedOrder << r.text(u"Id"_s);
        }
    }
    // Reading the copy by Sort Order then Id gives 1, 3, 2.
    QCOMPARE(copiedOrder, (QStringList{u"1"_s, u"3"_s, u"2"_s}));
    // FK CON Id differs because the copy points at new connections. The temp columns are checked
    // separately below.
    const QStringList runTime = {u"FK CON Id"_s,
                                 u"temp Last Value"_s,
                                 u"temp Hold Counter"_s,
                                 u"temp Last Row Processed"_s,
                                 u"temp Last Column Processed"_s,
                                 u"temp Total Rows"_s,
                                 u"temp Total Columns"_s};
    QCOMPARE(rowsOf(u"Value Source"_s, 3, runTime), rowsOf(u"Value Source"_s, 1, runTime));
    // No copied value source may carry any of the source's temp values.
    QCOMPARE(m_fx->count(u"Value Source"_s,
                         u"[FK DBS Id] = 1 AND [FK TSO Id] = 3 AND ([temp Last Value] IS NOT NULL "
                         "OR [temp Hold Counter] IS NOT NULL OR [temp Last Row Processed] IS NOT NULL "
                         "OR [temp Last Column Processed] IS NOT NULL OR [temp Total Rows] IS NOT NULL "
                         "OR [temp Total Columns] IS NOT NULL)"_s),
             0);

    // The folder is named after the new scenario with a .tso suffix, directly under the database
    // folder.
    QVERIFY(QFileInfo(gDBSDirectory + u"/Copy of orders.tso"_s).isDir());
    QCOMPARE(itemTexts(insertList()), (QStringList{u"Create orders"_s, u"Copy of orders"_s}));
    QCOMPARE(insertList()->topLevelItem(1)->data(0, Qt::UserRole).toLongLong(), 3);
    // The new item is added but not selected; the source item keeps the selection.
    QVERIFY(!insertList()->topLevelItem(1)->isSelected());
    QVERIFY(insertList()->topLevelItem(0)->isSelected());
    // The source stays the current scenario.
    QCOMPARE(gTSOId, 1L);
    QCOMPARE(gTSOName, u"Create orders"_s);
    QCOMPARE(gTSODirectory, sourceFolder);
    QCOMPARE(gTSOType, u"I"_s);
    QCOMPARE(gMainState, OpenWithTSO);
    // A depth of 0 means every busy start during the call was matched by an end.
    QCOMPARE(m_fx->ui().busyDepth, 0);
}

void tst_ScenarioCopy::copiedValueSourcesGetConnectionsOfTheirOwn()
{
    showScenarios(ScenarioFixture::InsertScenario);
    m_fx->ui().input(u"Copy of orders"_s);
    SaveTestScenarioAs();

    // Rule 1's source had connection 4, rule 3's had 5: the copies get 10 and 11, one each.
    RepositoryScope repository;
    // The self-join pairs each copied value source with the scenario 1 source that has the same
    // TTR and TCR Ids.
    db::Recordset rs = repository.db().openRecordset(
        u"SELECT c.[FK TTR Id], c.[FK TCR Id], c.[FK CON Id] AS copy, s.[FK CON Id] AS source "
        "FROM [Value Source] c INNER JOIN [Value Source] s ON s.[FK DBS Id] = c.[FK DBS Id] AND s.[FK TSO Id] = 1 "
        "AND s.[FK TTR Id] = c.[FK TTR Id] AND s.[FK TCR Id] = c.[FK TCR Id] "
        "WHERE c.[FK DBS Id] = 1 AND c.[FK TSO Id] = 3 ORDER BY c.[FK TTR Id], c.[FK TCR Id]"_s);
    QStringList pairs;
    for (; !rs.eof(); rs.moveNext()) {
        pairs << rs.text(u"FK TTR Id"_s) + u"/"_s + rs.text(u"FK TCR Id"_s) + u": "_s + rs.text(u"source"_s) +
                     u" -> "_s + rs.text(u"copy"_s);
    }
    // A source without a connection (0 or none at all) gets 0 and no connection row.
    QCOMPARE(pairs, (QStringList{u"1/2: 4 -> 10"_s, u"2/1:  -> 0"_s, u"2/3: 0 -> 0"_s, u"3/2: 5 -> 11"_s}));

    const QStringList fields = {u"Description"_s,
                                u"Type"_s,
                                u"Access Method"_s,
                                u"VB Data Access Objects"_s,
                                u"Database"_s,
                                u"DSN"_s,
                                u"MDB File"_s,
                                u"Server"_s,
                                u"UserId"_s,
                                u"Password"_s,
                                u"Owner"_s,
                                u"Connection String"_s,
                                u"Flag KV Connection String"_s,
                                u"Ignore Table Prefix"_s,
                                u"Ignore Owner Prefix"_s,
                                u"Table"_s,
                                u"Column"_s};
    // Each copy's connection is compared field by field with its source's. The Id column is left
    // out of the list because it must differ.
    for (const auto &[source, copy] : {std::pair{4, 10}, std::pair{5, 11}}) {
        const db::Recordset a =
            repository.db().openRecordset(u"SELECT * FROM [Database Connection] WHERE [Id] = ?"_s, {source});
        const db::Recordset b =
            repository.db().openRecordset(u"SELECT * FROM [Database Connection] WHERE [Id] = ?"_s, {copy});
        // Exactly one connection row must exist at the copy's new Id.
        QCOMPARE(b.recordCount(), 1);
        for (const QString &field : fields) {
            QCOMPARE(b.value(field), a.value(field));
        }
    }
}

void tst_ScenarioCopy::deletingTheCopyLeavesTheSourceWhole()
{
    showScenarios(ScenarioFixture::InsertScenario);
    m_fx->ui().input(u"Copy of orders"_s);
    SaveTestScenarioAs();
    // The snapshot is taken after the copy, so the changes measure only the delete.
    const auto before = m_fx->rowCounts();

    // Save As leaves the source current, so the globals are pointed at the copy by hand.
    gTSOId = 3;
    gTSODirectory = gDBSDirectory + u"/Copy of orders.tso"_s;
    DeleteTestScenario();

    // The source's connections 4 and 5 survive, while the copy's 10 and 11 are removed.
    QCOMPARE(m_fx->count(u"Database Connection"_s, u"[Id] IN (4, 5)"_s), 2);
    QCOMPARE(m_fx->count(u"Database Connection"_s, u"[Id] IN (10, 11)"_s), 0);
    const auto changes = ScenarioFixture::changes(before, m_fx->rowCounts());
    // Any change to a table outside scenario 3's rows, the connections or the scenario table
    // fails, with the table key as the message.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        QVERIFY2(it.key().endsWith(u" 1/3"_s) || it.key() == u"Database Connection"_s ||
                     it.key() == u"Test Scenario 1"_s,
                 qPrintable(it.key()));
    }
}

void tst_ScenarioCopy::saveAsOfADeleteScenario()
{
    showScenarios(ScenarioFixture::DeleteScenario);
    m_fx->ui().input(u"Purge again"_s);
    const auto before = m_fx->rowCounts();
    SaveTestScenarioAs();
    // A delete scenario brings no connection or value source rows, only its two delete rules and
    // its two resolver rows.
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()),
             (Changes{{u"Test Scenario 1"_s, 1},
                      {u"TSO Delete Table Rule 1/3"_s, 2},
                      {u"resolver Test Scenario Table 1/3"_s, 2}}));
    // The copy is compared with scenario 2, the delete scenario that was current.
    QCOMPARE(rowsOf(u"TSO Delete Table Rule"_s, 3, {}), rowsOf(u"TSO Delete Table Rule"_s, 2, {}));
    QCOMPARE(m_fx->value(u"SELECT [Type] FROM [Test Scenario] WHERE [FK DBS Id] = 1 AND [Id] = 3"_s).toString(),
             u"D"_s);
    QCOMPARE(itemTexts(deleteList()), (QStringList{u"Remove orders"_s, u"Purge again"_s}));
    QCOMPARE(itemTexts(insertList()), (QStringList{u"Create orders"_s}));
    // The delete scenario, Id 2, stays current after the copy.
    QCOMPARE(gTSOId, 2L);
}

void tst_ScenarioCopy::scenarioWithoutRulesIsSavedAsItsRowFolderAndItem()
{
    showScenarios(ScenarioFixture::InsertScenario);
    // A scenario row with no rules, plus its folder, is created and made current through the
    // globals.
    m_fx->execute(u"INSERT INTO [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) VALUES (3, 'Bare', 1, 'I')"_s);
    QVERIFY(QDir().mkpath(gDBSDirectory + u"/Bare.tso"_s));
    gTSOId = 3;
    gTSOName = u"Bare"_s;
    gTSODirectory = gDBSDirectory + u"/Bare.tso"_s;
    m_fx->ui().input(u"Bare copy"_s);
    const auto before = m_fx->rowCounts();
    SaveTestScenarioAs();
    // Only the scenario row itself is added.
    QCOMPARE(ScenarioFixture::changes(before, m_fx->rowCounts()), (Changes{{u"Test Scenario 1"_s, 1}}));
    QVERIFY(QFileInfo(gDBSDirectory + u"/Bare copy.tso"_s).isDir());
    // The new item is appended at the end of the insert list.
    QCOMPARE(itemTexts(insertList()).constLast(), u"Bare copy"_s);
}

void tst_ScenarioCopy::acceptingTheCurrentNameIsRefused()
{
    showScenarios(ScenarioFixture::InsertScenario);
    m_fx->ui().input(u"Create orders"_s);
    // A second answer, std::nullopt, is queued after the repeated current name. The test then
    // expects a single message and no new rows or items.
    m_fx->ui().input(std::nullopt);
    const auto before = m_fx->rowCounts();
    SaveTestScenarioAs();
    QCOMPARE(m_fx->ui().messages.size(), 1);
    // The message names the source scenario's existing folder path.
    QCOMPARE(m_fx->ui().lastMessage().text, u"Scenario path '"_s + gTSODirectory + u"' already exists."_s);
    QCOMPARE(m_fx->rowCounts(), before);
    QCOMPARE(insertList()->topLevelItemCount(), 1);
}

void tst_ScenarioCopy::failedSaveAsLeavesNothing()
{
    showScenarios(ScenarioFixture::InsertScenario);
    // Rule 3's value source names a connection that is gone.
    m_fx->execute(u"DELETE FROM [Database Connection] WHERE [Id] = 5"_s);
    m_fx->ui().input(u"Copy of orders"_s);
    const auto before = m_fx->rowCounts();
    SaveTestScenarioAs();
    // Error 3021 is raised while copying the rule 3 value source whose connection was deleted
    // above.
    QCOMPARE(m_fx->ui().lastMessage().text,
             u"Unexpected error occurred Saving As the new Test Scenario\r\r\rError: 3021 No current record."_s);
    QCOMPARE(m_fx->ui().lastMessage().icon, MsgIcon::Exclamation);
    // The row counts are identical to the snapshot, so no row from the partly run copy remains.
    QCOMPARE(m_fx->rowCounts(), before);
    // Neither the folder nor a list item is left behind.
    QVERIFY(!QFileInfo::exists(gDBSDirectory + u"/Copy of orders.tso"_s));
    QCOMPARE(insertList()->topLevelItemCount(), 1);
    QCOMPARE(gTSOType, u"I"_s);
    QCOMPARE(m_fx->ui().busyDepth, 0);
}

// QTEST_MAIN creates the application object and runs every private slot, with init before and
// cleanup after each test.
QTEST_MAIN(tst_ScenarioCopy)
#include "tst_scenariocopy.moc"
