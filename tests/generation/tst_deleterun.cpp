/*
 * Tests delete runs. fDeleteSQL builds one statement from a format, an owner mode and a where
 * clause. fGenerateDeleteSQL walks a scenario's delete rules in sort order and either writes them
 * to a script or runs them against the target connection held in the modKestrova globals,
 * reporting progress and status to a HeadlessRunWindow. Other tests drive frmGenerateData through
 * its widgets, answering its questions through the fixture's scripted UI and reading the boxes it
 * shows. Each test creates a GenerationFixture for the scenario's tables and rules, and cleanup
 * drops both global connections so no target carries over.
 */
#include "GenerationFixture.h"
#include "LiveServers.h"
#include "NotAFile.h"
#include "OpenerScope.h"
#include "ReadOnlyFolder.h"
#include "TinyDisk.h"

#include "generation/frmGenerateData.h"
#include "generation/modDeleteData.h"
#include "generation/modGenerateData.h"
#include "platform/Process.h"
#include "platform/RegularFile.h"
#include "shell/modKestrova.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <optional>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// The information box shown when a scenario has no delete rules, whether the run or the window
// refuses; \r\r separates its two paragraphs.
const QString NoTables = u"No tables were selected in this scenario for delete SQL generation!\r\r"
                         "Edit the scenario and drag and drop the desired tables to the right hand tree to select "
                         "them."_s;

// Adds a delete rule to scenario 1 and database 1 with an empty status. The sort order, not the
// id, sets where its statement falls in a run, and no where clause deletes the whole table.
void addDeleteRule(long id, long sortOrder, long tableId, const QString &where)
{
    GenerationFixture::execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id],"
                               " [FK DBS Id], [Where Clause], [Status]) values (?, ?, 1, ?, 1, ?, '')"_s,
                               {qlonglong(id), qlonglong(sortOrder), qlonglong(tableId), where});
}

// Links a child table rule's column to a parent rule's column for generation, with one child per
// parent and the given increment of the parent count.
void addDependency(long childRule, long childTable, long childColumn, long parentRule, long parentTable,
                   long parentColumn, long increment)
{
    GenerationFixture::execute(
        u"insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], [FK Child TAB Id],"
        " [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], [Increment parent count],"
        " [Quantity children per parent]) values (1, 1, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
        {qlonglong(childRule), qlonglong(childTable), qlonglong(childColumn), qlonglong(parentRule),
         qlonglong(parentTable), qlonglong(parentColumn), qlonglong(increment)});
}

// Splits on \n, drops the empty piece after the final newline, and then drops the first two lines.
// For example, two header lines followed by A, / and a final newline leave just A and /.
QStringList withoutHeader(const QString &text)
{
    QStringList lines = text.split(u'\n');
    lines.removeLast();
    return lines.mid(2);
}

} // namespace

// Qt Test calls cleanup after each slot; each _data slot fills the rows that QFETCH reads back in
// the slot of the same name.
class tst_DeleteRun : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void deleteStatement_data();
    void deleteStatement();
    void aScriptHoldsTheRulesInSortOrder_data();
    void aScriptHoldsTheRulesInSortOrder();
    void aScriptOnAFullDiskKeepsTheEarlierOne();
    void aScriptThatCannotBeCreatedNamesItsFileAndWhy_data();
    void aScriptThatCannotBeCreatedNamesItsFileAndWhy();
    void aScenarioWithoutRulesSaysSo();
    void aFormatWithoutDeleteStatementsStopsTheRun();
    void aTableNameAScriptCannotHoldStopsTheScript();
    void databaseOutputStopsAtTheFirstFailure();
    void theWindowAsksBeforeDeletingFromTheDatabase();
    void aRunThatCannotStartSaysSoBeforeAnyQuestion_data();
    void aRunThatCannotStartSaysSoBeforeAnyQuestion();
    void theWindowTellsAScriptThatCannotBeCreated();
    void aRunStoppedByAForeignKeySaysWhatStaysDeleted_data();
    void aRunStoppedByAForeignKeySaysWhatStaysDeleted();
    void aLiveDeleteNamesTheTableAsTheServerReadsIt_data();
    void aLiveDeleteNamesTheTableAsTheServerReadsIt();
    void liveParentAndChildInsertedThenDeletedChildFirst_data();
    void liveParentAndChildInsertedThenDeletedChildFirst();
};

void tst_DeleteRun::cleanup()
{
    // Releases the DAO and ADO targets a test opened, so the next test starts with neither.
    modKestrova::gDAODatabase.reset();
    modKestrova::gADOConnection.reset();
}

void tst_DeleteRun::deleteStatement_data()
{
    // Owner mode O qualifies the table with the global owner SALES, Y with the table's own owner
    // SHOP, and N leaves the name alone. Jet wraps the whole name in one pair of brackets, owner
    // included. NonStop with define prefixes the name with =. A where clause is appended after a
    // space when one is given.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("ownerMode");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Oracle, option owner")
        << u"Oracle"_s << u"O"_s << u"where STATUS = 'X'"_s << u"delete from SALES.ORDERS where STATUS = 'X'"_s;
    QTest::newRow("DB2, table owner") << u"DB2 Universal Database"_s << u"Y"_s << QString()
                                      << u"delete from SHOP.ORDERS"_s;
    QTest::newRow("NonStop with define") << u"NonStop SQL (with define)"_s << u"N"_s << QString()
                                         << u"delete from =ORDERS"_s;
    QTest::newRow("Jet, name alone") << u"Jet"_s << u"N"_s << QString() << u"delete from [ORDERS]"_s;
    QTest::newRow("Jet, table owner") << u"Jet"_s << u"Y"_s << QString() << u"delete from [SHOP.ORDERS]"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"N"_s << u"where 1 = 1"_s << u"delete from ORDERS where 1 = 1"_s;
}

void tst_DeleteRun::deleteStatement()
{
    QFETCH(QString, format);
    QFETCH(QString, ownerMode);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetDBMS = format;
    // Owner mode and owner are globals that fDeleteSQL reads at call time.
    modKestrova::gCodeDatabaseOwner = ownerMode;
    modKestrova::gDatabaseOwner = u"SALES"_s;
    QCOMPARE(modDeleteData::fDeleteSQL(u"SHOP"_s, u"ORDERS"_s, where), expected);
}

void tst_DeleteRun::aScriptHoldsTheRulesInSortOrder_data()
{
    // LINES is expected first because its rule has sort order 1. Each statement is followed by the
    // format's terminator: / for Oracle and Go for Sybase.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Oracle") << u"Oracle"_s
                            << QStringList{u"delete from LINES where QTY > 1"_s, u"/"_s, u"delete from ORDERS"_s,
                                           u"/"_s};
    QTest::newRow("Sybase") << u"Sybase"_s
                            << QStringList{u"delete from LINES where QTY > 1"_s, u"Go"_s, u"delete from ORDERS"_s,
                                           u"Go"_s};
}

void tst_DeleteRun::aScriptHoldsTheRulesInSortOrder()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    modKestrova::gTargetDBMS = format;
    const long orders = f.addTable(u"ORDERS"_s);
    const long lines = f.addTable(u"LINES"_s);
    addDeleteRule(1, 2, orders, {});
    addDeleteRule(2, 1, lines, u"where QTY > 1"_s);
    HeadlessRunWindow window;
    window.path = QDir(f.folder()).filePath(u"delete.sql"_s);
    QVERIFY(modDeleteData::fGenerateDeleteSQL(window.path, window));
    const QString text = GenerationFixture::readText(window.path);
    QVERIFY(text.startsWith(u"-- File generated by Kestrova v"_s));
    QCOMPARE(withoutHeader(text), expected);
    // One progress call per rule, and a single status text for the whole run.
    QCOMPARE(window.progressCalls, 2L);
    QCOMPARE(window.statusTexts, QStringList{u"Creating Delete SQL statements"_s});
}

void tst_DeleteRun::aScriptOnAFullDiskKeepsTheEarlierOne()
{
    test::TinyDisk disk;
    // Without the small test disk the slot returns early and counts as passed.
    if (!disk.isHere()) {
        return;
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetDBMS = u"Oracle"_s;
    addDeleteRule(1, 1, f.addTable(u"ORDERS"_s), {});
    // Content the failed run must leave untouched.
    const QByteArray earlier = "delete from ORDERS\n/\n";
    HeadlessRunWindow window;
    window.path = disk.put(u"delete.sql"_s, earlier);
    QVERIFY(disk.fill());
    // A failed run told as the script's own failure, with its file and the system's reason.
    QVERIFY(!modDeleteData::fGenerateDeleteSQL(window.path, window));
    QCOMPARE(f.ui().lastMessage().text,
             u"Error: 57 Device I/O error ("_s + window.path + u": No space left on device)"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    // The earlier script survives byte for byte, even though the disk ran out of space.
    QCOMPARE(GenerationFixture::readText(window.path).toUtf8(), earlier);

    // Once space is freed, the same path takes a new script.
    disk.makeRoom();
    QVERIFY(modDeleteData::fGenerateDeleteSQL(window.path, window));
    QVERIFY(GenerationFixture::readText(window.path).startsWith(u"-- File generated by Kestrova v"_s));
}

void tst_DeleteRun::aScriptThatCannotBeCreatedNamesItsFileAndWhy_data()
{
    // Three places the script cannot go: a folder that refuses writes, a path a folder occupies,
    // and an existing read-only file.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("error"); // %1: the script's path
    QTest::newRow("in a read-only folder")
        << u"read-only folder"_s << u"Error: 75 Path/File access error (%1: Permission denied)"_s;
    QTest::newRow("where a folder stands")
        << u"folder"_s << u"Error: 75 Path/File access error ('%1' is a folder, not a file.)"_s;
    // Refused by its mode even where the run could write it anyway (root's).
    QTest::newRow("over a file of mode 0444")
        << u"file of mode 0444"_s << u"Error: 75 Path/File access error (Existing file %1 is not writable)"_s;
}

void tst_DeleteRun::aScriptThatCannotBeCreatedNamesItsFileAndWhy()
{
    QFETCH(QString, place);
    QFETCH(QString, error);
    // Emplaced only for the read-only folder row; where that folder cannot be made, the slot
    // returns early.
    std::optional<test::ReadOnlyFolder> locked;
    if (place == u"read-only folder"_s) {
        locked.emplace();
        if (!locked->isHere()) {
            return;
        }
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetDBMS = u"Oracle"_s;
    addDeleteRule(1, 1, f.addTable(u"ORDERS"_s), {});
    const QByteArray earlier = "delete from ORDERS\n/\n";
    HeadlessRunWindow window;
    std::optional<NotAFile> folder;
    // Left empty except in the mode 0444 branch, so its truth below selects that branch's checks.
    QFile::Permissions permissions;
    if (locked) {
        window.path = locked->put(u"delete.sql"_s, earlier);
        QVERIFY(locked->lock());
    } else if (place == u"file of mode 0444"_s) {
        window.path = QDir(f.folder()).filePath(u"delete.sql"_s);
        QFile file(window.path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        file.close();
        // Readable by owner, group and others and writable by none; the mode is recorded to show
        // the run leaves it alone.
        QVERIFY(QFile::setPermissions(window.path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        permissions = QFile::permissions(window.path);
    } else {
        window.path = QDir(f.folder()).filePath(u"delete.sql"_s);
        // Puts a folder at the script's path.
        folder.emplace(u"folder"_s, window.path);
        QVERIFY(folder->isValid());
    }
    // Told as the insert run tells it: the file is the run's output, not a fault of the window.
    QVERIFY(!modDeleteData::fGenerateDeleteSQL(window.path, window));
    // Exactly one box: the creation failure first, with the system's reason after it.
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text,
             u"Error occurred trying to create the Output Text File.\r\r"_s + error.arg(window.path));
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    if (locked) {
        QCOMPARE(GenerationFixture::readText(window.path).toUtf8(), earlier);
        // No temporary or leftover file appears beside the script.
        QCOMPARE(QDir(locked->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"delete.sql"_s});
    } else if (permissions) {
        QCOMPARE(GenerationFixture::readText(window.path).toUtf8(), earlier);
        QCOMPARE(QFile::permissions(window.path), permissions);
        // Hidden files are listed too, so a leftover named after the script would show.
        QCOMPARE(QDir(f.folder()).entryList({u"delete.sql*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"delete.sql"_s});
    } else {
        // The folder standing at the path is left as it was.
        QVERIFY(folder->isIntact());
    }
}

void tst_DeleteRun::aScenarioWithoutRulesSaysSo()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetDBMS = u"Oracle"_s;
    HeadlessRunWindow window;
    window.path = QDir(f.folder()).filePath(u"empty.sql"_s);
    // Refused before anything is asked or written: the script would say nothing.
    QVERIFY(!modDeleteData::fGenerateDeleteSQL(window.path, window));
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, NoTables);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Information);
    // Not even an empty file is created.
    QVERIFY(!QFile::exists(window.path));
}

void tst_DeleteRun::aFormatWithoutDeleteStatementsStopsTheRun()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetDBMS = u"Text File - Delimited"_s;
    addDeleteRule(1, 1, f.addTable(u"ORDERS"_s), {});
    HeadlessRunWindow window;
    window.path = QDir(f.folder()).filePath(u"refused.sql"_s);
    QVERIFY(!modDeleteData::fGenerateDeleteSQL(window.path, window));
    // Delimited text has no delete statement, so a critical box names fDeleteSQL and the format.
    QCOMPARE(f.ui().lastMessage().text, u"Function 'fDeleteSQL' Text File - Delimited not fully supported"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    // Refused before the first rule, so no progress is reported.
    QCOMPARE(window.progressCalls, 0L);
    // The file is closed: what was written is there.
    QCOMPARE(GenerationFixture::readText(window.path).count(u'\n'), 2);
}

void tst_DeleteRun::aTableNameAScriptCannotHoldStopsTheScript()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    modKestrova::gTargetDBMS = u"Oracle"_s;
    // A table name holding line breaks and Oracle's / terminator would split the script into
    // further statements.
    addDeleteRule(1, 1, f.addTable(u"ORDERS\n/\nDROP TABLE CANARY"_s), {});
    HeadlessRunWindow window;
    window.path = QDir(f.folder()).filePath(u"delete.sql"_s);
    // The run throws GenerationError rather than returning false, and the file never holds the
    // second statement.
    QVERIFY_THROWS_EXCEPTION(GenerationError, modDeleteData::fGenerateDeleteSQL(window.path, window));
    QVERIFY(!GenerationFixture::readText(window.path).contains(u"DROP"_s));
}

void tst_DeleteRun::databaseOutputStopsAtTheFirstFailure()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetDBMS = u"Jet"_s;
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    // An empty target file under the Jet format; gDataAccess D pairs with gDAODatabase here, as A
    // pairs with gADOConnection in the live tests.
    modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
    modKestrova::gDataAccess = u"D"_s;
    db::Database &target = *modKestrova::gDAODatabase;
    target.execute(u"create table A (ID integer)"_s);
    target.execute(u"create table B (ID integer)"_s);
    target.execute(u"insert into A values (1), (2)"_s);
    target.execute(u"insert into B values (1), (2)"_s);
    addDeleteRule(1, 1, f.addTable(u"A"_s), u"where ID = 1"_s);
    addDeleteRule(2, 2, f.addTable(u"B"_s), {});
    // ABSENT has no table in the target, so the third statement fails.
    addDeleteRule(3, 3, f.addTable(u"ABSENT"_s), {});
    HeadlessRunWindow window;
    window.textFile = false;
    // No path is given: with textFile false the statements go to the database.
    QVERIFY(!modDeleteData::fGenerateDeleteSQL({}, window));
    QVERIFY2(f.ui().lastMessage().text.startsWith(u"Error no: "_s), qPrintable(f.ui().lastMessage().text));
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    // What ran before the failure stays: A keeps only ID 2, B is empty, and progress was reported
    // twice, once for each statement that ran.
    QCOMPARE(target.scalar(u"select count(*) from A"_s).toInt(), 1);
    QCOMPARE(target.scalar(u"select count(*) from B"_s).toInt(), 0);
    QCOMPARE(window.progressCalls, 2L);
}

void tst_DeleteRun::theWindowAsksBeforeDeletingFromTheDatabase()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    // gTSOType D makes the window run the delete scenario.
    modKestrova::gTSOType = u"D"_s;
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetState = u"C"_s;
    modKestrova::gDAODatabase->execute(u"create table A (ID integer)"_s);
    modKestrova::gDAODatabase->execute(u"insert into A values (1), (2)"_s);
    addDeleteRule(1, 1, f.addTable(u"A"_s), {});

    frmGenerateData form;
    form.show();
    form.findChild<QComboBox *>(u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    form.findChild<QRadioButton *>(u"optDatabase"_s)->setChecked(true);
    auto *generate = form.findChild<QPushButton *>(u"cmdGenerateData"_s);

    // Answered No, the question is the last box and both rows stay.
    f.ui().answer(MsgAnswer::No);
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(f.ui().lastMessage().text, u"Do you really want to permanently delete data from the target database?"_s);
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"select count(*) from A"_s).toInt(), 2);

    // Answered Yes, the delete runs and the table empties.
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"select count(*) from A"_s).toInt(), 0);

    // A failing statement is reported by the window too.
    modKestrova::gDAODatabase->execute(u"drop table A"_s);
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(generate, Qt::LeftButton);
    // Dropping the table makes the next delete fail, and the window reports it in a critical box.
    QCOMPARE(f.ui().lastMessage().text, u"Cannot continue deleting data"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
}

void tst_DeleteRun::aRunThatCannotStartSaysSoBeforeAnyQuestion_data()
{
    // The refusal column picks the cause: none adds no delete rule, while held adds one but holds
    // the scenario's lock. Each cause is tried from the database and into an existing script. Each
    // must show one box that starts with the given text, and the given status line.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("toDatabase");
    QTest::addColumn<QString>("message"); // the start of the one box shown
    QTest::addColumn<QString>("status");
    const QString noTables = u"Not run: no tables were selected in this scenario for delete SQL generation"_s;
    const QString held = u"Not run: another run of the scenario is under way"_s;
    const QString another = u"Another run of the Test Scenario 'Run' is under way."_s;
    QTest::newRow("no tables, from the database") << u"none"_s << true << NoTables << noTables;
    QTest::newRow("no tables, into a script that exists") << u"none"_s << false << NoTables << noTables;
    QTest::newRow("another run holds the scenario, from the database") << u"held"_s << true << another << held;
    QTest::newRow("another run holds the scenario, into a script that exists") << u"held"_s << false << another << held;
}

void tst_DeleteRun::aRunThatCannotStartSaysSoBeforeAnyQuestion()
{
    QFETCH(QString, refusal);
    QFETCH(bool, toDatabase);
    QFETCH(QString, message);
    QFETCH(QString, status);
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTSOType = u"D"_s;
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetState = u"C"_s;
    modKestrova::gDAODatabase->execute(u"create table A (ID integer)"_s);
    modKestrova::gDAODatabase->execute(u"insert into A values (1), (2)"_s);
    const long table = f.addTable(u"A"_s);
    // Only the held rows get a rule, so their refusal cannot be the no-tables one.
    if (refusal != u"none"_s) {
        addDeleteRule(1, 1, table, {});
    }
    // Held as a run of another window holds it.
    std::unique_ptr<HeldLock> otherRun;
    if (refusal == u"held"_s) {
        // Takes TestData.lock in the scenario folder before the window starts.
        otherRun = std::make_unique<HeldLock>(QDir(modKestrova::gTSODirectory).filePath(u"TestData.lock"_s));
        QCOMPARE(otherRun->state(), HeldLock::State::Held);
    }
    const QString path = QDir(f.folder()).filePath(u"delete.sql"_s);
    // An earlier script is placed at the path; a run that went ahead into the file would replace
    // it.
    const QByteArray earlier = "an earlier run's statements\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }

    // Records any file the window opens; the record must stay empty.
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    form.findChild<QRadioButton *>(toDatabase ? u"optDatabase"_s : u"optTextFile"_s)->setChecked(true);
    form.findChild<QComboBox *>(u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    form.findChild<QLineEdit *>(u"txtTextFile"_s)->setText(path);
    // Yes to any question: an answer that counted would delete the rows or replace the file.
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(form.findChild<QPushButton *>(u"cmdGenerateData"_s), Qt::LeftButton);
    QStringList shown;
    for (const ScriptedUi::Message &box : std::as_const(f.ui().messages)) {
        shown << box.text;
    }
    // One box only: the refusal itself, with no confirming question before it.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.constFirst().startsWith(message), qPrintable(shown.join(u'\n')));
    QCOMPARE(form.statusText(), status);
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"select count(*) from A"_s).toInt(), 2);
    QCOMPARE(GenerationFixture::readText(path).toUtf8(), earlier);
    QVERIFY(opener.recorder->opened.isEmpty());
}

void tst_DeleteRun::theWindowTellsAScriptThatCannotBeCreated()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTSOType = u"D"_s;
    addDeleteRule(1, 1, f.addTable(u"ORDERS"_s), {});
    const QString path = QDir(f.folder()).filePath(u"delete.sql"_s);
    NotAFile folder(u"folder"_s, path);
    QVERIFY(folder.isValid());

    OpenerScope opener;
    frmGenerateData form;
    form.show();
    form.findChild<QRadioButton *>(u"optTextFile"_s)->setChecked(true);
    form.findChild<QComboBox *>(u"cboDatabase"_s)->setCurrentText(u"Oracle"_s);
    form.findChild<QLineEdit *>(u"txtTextFile"_s)->setText(path);
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(form.findChild<QPushButton *>(u"cmdGenerateData"_s), Qt::LeftButton);
    QStringList texts;
    for (const ScriptedUi::Message &message : f.ui().messages) {
        texts << message.text;
    }
    QVERIFY2(texts.contains(u"Error occurred trying to create the Output Text File.\r\rError: 75 Path/File access "
                            "error ('"_s +
                            path + u"' is a folder, not a file.)"_s),
             qPrintable(texts.join(u" | "_s)));
    QVERIFY2(!texts.join(u" "_s).contains(u"Unexpected error"_s), qPrintable(texts.join(u" | "_s)));
    QVERIFY(folder.isIntact());
}

void tst_DeleteRun::aRunStoppedByAForeignKeySaysWhatStaysDeleted_data()
{
    // One embedded row, and one row per live server; the embedded row's server value is never
    // read, as live is false.
    QTest::addColumn<bool>("live");
    QTest::addColumn<LiveServerKind>("server");
    QTest::newRow("embedded target") << false << LiveServerKind::PostgreSQL;
    for (const LiveServerKind server : liveServerKinds()) {
        QTest::newRow(qPrintable(liveServer(server).name)) << true << server;
    }
}

void tst_DeleteRun::aRunStoppedByAForeignKeySaysWhatStaysDeleted()
{
    QFETCH(bool, live);
    QFETCH(LiveServerKind, server);
    if (live) {
        KESTROVA_REQUIRE_SERVER(server);
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTSOType = u"D"_s;
    modKestrova::gTargetState = u"C"_s;
    // Live rows work in their own schema, whose name qualifies the tables; the embedded row uses
    // bare names.
    const QString owner = live ? u"stage58del"_s : QString();
    // The window reads the owner mode from the options.
    GenerationFixture::setOption(u"Code DataBase Owner"_s, live ? u"Y"_s : u"N"_s);
    std::optional<LiveSchema> schema;
    db::Database *target = nullptr;
    if (live) {
        schema.emplace(server, owner);
        modKestrova::gADOConnection = schema->connect();
        modKestrova::gDataAccess = u"A"_s;
        target = &schema->db();
    } else {
        modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
        // Turns foreign keys on, so the embedded target enforces the references clause on orders.
        modKestrova::gDAODatabase->execute(u"PRAGMA foreign_keys = ON"_s);
        modKestrova::gDataAccess = u"D"_s;
        target = modKestrova::gDAODatabase.get();
    }
    const QString prefix = live ? owner + u'.' : QString();
    target->execute(u"create table "_s + prefix + u"customer (cust_id integer primary key)"_s);
    target->execute(u"create table "_s + prefix +
                    u"orders (order_id integer primary key,"
                    " cust_id integer references "_s +
                    prefix + u"customer (cust_id))"_s);
    target->execute(u"insert into "_s + prefix + u"customer values (1), (2)"_s);
    // Customer 1 has orders 1 and 2, and customer 2 has only order 3.
    target->execute(u"insert into "_s + prefix + u"orders values (1, 1), (2, 1), (3, 2)"_s);
    // The orders of customer 2 go first; the customers then are refused, as customer 1 has orders.
    addDeleteRule(1, 1, f.addTable(u"orders"_s, owner), u"where cust_id = 2"_s);
    addDeleteRule(2, 2, f.addTable(u"customer"_s, owner), {});

    frmGenerateData form;
    form.show();
    form.findChild<QRadioButton *>(u"optDatabase"_s)->setChecked(true);
    // DB2 format for live servers, Jet for the embedded file.
    form.findChild<QComboBox *>(u"cboDatabase"_s)->setCurrentText(live ? u"DB2 Universal Database"_s : u"Jet"_s);
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(form.findChild<QPushButton *>(u"cmdGenerateData"_s), Qt::LeftButton);

    // Each target is sent the table as its catalogue spells it.
    const QString first =
        live ? u"delete from stage58del.orders where cust_id = 2"_s : u"delete from orders where cust_id = 2"_s;
    // The box names the one statement that ran, with a count of 1 for order 3. The counts after it
    // show that only order 3 is gone and no customer.
    QCOMPARE(f.ui().lastMessage().text, u"Cannot continue deleting data\r\rThis statement ran before it, and the "
                                        "rows it deleted stay deleted:\r"_s +
                                            first + u" (1 row deleted)"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    QCOMPARE(target->scalar(u"select count(*) from "_s + prefix + u"orders"_s).toInt(), 2);
    QCOMPARE(target->scalar(u"select count(*) from "_s + prefix + u"customer"_s).toInt(), 2);
    // Released before the schema goes out of scope at the end of the slot.
    modKestrova::gADOConnection.reset();
}

void tst_DeleteRun::aLiveDeleteNamesTheTableAsTheServerReadsIt_data()
{
    // Per live server, a mixed-case name and a reserved word, both of which keep their form only
    // when quoted.
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("table");
    forEachLiveServer([](const auto &row) {
        row("mixed case") << u"MixedCase"_s;
        row("a word the server reserves") << u"offset"_s;
    });
}

void tst_DeleteRun::aLiveDeleteNamesTheTableAsTheServerReadsIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, table);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTSOType = u"D"_s;
    modKestrova::gTargetState = u"C"_s;
    const QString owner = u"names72del"_s;
    GenerationFixture::setOption(u"Code DataBase Owner"_s, u"Y"_s);
    LiveSchema schema(server, owner);
    modKestrova::gADOConnection = schema.connect();
    modKestrova::gDataAccess = u"A"_s;
    // Quoted at creation, so the server keeps the name's case and accepts the reserved word.
    const QString named = schema.table(schema.server().quote(table));
    schema.db().execute(u"create table "_s + named + u" (id integer)"_s);
    schema.db().execute(u"insert into "_s + named + u" values (1), (2)"_s);
    addDeleteRule(1, 1, f.addTable(table, owner), {});

    frmGenerateData form;
    form.show();
    form.findChild<QRadioButton *>(u"optDatabase"_s)->setChecked(true);
    form.findChild<QComboBox *>(u"cboDatabase"_s)->setCurrentText(u"DB2 Universal Database"_s);
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(form.findChild<QPushButton *>(u"cmdGenerateData"_s), Qt::LeftButton);
    // No box may report an error, and the count below shows the delete reached the table.
    for (const auto &shown : f.ui().messages) {
        QVERIFY2(!shown.text.contains(u"Error"_s), qPrintable(shown.text));
    }
    QCOMPARE(schema.db().scalar(u"select count(*) from "_s + named).toInt(), 0);
    modKestrova::gADOConnection.reset();
}

void tst_DeleteRun::liveParentAndChildInsertedThenDeletedChildFirst_data()
{
    // One row per live server.
    addLiveServerRows();
}

void tst_DeleteRun::liveParentAndChildInsertedThenDeletedChildFirst()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f;
    QVERIFY(f.isValid());
    LiveSchema schema(server, u"stage10live"_s);
    // name is unique, so the generated customers need distinct names; the column rule below flags
    // it unique.
    schema.db().execute(u"create table stage10live.customer (cust_id integer primary key, name varchar(20) unique)"_s);
    schema.db().execute(u"create table stage10live.orders (order_id integer primary key,"
                        " cust_id integer not null references stage10live.customer (cust_id))"_s);

    modKestrova::gCodeDatabaseOwner = u"Y"_s;
    const long customer = f.addTable(u"customer"_s, u"stage10live"_s);
    const long custId = f.addColumn(customer, u"cust_id"_s, u"Integer"_s);
    const long name = f.addColumn(customer, u"name"_s, u"Character"_s, 20);
    const long orders = f.addTable(u"orders"_s, u"stage10live"_s);
    f.addColumn(orders, u"order_id"_s, u"Integer"_s);
    const long orderCust = f.addColumn(orders, u"cust_id"_s, u"Integer"_s);
    const long parentRule = f.addTableRule(customer, 11, 15, 5);
    const long childRule = f.addTableRule(orders, 1, 12, 12);
    f.setColumnRule(parentRule, name, u"Flag Column Unique"_s, true);
    // orders.cust_id takes its values from customer.cust_id, with a parent count increment of 3.
    addDependency(childRule, orders, orderCust, parentRule, customer, custId, 3);

    modKestrova::gADOConnection = schema.connect();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    // Generation goes to the database, not to a file.
    QVERIFY(modGenerateData::TestDataGenerateAll(window));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QCOMPARE(schema.db().scalar(u"select count(*) from stage10live.orders"_s).toInt(), 12);
    // All twelve orders arrive, with four distinct customers among them.
    QCOMPARE(schema.db().scalar(u"select count(distinct cust_id) from stage10live.orders"_s).toInt(), 4);

    // The delete scenario: the child first, as its sort order says; the other way round the
    // server would refuse the parent's deletion.
    modKestrova::gTSOType = u"D"_s;
    // The customer rule is added first but has sort order 2, so the orders are deleted before it.
    addDeleteRule(1, 2, customer, {});
    addDeleteRule(2, 1, orders, u"where order_id > 0"_s);
    HeadlessRunWindow deleting;
    deleting.textFile = false;
    // Both tables end empty, which the foreign key allows only in that order.
    QVERIFY(modDeleteData::fGenerateDeleteSQL({}, deleting));
    QCOMPARE(schema.db().scalar(u"select count(*) from stage10live.orders"_s).toInt(), 0);
    QCOMPARE(schema.db().scalar(u"select count(*) from stage10live.customer"_s).toInt(), 0);
    modKestrova::gADOConnection.reset();
}

// QTEST_MAIN starts a GUI application, since the window tests show frmGenerateData; the moc
// include supplies the Q_OBJECT code for the class declared in this file.
QTEST_MAIN(tst_DeleteRun)
#include "tst_deleterun.moc"
