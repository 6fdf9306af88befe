/*
 * Drives the column value generator and the numeric range checks through Qt Test, one slot per
 * behaviour, most of them data-driven. Each test builds a ColumnRule with the local columnRule
 * helper, points the shared RunState at it and calls fGenerateColumnValue, which leaves its text
 * in RunState::value. Boxes the code would show are caught by the scripted UI scope instead of
 * being displayed. init runs before every slot and resets the UI record, the global decimal point
 * and target format, and a fresh RunState, so expected values such as CITY42 rest on its range
 * counter of 42 and its options.
 */
#include "generation/modColumnValues.h"
#include "generation/modGenerateData.h"
#include "generation/modValueChecks.h"
#include "platform/ScriptedUi.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modGenerateData;
using namespace kestrova::modColumnValues;
using namespace Qt::StringLiterals;

namespace
{

// Builds a rule with the fields every test shares, with the data type resolved from its name by
// dataTypeOf. The one-letter codes are defaults that single tests overwrite; generatedByDataType
// keeps the D set here, and the maximum length of 0 is what the Integer, Variant and Date rows
// pass.
ColumnRule columnRule(const QString &name, const QString &dataType, long maxLength = 0)
{
    ColumnRule rule;
    rule.name = name;
    rule.dataTypeName = dataType;
    rule.dataType = dataTypeOf(dataType);
    rule.characterMaximumLength = maxLength;
    rule.codeGenerateDataType = u"D"_s;
    rule.fillTheColumn = u"N"_s;
    rule.concatValueWithId = u"N"_s;
    rule.generatedValueTooLarge = u"B"_s;
    return rule;
}

} // namespace

// Qt Test runs init before each slot; each _data slot fills the rows that QFETCH reads back in the
// slot of the same name.
class tst_ColumnValues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sequentialRangeValue_data();
    void sequentialRangeValue();
    void generatedByDataType_data();
    void generatedByDataType();
    void aRuleRangeNumbersTheRowsInTurn();
    void randomRangeNumbersFallInTheRange();
    void aConstantWinsWhateverTheCodeSays();
    void aConstantDateIsWrittenInTheFormatsForm();
    void aConstantTimeIsWrittenInTheFormatsForm_data();
    void aConstantTimeIsWrittenInTheFormatsForm();
    void concatenationAndFill_data();
    void concatenationAndFill();
    void booleanValue_data();
    void booleanValue();
    void randomBooleansTakeBothValues();
    void checkNumericRange_data();
    void checkNumericRange();
    void aDeclaredWholeNumberTypeHoldsItsOwnRange_data();
    void aDeclaredWholeNumberTypeHoldsItsOwnRange();

private:
    // Catches the message boxes the code under test would show; tests read messages and
    // lastMessage from it, and init clears it.
    ScriptedUiScope m_ui;
    // Rebuilt by init before each slot, so no counter or option set in one test reaches the next.
    // Rules are attached by pointer to a local ColumnRule, which must outlive every call that
    // reads it.
    std::unique_ptr<RunState> m_run;
};

void tst_ColumnValues::init()
{
    // Empties the message record so each test's count of boxes starts at zero.
    m_ui->clearRecord();
    // Global settings read by the formatting code; tests that change the target format rely on
    // init to set Oracle again for the next slot.
    modKestrova::gDecimalPoint = u"."_s;
    modKestrova::gTargetDBMS = u"Oracle"_s;
    m_run = std::make_unique<RunState>();
    // The number generated values carry: CITY becomes CITY42, Integer and Variant columns give 42,
    // and a Date column moved by days from the start date below gives 2000-02-12, which is 42 days
    // after 2000-01-01.
    m_run->rangeCounter = 42;
    // Row 1 is the row that the constant date error names.
    m_run->stagingRowId = 1;
    // Fill characters for concatenationAndFill: # pads text and 0 pads numbers.
    m_run->options.fillCharacter = u"#"_s;
    m_run->options.fillDigit = u"0"_s;
    m_run->options.startDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

// Expected values per staging row, starting at row 1. They cycle as start plus (row − 1) modulo
// the range's size, so 5 to 7 on row 4 gives 5 + (3 mod 3) = 5. An end of 0, or one below the
// start, leaves the start on every row.
void tst_ColumnValues::sequentialRangeValue_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("5 to 7") << 5 << 7 << QList<int>{5, 6, 7, 5, 6, 7, 5, 6};
    QTest::newRow("end 0 is the start alone") << 5 << 0 << QList<int>{5, 5, 5};
    QTest::newRow("end below start is the start alone") << 5 << 3 << QList<int>{5, 5, 5};
    QTest::newRow("one number") << 9 << 9 << QList<int>{9, 9};
}

void tst_ColumnValues::sequentialRangeValue()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<int>, values);
    // Rows are numbered from 1, as stagingRowId is in init, and each expected value is compared as
    // a long to match the function's result.
    for (int row = 1; row <= values.size(); ++row) {
        m_run->stagingRowId = row;
        QCOMPARE(fSequentialRangeValue(*m_run, start, end), long(values.at(row - 1)));
    }
}

// The cuts follow the maximum length. CUSTOMER_NAME with 10 keeps 8 characters, so CUSTOMER and 42
// fill exactly 10. The emoji takes two UTF-16 units, so with room for 4 the name keeps only A
// rather than half a surrogate pair. With room for 1, only the first digit of 42 is left. Blob
// text is cut the same way, and an unknown type name gives ?.
void tst_ColumnValues::generatedByDataType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name cut before the number") << u"CUSTOMER_NAME"_s << u"Character"_s << 10 << u"CUSTOMER42"_s;
    QTest::newRow("whole name") << u"CITY"_s << u"Character"_s << 30 << u"CITY42"_s;
    QTest::newRow("name cut between whole characters") << u"A\U0001F600B"_s << u"Character"_s << 4 << u"A42"_s;
    QTest::newRow("digits alone, cut by the check") << u"CITY"_s << u"Character"_s << 1 << u"4"_s;
    QTest::newRow("integer") << u"QTY"_s << u"Integer"_s << 0 << u"42"_s;
    QTest::newRow("variant") << u"ANY"_s << u"Variant"_s << 0 << u"42"_s;
    QTest::newRow("blob") << u"PICTURE"_s << u"Blob"_s << 100 << u"Blob is not supported yet"_s;
    QTest::newRow("blob cut to its length") << u"PICTURE"_s << u"Blob"_s << 4 << u"Blob"_s;
    QTest::newRow("date") << u"BORN"_s << u"Date"_s << 0 << u"2000-02-1200.00.00"_s;
    QTest::newRow("unknown type") << u"ODD"_s << u"Spatial"_s << 0 << u"?"_s;
}

void tst_ColumnValues::generatedByDataType()
{
    QFETCH(QString, name);
    QFETCH(QString, dataType);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    ColumnRule rule = columnRule(name, dataType, maxLength);
    // Day increments, which the date row needs for its 42-day step from the start date.
    rule.dateTimeIncrement = u"D"_s;
    // Attached after the increment is set, since the generator reads the rule through this
    // pointer.
    m_run->columnRule = &rule;
    QVERIFY(fGenerateColumnValue(*m_run));
    QCOMPARE(m_run->value, expected);
}

void tst_ColumnValues::aRuleRangeNumbersTheRowsInTurn()
{
    // With rangeOrder S and a 5 to 7 range, rows 1 to 4 number 5, 6 and 7 and then wrap to 5, as
    // in sequentialRangeValue. The loop drives stagingRowId itself.
    ColumnRule rule = columnRule(u"N"_s, u"Integer"_s);
    rule.startRange = 5;
    rule.endRange = 7;
    rule.rangeOrder = u"S"_s;
    m_run->columnRule = &rule;
    QStringList values;
    for (m_run->stagingRowId = 1; m_run->stagingRowId <= 4; ++m_run->stagingRowId) {
        QVERIFY(fGenerateColumnValue(*m_run));
        values << m_run->value;
    }
    QCOMPARE(values, (QStringList{u"5"_s, u"6"_s, u"7"_s, u"5"_s}));
}

void tst_ColumnValues::randomRangeNumbersFallInTheRange()
{
    ColumnRule rule = columnRule(u"N"_s, u"Long Integer"_s);
    rule.startRange = 3;
    rule.endRange = 5;
    rule.rangeOrder = u"R"_s;
    m_run->columnRule = &rule;
    QSet<QString> seen;
    // 2000 draws over three values: the set must hold all three and nothing outside 3 to 5, so
    // both bounds are reachable.
    for (int draw = 0; draw < 2000; ++draw) {
        QVERIFY(fGenerateColumnValue(*m_run));
        seen.insert(m_run->value);
    }
    QCOMPARE(seen, (QSet<QString>{u"3"_s, u"4"_s, u"5"_s}));

    // fRandomBetween includes both ends: only 1 and 2 may come out, and equal bounds give that
    // bound.
    for (int draw = 0; draw < 2000; ++draw) {
        const long n = fRandomBetween(1, 2);
        QVERIFY(n == 1 || n == 2);
    }
    QCOMPARE(fRandomBetween(5, 5), 5L);
}

void tst_ColumnValues::aConstantWinsWhateverTheCodeSays()
{
    ColumnRule rule = columnRule(u"NAME"_s, u"Character"_s, 20);
    rule.constantIsNull = false;
    rule.constantValue = u"Smith"_s;
    // The same constant comes back under each generation code, and no box is shown for any of
    // them.
    for (const QString &code : {u"N"_s, u"V"_s, u"D"_s}) {
        rule.codeGenerateDataType = code;
        m_run->columnRule = &rule;
        QVERIFY(fGenerateColumnValue(*m_run));
        QCOMPARE(m_run->value, u"Smith"_s);
    }
    QVERIFY(m_ui->messages.isEmpty());

    // clear leaves constantIsNull false, so the rule still has a constant, now empty, and the
    // value is empty rather than generated.
    rule.constantValue.clear();
    rule.codeGenerateDataType = u"N"_s;
    QVERIFY(fGenerateColumnValue(*m_run));
    QCOMPARE(m_run->value, QString());
}

void tst_ColumnValues::aConstantDateIsWrittenInTheFormatsForm()
{
    ColumnRule rule = columnRule(u"BORN"_s, u"Date"_s);
    rule.constantIsNull = false;
    rule.constantValue = u"2000-01-02"_s;
    m_run->columnRule = &rule;
    QVERIFY(fGenerateColumnValue(*m_run));
    // Under Oracle, the target init sets, a date constant is written with a time part appended in
    // this form.
    QCOMPARE(m_run->value, u"2000-01-0200.00.00"_s);

    // A constant that is no date would reach the target as typed: the run stops, naming it.
    rule.constantValue = u"someday"_s;
    QVERIFY(!fGenerateColumnValue(*m_run));
    QCOMPARE(m_ui->messages.size(), 1);
    // Table is blank because the rule belongs to no table, and Row 1 comes from stagingRowId in
    // init.
    QCOMPARE(m_ui->lastMessage().text,
             u"Data type Date must be written as YYYY-MM-DD.\r\rTable: \rColumn: BORN\rRow: 1\r\rValue: someday"_s);
}

void tst_ColumnValues::aConstantTimeIsWrittenInTheFormatsForm_data()
{
    // Each row gives the target format, the typed constant, the rule's pattern and the text
    // expected. In delimited rows without a pattern the fraction is dropped, whether it is zero,
    // half a second or six digits, and blanks around the constant are trimmed. With the
    // withFraction pattern six fraction digits are written, padding .5 to .500000 and a missing
    // fraction to .000000. PostgreSQL keeps the constant as typed, fraction included.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("constant");
    // The column rule's own edit pattern of a delimited file; empty takes the options' HH:MI:SS.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("written");
    const QString delimited = u"Text File - Delimited"_s;
    const QString withFraction = u"H001C009I001C009S001C003N001"_s;
    QTest::newRow("delimited, no fraction") << delimited << u"10:00:00"_s << QString() << u"10:00:00"_s;
    QTest::newRow("delimited, a fraction of zero") << delimited << u"10:00:00.0"_s << QString() << u"10:00:00"_s;
    QTest::newRow("delimited, half a second") << delimited << u"10:00:00.5"_s << QString() << u"10:00:00"_s;
    QTest::newRow("delimited, six digits") << delimited << u"23:59:59.999999"_s << QString() << u"23:59:59"_s;
    QTest::newRow("delimited, blanks around it") << delimited << u" 10:00:00.5 "_s << QString() << u"10:00:00"_s;
    QTest::newRow("delimited, the end of the day") << delimited << u"24:00:00.0"_s << QString() << u"24:00:00"_s;
    QTest::newRow("delimited, a pattern with the fraction")
        << delimited << u"10:00:00.5"_s << withFraction << u"10:00:00.500000"_s;
    QTest::newRow("delimited, six digits by a pattern with the fraction")
        << delimited << u"23:59:59.123456"_s << withFraction << u"23:59:59.123456"_s;
    QTest::newRow("delimited, no fraction by a pattern with the fraction")
        << delimited << u"10:00:00"_s << withFraction << u"10:00:00.000000"_s;
    QTest::newRow("delimited, hours and minutes") << delimited << u"10:30:15.0"_s << u"H001C003I001"_s << u"10.30"_s;
    QTest::newRow("DB2, a fraction") << u"DB2 Universal Database"_s << u"10:00:00.5"_s << QString() << u"10.00.00"_s;
    QTest::newRow("DB2, no fraction") << u"DB2 Universal Database"_s << u"10:00:00"_s << QString() << u"10.00.00"_s;
    QTest::newRow("NonStop, a fraction of zero") << u"NonStop SQL"_s << u"10:00:00.0"_s << QString() << u"10.00.00"_s;
    QTest::newRow("Oracle, a fraction") << u"Oracle"_s << u"13:30:00.25"_s << QString() << u"0001-01-0113.30.00"_s;
    QTest::newRow("MS/SQL Server, a fraction")
        << u"MS/SQL Server"_s << u"13:30:00.0"_s << QString() << u"Jan 1 1900 01:30PM"_s;
    QTest::newRow("Jet, a fraction") << u"Jet"_s << u"13:30:00.5"_s << QString() << u"Jan 1 1900 01:30PM"_s;
    QTest::newRow("Sybase, a fraction") << u"Sybase"_s << u"09:05:00.5"_s << QString() << u"09:05AM"_s;
    QTest::newRow("another format keeps the fraction")
        << u"PostgreSQL"_s << u"10:00:00.5"_s << QString() << u"10:00:00.5"_s;
}

//! A time constant, with a fraction of a second or without, is written as the time it is, in the
//! form the output format gives a time: no separators left without their numbers.
void tst_ColumnValues::aConstantTimeIsWrittenInTheFormatsForm()
{
    QFETCH(QString, format);
    QFETCH(QString, constant);
    QFETCH(QString, pattern);
    QFETCH(QString, written);
    modKestrova::gTargetDBMS = format;
    m_run->options.outTimePattern = u"H001C009I001C009S001"_s;
    ColumnRule rule = columnRule(u"AT"_s, u"Time"_s);
    rule.constantIsNull = false;
    rule.constantValue = constant;
    rule.outputDatetimeEditPattern = pattern;
    m_run->columnRule = &rule;
    // On failure the first caught box is printed, so a refused constant shows why.
    QVERIFY2(fGenerateColumnValue(*m_run), qPrintable(m_ui->messages.value(0).text));
    QCOMPARE(m_run->value, written);
    // A time that is written must not also raise a box.
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_ColumnValues::concatenationAndFill_data()
{
    // The number 42 is joined before (B) or after (E) a constant. A null constant means there is
    // none, so the generated C42 is written without a second 42. Text is padded with # to its
    // maximum length of 6, at either end. For Double, precision 5 and scale 2 leave 3 integer
    // digits, so 42 becomes 042, while precision 4 leaves 2 and 42 has no room to pad.
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("concat");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number before the constant")
        << u"Character"_s << 20 << 0 << 0 << u"ab"_s << u"B"_s << u"N"_s << u"42ab"_s;
    QTest::newRow("number after the constant")
        << u"Character"_s << 20 << 0 << 0 << u"ab"_s << u"E"_s << u"N"_s << u"ab42"_s;
    QTest::newRow("generated values are not concatenated")
        << u"Character"_s << 20 << 0 << 0 << QString() << u"E"_s << u"N"_s << u"C42"_s;
    QTest::newRow("fill at the end") << u"Character"_s << 6 << 0 << 0 << u"ab"_s << u"N"_s << u"E"_s << u"ab####"_s;
    QTest::newRow("fill at the beginning")
        << u"Character"_s << 6 << 0 << 0 << u"ab"_s << u"N"_s << u"B"_s << u"####ab"_s;
    QTest::newRow("numeric fill") << u"Double"_s << 0 << 5 << 2 << u"42"_s << u"N"_s << u"B"_s << u"042"_s;
    QTest::newRow("numeric fill with no room") << u"Double"_s << 0 << 4 << 2 << u"42"_s << u"N"_s << u"B"_s << u"42"_s;
    // A date offers neither: joined or filled it would be another date, or none.
    QTest::newRow("a date constant takes no number")
        << u"Date"_s << 0 << 0 << 0 << u"2024-01-01"_s << u"E"_s << u"N"_s << u"2024-01-0100.00.00"_s;
    QTest::newRow("a date constant takes no fill")
        << u"Date"_s << 0 << 20 << 0 << u"2024-01-01"_s << u"N"_s << u"B"_s << u"2024-01-0100.00.00"_s;
}

void tst_ColumnValues::concatenationAndFill()
{
    QFETCH(QString, dataType);
    QFETCH(int, maxLength);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QString, constant);
    QFETCH(QString, concat);
    QFETCH(QString, fill);
    QFETCH(QString, expected);
    ColumnRule rule = columnRule(u"C"_s, dataType, maxLength);
    rule.numericPrecision = precision;
    rule.numericScale = scale;
    // A null QString marks the rule as having no constant, which sends it to generation instead.
    rule.constantIsNull = constant.isNull();
    rule.constantValue = constant;
    rule.concatValueWithId = concat;
    rule.fillTheColumn = fill;
    m_run->columnRule = &rule;
    QVERIFY(fGenerateColumnValue(*m_run));
    QCOMPARE(m_run->value, expected);
}

void tst_ColumnValues::booleanValue_data()
{
    // Only the word true, in any case, counts as true; yes is false. Each format then spells the
    // result its own way: TRUE and FALSE for Oracle, TRUE for Sybase, 1 and 0 for MS/SQL Server,
    // and -1 and 0 for Jet. A delimited file keeps the text as typed.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yes is false") << u"Oracle"_s << u"yes"_s << u"FALSE"_s;
    QTest::newRow("True is true") << u"Oracle"_s << u"True"_s << u"TRUE"_s;
    QTest::newRow("MS/SQL Server true") << u"MS/SQL Server"_s << u"true"_s << u"1"_s;
    QTest::newRow("MS/SQL Server yes") << u"MS/SQL Server"_s << u"yes"_s << u"0"_s;
    QTest::newRow("Jet true") << u"Jet"_s << u"TRUE"_s << u"-1"_s;
    QTest::newRow("Jet yes") << u"Jet"_s << u"yes"_s << u"0"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"TRUE"_s << u"TRUE"_s;
    QTest::newRow("delimited file as typed") << u"Text File - Delimited"_s << u"yes"_s << u"yes"_s;
}

void tst_ColumnValues::booleanValue()
{
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The format is global, so it is set before both calls below, and init resets it for the next
    // row.
    modKestrova::gTargetDBMS = format;
    QCOMPARE(fBooleanValue(value), expected);

    // Through the column rule the constant is the Boolean's value, whatever the code.
    ColumnRule rule = columnRule(u"FLAG"_s, u"Boolean"_s);
    rule.constantIsNull = false;
    rule.constantValue = value;
    m_run->columnRule = &rule;
    QVERIFY(fGenerateColumnValue(*m_run));
    QCOMPARE(m_run->value, expected);
}

void tst_ColumnValues::randomBooleansTakeBothValues()
{
    // No constant and generation code D: each row draws a Boolean, and over 200 rows both Oracle
    // spellings must appear and nothing else.
    ColumnRule rule = columnRule(u"FLAG"_s, u"Boolean"_s);
    m_run->columnRule = &rule;
    QSet<QString> seen;
    for (int row = 0; row < 200; ++row) {
        QVERIFY(fGenerateColumnValue(*m_run));
        seen.insert(m_run->value);
    }
    QCOMPARE(seen, (QSet<QString>{u"TRUE"_s, u"FALSE"_s}));
}

void tst_ColumnValues::checkNumericRange_data()
{
    // Each row gives a value, the text after a quiet check, which clamps it to the nearer bound,
    // and the range a shown check names, empty when the value passes. 300 in a Tiny Integer
    // becomes 255 and -5 becomes 0. The Big Integer rows try each 64-bit bound and one past it. An
    // empty value becomes 0, 12abc passes unchanged, and Character has no bounds at all.
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<QString>("message");

    QTest::newRow("tiny above") << u"Tiny Integer"_s << u"300"_s << u"255"_s << u"0 to 255"_s;
    QTest::newRow("tiny below") << u"Tiny Integer"_s << u"-5"_s << u"0"_s << u"0 to 255"_s;
    QTest::newRow("integer above") << u"Integer"_s << u"40000"_s << u"32767"_s << u"-32768 to 32767"_s;
    QTest::newRow("long below") << u"Long Integer"_s << u"-2147483649"_s << u"-2147483648"_s
                                << u"-2147483648 to 2147483647"_s;
    QTest::newRow("double above") << u"Double"_s << u"1E308"_s << u"1.79769313486232E+307"_s
                                  << u"-1.79769313486232E+307 to 1.79769313486232E+307"_s;
    QTest::newRow("single above") << u"Single"_s << u"1E39"_s << u"3.402823E+38"_s
                                  << u"-3.402823E+38 to 3.402823E+38"_s;
    QTest::newRow("big integer above") << u"Big Integer"_s << u"1E19"_s << u"9223372036854775807"_s
                                       << u"-9223372036854775808 to 9223372036854775807"_s;
    QTest::newRow("the largest big integer")
        << u"Big Integer"_s << u"9223372036854775807"_s << u"9223372036854775807"_s << QString();
    QTest::newRow("the smallest big integer")
        << u"Big Integer"_s << u"-9223372036854775808"_s << u"-9223372036854775808"_s << QString();
    QTest::newRow("one above the largest big integer")
        << u"Big Integer"_s << u"9223372036854775808"_s << u"9223372036854775807"_s
        << u"-9223372036854775808 to 9223372036854775807"_s;
    QTest::newRow("one below the smallest big integer")
        << u"Big Integer"_s << u"-9223372036854775809"_s << u"-9223372036854775808"_s
        << u"-9223372036854775808 to 9223372036854775807"_s;
    QTest::newRow("currency in range") << u"Currency"_s << u"922337203685477"_s << u"922337203685477"_s << QString();
    QTest::newRow("empty is 0") << u"Integer"_s << QString() << u"0"_s << QString();
    QTest::newRow("leading number only") << u"Tiny Integer"_s << u"12abc"_s << u"12abc"_s << QString();
    QTest::newRow("no bounds for text") << u"Character"_s << u"9999999"_s << u"9999999"_s << QString();
}

void tst_ColumnValues::checkNumericRange()
{
    QFETCH(QString, dataType);
    QFETCH(QString, value);
    QFETCH(QString, repaired);
    QFETCH(QString, message);

    // Quiet mode always accepts: the value is clamped in place and no box is shown.
    QString quiet = value;
    QVERIFY(fCheckNumericRange(quiet, dataType, false));
    QCOMPARE(quiet, repaired);
    QVERIFY(m_ui->messages.isEmpty());

    // Shown mode accepts only a value in range. A refused value is left as typed, and its range is
    // named in an exclamation box.
    QString shown = value;
    QCOMPARE(fCheckNumericRange(shown, dataType, true), message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(shown, value);
        QCOMPARE(m_ui->lastMessage().text, u"Please enter a number within the valid range:\r"_s + message);
        QCOMPARE(m_ui->lastMessage().icon, MsgIcon::Exclamation);
    }
}

void tst_ColumnValues::aDeclaredWholeNumberTypeHoldsItsOwnRange_data()
{
    // The column's [ADO Data Type] and [Kestrova Data Type], a value, the value a run sends and
    // the range the rule editor names ("" where it takes the value).
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<QString>("message");
    // Converts each Latin-1 literal to QString so that every row fits one call; an empty message
    // marks a value that passes.
    const auto row = [](const char *name, const char *declared, const char *type, const char *value,
                        const char *repaired, const char *message) {
        QTest::newRow(name) << QString::fromLatin1(declared) << QString::fromLatin1(type) << QString::fromLatin1(value)
                            << QString::fromLatin1(repaired) << QString::fromLatin1(message);
    };
    // The declared type's range replaces the Kestrova type's. adUnsignedInt with Integer takes
    // 4294967295, far above Integer's -32768 to 32767. BIGINT UNSIGNED with Long Integer refuses
    // -1 and names 0 to 18446744073709551615.
    row("unsigned big integer, its largest", "adUnsignedBigInt", "Big Integer", "18446744073709551615",
        "18446744073709551615", "");
    row("unsigned big integer, one above", "adUnsignedBigInt", "Big Integer", "18446744073709551616",
        "18446744073709551615", "0 to 18446744073709551615");
    row("unsigned big integer, below 0", "BIGINT UNSIGNED", "Long Integer", "-1", "0", "0 to 18446744073709551615");
    row("unsigned integer above the Integer type's range", "adUnsignedInt", "Integer", "4294967295", "4294967295", "");
    row("unsigned integer, one above", "INT UNSIGNED", "Long Integer", "4294967296", "4294967295", "0 to 4294967295");
    row("unsigned small integer", "adUnsignedSmallInt", "Integer", "65535", "65535", "");
    row("unsigned tiny integer, one above", "adUnsignedTinyInt", "Tiny Integer", "256", "255", "0 to 255");
    row("signed tiny integer, its smallest", "TINYINT", "Tiny Integer", "-128", "-128", "");
    row("signed tiny integer, one above", "TINYINT", "Tiny Integer", "128", "127", "-128 to 127");
    row("unsigned medium integer, one above", "MEDIUMINT UNSIGNED", "Long Integer", "16777216", "16777215",
        "0 to 16777215");
    row("medium integer, one below", "MEDIUMINT", "Long Integer", "-8388609", "-8388608", "-8388608 to 8388607");
    row("empty is 0", "adUnsignedInt", "Integer", "", "0", "");
    row("leading number only", "TINYINT", "Tiny Integer", "12abc", "12abc", "");
}

void tst_ColumnValues::aDeclaredWholeNumberTypeHoldsItsOwnRange()
{
    QFETCH(QString, declared);
    QFETCH(QString, dataType);
    QFETCH(QString, value);
    QFETCH(QString, repaired);
    QFETCH(QString, message);
    // The range comes from the declared type name alone; every row's name must be one it knows.
    const std::optional<modDatabaseMaintenance::WholeNumberRange> range =
        modDatabaseMaintenance::declaredWholeNumberRange(declared);
    QVERIFY(range);
    const DataType type = dataTypeOf(dataType);

    QString quiet = value;
    // Passed with the range, the check applies the declared bounds in both modes, as the unsigned
    // rows above 32767 show.
    QVERIFY(modValueChecks::fCheckNumericRange(quiet, type, false, &*range));
    QCOMPARE(quiet, repaired);
    QVERIFY(m_ui->messages.isEmpty());

    QString shown = value;
    QCOMPARE(modValueChecks::fCheckNumericRange(shown, type, true, &*range), message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(shown, value);
        QCOMPARE(m_ui->lastMessage().text, u"Please enter a number within the valid range:\r"_s + message);
    }
    // A generated number is sent unchecked only where the check would keep it.
    bool whole = false;
    // toLongLong fails for 18446744073709551615 and above, which exceed a signed 64-bit value, and
    // for the empty and 12abc rows, so those rows skip the comparison with fWholeNumberFits.
    const long long number = value.toLongLong(&whole);
    if (whole) {
        QCOMPARE(modValueChecks::fWholeNumberFits(number, 0, 0, type, &*range), message.isEmpty());
    }
}

// Runs without a GUI application, as no window is shown here; the moc include supplies the
// Q_OBJECT code for the class declared in this file.
QTEST_GUILESS_MAIN(tst_ColumnValues)
#include "tst_columnvalues.moc"
