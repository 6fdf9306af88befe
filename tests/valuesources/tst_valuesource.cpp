/*
 * Drives the value-source editor frmValueSource through its widgets and checks what it shows,
 * which messages it raises and what it writes to the repository. Each test builds its own
 * EditorFixture, calls current() to set the global column state the form's constructor reads, then
 * opens the form and finds widgets by object name with box, list and choose. Nested dialogs are
 * answered by scripts queued with ui().dialog() or ui().file() before the click that opens them.
 * Scripts are used in the order they were queued. Results come back through globals such as
 * gValueSourceSaved, gValueSourceDescription and gValueCONId, and through the Value Source row
 * that row() reads back.
 */
#include "../generation/ValueSourceFixture.h"
#include "OpenerScope.h"
#include "ValueListSupport.h"

#include "platform/Process.h"
#include "valuesources/frmValueSource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Builds the path of a shipped fixture file under the folder named by the KESTROVA_FIXTURES
// environment variable. For example, folder "valuesources" and name "names.txt" give
// <root>/valuesources/names.txt.
QString fixture(const QString &folder, const QString &name)
{
    return qEnvironmentVariable("KESTROVA_FIXTURES") + u'/' + folder + u'/' + name;
}

// findChild searches all descendants and returns nullptr when no QLineEdit has that object name.
// Callers use the result without checking, so the name must match a widget on the form.
QLineEdit *box(QDialog &form, const QString &name)
{
    return form.findChild<QLineEdit *>(name);
}

// Same lookup as box, for combo boxes. Callers also dereference the result directly.
QComboBox *list(QDialog &form, const QString &name)
{
    return form.findChild<QComboBox *>(name);
}

// On a non-editable combo, setCurrentText selects only an item already in the list, and the change
// signals make the form's handlers run. A text with no matching item leaves the selection as it
// was.
void choose(QDialog &form, const QString &name, const QString &item)
{
    list(form, name)->setCurrentText(item);
}

//! A definition with a table ITEM of one column per kind of source, a rule over it, a category
//! (1, "Category 1"), a conversion code (5) and a second database holding PEOPLE.NAME.
class EditorFixture : public ValueSourceFixture
{
public:
    // When the base fixture is not valid, the constructor stops here and every column id stays 0,
    // which is why each test checks isValid() first. The saved ids are what current() and row()
    // take to address one column of the rule.
    EditorFixture()
    {
        if (!isValid()) {
            return;
        }
        id = addColumn(table(), u"ID"_s, u"Integer"_s);
        colour = addColumn(table(), u"COLOUR"_s, u"Character"_s, 20);
        name = addColumn(table(), u"NAME"_s, u"Character"_s, 30);
        code = addColumn(table(), u"CODE"_s, u"Character"_s, 4);
        word = addColumn(table(), u"WORD"_s, u"Character"_s, 10);
        person = addColumn(table(), u"PERSON"_s, u"Character"_s, 10);
        // BORN is the only Date column. The edit-pattern and category data-type tests use it.
        born = addColumn(table(), u"BORN"_s, u"Date"_s);
        rule = addTableRule(table(), 1, 5, 5);
        // Category 1 holds "red" and "green", and conversion code 5 maps "red" to "Rood". Together
        // they give the Generic Value kind something to choose.
        addCategory(1, {u"red"_s, u"green"_s});
        addConversionCode(5, {{u"red"_s, u"Rood"_s}});
        // The second database lives in the fixture's own folder. It holds PEOPLE.NAME with three
        // rows, and enterConnection points the connection dialog at it.
        otherDatabase = folder() + u"/other.db"_s;
        auto other = db::Database::createFile(otherDatabase);
        other->execute(u"CREATE TABLE [PEOPLE] ([NAME] TEXT(20))"_s);
        other->execute(u"INSERT INTO [PEOPLE] VALUES ('Ann'), ('Bob'), ('Cy')"_s);
    }

    //! Shared state as the rule editor leaves it for one column of the rule.
    void current(long column, const QString &columnName, const QString &dataType) const
    {
        // The form's constructor reads these globals, so this must run before the form is built.
        // The column id goes into both gTCRId and gCOLId. With gTABName "Item" and column name
        // "Name", a new form's title is expected as "Alternate Data Source for: ITEM name".
        gDBSId = 1;
        gTSOId = 1;
        gTABId = table();
        gTABName = u"Item"_s;
        gTTRId = rule;
        gTCRId = column;
        gCOLId = column;
        gCOLName = columnName;
        gCOLDataType = dataType;
    }

    //! The stored row of a column, every field the editor writes.
    static QVariantMap row(long rule, long column)
    {
        // Opens the repository before querying through gRepository. The ids are passed as
        // qlonglong bind values. When no row matches, an empty map is returned, and tests use that
        // to prove nothing was stored.
        OpenRepository();
        const db::Recordset rs =
            gRepository->openRecordset(u"SELECT * FROM [Value Source] WHERE [FK TTR Id] = ? AND [FK TCR Id] = ?"_s,
                                       {qlonglong(rule), qlonglong(column)});
        QVariantMap fields;
        if (!rs.eof()) {
            for (const db::FieldInfo &field : rs.fields()) {
                // Fields whose names start with "temp" are left out, so comparing two reads of the
                // same row ignores them.
                if (!field.name.startsWith(u"temp"_s)) {
                    fields.insert(field.name, rs.value(field.name));
                }
            }
        }
        return fields;
    }

    // The table name is pasted between brackets, not bound, so only the fixed table names the
    // tests pass belong here.
    static qint64 count(const QString &table)
    {
        OpenRepository();
        return gRepository->scalar(u"SELECT COUNT(*) FROM ["_s + table + u']').toLongLong();
    }

    //! The next connection dialog is filled with the second database, its table and column.
    void enterConnection()
    {
        // The path is copied into a local so the script captures a QString by value. The script
        // runs later, when the form opens the connection dialog.
        const QString file = otherDatabase;
        // cmdRefresh is clicked before the table and column are chosen, because choose picks only
        // items already in the lists. The returned result is the exit code the caller of the
        // dialog sees.
        ui().dialog([file](QDialog &dialog) {
            dialog.findChild<QRadioButton *>(u"optJet"_s)->click();
            box(dialog, u"txtMDB"_s)->setText(file);
            click(dialog, u"cmdRefresh"_s);
            choose(dialog, u"cboTable"_s, u"PEOPLE"_s);
            choose(dialog, u"cboColumn"_s, u"NAME"_s);
            click(dialog, u"cmdOK"_s);
            return dialog.result();
        });
    }

    //! The next value-list dialog chooses the category of that name.
    void chooseCategory(const QString &categoryName)
    {
        // Finds the grid row whose Name column holds the category name, makes it current and
        // closes the dialog. The form then takes that category, as txtCategory shows after
        // cmdBrowseCategory.
        ui().dialog([categoryName](QDialog &dialog) {
            GridDriver cat(dialog, u"grdCAT"_s);
            cat.go(cat.row(u"Name"_s, categoryName));
            click(dialog, u"cmdClose"_s);
            return dialog.result();
        });
    }

    // Column and rule ids as the repository assigned them, all 0 when the fixture is not valid.
    long id = 0, colour = 0, name = 0, code = 0, word = 0, person = 0, born = 0, rule = 0;
    QString otherDatabase;
};

} // namespace

// Each slot builds its own EditorFixture and form, so no repository state carries over from one
// test to the next.
class tst_ValueSource : public QObject
{
    Q_OBJECT

private slots:
    void aNewSourceOpensWithItsDefaults();
    void theEditPatternButtonFollowsTheDataType_data();
    void theEditPatternButtonFollowsTheDataType();
    void aKindKeepsOnlyWhatItUses();
    void aStoredRowIsShownAsTheKindUsesIt_data();
    void aStoredRowIsShownAsTheKindUsesIt();
    void eachKindSavedByTheEditorReloadsAndRuns();
    void aFailedCheckWritesNothingAndKeepsTheDialog();
    void leavingWithoutOkLeavesTheRepositoryAsItWas_data();
    void leavingWithoutOkLeavesTheRepositoryAsItWas();
    void anUnsuitableCategoryIsNamedAndKept();
    void theEditPatternBoxShowsWhatOkStores();
    void viewShowsTheSourceOfTheKind();
    void viewOfATextFileThatIsNotNamedSaysSo_data();
    void viewOfATextFileThatIsNotNamedSaysSo();
    void theFileChooserStartsWhereTheSourceIs_data();
    void theFileChooserStartsWhereTheSourceIs();
    void optionsThatCannotBeReadAreNamedAndNoChooserShows();
    void aWorkbookThatCannotBeOpenedIsNamedWithTheReason_data();
    void aWorkbookThatCannotBeOpenedIsNamedWithTheReason();
    void aValueTypedIsStoredAndOkAgainChangesNothing_data();
    void aValueTypedIsStoredAndOkAgainChangesNothing();
    void aStoredValueLongerThanItsBoxIsShownWholeAndKept_data();
    void aStoredValueLongerThanItsBoxIsShownWholeAndKept();

private:
    std::unique_ptr<EditorFixture> m_fx;
};

// A fresh source for the NAME column opens on Generic Value with the default rows, interval, hold
// frequency and list choices.
void tst_ValueSource::aNewSourceOpensWithItsDefaults()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.name, u"Name"_s, u"Character"_s);
    // Stale values are planted before the form opens, so the checks at the end prove that the
    // constructor of a new source clears them to 0 and an empty string.
    gValueCONId = 9;
    gValueSourceDescription = u"old"_s;
    frmValueSource form;
    form.show();
    QCOMPARE(form.windowTitle(), u"Alternate Data Source for: ITEM name"_s);
    QVERIFY(form.findChild<QRadioButton *>(u"optGenValF"_s)->isChecked());
    QCOMPARE(box(form, u"txtStartRow"_s)->text(), u"1"_s);
    // The default end row is 999999999, the nine-digit value the box also takes as its longest, as
    // the typed-value test shows.
    QCOMPARE(box(form, u"txtEndRow"_s)->text(), u"999999999"_s);
    QCOMPARE(box(form, u"txtReadInt"_s)->text(), u"1"_s);
    QCOMPARE(box(form, u"txtHoldFr"_s)->text(), u"1"_s);
    QCOMPARE(list(form, u"cboReadFOrd"_s)->currentText(), u"Random"_s);
    QCOMPARE(list(form, u"cboInpQuotes"_s)->currentText(), u"Default"_s);
    QCOMPARE(list(form, u"cboEOF"_s)->currentText(), u"Loop"_s);
    // With Random order, the read interval and the end-of-values choice do not apply, so both
    // start disabled.
    QVERIFY(!box(form, u"txtReadInt"_s)->isEnabled());
    QVERIFY(!list(form, u"cboEOF"_s)->isEnabled());
    QCOMPARE(gValueCONId, 0L);
    QCOMPARE(gValueSourceDescription, QString());
    // Sequential reading opens the interval and the end of values.
    choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
    QVERIFY(box(form, u"txtReadInt"_s)->isEnabled());
    QVERIFY(list(form, u"cboEOF"_s)->isEnabled());
}

void tst_ValueSource::theEditPatternButtonFollowsTheDataType_data()
{
    // The button is expected enabled only for "Date", "Time" and "TimeStamp". "Timestamp", which
    // differs from "TimeStamp" only in case, is expected disabled, so the match is case-sensitive.
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Date") << u"Date"_s << true;
    QTest::newRow("Time") << u"Time"_s << true;
    QTest::newRow("TimeStamp") << u"TimeStamp"_s << true;
    QTest::newRow("Timestamp") << u"Timestamp"_s << false;
    QTest::newRow("Character") << u"Character"_s << false;
}

void tst_ValueSource::theEditPatternButtonFollowsTheDataType()
{
    QFETCH(QString, dataType);
    QFETCH(bool, enabled);
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.born, u"BORN"_s, dataType);
    // The form is never shown here, so the button state must already be set when the constructor
    // returns.
    frmValueSource form;
    QCOMPARE(form.findChild<QPushButton *>(u"cmdVSDateEdPat"_s)->isEnabled(), enabled);
}

// Switching the kind clears the fields the new kind does not use and puts back its defaults, so a
// value entered for one kind is never stored for another.
void tst_ValueSource::aKindKeepsOnlyWhatItUses()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.name, u"Name"_s, u"Character"_s);
    frmValueSource form;
    form.show();
    // The category script is queued before cmdBrowseCategory opens the list dialog that consumes
    // it.
    f.chooseCategory(u"Category 1"_s);
    click(form, u"cmdBrowseCategory"_s);
    QCOMPARE(box(form, u"txtCategory"_s)->text(), u"Category 1"_s);

    // Leaving Generic Value empties the category. The delimited kind starts its field number at 1.
    form.findChild<QRadioButton *>(u"optTxtDelF"_s)->click();
    QCOMPARE(box(form, u"txtCategory"_s)->text(), QString());
    QCOMPARE(box(form, u"txtDelFNum"_s)->text(), u"1"_s);
    box(form, u"txtNamePath"_s)->setText(u"/data/in.txt"_s);
    box(form, u"txtDelimiter"_s)->setText(u";"_s);
    box(form, u"txtStartRow"_s)->setText(u"4"_s);
    // Going to positional keeps the path but drops the delimiter and field number, sets the start
    // column to 1 and puts the start row back from 4 to 1.
    form.findChild<QRadioButton *>(u"optTxtPosF"_s)->click();
    QCOMPARE(box(form, u"txtNamePath"_s)->text(), u"/data/in.txt"_s);
    QCOMPARE(box(form, u"txtDelimiter"_s)->text(), QString());
    QCOMPARE(box(form, u"txtDelFNum"_s)->text(), QString());
    QCOMPARE(box(form, u"txtStartCol"_s)->text(), u"1"_s);
    QCOMPARE(box(form, u"txtStartRow"_s)->text(), u"1"_s);
    // Back on delimited, the field number returns to its default 1, but the delimiter typed
    // earlier does not come back.
    form.findChild<QRadioButton *>(u"optTxtDelF"_s)->click();
    QCOMPARE(box(form, u"txtDelFNum"_s)->text(), u"1"_s);
    QCOMPARE(box(form, u"txtDelimiter"_s)->text(), QString());
    // Back on Generic Value the category is chosen again: the one left behind is not stored.
    form.findChild<QRadioButton *>(u"optGenValF"_s)->click();
    click(form, u"cmdOK"_s);
    // OK is refused with this message, and row() stays empty, proving that nothing was written.
    QCOMPARE(f.ui().lastMessage().text, u"Please select a Kestrova Category of Values"_s);
    QVERIFY(EditorFixture::row(f.rule, f.name).isEmpty());
}

void tst_ValueSource::aStoredRowIsShownAsTheKindUsesIt_data()
{
    // Each row gives the stored fields, the kind radio button expected checked, the six texts in
    // the order of the comment on "shown", and whether the reading controls are enabled.
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>(
        "shown"); //!< read interval, read order, end of values, start row, end row, field number
    QTest::addColumn<bool>("readingOpen");
    // Random order ("R") shows the read interval as its default 1 even though 5 is stored, and
    // keeps both read controls disabled. The stored "S" still shows as Stop.
    QTest::newRow("random with its stored end of values")
        << QVariantMap{{u"Type"_s, u"D"_s},
                       {u"Read File Order"_s, u"R"_s},
                       {u"File Read Interval"_s, 5},
                       {u"If End of File"_s, u"S"_s},
                       {u"Delimited Field Number"_s, 3}}
        << u"optTxtDelF"_s << QStringList{u"1"_s, u"Random"_s, u"Stop"_s, u"1"_s, u"999999999"_s, u"3"_s} << false;
    // With no Read File Order stored, the row opens as Sequential and keeps its interval 2 and
    // rows 4 to 9. The positional kind leaves the field number box empty.
    QTest::newRow("sequential") << QVariantMap{{u"Type"_s, u"P"_s},
                                               {u"File Read Interval"_s, 2},
                                               {u"Start from Row"_s, 4},
                                               {u"End at Row"_s, 9}}
                                << u"optTxtPosF"_s
                                << QStringList{u"2"_s, u"Sequential"_s, u"Stop"_s, u"4"_s, u"9"_s, QString()} << true;
    // Null start row, end row and field number fall back to 1, 999999999 and 1.
    QTest::newRow("empty rows and field number take their defaults")
        << QVariantMap{{u"Type"_s, u"D"_s},
                       {u"Start from Row"_s, QVariant()},
                       {u"End at Row"_s, QVariant()},
                       {u"Delimited Field Number"_s, QVariant()}}
        << u"optTxtDelF"_s << QStringList{u"1"_s, u"Sequential"_s, u"Stop"_s, u"1"_s, u"999999999"_s, u"1"_s} << true;
    // Type "Z" matches no kind, so the form falls back to the Generic Value button with the same
    // defaults.
    QTest::newRow("an unknown kind opens as a generic value")
        << QVariantMap{{u"Type"_s, u"Z"_s}, {u"FK CAT Id"_s, 1}} << u"optGenValF"_s
        << QStringList{u"1"_s, u"Sequential"_s, u"Stop"_s, u"1"_s, u"999999999"_s, QString()} << true;
}

void tst_ValueSource::aStoredRowIsShownAsTheKindUsesIt()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QString, kind);
    QFETCH(QStringList, shown);
    QFETCH(bool, readingOpen);
    EditorFixture f;
    QVERIFY(f.isValid());
    // The row is written straight into the repository with the Type taken from the map, before the
    // form exists to read it.
    ValueSourceFixture::addValueSource(f.rule, f.table(), f.name, fields.value(u"Type"_s).toString(), fields);
    f.current(f.name, u"NAME"_s, u"Character"_s);
    // Opening a stored row must not clear the description. A new source does clear it, as
    // aNewSourceOpensWithItsDefaults shows.
    gValueSourceDescription = u"kept"_s;
    frmValueSource form;
    QVERIFY(form.findChild<QRadioButton *>(kind)->isChecked());
    QCOMPARE((QStringList{box(form, u"txtReadInt"_s)->text(), list(form, u"cboReadFOrd"_s)->currentText(),
                          list(form, u"cboEOF"_s)->currentText(), box(form, u"txtStartRow"_s)->text(),
                          box(form, u"txtEndRow"_s)->text(), box(form, u"txtDelFNum"_s)->text()}),
             shown);
    QCOMPARE(box(form, u"txtReadInt"_s)->isEnabled(), readingOpen);
    QCOMPARE(list(form, u"cboEOF"_s)->isEnabled(), readingOpen);
    QCOMPARE(gValueSourceDescription, u"kept"_s);
}

void tst_ValueSource::eachKindSavedByTheEditorReloadsAndRuns()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    // One case per kind: the column to edit, its name for current(), a script that fills the form
    // for that kind, and the description OK is expected to leave in gValueSourceDescription.
    struct Case {
        long column;
        QString name;
        std::function<void(frmValueSource &)> fill;
        QString description;
    };
    const QVector<Case> cases = {
        {f.colour, u"COLOUR"_s,
         [&f](frmValueSource &form) {
             // Two scripts are queued in order. The first picks the category for
             // cmdBrowseCategory, the second closes the codes dialog opened by cmdCNV.
             f.chooseCategory(u"Category 1"_s);
             click(form, u"cmdBrowseCategory"_s);
             f.ui().dialog([](QDialog &codes) {
                 click(codes, u"cmdClose"_s);
                 return codes.result();
             });
             // The codes dialog is closed without a choice, so the fixture's conversion code 5 is
             // set in gCNVId before the click.
             gCNVId = 5;
             click(form, u"cmdCNV"_s);
             choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
         },
         u"Category: Category 1"_s},
        {f.name, u"NAME"_s,
         [](frmValueSource &form) {
             form.findChild<QRadioButton *>(u"optTxtDelF"_s)->click();
             // names.txt is read as comma-delimited. The quotes handling is set to "Quotes".
             box(form, u"txtNamePath"_s)->setText(fixture(u"valuesources"_s, u"names.txt"_s));
             box(form, u"txtDelimiter"_s)->setText(u","_s);
             choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
             choose(form, u"cboInpQuotes"_s, u"Quotes"_s);
         },
         u"File: names.txt"_s},
        {f.code, u"CODE"_s,
         [](frmValueSource &form) {
             form.findChild<QRadioButton *>(u"optTxtPosF"_s)->click();
             box(form, u"txtNamePath"_s)->setText(fixture(u"valuesources"_s, u"dates.txt"_s));
             // An end column of 4 matches the width of the CODE column.
             box(form, u"txtEndCol"_s)->setText(u"4"_s);
             choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
         },
         u"File: dates.txt"_s},
        {f.word, u"WORD"_s,
         [](frmValueSource &form) {
             form.findChild<QRadioButton *>(u"optExcel"_s)->click();
             // The workbook source reads sheet "Data" from row 2 in one column, with "END" as the
             // row end cell.
             box(form, u"txtNamePath"_s)->setText(fixture(u"workbooks"_s, u"values.xlsx"_s));
             box(form, u"txtExcel"_s)->setText(u"Data"_s);
             box(form, u"txtStartRow"_s)->setText(u"2"_s);
             box(form, u"txtEndCol"_s)->setText(u"1"_s);
             box(form, u"txtRowTerminator"_s)->setText(u"END"_s);
             choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
         },
         u"Spreadsheet: values.xlsx"_s},
        {f.person, u"PERSON"_s,
         [&f](frmValueSource &form) {
             form.findChild<QRadioButton *>(u"optDatabase"_s)->click();
             f.enterConnection();
             click(form, u"cmdBrowseDB"_s);
             // The description names the DBMS, only the file name of the database, and the table
             // and column chosen in the connection dialog.
             QCOMPARE(box(form, u"txtOtherDB"_s)->text(),
                      u" DBMS: 'Jet' MDB: 'other.db' Table: 'PEOPLE' Column: 'NAME'"_s);
             choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
         },
         u" DBMS: 'Jet' MDB: 'other.db' Table: 'PEOPLE' Column: 'NAME'"_s},
    };
    // Every case saves through OK with end-of-values Loop. Any message is reported with the case's
    // column name, so a failure points at the kind that raised it.
    for (const Case &c : cases) {
        f.current(c.column, c.name, u"Character"_s);
        frmValueSource form;
        form.show();
        c.fill(form);
        choose(form, u"cboEOF"_s, u"Loop"_s);
        click(form, u"cmdOK"_s);
        const QString shown = f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text;
        QVERIFY2(shown.isEmpty(), qPrintable(c.name + u": "_s + shown));
        QVERIFY(gValueSourceSaved);
        QCOMPARE(gValueSourceDescription, c.description);
        const QVariantMap saved = EditorFixture::row(f.rule, c.column);
        QVERIFY(!saved.isEmpty());

        // Opened again and confirmed unchanged, the row stays as it was.
        QVERIFY(frmValueSource::ShowValueSource() == false); // the script closes it unconfirmed
        f.ui().dialog([](QDialog &again) {
            click(again, u"cmdOK"_s);
            return again.result();
        });
        // The script queued just before is used by this call. It clicks OK, so the call returns
        // true, and the row compares equal to the one read right after saving.
        QVERIFY(frmValueSource::ShowValueSource());
        QCOMPARE(EditorFixture::row(f.rule, c.column), saved);
    }
    QCOMPARE(EditorFixture::count(u"Database Connection"_s), 2);
    OpenRepository();
    // Saving a source marks its rule column with generate type 'V', so the five cases give five
    // such columns.
    QCOMPARE(gRepository
                 ->scalar(u"SELECT COUNT(*) FROM [TSO Insert Column Rule] WHERE [FK TTR Id] = ? AND "
                          "[Code Generate Data Type] = 'V'"_s,
                          {qlonglong(f.rule)})
                 .toInt(),
             5);

    QString text;
    // The whole rule is generated for DB2 into run.sql. The output must match the stored expected
    // script once the run date is taken out.
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, &text));
    QVERIFY(f.ui().messages.isEmpty());
    const QString actual = GenerationFixture::withoutRunDate(text);
    const QString expected = GenerationFixture::readText(fixture(u"valuesources"_s, u"editor-db2.sql"_s));
    // On a mismatch, the actual text is written to actual-editor-db2.sql in the working folder so
    // it can be compared by hand before QCOMPARE fails.
    if (actual != expected) {
        QFile out(QDir::current().filePath(u"actual-editor-db2.sql"_s));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(actual.toUtf8());
        }
    }
    QCOMPARE(actual, expected);
}

void tst_ValueSource::aFailedCheckWritesNothingAndKeepsTheDialog()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.name, u"NAME"_s, u"Character"_s);
    frmValueSource form;
    form.show();
    form.findChild<QRadioButton *>(u"optTxtPosF"_s)->click();
    // The missing file sits in the fixture's folder, so its name is valid but no file exists
    // there.
    box(form, u"txtNamePath"_s)->setText(f.folder() + u"/missing.txt"_s);
    click(form, u"cmdOK"_s);
    QCOMPARE(f.ui().lastMessage().text, u"Please select a valid input file name and path."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    QVERIFY(form.isVisible());
    // The refused path is left selected whole in its box, and the form stays open for correction.
    QCOMPARE(box(form, u"txtNamePath"_s)->selectedText(), f.folder() + u"/missing.txt"_s);
    QVERIFY(!gValueSourceSaved);
    QVERIFY(EditorFixture::row(f.rule, f.name).isEmpty());
    // With an existing file, the same open form now saves, and the row is stored with type "P" for
    // positional.
    box(form, u"txtNamePath"_s)->setText(fixture(u"valuesources"_s, u"dates.txt"_s));
    click(form, u"cmdOK"_s);
    QVERIFY(gValueSourceSaved);
    QCOMPARE(EditorFixture::row(f.rule, f.name).value(u"Type"_s).toString(), u"P"_s);
}

void tst_ValueSource::leavingWithoutOkLeavesTheRepositoryAsItWas_data()
{
    // stored says whether a database source is saved for PERSON first. leave names the way the
    // second form is left: Cancel, closing the window, or switching to Generic Value and pressing
    // OK.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("leave");
    QTest::newRow("new source, Cancel") << false << u"cmdCancel"_s;
    QTest::newRow("new source, window closed") << false << u"close"_s;
    QTest::newRow("stored source, Cancel") << true << u"cmdCancel"_s;
    QTest::newRow("new source, other kind chosen, OK") << false << u"generic"_s;
}

void tst_ValueSource::leavingWithoutOkLeavesTheRepositoryAsItWas()
{
    QFETCH(bool, stored);
    QFETCH(QString, leave);
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.person, u"PERSON"_s, u"Character"_s);
    // The first form is never shown. Clicking OK still saves the connection source and sets
    // gValueSourceSaved.
    if (stored) {
        frmValueSource form;
        form.findChild<QRadioButton *>(u"optDatabase"_s)->click();
        f.enterConnection();
        click(form, u"cmdBrowseDB"_s);
        click(form, u"cmdOK"_s);
        QVERIFY(gValueSourceSaved);
    }
    // These counts, the row and the largest connection description are taken before the second
    // form opens, and must read the same afterwards.
    const qint64 connections = EditorFixture::count(u"Database Connection"_s);
    const qint64 sources = EditorFixture::count(u"Value Source"_s);
    const QVariantMap before = EditorFixture::row(f.rule, f.person);
    OpenRepository();
    const QVariant description = gRepository->scalar(u"SELECT MAX([Description]) FROM [Database Connection]"_s);

    // The flag is reset so that the checks below see only what the second form did.
    gValueSourceSaved = false;
    {
        frmValueSource form;
        form.show();
        form.findChild<QRadioButton *>(u"optDatabase"_s)->click();
        f.enterConnection();
        click(form, u"cmdBrowseDB"_s);
        QCOMPARE(f.ui().dialogsShown.last(), u"frmDatabaseConnection"_s);
        // A nonzero gValueCONId shows that the connection was taken from the dialog before the
        // form is left.
        QVERIFY(gValueCONId != 0);
        if (leave == u"cmdCancel"_s) {
            click(form, u"cmdCancel"_s);
        } else if (leave == u"close"_s) {
            form.close();
        } else {
            form.findChild<QRadioButton *>(u"optGenValF"_s)->click();
            f.chooseCategory(u"Category 1"_s);
            click(form, u"cmdBrowseCategory"_s);
            click(form, u"cmdOK"_s);
        }
        // Every branch must close the form.
        QVERIFY(!form.isVisible());
    }
    // Only the generic branch saves. It adds one Value Source row, while the connection entered
    // earlier is still not stored: the Database Connection count and largest description stay as
    // they were.
    QCOMPARE(gValueSourceSaved, leave == u"generic"_s);
    QCOMPARE(EditorFixture::count(u"Database Connection"_s), connections);
    QCOMPARE(EditorFixture::count(u"Value Source"_s), sources + (leave == u"generic"_s ? 1 : 0));
    if (leave != u"generic"_s) {
        QCOMPARE(EditorFixture::row(f.rule, f.person), before);
    }
    OpenRepository();
    QCOMPARE(gRepository->scalar(u"SELECT MAX([Description]) FROM [Database Connection]"_s), description);
}

void tst_ValueSource::anUnsuitableCategoryIsNamedAndKept()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    {
        // The scope lives only in this block and ends before the form reads Category 1 with its
        // data type changed to 'I'.
        ValuesScope values;
        values.db().execute(u"UPDATE [Category] SET [Data Type] = 'I' WHERE [Id] = 1"_s);
    }
    f.current(f.born, u"BORN"_s, u"Date"_s);
    frmValueSource form;
    form.show();
    f.chooseCategory(u"Category 1"_s);
    click(form, u"cmdBrowseCategory"_s);
    // An Integer category on a Date column is named in an information message, not refused. The
    // category stays in the box and is stored on OK.
    QCOMPARE(f.ui().lastMessage().text,
             u"You have selected a Category of 'Integer' datatype for a Column with 'Date' datatype!"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Information);
    QCOMPARE(box(form, u"txtCategory"_s)->text(), u"Category 1"_s);
    // A list closed without a choice keeps the category and says nothing more.
    const int shown = f.ui().messages.size();
    // This script cancels the list dialog opened by picValue. Cancelling adds no message, so the
    // message count stays the same.
    f.ui().dialog([](QDialog &lists) {
        click(lists, u"cmdCancel"_s);
        return lists.result();
    });
    click(form, u"picValue"_s);
    QCOMPARE(f.ui().messages.size(), shown);
    click(form, u"cmdOK"_s);
    QCOMPARE(EditorFixture::row(f.rule, f.born).value(u"FK CAT Id"_s).toInt(), 1);
}

// The date edit pattern box starts empty for a new source, shows the pattern the pattern editor
// returns on OK, and keeps it when a later edit is cancelled.
void tst_ValueSource::theEditPatternBoxShowsWhatOkStores()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.born, u"BORN"_s, u"Date"_s);
    gVSEditPattern = u"Y001"_s; // left by an earlier dialog: a new source starts without a pattern
    gEditPattern = u"Y001"_s;
    frmValueSource form;
    form.show();
    QCOMPARE(box(form, u"txtVSDateEdPat"_s)->text(), QString());
    // Clicking Day and then the editor's OK is expected to give "DD" in the form's box.
    f.ui().dialog([](QDialog &editor) {
        click(editor, u"cmdDay"_s);
        click(editor, u"cmdUEPOk"_s);
        return editor.result();
    });
    click(form, u"cmdVSDateEdPat"_s);
    QCOMPARE(box(form, u"txtVSDateEdPat"_s)->text(), u"DD"_s);
    // The second edit starts from the first; a cancelled one leaves it.
    QString startedWith;
    // The second editor is expected to open with the form's current pattern "DD". Its Month click
    // is thrown away by cmdUEPCancel.
    f.ui().dialog([&startedWith](QDialog &editor) {
        startedWith = box(editor, u"txtUEditPatterns"_s)->text();
        click(editor, u"cmdMonth"_s);
        click(editor, u"cmdUEPCancel"_s);
        return editor.result();
    });
    click(form, u"cmdVSDateEdPat"_s);
    QCOMPARE(startedWith, u"DD"_s);
    QCOMPARE(box(form, u"txtVSDateEdPat"_s)->text(), u"DD"_s);
    f.chooseCategory(u"Category 1"_s);
    click(form, u"cmdBrowseCategory"_s);
    click(form, u"cmdOK"_s);
    // The box shows "DD", while the stored row holds "D001" for the same choice.
    QCOMPARE(EditorFixture::row(f.rule, f.born).value(u"Code Input Datetime Edit Pattern"_s).toString(), u"D001"_s);
}

void tst_ValueSource::viewShowsTheSourceOfTheKind()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.word, u"WORD"_s, u"Character"_s);
    frmValueSource form;
    form.show();
    form.findChild<QRadioButton *>(u"optExcel"_s)->click();
    box(form, u"txtNamePath"_s)->setText(fixture(u"workbooks"_s, u"values.xlsx"_s));
    // The sheet is typed as "second", yet the viewer is expected to select "Second", so the sheet
    // is matched without regard to case.
    box(form, u"txtExcel"_s)->setText(u"second"_s);
    QString sheet;
    QString firstCell;
    f.ui().dialog([&sheet, &firstCell](QDialog &viewer) {
        sheet = list(viewer, u"cboSheet"_s)->currentText();
        firstCell = viewer.findChild<QTableView *>(u"grdSheet"_s)->model()->index(0, 0).data().toString();
        // The script closes nothing. It returns Rejected as the viewer's result after reading the
        // selected sheet and the top-left cell.
        return int(QDialog::Rejected);
    });
    click(form, u"cmdView"_s);
    QCOMPARE(f.ui().dialogsShown.last(), u"frmViewSheet"_s);
    QCOMPARE(sheet, u"Second"_s);
    QCOMPARE(firstCell, u"one"_s);

    // A workbook path with no file behind it raises the message and opens no viewer.
    box(form, u"txtNamePath"_s)->setText(f.folder() + u"/none.xlsx"_s);
    click(form, u"cmdView"_s);
    QCOMPARE(f.ui().lastMessage().text,
             u"Cannot open the Input Value Excel Spreadsheet: "_s + f.folder() + u"/none.xlsx"_s);

    // For the database kind, View opens the data viewer in "Value" mode instead of the sheet
    // viewer.
    form.findChild<QRadioButton *>(u"optDatabase"_s)->click();
    click(form, u"cmdView"_s);
    QCOMPARE(f.ui().dialogsShown.last(), u"frmViewData"_s);
    QCOMPARE(gViewDataMode, u"Value"_s);
}

void tst_ValueSource::viewOfATextFileThatIsNotNamedSaysSo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    // Both an empty path and one of only blanks count as no file named.
    QTest::newRow("delimited, empty") << u"optTxtDelF"_s << QString();
    QTest::newRow("positional, blanks") << u"optTxtPosF"_s << u"   "_s;
}

void tst_ValueSource::viewOfATextFileThatIsNotNamedSaysSo()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.word, u"WORD"_s, u"Character"_s);
    // The opener scope records each request to open a file outside the program, so an empty record
    // proves nothing was opened.
    OpenerScope opener;
    frmValueSource form;
    form.show();
    form.findChild<QRadioButton *>(kind)->click();
    box(form, u"txtNamePath"_s)->setText(path);
    click(form, u"cmdView"_s);
    QCOMPARE(opener.recorder->opened, QStringList{});
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, u"No file is named. Enter the name and path of the file first."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
}

void tst_ValueSource::theFileChooserStartsWhereTheSourceIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result");
    // Columns: kind, typed path, the chooser's answer, then the expected title, start folder and
    // path box text. With an empty path, the folder comes from the Options entry for that kind.
    // Otherwise it is the path's own folder.
    QTest::newRow("spreadsheet, options' folder")
        << u"optExcel"_s << QString() << u"/in/book.xlsx"_s << u"Select input Excel file"_s << u"/opt/excel"_s
        << u"/in/book.xlsx"_s;
    QTest::newRow("text file, options' folder") << u"optTxtDelF"_s << QString() << u"/in/a.txt"_s
                                                << u"Select input text file"_s << u"/opt/text"_s << u"/in/a.txt"_s;
    QTest::newRow("the folder of the path") << u"optTxtPosF"_s << u"/data/in/a.txt"_s << u"/data/in/b.txt"_s
                                            << u"Select input text file"_s << u"/data/in"_s << u"/data/in/b.txt"_s;
    // An empty answer stands for a cancelled chooser, and the path in the box stays
    // "/data/in/a.txt".
    QTest::newRow("cancelled") << u"optTxtPosF"_s << u"/data/in/a.txt"_s << QString() << u"Select input text file"_s
                               << u"/data/in"_s << u"/data/in/a.txt"_s;
}

void tst_ValueSource::theFileChooserStartsWhereTheSourceIs()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QFETCH(QString, result);
    EditorFixture f;
    QVERIFY(f.isValid());
    // Both option folders are set, so each row shows which of them the kind picks.
    GenerationFixture::setOption(u"Dir Input Excel Files"_s, u"/opt/excel"_s);
    GenerationFixture::setOption(u"Dir Input Text Files"_s, u"/opt/text"_s);
    f.current(f.word, u"WORD"_s, u"Character"_s);
    frmValueSource form;
    form.show();
    form.findChild<QRadioButton *>(kind)->click();
    box(form, u"txtNamePath"_s)->setText(path);
    // The chooser's answer is queued before picFile opens the chooser.
    f.ui().file(chosen);
    click(form, u"picFile"_s);
    QCOMPARE(f.ui().fileDialogs.size(), 1);
    QCOMPARE(f.ui().fileDialogs.at(0).title, title);
    QCOMPARE(f.ui().fileDialogs.at(0).folder, folder);
    QCOMPARE(box(form, u"txtNamePath"_s)->text(), result);
}

void tst_ValueSource::optionsThatCannotBeReadAreNamedAndNoChooserShows()
{
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.word, u"WORD"_s, u"Character"_s);
    frmValueSource form;
    form.show();
    form.findChild<QRadioButton *>(u"optExcel"_s)->click();
    // The Options table is dropped after the kind is chosen, so the browse button is the first
    // thing to read it and fail.
    GenerationFixture::execute(u"DROP TABLE [Options]"_s);
    click(form, u"cmdBrowseNamePath"_s);
    QCOMPARE(f.ui().messages.size(), 1);
    const QString text = f.ui().lastMessage().text;
    // The message names the handler in parentheses, then gives three carriage returns, "Error: "
    // and text mentioning the Options table.
    QVERIFY2(text.contains(u"(cmdBrowseNamePath).\r\r\rError: "_s) && text.contains(u"Options"_s), qPrintable(text));
    QVERIFY(f.ui().fileDialogs.isEmpty());
    QCOMPARE(box(form, u"txtNamePath"_s)->text(), QString());
}

void tst_ValueSource::aWorkbookThatCannotBeOpenedIsNamedWithTheReason_data()
{
    // A row with no content gets no file written, so its path points at nothing.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // none: the file is not there
    QTest::addColumn<QString>("reason");     // why the reader refuses it; none for a file that is not there
    QTest::newRow("not there") << u"none.xlsx"_s << QByteArray() << QString();
    QTest::newRow("text, no workbook") << u"notes.xlsx"_s << QByteArray("just text\n")
                                       << u"it is no .xlsx, .ods or .xls workbook"_s;
    // The damaged workbook is read from the fixtures here, in the data function, and written into
    // the fixture folder under a new name by the test.
    QFile damaged(fixture(u"workbooks/damaged-xls"_s, u"stack-overflow.xls"_s));
    QTest::newRow("a damaged .xls") << u"damaged.xls"_s
                                    << (damaged.open(QIODevice::ReadOnly) ? damaged.readAll() : QByteArray())
                                    << u"the file is damaged"_s;
}

void tst_ValueSource::aWorkbookThatCannotBeOpenedIsNamedWithTheReason()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.word, u"WORD"_s, u"Character"_s);
    const QString path = f.folder() + u"/"_s + file;
    // Only rows with content write a file. "not there" leaves the path pointing at no file.
    if (!content.isEmpty()) {
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(content), content.size());
    }
    frmValueSource form;
    form.show();
    form.findChild<QRadioButton *>(u"optExcel"_s)->click();
    box(form, u"txtNamePath"_s)->setText(path);
    click(form, u"cmdView"_s);
    QCOMPARE(f.ui().messages.size(), 1);
    // With no reason, the message is only the cannot-open line. Otherwise the reader's reason
    // follows after two carriage returns, for example "...: <folder>/notes.xlsx\r\rThe file
    // <folder>/notes.xlsx cannot be read as a workbook: it is no .xlsx, .ods or .xls workbook".
    const QString cannotOpen = u"Cannot open the Input Value Excel Spreadsheet: "_s + path;
    QCOMPARE(f.ui().lastMessage().text,
             reason.isEmpty() ? cannotOpen
                              : cannotOpen + u"\r\rThe file "_s + path + u" cannot be read as a workbook: "_s + reason);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    QVERIFY(!f.ui().dialogsShown.contains(u"frmViewSheet"_s));
}

// Expands to the program's main(), which creates the application object and runs every private
// slot of tst_ValueSource, feeding each test from its _data function.
QTEST_MAIN(tst_ValueSource)
void tst_ValueSource::aValueTypedIsStoredAndOkAgainChangesNothing_data()
{
    // Columns: the kind to pick, the object name of the box typed into, the text typed, and the
    // Value Source field expected to hold it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed"); // "<file>" stands for the fixture's file of that name
    QTest::addColumn<QString>("field");

    QTest::newRow("a file name with quotes, not ASCII")
        << u"optTxtDelF"_s << u"txtNamePath"_s << u"<file>dé'jà \"vu\".txt"_s << u"Name and Path"_s;
    QTest::newRow("a delimiter that is a quote") << u"optTxtDelF"_s << u"txtDelimiter"_s << u"'"_s << u"Delimiter"_s;
    QTest::newRow("a delimiter not ASCII") << u"optTxtDelF"_s << u"txtDelimiter"_s << u"§"_s << u"Delimiter"_s;
    QTest::newRow("the longest end row the box takes")
        << u"optTxtDelF"_s << u"txtEndRow"_s << u"999999999"_s << u"End at Row"_s;
    QTest::newRow("a start column") << u"optTxtPosF"_s << u"txtStartCol"_s << u"12"_s << u"Start from Column"_s;
    QTest::newRow("a sheet not ASCII, with quotes")
        << u"optExcel"_s << u"txtExcel"_s << u"Blätter 'A' \"1\""_s << u"Sheet"_s;
    QTest::newRow("a column end cell with quotes")
        << u"optExcel"_s << u"txtColTerminator"_s << u"\"END\""_s << u"Column End Cell"_s;
    QTest::newRow("a row end cell not ASCII")
        << u"optExcel"_s << u"txtRowTerminator"_s << u"ENDE_ü"_s << u"Row End Cell"_s;
    // An empty text is entered by selecting all and pressing Delete, and is expected back as an
    // empty field.
    QTest::newRow("a row end cell emptied") << u"optExcel"_s << u"txtRowTerminator"_s << QString() << u"Row End Cell"_s;
    QTest::newRow("a hold frequency") << u"optTxtDelF"_s << u"txtHoldFr"_s << u"7"_s << u"File Read Hold Frequency"_s;
}

void tst_ValueSource::aValueTypedIsStoredAndOkAgainChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.name, u"NAME"_s, u"Character"_s);
    // values.txt always exists and is the path given to every kind, so OK has an input file to
    // accept.
    const QString plain = f.folder() + u"/values.txt"_s;
    QString text = typed;
    if (typed.startsWith(u"<file>"_s)) {
        text = f.folder() + u'/' + typed.mid(6);
    }
    // Only paths inside the fixture folder are created. A typed delimiter or cell text never
    // starts with that folder, so it is skipped.
    for (const QString &path : {plain, text}) {
        if (path.startsWith(f.folder())) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("red\n");
        }
    }

    {
        // Inside this test, the fetched QString named box hides the helper, so the helper is
        // called as ::box.
        frmValueSource form;
        form.show();
        form.findChild<QRadioButton *>(kind)->click();
        ::box(form, u"txtNamePath"_s)->setText(plain);
        if (kind == u"optExcel"_s) {
            ::box(form, u"txtExcel"_s)->setText(u"Sheet1"_s);
        }
        if (kind == u"optTxtDelF"_s) {
            ::box(form, u"txtDelimiter"_s)->setText(u","_s);
        }
        QLineEdit *line = ::box(form, box);
        line->setFocus();
        // Ctrl+A selects the box's current text, so the typed keys or the Delete replace any
        // default instead of appending to it.
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) {
            QTest::keyClick(line, Qt::Key_Delete);
        } else {
            typeKeys(line, text);
        }
        // The box must hold the whole typed text. For example, "999999999" fits txtEndRow without
        // being cut.
        QCOMPARE(line->text(), text);
        click(form, u"cmdOK"_s);
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QVERIFY(gValueSourceSaved);
    }
    const QVariantMap stored = EditorFixture::row(f.rule, f.name);
    // The stored field read as a string must equal the text typed. A null field reads as an empty
    // string, matching the emptied row end cell.
    QCOMPARE(stored.value(field).toString(), text);

    // Shown again as stored, and OK with nothing changed stores it as it is.
    frmValueSource again;
    again.show();
    QCOMPARE(::box(again, box)->text(), text);
    click(again, u"cmdOK"_s);
    QVERIFY(f.ui().messages.isEmpty());
    QCOMPARE(EditorFixture::row(f.rule, f.name), stored);
}

void tst_ValueSource::aStoredValueLongerThanItsBoxIsShownWholeAndKept_data()
{
    // Columns: the kind's type letter, the field overwritten in the repository, its longer value,
    // the box that shows it, the text expected in the box, and the message OK gives instead of
    // saving, if any.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("refusal"); // what OK says instead of storing, if anything

    QTest::newRow("a read interval of three digits")
        << u"D"_s << u"File Read Interval"_s << QVariant(100) << u"txtReadInt"_s << u"100"_s << QString();
    QTest::newRow("a hold frequency of three digits")
        << u"D"_s << u"File Read Hold Frequency"_s << QVariant(250) << u"txtHoldFr"_s << u"250"_s << QString();
    QTest::newRow("an end row of ten digits")
        << u"D"_s << u"End at Row"_s << QVariant(1234567890) << u"txtEndRow"_s << u"1234567890"_s << QString();
    QTest::newRow("a start row of ten digits")
        << u"D"_s << u"Start from Row"_s << QVariant(1000000000) << u"txtStartRow"_s << u"1000000000"_s << QString();
    QTest::newRow("a field number of ten digits") << u"D"_s << u"Delimited Field Number"_s << QVariant(1234567890)
                                                  << u"txtDelFNum"_s << u"1234567890"_s << QString();
    // A two-character delimiter is shown whole, but OK refuses it with this message instead of
    // cutting it to one character.
    QTest::newRow("a delimiter of two characters") << u"D"_s << u"Delimiter"_s << QVariant(u";;"_s) << u"txtDelimiter"_s
                                                   << u";;"_s << u"Please enter a delimiter of one character"_s;
    QTest::newRow("an end column of ten digits")
        << u"P"_s << u"End at Column"_s << QVariant(1234567890) << u"txtEndCol"_s << u"1234567890"_s << QString();
}

void tst_ValueSource::aStoredValueLongerThanItsBoxIsShownWholeAndKept()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, box);
    QFETCH(QString, expected);
    QFETCH(QString, refusal);
    EditorFixture f;
    QVERIFY(f.isValid());
    f.current(f.name, u"NAME"_s, u"Character"_s);
    // The input file is written into the fixture folder, and the path returned is typed into the
    // form.
    const QString path = f.writeFile(u"values.txt"_s, "red\n");
    {
        // The row as the editor stores it, then the one field made longer than its box.
        frmValueSource form;
        form.show();
        // Type "P" selects the positional button. Every other type here selects delimited, the
        // kind that needs a delimiter.
        form.findChild<QRadioButton *>(type == u"P"_s ? u"optTxtPosF"_s : u"optTxtDelF"_s)->click();
        ::box(form, u"txtNamePath"_s)->setText(path);
        if (type == u"D"_s) {
            ::box(form, u"txtDelimiter"_s)->setText(u","_s);
        }
        choose(form, u"cboReadFOrd"_s, u"Sequential"_s);
        click(form, u"cmdOK"_s);
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    }
    // The saved end row is 999999999. Without raising it to 2000000000 first, the start row
    // 1000000000 would lie beyond the end row.
    if (field == u"Start from Row"_s) {
        f.execute(u"UPDATE [Value Source] SET [End at Row] = 2000000000"_s);
    }
    // Only the row just saved exists, so the UPDATE without a WHERE changes that row alone. The
    // value is bound, so a number stays a number.
    f.execute(u"UPDATE [Value Source] SET ["_s + field + u"] = ?"_s, {value});
    const QVariantMap before = EditorFixture::row(f.rule, f.name);

    frmValueSource form;
    form.show();
    // The box must show the stored value in full, for example "1234567890" for the end row, not
    // cut to the box's length.
    QCOMPARE(::box(form, box)->text(), expected);
    click(form, u"cmdOK"_s);
    if (refusal.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    } else {
        // A value the dialog cannot take is shown as it is and named, not cut to fit.
        QCOMPARE(f.ui().lastMessage().text, refusal);
    }
    // Whether OK saved or refused, every field read before must come back unchanged.
    const QVariantMap after = EditorFixture::row(f.rule, f.name);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Each field is compared on its own, so a failure names the field with its new and old
        // values.
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + u": "_s + after.value(it.key()).toString() +
                                                                 u" instead of "_s + it.value().toString()));
    }
}

#include "tst_valuesource.moc"
