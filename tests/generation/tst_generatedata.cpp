/*
 * Drives the data-generation window through Qt Test. Most slots build a scenario in a
 * GenerationFixture, open a frmGenerateData, and set its radio buttons, format combo and file
 * path, each found by its object name. They then click Generate and compare the status panel,
 * progress bar, row counter, message boxes and files left behind. Globals in modKestrova (scenario
 * type, target state, open target database, definition source) shape what the window shows, so
 * tests set them before the window is built and release the target database once a run is over.
 * The fixture's scripted UI answers boxes and dialogs in advance and records what they showed, so
 * a test can read the window at the moment a box is up.
 */
#include "Controls.h"
#include "NotAFile.h"
#include "OpenerScope.h"
#include "ReadOnlyFolder.h"
#include "TinyDisk.h"
#include "ValueSourceFixture.h"
#include "WholeStatus.h"

#include "generation/frmGenerateData.h"
#include "platform/Database.h"
#include "platform/MessageDialog.h"
#include "platform/Process.h"
#include "platform/RegularFile.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Collects the text of every combo item in index order, so a test can compare the whole list,
// order included; an empty combo gives an empty list.
QStringList comboItems(QComboBox *combo)
{
    QStringList items;
    // Walks indexes 0 to count-1, which also keeps duplicate entries, so a duplicated format would
    // show up in the comparison.
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

//! What panel 1 of the window's status bar says.
QString status(QWidget &form)
{
    return control<QLabel>(form, u"sbrPanel1"_s)->text();
}

//! What the window shows of a run: its status, its bar and its rows of data.
QString figures(QWidget &form)
{
    // Joins status, bar value and counter with " | " and a percent sign: a finished four-row run
    // reads "4 rows written to /x/out.sql | 100 % | 4", the form the rows of
    // eachActionAfterARunSaysWhatItDid_data spell out.
    return status(form) + u" | "_s + QString::number(control<QProgressBar>(form, u"ProgressBar1"_s)->value()) +
           u" % | "_s + control<QLabel>(form, u"lblQtyNumber"_s)->text();
}

} // namespace

// Each private slot is one test. Qt Test runs a slot named X_data first and then runs X once per
// row it adds, with QFETCH reading that row's columns by name and type.
class tst_GenerateData : public QObject
{
    Q_OBJECT

private slots:
    void loadShowsTheScenarioAndTheDefaultFile();
    void theConnectionTypeFixesTheFormatForADatabaseRun();
    void theOptionsFormatIsPreselected_data();
    void theOptionsFormatIsPreselected();
    void theDefaultFileFollowsTheFormat();
    void enableDisable_data();
    void enableDisable();
    void exportFileDefinitionsMakeADelimitedFile();
    void progressReachesOneHundredExactlyAtTheEnd_data();
    void progressReachesOneHundredExactlyAtTheEnd();
    void aFileRunHandsTheFileToTheEditor();
    void theWindowSaysHowTheRunEnded_data();
    void theWindowSaysHowTheRunEnded();
    void eachActionAfterARunSaysWhatItDid_data();
    void eachActionAfterARunSaysWhatItDid();
    void aLongStatusIsShownWhole();
    void aStatusOfManySentencesIsReadWholeOnTheScreen();
    void aRunThatCannotStartSaysSoBeforeAskingAboutTheFile_data();
    void aRunThatCannotStartSaysSoBeforeAskingAboutTheFile();
    void aFileThatNoApplicationOpensIsNamed();
    void theWindowAnswersItsEventsDuringARunAndTakesNoSecondCommand();
    void aCompanionTestDefinitionRunHandsItsFileToTheLoader();
    void theLoaderLoadsExactlyWhatTheRunWrote_data();
    void theLoaderLoadsExactlyWhatTheRunWrote();
    void aDatabaseRunNeedsAConnectedTarget();
    void anErrorShowsTheQuestionBoxAndShowSqlShowsTheStatement();
    void aFullDiskShowsItsReason_data();
    void aFullDiskShowsItsReason();
    void aFullProgramFolderNamesTheFileThatCouldNotGrow_data();
    void aFullProgramFolderNamesTheFileThatCouldNotGrow();
    void aFileThatCannotBeCreatedIsNamedWithItsReason_data();
    void aFileThatCannotBeCreatedIsNamedWithItsReason();
    void browseForAFile();
    void closingForgetsTheCurrentTableRule();
    void generateSqlCommandShowsTheWindow();
};

// Loads the window with an Oracle target option, then checks the scenario fields, the comment, the
// default file built from the SQL folder, and the format list for a database run and for a file
// run.
void tst_GenerateData::loadShowsTheScenarioAndTheDefaultFile()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    // The folder option without a trailing separator still gives a path in that folder.
    f.setOption(u"Dir SQL"_s, u"/data/scripts"_s);
    f.setOption(u"Target DataBase"_s, u"Oracle"_s);
    frmGenerateData form;
    // The expected names are those of the scenario the fixture sets up; the window shows them as
    // loaded.
    QCOMPARE(control<QLineEdit>(form, u"txtDB"_s)->text(), u"GENTEST"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtTSO"_s)->text(), u"Run"_s);
    QCOMPARE(control<QLabel>(form, u"lblComment"_s)->text(),
             u"Generate SQL statements to INSERT data on the target database"_s);
    QCOMPARE(control<QLineEdit>(form, u"txtTextFile"_s)->text(), u"/data/scripts/DataFile1.sql"_s);
    // With a database format in the options, the window opens on a database run.
    QVERIFY(control<QRadioButton>(form, u"optDatabase"_s)->isChecked());
    auto *formats = control<QComboBox>(form, u"cboDatabase"_s);
    // The options' Oracle is the current format, and the delimited entry is left out of the list
    // on a database run.
    QCOMPARE(formats->currentText(), u"Oracle"_s);
    // A delimited file is no statement a database can take.
    QVERIFY(!comboItems(formats).contains(u"Text File - Delimited"_s));
    // Loading also copies the chosen format into the module-wide target global.
    QCOMPARE(modKestrova::gTargetDBMS, u"Oracle"_s);

    // Switching to a file run adds the delimited file as the last entry of the list; the Oracle
    // choice stays selected across the change.
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    QCOMPARE(comboItems(formats),
             (QStringList{u"DB2 Universal Database"_s, u"Jet"_s, u"NonStop SQL"_s, u"NonStop SQL (with define)"_s,
                          u"MS/SQL Server"_s, u"Oracle"_s, u"Sybase"_s, u"Text File - Delimited"_s}));
    QCOMPARE(formats->currentText(), u"Oracle"_s);
}

// A connection of a fixed type overrides the options' format and locks the combo; a connection of
// type Other leaves the combo free.
void tst_GenerateData::theConnectionTypeFixesTheFormatForADatabaseRun()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    f.execute(u"update [Database Connection] set [Type] = 'Sybase'"_s);
    // A database format in the options: the window opens on a database run.
    f.setOption(u"Target DataBase"_s, u"Oracle"_s);
    {
        // This window lives in its own block, so it is destroyed before the connection type
        // changes and the second window loads.
        frmGenerateData form;
        auto *formats = control<QComboBox>(form, u"cboDatabase"_s);
        QCOMPARE(formats->currentText(), u"Sybase"_s);
        QVERIFY(!formats->isEnabled());
    }
    // Type Other names no fixed database, so the second window's combo must be enabled.
    f.execute(u"update [Database Connection] set [Type] = 'Other'"_s);
    frmGenerateData form;
    QVERIFY(control<QComboBox>(form, u"cboDatabase"_s)->isEnabled());
}

// Each row gives the options' format, the scenario type, the connection's type, whether the window
// opens on a file run, the format at load, the format once the user picks a file, and the default
// path.
void tst_GenerateData::theOptionsFormatIsPreselected_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("scenarioType");
    QTest::addColumn<QString>("connectionType");
    QTest::addColumn<bool>("opensOnFile");
    QTest::addColumn<QString>("formatAtLoad");
    QTest::addColumn<QString>("formatForFile");
    QTest::addColumn<QString>("file");
    const QString text = u"Text File - Delimited"_s;
    const QString txt = u"/out/text/DataFile1.txt"_s;
    const QString sql = u"/out/sql/DataFile1.sql"_s;
    // A delimited option opens on a file run even when the connection fixes Sybase; the file path
    // uses the text folder and the .txt extension.
    QTest::newRow("a delimited file") << text << u"I"_s << u"Other"_s << true << text << text << txt;
    QTest::newRow("a delimited file, the connection fixing Sybase")
        << text << u"I"_s << u"Sybase"_s << true << text << text << txt;
    QTest::newRow("Oracle") << u"Oracle"_s << u"I"_s << u"Other"_s << false << u"Oracle"_s << u"Oracle"_s << sql;
    // On a database run the connection's Sybase wins at load, but picking a file run brings back
    // the options' Oracle.
    QTest::newRow("Oracle, the connection fixing Sybase")
        << u"Oracle"_s << u"I"_s << u"Sybase"_s << false << u"Sybase"_s << u"Oracle"_s << sql;
    // A delete scenario does not take the delimited option: it opens on a database run with the
    // first list entry, and the path uses the SQL folder.
    QTest::newRow("a delimited file for a delete scenario")
        << text << u"D"_s << u"Other"_s << false << u"DB2 Universal Database"_s << u"DB2 Universal Database"_s << sql;
    // The same holds for Jet: Sybase at load, then Jet once a file is picked, with the SQL path
    // throughout.
    QTest::newRow("Jet for a delete scenario, the connection fixing Sybase")
        << u"Jet"_s << u"D"_s << u"Sybase"_s << false << u"Sybase"_s << u"Jet"_s << sql;
}

void tst_GenerateData::theOptionsFormatIsPreselected()
{
    QFETCH(QString, option);
    QFETCH(QString, scenarioType);
    QFETCH(QString, connectionType);
    QFETCH(bool, opensOnFile);
    QFETCH(QString, formatAtLoad);
    QFETCH(QString, formatForFile);
    QFETCH(QString, file);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // The options and connection type go in before the window is built, because the expected state
    // at load depends on them.
    f.setOption(u"Target DataBase"_s, option);
    f.setOption(u"Dir SQL"_s, u"/out/sql"_s);
    // The text folder is given with a trailing separator here and the SQL folder without one; both
    // expected paths have exactly one separator before the file name.
    f.setOption(u"Dir Output Text Files"_s, u"/out/text/"_s);
    // The ? is bound to the row's connection type for every connection record.
    f.execute(u"update [Database Connection] set [Type] = ?"_s, {connectionType});
    // The scenario type is a global, so it is set before the form is made.
    modKestrova::gTSOType = scenarioType;
    frmGenerateData form;
    // Shown so the radio button has a real size and can take a mouse click.
    form.show();
    auto *formats = control<QComboBox>(form, u"cboDatabase"_s);
    auto *textFile = control<QRadioButton>(form, u"optTextFile"_s);
    QCOMPARE(textFile->isChecked(), opensOnFile);
    QCOMPARE(formats->currentText(), formatAtLoad);
    QCOMPARE(control<QLineEdit>(form, u"txtTextFile"_s)->text(), file);

    // Choosing a file, as the user does.
    QTest::mouseClick(textFile, Qt::LeftButton, {}, QPoint(4, textFile->height() / 2));
    // The test expects the file format and the path to follow a real click in the same way as the
    // window's load rules.
    QVERIFY(textFile->isChecked());
    QCOMPARE(formats->currentText(), formatForFile);
    QCOMPARE(control<QLineEdit>(form, u"txtTextFile"_s)->text(), file);
}

// The default file follows the format until the user types one: SQL formats point into the SQL
// folder with .sql, the delimited format into the text folder with .txt.
void tst_GenerateData::theDefaultFileFollowsTheFormat()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    f.setOption(u"Target DataBase"_s, u"Oracle"_s);
    f.setOption(u"Dir SQL"_s, u"/out/sql"_s);
    f.setOption(u"Dir Output Text Files"_s, u"/out/text"_s);
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    auto *formats = control<QComboBox>(form, u"cboDatabase"_s);
    auto *path = control<QLineEdit>(form, u"txtTextFile"_s);
    // Checking the file button keeps Oracle, so the path is still the SQL default.
    QCOMPARE(path->text(), u"/out/sql/DataFile1.sql"_s);
    formats->setCurrentText(u"Text File - Delimited"_s);
    // Picking the delimited format moves the default to the text folder; picking Jet moves it
    // back.
    QCOMPARE(path->text(), u"/out/text/DataFile1.txt"_s);
    formats->setCurrentText(u"Jet"_s);
    QCOMPARE(path->text(), u"/out/sql/DataFile1.sql"_s);
    // A file the user chose stays whatever the format.
    path->setText(u"/mine/run.sql"_s);
    formats->setCurrentText(u"Text File - Delimited"_s);
    QCOMPARE(path->text(), u"/mine/run.sql"_s);
}

// Each row lists the controls expected enabled and disabled for a run kind and scenario type, and
// whether the quantity label and its caption show.
void tst_GenerateData::enableDisable_data()
{
    QTest::addColumn<bool>("textFile");
    QTest::addColumn<QString>("scenarioType");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<bool>("quantityShown");
    // An insert to a file enables the path, browse, format and view controls and disables the
    // connection controls.
    QTest::newRow("insert, file") << true << u"I"_s
                                  << QStringList{u"txtTextFile"_s, u"cmdBrowseTextFile"_s, u"cboDatabase"_s,
                                                 u"cmdViewData"_s}
                                  << QStringList{u"cmdBrowseDBConnection"_s, u"picBrowseDBConnection"_s} << true;
    // An insert to a database swaps the two groups: connection controls on, file controls off.
    QTest::newRow("insert, database") << false << u"I"_s
                                      << QStringList{u"cmdBrowseDBConnection"_s, u"picBrowseDBConnection"_s,
                                                     u"cboDatabase"_s, u"cmdViewData"_s}
                                      << QStringList{u"txtTextFile"_s, u"cmdBrowseTextFile"_s} << true;
    // A delete run to a file hides the quantity label and its caption.
    QTest::newRow("delete, file") << true << u"D"_s << QStringList{u"txtTextFile"_s, u"cboDatabase"_s}
                                  << QStringList{u"cmdBrowseDBConnection"_s} << false;
}

void tst_GenerateData::enableDisable()
{
    QFETCH(bool, textFile);
    QFETCH(QString, scenarioType);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(bool, quantityShown);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // The scenario type is set before the form is built, so the window loads for insert or delete.
    modKestrova::gTSOType = scenarioType;
    frmGenerateData form;
    // isVisible needs a shown form: a child of a hidden window never reports visible, so the
    // quantity checks would fail on every row.
    form.show();
    control<QRadioButton>(form, textFile ? u"optTextFile"_s : u"optDatabase"_s)->setChecked(true);
    for (const QString &name : enabled) {
        // QVERIFY2 prints the control name as the failure message, so a failing row says which
        // control was wrong.
        QVERIFY2(control<QWidget>(form, name)->isEnabled(), qPrintable(name));
    }
    for (const QString &name : disabled) {
        QVERIFY2(!control<QWidget>(form, name)->isEnabled(), qPrintable(name));
    }
    QCOMPARE(control<QLabel>(form, u"lblQtyNumber"_s)->isVisible(), quantityShown);
    QCOMPARE(control<QLabel>(form, u"lblQtyCaption"_s)->isVisible(), quantityShown);
}

// With the definition source set to T, the window offers only a delimited file: the database
// option and the format combo are disabled.
void tst_GenerateData::exportFileDefinitionsMakeADelimitedFile()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gDBSSource = u"T"_s;
    frmGenerateData form;
    QCOMPARE(control<QLabel>(form, u"lblComment"_s)->text(),
             u"Generate a delimited text file to load on to a Probewick Test Cases table"_s);
    QVERIFY(control<QRadioButton>(form, u"optTextFile"_s)->isChecked());
    QVERIFY(!control<QRadioButton>(form, u"optDatabase"_s)->isEnabled());
    auto *formats = control<QComboBox>(form, u"cboDatabase"_s);
    QCOMPARE(formats->currentText(), u"Text File - Delimited"_s);
    QVERIFY(!formats->isEnabled());

    // A report-style database record with source R gives another comment. The style is written to
    // the repository before that window loads.
    f.execute(u"update [Database] set [Tallyvane Style] = 'GUI Report'"_s);
    modKestrova::gDBSSource = u"R"_s;
    frmGenerateData report;
    QCOMPARE(control<QLabel>(report, u"lblComment"_s)->text(), u"Generate a delimited text file for a Tallyvane EAB"_s);

    // A definition row that is missing is named.
    modKestrova::gDBSId = 42;
    // Id 42 matches no definition row, so the window reports it in a message box that the scripted
    // UI records.
    frmGenerateData missing;
    QCOMPARE(f.ui().lastMessage().text, u"Cannot open the Database identifier 42"_s);
}

// Each row gives the rows written and the number of bar changes. Three rows move the bar three
// times; at 150 or 250 rows the bar changes once per percent, so both give 100 changes.
void tst_GenerateData::progressReachesOneHundredExactlyAtTheEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("changes");
    QTest::newRow("3 rows") << 3 << 3;
    QTest::newRow("150 rows") << 150 << 100;
    QTest::newRow("250 rows") << 250 << 100;
    // The cycling rule writes fifteen rows and the bar moves fifteen times, though the rule's
    // quantity is twelve.
    QTest::newRow("range cycles beyond the quantity") << 15 << 15;
}

void tst_GenerateData::progressReachesOneHundredExactlyAtTheEnd()
{
    QFETCH(int, rows);
    QFETCH(int, changes);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    // The data tag selects the cycling rule; its rows column of 15 is then the expected total, not
    // the quantity given to the rule.
    if (QTest::currentDataTag() == QLatin1String("range cycles beyond the quantity")) {
        // Range 1 to 5 with a quantity of 12 gives three whole cycles: 15 rows.
        f.addTableRule(table, 1, 5, 12);
    } else {
        // Start 1, end rows, quantity rows: one pass over the range.
        f.addTableRule(table, 1, rows, rows);
    }
    frmGenerateData form;
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    // The output file lives in the fixture's folder.
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(QDir(f.folder()).filePath(u"rows.sql"_s));
    // Set after the window has loaded, since loading writes this global from the combo; this is
    // the format the run uses.
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;

    auto *bar = control<QProgressBar>(form, u"ProgressBar1"_s);
    QList<int> values;
    QList<int> rowsAtChange;
    int rowsWritten = 0;
    // Each change records the new value and the counter shown at that moment, which tells how far
    // the rows had got when the bar moved.
    connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        values << value;
        rowsAtChange << control<QLabel>(form, u"lblQtyNumber"_s)->text().toInt();
    });
    // The run is driven without the Generate button: the form's progress set-up first, then the
    // generation routine, which must return true.
    form.fInitProgressInsertSQL();
    QVERIFY(modGenerateData::TestDataGenerateAll(form));
    rowsWritten = control<QLabel>(form, u"lblQtyNumber"_s)->text().toInt();
    QCOMPARE(rowsWritten, rows);
    QCOMPARE(values.size(), changes);
    QCOMPARE(values.last(), 100);
    // The values must never step back. valueChanged fires only when the value differs, so the
    // count of changes is the count of distinct steps.
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    // The bar came to 100 with the last row, not before.
    QCOMPARE(rowsAtChange.last(), rows - 1);
    // One table was processed, so the table counter reads 1.
    QCOMPARE(control<QLabel>(form, u"lblTABNumber"_s)->text(), u"1"_s);
}

// A delimited run from the button. The file goes to the opener and holds two lines beyond its four
// rows, and the window returns to rest with its bar full.
void tst_GenerateData::aFileRunHandsTheFileToTheEditor()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 4, 4);
    // OpenerScope's recorder lists every file the window hands on to be opened; it is in place
    // before the click.
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Text File - Delimited"_s);
    const QString path = QDir(f.folder()).filePath(u"out.txt"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);

    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QCOMPARE(opener.recorder->opened, QStringList{path});
    // Four rows and two further lines give an expected newline count of 6.
    QCOMPARE(GenerationFixture::readText(path).count(u'\n'), 2 + 4);
    QCOMPARE(control<QLabel>(form, u"lblQtyNumber"_s)->text(), u"4"_s);
    // The window is at rest again, its bar full.
    QCOMPARE(control<QProgressBar>(form, u"ProgressBar1"_s)->value(), 100);
    // The status panel says how many rows went where.
    QCOMPARE(status(form), u"4 rows written to "_s + path);
    QVERIFY(!control<QLabel>(form, u"picGen"_s)->isVisible());
    // The scripted UI's busyDepth is back to zero once the run is over.
    QCOMPARE(f.ui().busyDepth, 0);

    // An existing file is replaced only when the user agrees.
    f.ui().answer(MsgAnswer::No);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    // The second click finds the first run's file and asks. With No, nothing new reaches the
    // opener, so its list keeps one path.
    QCOMPARE(f.ui().lastMessage().text, path + u" already exists. Do you want to replace it?"_s);
    QCOMPARE(opener.recorder->opened.size(), 1);
}

// Each row names an ending that the body builds, the expected status with %1 filled by the file
// path, the bar value, and the counter text; an empty text means the counter is hidden.
void tst_GenerateData::theWindowSaysHowTheRunEnded_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("status"); // %1: the file
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("rows"); // empty: hidden
    // A clean four-row run to a file: full bar, counter 4.
    QTest::newRow("ended well") << u"well"_s << u"4 rows written to %1"_s << 100 << u"4"_s;
    // Its own message refused the run before it began: it did not start.
    QTest::newRow("refused by a check") << u"refused"_s
                                        << u"Not run: the End Range of the rule for table T is below its Start Range"_s
                                        << 0 << u"0"_s;
    // The counter says the rows that the target took, and that stay there: not the row it refused.
    QTest::newRow("failed on the target")
        << u"failed"_s << u"The run stopped before its end: no row was sent to the target database."_s << 0 << u"0"_s;
    // Three rows of T reach the target before ABSENT stops the run; the counter and the status
    // both keep those three.
    QTest::newRow("failed after rows reached the target")
        << u"failed later"_s
        << u"The run stopped before its end: 3 rows were sent to the target database and stay there."_s << 0 << u"3"_s;
    // A rule whose values ran out is named with the rows it wrote; the bar shows the share made.
    QTest::newRow("a rule ended early") << u"ended early"_s
                                        << u"2 rows written to %1; T ended after 2 of 4 rows when its values ran out"_s
                                        << 50 << u"2"_s;
    QTest::newRow("no table rules") << u"no rules"_s
                                    << u"Not run: no tables were selected in this scenario for data generation"_s << 0
                                    << u"0"_s;
    // Delete runs hide the counter, hence the null string in the rows column.
    QTest::newRow("a delete run ended well")
        << u"delete well"_s << u"1 delete statement written to %1"_s << 100 << QString();
    QTest::newRow("a delete run failed on the target")
        << u"delete failed"_s << u"Cannot continue deleting data"_s << 0 << QString();
    // The first delete statement runs and its rows stay deleted; the second fails.
    QTest::newRow("a delete run failed at its second statement")
        << u"delete failed later"_s
        << u"Cannot continue deleting data: 1 delete statement ran before it, and its rows stay deleted."_s << 0
        << QString();
}

void tst_GenerateData::theWindowSaysHowTheRunEnded()
{
    QFETCH(QString, ending);
    QFETCH(QString, status);
    QFETCH(int, bar);
    QFETCH(QString, rows);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // Every ending whose name contains "failed" runs to a database, the delete ones included.
    const bool toDatabase = ending.contains(u"failed"_s);
    if (toDatabase) {
        // A fresh target file with no table ABSENT, so any statement on ABSENT fails there.
        modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
        modKestrova::gDataAccess = u"D"_s;
        modKestrova::gTargetState = u"C"_s;
        // A Yes is queued for the run's question, so the database run goes ahead.
        f.ui().answer(MsgAnswer::Yes);
    }
    // T is made in the target and given a three-row rule, added before ABSENT's rule. The expected
    // three rows in T show that it runs first.
    if (ending == u"failed later"_s) {
        modKestrova::gDAODatabase->execute(u"CREATE TABLE T (ID integer)"_s);
        const long taken = f.addTable(u"T"_s);
        f.addColumn(taken, u"ID"_s, u"Integer"_s);
        f.addTableRule(taken, 1, 3, 3);
    }
    // The target's T gets two rows, and a delete rule of sort order 0 removes them before the rule
    // on ABSENT, sort order 1, fails.
    if (ending == u"delete failed later"_s) {
        modKestrova::gDAODatabase->execute(u"CREATE TABLE T (ID integer)"_s);
        modKestrova::gDAODatabase->execute(u"INSERT INTO T VALUES (1), (2)"_s);
        f.execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id],"
                  " [Where Clause], [Status]) values (2, 0, 1, ?, 1, '', '')"_s,
                  {qlonglong(f.addTable(u"T"_s))});
    }
    // Database endings use ABSENT, which the target lacks; the file endings use T.
    const long table = f.addTable(toDatabase ? u"ABSENT"_s : u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    // Only the early-ending case gets a NAME column; elsewhere name is 0 and goes unused.
    const long name = ending == u"ended early"_s ? f.addColumn(table, u"NAME"_s, u"Character"_s, 20) : 0;
    if (ending == u"no rules"_s) {
        // Nothing to generate: the window says so before it asks about the file, and keeps it.
        f.execute(u"insert into [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) "
                  "values (1, 1, ?)"_s,
                  {qlonglong(table)});
    } else if (ending.startsWith(u"delete"_s)) {
        // The delete type is set before the window is built, along with the delete rule it reads.
        modKestrova::gTSOType = u"D"_s;
        f.execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id],"
                  " [Where Clause], [Status]) values (1, 1, 1, ?, 1, '', '')"_s,
                  {qlonglong(table)});
    } else {
        // A range that ends before it starts is refused before anything is written.
        const long rule = f.addTableRule(table, ending == u"refused"_s ? 5 : 1, 4, 4);
        if (ending == u"ended early"_s) {
            // Category 1 holds two values for a rule of four rows, so NAME runs out after the
            // second row.
            ValueSourceFixture::addCategory(1, {u"Ann"_s, u"Bob"_s});
            // The NAME column of the rule takes its values from category 1.
            ValueSourceFixture::addValueSource(rule, table, name, u"V"_s, {{u"FK CAT Id"_s, 1}});
        }
    }
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, toDatabase ? u"optDatabase"_s : u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    const QString path = QDir(f.folder()).filePath(u"out.sql"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    // Only the no-rules case writes this earlier file, so the test can show it is kept byte for
    // byte.
    const QByteArray earlier = "an earlier run's rows\n";
    if (ending == u"no rules"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    if (ending == u"failed later"_s) {
        // Three rows counted in the target confirm that what was sent stays there after the
        // failure.
        QCOMPARE(modKestrova::gDAODatabase->scalar(u"SELECT COUNT(*) FROM T"_s).toLongLong(), 3);
    }
    if (ending == u"delete failed later"_s) {
        // The statement that ran is named as the file's catalogue spells its table, and its rows
        // stay deleted.
        QCOMPARE(modKestrova::gDAODatabase->scalar(u"SELECT COUNT(*) FROM T"_s).toLongLong(), 0);
        // The box text joins its parts with \r, and the statement is named with the count of rows
        // it deleted.
        QCOMPARE(f.ui().lastMessage().text,
                 u"Cannot continue deleting data\r\rThis statement ran before it, and the rows it deleted stay "
                 "deleted:\rdelete from T (2 rows deleted)"_s);
        QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    }
    // Releases the target database the global held, so the next test starts without it.
    modKestrova::gDAODatabase.reset();
    if (ending == u"no rules"_s) {
        // Exactly one box: the no-tables message, with no question about replacing the file.
        QCOMPARE(f.ui().messages.size(), 1);
        QVERIFY(f.ui().lastMessage().text.startsWith(u"No tables were selected in this scenario"_s));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    }

    // ::status reaches the file's helper, since the fetched variable named status hides it in this
    // scope.
    QCOMPARE(::status(form), status.arg(path));
    QCOMPARE(control<QProgressBar>(form, u"ProgressBar1"_s)->value(), bar);
    auto *counter = control<QLabel>(form, u"lblQtyNumber"_s);
    // The counter shows exactly when the row's rows column is not empty.
    QCOMPARE(counter->isVisible(), !rows.isEmpty());
    if (!rows.isEmpty()) {
        QCOMPARE(counter->text(), rows);
    }
    QVERIFY(!control<QLabel>(form, u"picGen"_s)->isVisible());
    QCOMPARE(f.ui().busyDepth, 0);
}

// whileBoxUp is compared with the figures recorded at the last box or dialog of the second action;
// after is compared with the figures once that action is over, with %1 as the file.
void tst_GenerateData::eachActionAfterARunSaysWhatItDid_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("whileBoxUp"); // the window while the run's own box is up; "" when the run shows none
    QTest::addColumn<QString>("after");      // %1: the file
    // No to replacing the first run's file: the second run does not start, and the figures go back
    // to zero.
    QTest::newRow("No to replace the file")
        << u"keep the file"_s << QString() << u"Not run: %1 already exists and was kept | 0 % | 0"_s;
    // Refused by its mode before any question (even where the run could write it, as root's).
    QTest::newRow("a read-only earlier file")
        << u"read-only file"_s << QString() << u"Not run: %1 already exists and was kept | 0 % | 0"_s;
    // An empty path is refused before anything else.
    QTest::newRow("no file named") << u"no file"_s << QString() << u"Not run: no text file was named | 0 % | 0"_s;
    // A target that is not connected, with no auto-connect, is refused before the run.
    QTest::newRow("a target not connected")
        << u"not connected"_s << QString() << u"Not run: the target database is not connected | 0 % | 0"_s;
    QTest::newRow("a target that cannot be connected")
        << u"cannot connect"_s << QString() << u"Not run: cannot connect to the target database | 0 % | 0"_s;
    QTest::newRow("no table rules left")
        << u"no rules"_s << QString()
        << u"Not run: no tables were selected in this scenario for data generation | 0 % | 0"_s;
    // A deletion answered No is not run.
    QTest::newRow("a deletion not confirmed")
        << u"delete not confirmed"_s << QString() << u"Not run: the deletion was not confirmed | 0 % | 0"_s;
    // A No to a question the run asks before it starts: it did not run, as the actions above.
    QTest::newRow("No to a column that cannot be filled")
        << u"unfillable column"_s << QString()
        << u"Not run: columns take no null, and no value is made for their data type | 0 % | 0"_s;
    // A No to the run's question about keys on unwritten parent rows stops it before it starts.
    QTest::newRow("No to keys on rows the parent's own rule does not write")
        << u"keys on unwritten rows"_s << QString()
        << u"Not run: keys name rows of their parent tables that this run does not write | 0 % | 0"_s;
    // Refused by its own message before it began: nothing was made, so it did not start.
    QTest::newRow("a key its column cannot hold")
        << u"narrow key"_s << QString() << u"Not run: the key CODE of table CODES would repeat | 0 % | 0"_s;
    // The run's box comes while it makes its rows: the window shows that run, not the one before.
    QTest::newRow("a run refused while it makes its rows")
        << u"not unique"_s << u"Creating data in temporary database | 0 % | 0"_s
        << u"The run stopped before its end: %1 was left as it was | 0 % | 0"_s;
    // The first of four rows was made when the target refused it.
    QTest::newRow("a run the target refuses")
        << u"target refuses"_s << u"Generating data | 25 % | 0"_s
        << u"The run stopped before its end: no row was sent to the target database. | 0 % | 0"_s;
    // A plain second run writes the same four rows again.
    QTest::newRow("a second run") << u"again"_s << QString() << u"4 rows written to %1 | 100 % | 4"_s;
}

void tst_GenerateData::eachActionAfterARunSaysWhatItDid()
{
    QFETCH(QString, action);
    QFETCH(QString, whileBoxUp);
    QFETCH(QString, after);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // Only the delete actions use a delete rule; every other action inserts four rows of T.
    const bool deletion = action.startsWith(u"delete"_s);
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Integer"_s);
    if (deletion) {
        modKestrova::gTSOType = u"D"_s;
        f.execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id],"
                  " [Where Clause], [Status]) values (1, 1, 1, ?, 1, '', '')"_s,
                  {qlonglong(table)});
    } else {
        f.addTableRule(table, 1, 4, 4);
    }
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    const QString path = QDir(f.folder()).filePath(u"out.sql"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    auto *generate = control<QPushButton>(form, u"cmdGenerateData"_s);
    // The first run creates the file, so every second run finds an earlier one in place.
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(figures(form),
             (deletion ? u"1 delete statement written to %1 | 100 % | 0"_s : u"4 rows written to %1 | 100 % | 4"_s)
                 .arg(path));

    // The window as each box of the next action finds it.
    QStringList atBoxes;
    // The observer sees each message box and returns no answer, so the queued answers still
    // decide. The dialog handler rejects each dialog. Both record the figures at that moment.
    f.ui().observer = [&](const ScriptedUi::Message &) {
        atBoxes << figures(form);
        return std::optional<MsgAnswer>();
    };
    f.ui().dialog([&](QDialog &) {
        atBoxes << figures(form);
        return int(QDialog::Rejected);
    });
    auto *bar = control<QProgressBar>(form, u"ProgressBar1"_s);
    QList<int> barValues;
    connect(bar, &QProgressBar::valueChanged, bar, [&](int value) { barValues << value; });
    // Sets the target's state and auto-connect globals, then switches the window to a database
    // run.
    const auto toDatabase = [&](const QString &state, bool autoConnect) {
        modKestrova::gTargetState = state;
        modKestrova::gAutoConnect = autoConnect;
        control<QRadioButton>(form, u"optDatabase"_s)->setChecked(true);
    };
    if (action == u"keep the file"_s) {
        f.ui().answer(MsgAnswer::No);
    } else if (action == u"read-only file"_s) {
        // Read-only for everyone. The first run's messages are cleared, so the count below covers
        // only the second run.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        f.ui().messages.clear();
    } else if (action == u"no file"_s) {
        control<QLineEdit>(form, u"txtTextFile"_s)->clear();
    } else if (action == u"not connected"_s) {
        // State D without auto-connect gives the not-connected refusal.
        toDatabase(u"D"_s, false);
    } else if (action == u"cannot connect"_s) {
        // The target's connection names no database: the attempt fails.
        toDatabase(u"D"_s, true);
    } else if (action == u"no rules"_s) {
        // Removes every insert rule, leaving nothing to generate.
        f.execute(u"delete from [TSO Insert Table Rule]"_s);
    } else if (action == u"delete not confirmed"_s) {
        // A connected target, state C, and a No queued for the deletion question.
        toDatabase(u"C"_s, false);
        f.ui().answer(MsgAnswer::No);
    } else if (action == u"not unique"_s) {
        // A unique column of one value has no second row: the run stops while it makes its rows.
        // The value is read from a file, which no count before the run can tell.
        const QString values = QDir(f.folder()).filePath(u"sevens.txt"_s);
        QFile file(values);
        // Fifty lines that each read 7.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray("7\n").repeated(50)) > 0);
        file.close();
        // The value source reads field 1 of each comma-delimited line, without quotes.
        ValueSourceFixture::addValueSource(1, table, id, u"D"_s,
                                           {{u"Name and Path"_s, values},
                                            {u"Delimiter"_s, u","_s},
                                            {u"Delimited Field Number"_s, 1},
                                            {u"Code Input Value In Quotes"_s, u"N"_s}});
        // ID must be unique, with five retries. Every draw gives 7 again, so no second row can be
        // made.
        f.setColumnRule(1, id, u"Flag Column Unique"_s, 1);
        f.setTableRule(1, u"Retry Count Data Unique"_s, 5);
        // Yes to replacing the first run's file, so the run starts and fails later.
        f.ui().answer(MsgAnswer::Yes);
    } else if (action == u"unfillable column"_s) {
        // A Blob that takes no null, which its rule leaves out.
        const long pictures = f.addTable(u"PICTURES"_s);
        const long photo = f.addColumn(pictures, u"PHOTO"_s, u"Blob"_s);
        // PHOTO takes no null and its rule excludes it, so nothing fills it.
        f.setColumnRule(f.addTableRule(pictures, 1, 1, 1), photo, u"Flag Exclude"_s, 1);
        // The run's own question comes before the one about the file, which is then not asked.
        f.ui().answer(MsgAnswer::No);
    } else if (action == u"keys on unwritten rows"_s) {
        // T's key names rows 1 to 4 of P, whose own rule writes rows 101 to 104.
        const long parent = f.addTable(u"P"_s);
        const long parentId = f.addColumn(parent, u"PID"_s, u"Integer"_s);
        // This rule writes P's rows 101 to 104. The second rule does not use generated data and is
        // the one T's key names.
        f.addTableRule(parent, 101, 104, 4);
        const long parentOnly = f.addTableRule(parent, 1, 4, 4);
        f.setTableRule(parentOnly, u"Flag Use Generated Data"_s, 0);
        // T.ID depends on P.PID through the rule that writes nothing, with an increment of 1.
        f.addDependency(1, table, id, parentOnly, parent, parentId, 1);
        // The run's own question comes before the one about the file, which is then not asked.
        f.ui().answer(MsgAnswer::No);
    } else if (action == u"narrow key"_s) {
        // Twenty rows of a key of one character, which holds nine values.
        const long codes = f.addTable(u"CODES"_s);
        const long code = f.addColumn(codes, u"CODE"_s, u"Character"_s, 1);
        // Marks CODE as an identifier, so its twenty values must not repeat in a column one
        // character wide.
        f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                  {qlonglong(codes), qlonglong(code)});
        f.addTableRule(codes, 1, 20, 20);
        // Yes to the file, so the refusal comes from the run's own check.
        f.ui().answer(MsgAnswer::Yes);
    } else if (action == u"target refuses"_s) {
        // The target has no table T.
        modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
        modKestrova::gDataAccess = u"D"_s;
        toDatabase(u"C"_s, false);
    } else {
        // The plain second run: Yes to replacing the file.
        f.ui().answer(MsgAnswer::Yes);
    }
    QTest::mouseClick(generate, Qt::LeftButton);
    // The observer captures locals by reference, so it is cleared right after the click, before
    // they go out of scope.
    f.ui().observer = nullptr;
    modKestrova::gDAODatabase.reset();

    QCOMPARE(figures(form), after.arg(path));
    if (action == u"read-only file"_s) {
        QCOMPARE(f.ui().messages.size(), 1);
        QCOMPARE(f.ui().lastMessage().text, u"Existing file "_s + path + u" is not writable"_s);
        QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
        // The User bits depend on the account running the test, so only the Owner, Group and Other
        // bits are compared, and they must still be read-only.
        QCOMPARE(QFileInfo(path).permissions() &
                     ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    if (after.startsWith(u"Not run: "_s)) {
        // A run that never started leaves the table counter at 0.
        QCOMPARE(control<QLabel>(form, u"lblTABNumber"_s)->text(), u"0"_s);
    }
    if (!whileBoxUp.isEmpty()) {
        QVERIFY(!atBoxes.isEmpty());
        // The last box seen shows the second run's own figures, not the finished first run's.
        QCOMPARE(atBoxes.constLast(), whileBoxUp);
    }
    if (action == u"again"_s) {
        // The bar went from empty to full with the run, not from the last run's 100 %.
        QVERIFY(barValues.size() > 2);
        // The first change is to 0, so the bar was emptied before the run counted up again.
        QCOMPARE(barValues.constFirst(), 0);
        // From the second value on, the bar only rises.
        QVERIFY(std::is_sorted(barValues.cbegin() + 1, barValues.cend()));
    }
}

// A status naming a long path wraps inside the window without widening it, and every line stays
// within the window.
void tst_GenerateData::aLongStatusIsShownWhole()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 4, 4);
    // A file deep in folders of long names: the status names it whole.
    QString folder = f.folder();
    // Four nested folders with long names make a path far wider than the window.
    for (int level = 0; level < 4; ++level) {
        folder += u"/a folder with a long name to show the whole path, level "_s + QString::number(level);
    }
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/out.sql"_s;
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    // Waits for the window to be exposed, so the width taken is the laid-out one.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int width = form.width();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QCOMPARE(status(form), u"4 rows written to "_s + path);

    // The text wraps within the window, which keeps its width, and every line of it shows.
    auto *panel = control<QLabel>(form, u"sbrPanel1"_s);
    // QTRY_VERIFY polls while the layout settles, until the panel is as tall as its wrapped text
    // needs at its width.
    QTRY_VERIFY(panel->height() >= panel->heightForWidth(panel->width()));
    QVERIFY(panel->wordWrap());
    QCOMPARE(form.width(), width);
    // The panel's bottom-right corner, mapped into the form, lies inside the form's width and
    // height.
    QVERIFY(panel->mapTo(&form, QPoint(panel->width(), panel->height())).x() <= form.width());
    QVERIFY(panel->mapTo(&form, QPoint(panel->width(), panel->height())).y() <= form.height());
    QVERIFY(panel->isVisible());
}

// A long run keeps answering events, and every user command given during it is refused: a second
// Generate, Escape, Close and a close request.
void tst_GenerateData::theWindowAnswersItsEventsDuringARunAndTakesNoSecondCommand()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    // Enough rows for the run to last well beyond the window's event interval.
    const long rows = 300000;
    f.addTableRule(table, 1, rows, rows);
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"DB2 Universal Database"_s);
    const QString path = QDir(f.folder()).filePath(u"rows.sql"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    auto *generate = control<QPushButton>(form, u"cmdGenerateData"_s);
    // The spy counts clicked emissions, which must stay at the test's own single click.
    QSignalSpy clicks(generate, &QPushButton::clicked);

    // A timer of the window's thread fires whenever the run answers its events (from its first
    // row on, so however fast the machine); what a user does then is refused.
    int ticksDuringRun = 0;
    QTimer timer;
    // Interval 0 fires whenever the event loop runs, which during a run happens only when the run
    // processes events.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, &form, [&] {
        // picGen shows only while a run is under way; ticks outside a run are ignored.
        if (!control<QLabel>(form, u"picGen"_s)->isVisible()) {
            return;
        }
        // Only the first tick in the run acts, so the refused commands are tried once.
        if (++ticksDuringRun == 1) {
            QTest::mouseClick(generate, Qt::LeftButton);
            QTest::keyClick(&form, Qt::Key_Escape);
            QTest::mouseClick(control<QPushButton>(form, u"cmdClose"_s), Qt::LeftButton);
            form.close();
        }
    });
    timer.start();
    // The click returns once the run is over, and the timer fires inside it.
    QTest::mouseClick(generate, Qt::LeftButton);
    timer.stop();

    QVERIFY(ticksDuringRun > 0);
    QCOMPARE(clicks.count(), 1);
    // The window is still open, so the close during the run was refused.
    QVERIFY(form.isVisible());
    QCOMPARE(opener.recorder->opened, QStringList{path});
    auto *counter = control<QLabel>(form, u"lblQtyNumber"_s);
    QCOMPARE(counter->text(), QString::number(rows));
    // The counter is wide enough for the six digits of 300000.
    QVERIFY(counter->width() >= counter->fontMetrics().horizontalAdvance(QString::number(rows)));
    // The status uses the locale's number format, while the counter shows plain digits.
    QCOMPARE(status(form), QLocale().toString(qlonglong(rows)) + u" rows written to "_s + path);
}

// A status of many sentences stays readable on screen, even for a window low on the screen;
// fStatusNotReadWhole returns an empty string when all of it is read.
void tst_GenerateData::aStatusOfManySentencesIsReadWholeOnTheScreen()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    frmGenerateData form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(fStatusNotReadWhole(form), QString());
    // Low on the screen, where the window that grows would run off it.
    const QRect screen = form.screen()->availableGeometry();
    // Near the bottom of the available screen, 4 pixels up, so a window that grows downward would
    // leave the screen.
    form.move(form.x(), screen.bottom() - form.frameGeometry().height() - 4);
    QTRY_COMPARE(fStatusNotReadWhole(form), QString());
    // As a run on many tables ends: a sentence for each table's sequence.
    QString text = u"140 rows inserted into the target database."_s;
    // Seventy sentences, one per table, after the row count, make a very long status.
    for (int table = 1; table <= 70; ++table) {
        text += u" The sequence of a_table_of_a_store_"_s + QString::number(table) + u".id now continues after 2."_s;
    }
    form.setStatusText(text);
    QTRY_COMPARE(fStatusNotReadWhole(form), QString());
    QCOMPARE(control<QLabel>(form, u"sbrPanel1"_s)->text(), text);
    // A short one after it takes no more room than its line.
    form.setStatusText(u"4 rows written"_s);
    auto *panel = control<QLabel>(form, u"sbrPanel1"_s);
    // A later short status takes less than three line spacings, so the panel shrinks back after
    // the long text.
    QTRY_VERIFY(panel->height() < 3 * panel->fontMetrics().lineSpacing());
    QCOMPARE(fStatusNotReadWhole(form), QString());
}

// Each row names a refusal, the start of the only box shown, and the status it leaves.
void tst_GenerateData::aRunThatCannotStartSaysSoBeforeAskingAboutTheFile_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("message"); // the start of the one box shown
    QTest::addColumn<QString>("status");
    QTest::newRow("another run holds the scenario")
        << u"held"_s << u"Another run of the Test Scenario 'Run' is under way."_s
        << u"Not run: another run of the scenario is under way"_s;
    QTest::newRow("a range that ends before it starts")
        << u"range"_s << u"The End Range of the rule for table T is below its Start Range."_s
        << u"Not run: the End Range of the rule for table T is below its Start Range"_s;
    QTest::newRow("a dependency that cannot be resolved")
        << u"increment"_s << u"The Increment parent count of the dependency of T.ID is below 1."_s
        << u"Not run: a dependency of the scenario cannot be resolved"_s;
    QTest::newRow("tables whose set keys name each other")
        << u"cycle"_s << u"The tables T and P refer to each other through keys that are all set"_s
        << u"Not run: tables refer to each other through keys that are all set"_s;
}

void tst_GenerateData::aRunThatCannotStartSaysSoBeforeAskingAboutTheFile()
{
    QFETCH(QString, refusal);
    QFETCH(QString, message);
    QFETCH(QString, status);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Integer"_s);
    // Start 5 above end 4 for the range refusal; start 1 otherwise.
    const long rule = f.addTableRule(table, refusal == u"range"_s ? 5 : 1, 4, 4);
    if (refusal == u"increment"_s || refusal == u"cycle"_s) {
        // T's ID from P's rows, and for a cycle P's REF from T's.
        const long parent = f.addTable(u"P"_s);
        const long parentId = f.addColumn(parent, u"ID"_s, u"Integer"_s);
        const long ref = f.addColumn(parent, u"REF"_s, u"Integer"_s);
        const long parentRule = f.addTableRule(parent, 1, 4, 4);
        // An increment of 0 gives the increment refusal; the cycle case uses 1.
        GenerationFixture::addDependency(rule, table, id, parentRule, parent, parentId,
                                         refusal == u"increment"_s ? 0 : 1);
        if (refusal == u"cycle"_s) {
            // The reverse dependency, P.REF from T.ID, closes the cycle.
            GenerationFixture::addDependency(parentRule, parent, ref, rule, table, id, 1);
        }
    }
    // Held as a run of another window holds it.
    std::unique_ptr<HeldLock> otherRun;
    if (refusal == u"held"_s) {
        // HeldLock takes the scenario folder's lock file as another run's window would, and must
        // report it held.
        otherRun = std::make_unique<HeldLock>(QDir(modKestrova::gTSODirectory).filePath(u"TestData.lock"_s));
        QCOMPARE(otherRun->state(), HeldLock::State::Held);
    }
    const QString path = QDir(f.folder()).filePath(u"out.sql"_s);
    const QByteArray earlier = "an earlier run's rows\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An earlier file at the path, which every refusal must leave as it was.
        file.write(earlier);
    }
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Jet"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    // Yes to any question: an answer that counted would have the file replaced.
    f.ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QStringList shown;
    for (const ScriptedUi::Message &box : std::as_const(f.ui().messages)) {
        shown << box.text;
    }
    // One box only: the refusal, with no question about the file before it.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.constFirst().startsWith(message), qPrintable(shown.join(u'\n')));
    QCOMPARE(::status(form), status);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // Nothing went to the opener, since no file was written.
    QVERIFY(opener.recorder->opened.isEmpty());
}

// When no application opens the file, the run still writes it and names it in one warning box.
void tst_GenerateData::aFileThatNoApplicationOpensIsNamed()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 2, 2);
    // A machine without a desktop application for text.
    OpenerScope opener;
    // The recorder reports failure, as when no application opens the file.
    opener.recorder->result = false;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Text File - Delimited"_s);
    const QString path = QDir(f.folder()).filePath(u"out.txt"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    // The file is written; only its opening failed.
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, u"No application could open the file '"_s + path +
                                            u"'.\r\rThe desktop has no text editor. Choose an editor on the "
                                            "Editor tab of Tools > Options."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
}

// A definition run to a delimited file hands the file to the loader dialog, which loads it into
// the target instead of opening it.
void tst_GenerateData::aCompanionTestDefinitionRunHandsItsFileToTheLoader()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"CASES"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    f.addTableRule(table, 1, 5, 5);
    const QString target = QDir(f.folder()).filePath(u"target.mdb"_s);
    {
        // The target is made in a block, so its handle is released before the run.
        auto database = db::Database::createFile(target);
        database->execute(u"CREATE TABLE [CASES] ([ID] INTEGER, [NAME] TEXT(20))"_s);
    }
    // Connection 1 points at the new target file.
    f.execute(u"update [Database Connection] set [MDB File] = ? where [Id] = 1"_s, {target});
    // The database record and the global both carry source T, the case in which the window hands
    // the file to the loader.
    f.execute(u"update [Database] set [Source] = 'T'"_s);
    modKestrova::gDBSSource = u"T"_s;
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    const QString path = QDir(f.folder()).filePath(u"cases.txt"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);

    QStringList fields;
    // The loader's three fields are read, then Load and Cancel are clicked, and the loader's
    // result goes back to the window.
    f.ui().dialog([&fields](QDialog &loader) {
        for (const QString &name : {u"txtDatabase"_s, u"txtTable"_s, u"txtFile"_s}) {
            fields << control<QLineEdit>(loader, name)->text();
        }
        QTest::mouseClick(control<QPushButton>(loader, u"cmdLoad"_s), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(loader, u"cmdCancel"_s), Qt::LeftButton);
        return loader.result();
    });
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    // Only the loader appeared, and the file did not go to the opener.
    QCOMPARE(f.ui().dialogsShown, QStringList{u"frmLoadTable"_s});
    QCOMPARE(fields, (QStringList{target, u"CASES"_s, path}));
    QCOMPARE(f.ui().lastMessage().text, u"Table loaded"_s);
    QVERIFY(opener.recorder->opened.isEmpty());
    auto database = db::Database::openFile(target);
    // All five rows reached the target table.
    QCOMPARE(database->scalar(u"SELECT COUNT(*) FROM [CASES]"_s).toInt(), 5);
}

// Each row gives the patterns, decimal point and delimiter of a delimited run that differs from
// the reference run's forms.
void tst_GenerateData::theLoaderLoadsExactlyWhatTheRunWrote_data()
{
    QTest::addColumn<QString>("datePattern");
    QTest::addColumn<QString>("timePattern");
    QTest::addColumn<QString>("timestampPattern");
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<QString>("delimiter");
    // DD/MM/YYYY, HH:MI:SS, DD/MM/YYYY HH:MI:SS.NNNNNN
    QTest::newRow("day first, slashes") << u"D001C001M001C001Y001"_s << u"H001C009I001C009S001"_s
                                        << u"D001C001M001C001Y001C006H001C009I001C009S001C003N001"_s << u"."_s
                                        << u"|"_s;
    // DD.MM.YY, HH.MI.SS, YYYY-MMM-DD HH:MI:SS,NNNNNN with a decimal comma
    QTest::newRow("two-digit year, month names, decimal comma")
        << u"D001C003M001C003Y002"_s << u"H001C003I001C003S001"_s
        << u"Y001C002M002C002D001C006H001C009I001C009S001C004N001"_s << u","_s << u";"_s;
}

// A run in non-default formats, loaded into a target, gives back the same values as a reference
// run written in canonical forms.
void tst_GenerateData::theLoaderLoadsExactlyWhatTheRunWrote()
{
    QFETCH(QString, datePattern);
    QFETCH(QString, timePattern);
    QFETCH(QString, timestampPattern);
    QFETCH(QString, decimalPoint);
    QFETCH(QString, delimiter);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // Every data type, with starts that show a swapped day and month and a fraction of a second.
    const QStringList columns{u"ID"_s,   u"NAME"_s,  u"ACTIVE"_s, u"BORN"_s, u"STARTS"_s, u"STAMP"_s,
                              u"RATE"_s, u"RATIO"_s, u"SMALL"_s,  u"TINY"_s, u"BIG"_s,    u"NOTE"_s};
    const long table = f.addTable(u"ALLTYPES"_s);
    f.addColumn(table, u"ID"_s, u"Long Integer"_s, 0, 9);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    f.addColumn(table, u"ACTIVE"_s, u"Boolean"_s);
    f.addColumn(table, u"BORN"_s, u"Date"_s);
    f.addColumn(table, u"STARTS"_s, u"Time"_s);
    f.addColumn(table, u"STAMP"_s, u"TimeStamp"_s);
    f.addColumn(table, u"RATE"_s, u"Double"_s, 0, 9, 3);
    f.addColumn(table, u"RATIO"_s, u"Single"_s, 0, 6, 2);
    f.addColumn(table, u"SMALL"_s, u"Integer"_s, 0, 4);
    f.addColumn(table, u"TINY"_s, u"Tiny Integer"_s, 0, 3);
    f.addColumn(table, u"BIG"_s, u"Big Integer"_s, 0, 12);
    f.addColumn(table, u"NOTE"_s, u"Blob"_s, 10);
    const long rule = f.addTableRule(table, 1, 6, 6);
    // Columns 5 and 6, STARTS and STAMP in creation order, get the increment code S.
    for (long column : {5, 6}) {
        f.setColumnRule(rule, column, u"Date Time Increment"_s, u"S"_s);
    }
    // The Boolean column reads TRUE and FALSE in turn, so that both runs write the same rows.
    ValueSourceFixture::addCategory(9, {u"TRUE"_s, u"FALSE"_s, u"FALSE"_s, u"TRUE"_s, u"TRUE"_s, u"FALSE"_s});
    // Column 3, ACTIVE, reads its values from category 9.
    ValueSourceFixture::addValueSource(rule, table, 3, u"V"_s, {{u"FK CAT Id"_s, 9}});
    f.setOption(u"Default Start Date"_s, QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
    f.setOption(u"Default Start Time"_s, QDateTime(QDate(1899, 12, 30), QTime(1, 2, 1)));
    // The default starts give a day below 13 and a fraction of a second.
    f.setOption(u"Default Start Timestamp"_s, QDateTime(QDate(2000, 1, 2), QTime(1, 2, 3, 456)));
    // The rows the scenario generates, in their canonical forms.
    f.setOption(u"Code Output Date Edit Pattern"_s, u"Y001C002M001C002D001"_s);
    f.setOption(u"Code Output Time Edit Pattern"_s, u"H001C009I001C009S001"_s);
    f.setOption(u"Code Output Timestamp Edit Pattern"_s, u"Y001C002M001C002D001C006H001C009I001C009S001C003N001"_s);
    f.setOption(u"Output File Delimiter"_s, u"|"_s);
    f.setOption(u"Decimal Point Character"_s, u"."_s);
    // A fraction of a second and a decimal part, each written as the run writes its constants.
    f.setColumnRule(rule, 6, u"Constant Value"_s, u"2000-01-02 01:02:03.123456"_s);
    f.setColumnRule(rule, 7, u"Constant Value"_s, u"2.5"_s);
    // Options are reloaded after they are written, so the next run sees them.
    modOptionsMaintenance::LoadOptions();
    QString reference;
    // The reference run writes the canonical patterns with '|' and '.'.
    QVERIFY(f.runToFile(u"Text File - Delimited"_s, u"reference.txt"_s, &reference));
    // Past the comment header that a file of a definition made here begins with.
    QStringList expected = reference.split(u'\n', Qt::SkipEmptyParts);
    expected.removeIf([](const QString &line) { return line.startsWith(u"--"_s); });
    // Six data lines for the six rows once comment lines are dropped.
    QVERIFY2(expected.size() == 6, qPrintable(reference));

    f.setOption(u"Code Output Date Edit Pattern"_s, datePattern);
    f.setOption(u"Code Output Time Edit Pattern"_s, timePattern);
    f.setOption(u"Code Output Timestamp Edit Pattern"_s, timestampPattern);
    f.setOption(u"Decimal Point Character"_s, decimalPoint);
    f.setOption(u"Output File Delimiter"_s, delimiter);
    // RATE's constant is respelled with the row's decimal point: 2,5 for a decimal comma.
    f.setColumnRule(rule, 7, u"Constant Value"_s, QString(u"2"_s + decimalPoint + u"5"_s));
    modOptionsMaintenance::LoadOptions();
    // The target table gets the Jet type that matches each column.
    const QString ddl = u"CREATE TABLE [ALLTYPES] ([ID] LONG, [NAME] TEXT(20), [ACTIVE] BIT, [BORN] DATETIME, "
                        "[STARTS] TIME, [STAMP] TIMESTAMP, [RATE] DOUBLE, [RATIO] SINGLE, [SMALL] SHORT, "
                        "[TINY] BYTE, [BIG] BIGINT, [NOTE] LONGBINARY)"_s;

    // The same scenario run to a delimited file, which the run window hands to the loader.
    const QString target = QDir(f.folder()).filePath(u"target.mdb"_s);
    // The database is created and its handle discarded in one statement; the file and its table
    // remain.
    db::Database::createFile(target)->execute(ddl);
    f.execute(u"update [Database Connection] set [MDB File] = ? where [Id] = 1"_s, {target});
    f.execute(u"update [Database] set [Source] = 'T'"_s);
    modKestrova::gDBSSource = u"T"_s;
    OpenerScope opener;
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"Text File - Delimited"_s);
    const QString path = QDir(f.folder()).filePath(u"alltypes.txt"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    // The loader is made to load and then cancel, and it returns its own result.
    f.ui().dialog([](QDialog &loader) {
        QTest::mouseClick(control<QPushButton>(loader, u"cmdLoad"_s), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(loader, u"cmdCancel"_s), Qt::LeftButton);
        return loader.result();
    });
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    const QString written = GenerationFixture::readText(path);
    // The message names the written file's text on failure, to show what the loader was given.
    QVERIFY2(f.ui().lastMessage().text == u"Table loaded"_s, qPrintable(f.ui().lastMessage().text + u'\n' + written));

    // The loaded table, field by field in the canonical forms of the reference file.
    auto loaded = db::Database::openFile(target);
    QStringList rows;
    // STAMP is also cast to text, and that text is compared as it stands.
    for (db::Recordset rs =
             loaded->openRecordset(u"SELECT *, CAST([STAMP] AS TEXT) AS [STAMP TEXT] FROM [ALLTYPES] ORDER BY [ID]"_s);
         !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (const QString &column : columns) {
            const QVariant v = rs.value(column);
            // Each field is turned into the reference file's form: date, time, TRUE or FALSE, and
            // the Blob in quotes.
            if (column == u"BORN"_s) {
                fields << v.toDateTime().toString(u"yyyy-MM-dd"_s);
            } else if (column == u"STARTS"_s) {
                fields << v.toTime().toString(u"HH:mm:ss"_s);
            } else if (column == u"STAMP"_s) {
                fields << rs.text(u"STAMP TEXT"_s);
            } else if (column == u"ACTIVE"_s) {
                fields << (v.toBool() ? u"TRUE"_s : u"FALSE"_s);
            } else if (column == u"NOTE"_s) {
                fields << u'\'' + v.toString() + u'\'';
            } else {
                fields << v.toString();
            }
        }
        rows << fields.join(u'|');
    }
    // The loaded rows equal the reference lines, so the loader read back what the differently
    // formatted run wrote.
    QCOMPARE(rows, expected);
}

// With no connection and no auto-connect, Generate warns instead of running.
void tst_GenerateData::aDatabaseRunNeedsAConnectedTarget()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTargetState = u"D"_s;
    modKestrova::gAutoConnect = false;
    frmGenerateData form;
    control<QRadioButton>(form, u"optDatabase"_s)->setChecked(true);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QCOMPARE(f.ui().lastMessage().text, u"Please connect to the target database."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
}

// A failing insert shows the question box. Its Show SQL button shows the statement and closes the
// box, and the bar stays at 0.
void tst_GenerateData::anErrorShowsTheQuestionBoxAndShowSqlShowsTheStatement()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"ABSENT"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    // Start 1, end 0, quantity 1; the expected statement below inserts one row.
    f.addTableRule(table, 1, 0, 1);
    modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetState = u"C"_s;

    frmGenerateData form;
    control<QRadioButton>(form, u"optDatabase"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(u"DB2 Universal Database"_s);
    QString question;
    bool openAfterShowSql = true;
    f.ui().dialog([&](QDialog &box) {
        question = fWithoutBreaks(box.findChild<QLabel *>(u"lblQuestion"_s)->text());
        // cmd2 is the box's second button, the Show SQL button.
        QTest::mouseClick(box.findChild<QPushButton *>(u"cmd2"_s), Qt::LeftButton);
        // Read after the click, to learn whether Show SQL closed the box.
        openAfterShowSql = box.isVisible();
        return box.result();
    });
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);

    QCOMPARE(f.ui().dialogsShown, QStringList{u"frmQuestion"_s});
    QVERIFY(question.startsWith(u"Unexpected error occurred during the data generation.\n\nError: "_s));
    QVERIFY(question.contains(u"ABSENT"_s));
    // "Show SQL" shows the statement, then closes the box with its answer.
    QVERIFY(!openAfterShowSql);
    // The stored answer is 2, that of the second button.
    QCOMPARE(modKestrova::gQuestionAnswer, 2);
    // The statement has each column and each value on its own line, with NAME1 as the first row's
    // name.
    QCOMPARE(f.ui().lastMessage().text, u"insert into ABSENT\n(\nID,\nNAME\n) values (\n1,\n'NAME1'\n)"_s);
    QCOMPARE(control<QProgressBar>(form, u"ProgressBar1"_s)->value(), 0);
    modKestrova::gDAODatabase.reset();
}

void tst_GenerateData::aFullDiskShowsItsReason_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("earlier");
    // Larger than the file's buffer, and far smaller: the file's last bytes go out as it closes.
    QTest::newRow("a large script") << u"Oracle"_s << 2000 << QString();
    QTest::newRow("a small script over an earlier one") << u"Oracle"_s << 1 << u"select 1;\n"_s;
    QTest::newRow("a small delimited file over an earlier one") << u"Text File - Delimited"_s << 1 << u"1|earlier\n"_s;
}

// A run on a full disk names its reason in the question box and the status, leaves no file of its
// own, and writes the file once room is made.
void tst_GenerateData::aFullDiskShowsItsReason()
{
    QFETCH(QString, format);
    QFETCH(int, rows);
    QFETCH(QString, earlier);
    test::TinyDisk disk;
    // Without the small disk on this machine, the test ends with no checks.
    if (!disk.isHere()) {
        return;
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 200);
    const long rule = f.addTableRule(table, 1, 0, rows);
    // Each row carries 200 x characters, so 2000 rows are far larger than a small file.
    f.setColumnRule(rule, name, u"Constant Value"_s, QString(200, u'x'));
    // With an earlier file, it is put on the disk before the disk is filled.
    const QString path = earlier.isEmpty() ? disk.filePath(u"out.sql"_s) : disk.put(u"out.sql"_s, earlier.toUtf8());
    QVERIFY(disk.fill());
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(format);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    QString question;
    f.ui().dialog([&](QDialog &box) {
        question = fWithoutBreaks(box.findChild<QLabel *>(u"lblQuestion"_s)->text());
        return int(QDialog::Rejected);
    });
    if (!earlier.isEmpty()) {
        // Yes to replacing the earlier file, so the run tries to write it.
        f.ui().answer(MsgAnswer::Yes);
    }
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QCOMPARE(f.ui().dialogsShown, QStringList{u"frmQuestion"_s});
    // The reason carries the path and the system's no-space text.
    const QString reason = u"Error: 57 Device I/O error ("_s + path + u": No space left on device)"_s;
    QCOMPARE(question, u"Unexpected error occurred during the data generation.\n\n"_s + reason);
    // The status line says why nothing was written, also once the box is gone.
    QCOMPARE(status(form),
             u"The run stopped before its end: "_s +
                 (earlier.isEmpty() ? u"nothing was written to "_s + path : path + u" was left as it was"_s) + u". "_s +
                 reason);
    // Nothing of the run is left on the disk, and an earlier file is as it was.
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), earlier.isEmpty() ? QStringList() : QStringList{u"out.sql"_s});
    if (!earlier.isEmpty()) {
        QCOMPARE(GenerationFixture::readText(path), earlier);
    }

    // With room on the disk the same run writes its file.
    disk.makeRoom();
    if (!earlier.isEmpty()) {
        f.ui().answer(MsgAnswer::Yes);
    }
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QCOMPARE(status(form),
             QLocale().toString(rows) + (rows == 1 ? u" row written to "_s : u" rows written to "_s) + path);
    QVERIFY(GenerationFixture::readText(path).contains(QString(200, u'x')));
}

// room is the kB freed after the fill: 64 for the staging database and none for the repository.
void tst_GenerateData::aFullProgramFolderNamesTheFileThatCouldNotGrow_data()
{
    QTest::addColumn<QString>("file"); // of the program folder that stands on the full disk
    QTest::addColumn<int>("room");     // left on the disk, in kB
    QTest::newRow("the staging database") << u"TestData.mdb"_s << 64;
    QTest::newRow("the repository") << u"Kestrova.mdb"_s << 0;
}

// When the scenario or repository file on the small disk cannot grow, the one run message names
// that file and the no-space reason.
void tst_GenerateData::aFullProgramFolderNamesTheFileThatCouldNotGrow()
{
    QFETCH(QString, file);
    QFETCH(int, room);
    test::TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    // A unique column: its values are made in the staging database first.
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Long Integer"_s);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 200);
    const long rule = f.addTableRule(table, 1, 20000, 20000);
    f.setColumnRule(rule, id, u"Flag Column Unique"_s, 1);
    f.setColumnRule(rule, name, u"Constant Value"_s, QString(200, u'x'));
    QString path;
    if (file == u"TestData.mdb"_s) {
        // The scenario directory goes on the small disk, so its staging database grows there.
        modKestrova::gTSODirectory = disk.filePath(u"Run.tso"_s);
        QVERIFY(QDir().mkpath(modKestrova::gTSODirectory));
        path = modKestrova::gTSODirectory + u"/TestData.mdb"_s;
    } else {
        // The repository is closed, copied onto the small disk, and the global pointed to the
        // copy.
        modKestrova::CloseRepository();
        path = disk.filePath(file);
        QVERIFY(QFile::copy(modKestrova::gRepositoryFile, path));
        modKestrova::gRepositoryFile = path;
    }
    // A spare file of room kB is written, the disk is filled, then the spare is removed, leaving
    // that much room.
    const QString spare = disk.put(u"spare"_s, QByteArray(room * 1024, 'x'));
    QVERIFY(disk.fill());
    QVERIFY(QFile::remove(spare));

    // runToFile with a headless window collects the run's messages and must return false for this
    // run.
    HeadlessRunWindow window;
    QString written;
    QVERIFY(!f.runToFile(u"Oracle"_s, u"rows.sql"_s, &written, &window));
    QCOMPARE(window.runMessages.size(), 1);
    // The message ends with the full file's own path and the no-space reason.
    QVERIFY2(window.runMessages.first().endsWith(u" ("_s + path + u": No space left on device)"_s),
             qPrintable(window.runMessages.first()));
}

void tst_GenerateData::aFileThatCannotBeCreatedIsNamedWithItsReason_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("error"); // %1: the file's path
    // The read-only folder cases share this error, with %1 as the path.
    const QString readOnly = u"Error: 75 Path/File access error (%1: Permission denied)"_s;
    QTest::newRow("a script in a read-only folder") << u"Oracle"_s << u"read-only folder"_s << readOnly;
    QTest::newRow("a delimited file in a read-only folder")
        << u"Text File - Delimited"_s << u"read-only folder"_s << readOnly;
    QTest::newRow("a script where a folder stands")
        << u"DB2 Universal Database"_s << u"folder"_s
        << u"Error: 75 Path/File access error ('%1' is a folder, not a file.)"_s;
}

// An output file that cannot be created is named with its reason, and whatever stood at the path
// is left as it was.
void tst_GenerateData::aFileThatCannotBeCreatedIsNamedWithItsReason()
{
    QFETCH(QString, format);
    QFETCH(QString, place);
    QFETCH(QString, error);
    std::optional<test::ReadOnlyFolder> locked;
    if (place == u"read-only folder"_s) {
        locked.emplace();
        // Without a read-only folder here, the test ends with no checks.
        if (!locked->isHere()) {
            return;
        }
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 3);
    const QByteArray earlier = "1\n2\n";
    QString path;
    std::optional<test::NotAFile> folder;
    if (locked) {
        // The earlier file is put before the folder is locked.
        path = locked->put(u"out.sql"_s, earlier);
        QVERIFY(locked->lock());
        // Asked whether to replace the earlier file: yes.
        f.ui().answer(MsgAnswer::Yes);
    } else {
        path = QDir(f.folder()).filePath(u"out.sql"_s);
        // NotAFile puts a folder where the output file would go.
        folder.emplace(u"folder"_s, path);
        QVERIFY(folder->isValid());
    }
    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    control<QComboBox>(form, u"cboDatabase"_s)->setCurrentText(format);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(path);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);

    QCOMPARE(f.ui().lastMessage().text,
             u"Error occurred trying to create the Output Text File.\r\r"_s + error.arg(path));
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    // What stood at the path is not said to be empty now.
    QCOMPARE(status(form), u"The run stopped before its end: "_s + path + u" was left as it was"_s);
    if (locked) {
        QCOMPARE(GenerationFixture::readText(path).toUtf8(), earlier);
        // Only the earlier file remains, hidden files included.
        QCOMPARE(QDir(locked->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.sql"_s});
    } else {
        QVERIFY(folder->isIntact());
    }
}

// With no file from the scripted dialog the path stays; with one, the path takes it.
void tst_GenerateData::browseForAFile()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    frmGenerateData form;
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    auto *path = control<QLineEdit>(form, u"txtTextFile"_s);
    const QString before = path->text();
    QTest::mouseClick(control<QPushButton>(form, u"cmdBrowseTextFile"_s), Qt::LeftButton);
    QCOMPARE(path->text(), before);
    f.ui().file(u"/tmp/chosen.sql"_s);
    QTest::mouseClick(control<QPushButton>(form, u"cmdBrowseTextFile"_s), Qt::LeftButton);
    QCOMPARE(path->text(), u"/tmp/chosen.sql"_s);
}

// Closing resets the current table-rule global to 0 and hides the window.
void tst_GenerateData::closingForgetsTheCurrentTableRule()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTTRId = 7;
    frmGenerateData form;
    form.show();
    QTest::mouseClick(control<QPushButton>(form, u"cmdClose"_s), Qt::LeftButton);
    QCOMPARE(modKestrova::gTTRId, 0L);
    QVERIFY(!form.isVisible());
}

// ShowGenerateData shows the window as a dialog titled Generate SQL; rejecting it still resets
// gTTRId.
void tst_GenerateData::generateSqlCommandShowsTheWindow()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    modKestrova::gTTRId = 3;
    QString caption;
    f.ui().dialog([&](QDialog &dialog) {
        caption = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    modRefreshForms::ShowGenerateData();
    QCOMPARE(f.ui().dialogsShown, QStringList{u"frmGenerateData"_s});
    QCOMPARE(caption, u"Generate SQL"_s);
    QCOMPARE(modKestrova::gTTRId, 0L);
}

// QTEST_MAIN makes main, which builds the application object the widgets need and runs every slot.
QTEST_MAIN(tst_GenerateData)
#include "tst_generatedata.moc"
