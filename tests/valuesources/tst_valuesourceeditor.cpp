/*
 * Tests three free functions of the value source editor: fValidate, which checks a Settings record
 * and returns an optional Failure naming a message and the control to focus; fLeadingValue and
 * fLeadingNumber, which read the number a text box begins with; and fCategoryMismatch, which
 * returns a notice when a category letter does not suit a column type. Each test is data driven:
 * its _data function fills a table and the test with the same name fetches one row per run.
 * initTestCase creates the empty file that every valid record points at, and QtTest runs it before
 * any _data function builds rows from m_file.
 */
#include "valuesources/modValueSourceEditor.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modValueSourceEditor;
using namespace Qt::StringLiterals;

// Registers Settings as a metatype so it can be a QTest table column and be fetched with QFETCH.
Q_DECLARE_METATYPE(kestrova::modValueSourceEditor::Settings)

namespace
{

//! A source of the kind that passes every check, before the case changes it.
Settings valid(const QString &type, const QString &file)
{
    Settings s;
    s.type = type;
    s.startRow = u"1"_s;
    // An end of 999999999 keeps start no greater than end, so the range check passes until a case
    // changes it.
    s.endRow = u"999999999"_s;
    s.readInterval = u"1"_s;
    s.holdFrequency = u"1"_s;
    // Kind V gets a category id, O gets a connection id, and every other kind gets the file path
    // instead.
    if (type == u"V"_s) {
        s.categoryId = 3;
    } else if (type == u"O"_s) {
        s.connectionId = 4;
    } else {
        s.nameAndPath = file;
    }
    // Only kind D gets a delimiter and a field number, so the other kinds are checked with those
    // fields left empty.
    if (type == u"D"_s) {
        s.delimiter = u","_s;
        s.delimitedFieldNumber = u"1"_s;
    }
    // Kinds P and X get a column range, and X also gets a sheet name.
    if (type == u"P"_s || type == u"X"_s) {
        s.startColumn = u"1"_s;
        s.endColumn = u"999999999"_s;
    }
    if (type == u"X"_s) {
        s.sheet = u"Data"_s;
    }
    return s;
}

} // namespace

class tst_ValueSourceEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void okChecksTheFieldsInOrder_data();
    void okChecksTheFieldsInOrder();
    void boxesReadTheNumberTheyBeginWith_data();
    void boxesReadTheNumberTheyBeginWith();
    void categoriesThatDoNotSuitTheColumnAreNamed_data();
    void categoriesThatDoNotSuitTheColumnAreNamed();

private:
    // The temporary folder and everything in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_file;
};

void tst_ValueSourceEditor::initTestCase()
{
    // Opening for writing creates the file empty; QFile closes it at the end of scope, and only
    // its existence matters to the path checks.
    m_file = m_dir.filePath(u"values.txt"_s);
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_ValueSourceEditor::okChecksTheFieldsInOrder_data()
{
    // An empty message means the row expects no failure; control is the object name of the widget
    // the failure should point at.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("control");

    const QString order = u"Start number must be less than or equal to end number"_s;
    const QString aboveZero = u"Please enter a start number greater than zero"_s;
    // Copies a valid record of the given kind, then applies one change, so each row differs from a
    // passing record in a single way.
    const auto with = [this](const QString &type, const std::function<void(Settings &)> &change) {
        Settings s = valid(type, m_file);
        change(s);
        return s;
    };
    for (const QString &type : {u"V"_s, u"D"_s, u"P"_s, u"X"_s, u"O"_s}) {
        QTest::addRow("kind %s passes", qPrintable(type)) << valid(type, m_file) << QString() << QString();
    }
    QTest::newRow("kinds without columns leave both empty")
        << with(u"D"_s, [](Settings &s) { s.startColumn.clear(); }) << QString() << QString();
    // With start 5 and end 0 the row expects a pass, so an end of 0 does not trigger the order
    // check.
    QTest::newRow("start 5, end 0") << with(u"P"_s, [](Settings &s) {
        s.startColumn = u"5"_s;
        s.endColumn = u"0"_s;
    }) << QString() << QString();
    // Start 0 fails the above-zero check, even though 0 to 10 is in order.
    QTest::newRow("start 0, end 10") << with(u"P"_s, [](Settings &s) {
        s.startColumn = u"0"_s;
        s.endColumn = u"10"_s;
    }) << aboveZero << u"txtStartCol"_s;
    QTest::newRow("start 7, end 3") << with(u"X"_s, [](Settings &s) {
        s.startColumn = u"7"_s;
        s.endColumn = u"3"_s;
    }) << order << u"txtStartCol"_s;
    // Start -3 is above end -5, so the order message comes first; in the next row, -1 with end 0
    // reaches the above-zero message instead.
    QTest::newRow("start -3, end -5") << with(u"P"_s, [](Settings &s) {
        s.startColumn = u"-3"_s;
        s.endColumn = u"-5"_s;
    }) << order << u"txtStartCol"_s;
    QTest::newRow("start -1, end 0") << with(u"P"_s, [](Settings &s) {
        s.startColumn = u"-1"_s;
        s.endColumn = u"0"_s;
    }) << aboveZero << u"txtStartCol"_s;
    // "12abc" reads as 12, which equals the end of 12, so the row passes.
    QTest::newRow("12 and letters counts as 12") << with(u"P"_s, [](Settings &s) {
        s.startColumn = u"12abc"_s;
        s.endColumn = u"12"_s;
    }) << QString() << QString();
    // Kind V has no columns, so this row shows the row range being checked with the same order
    // message, pointing at txtStartRow.
    QTest::newRow("row range after the columns") << with(u"V"_s, [](Settings &s) {
        s.startRow = u"9"_s;
        s.endRow = u"2"_s;
    }) << order << u"txtStartRow"_s;
    QTest::newRow("read interval 0") << with(u"D"_s, [](Settings &s) { s.readInterval = u"0"_s; })
                                     << u"Please enter a number equal to or greater than 1"_s << u"txtReadInt"_s;
    // An empty read interval fails like 0, while an empty hold frequency below passes but -1
    // fails, so the two fields have different lower bounds.
    QTest::newRow("empty read interval") << with(u"D"_s, [](Settings &s) { s.readInterval.clear(); })
                                         << u"Please enter a number equal to or greater than 1"_s << u"txtReadInt"_s;
    QTest::newRow("empty hold frequency")
        << with(u"D"_s, [](Settings &s) { s.holdFrequency.clear(); }) << QString() << QString();
    QTest::newRow("hold frequency -1") << with(u"D"_s, [](Settings &s) { s.holdFrequency = u"-1"_s; })
                                       << u"Please enter a number equal to or greater than 0"_s << u"txtHoldFr"_s;
    // An id of 0 counts as no connection, and in the next row as no category.
    QTest::newRow("no connection") << with(u"O"_s, [](Settings &s) { s.connectionId = 0; })
                                   << u"Please enter the database connection details"_s << u"cmdBrowseDB"_s;
    QTest::newRow("no category") << with(u"V"_s, [](Settings &s) { s.categoryId = 0; })
                                 << u"Please select a Kestrova Category of Values"_s << u"cmdBrowseCategory"_s;
    QTest::newRow("no such file") << with(u"P"_s, [this](Settings &s) { s.nameAndPath = m_file + u".gone"_s; })
                                  << u"Please select a valid input file name and path."_s << u"txtNamePath"_s;
    QTest::newRow("no file") << with(u"X"_s, [](Settings &s) { s.nameAndPath.clear(); })
                             << u"Please select a valid input file name and path."_s << u"txtNamePath"_s;
    // The temporary folder exists but is not a file, so it fails like a missing path.
    QTest::newRow("a folder is no file") << with(u"D"_s, [this](Settings &s) { s.nameAndPath = m_dir.path(); })
                                         << u"Please select a valid input file name and path."_s << u"txtNamePath"_s;
    QTest::newRow("no delimiter") << with(u"D"_s, [](Settings &s) { s.delimiter.clear(); })
                                  << u"Please enter a delimiter of one character"_s << u"txtDelimiter"_s;
    // The delimiter must be exactly one character, so both empty and ";;" fail.
    QTest::newRow("two-character delimiter") << with(u"D"_s, [](Settings &s) { s.delimiter = u";;"_s; })
                                             << u"Please enter a delimiter of one character"_s << u"txtDelimiter"_s;
    QTest::newRow("field number 0") << with(u"D"_s, [](Settings &s) { s.delimitedFieldNumber = u"0"_s; })
                                    << u"Please enter a field number greater than zero"_s << u"txtDelFNum"_s;
    // The run reads the first sheet when the name is empty.
    QTest::newRow("no worksheet") << with(u"X"_s, [](Settings &s) { s.sheet = u" "_s; }) << QString() << QString();
    // Kind P passes without a delimiter, because the delimiter is checked for kind D.
    QTest::newRow("positional files need no delimiter")
        << with(u"P"_s, [](Settings &s) { s.delimiter.clear(); }) << QString() << QString();
}

void tst_ValueSourceEditor::okChecksTheFieldsInOrder()
{
    QFETCH(Settings, settings);
    QFETCH(QString, message);
    QFETCH(QString, control);
    const std::optional<Failure> failure = fValidate(settings);
    // A failure must be present exactly when the row gives a message, and then both its text and
    // its control must match.
    QCOMPARE(failure.has_value(), !message.isEmpty());
    if (failure) {
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->control, control);
    }
}

void tst_ValueSourceEditor::boxesReadTheNumberTheyBeginWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<long>("number");
    QTest::newRow("empty") << QString() << 0.0 << 0L;
    QTest::newRow("letters") << u"abc"_s << 0.0 << 0L;
    QTest::newRow("digits then letters") << u"12abc"_s << 12.0 << 12L;
    QTest::newRow("minus") << u"-7"_s << -7.0 << -7L;
    // The value keeps the fraction, while the number drops it: 2.5 gives 2.5 and 2.
    QTest::newRow("decimal part") << u"2.5"_s << 2.5 << 2L;
    // Leading blanks are skipped, and empty text or letters give 0.
    QTest::newRow("leading blanks") << u"  42"_s << 42.0 << 42L;
}

void tst_ValueSourceEditor::boxesReadTheNumberTheyBeginWith()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(long, number);
    QCOMPARE(fLeadingValue(text), value);
    QCOMPARE(fLeadingNumber(text), number);
}

void tst_ValueSourceEditor::categoriesThatDoNotSuitTheColumnAreNamed_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("category");
    // An empty notice means the category suits the column.
    QTest::addColumn<QString>("notice");
    QTest::newRow("date column, integer list")
        << u"Date"_s << u"I"_s
        << u"You have selected a Category of 'Integer' datatype for a Column with 'Date' datatype!"_s;
    QTest::newRow("variant takes characters") << u"Variant"_s << u"C"_s << QString();
    QTest::newRow("variant takes reals") << u"Variant"_s << u"R"_s << QString();
    QTest::newRow("variant refuses times")
        << u"Variant"_s << u"T"_s
        << u"You have selected a Category of 'Time' datatype for a Column with 'Variant' datatype!"_s;
    QTest::newRow("currency takes integers") << u"Currency"_s << u"I"_s << QString();
    QTest::newRow("big integer takes reals") << u"Big Integer"_s << u"R"_s << QString();
    QTest::newRow("boolean takes nothing") << u"Boolean"_s << u"C"_s
                                           << u"You have selected a Category of 'Character' datatype for a Column "
                                              "with 'Boolean' datatype!"_s;
    QTest::newRow("timestamp column, timestamp list") << u"TimeStamp"_s << u"S"_s << QString();
    // An unknown category letter gives no notice.
    QTest::newRow("unknown letter") << u"Date"_s << u"Z"_s << QString();
}

void tst_ValueSourceEditor::categoriesThatDoNotSuitTheColumnAreNamed()
{
    QFETCH(QString, column);
    QFETCH(QString, category);
    QFETCH(QString, notice);
    QCOMPARE(fCategoryMismatch(column, category), notice);
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(tst_ValueSourceEditor)
#include "tst_valuesourceeditor.moc"
