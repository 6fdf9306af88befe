/*
 * Drives the data viewer window through Qt Test against an embedded target file and, where the
 * test servers are reachable, PostgreSQL and MariaDB schemas. init builds a definition fixture,
 * writes a target file holding a table with a quoted name and a table without a key, stores
 * connection 1 pointing at it and sets the global viewer mode, target state and auto-connect.
 * cleanup unloads the main window and drops the shared global connections, so every test starts
 * disconnected. Each test opens a frmViewData, picks a table in cboTable, ticks the update, add
 * and delete switches and works the grid's model, editors, keys and mouse. It then checks the grid
 * text, the scripted messages and the rows a second connection reads back. Helpers in the
 * anonymous namespace build one-column type tables, open and type into cell editors, and make
 * scripted message boxes take the focus as real ones do.
 */
#include "Controls.h"
#include "DefinitionFixture.h"
#include "LiveDb.h"
#include "LiveServers.h"
#include "ReadOnlyFolder.h"

#include "definitions/frmDatabaseConnection.h"
#include "generation/frmGenerateData.h"
#include "platform/Database.h"
#include "shell/frmMain.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"
#include "tools/TableRowsModel.h"
#include "tools/frmViewData.h"
#include "tools/modSQLBuilder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

// A table name holding an apostrophe, so every statement the viewer builds for it must quote the
// name; the target file's table list is expected to read {Quoted, "nokey"}.
const QString Quoted = u"it's a table"_s;
// Schema for every live server table; each live test drops it with CASCADE before creating it, so
// leftovers from an earlier run cannot clash, and drops it again at its end.
const QString Schema = u"kv_viewer"_s;

// Returns the text of every item of the box in index order, or an empty list for an empty box, so
// a whole table list can be compared in one QCOMPARE.
QStringList entries(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    return texts;
}

// prefix goes in front of each table name as it stands: empty for the embedded file, Schema plus a
// dot on the server. Only the quoted name passes through quoteIdentifier; nokey needs no quoting.
void fillTables(db::Database &db, const QString &prefix)
{
    // id is the key, "a name" has a blank in it, and note is the column the edit tests change; the
    // second row's note starts as NULL.
    db.execute(u"CREATE TABLE "_s + prefix + db.quoteIdentifier(Quoted) +
               u" (id INTEGER PRIMARY KEY, \"a name\" VARCHAR(20), note VARCHAR(20))"_s);
    db.execute(u"INSERT INTO "_s + prefix + db.quoteIdentifier(Quoted) +
               u" (id, \"a name\", note) VALUES (1, 'one', 'x'), (2, 'two', NULL)"_s);
    // nokey has no primary key, which is what makes the viewer show it read-only.
    db.execute(u"CREATE TABLE "_s + prefix + u"nokey (v VARCHAR(10))"_s);
    db.execute(u"INSERT INTO "_s + prefix + u"nokey VALUES ('a')"_s);
}

// Writes a connection row straight into the repository: Type is always 'Other' and Access Method
// 'D', protocol lands in [VB Data Access Objects], and owner and table default to empty strings.
// Tests use id 1 for the target, 2 for a value file and 3 for a live server.
void storeConnection(long id, const QString &description, const QString &protocol, const QString &connectString,
                     const QString &owner = {}, const QString &table = {})
{
    // The scope is held only for this one insert and released when the function returns.
    RepositoryScope repository;
    repository.db().execute(u"INSERT INTO [Database Connection] ([Id], [Description], [Type], [Access Method], "
                            u"[VB Data Access Objects], [Connection String], [Owner], [Table]) "
                            u"VALUES (?, ?, 'Other', 'D', ?, ?, ?, ?)"_s,
                            {qlonglong(id), description, protocol, connectString, owner, table});
}

// Collects each recorded message's text in order; used in failure texts so a failing check prints
// every message that was shown.
QStringList messageTexts(const ScriptedUi &ui)
{
    QStringList texts;
    for (const auto &message : ui.messages) {
        texts << message.text;
    }
    return texts;
}

// Asks the grid for its model on each call, because running a statement replaces the table model
// with a results model; a NULL value comes back as an empty string.
QString cell(frmViewData &viewer, int row, int column)
{
    QAbstractItemModel *model = viewer.grid()->model();
    return model->data(model->index(row, column)).toString();
}

//! A value as the database holds it, with a double in the fewest digits that give it back.
QString heldText(const QVariant &value)
{
    // Shortest round-trip digits keep the last binary digit visible: 1.0000000000000002 prints as
    // that, where the default six-digit 'g' form would give 1. Every other type is printed by
    // QVariant::toString.
    return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                                               : value.toString();
}

//! The table "types" of one column type for the viewer: v of that type holding these SQL literals,
//! k numbering them, the key one of the two. On the test server it is viewed through a value
//! connection (table receives its name there); otherwise it is in the target file.
std::unique_ptr<db::Database> typesTable(bool live, const QString &file, const QString &type, bool key,
                                         const QStringList &held, QString *table)
{
    std::unique_ptr<db::Database> server;
    *table = u"types"_s;
    // On the server the schema is rebuilt and the enum type mood is made for the enum row;
    // connection 3 points at the schema's types table and Value mode makes the viewer open
    // connection 3 rather than the target.
    if (live) {
        server = db::Database::openOdbc(*test::pgConnectionString());
        server->execute(u"DROP SCHEMA IF EXISTS "_s + Schema + u" CASCADE"_s);
        server->execute(u"CREATE SCHEMA "_s + Schema);
        server->execute(u"CREATE TYPE "_s + Schema + u".mood AS ENUM ('sad', 'ok', 'happy')"_s);
        *table = Schema + u".types"_s;
        storeConnection(3, u"Live"_s, u"A"_s, *test::pgConnectionString(), Schema, u"types"_s);
        gViewDataMode = u"Value"_s;
        gValueCONId = 3;
    } else {
        server = db::Database::openFile(file);
    }
    // With key set, v is the primary key and the first column; otherwise k is the key and first.
    // Callers therefore look at column 0 for a key row and column 1 otherwise.
    server->execute(u"CREATE TABLE "_s + *table +
                    (key ? QString(u" (v "_s + type + u" PRIMARY KEY, k INTEGER)"_s)
                         : QString(u" (k INTEGER PRIMARY KEY, v "_s + type + u')')));
    // Each held entry is spliced raw as an SQL literal or expression, so text carries its own
    // quotes ('It''s') and calls such as repeat(...) run in the database; k numbers the rows from
    // 1 in list order, which fixes the grid's row order.
    for (int i = 0; i < held.size(); ++i) {
        server->execute(u"INSERT INTO "_s + *table + u" (k, v) VALUES ("_s + QString::number(i + 1) + u", "_s +
                        held.at(i) + u')');
    }
    return server;
}

//! The grid's open cell editor, if any (closed ones are hidden until they go).
QLineEdit *openEditor(QTableView *grid)
{
    // A closed editor stays a child of the viewport, hidden, until it is deleted later, so only a
    // visible one counts as open; the first visible child found is returned.
    const auto editors = grid->viewport()->findChildren<QLineEdit *>();
    const auto open = std::find_if(editors.cbegin(), editors.cend(), [](QLineEdit *e) { return e->isVisible(); });
    return open == editors.cend() ? nullptr : *open;
}

//! Opens a cell's editor, types the text over what it holds and leaves it with Return.
void typeIntoCell(QTableView *grid, const QModelIndex &cell, const QString &text)
{
    // The cell is made current first so the editor opens where the keys go; selectAll makes the
    // typed text replace what is shown, Return commits it, and processEvents lets the queued
    // commit and any refusal message run before the caller checks.
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QLineEdit *editor = openEditor(grid);
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

//! Each message box takes the focus while it is up, as a real one does, and the window has it
//! back once the box is gone, as the window manager gives it back.
void boxesTakeTheFocus(ScriptedUi &ui, QWidget &window)
{
    // Runs for each scripted message: shows a real top-level widget with an OK button, focuses OK
    // once the window system reports the box active, then hides it and activates the viewer again.
    // This moves the focus out of the grid and back, as a real box would, so tests see whether the
    // refused cell's editor regains it.
    ui.observer = [&window](const ScriptedUi::Message &) {
        QWidget box;
        auto *ok = new QPushButton(u"OK"_s, &box);
        box.show();
        box.activateWindow();
        if (QTest::qWaitForWindowActive(&box)) {
            ok->setFocus();
        }
        box.hide();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        // Returns an empty optional, giving no answer of its own.
        return std::optional<MsgAnswer>();
    };
}

} // namespace

// Each private slot is one test; QTest runs init before and cleanup after every test and every
// data row, and each _data slot supplies the rows its test fetches.
class tst_ViewData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectOutcomes_data();
    void connectOutcomes();
    void editAddAndDeleteRowsOfAQuotedName();
    void aRowAddedToAnEmptyTableIsStoredWhenFinished_data();
    void aRowAddedToAnEmptyTableIsStoredWhenFinished();
    void aTableWithoutKeyIsReadOnlyAndSaysSo();
    void aSaveIntoAReadOnlyTargetNamesItsFileAndWhy_data();
    void aSaveIntoAReadOnlyTargetNamesItsFileAndWhy();
    void switchesFollowEachOther();
    void runsQueriesAndActions();
    void valueModeShowsTheStoredTable();
    void builderHandsItsTextToTheSqlBox();
    void viewerOpensFromTheMainWindow();
    void viewerOpensOnTheConnectionDialogsDetails();
    void viewerOpensFromTheRunWindow();
    void liveServerTablesAreViewedAndEdited();
    void aTimestampKeyEditsAndDeletesExactlyTheChosenRow_data();
    void aTimestampKeyEditsAndDeletesExactlyTheChosenRow();
    void aNumberTheLoaderRefusesIsRefusedInItsWords_data();
    void aNumberTheLoaderRefusesIsRefusedInItsWords();
    void everyDigitShowsAndAnOpenedCellWritesNothing_data();
    void everyDigitShowsAndAnOpenedCellWritesNothing();
    void everyColumnTypeShowsItsTextAndKeepsWhatItCannotTake_data();
    void everyColumnTypeShowsItsTextAndKeepsWhatItCannotTake();
    // Takes its rows from everyColumnTypeShowsItsTextAndKeepsWhatItCannotTake_data and fetches
    // only the first four columns of them.
    void resultGridsShowEachValueAsTheTableGridDoes_data();
    void resultGridsShowEachValueAsTheTableGridDoes();
    void escWithNoCellOpenLeavesTheWindowAsItWas_data();
    void escWithNoCellOpenLeavesTheWindowAsItWas();
    void aRefusedValueKeepsItsCellAndWhatWasTyped_data();
    void aRefusedValueKeepsItsCellAndWhatWasTyped();
    void aRefusedValueIsSaidOnceAndItsCellCanBeLeft_data();
    void aRefusedValueIsSaidOnceAndItsCellCanBeLeft();
    void aTypedStatementRunsOnceAndShowsTheServersText_data();
    void aTypedStatementRunsOnceAndShowsTheServersText();
    void aMariaDbTableShowsAndSavesEveryTypeReadAsText_data();
    void aMariaDbTableShowsAndSavesEveryTypeReadAsText();

private:
    // Rebuilt in init and reset in cleanup; its ui() records every message and dialog and holds
    // scripted answers and dialog handlers.
    std::unique_ptr<test::DefinitionFixture> m_fixture;
    // Target.db in the fixture's folder; connection 1 and database 1's target point at it.
    QString m_file;
};

void tst_ViewData::init()
{
    // Unloads any main window left from an earlier test before the fixture is built, so no window
    // holds the old repository.
    frmMain::unload();
    m_fixture = std::make_unique<test::DefinitionFixture>();
    QVERIFY(m_fixture->isBuilt());
    test::DefinitionFixture::open(test::DefinitionFixture::Shop, u"Shop & <Co>"_s);
    m_file = m_fixture->folder() + u"/Target.db"_s;
    // The database returned by createFile is a temporary and is destroyed at the end of this
    // statement, so the file is not held open while the viewer opens it.
    fillTables(*db::Database::createFile(m_file), {});
    storeConnection(1, u"Shop target"_s, u"D"_s, m_file);
    RepositoryScope repository;
    // Links database 1 to connection 1 as its target, which is what Target mode reads.
    repository.db().execute(u"UPDATE [Database] SET [FK CON Id Target] = 1 WHERE [Id] = 1"_s);
    // Target mode, disconnected state "D" and auto-connect on are the starting point; tests change
    // these globals before opening a viewer to reach other paths.
    gViewDataMode = u"Target"_s;
    gTargetState = u"D"_s;
    gAutoConnect = true;
}

void tst_ViewData::cleanup()
{
    frmMain::unload();
    // Both shared connections are reset so a connection opened by one test never leaks into the
    // next.
    gADOConnection.reset();
    gDAODatabase.reset();
    m_fixture.reset();
}

void tst_ViewData::connectOutcomes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("autoConnect");
    QTest::addColumn<bool>("brokenFile");
    QTest::addColumn<QString>("message");
    // "C" with an open gDAODatabase shows the table at once; "D" with auto-connect connects
    // silently; "D" without it asks the user to connect; a missing file with auto-connect reports
    // an unexpected error.
    QTest::newRow("connected") << u"C"_s << false << false << QString();
    QTest::newRow("auto-connect") << u"D"_s << true << false << QString();
    QTest::newRow("not connected") << u"D"_s << false << false << u"Please connect to the target database."_s;
    QTest::newRow("failure") << u"D"_s << true << true << u"Unexpected error occurred connecting to database."_s;
}

void tst_ViewData::connectOutcomes()
{
    QFETCH(QString, state);
    QFETCH(bool, autoConnect);
    QFETCH(bool, brokenFile);
    QFETCH(QString, message);
    // Points connection 1 at a file that does not exist, so auto-connecting fails.
    if (brokenFile) {
        RepositoryScope repository;
        repository.db().execute(u"UPDATE [Database Connection] SET [Connection String] = ? WHERE [Id] = 1"_s,
                                {QVariant(m_fixture->folder() + u"/missing.db"_s)});
    }
    gTargetState = state;
    gAutoConnect = autoConnect;
    // For the connected state the test opens the target itself as the shared gDAODatabase with
    // data access "D", as a connected session would have it.
    if (state == u"C"_s) {
        gDAODatabase = db::Database::openFile(m_file);
        gDataAccess = u"D"_s;
    }
    // Kept so that after the viewer closes the test can check the same object is still the global
    // one.
    db::Database *target = gDAODatabase.get();
    {
        frmViewData viewer;
        viewer.show();
        QCOMPARE(viewer.windowTitle(), u"Edit Data"_s);
        auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
        // An empty expected message means a working connection: the first table is shown, its
        // second row holds "two" under "a name", the DAO grid is the visible one and Run stays off
        // in table mode.
        if (message.isEmpty()) {
            QVERIFY(m_fixture->ui().messages.isEmpty());
            QCOMPARE(entries(tables), QStringList({Quoted, u"nokey"_s}));
            QCOMPARE(control<QLineEdit>(viewer, u"txtDatabase"_s)->text(), u"Shop target"_s);
            QCOMPARE(control<QLabel>(viewer, u"grdCaption"_s)->text(), u"Table: "_s + Quoted);
            QCOMPARE(cell(viewer, 1, 1), u"two"_s);
            QVERIFY(control<QTableView>(viewer, u"grdDAO"_s)->isVisible());
            QVERIFY(!control<QTableView>(viewer, u"grdADO"_s)->isVisible());
            QVERIFY(control<QRadioButton>(viewer, u"optTable"_s)->isChecked());
            QVERIFY(!control<QPushButton>(viewer, u"cmdRun"_s)->isEnabled());
        } else {
            // The message names no connection details.
            QCOMPARE(m_fixture->ui().lastMessage().text.section(u'\r', 0, 0), message);
            QCOMPARE(viewer.sbrPanel()->text(),
                     u"Please set target database connection to view, and update data using the grid"_s);
            // Without a connection none of the three switches can be ticked, while the SQL box and
            // the builder button stay usable.
            for (const QString &name : {u"chkUpdate"_s, u"chkDelete"_s, u"chkAddNew"_s}) {
                QVERIFY(!control<QCheckBox>(viewer, name)->isEnabled());
            }
            QVERIFY(!control<QRadioButton>(viewer, u"optTable"_s)->isEnabled());
            QVERIFY(!control<QPushButton>(viewer, u"cmdRun"_s)->isEnabled());
            QVERIFY(control<QTextEdit>(viewer, u"rtfSQL"_s)->isEnabled());
            QVERIFY(control<QPushButton>(viewer, u"cmdSQLBuilder"_s)->isEnabled());
        }
        // Closed inside the block so the viewer is destroyed before the global state is checked
        // below.
        control<QPushButton>(viewer, u"cmdClose"_s)->click();
    }
    // The viewer never takes the target's place: it stays as it was, connected or not.
    QCOMPARE(gTargetState, state);
    QCOMPARE(gDAODatabase.get(), target);
    QVERIFY(!gADOConnection);
    if (target != nullptr) {
        QVERIFY(target->isOpen());
    }
}

void tst_ViewData::editAddAndDeleteRowsOfAQuotedName()
{
    frmViewData viewer;
    viewer.show();
    QTableView *grid = viewer.grid();
    QAbstractItemModel *model = grid->model();
    // Ticking add-new also ticks update, as switchesFollowEachOther shows, so edits of existing
    // rows are allowed too.
    control<QCheckBox>(viewer, u"chkAddNew"_s)->setChecked(true);
    control<QCheckBox>(viewer, u"chkDelete"_s)->setChecked(true);

    // Row 1, column 2 is the note of id 2; setData writes it to the file at once.
    QVERIFY(model->setData(model->index(1, 2), u"changed"_s));
    QCOMPARE(cell(viewer, 1, 2), u"changed"_s);

    // Three rows: the two table rows and the new-row line at index 2.
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(viewer.tableRows()->isNewRowLine(2));
    QVERIFY(model->setData(model->index(2, 0), 5));
    QVERIFY(model->setData(model->index(2, 1), u"five"_s));
    // Moving the current cell onto the line and then off it to row 0 finishes the new row; the
    // count becomes 4, the stored row at 2 and a fresh line at 3.
    grid->setCurrentIndex(model->index(2, 0));
    grid->setCurrentIndex(model->index(0, 0));
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(cell(viewer, 2, 1), u"five"_s);

    // The first Delete on row 0 (id 1) is answered No and removes nothing; the second is answered
    // Yes and removes it, leaving two YesNo questions recorded.
    m_fixture->ui().answer(MsgAnswer::No);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(m_fixture->ui().lastMessage().text, u"Do you really want to delete this row of data?"_s);
    QCOMPARE(m_fixture->ui().lastMessage().buttons, MsgButtons::YesNo);
    QCOMPARE(model->rowCount(), 4);
    m_fixture->ui().answer(MsgAnswer::Yes);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(m_fixture->ui().messages.size(), 2);

    // A second connection reads what was written: id 1 is gone, id 2 carries the edit and id 5 has
    // a NULL note, read as empty text.
    auto second = db::Database::openFile(m_file);
    db::Recordset rows = second->openRecordset(u"SELECT id, \"a name\", note FROM \"it's a table\" ORDER BY id"_s);
    QStringList seen;
    for (; !rows.eof(); rows.moveNext()) {
        seen << rows.text(u"id"_s) + u'|' + rows.text(u"a name"_s) + u'|' + rows.text(u"note"_s);
    }
    QCOMPARE(seen, QStringList({u"2|two|changed"_s, u"5|five|"_s}));

    // A write the table refuses is said, and the grid keeps the table's value.
    QVERIFY(!model->setData(model->index(0, 0), 5));
    QVERIFY(m_fixture->ui().lastMessage().text.startsWith(u"Error "_s));
    QCOMPARE(cell(viewer, 0, 0), u"2"_s);

    // Esc keeps what was typed on the new-row line unless the user lets it go.
    grid->setCurrentIndex(model->index(model->rowCount() - 1, 1));
    QVERIFY(model->setData(model->index(model->rowCount() - 1, 1), u"typed"_s));
    m_fixture->ui().answer(MsgAnswer::No);
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(viewer.isVisible());
    QCOMPARE(cell(viewer, model->rowCount() - 1, 1), u"typed"_s);
    m_fixture->ui().answer(MsgAnswer::Yes);
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(viewer.isVisible());
    QCOMPARE(cell(viewer, model->rowCount() - 1, 1), QString());
    // Five messages: two delete questions, the key error and two Esc questions.
    QCOMPARE(m_fixture->ui().messages.size(), 5);
    QCOMPARE(m_fixture->ui().lastMessage().buttons, MsgButtons::YesNo);

    // A new row the table refuses keeps what was typed on the new-row line.
    const int newLine = model->rowCount() - 1;
    QVERIFY(model->setData(model->index(newLine, 0), 2));
    grid->setCurrentIndex(model->index(newLine, 0));
    grid->setCurrentIndex(model->index(0, 0));
    QCOMPARE(m_fixture->ui().messages.size(), 6);
    QVERIFY(m_fixture->ui().lastMessage().text.startsWith(u"Error "_s));
    QCOMPARE(model->rowCount(), newLine + 1);
    QCOMPARE(cell(viewer, newLine, 0), u"2"_s);
}

void tst_ViewData::aRowAddedToAnEmptyTableIsStoredWhenFinished_data()
{
    QTest::addColumn<QString>("finish"); // how the user ends the row
    // Three ways of ending a new row: Return in its last editor, Tab out of its last editor, and
    // Return on the line with no editor open.
    QTest::newRow("Return in its last cell") << u"return in the last cell"_s;
    QTest::newRow("Tab out of its last cell") << u"tab out of the last cell"_s;
    QTest::newRow("Return on the line, no cell open") << u"return on the line"_s;
}

void tst_ViewData::aRowAddedToAnEmptyTableIsStoredWhenFinished()
{
    QFETCH(QString, finish);
    // The table is created through a temporary connection that closes at the end of the statement,
    // before the viewer opens the file.
    db::Database::openFile(m_file)->execute(u"CREATE TABLE empty_t (id INTEGER PRIMARY KEY, note VARCHAR(20))"_s);
    frmViewData viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
    tables->setCurrentIndex(tables->findText(u"empty_t"_s));
    control<QCheckBox>(viewer, u"chkAddNew"_s)->setChecked(true);
    QTableView *grid = viewer.grid();
    QAbstractItemModel *model = grid->model();
    // An empty table with add-new on shows just the new-row line.
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(viewer.tableRows()->isNewRowLine(0));
    // The grid must hold the focus for the key clicks below to reach it.
    grid->setFocus();

    // The row is typed cell by cell, each cell left with Return, as a user does.
    typeIntoCell(grid, model->index(0, 0), u"7"_s);
    if (finish == u"return in the last cell"_s) {
        typeIntoCell(grid, model->index(0, 1), u"seven"_s);
    } else if (finish == u"tab out of the last cell"_s) {
        // The last editor is opened by hand here because typeIntoCell always leaves with Return.
        grid->setCurrentIndex(model->index(0, 1));
        grid->edit(model->index(0, 1));
        QLineEdit *editor = openEditor(grid);
        QVERIFY(editor != nullptr);
        QTest::keyClicks(editor, u"seven"_s);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
    } else {
        // A value set without an editor: the row is finished by Return on its line.
        QVERIFY(model->setData(model->index(0, 1), u"seven"_s));
        grid->setCurrentIndex(model->index(0, 1));
        // Setting a value without an editor writes nothing yet: the table is still empty until
        // Return is pressed.
        QCOMPARE(db::Database::openFile(m_file)->scalar(u"SELECT COUNT(*) FROM empty_t"_s).toLongLong(), 0LL);
        QTest::keyClick(grid, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Stored while the window stays open, and a new line waits for the next row.
    QVERIFY(viewer.isVisible());
    QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(messageTexts(m_fixture->ui()).join(u'\n')));
    auto other = db::Database::openFile(m_file);
    QCOMPARE(other->scalar(u"SELECT COUNT(*) FROM empty_t"_s).toLongLong(), 1LL);
    QCOMPARE(other->scalar(u"SELECT note FROM empty_t WHERE id = 7"_s).toString(), u"seven"_s);
    // Two rows: the stored row and a fresh new-row line after it.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(cell(viewer, 0, 1), u"seven"_s);
    QVERIFY(viewer.tableRows()->isNewRowLine(1));
}

void tst_ViewData::aTableWithoutKeyIsReadOnlyAndSaysSo()
{
    frmViewData viewer;
    viewer.show();
    // Index 1 of the table list is nokey.
    control<QComboBox>(viewer, u"cboTable"_s)->setCurrentIndex(1);
    QCOMPARE(control<QLabel>(viewer, u"grdCaption"_s)->text(), u"Table: nokey (no primary key: read-only)"_s);
    // Even with add-new and delete ticked, a keyless table gets no new-row line, no editable cell,
    // and Delete neither asks nor removes.
    control<QCheckBox>(viewer, u"chkAddNew"_s)->setChecked(true);
    control<QCheckBox>(viewer, u"chkDelete"_s)->setChecked(true);
    QAbstractItemModel *model = viewer.grid()->model();
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    viewer.grid()->setCurrentIndex(model->index(0, 0));
    QTest::keyClick(viewer.grid(), Qt::Key_Delete);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QCOMPARE(model->rowCount(), 1);
}

void tst_ViewData::aSaveIntoAReadOnlyTargetNamesItsFileAndWhy_data()
{
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("why");
    QTest::newRow("a read-only file") << u"file"_s << u"the file is read-only"_s;
    QTest::newRow("a file in a read-only folder") << u"folder"_s << u"its folder is read-only"_s;
}

void tst_ViewData::aSaveIntoAReadOnlyTargetNamesItsFileAndWhy()
{
    QFETCH(QString, locked);
    QFETCH(QString, why);
    // A folder whose rights the test can lower; if it cannot be made here the test returns without
    // any check.
    test::ReadOnlyFolder folder;
    if (!folder.isHere()) {
        return;
    }
    QFile target(m_file);
    QVERIFY(target.open(QIODevice::ReadOnly));
    // A copy of the target is placed in the folder and then either the file itself or the whole
    // folder is made read-only.
    const QString path = folder.put(u"Target.db"_s, target.readAll());
    if (locked == u"file"_s) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        QVERIFY(folder.lock());
    }
    {
        RepositoryScope repository;
        // Connection 1 now points at the locked copy, so the viewer opens that file.
        repository.db().execute(u"UPDATE [Database Connection] SET [Connection String] = ? WHERE [Id] = 1"_s,
                                {QVariant(path)});
    }
    frmViewData viewer;
    viewer.show();
    control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
    QAbstractItemModel *model = viewer.grid()->model();
    const QString before = cell(viewer, 1, 2);
    QVERIFY(!model->setData(model->index(1, 2), u"changed"_s));
    QVERIFY(!m_fixture->ui().messages.isEmpty());
    // The expected message carries the engine's error number, the copy's full path and the reason
    // from the data row.
    QCOMPARE(m_fixture->ui().lastMessage().text,
             u"Error 3027: Cannot update. Database or object is read-only. ("_s + path + u": "_s + why + u')');
    QCOMPARE(cell(viewer, 1, 2), before);
    // The owner gets write rights back on the copy once the checks are done.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_ViewData::switchesFollowEachOther()
{
    frmViewData viewer;
    auto *update = control<QCheckBox>(viewer, u"chkUpdate"_s);
    auto *addNew = control<QCheckBox>(viewer, u"chkAddNew"_s);
    auto *remove = control<QCheckBox>(viewer, u"chkDelete"_s);
    // Ticking add-new ticks update; unticking update then clears add-new but leaves delete as it
    // was. The viewer need not be shown for the switches to follow each other.
    addNew->setChecked(true);
    QVERIFY(update->isChecked());
    remove->setChecked(true);
    update->setChecked(false);
    QVERIFY(!addNew->isChecked());
    QVERIFY(remove->isChecked());
}

void tst_ViewData::runsQueriesAndActions()
{
    frmViewData viewer;
    viewer.show();
    auto *sql = control<QTextEdit>(viewer, u"rtfSQL"_s);
    auto *caption = control<QLabel>(viewer, u"grdCaption"_s);
    auto *run = control<QPushButton>(viewer, u"cmdRun"_s);
    // Switching to SQL enables Run and disables the table list.
    control<QRadioButton>(viewer, u"optSQL"_s)->setChecked(true);
    QVERIFY(run->isEnabled());
    QVERIFY(!control<QComboBox>(viewer, u"cboTable"_s)->isEnabled());

    // A Run before any text is set leaves the caption on the table.
    run->click();
    QCOMPARE(caption->text(), u"Table: "_s + Quoted);

    // A statement that returns no rows keeps the table caption, shows no message, and its change
    // is visible through a second connection.
    sql->setPlainText(u"UPDATE \"it's a table\" SET note = 'set' WHERE id = 2"_s);
    run->click();
    QCOMPARE(caption->text(), u"Table: "_s + Quoted);
    QVERIFY(m_fixture->ui().messages.isEmpty());
    QCOMPARE(db::Database::openFile(m_file)->scalar(u"SELECT note FROM \"it's a table\" WHERE id = 2"_s).toString(),
             u"set"_s);

    // A query switches the caption to "SQL Results"; note is the first column because the
    // statement lists it first.
    sql->setPlainText(u"SELECT note, id FROM \"it's a table\" ORDER BY id"_s);
    run->click();
    QCOMPARE(caption->text(), u"SQL Results"_s);
    QCOMPARE(viewer.grid()->model()->rowCount(), 2);
    QCOMPARE(cell(viewer, 1, 0), u"set"_s);

    // A query with no rows still shows "SQL Results", with zero rows.
    sql->setPlainText(u"SELECT * FROM nokey WHERE v = 'none'"_s);
    run->click();
    QCOMPARE(caption->text(), u"SQL Results"_s);
    QCOMPARE(viewer.grid()->model()->rowCount(), 0);

    // A query on a missing table gives one critical "Error " message and leaves the status bar
    // empty.
    sql->setPlainText(u"SELECT * FROM nowhere"_s);
    run->click();
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QVERIFY(m_fixture->ui().lastMessage().text.startsWith(u"Error "_s));
    QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Critical);
    QVERIFY(viewer.sbrPanel()->text().isEmpty());
}

void tst_ViewData::valueModeShowsTheStoredTable()
{
    // Connection 2 names the table in upper case; the viewer is expected to pick nokey from the
    // file's list anyway.
    storeConnection(2, u"Value db"_s, u"D"_s, m_file, {}, u"NOKEY"_s);
    gViewDataMode = u"Value"_s;
    gValueCONId = 2;
    frmViewData viewer;
    QCOMPARE(control<QComboBox>(viewer, u"cboTable"_s)->currentText(), u"nokey"_s);
    QCOMPARE(control<QLineEdit>(viewer, u"txtDatabase"_s)->text(), u"Value db"_s);
    // Value mode opens its own connection and leaves the target state and gDAODatabase as they
    // were.
    QCOMPARE(gTargetState, u"D"_s);
    QVERIFY(!gDAODatabase);
}

void tst_ViewData::builderHandsItsTextToTheSqlBox()
{
    frmViewData viewer;
    control<QRadioButton>(viewer, u"optSQL"_s)->setChecked(true);
    control<QTextEdit>(viewer, u"rtfSQL"_s)->setPlainText(u"SELECT"_s);
    QString preloaded;
    QString result;
    // The handler runs when the builder dialog is shown: it records the text handed in, runs a
    // query on nokey, records the result text and closes the builder.
    m_fixture->ui().dialog([&](QDialog &builder) {
        auto *text = control<QTextEdit>(builder, u"rtfSQL"_s);
        preloaded = text->toPlainText();
        text->setPlainText(u"SELECT * FROM nokey"_s);
        control<QPushButton>(builder, u"cmdRun"_s)->click();
        result = control<QTextEdit>(builder, u"rtfResults"_s)->toPlainText();
        control<QPushButton>(builder, u"cmdClose"_s)->click();
        return builder.result();
    });
    control<QPushButton>(viewer, u"cmdSQLBuilder"_s)->click();
    QCOMPARE(gSQLBuilderRole, u"Target"_s);
    QCOMPARE(gSQLBuilderCaller, u"frmViewData"_s);
    QCOMPARE(preloaded, u"SELECT"_s);
    // The builder's result text for nokey's single row "a".
    QCOMPARE(result, u" a\n"_s);
    // The builder's last text is handed back to the viewer's SQL box.
    QCOMPARE(control<QTextEdit>(viewer, u"rtfSQL"_s)->toPlainText(), u"SELECT * FROM nokey"_s);
}

void tst_ViewData::viewerOpensFromTheMainWindow()
{
    frmMain *main = frmMain::load();
    // With this main state RefreshToolStates must enable the View Data tool.
    gMainState = OpenNoTSO;
    main->RefreshToolStates();
    main->show();
    QVERIFY(main->tool(u"ID_ViewData"_s)->isEnabled());
    QStringList tables;
    // Returning 0 closes the viewer at once after its table list has been recorded.
    m_fixture->ui().dialog([&tables](QDialog &viewer) {
        tables = entries(control<QComboBox>(viewer, u"cboTable"_s));
        return 0;
    });
    main->tool(u"ID_ViewData"_s)->trigger();
    QCOMPARE(m_fixture->ui().dialogsShown, QStringList({u"frmViewData"_s}));
    QCOMPARE(tables, QStringList({Quoted, u"nokey"_s}));
    QCOMPARE(gTargetState, u"D"_s);
}

void tst_ViewData::viewerOpensOnTheConnectionDialogsDetails()
{
    // The main window's database name is set so the connection dialog has a definition to work
    // from.
    frmMain::load()->lblDBNameVal()->setText(u"Shop & <Co>"_s);
    gConnectionMode = u"Target"_s;
    frmDatabaseConnection dialog;
    dialog.show();
    QStringList tables;
    QString description = u"unset"_s;
    m_fixture->ui().dialog([&](QDialog &viewer) {
        tables = entries(control<QComboBox>(viewer, u"cboTable"_s));
        description = control<QLineEdit>(viewer, u"txtDatabase"_s)->text();
        return 0;
    });
    // The dialog's button opens the viewer in its own mode, on the dialog's connection details,
    // with no description and no shared connection opened.
    control<QPushButton>(dialog, u"cmdViewData"_s)->click();
    QCOMPARE(m_fixture->ui().dialogsShown.last(), u"frmViewData"_s);
    QCOMPARE(gViewDataMode, u"frmDatabaseConnection"_s);
    QCOMPARE(tables, QStringList({Quoted, u"nokey"_s}));
    QCOMPARE(description, QString());
    QCOMPARE(gConnectionDBMS, u"Other"_s);
    QCOMPARE(gTargetState, u"D"_s);
    QVERIFY(!gDAODatabase && !gADOConnection);
}

void tst_ViewData::viewerOpensFromTheRunWindow()
{
    frmGenerateData run;
    run.show();
    m_fixture->ui().dialog([](QDialog &) { return 0; });
    // From the run window the viewer stays in Target mode.
    control<QPushButton>(run, u"cmdViewData"_s)->click();
    QCOMPARE(m_fixture->ui().dialogsShown.last(), u"frmViewData"_s);
    QCOMPARE(gViewDataMode, u"Target"_s);
}

void tst_ViewData::liveServerTablesAreViewedAndEdited()
{
    KESTROVA_REQUIRE_PG();
    // The live tables are built in Schema with fillTables, and connection 3 names Schema as owner
    // and Quoted as table.
    auto server = db::Database::openOdbc(*test::pgConnectionString());
    server->execute(u"DROP SCHEMA IF EXISTS "_s + Schema + u" CASCADE"_s);
    server->execute(u"CREATE SCHEMA "_s + Schema);
    fillTables(*server, Schema + u'.');
    storeConnection(3, u"Live"_s, u"A"_s, *test::pgConnectionString(), Schema, Quoted);
    gViewDataMode = u"Value"_s;
    gValueCONId = 3;
    {
        frmViewData viewer;
        viewer.show();
        QVERIFY(m_fixture->ui().messages.isEmpty());
        // A server connection shows the ADO grid, and table names are qualified with the schema.
        QVERIFY(control<QTableView>(viewer, u"grdADO"_s)->isVisible());
        QCOMPARE(entries(control<QComboBox>(viewer, u"cboTable"_s)),
                 QStringList({Schema + u'.' + Quoted, Schema + u".nokey"_s}));
        QCOMPARE(cell(viewer, 0, 1), u"one"_s);

        control<QCheckBox>(viewer, u"chkAddNew"_s)->setChecked(true);
        control<QCheckBox>(viewer, u"chkDelete"_s)->setChecked(true);
        QAbstractItemModel *model = viewer.grid()->model();
        QVERIFY(model->setData(model->index(0, 2), u"edited"_s));
        // Row 2 is the new-row line under the two stored rows; moving to row 1 finishes it and
        // makes id 2 the row Delete removes.
        QVERIFY(model->setData(model->index(2, 0), 9));
        QVERIFY(model->setData(model->index(2, 1), u"nine"_s));
        viewer.grid()->setCurrentIndex(model->index(2, 0));
        viewer.grid()->setCurrentIndex(model->index(1, 0));
        m_fixture->ui().answer(MsgAnswer::Yes);
        QTest::keyClick(viewer.grid(), Qt::Key_Delete);

        // Typed statements run on the server too; the one message recorded is the delete question.
        control<QRadioButton>(viewer, u"optSQL"_s)->setChecked(true);
        control<QTextEdit>(viewer, u"rtfSQL"_s)->setPlainText(u"UPDATE "_s + Schema + u".nokey SET v = 'b'"_s);
        control<QPushButton>(viewer, u"cmdRun"_s)->click();
        control<QTextEdit>(viewer, u"rtfSQL"_s)->setPlainText(u"SELECT v FROM "_s + Schema + u".nokey"_s);
        control<QPushButton>(viewer, u"cmdRun"_s)->click();
        QCOMPARE(control<QLabel>(viewer, u"grdCaption"_s)->text(), u"SQL Results"_s);
        QCOMPARE(cell(viewer, 0, 0), u"b"_s);
        QCOMPARE(m_fixture->ui().messages.size(), 1);
    }
    // Read back on the server: id 1 holds the edit, id 2 is gone, id 9 was added with a NULL note.
    db::Recordset rows =
        server->openRecordset(u"SELECT id, \"a name\", note FROM "_s + Schema + u".\"it's a table\" ORDER BY id"_s);
    QStringList seen;
    for (; !rows.eof(); rows.moveNext()) {
        seen << rows.text(u"id"_s) + u'|' + rows.text(u"a name"_s) + u'|' + rows.text(u"note"_s);
    }
    QCOMPARE(seen, QStringList({u"1|one|edited"_s, u"9|nine|"_s}));
    QCOMPARE(gTargetState, u"D"_s);
    server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s);
}

void tst_ViewData::aTimestampKeyEditsAndDeletesExactlyTheChosenRow_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("keyType");
    QTest::addColumn<QStringList>("keys"); // in the table's key order
    // The four keys differ only after the millisecond, in their fourth to sixth fractional digits,
    // so a key rounded to milliseconds would match several rows.
    const QStringList stamps{u"2000-01-01 00:00:00.123"_s, u"2000-01-01 00:00:00.1231"_s,
                             u"2000-01-01 00:00:00.123456"_s, u"2000-01-01 00:00:00.1239"_s};
    QTest::newRow("embedded DATETIME") << false << u"DATETIME"_s << stamps;
    QTest::newRow("server timestamp(6)") << true << u"timestamp(6)"_s << stamps;
    QTest::newRow("server time(6)") << true << u"time(6)"_s
                                    << QStringList{u"01:02:03.123"_s, u"01:02:03.1231"_s, u"01:02:03.123456"_s,
                                                   u"01:02:03.1239"_s};
}

void tst_ViewData::aTimestampKeyEditsAndDeletesExactlyTheChosenRow()
{
    QFETCH(bool, live);
    QFETCH(QString, keyType);
    QFETCH(QStringList, keys);
    std::unique_ptr<db::Database> server;
    QString table = u"stamps"_s;
    if (live) {
        KESTROVA_REQUIRE_PG();
        server = db::Database::openOdbc(*test::pgConnectionString());
        server->execute(u"DROP SCHEMA IF EXISTS "_s + Schema + u" CASCADE"_s);
        server->execute(u"CREATE SCHEMA "_s + Schema);
        table = Schema + u".stamps"_s;
        storeConnection(3, u"Live"_s, u"A"_s, *test::pgConnectionString(), Schema, u"stamps"_s);
        gViewDataMode = u"Value"_s;
        gValueCONId = 3;
    } else {
        server = db::Database::openFile(m_file);
    }
    // The key is the only way to find a row, so each edit and delete must match the full
    // fractional part.
    server->execute(u"CREATE TABLE "_s + table + u" (k "_s + keyType + u" PRIMARY KEY, note VARCHAR(10))"_s);
    for (const QString &key : keys) {
        server->execute(u"INSERT INTO "_s + table + u" (k, note) VALUES ('"_s + key + u"', 'x')"_s);
    }
    // Reads each key as text and keeps the part after the first dot: "2000-01-01 00:00:00.123456"
    // gives "123456", joined with its note as "123456=edited".
    const auto notes = [&server, &table] {
        QStringList seen;
        for (db::Recordset rows =
                 server->openRecordset(u"SELECT CAST(k AS VARCHAR(40)) AS k, note FROM "_s + table + u" ORDER BY k"_s);
             !rows.eof(); rows.moveNext()) {
            seen << rows.text(u"k"_s).section(u'.', 1) + u'=' + rows.text(u"note"_s);
        }
        return seen.join(u' ');
    };
    {
        // The table is found by its qualified name on the server and by its bare name in the file.
        frmViewData viewer;
        viewer.show();
        auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
        tables->setCurrentIndex(tables->findText(live ? table : u"stamps"_s));
        control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
        control<QCheckBox>(viewer, u"chkDelete"_s)->setChecked(true);
        QAbstractItemModel *model = viewer.grid()->model();
        QCOMPARE(model->rowCount(), 4);

        // The third row is .123456: it alone takes the edit.
        QVERIFY2(model->setData(model->index(2, 1), u"edited"_s),
                 qPrintable(m_fixture->ui().messages.isEmpty() ? QString() : m_fixture->ui().lastMessage().text));
        QCOMPARE(notes(), u"123=x 1231=x 123456=edited 1239=x"_s);
        // The second row is .1231: it alone goes.
        viewer.grid()->setCurrentIndex(model->index(1, 0));
        m_fixture->ui().answer(MsgAnswer::Yes);
        QTest::keyClick(viewer.grid(), Qt::Key_Delete);
        QCOMPARE(notes(), u"123=x 123456=edited 1239=x"_s);
        QCOMPARE(m_fixture->ui().messages.size(), 1);

        // A row that is gone from the table by the time it is edited is not found: the user is told.
        QCOMPARE(cell(viewer, 1, 1), u"edited"_s);
        // The edited row is deleted behind the viewer's back, while the grid still shows it at row
        // 1.
        server->execute(u"DELETE FROM "_s + table + u" WHERE note = 'edited'"_s);
        QVERIFY(!model->setData(model->index(1, 1), u"again"_s));
        QCOMPARE(m_fixture->ui().messages.size(), 2);
        QVERIFY2(m_fixture->ui().lastMessage().text.startsWith(u"Error "_s),
                 qPrintable(m_fixture->ui().lastMessage().text));
        QCOMPARE(notes(), u"123=x 1239=x"_s);
    }
    if (live) {
        server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s);
    }
}

void tst_ViewData::aNumberTheLoaderRefusesIsRefusedInItsWords_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    // A currency or decimal column of an embedded file keeps a double: fifteen digits in all.
    QTest::newRow("CURRENCY with nineteen digits")
        << u"CURRENCY"_s << u"123456789012345.1234"_s << u"has more digits than the column keeps (15)"_s;
    QTest::newRow("NUMERIC(20,2) with nineteen digits")
        << u"NUMERIC(20,2)"_s << u"12345678901234567.89"_s << u"has more digits than the column keeps (15)"_s;
    QTest::newRow("MONEY with five decimals")
        << u"MONEY"_s << u"12.34567"_s << u"has more decimals than the column keeps (4)"_s;
    QTest::newRow("CURRENCY with five decimals")
        << u"CURRENCY"_s << u"12.34567"_s << u"has more decimals than the column keeps (4)"_s;
    QTest::newRow("NUMERIC(5,2) with four digits before the point")
        << u"NUMERIC(5,2)"_s << u"1234.5"_s << u"has more digits than the column keeps (3 before the point)"_s;
}

void tst_ViewData::aNumberTheLoaderRefusesIsRefusedInItsWords()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QString table;
    // One row with k 1 and v 1 in the embedded file.
    const std::unique_ptr<db::Database> target = typesTable(false, m_file, type, false, {u"1"_s}, &table);
    // The embedded engine's typeof and quote show the storage class and exact value of v, so any
    // change of either is seen.
    const auto snapshot = [&] {
        QStringList seen;
        for (db::Recordset rows = target->openRecordset(u"SELECT typeof(v) || ':' || quote(v) FROM types ORDER BY k"_s);
             !rows.eof(); rows.moveNext()) {
            seen << rows.value(0).toString();
        }
        return seen;
    };
    const QStringList before = snapshot();

    // The table loader refuses the number, and says why.
    const QString folder = QFileInfo(m_file).absolutePath();
    QFile text(folder + u"/load.txt"_s);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QString(u"2,"_s + typed + u'\n').toUtf8());
    text.close();
    QString refusal;
    QVERIFY(!modJetDatabaseServices::fLoadTextFileIntoTable(folder, QFileInfo(m_file).fileName(), u"types"_s, folder,
                                                            u"load.txt"_s, u","_s, &refusal));
    QVERIFY2(refusal.contains(typed + u' ' + reason), qPrintable(refusal));
    QCOMPARE(snapshot(), before);

    // The grid refuses it in the same words, and writes nothing.
    frmViewData viewer;
    viewer.show();
    auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
    tables->setCurrentIndex(tables->findText(table));
    control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
    // Row 0, column 1 is v of the one stored row.
    typeIntoCell(viewer.grid(), viewer.grid()->model()->index(0, 1), typed);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    const QString said = m_fixture->ui().lastMessage().text;
    // The grid uses the loader's words inside its own sentence.
    QVERIFY2(said.contains(u"The value "_s + typed + u' ' + reason + u": nothing was changed."_s), qPrintable(said));
    QCOMPARE(snapshot(), before);
}

void tst_ViewData::everyDigitShowsAndAnOpenedCellWritesNothing_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values"); // as the database holds them, in key order
    QTest::addColumn<QString>("typed");      // a new value for the first row's second column
    QTest::addColumn<QString>("refused");    // a value that the column cannot keep as typed; "" for none
    // Each list of values differs only in its sixth decimal, so showing five or fewer digits would
    // make rows look alike.
    const QStringList stamps{u"2000-01-01 10:11:12.123451"_s, u"2000-01-01 10:11:12.123452"_s,
                             u"2000-01-01 10:11:12.123453"_s};
    const QStringList times{u"10:11:12.123451"_s, u"10:11:12.123452"_s, u"10:11:12.123453"_s};
    const QStringList decimals{u"1.000001"_s, u"1.000002"_s, u"1.000003"_s};
    // One step of the last binary digit apart: a text of 15 or 16 digits names all three.
    const QStringList doubles{u"1.0000000000000002"_s, u"1.0000000000000004"_s, u"1.0000000000000007"_s};
    for (const bool live : {false, true}) {
        const char *where = live ? "server" : "embedded";
        // On the server timestamp(6) and time(6) refuse a seventh fractional digit; the embedded
        // rows refuse nothing, marked by an empty refused value.
        QTest::addRow("%s timestamp(6)", where)
            << live << (live ? u"timestamp(6)"_s : u"TIMESTAMP"_s) << stamps << u"2000-01-01 10:11:12.123459"_s
            << (live ? u"2000-01-01 10:11:12.1234591"_s : QString());
        QTest::addRow("%s time(6)", where) << live << (live ? u"time(6)"_s : u"TIME"_s) << times << u"10:11:12.123459"_s
                                           << (live ? u"10:11:12.1234591"_s : QString());
        // 1.0000091 has seven decimals where the column keeps six; a double refuses the text
        // "one".
        QTest::addRow("%s numeric(12,6)", where)
            << live << (live ? u"numeric(12,6)"_s : u"NUMERIC(12,6)"_s) << decimals << u"1.000009"_s << u"1.0000091"_s;
        QTest::addRow("%s double", where)
            << live << (live ? u"double precision"_s : u"DOUBLE"_s) << doubles << u"1.0000000000000009"_s << u"one"_s;
    }
}

void tst_ViewData::everyDigitShowsAndAnOpenedCellWritesNothing()
{
    QFETCH(bool, live);
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    std::unique_ptr<db::Database> server;
    QString table = u"digits"_s;
    if (live) {
        KESTROVA_REQUIRE_PG();
        server = db::Database::openOdbc(*test::pgConnectionString());
        server->execute(u"DROP SCHEMA IF EXISTS "_s + Schema + u" CASCADE"_s);
        server->execute(u"CREATE SCHEMA "_s + Schema);
        table = Schema + u".digits"_s;
        storeConnection(3, u"Live"_s, u"A"_s, *test::pgConnectionString(), Schema, u"digits"_s);
        gViewDataMode = u"Value"_s;
        gValueCONId = 3;
    } else {
        server = db::Database::openFile(m_file);
    }
    // k and v share the type, so both the key and the edited column must keep every digit.
    server->execute(u"CREATE TABLE "_s + table + u" (k "_s + type + u" PRIMARY KEY, v "_s + type + u")"_s);
    const bool real = type.contains(u"double"_s, Qt::CaseInsensitive);
    for (const QString &value : values) {
        // Doubles are bound as parameters so the stored value is exactly the parsed double, not
        // the server's reading of a text.
        if (real) {
            server->execute(u"INSERT INTO "_s + table + u" (k, v) VALUES (?, ?)"_s,
                            {value.toDouble(), value.toDouble()});
        } else {
            server->execute(u"INSERT INTO "_s + table + u" (k, v) VALUES ('"_s + value + u"', '"_s + value + u"')"_s);
        }
    }
    // Uses the stored recordset and heldText so values are compared as the database holds them,
    // without the viewer's display rules.
    const auto rows = [&server, &table] {
        QStringList seen;
        for (db::Recordset held = server->openStoredRecordset(u"SELECT k, v FROM "_s + table + u" ORDER BY k"_s);
             !held.eof(); held.moveNext()) {
            seen << heldText(held.value(0)) + u'|' + heldText(held.value(1));
        }
        return seen;
    };
    const QStringList before = rows();
    // Before any editing each row must read back as value|value, the test's own check on how the
    // table was filled.
    QCOMPARE(before, QStringList({values.at(0) + u'|' + values.at(0), values.at(1) + u'|' + values.at(1),
                                  values.at(2) + u'|' + values.at(2)}));

    {
        frmViewData viewer;
        viewer.show();
        auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
        tables->setCurrentIndex(tables->findText(live ? table : u"digits"_s));
        control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
        QTableView *grid = viewer.grid();
        QAbstractItemModel *model = grid->model();
        QCOMPARE(model->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(viewer, row, 0), values.at(row));
            QCOMPARE(cell(viewer, row, 1), values.at(row));
        }
        // The columns are wide enough to show those digits, not an elided part of them.
        QVERIFY(grid->columnWidth(0) > grid->fontMetrics().horizontalAdvance(values.at(0)));

        // Every cell opened in turn and left by Tab, then another row clicked: nothing goes to the database.
        db::Database *viewed = viewer.tableRows()->database();
        QVERIFY(viewed != nullptr);
        const qint64 sent = viewed->statementsSent();
        grid->setCurrentIndex(model->index(0, 0));
        grid->edit(model->index(0, 0));
        // Six editors: two columns of three rows, each Tab moving to the next cell and opening it,
        // so the editor at step n shows values.at(n / 2).
        for (int opened = 0; opened < 6; ++opened) {
            QLineEdit *editor = openEditor(grid);
            QVERIFY(editor != nullptr);
            QCOMPARE(editor->text(), values.at(opened / 2));
            QTest::keyClick(editor, Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        // An editor may still be open after the last Tab; Esc closes it without a write.
        if (QLineEdit *editor = openEditor(grid)) {
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        // Clicking another row must not send anything either: the count of statements sent is
        // unchanged.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(1, 0)).center());
        QCOMPARE(viewed->statementsSent(), sent);
        QCOMPARE(rows(), before);
        QVERIFY(m_fixture->ui().messages.isEmpty());

        // A typed value is stored as typed, in its own row alone.
        typeIntoCell(grid, model->index(0, 1), typed);
        QCOMPARE(m_fixture->ui().messages.size(), 0);
        QStringList after = before;
        after[0] = values.at(0) + u'|' + typed;
        QCOMPARE(rows(), after);
        QCOMPARE(cell(viewer, 0, 1), typed);

        // A value that the column would change is refused with a message, and nothing is stored.
        if (!refused.isEmpty()) {
            // Row 1 is refused with one message that names the value, and the stored rows stay as
            // after the typed edit.
            QVERIFY(!model->setData(model->index(1, 1), refused));
            QCOMPARE(m_fixture->ui().messages.size(), 1);
            QVERIFY2(m_fixture->ui().lastMessage().text.contains(refused),
                     qPrintable(m_fixture->ui().lastMessage().text));
            QCOMPARE(rows(), after);
        }
    }
    if (live) {
        server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s);
    }
}

void tst_ViewData::everyColumnTypeShowsItsTextAndKeepsWhatItCannotTake_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("key");         // the column is the table's key
    QTest::addColumn<QStringList>("held"); // SQL literals, in key order
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("typed");  // a value for the first row; "" where the grid keeps the column
    QTest::addColumn<QString>("stored"); // the database's text of it
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<bool>("judged"); // the viewer refuses those itself, naming them, before sending anything
    // Adds one named data row from the nine values in column order.
    const auto row = [](const char *name, bool live, const QString &type, bool key, const QStringList &held,
                        const QStringList &shown, const QString &typed, const QString &stored,
                        const QStringList &refused, bool judged) {
        QTest::newRow(name) << live << type << key << held << shown << typed << stored << refused << judged;
    };
    // A null string stands for SQL NULL and an empty non-null string for empty text: the test
    // compares a null shown value with QVariant(), so the two differ.
    const QString nothing;
    const QString empty = QStringLiteral("");
    // The test server's TimeZone is UTC.
    row("server bool", true, u"bool"_s, false, {u"true"_s, u"NULL"_s}, {u"true"_s, nothing}, u"false"_s, u"false"_s,
        {u"maybe"_s}, false);
    row("server int2", true, u"int2"_s, false, {u"2"_s, u"NULL"_s}, {u"2"_s, nothing}, u"-7"_s, u"-7"_s,
        {u"abc"_s, u"8.4"_s}, true);
    row("server int4", true, u"int4"_s, false, {u"4"_s}, {u"4"_s}, u"2147483647"_s, u"2147483647"_s, {u"8.4"_s}, true);
    row("server int8", true, u"int8"_s, false, {u"8"_s}, {u"8"_s}, u"-9000000000"_s, u"-9000000000"_s, {u"abc"_s},
        true);
    row("server numeric(12,6)", true, u"numeric(12,6)"_s, false, {u"0.000001"_s, u"123.5"_s, u"NULL"_s},
        {u"0.000001"_s, u"123.500000"_s, nothing}, u"123456.654321"_s, u"123456.654321"_s, {u"abc"_s, u"1.0000001"_s},
        true);
    row("server numeric(8,0)", true, u"numeric(8,0)"_s, false, {u"12345678"_s}, {u"12345678"_s}, u"-3"_s, u"-3"_s,
        {u"8.4"_s, u"abc"_s}, true);
    row("server real", true, u"real"_s, false, {u"1.1"_s}, {u"1.1"_s}, u"2.5"_s, u"2.5"_s, {u"x"_s}, true);
    row("server double precision", true, u"double precision"_s, false, {u"1.0000000000000002"_s},
        {u"1.0000000000000002"_s}, u"0.1"_s, u"0.1"_s, {u"one"_s}, true);
    row("server money", true, u"money"_s, false, {u"12.34"_s}, {u"$12.34"_s}, u"$5.60"_s, u"$5.60"_s, {u"abc"_s},
        false);
    row("server text", true, u"text"_s, false, {u"'It''s'"_s, u"''"_s, u"NULL"_s}, {u"It's"_s, empty, nothing},
        u"new text"_s, u"new text"_s, {}, false);
    row("server varchar", true, u"varchar(10)"_s, false, {u"'vc'"_s}, {u"vc"_s}, u"other"_s, u"other"_s,
        {u"more than ten"_s}, false);
    row("server char(4)", true, u"char(4)"_s, false, {u"'ab'"_s}, {u"ab  "_s}, u"wxyz"_s, u"wxyz"_s, {}, false);
    // Bytes are typed as they show: \\x and two hex digits for each byte.
    row("server bytea", true, u"bytea"_s, false, {u"'\\x00ff10'"_s, u"'\\x'"_s, u"NULL"_s},
        {u"\\x00ff10"_s, u"\\x"_s, nothing}, u"\\x0A0b"_s, u"\\x0a0b"_s, {u"\\x0g"_s, u"\\x123"_s, u"x12"_s}, true);
    row("server date key", true, u"date"_s, true, {u"'2024-02-29'"_s, u"'2024-03-01'"_s},
        {u"2024-02-29"_s, u"2024-03-01"_s}, u"2024-02-28"_s, u"2024-02-28"_s, {u"2024-02-30"_s, u"hello"_s}, true);
    row("server time(6)", true, u"time(6)"_s, false, {u"'10:11:12.123456'"_s}, {u"10:11:12.123456"_s}, u"23:59:59.5"_s,
        u"23:59:59.5"_s, {u"25:00:00"_s, u"10:11:12.1234567"_s}, true);
    row("server timetz", true, u"timetz"_s, false, {u"'10:11:12+05:30'"_s}, {u"10:11:12+05:30"_s}, u"01:02:03-02"_s,
        u"01:02:03-02"_s, {u"xyz"_s}, false);
    row("server timestamp(6)", true, u"timestamp(6)"_s, false, {u"'2000-01-01 10:11:12.123456'"_s},
        {u"2000-01-01 10:11:12.123456"_s}, u"2024-02-29 23:00:00"_s, u"2024-02-29 23:00:00"_s,
        {u"2024-02-30 00:00:00"_s, u"2024-01-01 00:00:00+02"_s}, true);
    row("server timestamptz", true, u"timestamptz"_s, false, {u"'2000-01-01 10:11:12+00'"_s},
        {u"2000-01-01 10:11:12+00"_s}, u"2024-02-29 23:00:00+00"_s, u"2024-02-29 23:00:00+00"_s,
        {u"2023-02-29 00:00:00+00"_s}, true);
    row("server interval", true, u"interval"_s, false, {u"'1 day 02:03:04'"_s}, {u"1 day 02:03:04"_s}, u"3 days"_s,
        u"3 days"_s, {u"abc"_s}, false);
    row("server uuid", true, u"uuid"_s, false, {u"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"_s},
        {u"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"_s}, u"00000000-0000-0000-0000-0000000000ff"_s,
        u"00000000-0000-0000-0000-0000000000ff"_s, {u"xyz"_s}, false);
    row("server json", true, u"json"_s, false, {u"'{\"a\": 1}'"_s}, {u"{\"a\": 1}"_s}, u"{\"b\":  [1, 2]}"_s,
        u"{\"b\":  [1, 2]}"_s, {u"{oops"_s}, false);
    row("server jsonb", true, u"jsonb"_s, false, {u"'{\"a\": 1}'"_s}, {u"{\"a\": 1}"_s}, u"{\"b\":2}"_s,
        u"{\"b\": 2}"_s, {u"{oops"_s}, false);
    row("server inet", true, u"inet"_s, false, {u"'192.168.0.1/24'"_s}, {u"192.168.0.1/24"_s}, u"10.0.0.0/8"_s,
        u"10.0.0.0/8"_s, {u"999.1.1.1"_s}, false);
    row("server enum", true, Schema + u".mood"_s, false, {u"'ok'"_s}, {u"ok"_s}, u"happy"_s, u"happy"_s, {u"angry"_s},
        false);
    row("server array", true, u"int4[]"_s, false, {u"'{1,2}'"_s}, {u"{1,2}"_s}, u"{3,4,5}"_s, u"{3,4,5}"_s, {u"{a}"_s},
        false);
    // Longer than a line editor holds unless told otherwise.
    const QString longText = u"abcdefghij"_s.repeated(7000);
    row("server text of 70,000 characters", true, u"text"_s, false, {u"repeat('abcdefghij', 7000)"_s, u"'x'"_s},
        {longText, u"x"_s}, u"new text"_s, u"new text"_s, {}, false);
    row("server text typed with blanks", true, u"text"_s, false, {u"'x'"_s}, {u"x"_s}, u"  pad 'q'  "_s,
        u"  pad 'q'  "_s, {}, false);
    row("server varchar typed with blanks", true, u"varchar(20)"_s, false, {u"'x'"_s}, {u"x"_s}, u" lead"_s, u" lead"_s,
        {}, false);
    row("server money with more decimals than cents", true, u"money"_s, false, {u"12.34"_s}, {u"$12.34"_s}, u"12.5"_s,
        u"$12.50"_s, {u"12.345"_s, u"$0.001"_s}, true);
    row("server timestamp beyond a date's range and before Christ", true, u"timestamp(6)"_s, false,
        {u"'infinity'"_s, u"'-infinity'"_s, u"'294276-12-31 23:59:59.999999'"_s, u"'0044-03-15 10:00:00 BC'"_s},
        {u"infinity"_s, u"-infinity"_s, u"294276-12-31 23:59:59.999999"_s, u"0044-03-15 10:00:00 BC"_s},
        u"2024-02-29 23:00:00"_s, u"2024-02-29 23:00:00"_s, {u"2024-02-30 00:00:00"_s}, true);
    row("server timestamptz beyond a date's range and before Christ", true, u"timestamptz"_s, false,
        {u"'infinity'"_s, u"'0044-03-15 10:00:00+00 BC'"_s}, {u"infinity"_s, u"0044-03-15 10:00:00+00 BC"_s},
        u"2024-02-29 23:00:00+00"_s, u"2024-02-29 23:00:00+00"_s, {u"2023-02-29 00:00:00+00"_s}, true);
    // Ordered by the dates themselves, not by their text.
    row("server date key before Christ and infinity", true, u"date"_s, true,
        {u"'4000-01-01 BC'"_s, u"'2024-02-29'"_s, u"'infinity'"_s},
        {u"4000-01-01 BC"_s, u"2024-02-29"_s, u"infinity"_s}, u"2024-02-28"_s, u"2024-02-28"_s, {u"2024-02-30"_s},
        true);
    row("server numeric key", true, u"numeric"_s, true, {u"-2"_s, u"-1"_s, u"9"_s, u"10"_s},
        {u"-2"_s, u"-1"_s, u"9"_s, u"10"_s}, u"-3"_s, u"-3"_s, {u"abc"_s}, true);
    row("server double not a number and infinite", true, u"double precision"_s, false,
        {u"'NaN'"_s, u"'Infinity'"_s, u"'-Infinity'"_s, u"1.5"_s}, {u"NaN"_s, u"Infinity"_s, u"-Infinity"_s, u"1.5"_s},
        u"0.25"_s, u"0.25"_s, {u"one"_s}, true);

    // A value the column's check would refuse, held already, is shown and left alone.
    row("embedded INTEGER", false, u"INTEGER"_s, false, {u"4"_s, u"NULL"_s, u"'abc'"_s}, {u"4"_s, nothing, u"abc"_s},
        u"-7"_s, u"-7"_s, {u"8.4"_s, u"abc"_s, u"2147483648"_s}, true);
    row("embedded TINYINT", false, u"TINYINT"_s, false, {u"4"_s}, {u"4"_s}, u"255"_s, u"255"_s, {u"256"_s, u"-1"_s},
        true);
    row("embedded SMALLINT", false, u"SMALLINT"_s, false, {u"4"_s}, {u"4"_s}, u"-32768"_s, u"-32768"_s,
        {u"32768"_s, u"-32769"_s}, true);
    row("embedded TEXT(10)", false, u"TEXT(10)"_s, false, {u"'short'"_s}, {u"short"_s}, u" ten chars"_s,
        u" ten chars"_s, {u"eleven char"_s}, true);
    // zeroblob(7000) has 14,000 hex zeros, that is 7000 "00" pairs, and each pair becomes ten
    // letters, giving the same 70,000 characters as longText.
    row("embedded TEXT of 70,000 characters", false, u"TEXT"_s, false,
        {u"replace(hex(zeroblob(7000)), '00', 'abcdefghij')"_s, u"'x'"_s}, {longText, u"x"_s}, u"new text"_s,
        u"new text"_s, {}, false);
    row("embedded TEXT typed with blanks", false, u"TEXT"_s, false, {u"'x'"_s}, {u"x"_s}, u"  pad 'q'  "_s,
        u"  pad 'q'  "_s, {}, false);
    row("embedded REAL", false, u"REAL"_s, false, {u"1.5"_s}, {u"1.5"_s}, u"0.1"_s, u"0.1"_s, {u"one"_s}, true);
    row("embedded TEXT", false, u"TEXT"_s, false, {u"'It''s'"_s, u"''"_s, u"NULL"_s}, {u"It's"_s, empty, nothing},
        u"new text"_s, u"new text"_s, {}, false);
    row("embedded BLOB", false, u"BLOB"_s, false, {u"x'00FF10'"_s, u"x''"_s, u"NULL"_s},
        {u"\\x00ff10"_s, u"\\x"_s, nothing}, u"\\x414243"_s, u"\\x414243"_s, {u"\\x4"_s, u"414243"_s}, true);
    row("embedded DATETIME key", false, u"DATETIME"_s, true, {u"'2024-02-29 10:11:12'"_s, u"'2024-03-01 00:00:00'"_s},
        {u"2024-02-29 10:11:12"_s, u"2024-03-01 00:00:00"_s}, u"2024-02-28 01:02:03"_s, u"2024-02-28 01:02:03"_s,
        {u"2024-02-30 00:00:00"_s, u"hello"_s}, true);
    row("embedded DATE", false, u"DATE"_s, false, {u"'2024-02-29'"_s, u"'someday'"_s}, {u"2024-02-29"_s, u"someday"_s},
        u"2024-03-01"_s, u"2024-03-01"_s, {u"2024-02-30"_s, u"hello"_s}, true);
    row("embedded TIME", false, u"TIME"_s, false, {u"'10:11:12'"_s}, {u"10:11:12"_s}, u"23:59:59"_s, u"23:59:59"_s,
        {u"25:00:00"_s}, true);
    row("embedded NUMERIC", false, u"NUMERIC"_s, false, {u"2.5"_s}, {u"2.5"_s}, u"7.25"_s, u"7.25"_s, {u"abc"_s}, true);
    row("embedded NUMERIC(12,6)", false, u"NUMERIC(12,6)"_s, false, {u"0.000001"_s, u"3"_s},
        {u"0.000001"_s, u"3.000000"_s}, u"1.000009"_s, u"1.000009"_s,
        {u"abc"_s, u"1.0000001"_s, u"1234567"_s, u"-1234567.5"_s, u"1e6"_s}, true);
    row("embedded NUMERIC(8,0)", false, u"NUMERIC(8,0)"_s, false, {u"12345678"_s}, {u"12345678"_s}, u"-3"_s, u"-3"_s,
        {u"8.4"_s, u"123456789"_s}, true);
    row("embedded BOOLEAN", false, u"BOOLEAN"_s, false, {u"1"_s}, {u"1"_s}, u"0"_s, u"0"_s, {u"2"_s}, true);
    // The engine keeps a double here, shown at the currency's four decimals, or in as many digits
    // as give it back when it holds more.
    row("embedded CURRENCY", false, u"CURRENCY"_s, false, {u"1.0 / 3"_s, u"12"_s, u"0.0001"_s, u"'abc'"_s},
        {u"0.3333333333333333"_s, u"12.0000"_s, u"0.0001"_s, u"abc"_s}, u"7.2525"_s, u"7.2525"_s,
        {u"x"_s, u"12.34567"_s}, true);
    row("embedded SINGLE", false, u"SINGLE"_s, false, {u"-1.5e-7"_s, u"1e20"_s}, {u"-1.5e-07"_s, u"1e+20"_s}, u"2.5"_s,
        u"2.5"_s, {u"x"_s}, true);
    row("embedded GUID", false, u"GUID"_s, false, {u"'{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}'"_s, u"x'00ff'"_s},
        {u"{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}"_s, u"\\x00ff"_s}, u"{00000000-0000-0000-0000-0000000000FF}"_s,
        u"{00000000-0000-0000-0000-0000000000FF}"_s,
        {u"xyz"_s, u"{A0EEBC99-9C0B-4EF8-BB6D}"_s, u"{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"_s}, true);
    row("embedded TIMESTAMP", false, u"TIMESTAMP"_s, false,
        {u"'2000-01-01 10:11:12.123456'"_s, u"'2000-01-01T10:11:12'"_s},
        {u"2000-01-01 10:11:12.123456"_s, u"2000-01-01T10:11:12"_s}, u"2024-02-29 23:00:00.5"_s,
        u"2024-02-29 23:00:00.5"_s, {u"2024-02-30 00:00:00"_s}, true);
}

void tst_ViewData::everyColumnTypeShowsItsTextAndKeepsWhatItCannotTake()
{
    QFETCH(bool, live);
    QFETCH(QString, type);
    QFETCH(bool, key);
    QFETCH(QStringList, held);
    QFETCH(QStringList, shown);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, refused);
    QFETCH(bool, judged);
    // The last message's text, or an empty string when none was shown, for failure output.
    const auto lastText = [this] {
        return m_fixture->ui().messages.isEmpty() ? QString() : m_fixture->ui().lastMessage().text;
    };
    if (live) {
        KESTROVA_REQUIRE_PG();
    }
    QString table;
    const std::unique_ptr<db::Database> server = typesTable(live, m_file, type, key, held, &table);
    // Every byte of every row, as the database holds it, and the database's text of each value.
    const QString rowText =
        live ? u"CAST(t AS TEXT)"_s : u"typeof(k) || ':' || quote(k) || '|' || typeof(v) || ':' || quote(v)"_s;
    const auto snapshot = [&] {
        QStringList seen;
        for (db::Recordset rows =
                 server->openRecordset(u"SELECT "_s + rowText + u" FROM "_s + table + u" AS t ORDER BY k"_s);
             !rows.eof(); rows.moveNext()) {
            seen << rows.value(0).toString();
        }
        return seen;
    };
    const auto texts = [&] {
        QStringList seen;
        // The embedded engine's text of bytes is the bytes themselves: they are compared as the server writes them.
        const QString text =
            live ? u"CAST(v AS TEXT)"_s
                 : u"CASE WHEN typeof(v) = 'blob' THEN '\\x' || lower(hex(v)) ELSE CAST(v AS TEXT) END"_s;
        for (db::Recordset rows = server->openRecordset(u"SELECT "_s + text + u" FROM "_s + table + u" ORDER BY k"_s);
             !rows.eof(); rows.moveNext()) {
            seen << rows.value(0).toString();
        }
        return seen;
    };
    // The tested column is v: first when it is the key, second otherwise.
    const int column = key ? 0 : 1;
    const QStringList before = snapshot();
    {
        frmViewData viewer;
        viewer.show();
        auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
        tables->setCurrentIndex(tables->findText(table));
        control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
        QTableView *grid = viewer.grid();
        QAbstractItemModel *model = grid->model();
        QCOMPARE(model->rowCount(), held.size());
        for (int row = 0; row < held.size(); ++row) {
            // A null shown entry expects an invalid QVariant, so NULL and empty text are told
            // apart.
            QCOMPARE(model->data(model->index(row, column)),
                     shown.at(row).isNull() ? QVariant() : QVariant(shown.at(row)));
        }
        QVERIFY(m_fixture->ui().messages.isEmpty());

        // Each cell opened and left every way a user leaves it sends nothing and changes nothing.
        db::Database *viewed = viewer.tableRows()->database();
        const qint64 sent = viewed->statementsSent();
        // Every row's cell is opened and left by Tab, Return, Esc and a click; after each way the
        // count of statements sent and the stored rows must be unchanged.
        for (const char *leave : {"Tab", "Enter", "Esc", "click"}) {
            for (int row = 0; row < held.size(); ++row) {
                const QModelIndex cell = model->index(row, column);
                grid->setCurrentIndex(cell);
                grid->edit(cell);
                QLineEdit *editor = openEditor(grid);
                // An empty typed value marks a column the grid never opens: the double-click and a
                // typed key must open no editor either.
                if (typed.isEmpty()) {
                    // Nothing opens a binary cell: not the double-click, nor a typed key.
                    QVERIFY(editor == nullptr);
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                    QTest::keyClick(grid, Qt::Key_A);
                    QVERIFY(openEditor(grid) == nullptr);
                    continue;
                }
                QVERIFY2(editor != nullptr, leave);
                QCOMPARE(editor->text(), shown.at(row));
                if (qstrcmp(leave, "click") == 0) {
                    // The click goes to the next row in the other column, wrapping at the end:
                    // with two rows, row 1 clicks row 0; with one row it clicks the same row's
                    // other column.
                    const int other = (row + 1) % int(held.size());
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(model->index(other, 1 - column)).center());
                } else {
                    QTest::keyClick(editor, qstrcmp(leave, "Tab") == 0     ? Qt::Key_Tab
                                            : qstrcmp(leave, "Enter") == 0 ? Qt::Key_Return
                                                                           : Qt::Key_Escape);
                }
                QCoreApplication::processEvents();
                // Tab opens the next cell: it is left unchanged too.
                if (QLineEdit *next = openEditor(grid)) {
                    QTest::keyClick(next, Qt::Key_Escape);
                    QCoreApplication::processEvents();
                }
            }
            QCOMPARE(viewed->statementsSent(), sent);
            QCOMPARE(snapshot(), before);
        }
        QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(lastText()));
        // For a column that never opens, setData must fail too, and the test ends here.
        if (typed.isEmpty()) {
            QVERIFY(!model->setData(model->index(0, column), u"00"_s));
            QCOMPARE(snapshot(), before);
            return;
        }

        // A typed value is stored exactly, in its own row alone.
        const QStringList textsBefore = texts();
        // This lambda types into the first row's tested cell; its name hides the fetched column
        // type from here on.
        const auto type = [&](const QString &text) { typeIntoCell(grid, model->index(0, column), text); };
        type(typed);
        QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(lastText()));
        QStringList expected = textsBefore;
        expected[0] = stored;
        QCOMPARE(texts(), expected);
        // The value is looked for in any row because on a key column the edited row can move when
        // the grid orders by key, as 2024-02-28 sorts before 2024-02-29.
        bool found = false;
        for (int row = 0; row < model->rowCount(); ++row) {
            found = found || model->data(model->index(row, column)).toString() == stored;
        }
        QVERIFY(found);

        // What the column cannot take as typed is refused with a message, and nothing is written.
        const QStringList after = snapshot();
        // Each refused value adds exactly one message and changes no stored byte.
        for (const QString &value : refused) {
            const qsizetype messages = m_fixture->ui().messages.size();
            const qint64 sentBefore = viewed->statementsSent();
            type(value);
            QCOMPARE(m_fixture->ui().messages.size(), messages + 1);
            // When the viewer judges the value itself, the message names the value and no
            // statement reaches the database.
            if (judged) {
                QVERIFY2(m_fixture->ui().lastMessage().text.contains(value), qPrintable(lastText()));
                // Bytes typed in another form are told with the column and the form it takes.
                QVERIFY2(!typed.startsWith(u"\\x"_s) ||
                             lastText().contains(u"for column v, which takes \\x and two hex"_s),
                         qPrintable(lastText()));
                QCOMPARE(viewed->statementsSent(), sentBefore);
            }
            QCOMPARE(snapshot(), after);
        }
    }
    if (live) {
        server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s);
    }
}

void tst_ViewData::resultGridsShowEachValueAsTheTableGridDoes_data()
{
    // Every column type row is reused, so the results grid is checked against the same held
    // values.
    everyColumnTypeShowsItsTextAndKeepsWhatItCannotTake_data();
}

void tst_ViewData::resultGridsShowEachValueAsTheTableGridDoes()
{
    QFETCH(bool, live);
    QFETCH(QString, type);
    QFETCH(bool, key);
    QFETCH(QStringList, held);
    if (live) {
        KESTROVA_REQUIRE_PG();
    }
    QString table;
    const std::unique_ptr<db::Database> server = typesTable(live, m_file, type, key, held, &table);
    {
        frmViewData viewer;
        viewer.show();
        auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
        tables->setCurrentIndex(tables->findText(table));
        QAbstractItemModel *model = viewer.grid()->model();
        QCOMPARE(model->rowCount(), held.size());
        QVector<QVariantList> shown;
        QString lines;
        // Keeps each value the table grid shows and builds, with FormatRow, the builder's line for
        // each row.
        for (int row = 0; row < held.size(); ++row) {
            QVariantList values;
            for (int column = 0; column < model->columnCount(); ++column) {
                values << model->data(model->index(row, column));
            }
            shown << values;
            lines += modSQLBuilder::FormatRow(values);
        }

        // The same rows through a typed statement: the viewer's results, then the SQL builder's.
        const QString sql = u"SELECT * FROM "_s + table + u" ORDER BY k"_s;
        control<QRadioButton>(viewer, u"optSQL"_s)->setChecked(true);
        control<QTextEdit>(viewer, u"rtfSQL"_s)->setPlainText(sql);
        control<QPushButton>(viewer, u"cmdRun"_s)->click();
        if (!m_fixture->ui().messages.isEmpty()) {
            QFAIL(qPrintable(m_fixture->ui().lastMessage().text));
        }
        QCOMPARE(control<QLabel>(viewer, u"grdCaption"_s)->text(), u"SQL Results"_s);
        QAbstractItemModel *results = viewer.grid()->model();
        QCOMPARE(results->rowCount(), held.size());
        QCOMPARE(results->columnCount(), model->columnCount());
        for (int row = 0; row < held.size(); ++row) {
            for (int column = 0; column < results->columnCount(); ++column) {
                const QVariant text = results->data(results->index(row, column));
                // A NULL in the results compares as an empty string, as toString gives for the
                // table grid's invalid value.
                QCOMPARE(text.isNull() ? QString() : text.toString(), shown.at(row).at(column).toString());
            }
        }
        // The builder's text must equal the lines FormatRow gave for the table grid's values.
        QCOMPARE(modSQLBuilder::RunStatement(*viewer.tableRows()->database(), sql), lines);
    }
    if (live) {
        server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s);
    }
}

void tst_ViewData::escWithNoCellOpenLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<bool>("update");
    QTest::newRow("read-only grid") << false;
    QTest::newRow("a binary cell of an updated grid") << true;
}

void tst_ViewData::escWithNoCellOpenLeavesTheWindowAsItWas()
{
    QFETCH(bool, update);
    // Each statement runs through its own temporary connection, closed before the viewer opens the
    // file.
    db::Database::openFile(m_file)->execute(u"CREATE TABLE bytes (k INTEGER PRIMARY KEY, b BLOB)"_s);
    db::Database::openFile(m_file)->execute(u"INSERT INTO bytes VALUES (1, x'00ff'), (2, x'10')"_s);
    frmViewData viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    auto *tables = control<QComboBox>(viewer, u"cboTable"_s);
    tables->setCurrentIndex(tables->findText(u"bytes"_s));
    control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(update);
    QTableView *grid = viewer.grid();
    // Row 1, column 1 is the blob of k 2, a cell the viewer does not open for editing.
    const QModelIndex place = grid->model()->index(1, 1);
    grid->setCurrentIndex(place);
    grid->setFocus();
    // Esc with no editor open must neither close the window nor move the current cell, and shows
    // nothing.
    QTest::keyClick(grid, Qt::Key_Escape);
    QVERIFY(viewer.isVisible());
    QCOMPARE(grid->currentIndex(), place);
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

void tst_ViewData::aRefusedValueKeepsItsCellAndWhatWasTyped_data()
{
    QTest::addColumn<int>("row"); // -1: the new-row line
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");      // Key_unknown: a click on another cell
    QTest::addColumn<QString>("said"); // a part of the message
    QTest::addColumn<QString>("then"); // "Esc", "Alt+C", or a value typed over the refused text
    // A key mended below the others keeps its row first.
    QTest::newRow("not a number, left by Tab") << 0 << u"1x"_s << int(Qt::Key_Tab) << u"1x"_s << u"0"_s;
    QTest::newRow("not a number, left by Enter") << 0 << u"1x"_s << int(Qt::Key_Enter) << u"1x"_s << u"0"_s;
    QTest::newRow("not a number, left by Return, then Esc")
        << 0 << u"1x"_s << int(Qt::Key_Return) << u"1x"_s << u"Esc"_s;
    QTest::newRow("not a number, left by a click on another cell")
        << 0 << u"1x"_s << int(Qt::Key_unknown) << u"1x"_s << u"0"_s;
    QTest::newRow("not a number, then Close by Alt+C") << 0 << u"1x"_s << int(Qt::Key_Tab) << u"1x"_s << u"Alt+C"_s;
    // Id 2 is already held by the second row, so the server's "Error " message is expected instead
    // of the value.
    QTest::newRow("a key the table holds") << 0 << u"2"_s << int(Qt::Key_Tab) << u"Error "_s << u"-3"_s;
    // On the new-row line add-new is ticked instead of update, and "x5" is refused before 5 is
    // typed.
    QTest::newRow("on the new-row line") << -1 << u"x5"_s << int(Qt::Key_Enter) << u"x5"_s << u"5"_s;
}

void tst_ViewData::aRefusedValueKeepsItsCellAndWhatWasTyped()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, said);
    QFETCH(QString, then);
    frmViewData viewer;
    viewer.show();
    viewer.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    // Add-new for the new-row line, update for an existing row.
    control<QCheckBox>(viewer, row < 0 ? u"chkAddNew"_s : u"chkUpdate"_s)->setChecked(true);
    QTableView *grid = viewer.grid();
    QAbstractItemModel *model = grid->model();
    // A negative row picks the last row, which with add-new on is the new-row line.
    const QModelIndex refused = model->index(row < 0 ? model->rowCount() - 1 : row, 0);
    const QString before = cell(viewer, refused.row(), 0);
    boxesTakeTheFocus(m_fixture->ui(), viewer);
    // The observer is removed when the test returns, so later tests get plain scripted messages.
    const auto noMoreBoxes = qScopeGuard([this] { m_fixture->ui().observer = nullptr; });
    grid->setFocus();
    grid->setCurrentIndex(refused);
    // F2 opens the editor as a user does, and Ctrl+A selects its text so the typed keys replace
    // it.
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(openEditor(grid) != nullptr);
    QTest::keyClick(openEditor(grid), Qt::Key_A, Qt::ControlModifier);
    test::typeKeys(openEditor(grid), typed);
    // Key_unknown in the data means the cell is left by a click instead of a key.
    if (key == Qt::Key_unknown) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(2, 2)).center());
    } else {
        QTest::keyClick(openEditor(grid), Qt::Key(key));
    }
    // QTRY waits because the refusal can be shown after the key or click has returned.
    QTRY_COMPARE(m_fixture->ui().messages.size(), 1);
    QVERIFY2(m_fixture->ui().lastMessage().text.contains(said), qPrintable(m_fixture->ui().lastMessage().text));

    // Once OK is pressed the user is back in the refused cell, with the typed text to mend.
    QTRY_VERIFY(openEditor(grid) != nullptr && QApplication::focusWidget() == openEditor(grid));
    QCOMPARE(grid->currentIndex(), refused);
    QCOMPARE(openEditor(grid)->text(), typed);
    // The refused value was not written: the grid still shows the table's value.
    QCOMPARE(cell(viewer, refused.row(), 0), before);
    if (then == u"Esc"_s) {
        // Esc leaves the cell as the table holds it, and then the window stays.
        QTest::keyClick(openEditor(grid), Qt::Key_Escape);
        QTRY_VERIFY(openEditor(grid) == nullptr);
        // The second Esc goes to whatever holds the focus with no editor open, and must not close
        // the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(viewer.isVisible());
        QCOMPARE(cell(viewer, refused.row(), 0), before);
    } else if (then == u"Alt+C"_s) {
        // Closing after the refusal was said leaves the cell as the table holds it: nothing more
        // is said, and the window goes.
        test::closeWindowBy(viewer, then);
        QCOMPARE(m_fixture->ui().messages.size(), 1);
        QVERIFY(!viewer.isVisible());
        QCOMPARE(cell(viewer, refused.row(), 0), before);
    } else {
        // The mended value replaces the refused text and is stored without a second message.
        QTest::keyClick(openEditor(grid), Qt::Key_A, Qt::ControlModifier);
        test::typeKeys(openEditor(grid), then);
        QTest::keyClick(openEditor(grid), Qt::Key_Enter);
        QCOMPARE(m_fixture->ui().messages.size(), 1);
        QCOMPARE(cell(viewer, refused.row(), 0), then);
    }
}

void tst_ViewData::aRefusedValueIsSaidOnceAndItsCellCanBeLeft_data()
{
    QTest::addColumn<QString>("first"); // how the refused value was left: "click" on another cell, or "Return"
    QTest::addColumn<QString>("then");  // how the cell is left after the message: "click", "Tab", "Return", "Close"
    // Two first ways times four second ways: eight rows.
    for (const char *first : {"click", "Return"}) {
        for (const char *then : {"click", "Tab", "Return", "Close"}) {
            QTest::addRow("left by %s, then by %s", first, then)
                << QString::fromLatin1(first) << QString::fromLatin1(then);
        }
    }
}

void tst_ViewData::aRefusedValueIsSaidOnceAndItsCellCanBeLeft()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    KESTROVA_REQUIRE_PG();
    QString table;
    // A server bytea column with k 1 holding \x00ff10 and k 2 holding \x01.
    const std::unique_ptr<db::Database> server =
        typesTable(true, m_file, u"bytea"_s, false, {u"'\\x00ff10'"_s, u"'\\x01'"_s}, &table);
    // Drops the schema however the test returns, including after a failed check.
    const auto dropSchema = qScopeGuard([&server] { server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s); });
    frmViewData viewer;
    viewer.show();
    viewer.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
    QTableView *grid = viewer.grid();
    QAbstractItemModel *model = grid->model();
    const QModelIndex refused = model->index(0, 1);
    const QModelIndex other = model->index(1, 0);
    QCOMPARE(cell(viewer, 0, 1), u"\\x00ff10"_s);
    boxesTakeTheFocus(m_fixture->ui(), viewer);
    const auto noMoreBoxes = qScopeGuard([this] { m_fixture->ui().observer = nullptr; });
    // Leaves the cell by a click on row 1's key, by the Close button, or by Tab or Return in the
    // open editor.
    const auto leave = [&](const QString &way) {
        if (way == u"click"_s) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
        } else if (way == u"Close"_s) {
            test::closeWindowBy(viewer, u"click on Close"_s);
        } else {
            QTest::keyClick(openEditor(grid), way == u"Tab"_s ? Qt::Key_Tab : Qt::Key_Return);
        }
    };
    grid->setFocus();
    grid->setCurrentIndex(refused);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(openEditor(grid) != nullptr);
    QTest::keyClick(openEditor(grid), Qt::Key_A, Qt::ControlModifier);
    // "\xZZ" has the byte form's start but no hex digits, so it is refused before anything is
    // sent.
    test::typeKeys(openEditor(grid), u"\\xZZ"_s);
    leave(first);
    QTRY_COMPARE(m_fixture->ui().messages.size(), 1);
    QVERIFY2(m_fixture->ui().lastMessage().text.contains(u"\\xZZ is no bytes for column v"_s),
             qPrintable(m_fixture->ui().lastMessage().text));
    // The user is back in the cell with what was typed, to mend it or to leave it, well before a
    // hand could click again.
    QTest::qWait(50);
    QTRY_VERIFY(openEditor(grid) != nullptr && QApplication::focusWidget() == openEditor(grid));
    QCOMPARE(openEditor(grid)->text(), u"\\xZZ"_s);

    // Left again as it stands: nothing more is said, and the cell keeps what the table holds.
    leave(then);
    // Five short waits give a delayed second message time to appear before the count is checked.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(20);
    }
    QCOMPARE(messageTexts(m_fixture->ui()).size(), 1);
    if (then == u"Tab"_s) {
        // Tab goes on to the next cell, which opens as it is.
        QTRY_COMPARE(grid->currentIndex(), model->index(1, 0));
        QTRY_VERIFY(openEditor(grid) != nullptr);
        QTest::keyClick(openEditor(grid), Qt::Key_Escape);
    }
    QTRY_VERIFY(openEditor(grid) == nullptr);
    QCOMPARE(cell(viewer, 0, 1), u"\\x00ff10"_s);
    // The server still holds the first value, read as the server's text of the bytes.
    QCOMPARE(server->scalar(u"SELECT CAST(v AS TEXT) FROM "_s + table + u" WHERE k = 1"_s).toString(), u"\\x00ff10"_s);
    if (then == u"Close"_s) {
        QVERIFY(!viewer.isVisible());
    } else {
        QVERIFY(viewer.isVisible());
        if (then == u"click"_s) {
            QCOMPARE(grid->currentIndex(), other);
        }
        // A click elsewhere after it is no leaving of the refused cell: nothing is said.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(0, 0)).center());
        QTest::qWait(50);
        QCOMPARE(messageTexts(m_fixture->ui()).size(), 1);
        // The same value typed again later is a new edit, and is told again.
        grid->setCurrentIndex(refused);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(openEditor(grid) != nullptr);
        QTest::keyClick(openEditor(grid), Qt::Key_A, Qt::ControlModifier);
        test::typeKeys(openEditor(grid), u"\\xZZ"_s);
        QTest::keyClick(openEditor(grid), Qt::Key_Return);
        QTRY_COMPARE(m_fixture->ui().messages.size(), 2);
    }
}

void tst_ViewData::aTypedStatementRunsOnceAndShowsTheServersText_data()
{
    QTest::addColumn<QString>("sql");
    // 0 for queries, 1 for the UPDATE that adds one to n of every row it touches.
    QTest::addColumn<int>("runs"); // how often the statement adds one to n
    QTest::newRow("a query") << u"SELECT k, v FROM kv_viewer.stamps ORDER BY k"_s << 0;
    QTest::newRow("ended by a semicolon") << u"SELECT k, v FROM kv_viewer.stamps ORDER BY k ;"_s << 0;
    QTest::newRow("ended by a comment") << u"SELECT k, v FROM kv_viewer.stamps ORDER BY k -- all of them"_s << 0;
    QTest::newRow("a change that returns its rows")
        << u"UPDATE kv_viewer.stamps SET n = n + 1 WHERE k < 3 RETURNING k, v"_s << 1;
}

void tst_ViewData::aTypedStatementRunsOnceAndShowsTheServersText()
{
    QFETCH(QString, sql);
    QFETCH(int, runs);
    KESTROVA_REQUIRE_PG();
    QString table;
    const std::unique_ptr<db::Database> server =
        typesTable(true, m_file, u"timestamp"_s, false, {u"'infinity'"_s, u"'0044-03-15 10:00:00 BC'"_s}, &table);
    // The two-row types table is renamed stamps and gains n starting at 0, so the total of n
    // counts how often a statement ran.
    server->execute(u"ALTER TABLE "_s + Schema + u".types RENAME TO stamps"_s);
    server->execute(u"ALTER TABLE "_s + Schema + u".stamps ADD n INTEGER DEFAULT 0"_s);
    {
        frmViewData viewer;
        viewer.show();
        control<QRadioButton>(viewer, u"optSQL"_s)->setChecked(true);
        control<QTextEdit>(viewer, u"rtfSQL"_s)->setPlainText(sql);
        control<QPushButton>(viewer, u"cmdRun"_s)->click();
        if (!m_fixture->ui().messages.isEmpty()) {
            QFAIL(qPrintable(m_fixture->ui().lastMessage().text));
        }
        QCOMPARE(control<QLabel>(viewer, u"grdCaption"_s)->text(), u"SQL Results"_s);
        QCOMPARE(viewer.grid()->model()->rowCount(), 2);
        QCOMPARE(cell(viewer, 0, 1), u"infinity"_s);
        QCOMPARE(cell(viewer, 1, 1), u"0044-03-15 10:00:00 BC"_s);
        // The builder's text for the two rows: each line starts with a blank and ends with CR LF.
        QCOMPARE(modSQLBuilder::RunStatement(*server, sql), u" 1 infinity\r\n 2 0044-03-15 10:00:00 BC\r\n"_s);
    }
    // The builder ran it once more.
    QCOMPARE(server->scalar(u"SELECT SUM(n) FROM "_s + Schema + u".stamps"_s).toInt(), runs * 2 * 2);
    server->execute(u"DROP SCHEMA "_s + Schema + u" CASCADE"_s);
}

void tst_ViewData::aMariaDbTableShowsAndSavesEveryTypeReadAsText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // Each row gives the column type, whether it is the key, a held SQL literal, the text shown, a
    // typed value and the text shown after saving.
    QTest::newRow("decimal") << u"DECIMAL(12,3)"_s << false << u"12.5"_s << u"12.500"_s << u"-7.125"_s << u"-7.125"_s;
    QTest::newRow("decimal key") << u"DECIMAL(12,3)"_s << true << u"3.25"_s << u"3.250"_s << u"4.5"_s << u"4.500"_s;
    QTest::newRow("float") << u"FLOAT"_s << false << u"1.5"_s << u"1.5"_s << u"2.25"_s << u"2.25"_s;
    QTest::newRow("date") << u"DATE"_s << false << u"'2024-02-29'"_s << u"2024-02-29"_s << u"2025-01-31"_s
                          << u"2025-01-31"_s;
    // The saved text can differ from the typed one where the server pads fractions: 00:00:00.5 in
    // DATETIME(3) reads back as 00:00:00.500.
    QTest::newRow("datetime key") << u"DATETIME(3)"_s << true << u"'2024-02-29 13:14:15.125'"_s
                                  << u"2024-02-29 13:14:15.125"_s << u"2024-03-01 00:00:00.5"_s
                                  << u"2024-03-01 00:00:00.500"_s;
    QTest::newRow("timestamp") << u"TIMESTAMP NULL"_s << false << u"'2024-02-29 13:14:15'"_s << u"2024-02-29 13:14:15"_s
                               << u"2023-12-31 23:59:59"_s << u"2023-12-31 23:59:59"_s;
    QTest::newRow("time") << u"TIME(2)"_s << false << u"'13:14:15.25'"_s << u"13:14:15.25"_s << u"01:02:03.5"_s
                          << u"01:02:03.50"_s;
    QTest::newRow("bit") << u"BIT(1)"_s << false << u"b'1'"_s << u"1"_s << u"0"_s << u"0"_s;
    QTest::newRow("bit key") << u"BIT(1)"_s << true << u"b'0'"_s << u"0"_s << u"1"_s << u"1"_s;
    QTest::newRow("year") << u"YEAR"_s << false << u"2024"_s << u"2024"_s << u"1999"_s << u"1999"_s;
    QTest::newRow("enum") << u"ENUM('sad','ok','happy')"_s << false << u"'ok'"_s << u"ok"_s << u"happy"_s << u"happy"_s;
    QTest::newRow("set") << u"SET('red','green')"_s << false << u"'red,green'"_s << u"red,green"_s << u"green"_s
                         << u"green"_s;
    QTest::newRow("json") << u"JSON"_s << false << u"'{\"a\": 1}'"_s << u"{\"a\": 1}"_s << u"[1, 2]"_s << u"[1, 2]"_s;
    QTest::newRow("varbinary") << u"VARBINARY(8)"_s << false << u"x'00ff10'"_s << u"\\x00ff10"_s << u"\\x0a0b"_s
                               << u"\\x0a0b"_s;
    QTest::newRow("varbinary key") << u"VARBINARY(8)"_s << true << u"x'00ff10'"_s << u"\\x00ff10"_s << u"\\xc0ffee"_s
                                   << u"\\xc0ffee"_s;
}

//! A MariaDB table, owned by its database and named with a blank, viewed and edited through a value
//! connection: each value shows as the server's text and a changed one is saved as typed.
void tst_ViewData::aMariaDbTableShowsAndSavesEveryTypeReadAsText()
{
    QFETCH(QString, type);
    QFETCH(bool, key);
    QFETCH(QString, held);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    KESTROVA_REQUIRE_MARIADB();
    const QString database = u"kv_viewer"_s;
    const QString table = u"`kv_viewer`.`Server Log`"_s;
    // A schema on the MariaDB test server, given by the test's live server support; the table name
    // with a blank is quoted with backticks.
    test::LiveSchema schema(test::LiveServerKind::MariaDB, database);
    db::Database *server = &schema.db();
    server->execute(u"CREATE TABLE "_s + table +
                    (key ? QString(u" (v "_s + type + u" PRIMARY KEY, k INTEGER)"_s)
                         : QString(u" (k INTEGER PRIMARY KEY, v "_s + type + u')')));
    server->execute(u"INSERT INTO "_s + table + u" (k, v) VALUES (1, "_s + held + u')');
    // Connection 3 names the database as owner and "Server Log" as table, so the list shows
    // "kv_viewer.Server Log".
    storeConnection(3, u"Live"_s, u"A"_s, schema.connectionString(), database, u"Server Log"_s);
    gViewDataMode = u"Value"_s;
    gValueCONId = 3;
    frmViewData viewer;
    viewer.show();
    QCOMPARE(messageTexts(m_fixture->ui()), QStringList());
    QCOMPARE(control<QComboBox>(viewer, u"cboTable"_s)->currentText(), database + u".Server Log"_s);
    const int column = key ? 0 : 1;
    QCOMPARE(cell(viewer, 0, column), shown);

    control<QCheckBox>(viewer, u"chkUpdate"_s)->setChecked(true);
    QAbstractItemModel *model = viewer.grid()->model();
    // After the write the cell shows the server's text of the saved value, and the table still
    // holds exactly one row.
    QVERIFY(model->setData(model->index(0, column), typed));
    QCOMPARE(messageTexts(m_fixture->ui()), QStringList());
    QCOMPARE(cell(viewer, 0, column), saved);
    QCOMPARE(server->scalar(u"SELECT COUNT(*) FROM "_s + table).toInt(), 1);
}

// Builds the QApplication and runs every private slot of tst_ViewData, each with init before and
// cleanup after.
QTEST_MAIN(tst_ViewData)
#include "tst_viewdata.moc"
