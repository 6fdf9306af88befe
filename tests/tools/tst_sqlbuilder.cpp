/*
 * Qt Test cases for the SQL builder dialog, its text-insertion and row-formatting helpers, and the
 * places that open it. Each test gets a fresh definition fixture with the Shop definition open,
 * and init resets the builder's globals. cleanup unloads the main window and drops the global
 * connections. Tests find the form's child widgets by object name through control, choose list
 * entries, click buttons, then read back the SQL text, the result text and the messages the
 * fixture's ui collects. The fixture's ui also supplies the path a file dialog returns and the
 * answer a question gets. Dialogs shown modally run a callback given to ui().dialog, and that
 * callback's return value becomes the dialog's result.
 */
#include "Controls.h"
#include "DefinitionFixture.h"
#include "LiveDb.h"
#include "LiveServers.h"
#include "NotAFile.h"
#include "TinyDisk.h"

#include "definitions/SchemaReaders.h"
#include "platform/Database.h"
#include "ruleeditor/RuleEditorLinks.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "tools/frmSQLBuilder.h"
#include "tools/frmViewData.h"
#include "tools/modSQLBuilder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

// Reads every item's text in row order, so a test can compare a whole list, order included, in one
// check.
QStringList entries(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// Finds the entry by exact text and makes it current, which is what makes the builder insert it.
// If it is missing, QVERIFY2 returns only from this helper, naming the entry, and the caller's
// later checks fail.
void choose(QWidget &form, const QString &list, const QString &entry)
{
    auto *box = control<QListWidget>(form, list);
    const auto found = box->findItems(entry, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(entry));
    box->setCurrentItem(found.first());
}

//! A target database file with a small table, stored as definition 1's target connection.
QString addTarget(const QString &folder)
{
    // The file sits in the fixture's folder, so each test gets its own copy.
    const QString path = folder + u"/Target.db"_s;
    auto target = db::Database::createFile(path);
    target->execute(u"CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME TEXT(20), NOTE TEXT(20))"_s);
    // Row 7 has a NULL NAME, which the result tests expect to show as nothing between two spaces.
    target->execute(u"INSERT INTO ITEMS VALUES (7, NULL, 'abc'), (8, 'b', 'c')"_s);
    RepositoryScope repository;
    // Connection 1 is a Jet file connection. Its description, "Shop target", is what the builder
    // shows in txtDatabase, and the bound parameter is the file path.
    repository.db().execute(u"INSERT INTO [Database Connection] ([Id], [Description], [Type], [Access Method], "
                            u"[VB Data Access Objects], [Connection String]) VALUES (1, 'Shop target', 'Jet', 'D', "
                            u"'D', ?)"_s,
                            {path});
    // Points definition 1 at connection 1 as its target, which is the connection the builder's Run
    // looks for.
    repository.db().execute(u"UPDATE [Database] SET [FK CON Id Target] = 1 WHERE [Id] = 1"_s);
    return path;
}

//! Makes "SELECT <column>,<column> FROM <table entry>" from the builder's lists alone.
void selectFromTheLists(QWidget &builder, const QString &entry, const QStringList &columns)
{
    // Exactly one entry must match, so a schema-qualified name can't match twice or be missing.
    // The failure message lists all the tables so a mismatch can be seen.
    auto *tables = control<QListWidget>(builder, u"lstTable"_s);
    const auto listed = tables->findItems(entry, Qt::MatchExactly);
    QVERIFY2(listed.size() == 1, qPrintable(entries(tables).join(u", "_s)));
    // Making the table current fills lstColumn with that table's columns before any column is
    // chosen.
    tables->setCurrentItem(listed.first());
    choose(builder, u"lstSQLStatement"_s, u"SELECT"_s);
    choose(builder, u"lstColumn"_s, columns.at(0));
    choose(builder, u"lstOperator"_s, u","_s);
    choose(builder, u"lstColumn"_s, columns.at(1));
    // Column entries go in with nothing after them, so <Space> supplies the gap before FROM. For
    // example, unconnected with columns DisplayName and Id, the text becomes "SELECT
    // DisplayName,Id FROM " and then the entry.
    choose(builder, u"lstFunction"_s, u"<Space>"_s);
    choose(builder, u"lstSQLStatement"_s, u"FROM"_s);
    // The double click signal is emitted directly, and it inserts the table entry at the caret.
    emit tables->itemDoubleClicked(listed.first());
}

//! Runs the builder's text, ordered by its second column, and gives the result text.
QString runOrdered(QWidget &builder)
{
    auto *sql = control<QTextEdit>(builder, u"rtfSQL"_s);
    // Ordering by the second column makes the row order fixed. In the live tables that column
    // holds 3 for alice and 4 for bob.
    sql->setPlainText(sql->toPlainText() + u" ORDER BY 2"_s);
    control<QPushButton>(builder, u"cmdRun"_s)->click();
    return control<QTextEdit>(builder, u"rtfResults"_s)->toPlainText();
}

//! A table of two rows in the live schema, read into the Blank definition, whose target
//! connection (not connected) reaches the schema.
void defineLiveTarget(test::LiveSchema &schema, const QString &table, const QStringList &columns)
{
    const test::LiveServer &live = schema.server();
    // Both column names and the table name are quoted by the live server's rules, so reserved
    // words and mixed case are kept as given.
    schema.db().execute(u"create table "_s + schema.table(live.quote(table)) + u" ("_s + live.quote(columns.at(0)) +
                        u" varchar(20), "_s + live.quote(columns.at(1)) + u" integer)"_s);
    schema.db().execute(u"insert into "_s + schema.table(live.quote(table)) + u" values ('alice', 3), ('bob', 4)"_s);
    // The Blank definition takes the place of Shop for the rest of the test, and the schema is
    // read into it.
    test::DefinitionFixture::open(test::DefinitionFixture::Blank, u"Blank"_s);
    RepositoryScope repository;
    modDatabaseMaintenance::SchemaReadOptions options;
    options.odbc = true;
    // On PostgreSQL, only objects owned by the schema's name are read, which keeps other schemas'
    // tables out of the lists.
    if (schema.server().kind == test::LiveServerKind::PostgreSQL) {
        options.ownerFilter = schema.name();
    }
    modDatabaseMaintenance::readSchemaADO(schema.db(), repository.db(), gDBSId, options);
    // Connection 78 carries the schema's connection string but is not opened here. Nothing
    // connects until a test or the builder does it.
    repository.db().execute(u"INSERT INTO [Database Connection] ([Id], [Description], [Type], [Access Method], "
                            u"[VB Data Access Objects], [Connection String]) VALUES (78, 'Live target', 'Other', "
                            u"'D', 'A', ?)"_s,
                            {schema.connectionString()});
    // The target is set on the definition that was just opened (gDBSId), not on definition 1.
    repository.db().execute(u"UPDATE [Database] SET [FK CON Id Target] = 78 WHERE [Id] = ?"_s, {qlonglong(gDBSId)});
}

// The information message expected whenever names are inserted while the target is not connected.
const QString NamesAsListed =
    u"Until the target database is connected, table and column names go in as the lists show them."_s;

} // namespace

// Test class for frmSQLBuilder and modSQLBuilder. Its private slots run in declaration order, each
// between init and cleanup, and a _data slot supplies the rows of the slot with the same name.
class tst_SQLBuilder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsKeepTheOrderTheyWereFilledIn();
    void insertionAtTheCaret_data();
    void insertionAtTheCaret();
    void resultRows_data();
    void resultRows();
    void choicesBuildTheTextAtTheCaret();
    void everyClickOnAListEntryInserts_data();
    void everyClickOnAListEntryInserts();
    void tablesByNameWithTheirColumns();
    void runShowsRowsOrProcessedOrTheError();
    void runShowsValuesAsTheDatabaseHoldsThem_data();
    void runShowsValuesAsTheDatabaseHoldsThem();
    void runWithoutTargetConnectionSaysSo();
    void namesChosenFromTheListsNameTheServersObjects_data();
    void namesChosenFromTheListsNameTheServersObjects();
    void namesFromTheListsBeforeTheTargetIsConnected_data();
    void namesFromTheListsBeforeTheTargetIsConnected();
    void namesGoInAsListedWhereRunCannotConnect_data();
    void namesGoInAsListedWhereRunCannotConnect();
    void closeHandsTheTextBackAndCancelDoesNot();
    void openAndSaveSqlFiles();
    void saveOnAFullDiskKeepsTheFileAndSaysWhy();
    void openRefusesAPathThatIsNoFileAtOnce_data();
    void openRefusesAPathThatIsNoFileAtOnce();
    void openReadsAFileInItsEncoding_data();
    void openReadsAFileInItsEncoding();
    void builderOpensFromTheMainWindow();

private:
    // Owns the test's definition fixture. It is created in init, checked to be built, and reset
    // last in cleanup.
    std::unique_ptr<test::DefinitionFixture> m_fixture;
};

void tst_SQLBuilder::init()
{
    // Unloading first means no main window left from another test sees the new fixture.
    frmMain::unload();
    m_fixture = std::make_unique<test::DefinitionFixture>();
    QVERIFY(m_fixture->isBuilt());
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    // Role "Target" and an empty caller are the plain main-window case. Tests that need another
    // caller set it themselves.
    gSQLBuilderRole = u"Target"_s;
    gSQLBuilderCaller.clear();
    // Target state "D" is the unconnected state that several tests expect to find unchanged after
    // Run.
    gTargetState = u"D"_s;
    // With auto-connect off, the builder does not connect on its own. The tests that need it
    // switch it on.
    gAutoConnect = false;
}

void tst_SQLBuilder::cleanup()
{
    frmMain::unload();
    // The global connections are dropped before the fixture goes, so no test inherits a connection
    // to the previous test's files.
    gADOConnection.reset();
    gDAODatabase.reset();
    m_fixture.reset();
}

void tst_SQLBuilder::listsKeepTheOrderTheyWereFilledIn()
{
    frmSQLBuilder builder(nullptr);
    builder.show();
    QCOMPARE(builder.windowTitle(), u"SQL Builder"_s);
    const QStringList statements = entries(control<QListWidget>(builder, u"lstSQLStatement"_s));
    // Both the statement and operator lists hold 22 entries.
    QCOMPARE(statements.size(), 22);
    // "DELETE" sorts before "DELETE FROM", and "SELECT" before "SELECT * FROM". These two checks
    // therefore hold only when the lists keep their fill order instead of being sorted.
    QVERIFY(statements.indexOf(u"DELETE FROM"_s) + 1 == statements.indexOf(u"DELETE"_s));
    QVERIFY(statements.indexOf(u"SELECT * FROM"_s) < statements.indexOf(u"SELECT"_s));
    QCOMPARE(statements.first(), u"AND"_s);
    QCOMPARE(statements.last(), u"WHERE"_s);
    const QStringList operators = entries(control<QListWidget>(builder, u"lstOperator"_s));
    QCOMPARE(operators.size(), 22);
    // The backslash at index 11 and the pipes at 13 and 14 pin the operators' positions as filled.
    QCOMPARE(operators.at(11), u"\\"_s);
    QCOMPARE(operators.at(13), u"|"_s);
    QCOMPARE(operators.at(14), u"||"_s);
    const QStringList functions = entries(control<QListWidget>(builder, u"lstFunction"_s));
    QCOMPARE(functions.size(), 17);
    // The two placeholder entries come first, ahead of the function names.
    QCOMPARE(functions.mid(0, 3), QStringList({u"<CrLf>"_s, u"<Space>"_s, u"AVG"_s}));
    QCOMPARE(functions.last(), u"VARIANCE"_s);
}

void tst_SQLBuilder::insertionAtTheCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    // The caret always ends at the start plus the inserted length. For example, an empty text with
    // "SELECT " gives a caret of 0 + 7 = 7.
    QTest::newRow("empty text") << QString() << 0 << 0 << u"SELECT "_s << u"SELECT "_s << 7;
    QTest::newRow("caret at 0 goes first") << u"abc"_s << 0 << 0 << u"X"_s << u"Xabc"_s << 1;
    QTest::newRow("caret at the end") << u"abc"_s << 3 << 0 << u"="_s << u"abc="_s << 4;
    // The selection of "=" at 2 with length 1 is replaced by "<>", giving "a <> b" and a caret of
    // 2 + 2 = 4.
    QTest::newRow("selection replaced") << u"a = b"_s << 2 << 1 << u"<>"_s << u"a <> b"_s << 4;
    // A selection running to the end of the text drops the trailing " b".
    QTest::newRow("selection to the end") << u"a = b"_s << 2 << 3 << u"!="_s << u"a !="_s << 4;
    // A length past the end is cut at the text's end. "ab" from 1 with length 9 keeps "a" and
    // gives "aZ", with the caret at 1 + 1 = 2.
    QTest::newRow("selection past the end") << u"ab"_s << 1 << 9 << u"Z"_s << u"aZ"_s << 2;
}

void tst_SQLBuilder::insertionAtTheCaret()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    // The result carries the new text and the caret position.
    const auto result = modSQLBuilder::fUpdateSQLStatement(text, start, length, inserted);
    QTEST(result.text, "result");
    QTEST(result.caret, "caret");
}

void tst_SQLBuilder::resultRows_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("line");
    // Each field is preceded by one space, and a null adds an empty field. So 7, null and "abc"
    // give " 7" + " " + " abc", then CRLF.
    QTest::newRow("null shows as nothing") << QVariantList({7, QVariant(), u"abc"_s}) << u" 7  abc\r\n"_s;
    // A row without fields is just the line end.
    QTest::newRow("no fields") << QVariantList() << u"\r\n"_s;
    QVariantList many;
    for (int i = 0; i < 1001; ++i) {
        many << u"x"_s;
    }
    // There are 1001 values, and only the first 1000 appear, each as " x".
    QTest::newRow("at most 1000 fields") << many << QString(u" x"_s.repeated(1000) + u"\r\n"_s);
}

void tst_SQLBuilder::resultRows()
{
    QFETCH(QVariantList, values);
    QTEST(modSQLBuilder::FormatRow(values), "line");
}

void tst_SQLBuilder::choicesBuildTheTextAtTheCaret()
{
    frmSQLBuilder builder(nullptr);
    builder.show();
    auto *sql = control<QTextEdit>(builder, u"rtfSQL"_s);
    auto *tabs = control<QTabWidget>(builder, u"vsIndexTab1"_s);
    // The results tab is made current first, so the next check proves that choosing a statement
    // switches back to the SQL tab.
    tabs->setCurrentIndex(1);
    choose(builder, u"lstSQLStatement"_s, u"SELECT * FROM"_s);
    QCOMPARE(tabs->currentIndex(), 0);
    auto *tables = control<QListWidget>(builder, u"lstTable"_s);
    emit tables->itemDoubleClicked(tables->findItems(u"ORDERS"_s, Qt::MatchExactly).first());
    choose(builder, u"lstSQLStatement"_s, u"WHERE"_s);
    // Nothing goes between a table entry and the next word.
    QCOMPARE(sql->toPlainText(), u"SELECT * FROM ORDERSWHERE "_s);
    choose(builder, u"lstFunction"_s, u"NULL"_s);
    choose(builder, u"lstFunction"_s, u"<Space>"_s);
    // "NULL" goes in bare, <Space> adds a space and <CrLf> adds a line break, which plain text
    // reads as "\n".
    choose(builder, u"lstFunction"_s, u"<CrLf>"_s);
    QCOMPARE(sql->toPlainText(), u"SELECT * FROM ORDERSWHERE NULL \n"_s);

    sql->setPlainText(u"a = b"_s);
    // The selection covers the "=" at position 2, so the operator replaces it rather than being
    // inserted next to it.
    QTextCursor cursor = sql->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    sql->setTextCursor(cursor);
    choose(builder, u"lstOperator"_s, u"<>"_s);
    QCOMPARE(sql->toPlainText(), u"a <> b"_s);
    QCOMPARE(sql->textCursor().position(), 4);
    // The caret is left after the insertion with nothing selected, so the next choice goes after
    // "<>".
    QVERIFY(!sql->textCursor().hasSelection());
}

void tst_SQLBuilder::everyClickOnAListEntryInserts_data()
{
    // Each step: "click", "press" (a key) or "double-click", the list and the entry or key.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sql");
    // After the first comma, that entry stays current. Clicking it again still inserts, which
    // gives the second comma.
    QTest::newRow("a second comma, still chosen, for a third column")
        << QStringList{u"click lstSQLStatement SELECT"_s, u"click lstColumn CUST_ID"_s,   u"click lstOperator ,"_s,
                       u"click lstColumn NOTE"_s,         u"click lstOperator ,"_s,       u"click lstColumn ORDER_ID"_s,
                       u"click lstFunction <Space>"_s,    u"click lstSQLStatement FROM"_s}
        << u"SELECT CUST_ID,NOTE,ORDER_ID FROM "_s;
    QTest::newRow("the same entry clicked three times")
        << QStringList{u"click lstFunction <Space>"_s, u"click lstFunction <Space>"_s, u"click lstFunction <Space>"_s}
        << u"   "_s;
    QTest::newRow("the same column twice")
        << QStringList{u"click lstColumn NOTE"_s, u"click lstColumn NOTE"_s} << u"NOTENOTE"_s;
    // "(" is clicked after ")" was current, and it goes in once, not twice.
    QTest::newRow("a new entry goes in once")
        << QStringList{u"click lstOperator ("_s, u"click lstOperator )"_s, u"click lstOperator ("_s} << u"()("_s;
    QTest::newRow("a double click goes in as two clicks") << QStringList{u"double-click lstOperator *"_s} << u"**"_s;
    // "<" is clicked, then Down makes "<=" current and inserts it. Clicking "<=" inserts it again,
    // and Up inserts "<", which gives "<<=<=<".
    QTest::newRow("the keyboard chooses the next entry, a click the same one again")
        << QStringList{u"click lstOperator <"_s, u"press lstOperator Down"_s, u"click lstOperator <="_s,
                       u"press lstOperator Up"_s}
        << u"<<=<=<"_s;
}

void tst_SQLBuilder::everyClickOnAListEntryInserts()
{
    QFETCH(QStringList, steps);
    frmSQLBuilder builder(nullptr);
    builder.show();
    // Clicks are sent to real screen positions, so the window must be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&builder));
    auto *tables = control<QListWidget>(builder, u"lstTable"_s);
    // ORDERS is made current so lstColumn holds the columns these rows name.
    tables->setCurrentItem(tables->findItems(u"ORDERS"_s, Qt::MatchExactly).first());
    for (const QString &step : std::as_const(steps)) {
        // A step is split into verb, list object name and entry or key. None of the entries used
        // contain a space.
        const QStringList parts = step.split(u' ');
        auto *list = control<QListWidget>(builder, parts.at(1));
        if (parts.at(0) == u"press"_s) {
            // The key goes to the focused list, so it moves the current item the way a user's
            // arrow key would.
            list->setFocus();
            QTest::keyClick(list, parts.at(2) == u"Down"_s ? Qt::Key_Down : Qt::Key_Up);
            continue;
        }
        const auto found = list->findItems(parts.at(2), Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(step));
        // Scrolling puts the entry inside the viewport, so the click at its rectangle's centre
        // lands on it.
        list->scrollToItem(found.first());
        const QPoint centre = list->visualItemRect(found.first()).center();
        // mouseClick sends a press and a release, which is the first click of a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        if (parts.at(0) == u"double-click"_s) {
            // The second press of a double click comes with the double click itself.
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
        }
    }
    QTEST(control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText(), "sql");
}

void tst_SQLBuilder::tablesByNameWithTheirColumns()
{
    {
        frmSQLBuilder builder(nullptr);
        builder.show();
        auto *tables = control<QListWidget>(builder, u"lstTable"_s);
        // Tables are listed by name, including the one whose name has markup characters, and the
        // first is made current.
        QCOMPARE(entries(tables), QStringList({u"CUSTOMER"_s, u"EMPTY_TABLE"_s, u"ORDERS"_s, u"T<script>&"_s}));
        QCOMPARE(tables->currentRow(), 0);
        auto *columns = control<QListWidget>(builder, u"lstColumn"_s);
        // The first table's columns fill lstColumn as soon as the form opens.
        QCOMPARE(entries(columns), QStringList({u"A<script>&B"_s, u"CUST_ID"_s}));
        tables->setCurrentRow(2);
        QCOMPARE(entries(columns), QStringList({u"CUST_ID"_s, u"GONE_REF"_s, u"NOTE"_s, u"ORDER_ID"_s}));
        // Changing the current table refills the columns but inserts nothing into the SQL text.
        QVERIFY(control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText().isEmpty());
        choose(builder, u"lstColumn"_s, u"NOTE"_s);
        QCOMPARE(control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText(), u"NOTE"_s);
    }
    // The first builder is destroyed at the end of its block before another definition is opened.
    test::DefinitionFixture::open(test::DefinitionFixture::Blank, u"Blank"_s);
    frmSQLBuilder blank(nullptr);
    // A definition with no tables leaves both lists empty.
    QCOMPARE(control<QListWidget>(blank, u"lstTable"_s)->count(), 0);
    QCOMPARE(control<QListWidget>(blank, u"lstColumn"_s)->count(), 0);
}

void tst_SQLBuilder::runShowsRowsOrProcessedOrTheError()
{
    addTarget(m_fixture->folder());
    // With auto-connect on, the builder finds the target that addTarget registered and names its
    // description.
    gAutoConnect = true;
    frmSQLBuilder builder(nullptr);
    builder.show();
    QCOMPARE(control<QLineEdit>(builder, u"txtDatabase"_s)->text(), u"Shop target"_s);
    auto *sql = control<QTextEdit>(builder, u"rtfSQL"_s);
    auto *results = control<QTextEdit>(builder, u"rtfResults"_s);
    auto *tabs = control<QTabWidget>(builder, u"vsIndexTab1"_s);
    auto *run = control<QPushButton>(builder, u"cmdRun"_s);

    // Running an empty text adds no message and stays on the SQL tab.
    run->click();
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QCOMPARE(tabs->currentIndex(), 0);

    sql->setPlainText(u"SELECT ID, NAME, NOTE FROM ITEMS ORDER BY ID"_s);
    run->click();
    QCOMPARE(tabs->currentIndex(), 1);
    // Rows come in ID order, and row 7's NULL NAME leaves two spaces between 7 and abc.
    QCOMPARE(results->toPlainText(), u" 7  abc\n 8 b c\n"_s);
    // The builder's own connection: the target stays as it was.
    QCOMPARE(gTargetState, u"D"_s);
    QVERIFY(!gDAODatabase && !gADOConnection);

    sql->setPlainText(u"DELETE FROM ITEMS WHERE ID = 8"_s);
    run->click();
    // A statement that returns no rows shows this text instead of rows.
    QCOMPARE(results->toPlainText(), u"SQL statement processed"_s);
    sql->setPlainText(u"SELECT * FROM ITEMS WHERE ID = 8"_s);
    run->click();
    // A SELECT that matches nothing after the delete shows an empty result, not the processed
    // text.
    QCOMPARE(results->toPlainText(), QString());
    QVERIFY(m_fixture->ui().messages.isEmpty());

    // The SQL tab is made current so the next checks can show that an error leaves it there.
    tabs->setCurrentIndex(0);
    sql->setPlainText(u"SELECT * FROM NOWHERE"_s);
    run->click();
    // A failing statement gives exactly one critical message starting "Error ". The results and
    // the status panel stay empty.
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QVERIFY(m_fixture->ui().lastMessage().text.startsWith(u"Error "_s));
    QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Critical);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(results->toPlainText().isEmpty());
    QVERIFY(control<QLabel>(builder, u"sbrPanel1"_s)->text().isEmpty());
}

void tst_SQLBuilder::runShowsValuesAsTheDatabaseHoldsThem_data()
{
    QTest::addColumn<bool>("live");
    // An empty session string means no session command is run before the SELECT.
    QTest::addColumn<QString>("session"); // run first on the connection; "" for nothing
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("shown");
    // The last value is bound. 1.0000000000000002 is the double just above 1, and it shows whether
    // Run prints a double in full.
    const QString common = u"'2000-01-01 10:11:12.123451', '10:11:12.123451', '1.000001', ?"_s;
    // Microseconds and six decimals come out as stored, each value after one space.
    const QString commonShown = u" 2000-01-01 10:11:12.123451 10:11:12.123451 1.000001 1.0000000000000002"_s;
    QTest::newRow("embedded") << false << QString() << u"s TIMESTAMP, t TIME, n NUMERIC(12,6), d DOUBLE"_s << common
                              << commonShown;
    const QString serverColumns =
        u"s timestamp(6), t time(6), n numeric(12,6), d double precision, u uuid, z timestamptz, m money"_s;
    const QString serverValues =
        common + u", 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '2000-07-01 10:11:12.5+00', 12.34"_s;
    QTest::newRow("server") << true << QString() << serverColumns << serverValues
                            << commonShown + u" a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11 2000-07-01 10:11:12.5+00 $12.34"_s;
    // The timestamptz is shown in the session's zone. 10:11:12.5 at +00 becomes 15:41:12.5 at
    // +05:30, while the other columns are unchanged.
    QTest::newRow("server in another time zone")
        << true << u"SET TIME ZONE 'Asia/Kolkata'"_s << serverColumns << serverValues
        << commonShown + u" a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11 2000-07-01 15:41:12.5+05:30 $12.34"_s;
}

void tst_SQLBuilder::runShowsValuesAsTheDatabaseHoldsThem()
{
    QFETCH(bool, live);
    QFETCH(QString, session);
    QFETCH(QString, columns);
    QFETCH(QString, values);
    QFETCH(QString, shown);
    std::unique_ptr<db::Database> database;
    QString table = u"held"_s;
    if (live) {
        KESTROVA_REQUIRE_PG();
        database = db::Database::openOdbc(*test::pgConnectionString());
        // The schema is dropped and made again, so a run cut short earlier leaves nothing behind.
        // It is dropped again at the end.
        database->execute(u"DROP SCHEMA IF EXISTS kv_builder CASCADE"_s);
        database->execute(u"CREATE SCHEMA kv_builder"_s);
        table = u"kv_builder.held"_s;
    } else {
        database = db::Database::createFile(m_fixture->folder() + u"/Held.db"_s);
    }
    database->execute(u"CREATE TABLE "_s + table + u" ("_s + columns + u")"_s);
    // The single bound value fills the trailing ? in the values text.
    database->execute(u"INSERT INTO "_s + table + u" VALUES ("_s + values + u')', {u"1.0000000000000002"_s.toDouble()});
    if (!session.isEmpty()) {
        database->execute(session);
    }
    // RunStatement's text for the one row ends in CRLF, which is why the expected line gets
    // "\r\n".
    QCOMPARE(modSQLBuilder::RunStatement(*database, u"SELECT * FROM "_s + table), shown + u"\r\n"_s);
    if (live) {
        database->execute(u"DROP SCHEMA kv_builder CASCADE"_s);
    }
}

void tst_SQLBuilder::runWithoutTargetConnectionSaysSo()
{
    // The target is registered, but auto-connect is off and the state is "D", so Run has no
    // connection to use.
    addTarget(m_fixture->folder());
    frmSQLBuilder builder(nullptr);
    control<QTextEdit>(builder, u"rtfSQL"_s)->setPlainText(u"SELECT 1"_s);
    control<QPushButton>(builder, u"cmdRun"_s)->click();
    // Run asks for a connection with an exclamation icon and fills no results.
    QCOMPARE(m_fixture->ui().lastMessage().text, u"Please connect to the target database."_s);
    QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Exclamation);
    QVERIFY(control<QTextEdit>(builder, u"rtfResults"_s)->toPlainText().isEmpty());
}

void tst_SQLBuilder::namesChosenFromTheListsNameTheServersObjects_data()
{
    QTest::addColumn<test::LiveServerKind>("server");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("rows");
    // Columns named after words the servers reserve (USER is the session's user, bare), and a
    // table made in both cases, as an object-relational mapper makes it.
    test::forEachLiveServer([](const auto &row) {
        // The expected rows are in the order the second column gives them, as runOrdered sorts.
        row("reserved words") << u"words78"_s << QStringList{u"user"_s, u"offset"_s} << u" alice 3\n bob 4\n"_s;
        row("mixed case") << u"MixedCase78"_s << QStringList{u"DisplayName"_s, u"Id"_s} << u" alice 3\n bob 4\n"_s;
    });
}

void tst_SQLBuilder::namesChosenFromTheListsNameTheServersObjects()
{
    QFETCH(test::LiveServerKind, server);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, rows);
    KESTROVA_REQUIRE_SERVER(server);
    test::LiveSchema schema(server, u"builder78"_s);
    defineLiveTarget(schema, table, columns);
    // The definition's target, connected: the builder runs on it.
    gADOConnection = schema.connect();
    gDataAccess = u"A"_s;
    gTargetState = u"C"_s;
    frmSQLBuilder builder(nullptr);
    builder.show();
    // The form must open with no message. If one appears, its text is shown on failure.
    QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(m_fixture->ui().messages.value(0).text));
    // Tables are listed with the schema name in front, so the entry is schema-dot-table.
    selectFromTheLists(builder, schema.name() + u'.' + table, columns);
    const QString statement = control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText();
    const QString result = runOrdered(builder);
    QVERIFY2(m_fixture->ui().messages.isEmpty(),
             qPrintable(statement + u"\n"_s + m_fixture->ui().messages.value(0).text));
    QCOMPARE(result, rows);
}

void tst_SQLBuilder::namesFromTheListsBeforeTheTargetIsConnected_data()
{
    QTest::addColumn<test::LiveServerKind>("server");
    QTest::addColumn<bool>("autoConnect");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    const QStringList reserved{u"user"_s, u"offset"_s};
    const QStringList mixed{u"DisplayName"_s, u"Id"_s};
    test::forEachLiveServer([&](const auto &row) {
        row("reserved words, automatic connection") << true << u"words84"_s << reserved;
        row("mixed case, automatic connection") << true << u"MixedCase84"_s << mixed;
        row("reserved words, no automatic connection") << false << u"words84"_s << reserved;
        row("mixed case, no automatic connection") << false << u"MixedCase84"_s << mixed;
    });
}

void tst_SQLBuilder::namesFromTheListsBeforeTheTargetIsConnected()
{
    QFETCH(test::LiveServerKind, server);
    QFETCH(bool, autoConnect);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    KESTROVA_REQUIRE_SERVER(server);
    test::LiveSchema schema(server, u"builder84"_s);
    defineLiveTarget(schema, table, columns);
    // The main window is loaded with state OpenNoTSO, and RefreshToolStates enables its tools so
    // the builder's tool can be triggered.
    gAutoConnect = autoConnect;
    frmMain *main = frmMain::load();
    gMainState = OpenNoTSO;
    main->RefreshToolStates();
    main->show();
    const QString entry = schema.name() + u'.' + table;
    QString statement;
    QString result;
    // The callback runs while the builder is shown from the main window. It builds the statement
    // there and returns 0 as the dialog's result.
    m_fixture->ui().dialog([&](QDialog &builder) {
        selectFromTheLists(builder, entry, columns);
        statement = control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText();
        // Run is tried only with auto-connect on. Without it there is no connection to run on.
        if (autoConnect) {
            result = runOrdered(builder);
        }
        return 0;
    });
    main->tool(u"ID_SQLBuilder"_s)->trigger();
    QCOMPARE(m_fixture->ui().dialogsShown, QStringList({u"frmSQLBuilder"_s}));
    if (autoConnect) {
        // Run's connection was made for the first name, and is the builder's own.
        QVERIFY2(m_fixture->ui().messages.isEmpty(),
                 qPrintable(statement + u"\n"_s + m_fixture->ui().messages.value(0).text));
        QCOMPARE(result, u" alice 3\n bob 4\n"_s);
        // The builder's own connection leaves the global target state at "D".
        QCOMPARE(gTargetState, u"D"_s);
    } else {
        QCOMPARE(m_fixture->ui().messages.size(), 1);
        // Without a connection, one information message says the names went in as listed, and the
        // statement holds the bare names.
        QCOMPARE(m_fixture->ui().lastMessage().text, NamesAsListed);
        QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Information);
        QCOMPARE(m_fixture->ui().lastMessage().title, u"Kestrova"_s);
        QCOMPARE(statement, u"SELECT "_s + columns.join(u',') + u" FROM "_s + entry);
    }
}

void tst_SQLBuilder::namesGoInAsListedWhereRunCannotConnect_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("autoConnect");
    QTest::addColumn<QString>("connectionString"); // of the connection; "" for a database that opens
    QTest::addColumn<QString>("told");
    // A path in a folder that does not exist, so a connection to it fails.
    const QString missing = u"/no/such/folder/Target.db"_s;
    for (const QString &caller : {u"main window"_s, u"where clause"_s, u"data viewer"_s}) {
        QTest::addRow("%s, no automatic connection", qPrintable(caller))
            << caller << false << QString() << NamesAsListed;
        QTest::addRow("%s, the connection fails", qPrintable(caller)) << caller << true << missing << NamesAsListed;
    }
    // From the value source viewer the message speaks of "the database" rather than "the target
    // database".
    QTest::newRow("value source viewer, the connection fails")
        << u"value source viewer"_s << true << missing
        << u"Until the database is connected, table and column names go in as the lists show them."_s;
}

void tst_SQLBuilder::namesGoInAsListedWhereRunCannotConnect()
{
    QFETCH(QString, caller);
    QFETCH(bool, autoConnect);
    QFETCH(QString, connectionString);
    addTarget(m_fixture->folder());
    // Only the failing rows replace connection 1's file path. The others keep the working file.
    if (!connectionString.isEmpty()) {
        RepositoryScope repository;
        repository.db().execute(u"UPDATE [Database Connection] SET [Connection String] = ? WHERE [Id] = 1"_s,
                                {connectionString});
    }
    gAutoConnect = autoConnect;
    qsizetype before = 0;
    QString statement;
    m_fixture->ui().dialog([&](QDialog &builder) {
        // Messages are counted when the builder is already open, so anything said before it opened
        // does not count.
        before = m_fixture->ui().messages.size();
        auto *tables = control<QListWidget>(builder, u"lstTable"_s);
        // Double-clicking ORDERS inserts it, and making row 2 (ORDERS) current fills its columns.
        // "." and NOTE then follow, giving "ORDERS.NOTE".
        emit tables->itemDoubleClicked(tables->findItems(u"ORDERS"_s, Qt::MatchExactly).first());
        tables->setCurrentRow(2);
        choose(builder, u"lstOperator"_s, u"."_s);
        choose(builder, u"lstColumn"_s, u"NOTE"_s);
        statement = control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText();
        return 0;
    });
    // The where clause builder gets this text, which starts with "where ".
    QString where = u"where "_s;
    if (caller == u"main window"_s) {
        frmMain *main = frmMain::load();
        gMainState = OpenNoTSO;
        main->RefreshToolStates();
        main->tool(u"ID_SQLBuilder"_s)->trigger();
    } else if (caller == u"where clause"_s) {
        ruleEditorLinks::showWhereClauseBuilder(where);
    } else {
        // The viewer could not connect either: its builder has no connection of the viewer's to run on.
        gViewDataMode = caller == u"data viewer"_s ? u"Target"_s : u"Value"_s;
        gValueCONId = 1;
        frmViewData viewer;
        control<QPushButton>(viewer, u"cmdSQLBuilder"_s)->click();
    }
    QCOMPARE(m_fixture->ui().dialogsShown.value(0), u"frmSQLBuilder"_s);
    // Whatever the connect routine said, the names are told of once, after it.
    const auto shown = m_fixture->ui().messages.mid(before);
    // A failing connection adds a message of its own before the names message, which makes two.
    // Without auto-connect there is only the names message.
    QCOMPARE(shown.size(), connectionString.isEmpty() ? 1 : 2);
    QTEST(shown.last().text, "told");
    QCOMPARE(shown.last().icon, MsgIcon::Information);
    QCOMPARE(shown.last().title, u"Kestrova"_s);
    QVERIFY2(statement.contains(u"ORDERS.NOTE"_s), qPrintable(statement));
}

void tst_SQLBuilder::closeHandsTheTextBackAndCancelDoesNot()
{
    // With the rule editor's caller, an empty text is seeded with "where ".
    gSQLBuilderCaller = u"frmTTR_Where"_s;
    QString where;
    {
        frmSQLBuilder builder(&where);
        QCOMPARE(control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText(), u"where "_s);
        control<QTextEdit>(builder, u"rtfSQL"_s)->setPlainText(u"where ID > 3"_s);
        // Cancel hands nothing back, so the caller's string stays empty.
        control<QPushButton>(builder, u"cmdCancel"_s)->click();
    }
    QCOMPARE(where, QString());
    where = u"where A = 'x'"_s;
    {
        frmSQLBuilder builder(&where);
        QCOMPARE(control<QTextEdit>(builder, u"rtfSQL"_s)->toPlainText(), u"where A = 'x'"_s);
        control<QTextEdit>(builder, u"rtfSQL"_s)->clear();
        // Close hands back the text even when it is empty, so the previous where clause is
        // cleared.
        control<QPushButton>(builder, u"cmdClose"_s)->click();
    }
    QCOMPARE(where, QString());

    // The rule editor's button goes through its link, which shows the builder.
    where = u"where B = 1"_s;
    QString preloaded;
    // The callback stands in for the modal run. It appends to the preloaded text, clicks Close and
    // returns the result that Close set.
    m_fixture->ui().dialog([&preloaded](QDialog &dialog) {
        auto *sql = control<QTextEdit>(dialog, u"rtfSQL"_s);
        preloaded = sql->toPlainText();
        sql->setPlainText(sql->toPlainText() + u" AND C = 2"_s);
        control<QPushButton>(dialog, u"cmdClose"_s)->click();
        return dialog.result();
    });
    ruleEditorLinks::showWhereClauseBuilder(where);
    QCOMPARE(m_fixture->ui().dialogsShown, QStringList({u"frmSQLBuilder"_s}));
    QCOMPARE(preloaded, u"where B = 1"_s);
    QCOMPARE(where, u"where B = 1 AND C = 2"_s);

    // From the data viewer, the builder opens with the viewer's text and Close writes the edited
    // text back.
    gSQLBuilderCaller = u"frmViewData"_s;
    QString viewerBox = u"SELECT 1"_s;
    frmSQLBuilder fromViewer(&viewerBox);
    QCOMPARE(control<QTextEdit>(fromViewer, u"rtfSQL"_s)->toPlainText(), u"SELECT 1"_s);
    control<QTextEdit>(fromViewer, u"rtfSQL"_s)->setPlainText(u"SELECT 2"_s);
    control<QPushButton>(fromViewer, u"cmdClose"_s)->click();
    QCOMPARE(viewerBox, u"SELECT 2"_s);
}

void tst_SQLBuilder::saveOnAFullDiskKeepsTheFileAndSaysWhy()
{
    test::TinyDisk disk;
    // The test ends without checks where no small disk can be made.
    if (!disk.isHere()) {
        return;
    }
    const QByteArray before = "SELECT * FROM ITEMS";
    const QString path = disk.put(u"query.sql"_s, before);
    // The file is only opened later, to read back what the failed and the later save left.
    QFile earlier(path);
    QVERIFY(disk.fill());

    frmSQLBuilder builder(nullptr);
    control<QTextEdit>(builder, u"rtfSQL"_s)->setPlainText(u"SELECT 1"_s);
    m_fixture->ui().file(path);
    // The replace question is answered Yes, so the write itself is what fails.
    m_fixture->ui().answer(MsgAnswer::Yes);
    control<QPushButton>(builder, u"cmdSave"_s)->click();
    // The message gives the path, two carriage returns, then the system's reason. The earlier
    // content must be unchanged.
    QCOMPARE(m_fixture->ui().lastMessage().text,
             u"Cannot write the file: "_s + path + u"\r\rNo space left on device"_s);
    QCOMPARE(m_fixture->ui().lastMessage().title, u"Kestrova"_s);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), before);
    earlier.close();

    // With room made, the same save succeeds. The last message is then the replace question, since
    // no error follows it.
    disk.makeRoom();
    m_fixture->ui().file(path);
    m_fixture->ui().answer(MsgAnswer::Yes);
    control<QPushButton>(builder, u"cmdSave"_s)->click();
    QCOMPARE(m_fixture->ui().lastMessage().text, path + u" already exists. Do you want to replace it?"_s);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("SELECT 1"));
}

void tst_SQLBuilder::openAndSaveSqlFiles()
{
    const QString path = m_fixture->folder() + u"/query.sql"_s;
    frmSQLBuilder builder(nullptr);
    auto *sql = control<QTextEdit>(builder, u"rtfSQL"_s);
    sql->setPlainText(u"SELECT *\nFROM ITEMS"_s);
    m_fixture->ui().file(path);
    // The file does not exist yet, so the first save asks nothing and writes the text as typed,
    // newline included.
    control<QPushButton>(builder, u"cmdSave"_s)->click();
    QCOMPARE(m_fixture->ui().fileDialogs.last().title, u"Select SQL file"_s);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("SELECT *\nFROM ITEMS"));
    saved.close();

    // Saving over it asks first; No keeps the file.
    sql->setPlainText(u"other"_s);
    m_fixture->ui().file(path);
    // Answering No to the replace question leaves the file as it was.
    m_fixture->ui().answer(MsgAnswer::No);
    control<QPushButton>(builder, u"cmdSave"_s)->click();
    QCOMPARE(m_fixture->ui().lastMessage().text, path + u" already exists. Do you want to replace it?"_s);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("SELECT *\nFROM ITEMS"));
    saved.close();

    // A folder in place of the file cannot be written, and is said to be one.
    const QString blocked = m_fixture->folder() + u"/blocked.sql"_s;
    // mkpath makes blocked.sql a folder with a subfolder in it, so the save meets a folder that is
    // not empty.
    QVERIFY(QDir().mkpath(blocked + u"/inside"_s));
    m_fixture->ui().file(blocked);
    control<QPushButton>(builder, u"cmdSave"_s)->click();
    QCOMPARE(m_fixture->ui().lastMessage().text,
             u"Cannot write the file: "_s + blocked + u"\r\r'"_s + blocked + u"' is a folder, not a file."_s);

    m_fixture->ui().file(path);
    control<QPushButton>(builder, u"cmdLoad"_s)->click();
    QCOMPARE(m_fixture->ui().fileDialogs.last().title, u"Select SQL file to Open"_s);
    QCOMPARE(sql->toPlainText(), u"SELECT *\nFROM ITEMS"_s);

    // A missing file gives a message without a reason and leaves the text as it was.
    m_fixture->ui().file(m_fixture->folder() + u"/missing.sql"_s);
    control<QPushButton>(builder, u"cmdLoad"_s)->click();
    QCOMPARE(m_fixture->ui().lastMessage().text, u"Cannot open the file: "_s + m_fixture->folder() + u"/missing.sql"_s);
    QCOMPARE(sql->toPlainText(), u"SELECT *\nFROM ITEMS"_s);

    // Cancelled: nothing changes.
    m_fixture->ui().file(QString());
    control<QPushButton>(builder, u"cmdLoad"_s)->click();
    QCOMPARE(sql->toPlainText(), u"SELECT *\nFROM ITEMS"_s);
}

void tst_SQLBuilder::openRefusesAPathThatIsNoFileAtOnce_data()
{
    // The rows name the kinds of non-file path that NotAFile makes.
    test::addNotAFileKinds();
}

void tst_SQLBuilder::openRefusesAPathThatIsNoFileAtOnce()
{
    QFETCH(QString, kind);
    const QString path = m_fixture->folder() + u"/query.sql"_s;
    // The path is made into the row's kind of non-file. It must be valid before the builder is
    // asked to open it.
    const test::NotAFile notAFile(kind, path);
    QVERIFY(notAFile.isValid());
    frmSQLBuilder builder(nullptr);
    auto *sql = control<QTextEdit>(builder, u"rtfSQL"_s);
    sql->setPlainText(u"SELECT 1"_s);
    m_fixture->ui().file(path);
    const qsizetype messages = m_fixture->ui().messages.size();
    QElapsedTimer timer;
    timer.start();
    control<QPushButton>(builder, u"cmdLoad"_s)->click();
    // The click must come back within a second, before notAFile reports released.
    QVERIFY2(timer.elapsed() < 1000 && !notAFile.released(), "the builder waited on the path");
    QCOMPARE(m_fixture->ui().messages.size(), messages + 1);
    // The refusal names the path and its kind with an exclamation icon, and the SQL text stays as
    // it was.
    QCOMPARE(m_fixture->ui().lastMessage().text,
             u"Cannot open the file: "_s + path + u"\r\r'"_s + path + u"' is a "_s + kind + u", not a file."_s);
    QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(sql->toPlainText(), u"SELECT 1"_s);
}

void tst_SQLBuilder::openReadsAFileInItsEncoding_data()
{
    // Each row gives the file's bytes, the lines expected from them, or a refusal text that takes
    // the path as %1.
    test::addEncodedScriptTexts();
}

void tst_SQLBuilder::openReadsAFileInItsEncoding()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    QFETCH(QString, refusal);
    const QString path = m_fixture->folder() + u"/query.sql"_s;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    frmSQLBuilder builder(nullptr);
    auto *sql = control<QTextEdit>(builder, u"rtfSQL"_s);
    sql->setPlainText(u"SELECT 2"_s);
    m_fixture->ui().file(path);
    const qsizetype messages = m_fixture->ui().messages.size();
    control<QPushButton>(builder, u"cmdLoad"_s)->click();
    // No expected lines means a refusal. That adds one message and leaves "SELECT 2" in place.
    if (lines.isEmpty()) {
        QCOMPARE(m_fixture->ui().messages.size(), messages + 1);
        QCOMPARE(m_fixture->ui().lastMessage().text,
                 u"Cannot open the file: "_s + path + u"\r\r"_s + refusal.arg(path));
        QCOMPARE(sql->toPlainText(), u"SELECT 2"_s);
    } else {
        QCOMPARE(m_fixture->ui().messages.size(), messages);
        // A file that can be read replaces the text with its lines, each ending in "\n", and adds
        // no message.
        QCOMPARE(sql->toPlainText(), lines.join(u'\n') + u'\n');
    }
}

void tst_SQLBuilder::builderOpensFromTheMainWindow()
{
    frmMain *main = frmMain::load();
    gMainState = OpenNoTSO;
    main->RefreshToolStates();
    frmMain::instance()->show();
    // After RefreshToolStates in state OpenNoTSO, the builder's tool must be enabled.
    QVERIFY(frmMain::instance()->tool(u"ID_SQLBuilder"_s)->isEnabled());
    // The starting value is not empty, so the check can tell whether the callback ran at all.
    QString preloaded = u"unset"_s;
    m_fixture->ui().dialog([&preloaded](QDialog &dialog) {
        preloaded = control<QTextEdit>(dialog, u"rtfSQL"_s)->toPlainText();
        return 0;
    });
    frmMain::instance()->tool(u"ID_SQLBuilder"_s)->trigger();
    QCOMPARE(m_fixture->ui().dialogsShown, QStringList({u"frmSQLBuilder"_s}));
    // Opened from the main window with no caller, the builder starts with empty text.
    QCOMPARE(preloaded, QString());
}

QTEST_MAIN(tst_SQLBuilder)
#include "tst_sqlbuilder.moc"
