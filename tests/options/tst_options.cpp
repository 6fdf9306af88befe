/*
 * Tests the options dialog against a real Options table. Each slot writes values into that table,
 * opens frmOptions, and checks three things: what its controls show, what Close or Cancel writes
 * back, and which globals change. init builds a fresh RepositoryFixture and loads the options, so
 * the globals match the table before each test. The fixture's scripted Ui records every message
 * box. It also answers the next nested dialog with the callback queued by ui().dialog, so a
 * callback must be queued before the click that opens that dialog. Some tests install their own
 * Ui, process runner or document opener, then put the previous one back before comparing.
 */
#include "Controls.h"
#include "TestSupport.h"

#include "generation/modValueChecks.h"
#include "options/frmOptions.h"
#include "platform/Database.h"
#include "platform/Process.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;

namespace
{

//! What a control shows, as text: a box's text, a list's current item, "ticked" or "clear".
QString shown(QWidget &form, const QString &name)
{
    // control finds the named child. The widget is then tested against each control type in turn,
    // and the first cast that succeeds decides how its value is read as text.
    QWidget *w = control<QWidget>(form, name);
    if (auto *box = qobject_cast<QLineEdit *>(w)) {
        return box->text();
    }
    if (auto *list = qobject_cast<QComboBox *>(w)) {
        // With no item chosen a list shows its placeholder.
        return list->currentIndex() < 0 ? list->placeholderText() : list->currentText();
    }
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // These two words are the ones the data tables use for check boxes, for example "auto
        // connect" expects "ticked".
        return check->isChecked() ? u"ticked"_s : u"clear"_s;
    }
    // QDateEdit and QTimeEdit both derive from QDateTimeEdit, so this branch serves all three
    // pickers. It always formats the full date and time, for example 2000-01-01 01:01:01, so a
    // caller that checks a time picker cuts off the date part itself.
    if (auto *picker = qobject_cast<QDateTimeEdit *>(w)) {
        return picker->dateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    // Any other widget reads as an empty string, so comparing it with a non-empty expectation
    // fails instead of passing silently.
    return {};
}

// Sets the text directly, with no key presses, so anything that filters typed keys is bypassed;
// tests that need that filtering type with QTest instead.
void setText(QWidget &form, const QString &name, const QString &text)
{
    control<QLineEdit>(form, name)->setText(text);
}

void click(QWidget &form, const QString &name)
{
    // A real mouse click emits the button's clicked signal as a user's would. The same helper
    // works inside nested dialogs that a scripted answer receives.
    QTest::mouseClick(control<QPushButton>(form, name), Qt::LeftButton);
}

//! Opens the editor's page by clicking its tab, as the user would.
void showPage(QWidget &form, int page)
{
    auto *tabs = control<QTabWidget>(form, u"vsIndexTab1"_s);
    // Changing the index is what makes the dialog check the page being left. When that page holds
    // a fault, the tab can stay where it was, as pageCheckRefusesTheFirstFault expects.
    tabs->setCurrentIndex(page);
}

//! An opener that edits the INI file while "the editor" has it, then records it.
class IniEditingOpener : public RecordingDocumentOpener
{
public:
    // The folder written after REPOSITORY= in the INI file while the dialog has handed the file to
    // the opener.
    QString newRepositoryFolder;
    bool open() override
    {
        // target is the file the dialog asked to open. If it cannot be read, nothing is edited and
        // the open is still recorded.
        QFile ini(target);
        if (ini.open(QIODevice::ReadOnly)) {
            QString text = QString::fromUtf8(ini.readAll());
            ini.close();
            // Each REPOSITORY= line is replaced up to its line break. Other keys keep their text,
            // and a file with no such line is written back unchanged.
            text.replace(QRegularExpression(u"REPOSITORY=[^\n]*"_s), u"REPOSITORY="_s + newRepositoryFolder);
            // Truncate matters because the new text can be shorter than the old, and without it a
            // tail of the old line would stay in the file.
            ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
            ini.write(text.toUtf8());
        }
        // The edit is on disk before the base class records the open, so the dialog finds the new
        // path as soon as the open returns.
        return RecordingDocumentOpener::open();
    }
};

//! A scripted Ui that also notes where each file dialog starts.
class FileDialogUi : public ScriptedUi
{
public:
    // One entry per file dialog, in call order, including a dialog whose script answer is a
    // cancel.
    QStringList startFolders;
    // The filter string of each call, in the same order as startFolders.
    QStringList filters;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        // The folder and filter are recorded before delegating, so both are noted whatever the
        // scripted answer turns out to be.
        startFolders << folder;
        filters << filter;
        return ScriptedUi::openFileName(title, folder, filter);
    }
};

} // namespace

// Each slot works on its own repository, created in init and dropped in cleanup. The private
// helpers name Options columns inside square brackets, so each name must match a column exactly,
// spaces and case included.
class tst_Options : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadShowsTheRowWithItsFallbacks_data();
    void loadShowsTheRowWithItsFallbacks();
    void ownerBoxFollowsTheOwnerMode_data();
    void ownerBoxFollowsTheOwnerMode();
    void everyFieldChangedIsStoredAndReloaded();
    void pageCheckRefusesTheFirstFault_data();
    void pageCheckRefusesTheFirstFault();
    void closeRefusesAStoredStartAboveItsEnd();
    void foldersAreStoredWithOneSeparator_data();
    void foldersAreStoredWithOneSeparator();
    void folderButtonFillsTheBoxAndCancelKeepsIt();
    void patternButtonShowsTheNewPatternAndCancelKeepsIt();
    void cancelStoresNothingAndTheNextShowingStartsAfresh();
    void decimalPointChosenHereIsTheOneTheNextRunReads();
    void testDatabaseIsCreatedFromHere();
    void anEarlierTestDatabaseIsAskedAboutOnlyWhenItMayBeReplaced_data();
    void anEarlierTestDatabaseIsAskedAboutOnlyWhenItMayBeReplaced();
    void headerFileDialogStartsInTheStoredSqlFolder();
    void editFileOpensTheHeaderInTheStoredEditor();
    void theEditorPickerShowsAllFilesFirst();
    void aNumberTooLargeToStoreIsReportedAndChangesNothing();
    void editingTheIniFileShowsTheNewPathsAndClosesTheDefinition();
    void numericBoxesDropLettersAndBlanks();
    void optionsCommandOpensTheDialogOnTheMainWindow();
    void aValueTypedIsStoredExactlyAndShownAgain_data();
    void aStoredValueItsControlCannotTakeIsShownAndKept_data();
    void aStoredValueItsControlCannotTakeIsShownAndKept();
    void aValueTypedIsStoredExactlyAndShownAgain();

private:
    QVariant stored(const QString &column) const;
    QVariantList storedRow() const;
    QStringList storedColumns() const;
    void store(const QString &column, const QVariant &value) const;

    // Owns the temporary repository and the scripted Ui for one test; cleanup resets it, so
    // messages and files start empty each time.
    std::unique_ptr<test::RepositoryFixture> m_fixture;
};

// Runs before every slot so that no window, row or global value carries over from the previous
// test.
void tst_Options::init()
{
    // Any main window left over from an earlier test is unloaded first, so nothing holds the
    // previous repository open.
    frmMain::unload();
    m_fixture = std::make_unique<test::RepositoryFixture>();
    QVERIFY(m_fixture->isValid());
    // Loads the globals from the fresh row the way a program start does; several tests compare
    // globals such as gDecimalPoint against the row.
    modOptionsMaintenance::LoadOptions();
}

void tst_Options::cleanup()
{
    frmMain::unload();
    m_fixture.reset();
}

// Opens its own RepositoryScope for each read, so it sees what the dialog has written, not any
// state the dialog holds. A null column comes back as a null QVariant, and some tests compare
// against that.
QVariant tst_Options::stored(const QString &column) const
{
    RepositoryScope repository;
    return repository.db().scalar(u"SELECT ["_s + column + u"] FROM [Options]"_s);
}

// Collects every column of the first record, in field order. The isEmpty test in the loop
// condition yields an empty list for a table with no rows. Tests compare two such lists to prove
// that Cancel or a refused Close left the whole row as it was.
QVariantList tst_Options::storedRow() const
{
    RepositoryScope repository;
    const db::Recordset rs = repository.db().openRecordset(u"SELECT * FROM [Options]"_s);
    QVariantList row;
    for (int i = 0; !rs.isEmpty() && i < rs.fieldCount(); ++i) {
        row << rs.value(i);
    }
    return row;
}

// Field names in the same order storedRow uses, so indexOf(name) gives that column's position in a
// list from storedRow.
QStringList tst_Options::storedColumns() const
{
    RepositoryScope repository;
    const db::Recordset rs = repository.db().openRecordset(u"SELECT * FROM [Options]"_s);
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        names << rs.field(i).name;
    }
    return names;
}

// The UPDATE has no WHERE clause, so the value goes into every row of Options. It is passed as a
// bound parameter, so quotes go in as typed, and a default QVariant stores null.
void tst_Options::store(const QString &column, const QVariant &value) const
{
    RepositoryScope repository;
    repository.db().execute(u"UPDATE [Options] SET ["_s + column + u"] = ?"_s, {value});
}

// Each row stores one value in one column, opens the dialog, and names the control and the text it
// must show. Null and zero do not share one fallback. A stored Start Range of 0 shows 1, while an
// End Range of 0 shows 0 and a null End Range shows 10.
void tst_Options::loadShowsTheRowWithItsFallbacks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");

    // Read once here; it is the expected text wherever a folder column falls back to the program's
    // folder.
    const QString program = ProgramFolder();
    // A default QVariant, which store writes as null.
    const QVariant null;
    QTest::newRow("target null") << u"Target DataBase"_s << null << u"cboDatabase"_s << u"Oracle"_s;
    QTest::newRow("target empty") << u"Target DataBase"_s << QVariant(u""_s) << u"cboDatabase"_s << u"Oracle"_s;
    QTest::newRow("target Jet") << u"Target DataBase"_s << QVariant(u"Jet"_s) << u"cboDatabase"_s << u"Jet"_s;
    QTest::newRow("start 0") << u"Start Range"_s << QVariant(0) << u"txtStartRange"_s << u"1"_s;
    QTest::newRow("start null") << u"Start Range"_s << null << u"txtStartRange"_s << u"1"_s;
    QTest::newRow("end 0") << u"End Range"_s << QVariant(0) << u"txtEndRange"_s << u"0"_s;
    QTest::newRow("end null") << u"End Range"_s << null << u"txtEndRange"_s << u"10"_s;
    // A pivot of 0 is shown as 69, unlike End Range, where 0 is kept.
    QTest::newRow("pivot 0") << u"YY Year 2000 Conversion"_s << QVariant(0) << u"txtYrConversion"_s << u"69"_s;
    QTest::newRow("fill digit 7") << u"Fill Digit"_s << QVariant(7) << u"txtFillNumeric"_s << u"7"_s;
    QTest::newRow("fill digit null") << u"Fill Digit"_s << null << u"txtFillNumeric"_s << u"9"_s;
    QTest::newRow("too large 250") << u"Value Too Large Number"_s << QVariant(250) << u"txtGeneratedNumLarge"_s
                                   << u"250"_s;
    QTest::newRow("commit null") << u"Commit Point"_s << null << u"txtCommit"_s << u"1000"_s;
    QTest::newRow("decimal empty") << u"Decimal Point Character"_s << QVariant(u""_s) << u"cboDecimalPoint"_s << u"."_s;
    QTest::newRow("decimal comma") << u"Decimal Point Character"_s << QVariant(u","_s) << u"cboDecimalPoint"_s
                                   << u","_s;
    // Folder fallbacks depend on null versus empty. For the report folder, null shows an empty box
    // while an empty string shows the program folder. For the SQL and hidden output folders, null
    // shows the program folder.
    QTest::newRow("sql folder null") << u"Dir SQL"_s << null << u"txtGenSQL"_s << program;
    QTest::newRow("report folder null") << u"Dir Report"_s << null << u"txtReportFiles"_s << QString();
    QTest::newRow("report folder empty") << u"Dir Report"_s << QVariant(u""_s) << u"txtReportFiles"_s << program;
    QTest::newRow("input folder empty") << u"Dir Input Text Files"_s << QVariant(u""_s) << u"txtInputTextFiles"_s
                                        << program;
    QTest::newRow("hidden folder null") << u"Dir Output Excel Files"_s << null << u"txtOutExcel"_s << program;
    QTest::newRow("header file empty") << u"SQL Header File"_s << QVariant(u""_s) << u"txtSQLHeaderFile"_s << QString();
    QTest::newRow("editor empty") << u"Editor Exe"_s << QVariant(u""_s) << u"txtEditor"_s << u"Notepad"_s;
    QTest::newRow("editor null") << u"Editor Exe"_s << null << u"txtEditor"_s << u"Notepad"_s;
    QTest::newRow("input delimiter empty")
        << u"Input File Delimiter"_s << QVariant(u""_s) << u"txtITFDelimiter"_s << u","_s;
    QTest::newRow("output delimiter empty")
        << u"Output File Delimiter"_s << QVariant(u""_s) << u"txtOTFDelimiter"_s << u","_s;
    QTest::newRow("quote char null") << u"Char C Output Textfile In Quotes"_s << null << u"txtOTFFieldChar"_s
                                     << QString();
    // The quoting code is matched by case: "Q" shows Quotes, while "q" and null both show None.
    QTest::newRow("quoting Q") << u"Code C Output Textfile In Quotes"_s << QVariant(u"Q"_s) << u"cboOTFChar"_s
                               << u"Quotes"_s;
    QTest::newRow("quoting q") << u"Code I Output Textfile In Quotes"_s << QVariant(u"q"_s) << u"cboOTFInteger"_s
                               << u"None"_s;
    QTest::newRow("quoting null") << u"Code S Output Textfile In Quotes"_s << null << u"cboOTFTstamp"_s << u"None"_s;
    QTest::newRow("auto connect") << u"flag DB Auto Connect"_s << QVariant(true) << u"chkAutoConnect"_s << u"ticked"_s;
    QTest::newRow("flag null") << u"Flag Open SQL File With Editor"_s << null << u"chkOpenSQLFile"_s << u"clear"_s;
    // A stored pattern code is shown as its readable pattern, as this row's expected text gives; a
    // null pattern shows an empty box.
    QTest::newRow("input date pattern") << u"Code Input Date Edit Pattern"_s << QVariant(u"Y001C002M001C002D001"_s)
                                        << u"txtITFDate"_s << u"YYYY-MM-DD"_s;
    QTest::newRow("output time pattern") << u"Code Output Time Edit Pattern"_s << QVariant(u"H001C009I001C009S001"_s)
                                         << u"txtOTFTime"_s << u"HH:MI:SS"_s;
    QTest::newRow("pattern null") << u"Code Input Time Edit Pattern"_s << null << u"txtITFTime"_s << QString();
    // Null pickers fall back to 2000-01-01. The time and timestamp fallbacks also carry 01:01:01.
    QTest::newRow("date null") << u"Default Start Date"_s << null << u"dtpDefDate"_s << u"2000-01-01 00:00:00"_s;
    QTest::newRow("time null") << u"Default Start Time"_s << null << u"dtpDefTime"_s << u"2000-01-01 01:01:01"_s;
    QTest::newRow("timestamp null") << u"Default Start Timestamp"_s << null << u"dtpDefTStamp"_s
                                    << u"2000-01-01 01:01:01"_s;
}

// Loads one stored value, then checks the control it reaches and the parts of the dialog that must
// not depend on the row.
void tst_Options::loadShowsTheRowWithItsFallbacks()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, box);
    QFETCH(QString, expected);
    store(column, value);

    frmOptions dialog;
    dialog.show();
    if (box == u"dtpDefTime"_s) {
        // A time picker shows no date: compare the time alone.
        QCOMPARE(shown(dialog, box).mid(11), expected.mid(11));
    } else {
        QCOMPARE(shown(dialog, box), expected);
    }
    // Whatever is stored, the dialog opens on its first page, and the INI page boxes show the
    // globals, not the row.
    QCOMPARE(control<QTabWidget>(dialog, u"vsIndexTab1"_s)->currentIndex(), 0);
    QCOMPARE(shown(dialog, u"txtINIFile"_s), gIniFile);
    QCOMPARE(shown(dialog, u"txtKestrovaRepository"_s), gRepositoryFile);
    QCOMPARE(shown(dialog, u"txtKestrovaValues"_s), gValuesFile);
    QCOMPARE(shown(dialog, u"txtDatabasesFolder"_s), gDatabasesFolder);
    // Each fallback is applied without showing any message.
    QVERIFY(m_fixture->ui().messages.isEmpty());
}

// Only "O" enables the owner box. A lower-case "o" matches no item, so the list shows its
// placeholder, which is empty here, and the box stays disabled, as it does for null.
void tst_Options::ownerBoxFollowsTheOwnerMode_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("shownMode");
    QTest::addColumn<bool>("boxEnabled");
    QTest::newRow("O") << QVariant(u"O"_s) << u"Override"_s << true;
    QTest::newRow("N") << QVariant(u"N"_s) << u"No"_s << false;
    QTest::newRow("Y") << QVariant(u"Y"_s) << u"Yes"_s << false;
    QTest::newRow("lower-case o") << QVariant(u"o"_s) << QString() << false;
    QTest::newRow("null") << QVariant() << QString() << false;
}

void tst_Options::ownerBoxFollowsTheOwnerMode()
{
    QFETCH(QVariant, code);
    QFETCH(QString, shownMode);
    QFETCH(bool, boxEnabled);
    store(u"Code DataBase Owner"_s, code);
    // The owner name is stored as well, to show that the box keeps its text in every mode, even
    // while disabled.
    store(u"DataBase Owner"_s, u"SALES"_s);

    frmOptions dialog;
    dialog.show();
    QCOMPARE(shown(dialog, u"cboOwner"_s), shownMode);
    QCOMPARE(control<QLineEdit>(dialog, u"txtOwner"_s)->isEnabled(), boxEnabled);
    QCOMPARE(shown(dialog, u"txtOwner"_s), u"SALES"_s);

    // Choosing another mode switches the box; with no mode chosen Close keeps the stored one.
    auto *owner = control<QComboBox>(dialog, u"cboOwner"_s);
    if (shownMode.isEmpty()) {
        click(dialog, u"cmdClose"_s);
        QCOMPARE(stored(u"Code DataBase Owner"_s), code);
    } else {
        // Picks the mode that flips the box: No when the box was enabled, Override when it was
        // not.
        owner->setCurrentIndex(owner->findText(boxEnabled ? u"No"_s : u"Override"_s));
        QCOMPARE(control<QLineEdit>(dialog, u"txtOwner"_s)->isEnabled(), !boxEnabled);
        click(dialog, u"cmdClose"_s);
        // On Close, the list's text is written back as its one-letter code: No becomes "N" and
        // Override becomes "O".
        QCOMPARE(stored(u"Code DataBase Owner"_s).toString(), boxEnabled ? u"N"_s : u"O"_s);
    }
    // Close accepts the dialog in both branches, including the one where no mode was chosen.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_Options::everyFieldChangedIsStoredAndReloaded()
{
    // Appends a key the dialog never shows and keeps the whole INI text. The final comparison then
    // proves that saving options leaves the INI file byte for byte as it was, including keys the
    // dialog does not handle.
    const QString iniBefore = [this] {
        QFile ini(m_fixture->iniFile());
        ini.open(QIODevice::Append);
        ini.write("WEB_HOME=https://example.invalid/\n");
        ini.close();
        ini.open(QIODevice::ReadOnly);
        return QString::fromUtf8(ini.readAll());
    }();
    const QString header = QDir(m_fixture->folder()).filePath(u"header.sql"_s);
    // The header file is created empty, because Close refuses a header file that does not exist,
    // as pageCheckRefusesTheFirstFault shows.
    QFile(header).open(QIODevice::WriteOnly);
    // Ends in a slash, so every folder typed below already has its one separator and should come
    // back unchanged.
    const QString folder = m_fixture->folder() + u"/"_s;

    // A snapshot of every value the dialog holds, taken before Close; a freshly loaded dialog must
    // later return the same snapshot.
    optionsRecord::OptionValues changed;
    {
        frmOptions dialog;
        dialog.show();
        // Picks an item by its text. findText gives -1 for a text the list lacks, and index -1
        // clears the choice, so each item text must match exactly.
        auto pick = [&dialog](const QString &name, const QString &item) {
            auto *list = control<QComboBox>(dialog, name);
            list->setCurrentIndex(list->findText(item));
        };
        pick(u"cboOwner"_s, u"Override"_s);
        setText(dialog, u"txtOwner"_s, u"DBO"_s);
        pick(u"cboDatabase"_s, u"Sybase"_s);
        setText(dialog, u"txtSQLHeaderFile"_s, header);
        control<QCheckBox>(dialog, u"chkAutoConnect"_s)->setChecked(true);
        // 29 February tests a leap day, which a date round trip could lose.
        control<QDateEdit>(dialog, u"dtpDefDate"_s)->setDate(QDate(2024, 2, 29));
        control<QTimeEdit>(dialog, u"dtpDefTime"_s)->setTime(QTime(23, 59, 58));
        control<QDateTimeEdit>(dialog, u"dtpDefTStamp"_s)->setDateTime(QDateTime(QDate(1999, 12, 31), QTime(8, 9, 10)));
        for (const auto &[name, text] : QVector<std::pair<QString, QString>>{
                 {u"txtCommit"_s, u"250"_s},
                 {u"txtGeneratedTextLarge"_s, u"~"_s},
                 {u"txtGeneratedNumLarge"_s, u"-7"_s},
                 {u"txtStartRange"_s, u"3"_s},
                 {u"txtEndRange"_s, u"30"_s},
                 {u"txtFillText"_s, u"@"_s},
                 {u"txtFillNumeric"_s, u"5"_s},
                 {u"txtInputTextFiles"_s, folder + u"in/"_s},
                 {u"txtOutputTextFiles"_s, folder + u"out/"_s},
                 {u"txtInExcel"_s, folder + u"xin/"_s},
                 {u"txtOutExcel"_s, folder + u"xout/"_s},
                 {u"txtJet"_s, folder + u"jet/"_s},
                 {u"txtGenSQL"_s, folder + u"sql/"_s},
                 {u"txtReportFiles"_s, folder + u"reports/"_s},
                 {u"txtCOOLGen"_s, folder + u"models/"_s},
                 {u"txtEditor"_s, u"/usr/bin/true"_s},
                 {u"txtITFDelimiter"_s, u";"_s},
                 {u"txtYrConversion"_s, u"30"_s},
                 {u"txtOTFDelimiter"_s, u"|"_s},
                 {u"txtOTFFieldChar"_s, u"\""_s},
                 {u"txtOTFFieldInt"_s, u"#"_s},
                 {u"txtOTFFieldBoolean"_s, u"!"_s},
                 {u"txtOTFFieldDate"_s, u"%"_s},
                 {u"txtOTFFieldTime"_s, u"&"_s},
                 {u"txtOTFFieldTstamp"_s, u"`"_s},
             }) {
            setText(dialog, name, text);
        }
        pick(u"cboDecimalPoint"_s, u","_s);
        // Each box is flipped from whatever was loaded, so every one of them differs from the
        // stored value.
        for (const QString &name : {u"chkOpenSQLFile"_s, u"chkITFCharacter"_s, u"chkITFInteger"_s, u"chkITFBoolean"_s,
                                    u"chkITFDate"_s, u"ChkITFTime"_s, u"chkITFtimestamp"_s}) {
            auto *check = control<QCheckBox>(dialog, name);
            check->setChecked(!check->isChecked());
        }
        for (const QString &name : {u"cboOTFChar"_s, u"cboOTFInteger"_s, u"cboOTFBoolean"_s, u"cboOTFDate"_s,
                                    u"cboOTFTime"_s, u"cboOTFTstamp"_s}) {
            pick(name, u"Quotes"_s);
        }
        // Each pattern loses its last code in the edit-pattern editor.
        for (const QString &button : {u"cmdITFDate"_s, u"cmdITFTime"_s, u"cmdITFTstamp"_s, u"cmdOTFDate"_s,
                                      u"cmdOTFTime"_s, u"cmdOTFTstamp"_s}) {
            // Each pattern button sits on the input or output page, so its page is shown before
            // the click.
            showPage(dialog, button.startsWith(u"cmdITF"_s) ? optionsRecord::InputPage : optionsRecord::OutputPage);
            // The answer is queued before the click that opens the editor. It removes the last
            // code and presses OK, so every pattern comes back one code shorter.
            m_fixture->ui().dialog([](QDialog &editor) {
                click(editor, u"cmdDeleteLast"_s);
                click(editor, u"cmdUEPOk"_s);
                return editor.result();
            });
            click(dialog, button);
        }
        // The date pattern YYYY-MM-DD loses its last part, both in the box and in the code held by
        // the dialog.
        QCOMPARE(shown(dialog, u"txtITFDate"_s), u"YYYY-MM-"_s);
        QCOMPARE(dialog.patternCode(u"ITFDateCode"_s), u"Y001C002M001C002"_s);
        // Taken after every change and before Close, so the snapshot holds exactly what Close is
        // about to store.
        changed = dialog.values();
        click(dialog, u"cmdClose"_s);
        // The message list is empty only if no page check and no save error fired during Close.
        QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(m_fixture->ui().messages.value(0).text));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The row holds the codes and numbers, not the texts shown.
    QCOMPARE(stored(u"Code DataBase Owner"_s).toString(), u"O"_s);
    QCOMPARE(stored(u"Code C Output Textfile In Quotes"_s).toString(), u"Q"_s);
    QCOMPARE(stored(u"Start Range"_s).toLongLong(), 3);
    QCOMPARE(stored(u"Value Too Large Number"_s).toLongLong(), -7);
    // The timestamp pattern as stored after its editor removed one code; the row holds codes, not
    // the text shown.
    QCOMPARE(stored(u"Code Input Timestamp Edit Pattern"_s).toString(),
             u"Y001C002M001C002D001C002H001C003I001C003S001C003"_s);
    QCOMPARE(stored(u"Default Start Date"_s).toDate(), QDate(2024, 2, 29));
    // Close updates the globals as well as the row, so the next run reads the new decimal point
    // and auto-connect flag without a reload.
    QCOMPARE(gDecimalPoint, u","_s);
    QCOMPARE(gAutoConnect, true);

    frmOptions again;
    again.show();
    // A second dialog loads from the row alone, so equal values prove that every field changed
    // above was stored and read back.
    QCOMPARE(again.values(), changed);

    QFile ini(m_fixture->iniFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Nothing in the INI file changed, including the WEB_HOME line appended at the start.
    QCOMPARE(QString::fromUtf8(ini.readAll()), iniBefore);
}

// Each row fills boxes on one page as "box=text" pairs, then leaves the page. An empty message
// means the page passes. "no input delimiter" also empties the pivot, yet only the delimiter
// message appears, so the first fault found is the only one shown. End 0 counts as no end, so a
// start of 5 passes. A blank fill digit fails, but an empty one passes.
void tst_Options::pageCheckRefusesTheFirstFault_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("settings"); // box=text pairs
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    using P = optionsRecord::Page;
    QTest::newRow("missing header file") << int(P::DatabasePage) << QStringList{u"txtSQLHeaderFile=/no/such.sql"_s}
                                         << u"SQL Header file does not exist"_s << u"txtSQLHeaderFile"_s;
    QTest::newRow("empty header file") << int(P::DatabasePage) << QStringList{u"txtSQLHeaderFile="_s} << QString()
                                       << QString();
    QTest::newRow("start above end") << int(P::DefaultsPage) << QStringList{u"txtStartRange=5"_s, u"txtEndRange=3"_s}
                                     << u"Start range must be less than or equal to end range"_s << u"txtStartRange"_s;
    QTest::newRow("end 0 has no end") << int(P::DefaultsPage) << QStringList{u"txtStartRange=5"_s, u"txtEndRange=0"_s}
                                      << QString() << QString();
    QTest::newRow("start 0") << int(P::DefaultsPage) << QStringList{u"txtStartRange=0"_s, u"txtEndRange=0"_s}
                             << u"Please enter a start range greater than zero"_s << u"txtStartRange"_s;
    QTest::newRow("start empty") << int(P::DefaultsPage) << QStringList{u"txtStartRange="_s}
                                 << u"Please enter a start range greater than zero"_s << u"txtStartRange"_s;
    QTest::newRow("negative range") << int(P::DefaultsPage) << QStringList{u"txtStartRange=-1"_s, u"txtEndRange=-5"_s}
                                    << u"Start range must be less than or equal to end range"_s << u"txtStartRange"_s;
    QTest::newRow("blank fill digit") << int(P::DefaultsPage) << QStringList{u"txtFillNumeric= "_s}
                                      << u"Please enter a digit from 0 to 9 in the Numeric Fill Character"_s
                                      << u"txtFillNumeric"_s;
    QTest::newRow("empty fill digit") << int(P::DefaultsPage) << QStringList{u"txtFillNumeric="_s} << QString()
                                      << QString();
    QTest::newRow("no input delimiter") << int(P::InputPage)
                                        << QStringList{u"txtITFDelimiter="_s, u"txtYrConversion="_s}
                                        << u"Please enter a default delimiter"_s << u"txtITFDelimiter"_s;
    QTest::newRow("no pivot") << int(P::InputPage) << QStringList{u"txtYrConversion="_s}
                              << u"Please enter a Year 2000 conversion value"_s << u"txtYrConversion"_s;
    QTest::newRow("negative pivot") << int(P::InputPage) << QStringList{u"txtYrConversion=-5"_s}
                                    << u"Please enter a Year 2000 conversion value from 0 to 99"_s
                                    << u"txtYrConversion"_s;
    QTest::newRow("pivot 99") << int(P::InputPage) << QStringList{u"txtYrConversion=99"_s} << QString() << QString();
    QTest::newRow("no output delimiter") << int(P::OutputPage) << QStringList{u"txtOTFDelimiter="_s}
                                         << u"Please enter a default delimiter"_s << u"txtOTFDelimiter"_s;
    QTest::newRow("folders never fail") << int(P::FoldersPage) << QStringList{u"txtGenSQL="_s} << QString()
                                        << QString();
}

void tst_Options::pageCheckRefusesTheFirstFault()
{
    QFETCH(int, page);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // End Range is read before the dialog opens, so the end of the test can show that a refused
    // Close wrote nothing.
    const QVariant endBefore = stored(u"End Range"_s);

    frmOptions dialog;
    dialog.show();
    // Waits until the window is active, so the focus check below reflects the dialog's own choice.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    showPage(dialog, page);
    for (const QString &setting : settings) {
        // section(0, 0) is the box name, and section(u'=', 1) is everything after the first "=".
        // For example, "txtSQLHeaderFile=/no/such.sql" sets txtSQLHeaderFile to /no/such.sql, and
        // "txtStartRange=" sets an empty text.
        setText(dialog, setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    auto *tabs = control<QTabWidget>(dialog, u"vsIndexTab1"_s);

    // Leaving the page checks it first.
    const int other = page == optionsRecord::EditorPage ? optionsRecord::FoldersPage : optionsRecord::EditorPage;
    // Any other page will do; the editor page is the target unless the page under test is the
    // editor page itself.
    tabs->setCurrentIndex(other);
    if (message.isEmpty()) {
        QVERIFY(m_fixture->ui().messages.isEmpty());
        QCOMPARE(tabs->currentIndex(), other);
        return;
    }
    // A fault gives exactly one exclamation message, keeps the tab on the faulty page, and moves
    // focus to the box named in the data.
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QCOMPARE(m_fixture->ui().lastMessage().text, message);
    QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(m_fixture->ui().lastMessage().title, u"Kestrova"_s);
    QCOMPARE(tabs->currentIndex(), page);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(dialog, focus));

    // Close shows the same message and stores nothing.
    click(dialog, u"cmdClose"_s);
    // The count reaches two because the first message is still recorded; Close repeats the same
    // text.
    QCOMPARE(m_fixture->ui().messages.size(), 2);
    QCOMPARE(m_fixture->ui().lastMessage().text, message);
    // The dialog stays open after a refused Close.
    QVERIFY(dialog.isVisible());
    QCOMPARE(stored(u"End Range"_s), endBefore);
}

// The fault lies in values stored before the dialog opens, not in anything typed. Close checks
// them all the same, refuses, and saves none of the row, not even the valid change to the commit
// point.
void tst_Options::closeRefusesAStoredStartAboveItsEnd()
{
    store(u"Start Range"_s, 50);
    store(u"End Range"_s, 10);
    store(u"Commit Point"_s, 7);
    frmOptions dialog;
    dialog.show();
    setText(dialog, u"txtCommit"_s, u"99"_s);
    click(dialog, u"cmdClose"_s);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QCOMPARE(m_fixture->ui().lastMessage().text, u"Start range must be less than or equal to end range"_s);
    // Close moves to the page that holds the fault, even though the dialog opened on its first
    // page.
    QCOMPARE(control<QTabWidget>(dialog, u"vsIndexTab1"_s)->currentIndex(), int(optionsRecord::DefaultsPage));
    QCOMPARE(stored(u"Commit Point"_s).toInt(), 7);

    setText(dialog, u"txtEndRange"_s, u"60"_s);
    click(dialog, u"cmdClose"_s);
    // Still one message: the second Close passes its checks, and it stores the new end and the
    // commit point together.
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QCOMPARE(stored(u"Commit Point"_s).toInt(), 99);
    QCOMPARE(stored(u"End Range"_s).toInt(), 60);
}

// A final "/" is added only when the text ends in neither "/" nor "\". An empty folder stays
// empty, with no separator added.
void tst_Options::foldersAreStoredWithOneSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without separator") << u"/data/sql"_s << u"/data/sql/"_s;
    QTest::newRow("with separator") << u"/data/sql/"_s << u"/data/sql/"_s;
    QTest::newRow("with backslash") << u"C:\\sql\\"_s << u"C:\\sql\\"_s;
    QTest::newRow("empty stays empty") << QString() << QString();
}

void tst_Options::foldersAreStoredWithOneSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    frmOptions dialog;
    dialog.show();
    setText(dialog, u"txtGenSQL"_s, text);
    click(dialog, u"cmdClose"_s);
    QCOMPARE(stored(u"Dir SQL"_s).toString(), expected);
}

void tst_Options::folderButtonFillsTheBoxAndCancelKeepsIt()
{
    const QString reports = QDir(m_fixture->folder()).filePath(u"Reports"_s);
    // The folder must exist for the chooser to select it.
    QVERIFY(QDir().mkpath(reports));
    frmOptions dialog;
    dialog.show();
    setText(dialog, u"txtReportFiles"_s, reports);

    QString caption;
    // The answer records the chooser's caption and presses Select, which accepts the folder
    // already typed in the box.
    m_fixture->ui().dialog([&caption](QDialog &chooser) {
        caption = chooser.windowTitle();
        click(chooser, u"cmdSelect"_s);
        return chooser.result();
    });
    click(dialog, u"cmdReportFiles"_s);
    QCOMPARE(caption, u"Select default folder for Log Report Files"_s);
    // The chosen folder comes back with one final separator added.
    QCOMPARE(shown(dialog, u"txtReportFiles"_s), reports + u"/"_s);

    // Replaced by text that is not a folder, to show that Cancel leaves the box exactly as typed.
    setText(dialog, u"txtReportFiles"_s, u"typed by hand"_s);
    m_fixture->ui().dialog([](QDialog &chooser) {
        click(chooser, u"cmdCancel"_s);
        return chooser.result();
    });
    click(dialog, u"cmdReportFiles"_s);
    QCOMPARE(shown(dialog, u"txtReportFiles"_s), u"typed by hand"_s);
}

void tst_Options::patternButtonShowsTheNewPatternAndCancelKeepsIt()
{
    frmOptions dialog;
    dialog.show();
    showPage(dialog, optionsRecord::OutputPage);
    QCOMPARE(shown(dialog, u"txtOTFDate"_s), u"YYYY-MM-DD"_s);
    QString callerSeen;
    // gEditPatternCaller names the button that opened the editor, and it is already set when the
    // editor appears. The editor removes a code, but Cancel must discard that change.
    m_fixture->ui().dialog([&callerSeen](QDialog &editor) {
        callerSeen = gEditPatternCaller;
        click(editor, u"cmdDeleteLast"_s);
        click(editor, u"cmdUEPCancel"_s);
        return editor.result();
    });
    click(dialog, u"cmdOTFDate"_s);
    QCOMPARE(callerSeen, u"cmdOTFDate"_s);
    QCOMPARE(shown(dialog, u"txtOTFDate"_s), u"YYYY-MM-DD"_s);
    // The code held by the dialog is unchanged as well as the text shown.
    QCOMPARE(dialog.patternCode(u"OTFDateCode"_s), u"Y001C002M001C002D001"_s);
}

void tst_Options::cancelStoresNothingAndTheNextShowingStartsAfresh()
{
    // A null pattern, so the later check can tell an untouched row from one that received a
    // pattern.
    store(u"Code Output Date Edit Pattern"_s, QVariant());
    store(u"Commit Point"_s, 10);
    {
        frmOptions dialog;
        dialog.show();
        showPage(dialog, optionsRecord::OutputPage);
        // Cleared first, then set by the editor's answer before it rejects, so a leftover global
        // pattern must not be taken up after a rejected editor.
        gEditPattern.clear();
        m_fixture->ui().dialog([](QDialog &editor) {
            gEditPattern = u"D001"_s;
            editor.reject();
            return int(QDialog::Rejected);
        });
        click(dialog, u"cmdOTFDate"_s);
        setText(dialog, u"txtCommit"_s, u"77"_s);
        click(dialog, u"cmdCancel"_s);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Cancel wrote neither the pattern left in the global nor the typed commit point.
    QVERIFY(stored(u"Code Output Date Edit Pattern"_s).isNull());
    QCOMPARE(stored(u"Commit Point"_s).toInt(), 10);

    frmOptions again;
    again.show();
    // A fresh dialog shows the null pattern as an empty code and an empty box; nothing from the
    // cancelled dialog survives.
    QCOMPARE(again.patternCode(u"OTFDateCode"_s), QString());
    QCOMPARE(shown(again, u"txtOTFDate"_s), QString());
    QCOMPARE(shown(again, u"txtCommit"_s), u"10"_s);
}

void tst_Options::decimalPointChosenHereIsTheOneTheNextRunReads()
{
    store(u"Decimal Point Character"_s, u"."_s);
    // The global is set to match the row, so any change seen later comes from Close.
    gDecimalPoint = u"."_s;
    frmOptions dialog;
    dialog.show();
    auto *point = control<QComboBox>(dialog, u"cboDecimalPoint"_s);
    point->setCurrentIndex(point->findText(u","_s));
    click(dialog, u"cmdClose"_s);
    // Close sets the global at once, with no reload needed.
    QCOMPARE(gDecimalPoint, u","_s);
    QCOMPARE(stored(u"Decimal Point Character"_s).toString(), u","_s);

    QString comma = u"1,5"_s;
    // With a comma as the decimal point, "1,5" passes the value check and is left unchanged.
    QVERIFY(
        modValueChecks::fValidateColumnValue(modGenerateData::RunState(), comma, 10, 0, 0, u"Double"_s, u"D"_s, false));
    QCOMPARE(comma, u"1,5"_s);
    // A full stop is no decimal point now: the value is no number, which stops a run.
    QString fullStop = u"1.5"_s;
    QVERIFY(!modValueChecks::fValidateColumnValue(modGenerateData::RunState(), fullStop, 10, 0, 0, u"Double"_s, u"D"_s,
                                                  false));

    // The next start reads the same point from the row.
    gDecimalPoint.clear();
    modOptionsMaintenance::LoadOptions();
    QCOMPARE(gDecimalPoint, u","_s);
}

void tst_Options::testDatabaseIsCreatedFromHere()
{
    const QString jet = QDir(m_fixture->folder()).filePath(u"My Jet Files"_s);
    QVERIFY(QDir().mkpath(jet));
    // Stored with a final separator, so the test database's path is this folder joined with its
    // file name.
    store(u"Dir Jet MDB"_s, QString(jet + u"/"_s));
    frmOptions dialog;
    dialog.show();
    showPage(dialog, optionsRecord::FoldersPage);
    click(dialog, u"cmdCreateTestDB"_s);
    const QString file = QDir(jet).filePath(u"TestDataBase.mdb"_s);
    // One information message, which names the full path of the new file.
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    QCOMPARE(m_fixture->ui().lastMessage().text, u"The test database has been created: "_s + file);
    QCOMPARE(m_fixture->ui().lastMessage().icon, MsgIcon::Information);
    QVERIFY(QFile::exists(file));
    auto database = db::Database::openFile(file);
    QVERIFY(database->tableExists(u"Test_Data_Type"_s));
    // The new file holds the table Test_Data_Type with its 13 columns.
    QCOMPARE(database->columns({}, u"Test_Data_Type"_s).size(), 13);
}

void tst_Options::anEarlierTestDatabaseIsAskedAboutOnlyWhenItMayBeReplaced_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("asked"); // whether to replace it: answered No
    // Mode 0644 leaves the owner able to write, so the question whether to replace the file
    // appears. Modes 0444 and 0400 do not, so the refusal comes at once without a question.
    QTest::newRow("a file of mode 0644") << 0644 << true;
    QTest::newRow("a file of mode 0444") << 0444 << false;
    QTest::newRow("a file of mode 0400") << 0400 << false;
}

void tst_Options::anEarlierTestDatabaseIsAskedAboutOnlyWhenItMayBeReplaced()
{
    QFETCH(int, mode);
    QFETCH(bool, asked);
    const QString jet = QDir(m_fixture->folder()).filePath(u"My Jet Files"_s);
    QVERIFY(QDir().mkpath(jet));
    store(u"Dir Jet MDB"_s, jet);
    const QString file = QDir(jet).filePath(u"TestDataBase.mdb"_s);
    {
        QFile earlier(file);
        // Four known bytes, so the end of the test can show the earlier file was neither replaced
        // nor truncated.
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("mine") == 4);
    }
    // chmod returns 0 on success; the mode is applied before the dialog opens.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    // Taken after chmod, so the dialog must leave the permissions as this test set them.
    const QFile::Permissions permissions = QFile::permissions(file);
    frmOptions dialog;
    dialog.show();
    showPage(dialog, optionsRecord::FoldersPage);
    click(dialog, u"cmdCreateTestDB"_s);

    const ScriptedUi &ui = m_fixture->ui();
    QCOMPARE(ui.messages.size(), 1);
    if (asked) {
        QCOMPARE(ui.lastMessage().text, u"The file "_s + file + u" already exists.\r\rDo you want to replace it?"_s);
    } else {
        // Refused at once: no question about a file that would be refused after it.
        QCOMPARE(ui.lastMessage().text, u"Unexpected error creating database: \r\r"_s + file +
                                            u"\r\r\rError: 75 Path/File access error (Existing file "_s + file +
                                            u" is not writable)"_s);
    }
    // Whichever way the answer went, the file keeps its bytes and its permissions.
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
    QCOMPARE(QFile::permissions(file), permissions);
}

void tst_Options::headerFileDialogStartsInTheStoredSqlFolder()
{
    const QString sql = QDir(m_fixture->folder()).filePath(u"scripts"_s) + u"/"_s;
    store(u"Dir SQL"_s, sql);
    // The Ui is handed over to install, so a raw pointer is kept for reading it afterwards, and
    // the previous Ui is held for putting back.
    auto scripted = std::make_unique<FileDialogUi>();
    FileDialogUi *fileUi = scripted.get();
    auto previous = UiService::install(std::move(scripted));
    {
        frmOptions dialog;
        dialog.show();
        // A folder typed but not stored yet does not count.
        setText(dialog, u"txtGenSQL"_s, u"/somewhere/else"_s);
        // The answer for the next file dialog only, so the second click gets no file and acts as a
        // cancel.
        fileUi->file(u"/data/header one.sql"_s);
        click(dialog, u"cmdBrowseSQLHeaderFile"_s);
        QCOMPARE(shown(dialog, u"txtSQLHeaderFile"_s), u"/data/header one.sql"_s);
        // With a file named, the dialog starts in its folder; a cancelled dialog keeps the name.
        click(dialog, u"cmdBrowseSQLHeaderFile"_s);
        QCOMPARE(shown(dialog, u"txtSQLHeaderFile"_s), u"/data/header one.sql"_s);
    }
    // Copied while fileUi is still the installed Ui, before the previous one is put back.
    const QStringList folders = fileUi->startFolders;
    UiService::install(std::move(previous));
    // The first start is the stored SQL folder, not the one typed in the box. The second is the
    // folder of the file now named, "/data/header one.sql" giving "/data".
    QCOMPARE(folders, QStringList({sql, u"/data"_s}));
}

void tst_Options::theEditorPickerShowsAllFilesFirst()
{
    auto scripted = std::make_unique<FileDialogUi>();
    FileDialogUi *fileUi = scripted.get();
    auto previous = UiService::install(std::move(scripted));
    {
        frmOptions dialog;
        dialog.show();
        showPage(dialog, optionsRecord::EditorPage);
        // The scripted answer for the editor picker.
        fileUi->file(u"/usr/bin/mousepad"_s);
        click(dialog, u"cmdEditor"_s);
        QCOMPARE(shown(dialog, u"txtEditor"_s), u"/usr/bin/mousepad"_s);
    }
    const QStringList filters = fileUi->filters;
    UiService::install(std::move(previous));
    // A program here has no extension: the first filter must show it.
    QCOMPARE(filters.size(), 1);
    // Filters are separated by ";;", so section 0 is the first filter the picker offers.
    QCOMPARE(filters.first().section(u";;"_s, 0, 0), u"All files (*)"_s);
}

void tst_Options::editFileOpensTheHeaderInTheStoredEditor()
{
    store(u"Editor Exe"_s, u"/usr/bin/stored-editor"_s);
    // The editor is given only a file that is there.
    const QString header = m_fixture->folder() + u"/header.sql"_s;
    QFile file(header);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    store(u"SQL Header File"_s, header);
    // The process runner is replaced by a recorder, so the editor is recorded instead of being
    // started; the previous runner is put back afterwards.
    auto runner = std::make_unique<RecordingProcessRunner>();
    RecordingProcessRunner *recorder = runner.get();
    auto previous = ProcessRunner::install(std::move(runner));
    {
        frmOptions dialog;
        dialog.show();
        showPage(dialog, optionsRecord::EditorPage);
        // A new editor is typed but not stored, so the launch below has to use the stored one.
        setText(dialog, u"txtEditor"_s, u"/usr/bin/new-editor"_s);
        showPage(dialog, optionsRecord::DatabasePage);
        click(dialog, u"cmdEdit"_s);
    }
    const auto calls = recorder->calls;
    ProcessRunner::install(std::move(previous));
    QCOMPARE(calls.size(), 1);
    // One launch, of the stored editor, with the header path as its only argument.
    QCOMPARE(calls.first().program, u"/usr/bin/stored-editor"_s);
    QCOMPARE(calls.first().arguments, QStringList{header});
    // The editor is started without waiting for it.
    QVERIFY(!calls.first().waited);
}

void tst_Options::aNumberTooLargeToStoreIsReportedAndChangesNothing()
{
    store(u"Value Too Large Number"_s, 5);
    frmOptions dialog;
    dialog.show();
    // Eleven digits, too large for the column to store, so the save fails.
    setText(dialog, u"txtGeneratedNumLarge"_s, u"99999999999"_s);
    setText(dialog, u"txtCommit"_s, u"12"_s);
    click(dialog, u"cmdClose"_s);
    QCOMPARE(m_fixture->ui().messages.size(), 1);
    // The failure is reported as one message, and the dialog stays open.
    QVERIFY(m_fixture->ui().lastMessage().text.startsWith(u"Unexpected error occurred saving the options."_s));
    QVERIFY(dialog.isVisible());
    QCOMPARE(stored(u"Value Too Large Number"_s).toInt(), 5);
    // Commit Point keeps 1000, what the row held before, so the valid 12 typed alongside was not
    // saved either.
    QCOMPARE(stored(u"Commit Point"_s).toInt(), 1000);
}

void tst_Options::editingTheIniFileShowsTheNewPathsAndClosesTheDefinition()
{
    const QString elsewhere = QDir(m_fixture->folder()).filePath(u"elsewhere"_s);
    auto opener = std::make_unique<IniEditingOpener>();
    opener->newRepositoryFolder = elsewhere;
    IniEditingOpener *recorder = opener.get();
    // The previous opener is kept so that it can be restored right after the click.
    auto previous = DocumentOpener::install(std::move(opener));
    // An open definition is set up, so the test can show that editing the INI file closes it.
    gDBSId = 4;
    gDBSName = u"Sales"_s;

    frmOptions dialog;
    dialog.show();
    showPage(dialog, optionsRecord::IniFilePage);
    click(dialog, u"cmdEditINIFile"_s);
    // Restored at once, so the checks below run with the usual opener.
    DocumentOpener::install(std::move(previous));

    // The INI file from the globals was handed to the opener, and it was opened only once.
    QCOMPARE(recorder->opened, QStringList{gIniFile});
    // After the edit, the repository path is the folder written into the INI file, joined with the
    // repository file's name.
    QCOMPARE(gRepositoryFile, elsewhere + u"/Kestrova.mdb"_s);
    QCOMPARE(shown(dialog, u"txtKestrovaRepository"_s), gRepositoryFile);
    // The definition's id is reset to 0 and the main state to NotOpen, so the definition no longer
    // counts as open.
    QCOMPARE(gDBSId, 0);
    QCOMPARE(gMainState, NotOpen);
}

void tst_Options::numericBoxesDropLettersAndBlanks()
{
    frmOptions dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    showPage(dialog, optionsRecord::DefaultsPage);
    auto *commit = control<QLineEdit>(dialog, u"txtCommit"_s);
    commit->setFocus();
    // "a1 -b2" becomes "1-2": letters and the blank are dropped, while the digits and the minus
    // sign stay.
    QTest::keyClicks(commit, u"a1 -b2"_s);
    QCOMPARE(commit->text(), u"1-2"_s);
    auto *fill = control<QLineEdit>(dialog, u"txtFillText"_s);
    QTest::mouseClick(fill, Qt::LeftButton);
    // Pending events run first, so the selection made after the click is in place when it is
    // checked.
    QCoreApplication::processEvents();
    // The whole text of the fill box is selected, so the next key typed replaces it.
    QCOMPARE(fill->selectedText(), fill->text());
}

void tst_Options::optionsCommandOpensTheDialogOnTheMainWindow()
{
    frmMain *main = frmMain::load();
    main->show();
    // The answer runs inside the modal dialog that the command opens. It goes to the defaults
    // page, changes the commit point, and closes.
    m_fixture->ui().dialog([](QDialog &dialog) {
        showPage(dialog, optionsRecord::DefaultsPage);
        setText(dialog, u"txtCommit"_s, u"321"_s);
        click(dialog, u"cmdClose"_s);
        return dialog.result();
    });
    main->tool(u"ID_Options"_s)->trigger();
    // Exactly one dialog was shown, recorded under its form name.
    QCOMPARE(m_fixture->ui().dialogsShown, QStringList{u"frmOptions"_s});
    QVERIFY(m_fixture->ui().messages.isEmpty());
    // The value typed in the dialog reached the row, so the command opened the same dialog that
    // Close saves from.
    QCOMPARE(stored(u"Commit Point"_s).toInt(), 321);
}

QTEST_MAIN(tst_Options)
void tst_Options::aValueTypedIsStoredExactlyAndShownAgain_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected"); // in the row after the button; "" with Cancel: the row as it was

    // 255 characters, which the row's name gives as the longest value the column keeps.
    const QString longest(255, u'o');
    const QString quotes = u"O'Hara \"DBA\""_s;
    QTest::newRow("owner with quotes") << int(optionsRecord::DatabasePage) << u"txtOwner"_s << quotes << u"cmdClose"_s
                                       << u"DataBase Owner"_s << quotes;
    QTest::newRow("owner not ASCII") << int(optionsRecord::DatabasePage) << u"txtOwner"_s << u"Ødegård_ü"_s
                                     << u"cmdClose"_s << u"DataBase Owner"_s << u"Ødegård_ü"_s;
    QTest::newRow("owner, the longest the column keeps") << int(optionsRecord::DatabasePage) << u"txtOwner"_s << longest
                                                         << u"cmdClose"_s << u"DataBase Owner"_s << longest;
    QTest::newRow("owner emptied") << int(optionsRecord::DatabasePage) << u"txtOwner"_s << QString() << u"cmdClose"_s
                                   << u"DataBase Owner"_s << QString();
    // For Cancel rows the expected text goes unused; the test compares the whole row with its
    // state before instead.
    QTest::newRow("owner, Cancel") << int(optionsRecord::DatabasePage) << u"txtOwner"_s << quotes << u"cmdCancel"_s
                                   << u"DataBase Owner"_s << QString();
    QTest::newRow("text too large, not ASCII") << int(optionsRecord::DefaultsPage) << u"txtGeneratedTextLarge"_s
                                               << u"§€"_s << u"cmdClose"_s << u"Value Too Large String"_s << u"§€"_s;
    QTest::newRow("fill character not ASCII") << int(optionsRecord::DefaultsPage) << u"txtFillText"_s << u"ß"_s
                                              << u"cmdClose"_s << u"Fill Character"_s << u"ß"_s;
    QTest::newRow("fill character, Cancel") << int(optionsRecord::DefaultsPage) << u"txtFillText"_s << u"ß"_s
                                            << u"cmdCancel"_s << u"Fill Character"_s << QString();
    QTest::newRow("editor with quotes") << int(optionsRecord::EditorPage) << u"txtEditor"_s << u"/opt/it's \"ed\""_s
                                        << u"cmdClose"_s << u"Editor Exe"_s << u"/opt/it's \"ed\""_s;
    // A folder is stored with one final separator added, as foldersAreStoredWithOneSeparator
    // shows.
    QTest::newRow("a folder not ASCII") << int(optionsRecord::FoldersPage) << u"txtReportFiles"_s << u"/tmp/données"_s
                                        << u"cmdClose"_s << u"Dir Report"_s << u"/tmp/données/"_s;
    QTest::newRow("input delimiter a quote") << int(optionsRecord::InputPage) << u"txtITFDelimiter"_s << u"'"_s
                                             << u"cmdClose"_s << u"Input File Delimiter"_s << u"'"_s;
    QTest::newRow("output quote character a double quote")
        << int(optionsRecord::OutputPage) << u"txtOTFFieldChar"_s << u"\""_s << u"cmdClose"_s
        << u"Char C Output Textfile In Quotes"_s << u"\""_s;
    QTest::newRow("output delimiter not ASCII") << int(optionsRecord::OutputPage) << u"txtOTFDelimiter"_s << u"¦"_s
                                                << u"cmdClose"_s << u"Output File Delimiter"_s << u"¦"_s;
}

void tst_Options::aValueTypedIsStoredExactlyAndShownAgain()
{
    QFETCH(int, page);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, column);
    QFETCH(QString, expected);

    // Options stored once, so that Cancel has a row to leave alone.
    {
        frmOptions first;
        first.show();
        click(first, u"cmdClose"_s);
    }
    // The row as the first Close left it, which a Cancel must leave exactly as it is.
    const QVariantList before = storedRow();
    {
        frmOptions dialog;
        dialog.show();
        // The owner box is enabled only in Override mode, so that mode is chosen before typing.
        if (box == u"txtOwner"_s) {
            auto *mode = control<QComboBox>(dialog, u"cboOwner"_s);
            mode->setCurrentIndex(mode->findText(u"Override"_s));
        }
        showPage(dialog, page);
        auto *line = control<QLineEdit>(dialog, box);
        line->setFocus();
        // Ctrl+A selects the loaded text, so the typing below replaces it, and Delete leaves the
        // box empty.
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty()) {
            QTest::keyClick(line, Qt::Key_Delete);
        } else {
            // Typed as key events, so the box's own handling of keys applies to each character,
            // including characters that are not ASCII.
            test::typeKeys(line, typed);
        }
        click(dialog, button);
        QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(m_fixture->ui().messages.value(0).text));
        // Both buttons close the dialog when no check fails.
        QVERIFY(!dialog.isVisible());
    }
    if (button == u"cmdCancel"_s) {
        QCOMPARE(storedRow(), before);
        return;
    }
    // The row holds exactly what was typed, quotes and all, plus a final separator for a folder.
    QCOMPARE(stored(column).toString(), expected);
    frmOptions again;
    again.show();
    // A fresh dialog shows the stored value again, with nothing lost on loading.
    QCOMPARE(shown(again, box), expected);
}

// Each row stores something its control could not produce, such as a value longer than the box
// allows or an item the list lacks. The dialog shows the value and writes back exactly what was
// stored. The quoting code "QQ" is shown as None, and a timestamp with half a second is shown
// without the fraction, yet on Close both keep their stored values.
void tst_Options::aStoredValueItsControlCannotTakeIsShownAndKept_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected"); // what the control shows

    QTest::newRow("a commit point longer than its box")
        << u"Commit Point"_s << QVariant(100000) << u"txtCommit"_s << u"100000"_s;
    QTest::newRow("an end range longer than its box")
        << u"End Range"_s << QVariant(1234567890) << u"txtEndRange"_s << u"1234567890"_s;
    QTest::newRow("a fill digit of two digits") << u"Fill Digit"_s << QVariant(12) << u"txtFillNumeric"_s << u"12"_s;
    QTest::newRow("a fill text of two letters")
        << u"Fill Character"_s << QVariant(u"ab"_s) << u"txtFillText"_s << u"ab"_s;
    QTest::newRow("a year pivot of three digits")
        << u"YY Year 2000 Conversion"_s << QVariant(150) << u"txtYrConversion"_s << u"150"_s;
    QTest::newRow("an input delimiter of two")
        << u"Input File Delimiter"_s << QVariant(u"||"_s) << u"txtITFDelimiter"_s << u"||"_s;
    QTest::newRow("an output delimiter of two")
        << u"Output File Delimiter"_s << QVariant(u"||"_s) << u"txtOTFDelimiter"_s << u"||"_s;
    QTest::newRow("a quote of two") << u"Char C Output Textfile In Quotes"_s << QVariant(u"<>"_s)
                                    << u"txtOTFFieldChar"_s << u"<>"_s;
    QTest::newRow("a target not in the list")
        << u"Target DataBase"_s << QVariant(u"Informix"_s) << u"cboDatabase"_s << u"Informix"_s;
    QTest::newRow("a decimal point not in the list")
        << u"Decimal Point Character"_s << QVariant(u";"_s) << u"cboDecimalPoint"_s << u";"_s;
    QTest::newRow("a quoting code the list has no entry for")
        << u"Code I Output Textfile In Quotes"_s << QVariant(u"QQ"_s) << u"cboOTFInteger"_s << u"None"_s;
    QTest::newRow("a start date before the picker's first day")
        << u"Default Start Date"_s << QVariant(QDateTime(QDate(1700, 1, 1), QTime(0, 0))) << u"dtpDefDate"_s
        << u"1700-01-01 00:00:00"_s;
    QTest::newRow("a start timestamp with a fraction")
        << u"Default Start Timestamp"_s << QVariant(QDateTime(QDate(2024, 1, 1), QTime(10, 0, 0, 500)))
        << u"dtpDefTStamp"_s << u"2024-01-01 10:00:00"_s;
    QTest::newRow("a folder without a final separator")
        << u"Dir SQL"_s << QVariant(u"/tmp/scripts"_s) << u"txtGenSQL"_s << u"/tmp/scripts"_s;
    QTest::newRow("a folder with a final backslash")
        << u"Dir Report"_s << QVariant(u"C:\\Reports\\"_s) << u"txtReportFiles"_s << u"C:\\Reports\\"_s;
    QTest::newRow("a number with letters after it")
        << u"Value Too Large Number"_s << QVariant(u"12abc"_s) << u"txtGeneratedNumLarge"_s << u"12abc"_s;
    QTest::newRow("a number with a fraction")
        << u"Value Too Large Number"_s << QVariant(u"7.5"_s) << u"txtGeneratedNumLarge"_s << u"7.5"_s;
}

void tst_Options::aStoredValueItsControlCannotTakeIsShownAndKept()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, box);
    QFETCH(QString, expected);
    store(column, value);
    // The row after the odd value is stored; the column must still hold that value after Close.
    const QVariantList before = storedRow();
    frmOptions dialog;
    dialog.show();
    QCOMPARE(shown(dialog, box), expected);
    click(dialog, u"cmdClose"_s);
    QVERIFY2(m_fixture->ui().messages.isEmpty(), qPrintable(m_fixture->ui().messages.value(0).text));
    QVERIFY(!dialog.isVisible());
    // storedColumns and storedRow share one field order, so indexOf gives this column's value from
    // before the dialog opened.
    QCOMPARE(stored(column), before.at(int(storedColumns().indexOf(column))));
    if (column == u"Decimal Point Character"_s) {
        // The kept decimal point also reaches the global that the next run reads.
        QCOMPARE(gDecimalPoint, u";"_s);
    }
}

#include "tst_options.moc"
