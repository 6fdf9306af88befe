/*
 * Checks that two tables whose keys are each set from the other's rows stop a run with a message,
 * and that the steps the message names lead to a script that a database enforcing both keys loads.
 * Each test builds DEPT and STAFF with a GenerationFixture and then drives the rule editor. A
 * handler queued with f.ui().dialog runs when the next click opens a window, so in every test the
 * handler is queued before that click. The tests set keys in Set Foreign Keys, try the run and see
 * it refused, reset one key and set it to Null, then run again. The first test checks one message
 * word for word; the data-driven test reads the steps out of whatever message appears and counts
 * the rows per table.
 */
#include "../generation/GenerationFixture.h"
#include "Controls.h"
#include "OpenerScope.h"

#include "platform/Database.h"
#include "ruleeditor/frmTTR.h"
#include "shell/modKestrova.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Selects the entry whose text matches exactly, since findText defaults to an exact,
// case-sensitive match. When no entry matches, the failure is recorded with the text. QVERIFY2
// returns only from this helper, so the caller goes on with the list unchanged.
void choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

//! A key of the shown child rule set from a parent rule over the given rows; with `addParent`
//! that rule is generated too.
void setKey(QDialog &diagram, const QString &childRule, const QString &column, const QString &parentStart,
            const QString &parentEnd, const QString &perParent, bool addParent = false)
{
    choose(control<QComboBox>(diagram, u"cboTTR"_s), childRule);
    choose(control<QComboBox>(diagram, u"cboFK"_s), column);
    // Parent rows are given as text, the same way a user types them, and are checked only when
    // Apply is pressed.
    control<QLineEdit>(diagram, u"txtParStart"_s)->setText(parentStart);
    control<QLineEdit>(diagram, u"txtParEnd"_s)->setText(parentEnd);
    // Ticked, Apply also makes a generated rule over the given parent rows. For example, DEPT
    // (1-5)'s HEAD_ID over rows 1-5, when only DEPT is in the scenario, makes STAFF (1-5).
    control<QCheckBox>(diagram, u"chkGenerate"_s)->setChecked(addParent);
    // The children per parent go into both the quantity and the increment, so each parent row
    // takes perParent children before the next one starts. With 2, the ten staff of STAFF (1-10)
    // name the five departments of DEPT rows 1-5.
    control<QLineEdit>(diagram, u"txtQtyGenerate"_s)->setText(perParent);
    control<QLineEdit>(diagram, u"txtIncrement"_s)->setText(perParent);
    // Apply stores the key while the dialog stays open, so one handler can set several keys in a
    // row.
    QTest::mouseClick(control<QPushButton>(diagram, u"cmdApply"_s), Qt::LeftButton);
}

// Looks only at the direct children and compares the text of column 0 exactly. The first match
// wins, and nullptr means none, which every caller checks before using the item.
QTreeWidgetItem *childNamed(QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}

} // namespace

//! A scenario whose set keys name each other's rows, followed from the run's message through the
//! rule editor's windows to a run that writes rows a database enforcing its keys takes.
class tst_KeyCycleWay : public QObject
{
    Q_OBJECT

private slots:
    void theWayOutOfAKeyCycleLetsTheRunStart();
    // QtTest runs the test below once for each row added here, and the test fetches the row's
    // columns with QFETCH.
    void theWayOutOfAKeyCycleKeepsEveryTable_data();
    void theWayOutOfAKeyCycleKeepsEveryTable();

private:
    //! Runs Generate of the rule editor into a Jet script; true when the run wrote it.
    static bool generate(GenerationFixture &f, frmTTR &editor, const QString &path);
    //! Loads the script where both keys are enforced; false when a row is refused.
    static bool load(db::Database &check, const QString &script);
};

// Generate on the editor opens the run window, so the handler is queued first. Inside the handler
// it picks text-file output, the Jet target and the path, starts the run, and reads whether the
// file exists before rejecting the window. When the editor opens no run window, the handler does
// not run and written stays false.
bool tst_KeyCycleWay::generate(GenerationFixture &f, frmTTR &editor, const QString &path)
{
    bool written = false;
    f.ui().dialog([&path, &written](QDialog &run) {
        control<QRadioButton>(run, u"optTextFile"_s)->setChecked(true);
        control<QComboBox>(run, u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
        control<QLineEdit>(run, u"txtTextFile"_s)->setText(path);
        QTest::mouseClick(control<QPushButton>(run, u"cmdGenerateData"_s), Qt::LeftButton);
        // Checked while the window is still open; nothing else reports whether the run wrote the
        // script.
        written = QFile::exists(path);
        // Rejected closes the run window; the script, if written, stays on disk.
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(control<QPushButton>(editor, u"cmdGenerate"_s), Qt::LeftButton);
    return written;
}

void tst_KeyCycleWay::theWayOutOfAKeyCycleLetsTheRunStart()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    OpenerScope opener;
    // Each department has a head among its staff, who belong to a department; a head may be
    // missing, a member's department may not.
    const long dept = f.addTable(u"DEPT"_s);
    f.addColumn(dept, u"ID"_s, u"Integer"_s, 0, 5);
    const long head = f.addColumn(dept, u"HEAD_ID"_s, u"Integer"_s, 0, 5);
    const long staff = f.addTable(u"STAFF"_s);
    f.addColumn(staff, u"ID"_s, u"Integer"_s, 0, 5);
    const long member = f.addColumn(staff, u"DEPT_ID"_s, u"Integer"_s, 0, 5);
    // Turns a column into a foreign key to the parent table's column with Id 1, the ID added
    // first, and writes optional to [Flag Optional].
    const auto foreignKey = [&f](long table, long column, long parentTable, bool optional) {
        f.execute(u"UPDATE [Column] SET [Role] = 'Foreign Key', [FK COL TAB Id] = ?, [FK COL Id] = 1, "
                  "[Flag Optional] = ? WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                  {qlonglong(parentTable), optional, qlonglong(table), qlonglong(column)});
    };
    // HEAD_ID may be empty but DEPT_ID may not, so the only way out that the expected message
    // names is to leave HEAD_ID empty.
    foreignKey(dept, head, staff, true);
    foreignKey(staff, member, dept, false);
    // Rules over rows 1-5 and 1-10, which the editor labels DEPT (1-5) and STAFF (1-10).
    f.addTableRule(dept, 1, 5, 5);
    f.addTableRule(staff, 1, 10, 10);
    // Puts both tables into scenario 1 of database 1.
    f.execute(u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) "
              "VALUES (1, 1, ?), (1, 1, ?)"_s,
              {qlonglong(dept), qlonglong(staff)});
    // Expected word for word, with \r\r between the finding and the steps. The refused run shows
    // the same text again.
    const QString cycle = u"The tables DEPT and STAFF refer to each other through keys that are all set, so the "
                          "first of their rows would name a row that is not written yet.\r\rLeave the key HEAD_ID of "
                          "DEPT empty: in Set Foreign Keys..., choose DEPT (1-5) and HEAD_ID and press Reset this FK; "
                          "then in Edit Scenario..., select HEAD_ID under DEPT (1-5), choose Null and press Apply."_s;

    frmTTR editor;
    editor.show();
    // Set Foreign Keys on both: two staff to a department, a head to each department.
    f.ui().dialog([](QDialog &diagram) {
        // Ten staff, two per department over DEPT rows 1-5, which exactly fills STAFF (1-10).
        setKey(diagram, u"STAFF (1-10)"_s, u"DEPT_ID"_s, u"1"_s, u"5"_s, u"2"_s);
        // Heads taken from STAFF rows 1-5 close the cycle: each table's key now names rows the
        // other table writes.
        setKey(diagram, u"DEPT (1-5)"_s, u"HEAD_ID"_s, u"1"_s, u"5"_s, u"1"_s);
        // Each Apply has already stored its key, so rejecting the dialog loses nothing.
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(control<QPushButton>(editor, u"cmdDiagram"_s), Qt::LeftButton);
    QCOMPARE(f.ui().lastMessage().text, cycle);

    const QString script = QDir(f.folder()).filePath(u"staff.sql"_s);
    // Cleared so that the message compared next is the one from the refused run, not the one left
    // over from the dialog.
    f.ui().clearRecord();
    QVERIFY(!generate(f, editor, script));
    QCOMPARE(f.ui().lastMessage().text, cycle);

    // While the key is set from its parent, the rule editor offers nothing else for it.
    auto *rules = control<QTreeWidget>(editor, u"TListTTR"_s);
    // Finds the HEAD_ID column under DEPT (1-5) below the tree's first top-level item and makes it
    // current. Returns false when either item is missing.
    const auto selectHead = [rules] {
        QTreeWidgetItem *rule = childNamed(rules->topLevelItem(0), u"DEPT (1-5)"_s);
        QTreeWidgetItem *column = rule != nullptr ? childNamed(rule, u"HEAD_ID"_s) : nullptr;
        if (column != nullptr) {
            rules->setCurrentItem(column);
        }
        return column != nullptr;
    };
    QVERIFY(selectHead());
    auto *null = control<QRadioButton>(editor, u"optNull"_s);
    QVERIFY(!null->isEnabled());

    // The way out, as the message tells it.
    f.ui().clearRecord();
    f.ui().dialog([&f](QDialog &diagram) {
        choose(control<QComboBox>(diagram, u"cboTTR"_s), u"DEPT (1-5)"_s);
        choose(control<QComboBox>(diagram, u"cboFK"_s), u"HEAD_ID"_s);
        // Queued before the click, for the confirmation that Reset this FK asks.
        f.ui().answer(MsgAnswer::Yes);
        QTest::mouseClick(control<QPushButton>(diagram, u"cmdClearOne"_s), Qt::LeftButton);
        // Returns the result the reset left the dialog with, instead of forcing one.
        return diagram.result();
    });
    QTest::mouseClick(control<QPushButton>(editor, u"cmdDiagram"_s), Qt::LeftButton);
    QCOMPARE(f.ui().lastMessage().text, u"Do you really want to delete all the settings for this Foreign Key?"_s);
    QVERIFY(selectHead());
    // Once the key is no longer set from its parent, Null becomes available for it.
    QVERIFY(null->isEnabled());
    // On its caption: the button is as wide as its frame.
    QTest::mouseClick(null, Qt::LeftButton, {}, QPoint(8, null->height() / 2));
    QVERIFY(null->isChecked());
    // Apply stores Null for HEAD_ID, and applyOK reports that the editor took it.
    QTest::mouseClick(control<QPushButton>(editor, u"cmdApply"_s), Qt::LeftButton);
    QVERIFY(editor.applyOK());

    f.ui().clearRecord();
    const bool written = generate(f, editor, script);
    // Every message from the second run goes into the failure text, so a refused run shows why.
    QStringList shown;
    for (const auto &message : f.ui().messages) {
        shown << message.text;
    }
    QVERIFY2(written, qPrintable(shown.join(u'\n')));
    // Loaded where both keys are enforced, every row goes in; departments have no head yet.
    auto check = db::Database::createFile(QDir(f.folder()).filePath(u"staff.db"_s));
    check->execute(u"PRAGMA foreign_keys = ON"_s);
    check->execute(u"create table DEPT (ID integer primary key, HEAD_ID integer references STAFF (ID))"_s);
    // DEPT_ID is not null here, so every staff row must name a department that is already written;
    // HEAD_ID may be null.
    check->execute(u"create table STAFF (ID integer primary key, DEPT_ID integer not null references DEPT (ID))"_s);
    // One transaction for the whole script; the key checks still run statement by statement.
    check->execute(u"begin"_s);
    QString statement;
    // Cuts the script into statements. Lines starting with -- are skipped, a line holding a single
    // space ends a statement, and any other line is added with its newline. A statement without
    // such a line after it is never run.
    for (const QString &line : GenerationFixture::readText(script).split(u'\n')) {
        if (line.startsWith(u"--"_s)) {
            continue;
        }
        if (line == u" "_s) {
            check->execute(statement);
            statement.clear();
        } else {
            statement += line + u'\n';
        }
    }
    check->execute(u"commit"_s);
    // All five departments load without a head, and the ten staff spread over all five, two each.
    QCOMPARE(check->scalar(u"select count(*) from DEPT where HEAD_ID is null"_s).toInt(), 5);
    QCOMPARE(check->scalar(u"select count(distinct DEPT_ID) from STAFF"_s).toInt(), 5);
    QCOMPARE(check->scalar(u"select count(*) from STAFF"_s).toInt(), 10);
}

// Unlike the check in the first test, DEPT_ID takes null here, so rows where both keys are
// optional can load. A failing statement is logged with its text; when the commit fails, the
// logged statement is empty because the last one was already cleared.
bool tst_KeyCycleWay::load(db::Database &check, const QString &script)
{
    check.execute(u"PRAGMA foreign_keys = ON"_s);
    check.execute(u"create table DEPT (ID integer primary key, HEAD_ID integer references STAFF (ID))"_s);
    check.execute(u"create table STAFF (ID integer primary key, DEPT_ID integer references DEPT (ID))"_s);
    check.execute(u"begin"_s);
    QString statement;
    // Any std::exception thrown while reading or running the script ends the load with false.
    try {
        for (const QString &line : GenerationFixture::readText(script).split(u'\n')) {
            if (line.startsWith(u"--"_s)) {
                continue;
            }
            if (line == u" "_s) {
                check.execute(statement);
                statement.clear();
            } else {
                statement += line + u'\n';
            }
        }
        check.execute(u"commit"_s);
    } catch (const std::exception &error) {
        qWarning() << error.what() << statement;
        return false;
    }
    return true;
}

void tst_KeyCycleWay::theWayOutOfAKeyCycleKeepsEveryTable_data()
{
    // The rules the scenario starts with, then the keys as set in Set Foreign Keys, one a line:
    // child rule, key column, parent rows, children per parent and whether Add parent table for
    // data generation is ticked.
    QTest::addColumn<QStringList>("tables");
    // Each key line has six fields split at |. The sixth is add or empty, which is why every line
    // ends with a bar even when nothing is added.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("optional"); // the key columns that take null
    QTest::addColumn<int>("depts");
    QTest::addColumn<int>("staff");
    // kept names the generated rule the message must tell the user to keep. With only DEPT in the
    // scenario, DEPT's add makes STAFF (1-5) over STAFF rows 1-5, and that rule must survive the
    // reset; otherwise kept is empty.
    QTest::addColumn<QString>("kept"); // the generated rule the message tells to keep at the reset

    // Both tables are in the scenario, and this row and the next differ only in which key is set
    // first. The outcome must not change: 5 departments and 10 staff.
    QTest::newRow("keys over the other's rows, staff's first")
        << QStringList{u"DEPT"_s, u"STAFF"_s}
        << QStringList{u"STAFF (1-10)|DEPT_ID|1|5|2|"_s, u"DEPT (1-5)|HEAD_ID|1|5|1|"_s} << QStringList{u"HEAD_ID"_s}
        << 5 << 10 << QString();
    QTest::newRow("keys over the other's rows, department's first")
        << QStringList{u"DEPT"_s, u"STAFF"_s}
        << QStringList{u"DEPT (1-5)|HEAD_ID|1|5|1|"_s, u"STAFF (1-10)|DEPT_ID|1|5|2|"_s} << QStringList{u"HEAD_ID"_s}
        << 5 << 10 << QString();
    // The first key adds the other table's rule; the second closes the cycle over its rows.
    QTest::newRow("the department's key adds the staff rule")
        << QStringList{u"DEPT"_s} << QStringList{u"DEPT (1-5)|HEAD_ID|1|5|1|add"_s, u"STAFF (1-5)|DEPT_ID|1|5|1|"_s}
        << QStringList{u"HEAD_ID"_s} << 5 << 5 << u"STAFF (1-5)"_s;
    // Only STAFF is in the scenario, and its add makes DEPT (1-5). The message names no rule to
    // keep, and STAFF keeps its 10 rows.
    QTest::newRow("the staff's key adds the department rule")
        << QStringList{u"STAFF"_s} << QStringList{u"STAFF (1-10)|DEPT_ID|1|5|2|add"_s, u"DEPT (1-5)|HEAD_ID|1|5|1|"_s}
        << QStringList{u"HEAD_ID"_s} << 5 << 10 << QString();
    // STAFF's key is left empty: its reset takes no rule along.
    QTest::newRow("the department's key adds the staff rule, both keys take null")
        << QStringList{u"DEPT"_s} << QStringList{u"DEPT (1-5)|HEAD_ID|1|5|1|add"_s, u"STAFF (1-5)|DEPT_ID|1|5|1|"_s}
        << QStringList{u"HEAD_ID"_s, u"DEPT_ID"_s} << 5 << 5 << QString();
}

void tst_KeyCycleWay::theWayOutOfAKeyCycleKeepsEveryTable()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, optional);
    QFETCH(int, depts);
    QFETCH(int, staff);
    QFETCH(QString, kept);
    GenerationFixture f;
    QVERIFY(f.isValid());
    OpenerScope opener;
    const long dept = f.addTable(u"DEPT"_s);
    f.addColumn(dept, u"ID"_s, u"Integer"_s, 0, 5);
    const long head = f.addColumn(dept, u"HEAD_ID"_s, u"Integer"_s, 0, 5);
    const long staffTable = f.addTable(u"STAFF"_s);
    f.addColumn(staffTable, u"ID"_s, u"Integer"_s, 0, 5);
    const long member = f.addColumn(staffTable, u"DEPT_ID"_s, u"Integer"_s, 0, 5);
    // Optional comes from the row: a key column takes Null only when its name is listed.
    const auto foreignKey = [&f, &optional](long table, long column, long parentTable, const QString &name) {
        f.execute(u"UPDATE [Column] SET [Role] = 'Foreign Key', [FK COL TAB Id] = ?, [FK COL Id] = 1, "
                  "[Flag Optional] = ? WHERE [FK DBS Id] = 1 AND [FK TAB Id] = ? AND [Id] = ?"_s,
                  {qlonglong(parentTable), optional.contains(name), qlonglong(table), qlonglong(column)});
    };
    foreignKey(dept, head, staffTable, u"HEAD_ID"_s);
    foreignKey(staffTable, member, dept, u"DEPT_ID"_s);
    // Only the listed tables get a rule and a place in scenario 1. Any name other than DEPT stands
    // for STAFF, with rows 1-10.
    for (const QString &table : tables) {
        const long id = table == u"DEPT"_s ? dept : staffTable;
        const long end = table == u"DEPT"_s ? 5 : 10;
        f.addTableRule(id, 1, end, end);
        f.execute(u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) "
                  "VALUES (1, 1, ?)"_s,
                  {qlonglong(id)});
    }

    frmTTR editor;
    editor.show();
    f.ui().dialog([&keys](QDialog &diagram) {
        for (const QString &line : keys) {
            const QStringList k = line.split(u'|');
            // k[5] is add or empty; the trailing | on each key line is what makes that sixth field
            // exist.
            setKey(diagram, k[0], k[1], k[2], k[3], k[4], k[5] == u"add"_s);
        }
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(control<QPushButton>(editor, u"cmdDiagram"_s), Qt::LeftButton);
    const QString script = QDir(f.folder()).filePath(u"staff.sql"_s);
    f.ui().clearRecord();
    // The run is refused, and its message, whatever its wording, must tell of the cycle.
    QVERIFY(!generate(f, editor, script));
    const QString cycle = f.ui().lastMessage().text;
    QVERIFY2(cycle.contains(u"refer to each other"_s), qPrintable(cycle));

    // The steps as the message names them, and nothing else.
    static const QRegularExpression reset(
        u"in Set Foreign Keys\\.\\.\\., choose (.+?) and (\\w+)(?: and|,) press Reset this FK(?: and answer No to keep "
        "the table rule of (.+?);)?"_s);
    // Captures the key column and the label of the rule that the editor's tree lists it under.
    static const QRegularExpression null(
        u"in Edit Scenario\\.\\.\\., select (\\w+) under (.+?), choose Null and press Apply\\."_s);
    // The reset pattern captures the rule label (lazily, up to the first " and "), the key column,
    // and, when the message asks to keep a table rule, that rule's label. Both "and press Reset
    // this FK" and ", press Reset this FK and answer No…" match.
    const QRegularExpressionMatch resetStep = reset.match(cycle);
    const QRegularExpressionMatch nullStep = null.match(cycle);
    QVERIFY2(resetStep.hasMatch() && nullStep.hasMatch(), qPrintable(cycle));
    // An unmatched third group gives an empty string, which equals an empty kept.
    QCOMPARE(resetStep.captured(3), kept);
    const bool keepRule = !kept.isEmpty();
    // Answers every box during the reset. The question about the parent rule selected for data
    // generation gets No when the row keeps a rule and Yes otherwise. Every other box, the
    // confirmation included, gets Yes.
    f.ui().observer = [keepRule](const ScriptedUi::Message &box) -> std::optional<MsgAnswer> {
        if (box.text.contains(u"selected for data generation"_s)) {
            return keepRule ? MsgAnswer::No : MsgAnswer::Yes;
        }
        return MsgAnswer::Yes;
    };
    f.ui().dialog([&resetStep](QDialog &diagram) {
        choose(control<QComboBox>(diagram, u"cboTTR"_s), resetStep.captured(1));
        choose(control<QComboBox>(diagram, u"cboFK"_s), resetStep.captured(2));
        QTest::mouseClick(control<QPushButton>(diagram, u"cmdClearOne"_s), Qt::LeftButton);
        return diagram.result();
    });
    QTest::mouseClick(control<QPushButton>(editor, u"cmdDiagram"_s), Qt::LeftButton);
    // Cleared so that later boxes are no longer answered this way.
    f.ui().observer = nullptr;
    auto *rules = control<QTreeWidget>(editor, u"TListTTR"_s);
    // Follows the Null step: first the rule the message names, under the tree's first top-level
    // item, then its key column.
    QTreeWidgetItem *rule = childNamed(rules->topLevelItem(0), nullStep.captured(2));
    QVERIFY2(rule != nullptr, qPrintable(nullStep.captured(2)));
    QTreeWidgetItem *column = childNamed(rule, nullStep.captured(1));
    QVERIFY(column != nullptr);
    rules->setCurrentItem(column);
    auto *nullOption = control<QRadioButton>(editor, u"optNull"_s);
    QVERIFY(nullOption->isEnabled());
    // Clicked near the left end of the caption rather than at the middle, as in the first test.
    QTest::mouseClick(nullOption, Qt::LeftButton, {}, QPoint(8, nullOption->height() / 2));
    QTest::mouseClick(control<QPushButton>(editor, u"cmdApply"_s), Qt::LeftButton);
    QVERIFY(editor.applyOK());

    f.ui().clearRecord();
    const bool written = generate(f, editor, script);
    QStringList shown;
    for (const auto &message : f.ui().messages) {
        shown << message.text;
    }
    QVERIFY2(written, qPrintable(shown.join(u'\n')));
    auto check = db::Database::createFile(QDir(f.folder()).filePath(u"staff.db"_s));
    // Both keys take null in this check, so load fails only when a row names a row that is not
    // there yet.
    QVERIFY(load(*check, script));
    // Both tables come out at the row's counts, so the reset left every table its rule.
    QCOMPARE(check->scalar(u"select count(*) from DEPT"_s).toInt(), depts);
    QCOMPARE(check->scalar(u"select count(*) from STAFF"_s).toInt(), staff);
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test,
// with each _data slot feeding the test of the same name.
QTEST_MAIN(tst_KeyCycleWay)
#include "tst_keycycleway.moc"
