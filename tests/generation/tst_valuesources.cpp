/*
 * Tests reading a value source one value at a time, outside a full run. It covers read order,
 * interval, hold frequency, row ranges and end-of-values handling for category sources, the error
 * messages, and where reading positions are kept. CategoryRule sets up a Character column fed by
 * category 1 and starts the rule, so f.next and f.read draw from it. The tests compare against
 * "<EOF>" when values run out and "<false>" when no value comes. Where positions matter,
 * writeSourcePositions copies them into the value-source row and endValueSourceRun commits them.
 * cells drives NextSourceCell to check spreadsheet-style cell walks.
 */
#include "ValueSourceFixture.h"

#include "generation/ValueSourceReading.h"
#include "generation/modValueSources.h"
#include "shell/modKestrova.h"

#include <QSet>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Five values, so rows 1 to 5 of the category read A to E, which makes the expected sequences
// below easy to trace.
const QStringList FiveValues{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};

//! One table rule with a Character column NAME whose value source is category 1 (A to E).
struct CategoryRule {
    // Caller fields are merged over the default category link with QVariantMap::insert, so a
    // caller's key of the same name replaces the default. The rule is started last, so later reads
    // come from this source.
    explicit CategoryRule(ValueSourceFixture &f, const QVariantMap &fields = {}, const QStringList &values = FiveValues)
    {
        column = f.addColumn(f.table(), u"NAME"_s, u"Character"_s, 20);
        rule = f.addTableRule(f.table(), 1, 0, 1);
        ValueSourceFixture::addCategory(1, values);
        QVariantMap all{{u"FK CAT Id"_s, 1}};
        all.insert(fields);
        ValueSourceFixture::addValueSource(rule, f.table(), column, u"V"_s, all);
        f.startRule(rule, column, u"NAME"_s, u"Character"_s);
    }
    long column = 0;
    long rule = 0;
};

// Reads once so that the source becomes the last one read, then walks the cells. Column and row
// start at 0 on every call, so the walk position must come from the source's own state rather than
// from these variables.
QStringList cells(ValueSourceFixture &f, int count)
{
    QStringList read;
    // The cell walk belongs to the source that was read last; one of no known kind stands still.
    f.next();
    for (int i = 0; i < count; ++i) {
        long column = 0;
        long row = 0;
        // The column range is 1 to 2 and the row range 1 to 3; the expected lists below walk down
        // column 1 before moving to column 2.
        modValueSources::NextSourceCell(column, 1, 2, row, 1, 3);
        read << u"(%1,%2)"_s.arg(row).arg(column);
    }
    return read;
}

} // namespace

class tst_ValueSources : public QObject
{
    Q_OBJECT

private slots:
    void readOrderIntervalHoldAndEndOfValues_data();
    void readOrderIntervalHoldAndEndOfValues();
    void randomReadsStayInTheRange_data();
    void randomReadsStayInTheRange();
    void theEndOfValuesIsReportedWithTheKindsText();
    void anEmptyCategoryIsAnError();
    void aStartRowBelowOneIsRefused();
    void aColumnWithoutValueSourceRow();
    void aTypeOfNoKnownKindGivesNoValueAndNoMessage();
    void theReadingPositionIsKeptInTheValueSourceRow();
    void eachTableRuleReadsFromTheStartAgain();
    void heldValuesAreConvertedOnEveryHeldRow();
    void spreadsheetCellsAreReadColumnByColumn_data();
    void spreadsheetCellsAreReadColumnByColumn();
};

// Each row gives the reading fields, the number of reads and the values expected. Reading stops at
// the first "<EOF>", so a stopping list can be shorter than the number of rows.
void tst_ValueSources::readOrderIntervalHoldAndEndOfValues_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("expected");

    // Builds the five reading fields as one map; hold is a QVariant so the rows can also try 0 and
    // an empty value.
    const auto fields = [](long start, long end, long interval, const QVariant &hold, const QString &atEnd) {
        return QVariantMap{{u"Start from Row"_s, qlonglong(start)},
                           {u"End at Row"_s, qlonglong(end)},
                           {u"File Read Interval"_s, qlonglong(interval)},
                           {u"File Read Hold Frequency"_s, hold},
                           {u"If End of File"_s, atEnd}};
    };
    const QString eof = u"<EOF>"_s;
    QTest::newRow("loop") << fields(1, 999999999, 1, 1, u"L"_s) << 7
                          << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"A"_s, u"B"_s};
    QTest::newRow("stop") << fields(1, 999999999, 1, 1, u"S"_s) << 7
                          << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, eof};
    QTest::newRow("hold at the end") << fields(1, 999999999, 1, 1, u"H"_s) << 7
                                     << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"E"_s, u"E"_s};
    QTest::newRow("interval 2, loop") << fields(1, 5, 2, 1, u"L"_s) << 5
                                      << QStringList{u"A"_s, u"C"_s, u"E"_s, u"A"_s, u"C"_s};
    // Interval 2 over rows 1 to 5 reads A, C, E. Hold at the end then repeats E for the two
    // remaining reads.
    QTest::newRow("interval 2, hold") << fields(1, 5, 2, 1, u"H"_s) << 5
                                      << QStringList{u"A"_s, u"C"_s, u"E"_s, u"E"_s, u"E"_s};
    QTest::newRow("interval 2, stop") << fields(1, 5, 2, 1, u"S"_s) << 5 << QStringList{u"A"_s, u"C"_s, u"E"_s, eof};
    // Hold 3 serves each value three times: A A A B B B C C C, after which the loop returns to A.
    QTest::newRow("hold 3, loop") << fields(1, 3, 1, 3, u"L"_s) << 10
                                  << QStringList{u"A"_s, u"A"_s, u"A"_s, u"B"_s, u"B"_s,
                                                 u"B"_s, u"C"_s, u"C"_s, u"C"_s, u"A"_s};
    QTest::newRow("hold 2, loop") << fields(1, 3, 1, 2, u"L"_s) << 8
                                  << QStringList{u"A"_s, u"A"_s, u"B"_s, u"B"_s, u"C"_s, u"C"_s, u"A"_s, u"A"_s};
    QTest::newRow("hold 2, stop") << fields(1, 3, 1, 2, u"S"_s) << 8
                                  << QStringList{u"A"_s, u"A"_s, u"B"_s, u"B"_s, u"C"_s, u"C"_s, eof};
    QTest::newRow("hold 2, hold at the end")
        << fields(1, 3, 1, 2, u"H"_s) << 8
        << QStringList{u"A"_s, u"A"_s, u"B"_s, u"B"_s, u"C"_s, u"C"_s, u"C"_s, u"C"_s};
    QTest::newRow("hold 2, interval 2, loop")
        << fields(1, 5, 2, 2, u"L"_s) << 8
        << QStringList{u"A"_s, u"A"_s, u"C"_s, u"C"_s, u"E"_s, u"E"_s, u"A"_s, u"A"_s};
    QTest::newRow("hold 1") << fields(1, 3, 1, 1, u"L"_s) << 4 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"A"_s};
    // A hold of 0, or an empty hold, behaves like 1, so each value is served once.
    QTest::newRow("hold 0") << fields(1, 3, 1, 0, u"L"_s) << 4 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"A"_s};
    QTest::newRow("hold empty") << fields(1, 3, 1, QVariant(), u"L"_s) << 4
                                << QStringList{u"A"_s, u"B"_s, u"C"_s, u"A"_s};
    QTest::newRow("rows 2 to 3") << fields(2, 3, 1, 1, u"L"_s) << 5
                                 << QStringList{u"B"_s, u"C"_s, u"B"_s, u"C"_s, u"B"_s};
    QTest::newRow("rows 2 to past the data")
        << fields(2, 999999999, 1, 1, u"L"_s) << 5 << QStringList{u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"B"_s};
    // With the end before the start, only the start row is read, so C repeats.
    QTest::newRow("end before start") << fields(3, 2, 1, 1, u"L"_s) << 3 << QStringList{u"C"_s, u"C"_s, u"C"_s};
    // Starting past the five values ends reading on the first call.
    QTest::newRow("start past the data") << fields(6, 999999999, 1, 1, u"L"_s) << 3 << QStringList{eof};
    // An interval of 0 advances one row at a time, just as interval 1 does.
    QTest::newRow("interval 0 reads on") << fields(1, 3, 0, 1, u"S"_s) << 5 << QStringList{u"A"_s, u"B"_s, u"C"_s, eof};
}

void tst_ValueSources::readOrderIntervalHoldAndEndOfValues()
{
    QFETCH(QVariantMap, fields);
    QFETCH(int, rows);
    QFETCH(QStringList, expected);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, fields);
    QCOMPARE(f.read(rows), expected);
}

void tst_ValueSources::randomReadsStayInTheRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("allowed");

    QTest::newRow("rows 2 to 4") << 2 << 4 << QStringList{u"B"_s, u"C"_s, u"D"_s};
    QTest::newRow("the whole list") << 1 << 999999999 << FiveValues;
    QTest::newRow("the last row only") << 5 << 5 << QStringList{u"E"_s};
    QTest::newRow("the first row only") << 1 << 1 << QStringList{u"A"_s};
}

// Takes 300 random reads; each must fall within the row range, and every allowed value must appear
// at least once. "S" at the end must not end a random read within these 300 reads.
void tst_ValueSources::randomReadsStayInTheRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QStringList, allowed);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, {{u"Read File Order"_s, u"R"_s},
                            {u"Start from Row"_s, start},
                            {u"End at Row"_s, end},
                            {u"If End of File"_s, u"S"_s}});
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        const QString value = f.next();
        QVERIFY2(allowed.contains(value), qPrintable(value));
        seen.insert(value);
    }
    QCOMPARE(seen.size(), allowed.size());
}

// With End at Row 2, the third read meets the end. It gives one critical message whose text names
// the source kind and whose title is Kestrova.
void tst_ValueSources::theEndOfValuesIsReportedWithTheKindsText()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, {{u"End at Row"_s, 2}});
    QCOMPARE(f.read(3), (QStringList{u"A"_s, u"B"_s, u"<EOF>"_s}));
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text,
             u"No more data found when reading Generic Value for \r\rTable: ITEM\rColumn: NAME"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    QCOMPARE(f.ui().lastMessage().title, u"Kestrova"_s);
    // The positions reach the row when the table rule's pass ends.
    modValueSources::writeSourcePositions(f.run());
    // A source that ran out stores -1 as its last row processed.
    QCOMPARE(ValueSourceFixture::runtimeField(source.rule, source.column, u"temp Last Row Processed"_s).toLongLong(),
             -1);
}

// An empty category gives no value and one critical error message naming the table and column.
void tst_ValueSources::anEmptyCategoryIsAnError()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, {}, {});
    QCOMPARE(f.next(), u"<false>"_s);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, u"Error occurred reading Generic Value for \r\rTable: ITEM\rColumn: NAME"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
}

// A start row of 0 is refused with a warning naming the field, followed by the general reading
// error.
void tst_ValueSources::aStartRowBelowOneIsRefused()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, {{u"Start from Row"_s, 0}, {u"Read File Order"_s, u"R"_s}});
    QCOMPARE(f.next(), u"<false>"_s);
    QCOMPARE(f.ui().messages.size(), 2);
    QVERIFY(f.ui().messages.at(0).text.contains(u"Start from Row"_s));
    QCOMPARE(f.ui().messages.at(0).icon, MsgIcon::Exclamation);
    QCOMPARE(f.ui().messages.at(1).text, u"Error occurred reading Generic Value for \r\rTable: ITEM\rColumn: NAME"_s);
}

// Without any value-source row, the message names the table by the id that f.table() returns, not
// by its name.
void tst_ValueSources::aColumnWithoutValueSourceRow()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long column = f.addColumn(f.table(), u"NAME"_s, u"Character"_s, 20);
    const long rule = f.addTableRule(f.table(), 1, 0, 1);
    f.startRule(rule, column, u"NAME"_s, u"Character"_s);
    QCOMPARE(f.next(), u"<false>"_s);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text,
             u"Error: Cannot find [Value Source] for Table: %1 Column: NAME"_s.arg(f.table()));
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
}

void tst_ValueSources::aTypeOfNoKnownKindGivesNoValueAndNoMessage()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long column = f.addColumn(f.table(), u"NAME"_s, u"Character"_s, 20);
    const long rule = f.addTableRule(f.table(), 1, 0, 1);
    // Kind letters are compared case-sensitively.
    ValueSourceFixture::addValueSource(rule, f.table(), column, u"v"_s, {{u"FK CAT Id"_s, 1}});
    ValueSourceFixture::addCategory(1, FiveValues);
    f.startRule(rule, column, u"NAME"_s, u"Character"_s);
    QCOMPARE(f.next(), u"<false>"_s);
    QVERIFY(f.ui().messages.isEmpty());
}

// Stale runtime fields are pre-set, to show that a new pass starts reading from A and overwrites
// them.
void tst_ValueSources::theReadingPositionIsKeptInTheValueSourceRow()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, {{u"File Read Hold Frequency"_s, 2},
                            {u"temp Last Value"_s, u"left from an earlier run"_s},
                            {u"temp Last Row Processed"_s, 4},
                            {u"temp Total Rows"_s, 99}});
    const auto field = [&source](const QString &name) {
        return ValueSourceFixture::runtimeField(source.rule, source.column, name);
    };
    // Hold 2 gives A, A, B. The stored state is then B as last value, a hold counter of 1 (one
    // serving of B so far), row 2, and total rows reset to 0.
    QCOMPARE(f.read(3), (QStringList{u"A"_s, u"A"_s, u"B"_s}));
    // The positions reach the row when the table rule's pass ends.
    modValueSources::writeSourcePositions(f.run());
    QCOMPARE(field(u"temp Last Value"_s).toString(), u"B"_s);
    QCOMPARE(field(u"temp Hold Counter"_s).toLongLong(), 1);
    QCOMPARE(field(u"temp Last Row Processed"_s).toLongLong(), 2);
    QCOMPARE(field(u"temp Total Rows"_s).toLongLong(), 0);

    // The end of the run commits the positions; another connection sees them.
    modValueSources::endValueSourceRun(f.run());
    modKestrova::CloseRepository();
    QCOMPARE(field(u"temp Last Value"_s).toString(), u"B"_s);
    QCOMPARE(field(u"temp Last Row Processed"_s).toLongLong(), 2);
}

void tst_ValueSources::eachTableRuleReadsFromTheStartAgain()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    CategoryRule source(f, {{u"If End of File"_s, u"L"_s}});
    QCOMPARE(f.read(3), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // The next pass, or the next table rule, numbers its rows from 1 again.
    f.run().stagingRowId = 0;
    QCOMPARE(f.read(2), (QStringList{u"A"_s, u"B"_s}));
}

// The quotes around 'A' and 'B' are removed before conversion code 7 maps the values, and the
// conversion is repeated on the held row too.
void tst_ValueSources::heldValuesAreConvertedOnEveryHeldRow()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    ValueSourceFixture::addConversionCode(7, {{u"A"_s, u"Alpha"_s}, {u"B"_s, u"Beta"_s}});
    CategoryRule source(
        f, {{u"File Read Hold Frequency"_s, 2}, {u"Code Input Value In Quotes"_s, u"Q"_s}, {u"FK CNV Id"_s, 7}},
        {u"'A'"_s, u"'B'"_s});
    QCOMPARE(f.read(4), (QStringList{u"Alpha"_s, u"Alpha"_s, u"Beta"_s, u"Beta"_s}));
    // The positions reach the row when the table rule's pass ends.
    modValueSources::writeSourcePositions(f.run());
    // The hold keeps the value as it was read.
    QCOMPARE(ValueSourceFixture::runtimeField(source.rule, source.column, u"temp Last Value"_s).toString(), u"'B'"_s);
}

// Each row gives the interval, the end behaviour and the (row,column) cells expected. At the end,
// loop returns to (1,1), hold repeats (3,2) and stop gives (-1,-1).
void tst_ValueSources::spreadsheetCellsAreReadColumnByColumn_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("atEnd");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("loop") << 1 << u"L"_s << QStringList{u"(1,1)"_s, u"(2,1)"_s, u"(3,1)"_s, u"(1,2)"_s,
                                                        u"(2,2)"_s, u"(3,2)"_s, u"(1,1)"_s};
    QTest::newRow("hold") << 1 << u"H"_s << QStringList{u"(1,1)"_s, u"(2,1)"_s, u"(3,1)"_s, u"(1,2)"_s,
                                                        u"(2,2)"_s, u"(3,2)"_s, u"(3,2)"_s};
    QTest::newRow("stop") << 1 << u"S"_s << QStringList{u"(1,1)"_s, u"(2,1)"_s, u"(3,1)"_s,  u"(1,2)"_s,
                                                        u"(2,2)"_s, u"(3,2)"_s, u"(-1,-1)"_s};
    // Interval 2 skips row 2 in each column: (1,1), (3,1), (1,2), (3,2), then the walk loops back
    // to (1,1).
    QTest::newRow("interval 2") << 2 << u"L"_s
                                << QStringList{u"(1,1)"_s, u"(3,1)"_s, u"(1,2)"_s, u"(3,2)"_s, u"(1,1)"_s};
}

void tst_ValueSources::spreadsheetCellsAreReadColumnByColumn()
{
    QFETCH(int, interval);
    QFETCH(QString, atEnd);
    QFETCH(QStringList, expected);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long column = f.addColumn(f.table(), u"NAME"_s, u"Character"_s, 20);
    const long rule = f.addTableRule(f.table(), 1, 0, 1);
    // No category is linked; the source only decides how cells are walked, through NextSourceCell.
    ValueSourceFixture::addValueSource(rule, f.table(), column, u"?"_s,
                                       {{u"File Read Interval"_s, interval}, {u"If End of File"_s, atEnd}});
    f.startRule(rule, column, u"NAME"_s, u"Character"_s);
    QCOMPARE(cells(f, int(expected.size())), expected);
    // The positions reach the row when the table rule's pass ends.
    modValueSources::writeSourcePositions(f.run());
    const QString last = expected.last();
    // The stored column must equal the column of the last expected cell, taken as the text between
    // the comma and the closing parenthesis, e.g. "(-1,-1)" gives "-1".
    QCOMPARE(ValueSourceFixture::runtimeField(rule, column, u"temp Last Column Processed"_s).toString(),
             last.mid(last.indexOf(u',') + 1).chopped(1));
}

// The test class is declared in this .cpp, so its moc output is included below for Q_OBJECT to
// link.
QTEST_MAIN(tst_ValueSources)
#include "tst_valuesources.moc"
