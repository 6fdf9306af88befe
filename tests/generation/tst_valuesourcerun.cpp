/*
 * Runs whole generation passes in which value sources feed columns, then checks the written
 * output, the messages shown and the reading positions left in the value-source rows. Each slot
 * builds a fresh ValueSourceFixture, adds tables, columns, table rules and value sources, and runs
 * through runToFile, or through TestDataGenerateAll for a database target. Output is checked
 * against a golden file or for expected whole lines. Several slots change process-wide settings in
 * modKestrova, so they save the old value, set the new one, run, and restore the old value before
 * any check can return early.
 */
#include "Golden.h"
#include "ValueSourceFixture.h"

#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Builds the path of a data file below the valuesources fixture folder; the file-reading sources
// take it as their "Name and Path".
QString fixture(const QString &name)
{
    return fixturePath(u"valuesources/"_s + name);
}

// Counts one table's statements by matching "insert into", the name and a newline. The output must
// therefore break the line right after the table name. Because of the newline, ITEM does not match
// "insert into ITEMS".
int statements(const QString &script, const QString &table)
{
    return int(script.count(u"insert into "_s + table + u'\n'));
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class tst_ValueSourceRun : public QObject
{
    Q_OBJECT

private slots:
    void aRunReadsACategoryADelimitedAndAPositionalFile();
    void theEndOfAFileEndsItsTableRuleAndTheRunGoesOn();
    void sourceBooleansAreCheckedAndWrittenAsTheFormatsLiterals_data();
    void sourceBooleansAreCheckedAndWrittenAsTheFormatsLiterals();
    void aDecimalCommaNumberIsOneSqlLiteral_data();
    void aDecimalCommaNumberIsOneSqlLiteral();
    void listDatesAndTimesReachTheOutput_data();
    void listDatesAndTimesReachTheOutput();
    void aCurrencyKeepsItsDecimals_data();
    void aCurrencyKeepsItsDecimals();
    void noRowNamesARowThatARuleEndedBeforeWriting_data();
    void noRowNamesARowThatARuleEndedBeforeWriting();
};

// One five-row table rule feeds four columns from a category, a delimited file and a positional
// file, and the whole DB2 script must match the golden file.
void tst_ValueSourceRun::aRunReadsACategoryADelimitedAndAPositionalFile()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long table = f.table();
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long country = f.addColumn(table, u"COUNTRY"_s, u"Character"_s, 20);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 30);
    const long born = f.addColumn(table, u"BORN"_s, u"Date"_s);
    const long age = f.addColumn(table, u"AGE"_s, u"Integer"_s, 0, 5);
    const long rule = f.addTableRule(table, 1, 5, 5);
    f.setOption(u"Commit Point"_s, 0);

    ValueSourceFixture::addCategory(1, {u"NL"_s, u"BE"_s, u"DE"_s});
    ValueSourceFixture::addConversionCode(5, {{u"NL"_s, u"Netherlands"_s}, {u"BE"_s, u"Belgium"_s}});
    // COUNTRY reads category 1 and converts it through code 5, which has entries for NL and BE but
    // not DE. With hold frequency 2 over five rows it reads NL, NL, BE, BE, DE, so the last value
    // checked below is DE.
    ValueSourceFixture::addValueSource(
        rule, table, country, u"V"_s,
        {{u"FK CAT Id"_s, 1}, {u"FK CNV Id"_s, 5}, {u"File Read Hold Frequency"_s, 2}, {u"If End of File"_s, u"L"_s}});
    // NAME takes field 1 of each line, with quotes honoured so that a comma inside a quoted name
    // does not split the field.
    ValueSourceFixture::addValueSource(rule, table, name, u"D"_s,
                                       {{u"Name and Path"_s, fixture(u"names.txt"_s)},
                                        {u"Delimiter"_s, u","_s},
                                        {u"Delimited Field Number"_s, 1},
                                        {u"Code Input Value In Quotes"_s, u"Q"_s},
                                        {u"If End of File"_s, u"L"_s}});
    // BORN takes columns 6 through 15 of each line of dates.txt and reads them with the given
    // datetime edit pattern.
    ValueSourceFixture::addValueSource(rule, table, born, u"P"_s,
                                       {{u"Name and Path"_s, fixture(u"dates.txt"_s)},
                                        {u"Start from Column"_s, 6},
                                        {u"End at Column"_s, 15},
                                        {u"Code Input Datetime Edit Pattern"_s, u"D001C001M001C001Y001"_s},
                                        {u"If End of File"_s, u"L"_s}});
    // AGE reads the same file as NAME, but holds its last value at the end of the file instead of
    // looping.
    ValueSourceFixture::addValueSource(rule, table, age, u"D"_s,
                                       {{u"Name and Path"_s, fixture(u"names.txt"_s)},
                                        {u"Delimiter"_s, u","_s},
                                        // Unquoted, the name's comma splits the line: the age is field 3.
                                        {u"Delimited Field Number"_s, 3},
                                        {u"Code Input Value In Quotes"_s, u"N"_s},
                                        {u"If End of File"_s, u"H"_s}});

    QString text;
    // The run must succeed without showing any message at all; any message would mean a source
    // failed or ran out.
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, &text));
    QVERIFY(f.ui().messages.isEmpty());
    // The run date is stripped so the golden comparison does not change from one run to the next.
    compareWithGolden(GenerationFixture::withoutRunDate(text), u"valuesources/run-db2.sql"_s);
    // The run leaves the reading positions in the rows, committed.
    QCOMPARE(ValueSourceFixture::runtimeField(rule, age, u"temp Last Row Processed"_s).toLongLong(), 3);
    QCOMPARE(ValueSourceFixture::runtimeField(rule, country, u"temp Last Value"_s).toString(), u"DE"_s);
}

// With "S" at the end of the file, the ITEM rule stops after 3 of its 5 rows and shows one
// critical message. The OTHER table's rule still writes both of its rows.
void tst_ValueSourceRun::theEndOfAFileEndsItsTableRuleAndTheRunGoesOn()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long table = f.table();
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 30);
    const long rule = f.addTableRule(table, 1, 5, 5);
    ValueSourceFixture::addValueSource(rule, table, name, u"D"_s,
                                       {{u"Name and Path"_s, fixture(u"names.txt"_s)},
                                        {u"Delimiter"_s, u","_s},
                                        {u"Delimited Field Number"_s, 1},
                                        {u"Code Input Value In Quotes"_s, u"Q"_s},
                                        {u"If End of File"_s, u"S"_s}});
    const long other = f.addTable(u"OTHER"_s);
    f.addColumn(other, u"ID"_s, u"Integer"_s);
    f.addTableRule(other, 1, 2, 2);

    QString text;
    // The return value is not checked; only the statement counts, the message and the stored
    // position are asserted.
    f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, &text);
    QCOMPARE(statements(text, u"ITEM"_s), 3);
    QCOMPARE(statements(text, u"OTHER"_s), 2);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text,
             u"End of File occurred reading values from a Delimited Text File for \r\rTable: ITEM\rColumn: NAME"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    // After the stop, Last Row Processed holds -1 rather than the last line read.
    QCOMPARE(ValueSourceFixture::runtimeField(rule, name, u"temp Last Row Processed"_s).toLongLong(), -1);
}

// Each row gives an output format and the lines that must appear for a true value and for a false
// value.
void tst_ValueSourceRun::sourceBooleansAreCheckedAndWrittenAsTheFormatsLiterals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("trueLiteral");
    QTest::addColumn<QString>("falseLiteral");
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"TRUE"_s << u"FALSE"_s;
    QTest::newRow("Jet") << u"Jet"_s << u"-1"_s << u"0"_s;
    QTest::newRow("NonStop") << u"NonStop SQL"_s << u"TRUE"_s << u"FALSE"_s;
    QTest::newRow("NonStop define") << u"NonStop SQL (with define)"_s << u"TRUE"_s << u"FALSE"_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"1"_s << u"0"_s;
    QTest::newRow("Oracle") << u"Oracle"_s << u"TRUE"_s << u"FALSE"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"TRUE"_s << u"FALSE"_s;
    // A file holds no statement: its Booleans stand as the source gives them, once checked.
    QTest::newRow("delimited file") << u"Text File - Delimited"_s << u"true"_s << u"-1"_s;
}

// Runs twice. The first run uses valid values and checks that their literals appear. The second
// uses a value that is no Boolean; the run must be refused and nothing written.
void tst_ValueSourceRun::sourceBooleansAreCheckedAndWrittenAsTheFormatsLiterals()
{
    QFETCH(QString, format);
    QFETCH(QString, trueLiteral);
    QFETCH(QString, falseLiteral);
    // A delimited file writes values as the source gives them, so its false case uses "-1" and
    // expects that same text back.
    const bool file = format == u"Text File - Delimited";
    {
        ValueSourceFixture f;
        QVERIFY(f.isValid());
        const long flag = f.addColumn(f.table(), u"FLAG"_s, u"Boolean"_s);
        const long rule = f.addTableRule(f.table(), 1, 2, 2);
        // For SQL formats the false value " False " has surrounding spaces and mixed case, yet it
        // must still be accepted and written as the format's own false literal.
        ValueSourceFixture::addCategory(1, {u"true"_s, file ? u"-1"_s : u" False "_s});
        ValueSourceFixture::addValueSource(rule, f.table(), flag, u"V"_s, {{u"FK CAT Id"_s, 1}});
        QString text;
        QVERIFY(f.runToFile(format, u"good.out"_s, &text));
        QVERIFY(f.ui().messages.isEmpty());
        // Splitting on newlines and comparing whole lines means each literal must stand alone on
        // its own output line.
        const QStringList lines = text.split(u'\n');
        QVERIFY2(lines.contains(trueLiteral), qPrintable(text));
        QVERIFY2(lines.contains(falseLiteral), qPrintable(text));
    }
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long flag = f.addColumn(f.table(), u"FLAG"_s, u"Boolean"_s);
    const long rule = f.addTableRule(f.table(), 1, 2, 2);
    // The first category value is not a Boolean, so row 1 fails the check before any row is
    // written.
    ValueSourceFixture::addCategory(1, {u"0, 99) --"_s, u"TRUE"_s});
    ValueSourceFixture::addValueSource(rule, f.table(), flag, u"V"_s, {{u"FK CAT Id"_s, 1}});
    QString text;
    QVERIFY(!f.runToFile(format, u"bad.out"_s, &text));
    // The refusal, then that the file was not written.
    QCOMPARE(f.ui().messages.size(), 2);
    QCOMPARE(f.ui().messages.first().text,
             u"Data type Boolean must be True or False.\r\rTable: ITEM\rColumn: FLAG\rRow: 1\r\rValue: 0, 99) --"_s);
    QCOMPARE(f.ui().messages.first().icon, MsgIcon::Exclamation);
    QVERIFY(f.ui().lastMessage().text.startsWith(u"Nothing was written to "_s));
    // The rejected value must not reach the output in any form, and no insert statement may appear
    // at all.
    QVERIFY2(!text.contains(u"99"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"insert"_s), qPrintable(text));
}

// Each row gives the line expected when the decimal point is a comma and the output delimiter is
// also a comma.
void tst_ValueSourceRun::aDecimalCommaNumberIsOneSqlLiteral_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"1.5,"_s;
    QTest::newRow("Jet") << u"Jet"_s << u"1.5,"_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"1.5,"_s;
    QTest::newRow("Oracle") << u"Oracle"_s << u"1.5,"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"1.5,"_s;
    // The delimited file follows the option: the field is quoted, since it holds the delimiter.
    QTest::newRow("delimited file") << u"Text File - Delimited"_s << u"\"1,5\",7"_s;
}

void tst_ValueSourceRun::aDecimalCommaNumberIsOneSqlLiteral()
{
    QFETCH(QString, format);
    QFETCH(QString, written);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // The global decimal point is shared by the whole process, so it is saved here and restored
    // right after the run.
    const QString point = modKestrova::gDecimalPoint;
    modKestrova::gDecimalPoint = u","_s;
    const long amount = f.addColumn(f.table(), u"AMOUNT"_s, u"Double"_s, 0, 15, 2);
    f.addColumn(f.table(), u"ID"_s, u"Integer"_s);
    const long rule = f.addTableRule(f.table(), 7, 7, 1);
    ValueSourceFixture::addCategory(1, {u"1,5"_s});
    ValueSourceFixture::addValueSource(rule, f.table(), amount, u"V"_s, {{u"FK CAT Id"_s, 1}});
    f.setOption(u"Output File Delimiter"_s, u","_s);
    QString text;
    const bool ran = f.runToFile(format, u"run.out"_s, &text);
    // Restoring before the first QVERIFY matters: a failing check returns from the slot and would
    // otherwise leave the comma in place for later tests.
    modKestrova::gDecimalPoint = point;
    QVERIFY(ran);
    QVERIFY(f.ui().messages.isEmpty());
    QVERIFY2(text.split(u'\n').contains(written), qPrintable(text));
}

// Each row gives a format, the column's data type, the category value and the exact line that must
// be written.
void tst_ValueSourceRun::listDatesAndTimesReachTheOutput_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    const QString db2 = u"DB2 Universal Database"_s;
    const QString moment = u"2024-01-01 10:00:00"_s;
    QTest::newRow("DB2 timestamp") << db2 << u"TimeStamp"_s << moment << u"'2024-01-01-10.00.00.000000'"_s;
    QTest::newRow("DB2 timestamp with its fraction")
        << db2 << u"TimeStamp"_s << u"2024-01-01 10:00:00.123456"_s << u"'2024-01-01-10.00.00.123456'"_s;
    QTest::newRow("DB2 date") << db2 << u"Date"_s << u"2024-03-15"_s << u"'2024-03-15'"_s;
    // A Date column fed a full timestamp keeps only the date part, so "2024-01-01 10:00:00"
    // becomes '2024-01-01'.
    QTest::newRow("DB2 date of a moment") << db2 << u"Date"_s << moment << u"'2024-01-01'"_s;
    QTest::newRow("DB2 time") << db2 << u"Time"_s << u"13:30:00"_s << u"'13.30.00'"_s;
    QTest::newRow("NonStop timestamp") << u"NonStop SQL"_s << u"TimeStamp"_s << moment
                                       << u"TIMESTAMP \"2024-01-01-10.00.00.000000\""_s;
    // For Oracle, date and time are joined without a separator inside TO_DATE, and the format mask
    // matches that joined text.
    QTest::newRow("Oracle timestamp") << u"Oracle"_s << u"TimeStamp"_s << moment
                                      << u"TO_DATE('2024-01-0110.00.00', 'YYYY-MM-DDHH24.MI.SS')"_s;
    QTest::newRow("Oracle date") << u"Oracle"_s << u"Date"_s << u"2024-03-15"_s
                                 << u"TO_DATE('2024-03-1500.00.00', 'YYYY-MM-DDHH24.MI.SS')"_s;
    // A time alone gets the date 0001-01-01 for Oracle, and 1 Jan 1900 for MS/SQL Server further
    // down.
    QTest::newRow("Oracle time") << u"Oracle"_s << u"Time"_s << u"13:30:00"_s
                                 << u"TO_DATE('0001-01-0113.30.00', 'YYYY-MM-DDHH24.MI.SS')"_s;
    QTest::newRow("MS/SQL Server timestamp")
        << u"MS/SQL Server"_s << u"TimeStamp"_s << moment << u"('Jan 1 2024 10:00AM')"_s;
    QTest::newRow("MS/SQL Server date") << u"MS/SQL Server"_s << u"Date"_s << u"2024-03-15"_s
                                        << u"('Mar 15 2024 12:00AM')"_s;
    QTest::newRow("MS/SQL Server time") << u"MS/SQL Server"_s << u"Time"_s << u"13:30:00"_s
                                        << u"('Jan 1 1900 01:30PM')"_s;
    QTest::newRow("Sybase date") << u"Sybase"_s << u"Date"_s << u"2024-03-15"_s << u"'Mar 15 2024'"_s;
    QTest::newRow("Sybase time") << u"Sybase"_s << u"Time"_s << u"13:30:00"_s << u"'01:30PM'"_s;
    QTest::newRow("Jet timestamp") << u"Jet"_s << u"TimeStamp"_s << moment << u"'Jan 1 2024 10:00AM'"_s;
    QTest::newRow("delimited timestamp") << u"Text File - Delimited"_s << u"TimeStamp"_s << moment
                                         << u"2024-01-01-10.00.00.000000"_s;
    QTest::newRow("delimited date") << u"Text File - Delimited"_s << u"Date"_s << u"2024-03-15"_s << u"2024-03-15"_s;
}

// Each data row is run twice with a fresh fixture each time, differing only in the edit pattern
// stored in the source row.
void tst_ValueSourceRun::listDatesAndTimesReachTheOutput()
{
    QFETCH(QString, format);
    QFETCH(QString, dataType);
    QFETCH(QString, value);
    QFETCH(QString, written);
    // Once as the permitted-values import stores a list's source, once as the editor does.
    for (const QVariant &pattern : {QVariant(0), QVariant()}) {
        ValueSourceFixture f;
        QVERIFY(f.isValid());
        const long moment = f.addColumn(f.table(), u"MOMENT"_s, dataType);
        const long rule = f.addTableRule(f.table(), 1, 0, 1);
        ValueSourceFixture::addCategory(1, {value});
        // With one category value, random order and looping still give the same value on every
        // row, so the line check is deterministic.
        ValueSourceFixture::addValueSource(rule, f.table(), moment, u"V"_s,
                                           {{u"FK CAT Id"_s, 1},
                                            {u"Read File Order"_s, u"R"_s},
                                            {u"If End of File"_s, u"L"_s},
                                            {u"Code Input Datetime Edit Pattern"_s, pattern}});
        QString text;
        QVERIFY(f.runToFile(format, u"moments.out"_s, &text));
        QVERIFY(f.ui().messages.isEmpty());
        QVERIFY2(text.split(u'\n').contains(written), qPrintable(text));
    }
}

// Each row gives the decimal point, the source value and the expected output; an empty expected
// value means the run must be refused.
void tst_ValueSourceRun::aCurrencyKeepsItsDecimals_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("full stop") << u"."_s << u"19.99"_s << u"19.99"_s;
    QTest::newRow("four decimals") << u"."_s << u"-0.1234"_s << u"-0.1234"_s;
    // With a comma as decimal point, "19,99" is read as a number and written with a full stop for
    // DB2.
    QTest::newRow("decimal comma") << u","_s << u"19,99"_s << u"19.99"_s;
    QTest::newRow("whole") << u"."_s << u"20"_s << u"20"_s;
    // Written "": no number, so the run stops naming it.
    QTest::newRow("two points are no number") << u"."_s << u"1.2.3"_s << QString();
}

// Each case is run once through a category value source and once as a constant column rule. Both
// paths must convert the value the same way under the same decimal point.
void tst_ValueSourceRun::aCurrencyKeepsItsDecimals()
{
    QFETCH(QString, point);
    QFETCH(QString, value);
    QFETCH(QString, written);
    // From a value list and from a constant.
    for (const bool constant : {false, true}) {
        ValueSourceFixture f;
        QVERIFY(f.isValid());
        const QString kept = modKestrova::gDecimalPoint;
        modKestrova::gDecimalPoint = point;
        const long price = f.addColumn(f.table(), u"PRICE"_s, u"Currency"_s, 0, 19, 4);
        const long rule = f.addTableRule(f.table(), 1, 0, 1);
        if (constant) {
            f.setColumnRule(rule, price, u"Constant Value"_s, value);
        } else {
            ValueSourceFixture::addCategory(1, {value});
            ValueSourceFixture::addValueSource(rule, f.table(), price, u"V"_s, {{u"FK CAT Id"_s, 1}});
        }
        QString text;
        const bool ran = f.runToFile(u"DB2 Universal Database"_s, u"prices.sql"_s, &text);
        // The point is restored before any check, because a failing check would return from the
        // slot and leave the global changed.
        modKestrova::gDecimalPoint = kept;
        // The refused case is expected to fail on row 1, with the Currency message followed by the
        // raw value.
        if (written.isEmpty()) {
            QVERIFY(!ran);
            QVERIFY(!f.ui().messages.isEmpty());
            QCOMPARE(f.ui().messages.first().text,
                     u"Data type Currency must be numeric with no digit grouping symbols.\r\rTable: ITEM\rColumn: "
                     "PRICE\rRow: 1\r\rValue: "_s +
                         value);
            // Continuing skips the success checks but still lets the constant pass run for the
            // same data row.
            continue;
        }
        QVERIFY(ran);
        QVERIFY(f.ui().messages.isEmpty());
        QVERIFY2(text.split(u'\n').contains(written), qPrintable(text));
    }
}

// Each row describes whether ORDERS depends on CUSTOMER, how the keys advance, the write order and
// the target, and then the row expected to be named and the number of orders kept.
void tst_ValueSourceRun::noRowNamesARowThatARuleEndedBeforeWriting_data()
{
    QTest::addColumn<int>("childRows"); // 0: no child rule
    QTest::addColumn<int>("increment");
    QTest::addColumn<bool>("childrenFirst");
    QTest::addColumn<bool>("toDatabase");
    QTest::addColumn<int>("orphanRow"); // the child row the message names; 0: the run ends well
    QTest::addColumn<int>("ordersWritten");
    // CUSTOMER's names run out after 3 of its 5 rows; ORDERS takes its keys, `increment` a customer.
    QTest::newRow("no child") << 0 << 1 << false << false << 0 << 0;
    QTest::newRow("children that name written rows only") << 6 << 2 << false << false << 0 << 6;
    // With 10 children and increment 2, child row 7 names customer (7 - 1) / 2 + 1 = 4, which was
    // never written, so the run stops there.
    QTest::newRow("children that name rows never written") << 10 << 2 << false << false << 7 << 0;
    // Into a database, rows 1 to 6 name customers 1 to 3, all written before the stop, so 6 orders
    // stay in the target.
    QTest::newRow("the same into a database") << 10 << 2 << false << true << 7 << 6;
    QTest::newRow("children written before their parents ended") << 10 << 2 << true << false << 7 << 0;
}

// Builds CUSTOMER with a three-name category under a five-row rule, and optionally ORDERS keyed to
// it. The run targets either a text file or a new database. The test then checks either the
// early-ended status or the orphan message and what remains afterward.
void tst_ValueSourceRun::noRowNamesARowThatARuleEndedBeforeWriting()
{
    QFETCH(int, childRows);
    QFETCH(int, increment);
    QFETCH(bool, childrenFirst);
    QFETCH(bool, toDatabase);
    QFETCH(int, orphanRow);
    QFETCH(int, ordersWritten);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long customer = f.addTable(u"CUSTOMER"_s);
    const long custId = f.addColumn(customer, u"CUST_ID"_s, u"Integer"_s);
    const long name = f.addColumn(customer, u"NAME"_s, u"Character"_s, 20);
    const long parentRule = f.addTableRule(customer, 1, 5, 5);
    ValueSourceFixture::addCategory(1, {u"Ann"_s, u"Bob"_s, u"Cy"_s});
    ValueSourceFixture::addValueSource(parentRule, customer, name, u"V"_s, {{u"FK CAT Id"_s, 1}});
    if (childRows > 0) {
        const long orders = f.addTable(u"ORDERS"_s);
        f.addColumn(orders, u"ORDER_ID"_s, u"Integer"_s);
        const long orderCust = f.addColumn(orders, u"CUST_ID"_s, u"Integer"_s);
        const long childRule = f.addTableRule(orders, 1, childRows, childRows);
        // ORDERS.CUST_ID takes CUSTOMER.CUST_ID values from the parent rule, advancing by
        // `increment`.
        GenerationFixture::addDependency(childRule, orders, orderCust, parentRule, customer, custId, increment);
        if (childrenFirst) {
            // The row label calls this case children written before their parents ended; the stop
            // must still name row 7.
            GenerationFixture::setTableRule(childRule, u"Sort Order"_s, 0);
        }
    }
    GenerationFixture::setOption(u"Commit Point"_s, 0);

    HeadlessRunWindow window;
    bool finished = false;
    QString script;
    // A prior script is written to the target path first, so a stopped run can be shown to leave
    // it byte for byte.
    const QByteArray earlier = "-- the user's earlier script\n";
    const QString path = QDir(f.folder()).filePath(u"orders.sql"_s);
    if (toDatabase) {
        // The database branch sets the globals that TestDataGenerateAll reads. It creates both
        // tables because the run inserts into them and does not create them.
        modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
        modKestrova::gDataAccess = u"D"_s;
        modKestrova::gDAODatabase->execute(u"create table CUSTOMER (CUST_ID integer, NAME text)"_s);
        modKestrova::gDAODatabase->execute(u"create table ORDERS (ORDER_ID integer, CUST_ID integer)"_s);
        modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
        window.textFile = false;
        finished = modGenerateData::TestDataGenerateAll(window);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        finished = f.runToFile(u"DB2 Universal Database"_s, u"orders.sql"_s, &script, &window);
    }
    // Even a stopped run must record no run errors; the stop is reported through messages only.
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QStringList texts;
    for (const auto &message : f.ui().messages) {
        texts << message.text;
    }

    if (orphanRow == 0) {
        QVERIFY(finished);
        // The status names the rule that ended and after how many rows.
        QCOMPARE(window.endedEarly, QStringList{u"CUSTOMER 3 of 5"_s});
        QCOMPARE(statements(script, u"CUSTOMER"_s), 3);
        QCOMPARE(statements(script, u"ORDERS"_s), ordersWritten);
        return;
    }
    QVERIFY(!finished);
    // Derives the parent row from the child row, as in 7 → (7 - 1) / 2 + 1 = 4. The message
    // expects CUST_ID to equal that row number.
    const long parentRow = (orphanRow - 1) / increment + 1;
    const QString orphan = u"Row "_s + QString::number(orphanRow) + u" of table ORDERS would name row "_s +
                           QString::number(parentRow) + u" of table CUSTOMER (CUST_ID = "_s +
                           QString::number(parentRow) +
                           u"), which was not written.\r\rThe rule of table CUSTOMER ended after 3 rows when its "
                           "values ran out."_s;
    QVERIFY2(texts.contains(orphan), qPrintable(texts.join(u"\n--\n"_s)));
    if (toDatabase) {
        // What the target took before the stop stays there, and the run says so.
        db::Database &target = *modKestrova::gDAODatabase;
        // Three customers and the orders before row 7 stay in the target, and none of those orders
        // points at a missing customer.
        QCOMPARE(target.scalar(u"select count(*) from CUSTOMER"_s).toInt(), 3);
        QCOMPARE(target.scalar(u"select count(*) from ORDERS"_s).toInt(), ordersWritten);
        QCOMPARE(
            target.scalar(u"select count(*) from ORDERS where CUST_ID not in (select CUST_ID from CUSTOMER)"_s).toInt(),
            0);
        // rowsLeft counts both tables, e.g. 3 + 6 = 9 for the database case.
        QCOMPARE(window.rowsLeft, 3L + ordersWritten);
        // The global database is released so later tests do not reach this file through
        // modKestrova.
        modKestrova::gDAODatabase.reset();
    } else {
        // A stopped run leaves the earlier file as it was.
        QCOMPARE(GenerationFixture::readText(path).toUtf8(), earlier);
        // The final message must start with the file's path followed by "was left as it was".
        QVERIFY2(texts.last().startsWith(path + u" was left as it was"_s), qPrintable(texts.last()));
    }
}

// The test class is declared in this .cpp, so its moc output is included below for Q_OBJECT to
// link.
QTEST_MAIN(tst_ValueSourceRun)
#include "tst_valuesourcerun.moc"
