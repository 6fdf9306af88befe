/*
 * Qt Test suite that drives the rule editor form frmTTR over the ALLTYPES table that
 * ColumnPanelFixture builds, and checks what its column-rule panel shows, stores and refuses. A
 * new fixture is built before each test and dropped after it, so no test sees another's edits.
 * Most tests follow the same path: they store a setting through the fixture, open the form with
 * openOn, change controls, press Apply through apply, and compare the stored rule row and the
 * message boxes the fixture records, read through keysTold. The longer tests go further: they edit
 * several column rules, drag tables between the two rule trees, run generation to a delimited text
 * file, and compare that file with a stored one.
 */
#include "ColumnPanelFixture.h"
#include "Controls.h"

#include "platform/Process.h"
#include "ruleeditor/frmTTR.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::ColumnPanelFixture;
using test::control;

//! The column-rule panel of the rule editor: what it shows of a rule, what Apply stores, and what
//! it refuses.
class tst_ColumnPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and builds a new fixture, so every test starts from the same
    // stored rules.
    void init();
    // Runs after each test function and releases the fixture.
    void cleanup();

    void showingAndApplyingKeepsTheRule_data();
    void showingAndApplyingKeepsTheRule();
    void aConstantLongerThanATypedOneIsShownWholeAndKept();
    void panelFollowsTheDataType_data();
    void panelFollowsTheDataType();
    void aStoredConstantShowsInThePicker_data();
    void aStoredConstantShowsInThePicker();
    void aFlagConstantNoEntryShowsIsRefusedNotReplaced();
    void constantsAreStoredInTheirForms_data();
    void constantsAreStoredInTheirForms();
    void anObjectRuleTakesAConstantAndIsTakenIn();
    void refusedEdits_data();
    void refusedEdits();
    void numberConstantsKeepToTheDigitsBeforeThePoint_data();
    void numberConstantsKeepToTheDigitsBeforeThePoint();
    void otherSourceNeedsItsValueSource();
    void foreignKeyResolvedByItsParentIsLocked();
    void keysTheNumberBoxesTake_data();
    void keysTheNumberBoxesTake();
    void aRunGivesWhatThePanelsPromised();
    void eachLetterReachesItsOwnControl_data();
    void eachLetterReachesItsOwnControl();

private:
    //! Opens the editor and selects the column rule of rule 4 (or of the default rule 3).
    std::unique_ptr<frmTTR> openOn(long column, bool defaultRule = false);
    // Clicks the Apply button the way a user does, so the form's own click handling runs rather
    // than a direct call.
    void apply(frmTTR &form);
    //! The first sentence of each box shown: Apply tells a key that would repeat.
    QStringList keysTold() const;
    // Owns the fixture for one test: created in init and reset in cleanup.
    std::unique_ptr<ColumnPanelFixture> m_fx;
};

// A QVERIFY that fails here fails the test function before it runs. The global decimal point is
// set to "." to match the constants the tests use, such as "3.25" and "2.5".
void tst_ColumnPanel::init()
{
    m_fx = std::make_unique<ColumnPanelFixture>();
    QVERIFY(m_fx->isValid());
    gDecimalPoint = u"."_s;
}

void tst_ColumnPanel::cleanup()
{
    m_fx.reset();
}

// Keeps only the text before the first colon of each recorded box. For example, "The rule for
// table ALLTYPES makes 3 rows, ... (Integer, 5 digits): more" gives the part before the colon. A
// box with no colon is kept whole, and no boxes give an empty list.
QStringList tst_ColumnPanel::keysTold() const
{
    QStringList told;
    for (const auto &box : m_fx->ui().messages) {
        told << box.text.section(u':', 0, 0);
    }
    return told;
}

// Makes the Sales database and the insert scenario current before the form is created. It then
// picks the default-rule tree or the scenario-rule tree. Column ids 1 to 9 map to rows 0 to 8, so
// ForeignKey (9) selects child(8). The caller owns the returned form, which closes when the
// pointer goes out of scope.
std::unique_ptr<frmTTR> tst_ColumnPanel::openOn(long column, bool defaultRule)
{
    m_fx->makeCurrent(ColumnPanelFixture::Sales, ColumnPanelFixture::InsertScenario);
    auto form = std::make_unique<frmTTR>();
    form->show();
    auto *tree = control<QTreeWidget>(*form, defaultRule ? u"TListTSO"_s : u"TListTTR"_s);
    // The tests treat the third child of the first top-level item as ALLTYPES, the fixture's table
    // 3.
    QTreeWidgetItem *table = tree->topLevelItem(0)->child(2);
    tree->setCurrentItem(table->child(int(column) - 1));
    return form;
}

// Each row names a tab page or a radio button whose underlined letter must reach it.
void tst_ColumnPanel::eachLetterReachesItsOwnControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("the Output to Text File page") << u"tabOutput"_s;
    QTest::newRow("Unique") << u"optUnique"_s;
    QTest::newRow("Compound Unique") << u"optCompUnique"_s;
    QTest::newRow("the Properties page") << u"tabProperties"_s;
}

// Starts on the Properties page, so a jump to the Output page is visible. The Properties row
// checks that its own letter keeps it current. The label comes from the tab text for a page or
// from the button text otherwise, and the letter after "&" is pressed with Alt.
void tst_ColumnPanel::eachLetterReachesItsOwnControl()
{
    QFETCH(QString, control);
    auto form = openOn(ColumnPanelFixture::Char);
    auto *pages = test::control<QTabWidget>(*form, u"vsIndexTab1"_s);
    pages->setCurrentWidget(test::control<QWidget>(*form, u"tabProperties"_s));
    form->activateWindow();
    // Alt shortcuts reach only the active window, so the test waits for activation before pressing
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *target = test::control<QWidget>(*form, control);
    const int page = pages->indexOf(target);
    const QString text = page >= 0 ? pages->tabText(page) : qobject_cast<QAbstractButton *>(target)->text();
    const qsizetype at = text.indexOf(u'&');
    QVERIFY(at >= 0);
    // Qt::Key codes for letters equal their uppercase Unicode values. For example, "&Unique" gives
    // 'U' = 0x55, which is Qt::Key_U.
    QTest::keyClick(form.get(), Qt::Key(text.at(at + 1).toUpper().unicode()), Qt::AltModifier);
    if (page >= 0) {
        QCOMPARE(pages->currentIndex(), page);
    } else {
        // QTRY_VERIFY polls until the button reads checked or the wait runs out.
        QTRY_VERIFY(qobject_cast<QAbstractButton *>(target)->isChecked());
    }
}

void tst_ColumnPanel::apply(frmTTR &form)
{
    QTest::mouseClick(control<QPushButton>(form, u"cmdApply"_s), Qt::LeftButton);
}

// Each row stores one field of a column rule. The test expects that showing the rule and pressing
// Apply leave the whole stored row unchanged. The row name joins the field with its value, and a
// null value is named <null>.
void tst_ColumnPanel::showingAndApplyingKeepsTheRule_data()
{
    QTest::addColumn<long>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    using C = ColumnPanelFixture::Column;
    const auto row = [](long column, const QString &field, const QVariant &value) {
        QTest::addRow("%s %s", qPrintable(field), qPrintable(value.isNull() ? u"<null>"_s : value.toString()))
            << column << field << value;
    };
    row(C::Char, u"Code Generate Data Type"_s, u"D"_s);
    row(C::ForeignKey, u"Code Generate Data Type"_s, u"N"_s);
    // Each of the three flags is checked on the Integer column.
    for (const QString &flag : {u"Flag Exclude"_s, u"Flag Column Unique"_s, u"Flag Compound Column Unique"_s}) {
        row(C::Int, flag, true);
    }
    // Fill The Column and Concat Value with Id both take the codes N, B and E.
    for (const QString &code : {u"N"_s, u"B"_s, u"E"_s}) {
        row(C::Char, u"Fill The Column"_s, code);
        row(C::Char, u"Concat Value with Id"_s, code);
    }
    for (const QString &code : {u"D"_s, u"B"_s, u"E"_s}) {
        row(C::Dbl, u"Generated Value Too Large"_s, code);
        // The loop's D, B and E are mapped to the quote codes this field stores, so "B" is stored
        // as "Q", "E" as "N", and "D" stays "D".
        row(C::Char, u"Code Output Textfile In Quotes"_s, code == u"B"_s ? u"Q"_s : code == u"E"_s ? u"N"_s : code);
    }
    // Date Time Increment codes per type: a Date takes D, M and Y, a Time takes S, N and H, and a
    // TimeStamp takes all six.
    for (const QString &code : {u"D"_s, u"M"_s, u"Y"_s}) {
        row(C::Date, u"Date Time Increment"_s, code);
    }
    for (const QString &code : {u"S"_s, u"N"_s, u"H"_s}) {
        row(C::Time, u"Date Time Increment"_s, code);
    }
    for (const QString &code : {u"S"_s, u"N"_s, u"H"_s, u"D"_s, u"M"_s, u"Y"_s}) {
        row(C::TimeStamp, u"Date Time Increment"_s, code);
    }
    row(C::Int, u"Range order"_s, u"R"_s);
    // The test pairs this start with an End Range of 9.
    row(C::Int, u"Start Range"_s, 4);
    row(C::Char, u"Char Output Textfile In Quotes"_s, u"'"_s);
    row(C::Char, u"Constant Value"_s, u"abc"_s);
    row(C::Int, u"Constant Value"_s, u"-42"_s);
    row(C::Dbl, u"Constant Value"_s, u"3.25"_s);
    row(C::Bool, u"Constant Value"_s, u"True"_s);
    row(C::Bool, u"Constant Value"_s, u"False"_s);
    row(C::Date, u"Constant Value"_s, u"2001-03-05"_s);
    row(C::Time, u"Constant Value"_s, u"13:45:10"_s);
    row(C::TimeStamp, u"Constant Value"_s, u"2001-03-05 13:45:10"_s);
    row(C::Date, u"Code Output Datetime Edit Pattern"_s, u"Y001C002M001C002D001"_s);
    row(C::TimeStamp, u"Code Output Datetime Edit Pattern"_s, u"Y001M001D001H001I001S001N001"_s);
    row(C::Blob, u"Fill The Column"_s, u"E"_s);
    // Values at the edges: quotes, letters beyond ASCII, the longest the column takes.
    row(C::Char, u"Constant Value"_s, u"'\"é«"_s);
    row(C::Char, u"Constant Value"_s, u"ÅÄÖüß"_s);
    row(C::Char, u"Char Output Textfile In Quotes"_s, u"«"_s);
    row(C::Char, u"Char Output Textfile In Quotes"_s, u"\""_s);
    row(C::Int, u"Constant Value"_s, u"32767"_s);
    // Values the controls cannot show as they are: a fraction of a second, a date alone, a date
    // before the picker's own first day, a time without seconds, a flag in small letters, a
    // quote of two characters in a box of one.
    row(C::TimeStamp, u"Constant Value"_s, u"2024-01-01 10:00:00.5"_s);
    // A TimeStamp constant holding a date alone.
    row(C::TimeStamp, u"Constant Value"_s, u"2024-01-01"_s);
    row(C::Date, u"Constant Value"_s, u"1600-02-29"_s);
    row(C::Time, u"Constant Value"_s, u"10:00"_s);
    row(C::Bool, u"Constant Value"_s, u"true"_s);
    row(C::Char, u"Char Output Textfile In Quotes"_s, u"<>"_s);
    // Codes that no entry of their list stands for.
    row(C::Char, u"Fill The Column"_s, u"X"_s);
    row(C::Char, u"Concat Value with Id"_s, u"X"_s);
    row(C::Dbl, u"Generated Value Too Large"_s, u"X"_s);
    row(C::Char, u"Code Output Textfile In Quotes"_s, u"X"_s);
    row(C::Int, u"Range order"_s, u"X"_s);
    // "S" is a Time and TimeStamp code, so no entry of a Date column's list stands for it.
    row(C::Date, u"Date Time Increment"_s, u"S"_s);
    row(C::Char, u"Code Generate Data Type"_s, u"X"_s);
}

// The snapshot is taken after the field is stored and before the form opens. A write during
// showing or during Apply therefore shows up as a difference. gTCRId, which the form sets when a
// rule is selected, must equal the column id.
void tst_ColumnPanel::showingAndApplyingKeepsTheRule()
{
    QFETCH(long, column);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    m_fx->setRule(column, field, value);
    // With End Range 9 the range 4-9 gives six values for the rule's three rows. A start alone
    // would give the range 4-4 and a repeat message, as refusedEdits shows.
    if (field == u"Start Range"_s) {
        m_fx->setRule(column, u"End Range"_s, 9);
    }
    const QString stored = m_fx->ruleRow(column);
    auto form = openOn(column);
    QCOMPARE(gTCRId, column);
    apply(*form);
    QVERIFY(form->applyOK());
    QCOMPARE(m_fx->ruleRow(column), stored);
    // A constant in the table's identifier repeats it over the rule's three rows: Apply tells so,
    // and keeps the rule as it was applied.
    const bool repeats = column == long(ColumnPanelFixture::Column::Int) && field == u"Constant Value"_s;
    // Left out, the identifier, which takes no null and has no default, gets no value at all: the
    // database refuses the row or a file has no field for it, and Apply, which knows no target,
    // tells no repeat.
    QCOMPARE(keysTold(), repeats
                             ? QStringList{u"The rule for table ALLTYPES makes 3 rows, but its key C_INT keeps only 1 "
                                           "different value in its column C_INT (Integer, 5 digits)"_s}
                             : QStringList{});
}

// Raising the column's length to 100000 lets the 40003-character constant pass the length check.
// That constant is longer than QLineEdit's default maxLength of 32767, so showing it whole
// requires the box's limit to be raised.
void tst_ColumnPanel::aConstantLongerThanATypedOneIsShownWholeAndKept()
{
    // A text column of any length may hold a constant longer than a box lets anyone type.
    m_fx->execute(u"UPDATE [Column] SET [Kestrova Character Maximum Length] = 100000 WHERE [Id] = ?"_s,
                  {qlonglong(ColumnPanelFixture::Char)});
    const QString constant = QString(40000, u'x') + u"end"_s;
    m_fx->setRule(ColumnPanelFixture::Char, u"Constant Value"_s, constant);
    const QString stored = m_fx->ruleRow(ColumnPanelFixture::Char);
    auto form = openOn(ColumnPanelFixture::Char);
    QCOMPARE(control<QLineEdit>(*form, u"txtConstVal"_s)->text(), constant);
    apply(*form);
    QVERIFY(form->applyOK());
    // If a box was shown, the failure names the first box's text. value(0) gives an empty entry
    // when there are none.
    QVERIFY2(m_fx->ui().messages.isEmpty(), qPrintable(m_fx->ui().messages.value(0).text));
    QCOMPARE(m_fx->ruleRow(ColumnPanelFixture::Char), stored);
}

// An empty precisionLabel means the label must be hidden. An empty increments list means the
// increment list must be empty and disabled. constantControl names the one constant widget that
// must be visible.
void tst_ColumnPanel::panelFollowsTheDataType_data()
{
    QTest::addColumn<long>("column");
    QTest::addColumn<QString>("precisionLabel");
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QStringList>("increments");
    QTest::addColumn<QString>("constantControl");
    using C = ColumnPanelFixture::Column;
    QTest::newRow("Character") << long(C::Char) << u"Length:"_s << u"5"_s << QStringList{} << u"txtConstVal"_s;
    QTest::newRow("Double") << long(C::Dbl) << u"Precision:"_s << u"8"_s << QStringList{} << u"txtConstVal"_s;
    QTest::newRow("Boolean") << long(C::Bool) << QString() << QString() << QStringList{} << u"cboConstVal"_s;
    QTest::newRow("Date") << long(C::Date) << QString() << QString() << QStringList{u"Day"_s, u"Month"_s, u"Year"_s}
                          << u"cboConstVal"_s;
    QTest::newRow("Time") << long(C::Time) << QString() << QString() << QStringList{u"Second"_s, u"Minute"_s, u"Hour"_s}
                          << u"cboConstVal"_s;
    QTest::newRow("TimeStamp") << long(C::TimeStamp) << QString() << QString()
                               << QStringList{u"Second"_s, u"Minute"_s, u"Hour"_s, u"Day"_s, u"Month"_s, u"Year"_s}
                               << u"cboConstVal"_s;
    QTest::newRow("Blob") << long(C::Blob) << QString() << QString() << QStringList{} << u"txtConstVal"_s;
}

// Opens on the TimeStamp rule with a pattern stored, then switches to the row's column. This shows
// whether the TimeStamp rule leaves anything behind. The global column data type must match the
// text the panel shows.
void tst_ColumnPanel::panelFollowsTheDataType()
{
    QFETCH(long, column);
    QFETCH(QString, precisionLabel);
    QFETCH(QString, precision);
    QFETCH(QStringList, increments);
    QFETCH(QString, constantControl);
    // A date rule shown first leaves nothing behind for the rule shown after it.
    m_fx->setRule(ColumnPanelFixture::TimeStamp, u"Code Output Datetime Edit Pattern"_s, u"Y001C002M001"_s);
    auto form = openOn(ColumnPanelFixture::TimeStamp);
    auto *tree = control<QTreeWidget>(*form, u"TListTTR"_s);
    // The same path as openOn takes: the third table under the first top-level item, then the row
    // for the column id.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2)->child(int(column) - 1));
    QCOMPARE(gCOLDataType, control<QLineEdit>(*form, u"txtDataType"_s)->text());
    auto *label = control<QLabel>(*form, u"lblPrecision"_s);
    // The label is shown exactly when the row gives it a text.
    QCOMPARE(!label->isHidden(), !precisionLabel.isEmpty());
    if (!precisionLabel.isEmpty()) {
        QCOMPARE(label->text(), precisionLabel);
        QCOMPARE(control<QLineEdit>(*form, u"txtPrecision"_s)->text(), precision);
    }
    auto *list = control<QComboBox>(*form, u"cboDateTimeInc"_s);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
        shown << list->itemText(i);
    }
    QCOMPARE(shown, increments);
    // An empty increment list must also be disabled.
    QCOMPARE(list->isEnabled(), !increments.isEmpty());
    QVERIFY(!control<QWidget>(*form, constantControl)->isHidden());
    // Only the TimeStamp rule has a pattern; the others show none, also after it.
    QCOMPARE(control<QLineEdit>(*form, u"txtDateEditPat"_s)->text().isEmpty(), column != ColumnPanelFixture::TimeStamp);
    // Generated data cannot be chosen for the Blob column, and every other column here allows it.
    QCOMPARE(control<QRadioButton>(*form, u"optData"_s)->isEnabled(), column != ColumnPanelFixture::Blob);
    // Only the optional column may be set to null.
    QCOMPARE(control<QRadioButton>(*form, u"optNull"_s)->isEnabled(), false);
    // A Boolean has no range: its range boxes are closed and look it.
    if (column == ColumnPanelFixture::Bool) {
        for (const QString &name : {u"txtColStart"_s, u"txtColEnd"_s}) {
            auto *box = control<QLineEdit>(*form, name);
            QVERIFY(!box->isEnabled());
            // A disabled box looks closed when its base colour is the form's window colour.
            QCOMPARE(box->palette().color(QPalette::Base), form->palette().color(QPalette::Window));
        }
    }
    QCOMPARE(control<QCheckBox>(*form, u"chkOptionality"_s)->isChecked(), true);
}

// "shown" is the stored constant as the picker's display format renders it. For example, a time of
// "10:00" reads back as "10:00:00".
void tst_ColumnPanel::aStoredConstantShowsInThePicker_data()
{
    QTest::addColumn<long>("column");
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("shown"); // as the picker's format writes it
    using C = ColumnPanelFixture::Column;
    QTest::newRow("a timestamp with a fraction")
        << long(C::TimeStamp) << u"2024-01-01 10:00:00.5"_s << u"2024-01-01 10:00:00"_s;
    QTest::newRow("a timestamp of a date alone") << long(C::TimeStamp) << u"2024-01-01"_s << u"2024-01-01 00:00:00"_s;
    QTest::newRow("a date of 1600") << long(C::Date) << u"1600-02-29"_s << u"1600-02-29"_s;
    QTest::newRow("a time without seconds") << long(C::Time) << u"10:00"_s << u"10:00:00"_s;
}

// Entry 1 of the constant choice is the one that shows the picker, the same entry that
// constantsAreStoredInTheirForms stores as an overridden date or time. A stored constant must
// select it and fill the picker.
void tst_ColumnPanel::aStoredConstantShowsInThePicker()
{
    QFETCH(long, column);
    QFETCH(QString, constant);
    QFETCH(QString, shown);
    m_fx->setRule(column, u"Constant Value"_s, constant);
    auto form = openOn(column);
    QCOMPARE(control<QComboBox>(*form, u"cboConstVal"_s)->currentIndex(), 1);
    auto *picker = control<QDateTimeEdit>(*form, u"dtpConstVal"_s);
    QVERIFY(picker->isVisibleTo(form.get()));
    QCOMPARE(picker->text(), shown);
}

// "yes" matches no entry, so the choice has index -1 and the stored text appears only as the
// placeholder. Apply refuses it with one box and stores nothing.
void tst_ColumnPanel::aFlagConstantNoEntryShowsIsRefusedNotReplaced()
{
    m_fx->setRule(ColumnPanelFixture::Bool, u"Constant Value"_s, u"yes"_s);
    const QString stored = m_fx->ruleRow(ColumnPanelFixture::Bool);
    auto form = openOn(ColumnPanelFixture::Bool);
    auto *choice = control<QComboBox>(*form, u"cboConstVal"_s);
    QCOMPARE(choice->currentIndex(), -1);
    QCOMPARE(choice->placeholderText(), u"yes"_s);
    apply(*form);
    QVERIFY(!form->applyOK());
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Data type Boolean must be True or False."_s);
    QCOMPARE(m_fx->ruleRow(ColumnPanelFixture::Bool), stored);
    // Choosing an entry is a change: it is stored.
    choice->setCurrentIndex(2);
    apply(*form);
    QVERIFY(form->applyOK());
    QVERIFY(m_fx->ruleRow(ColumnPanelFixture::Bool).contains(u"Constant Value=False"_s));
}

// Entry 0 is the generated or random choice, which stores an empty constant. Entry 1 is an
// overridden value or True, and entry 2 is False.
void tst_ColumnPanel::constantsAreStoredInTheirForms_data()
{
    QTest::addColumn<long>("column");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("stored");
    using C = ColumnPanelFixture::Column;
    QTest::newRow("Date overridden") << long(C::Date) << 1 << u"2001-03-05"_s;
    QTest::newRow("Date generated") << long(C::Date) << 0 << u""_s;
    QTest::newRow("Time overridden") << long(C::Time) << 1 << u"13:45:10"_s;
    QTest::newRow("TimeStamp overridden") << long(C::TimeStamp) << 1 << u"2001-03-05 13:45:10"_s;
    QTest::newRow("Boolean True") << long(C::Bool) << 1 << u"True"_s;
    QTest::newRow("Boolean False") << long(C::Bool) << 2 << u"False"_s;
    QTest::newRow("Boolean random") << long(C::Bool) << 0 << u""_s;
}

// The picker is always set to 2001-03-05 13:45:10. What gets stored shows the form each type
// keeps: date only for a Date, time only for a Time, both for a TimeStamp, and nothing when entry
// 0 hides the picker.
void tst_ColumnPanel::constantsAreStoredInTheirForms()
{
    QFETCH(long, column);
    QFETCH(int, entry);
    QFETCH(QString, stored);
    auto form = openOn(column);
    auto *choice = control<QComboBox>(*form, u"cboConstVal"_s);
    choice->setCurrentIndex(entry);
    // setCurrentIndex does not emit activated, which Qt emits only on user interaction. Naming the
    // signal to invokeMethod emits it, so the form's handler runs as if the user had chosen the
    // entry.
    QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, entry));
    auto *picker = control<QDateTimeEdit>(*form, u"dtpConstVal"_s);
    if (column != ColumnPanelFixture::Bool) {
        QCOMPARE(picker->isVisibleTo(form.get()), entry == 1);
        picker->setDateTime(QDateTime(QDate(2001, 3, 5), QTime(13, 45, 10)));
    }
    apply(*form);
    QVERIFY(form->applyOK());
    QCOMPARE(m_fx->value(u"SELECT [Constant Value] FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 AND [Id] = ?"_s,
                         {qlonglong(column)})
                 .toString(),
             stored);
}

// The Blob rule starts as excluded. Its constant box and the Included option stay open even though
// generated data is disabled. Writing a constant and clicking Included must store the constant and
// clear the exclude flag.
void tst_ColumnPanel::anObjectRuleTakesAConstantAndIsTakenIn()
{
    // No value is made for an object column, so its rule is left out; one the user writes is sent.
    m_fx->setRule(ColumnPanelFixture::Blob, u"Flag Exclude"_s, true);
    auto form = openOn(ColumnPanelFixture::Blob);
    auto *constant = control<QLineEdit>(*form, u"txtConstVal"_s);
    auto *included = control<QRadioButton>(*form, u"optIncluded"_s);
    QVERIFY(constant->isEnabled());
    QVERIFY(included->isEnabled());
    QVERIFY(control<QRadioButton>(*form, u"optExcluded"_s)->isChecked());
    QVERIFY(!control<QRadioButton>(*form, u"optData"_s)->isEnabled());
    constant->setText(u"happy"_s);
    QTest::mouseClick(included, Qt::LeftButton);
    apply(*form);
    QVERIFY(form->applyOK());
    const QVariantList key{qlonglong(ColumnPanelFixture::Blob)};
    const QString where = u" FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 "
                          "AND [FK TTR Id] = 4 AND [Id] = ?"_s;
    QCOMPARE(m_fx->value(u"SELECT [Constant Value]"_s + where, key).toString(), u"happy"_s);
    QCOMPARE(m_fx->value(u"SELECT [Flag Exclude]"_s + where, key).toBool(), false);
}

// An empty message means Apply must succeed. Otherwise the one box shown must carry that message,
// and focus must land on the control named in focus.
void tst_ColumnPanel::refusedEdits_data()
{
    QTest::addColumn<long>("column");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    using C = ColumnPanelFixture::Column;
    const QString order = u"Start number must be less than or equal to end number"_s;
    const QString positive = u"Please enter a start number greater than zero"_s;
    // The range of a 32-bit signed number.
    const QString range = u"Please enter a number from -2147483648 to 2147483647"_s;
    QTest::newRow("letters in the start")
        << long(C::Int) << u"4x"_s << u""_s << u""_s << u"Start number must be numeric"_s << u"txtColStart"_s;
    QTest::newRow("letters in the end") << long(C::Int) << u"4"_s << u"x"_s << u""_s << u"End number must be numeric"_s
                                        << u"txtColEnd"_s;
    QTest::newRow("start above the end") << long(C::Int) << u"9"_s << u"3"_s << u""_s << order << u"txtColStart"_s;
    QTest::newRow("end without a start") << long(C::Int) << u""_s << u"5"_s << u""_s << positive << u"txtColStart"_s;
    // 3000000000 is above 2147483647, so it falls outside that range.
    QTest::newRow("start beyond a Long") << long(C::Int) << u"3000000000"_s << u""_s << u""_s << range
                                         << u"txtColStart"_s;
    QTest::newRow("end beyond a Long") << long(C::Int) << u"1"_s << u"3000000000"_s << u""_s << range << u"txtColEnd"_s;
    QTest::newRow("too long for the column") << long(C::Char) << u""_s << u""_s << u"abcdefg"_s
                                             << u"Maximimum valid length is 5 characters."_s << u"txtConstVal"_s;
    QTest::newRow("not a number") << long(C::Int) << u""_s << u""_s << u"4-2"_s
                                  << u"Data type Integer must be numeric with no digit grouping symbols."_s
                                  << u"txtConstVal"_s;
    QTest::newRow("too many digits") << long(C::Int) << u""_s << u""_s << u"123456"_s
                                     << u"Maximimum valid length of number before decimal place is 5 digits."_s
                                     << u"txtConstVal"_s;
    // Accepted: no range, a start alone, an empty range of 0 and 0.
    QTest::newRow("both empty") << long(C::Int) << u""_s << u""_s << u""_s << QString() << QString();
    QTest::newRow("start alone") << long(C::Int) << u"4"_s << u""_s << u""_s << QString() << QString();
    QTest::newRow("0 and 0") << long(C::Int) << u"0"_s << u"0"_s << u""_s << QString() << QString();
}

// The snapshot is taken after opening, so a refused Apply must leave the row exactly as the form
// found it. On success, COALESCE and || build "start/end" with "none" for a null. For example,
// start "4" with an empty end gives "4/none".
void tst_ColumnPanel::refusedEdits()
{
    QFETCH(long, column);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, constant);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto form = openOn(column);
    const QString stored = m_fx->ruleRow(column);
    control<QLineEdit>(*form, u"txtColStart"_s)->setText(start);
    control<QLineEdit>(*form, u"txtColEnd"_s)->setText(end);
    control<QLineEdit>(*form, u"txtConstVal"_s)->setText(constant);
    apply(*form);
    if (message.isEmpty()) {
        QVERIFY(form->applyOK());
        // A start alone gives the table's identifier one value for the rule's three rows: Apply
        // tells so and offers a wider range, which the script's No declines.
        const bool repeats = column == long(ColumnPanelFixture::Column::Int) && !start.isEmpty() && end.isEmpty();
        QCOMPARE(keysTold(), repeats ? QStringList{u"The rule for table ALLTYPES makes 3 rows, but its key C_INT takes "
                                                   "its values from the range 4-4, which gives only 1 different "
                                                   "value"_s}
                                     : QStringList{});
        QCOMPARE(m_fx->value(u"SELECT COALESCE([Start Range], 'none') || '/' || COALESCE([End Range], 'none') FROM "
                             "[TSO Insert Column Rule] WHERE [FK DBS Id] = 1 AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 "
                             "AND [Id] = ?"_s,
                             {qlonglong(column)})
                     .toString(),
                 (start.isEmpty() ? u"none"_s : start) + u"/"_s + (end.isEmpty() ? u"none"_s : end));
        return;
    }
    QVERIFY(!form->applyOK());
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text, message);
    // Refusals are shown with the exclamation icon.
    QCOMPARE(m_fx->ui().lastMessage().icon, MsgIcon::Exclamation);
    QVERIFY(form->focusWidget() != nullptr);
    QCOMPARE(form->focusWidget()->objectName(), focus);
    QCOMPARE(m_fx->ruleRow(column), stored);
}

// A constant may have at most precision minus scale digits before the point. With 5 and 2 that is
// 3 digits: "1234.5" is refused and "999.25" is accepted. With 2 and 2 it is 0 digits: "1" is
// refused, while "0.99" is accepted. A dbCurrency with precision 15 and scale 0 allows 15 digits,
// so a sixteenth is refused.
void tst_ColumnPanel::numberConstantsKeepToTheDigitsBeforeThePoint_data()
{
    QTest::addColumn<QString>("adoDataType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("message");
    const QString three = u"Maximimum valid length of number before decimal place is 3 digits."_s;
    QTest::newRow("a decimal's scale takes its share") << u"adNumeric"_s << 5 << 2 << u"1234.5"_s << three;
    QTest::newRow("a decimal's room is taken") << u"adNumeric"_s << 5 << 2 << u"999.25"_s << QString();
    // A scale that takes the whole precision leaves no digit before the point.
    QTest::newRow("no room before the point")
        << u"adNumeric"_s << 2 << 2 << u"1"_s
        << u"Maximimum valid length of number before decimal place is 0 digits."_s;
    QTest::newRow("a fraction without room before the point") << u"adNumeric"_s << 2 << 2 << u"0.99"_s << QString();
    // A currency read through DAO stores the fifteen digits before its point as its precision.
    QTest::newRow("a DAO currency's fifteen digits")
        << u"dbCurrency"_s << 15 << 0 << u"123456789012345.5"_s << QString();
    QTest::newRow("a DAO currency's sixteenth digit")
        << u"dbCurrency"_s << 15 << 0 << u"1234567890123456"_s
        << u"Maximimum valid length of number before decimal place is 15 digits."_s;
}

// Rewrites the Double column's ADO type, precision and scale before the form reads it. Apply must
// succeed exactly when the row expects no message.
void tst_ColumnPanel::numberConstantsKeepToTheDigitsBeforeThePoint()
{
    QFETCH(QString, adoDataType);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QString, constant);
    QFETCH(QString, message);
    m_fx->execute(u"UPDATE [Column] SET [ADO Data Type] = ?, [Kestrova Numeric Precision] = ?, "
                  "[Kestrova Numeric Scale] = ? WHERE [FK DBS Id] = 1 AND [Id] = ?"_s,
                  {adoDataType, precision, scale, qlonglong(ColumnPanelFixture::Dbl)});
    auto form = openOn(ColumnPanelFixture::Dbl);
    control<QLineEdit>(*form, u"txtConstVal"_s)->setText(constant);
    apply(*form);
    QCOMPARE(form->applyOK(), message.isEmpty());
    // With no box shown, the empty expected message is compared against a null QString.
    QCOMPARE(m_fx->ui().messages.isEmpty() ? QString() : m_fx->ui().lastMessage().text, message);
}

// Choosing Other Data Source opens the value-source button. Apply is refused while no value source
// exists for the rule.
void tst_ColumnPanel::otherSourceNeedsItsValueSource()
{
    auto form = openOn(ColumnPanelFixture::Char);
    control<QRadioButton>(*form, u"optFile"_s)->setChecked(true);
    QVERIFY(control<QPushButton>(*form, u"cmdValue"_s)->isEnabled());
    apply(*form);
    QVERIFY(!form->applyOK());
    QCOMPARE(m_fx->ui().lastMessage().text, u"Please enter a selection for the 'Other Data Source' or set generated "
                                            "data option to 'Generated Data'"_s);
    // Once the rule has a value source the same Apply stores it.
    m_fx->execute(u"INSERT INTO [Value Source] ([Type], [Name and Path], [FK TCR Id], [FK TTR Id], [FK COL Id], "
                  "[FK TAB Id], [FK DBS Id], [FK TSO Id]) VALUES ('D', '/data/names.txt', 1, 4, 1, 3, 1, 1)"_s);
    apply(*form);
    QVERIFY(form->applyOK());
    QCOMPARE(m_fx->value(u"SELECT [Code Generate Data Type] FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = 1 "
                         "AND [FK TSO Id] = 1 AND [FK TTR Id] = 4 AND [Id] = 1"_s)
                 .toString(),
             u"V"_s);
    // Generated data again: the value-source item leaves the tree.
    form = openOn(ColumnPanelFixture::Char);
    auto *tree = control<QTreeWidget>(*form, u"TListTTR"_s);
    QTreeWidgetItem *column = tree->topLevelItem(0)->child(2)->child(0);
    QCOMPARE(column->childCount(), 1);
    QCOMPARE(column->child(0)->text(0), u"File: names.txt"_s);
    control<QRadioButton>(*form, u"optData"_s)->setChecked(true);
    QVERIFY(!control<QPushButton>(*form, u"cmdValue"_s)->isEnabled());
    apply(*form);
    // The same item pointer is read after Apply, so the child must be removed from the existing
    // item.
    QCOMPARE(column->childCount(), 0);
}

// Stores a dependency that has C_FK (column 9) of table 3 under rule 4 resolved by column 1 of
// table 1 under rule 1. The form must show the lock text, disable generated data, name the parent
// CUSTOMER.CUST_ID, and leave the row unchanged on Apply.
void tst_ColumnPanel::foreignKeyResolvedByItsParentIsLocked()
{
    m_fx->execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                  "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], "
                  "[Quantity children per parent]) VALUES (1, 1, 4, 3, 9, 1, 1, 1, 1)"_s);
    const QString stored = m_fx->ruleRow(ColumnPanelFixture::ForeignKey);
    auto form = openOn(ColumnPanelFixture::ForeignKey);
    QCOMPARE(control<QLineEdit>(*form, u"txtConstVal"_s)->text(),
             u"This foreign key has been SET to be resolved by it's parent."_s);
    QVERIFY(!control<QRadioButton>(*form, u"optData"_s)->isEnabled());
    QCOMPARE(control<QLineEdit>(*form, u"txtForeignTable"_s)->text(), u"CUSTOMER"_s);
    QCOMPARE(control<QLineEdit>(*form, u"txtForeignColumn"_s)->text(), u"CUST_ID"_s);
    apply(*form);
    QVERIFY(form->applyOK());
    QCOMPARE(m_fx->ruleRow(ColumnPanelFixture::ForeignKey), stored);

    // The default rule of the same column has no dependencies to look up: it is not locked.
    auto defaults = openOn(ColumnPanelFixture::ForeignKey, true);
    QVERIFY(control<QLineEdit>(*defaults, u"txtConstVal"_s)->text().isEmpty());
    QVERIFY(control<QRadioButton>(*defaults, u"optData"_s)->isEnabled());
    // The optional column may be set to null.
    QVERIFY(control<QRadioButton>(*defaults, u"optNull"_s)->isEnabled());
}

// Each row types a string key by key and names what the box keeps. For example, "+1 2-a" keeps
// "12-": digits and the minus sign stay, while the plus, the space and the letter are dropped. The
// Double box keeps the point but not "e", the Integer box drops the point, and the Character box
// keeps everything.
void tst_ColumnPanel::keysTheNumberBoxesTake_data()
{
    QTest::addColumn<long>("column");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    using C = ColumnPanelFixture::Column;
    QTest::newRow("range start") << long(C::Int) << u"txtColStart"_s << u"+1 2-a"_s << u"12-"_s;
    QTest::newRow("range end") << long(C::Int) << u"txtColEnd"_s << u"3.5"_s << u"35"_s;
    QTest::newRow("table range") << long(C::Int) << u"txtTabStart"_s << u"x7"_s << u"7"_s;
    QTest::newRow("Double constant") << long(C::Dbl) << u"txtConstVal"_s << u"-3.25e"_s << u"-3.25"_s;
    QTest::newRow("Integer constant") << long(C::Int) << u"txtConstVal"_s << u"-3.25"_s << u"-325"_s;
    QTest::newRow("Character constant") << long(C::Char) << u"txtConstVal"_s << u"a 1.+"_s << u"a 1.+"_s;
}

// keyClicks sends each character as a key event, so the form's key filtering runs; setText would
// bypass it. Clearing first removes any text the rule already showed.
void tst_ColumnPanel::keysTheNumberBoxesTake()
{
    QFETCH(long, column);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    auto form = openOn(column);
    auto *edit = control<QLineEdit>(*form, box);
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

// A complete run: edits one column rule of each type, generates a delimited text file, and
// compares it with a stored expected file. The recording document opener replaces the installed
// one and is put back after generation.
void tst_ColumnPanel::aRunGivesWhatThePanelsPromised()
{
    // What the first start of the program sets: its version and its options.
    gVersion = fVersionText(KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH);
    modOptionsMaintenance::LoadOptions();
    auto previousOpener = DocumentOpener::install(std::make_unique<RecordingDocumentOpener>());
    // A value list and the value source that the value-source editor would store for C_CHAR.
    {
        // Writes category 7, "Colours", with four values into the values store. The scope ends
        // with the block.
        ValuesScope values;
        values.db().execute(u"INSERT INTO [Category] ([Id], [Name], [Data Type], [Type]) VALUES (7, 'Colours', 'C', "
                            "'T')"_s);
        const QStringList colours{u"red"_s, u"green"_s, u"blue"_s, u"white"_s};
        // Value ids and sort orders run from 1 to 4 in list order.
        for (int i = 0; i < colours.size(); ++i) {
            values.db().execute(u"INSERT INTO [Value] ([Id], [Value], [Sort Order], [FK CAT Id]) VALUES (?, ?, ?, 7)"_s,
                                {i + 1, colours.at(i), i + 1});
        }
    }
    // Links C_CHAR's rule (column rule 1, rule 4, column 1, table 3, scenario 1) to value list 7.
    // The range from row 1 to row 999999999 reads the whole list.
    m_fx->execute(
        u"INSERT INTO [Value Source] ([Type], [FK CAT Id], [Start from Row], [End at Row], [Read File Order], "
        "[File Read Interval], [File Read Hold Frequency], [If End of File], [Code Input Value In Quotes], "
        "[FK TCR Id], [FK TTR Id], [FK COL Id], [FK TAB Id], [FK DBS Id], [FK TSO Id]) "
        "VALUES ('V', 7, 1, 999999999, 'S', 1, 1, 'S', 'D', 1, 4, 1, 3, 1, 1)"_s);
    auto form = openOn(ColumnPanelFixture::Char);
    auto *defaults = control<QTreeWidget>(*form, u"TListTSO"_s);
    auto *rules = control<QTreeWidget>(*form, u"TListTTR"_s);
    // Only the new table stays in the scenario: the other rules are dragged back out.
    for (int i = 0; i < 2; ++i) {
        rules->setCurrentItem(rules->topLevelItem(0)->child(0));
        form->TListTTR_MouseDown(QPointF(20, 20));
        form->TListTTR_MouseMove(Qt::LeftButton, QPointF(20, 60));
        form->TListTSO_DragDrop(defaults->topLevelItem(0));
    }
    QTreeWidgetItem *table = rules->topLevelItem(0)->child(0);
    // The label shows the rule's row range 1-3 from the fixture.
    QCOMPARE(table->text(0), u"ALLTYPES (1-3)"_s);
    // Selects a column rule under the table and checks that the form took it as the current column
    // rule.
    const auto column = [&](long id) {
        rules->setCurrentItem(table->child(int(id) - 1));
        QCOMPARE(gTCRId, id);
    };
    using C = ColumnPanelFixture::Column;
    rules->setCurrentItem(table);
    // Sets the table's end to 4, so the rule makes four rows and the label later reads "(1-4)".
    control<QLineEdit>(*form, u"txtTabEnd"_s)->setText(u"4"_s);
    column(C::Char);
    control<QRadioButton>(*form, u"optFile"_s)->setChecked(true);
    column(C::Int);
    // C_INT is the table's identifier: its range gives a value for each of the four rows.
    control<QLineEdit>(*form, u"txtColStart"_s)->setText(u"3"_s);
    control<QLineEdit>(*form, u"txtColEnd"_s)->setText(u"6"_s);
    control<QComboBox>(*form, u"cboOrder"_s)->setCurrentText(u"Sequential"_s);
    column(C::Dbl);
    control<QLineEdit>(*form, u"txtConstVal"_s)->setText(u"2.5"_s);
    column(C::Bool);
    control<QComboBox>(*form, u"cboConstVal"_s)->setCurrentText(u"True"_s);
    column(C::Date);
    auto *choice = control<QComboBox>(*form, u"cboConstVal"_s);
    choice->setCurrentIndex(1);
    QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, 1));
    control<QDateTimeEdit>(*form, u"dtpConstVal"_s)->setDate(QDate(2001, 3, 5));
    column(C::Time);
    // The handler is registered before the click that opens the pattern editor. It presses Hour,
    // Minute and OK, which give the pattern "HHMI".
    m_fx->ui().dialog([](QDialog &editor) {
        for (const QString &button : {u"cmdHour"_s, u"cmdMinute"_s, u"cmdUEPOk"_s}) {
            QTest::mouseClick(control<QPushButton>(editor, button), Qt::LeftButton);
        }
        return editor.result();
    });
    QTest::mouseClick(control<QPushButton>(*form, u"cmdColEditPat"_s), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(*form, u"txtDateEditPat"_s)->text(), u"HHMI"_s);
    column(C::Blob);
    control<QRadioButton>(*form, u"optExcluded"_s)->setChecked(true);
    column(C::ForeignKey);
    // C_FK is the fixture's only optional column, so it is the only one that may be set to null.
    control<QRadioButton>(*form, u"optNull"_s)->setChecked(true);
    rules->setCurrentItem(table);
    QCOMPARE(table->text(0), u"ALLTYPES (1-4)"_s);

    // The output file goes into the fixture's folder.
    const QString path = QDir(m_fx->folder()).filePath(u"panels.txt"_s);
    // Handles the run dialog that cmdGenerate opens: a delimited text file at the chosen path,
    // generated from within the dialog.
    m_fx->ui().dialog([&path](QDialog &run) {
        control<QRadioButton>(run, u"optTextFile"_s)->setChecked(true);
        control<QComboBox>(run, u"cboDatabase"_s)->setCurrentText(u"Text File - Delimited"_s);
        control<QLineEdit>(run, u"txtTextFile"_s)->setText(path);
        QTest::mouseClick(control<QPushButton>(run, u"cmdGenerateData"_s), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    // The excluded blob takes no null: the run asks before it starts.
    m_fx->ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(control<QPushButton>(*form, u"cmdGenerate"_s), Qt::LeftButton);
    DocumentOpener::install(std::move(previousOpener));

    // The generated file is read back and compared with the expected one.
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(written.readAll());
    // MultilineOption lets ^ and $ match each line, so only the header line's text after " on " is
    // replaced with <date>. The group keeps the prefix and version.
    static const QRegularExpression date(u"^(-- File generated by Kestrova v\\S+ on ).*$"_s,
                                         QRegularExpression::MultilineOption);
    text.replace(date, u"\\1<date>"_s);
    // The expected file is found under the folder named by KESTROVA_FIXTURES.
    QFile expected(qEnvironmentVariable("KESTROVA_FIXTURES") + u"/ruleeditor/panels-delimited.txt"_s);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(text, QString::fromUtf8(expected.readAll()));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_ColumnPanel)
#include "tst_columnpanel.moc"
