#include "generation/modGenerateData.h"
#include "generation/modValueChecks.h"
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modGenerateData;
using namespace kestrova::modValueChecks;
using namespace Qt::StringLiterals;

class tst_ValueChecks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void validateColumnValue_data();
    void validateColumnValue();
    void aServerThatCountsCodePointsHoldsAsManyOfThem_data();
    void aServerThatCountsCodePointsHoldsAsManyOfThem();
    void generatedDate_data();
    void generatedDate();
    void monthStepsLandOnTheLastDayOfShortMonths();
    void generatedTime_data();
    void generatedTime();
    void generatedTimestamp_data();
    void generatedTimestamp();
    void delimitedFileDatesFollowTheEditPattern();
    void aDateBeyondTheLastYearIsAnOverflow();
    void aWholeNumberFitsOnlyWhenTheCheckKeepsIt();

private:
    ScriptedUiScope m_ui;
    std::unique_ptr<RunState> m_run;
};

void tst_ValueChecks::init()
{
    m_ui->clearRecord();
    modKestrova::gDecimalPoint = u"."_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    m_run = std::make_unique<RunState>();
    m_run->options.tooLargeString = u"TOO LARGE VALUE"_s;
    m_run->options.tooLargeNumber = 987;
    m_run->options.startDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    m_run->options.startTime = QDateTime(QDate(1899, 12, 30), QTime(23, 0, 0));
    m_run->options.startTimestamp = QDateTime(QDate(2000, 1, 1), QTime(23, 0, 0));
    m_run->options.outDatePattern = u"Y001C002M001C002D001"_s;
    m_run->options.outTimePattern = u"H001C009I001C009S001"_s;
    m_run->options.outTimestampPattern = u"Y001C002M001C002D001C006H001C009I001C009S001C003N001"_s;
}

void tst_ValueChecks::validateColumnValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("messages");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");

    const QString twelve = u"ABCDEFGHIJKL"_s;
    QTest::newRow("too long, keep beginning")
        << twelve << 10 << 0 << 0 << u"Character"_s << u"B"_s << false << true << u"ABCDEFGHIJ"_s << QString();
    QTest::newRow("too long, keep end") << twelve << 10 << 0 << 0 << u"Character"_s << u"E"_s << false << true
                                        << u"CDEFGHIJKL"_s << QString();
    QTest::newRow("too long, oversize text")
        << twelve << 10 << 0 << 0 << u"Character"_s << u"Default"_s << false << true << u"TOO LARGE "_s << QString();
    QTest::newRow("too long, other code")
        << twelve << 10 << 0 << 0 << u"Character"_s << u"X"_s << false << true << twelve << QString();
    QTest::newRow("too long, with messages") << twelve << 10 << 0 << 0 << u"Character"_s << u"B"_s << true << false
                                             << twelve << u"Maximimum valid length is 10 characters."_s;
    QTest::newRow("exactly the length") << u"ABCDEFGHIJ"_s << 10 << 0 << 0 << u"Character"_s << u"B"_s << true << true
                                        << u"ABCDEFGHIJ"_s << QString();
    // A text that is no number is not made 0: the run refuses it, naming it.
    QTest::newRow("not numeric, left for the run to refuse")
        << u"12a"_s << 0 << 0 << 0 << u"Integer"_s << u"B"_s << false << false << u"12a"_s << QString();
    QTest::newRow("digit grouping, left for the run to refuse")
        << u"1,000"_s << 0 << 15 << 2 << u"Double"_s << u"B"_s << false << false << u"1,000"_s << QString();
    QTest::newRow("an exponent without digits, left for the run to refuse")
        << u"1e"_s << 0 << 0 << 0 << u"Double"_s << u"B"_s << false << false << u"1e"_s << QString();
    // The same number in other words reaches the column in digits.
    QTest::newRow("an exponent written out")
        << u"1.5e3"_s << 0 << 0 << 0 << u"Double"_s << u"B"_s << false << true << u"1500"_s << QString();
    QTest::newRow("a negative exponent written out")
        << u"2E-3"_s << 0 << 15 << 3 << u"Double"_s << u"B"_s << false << true << u"0.002"_s << QString();
    QTest::newRow("an exponent then rounded to the scale")
        << u"1.23456E2"_s << 0 << 10 << 2 << u"Double"_s << u"B"_s << false << true << u"123.46"_s << QString();
    QTest::newRow("a single's largest exponent written out")
        << u"3.4e38"_s << 0 << 0 << 0 << u"Single"_s << u"B"_s << false << true
        << u"340000000000000000000000000000000000000"_s << QString();
    QTest::newRow("more digits than a double keeps")
        << u"1.2345678901234567890e19"_s << 0 << 0 << 0 << u"Double"_s << u"B"_s << false << true
        << u"12345678901234567890"_s << QString();
    QTest::newRow("a plus sign") << u"+7"_s << 0 << 0 << 0 << u"Long Integer"_s << u"B"_s << false << true << u"7"_s
                                 << QString();
    QTest::newRow("an exponent for a big integer")
        << u"1e3"_s << 0 << 19 << 0 << u"Big Integer"_s << u"B"_s << false << true << u"1000"_s << QString();
    // A whole-number type rounds a fraction as a scale rounds decimals, half away
    // from zero.
    QTest::newRow("a fraction into an integer")
        << u"2.7"_s << 0 << 0 << 0 << u"Integer"_s << u"B"_s << false << true << u"3"_s << QString();
    QTest::newRow("a negative half into a long integer")
        << u"-2.5"_s << 0 << 10 << 0 << u"Long Integer"_s << u"B"_s << false << true << u"-3"_s << QString();
    QTest::newRow("a fraction below a half")
        << u"-0.4"_s << 0 << 0 << 0 << u"Tiny Integer"_s << u"B"_s << false << true << u"0"_s << QString();
    QTest::newRow("a fraction that rounds to more digits than the precision")
        << u"99.5"_s << 0 << 2 << 0 << u"Integer"_s << u"B"_s << false << true << u"10"_s << QString();
    QTest::newRow("a fraction with an exponent into an integer")
        << u"2.75e1"_s << 0 << 0 << 0 << u"Integer"_s << u"B"_s << false << true << u"28"_s << QString();
    QTest::newRow("a fraction for a variant is kept")
        << u"2.7"_s << 0 << 0 << 0 << u"Variant"_s << u"B"_s << false << true << u"2.7"_s << QString();
    QTest::newRow("not numeric, with messages")
        << u"12a"_s << 0 << 0 << 0 << u"Integer"_s << u"B"_s << true << false << u"12a"_s
        << u"Data type Integer must be numeric with no digit grouping symbols."_s;
    QTest::newRow("digits before, keep beginning")
        << u"123"_s << 0 << 2 << 0 << u"Integer"_s << u"B"_s << false << true << u"12"_s << QString();
    QTest::newRow("digits before, keep end")
        << u"123"_s << 0 << 2 << 0 << u"Integer"_s << u"E"_s << false << true << u"23"_s << QString();
    QTest::newRow("digits before, oversize number")
        << u"123"_s << 0 << 2 << 0 << u"Integer"_s << u"D"_s << false << true << u"98"_s << QString();
    QTest::newRow("digits before, with messages")
        << u"123"_s << 0 << 2 << 0 << u"Integer"_s << u"B"_s << true << false << u"123"_s
        << u"Maximimum valid length of number before decimal place is 2 digits."_s;
    // The scale's decimals take their share of the precision.
    QTest::newRow("digits before a scale, keep beginning")
        << u"12"_s << 0 << 5 << 4 << u"Double"_s << u"B"_s << false << true << u"1"_s << QString();
    QTest::newRow("digits before a scale, with messages")
        << u"1234.5"_s << 0 << 5 << 2 << u"Double"_s << u"B"_s << true << false << u"1234.5"_s
        << u"Maximimum valid length of number before decimal place is 3 digits."_s;
    QTest::newRow("digits before a scale that fit")
        << u"999.25"_s << 0 << 5 << 2 << u"Double"_s << u"B"_s << true << true << u"999.25"_s << QString();
    QTest::newRow("no digit check without precision and scale")
        << u"123456"_s << 0 << 0 << 0 << u"Long Integer"_s << u"B"_s << true << true << u"123456"_s << QString();
    QTest::newRow("too many decimals are rounded in generation")
        << u"1.2345"_s << 0 << 5 << 2 << u"Double"_s << u"B"_s << false << true << u"1.23"_s << QString();
    QTest::newRow("too many decimals, with messages")
        << u"1.2345"_s << 0 << 5 << 2 << u"Double"_s << u"B"_s << true << false << u"1.2345"_s
        << u"Maximimum valid length of number after decimal place is 2 digits."_s;
    // A floating column declares no scale (-1): its decimals are not counted, its
    // digits before are.
    QTest::newRow("a double without a scale takes decimals, with messages")
        << u"3.25"_s << 0 << 17 << -1 << u"Double"_s << u"B"_s << true << true << u"3.25"_s << QString();
    QTest::newRow("a single without a scale takes decimals, with messages")
        << u"-0.125"_s << 0 << 7 << -1 << u"Single"_s << u"B"_s << true << true << u"-0.125"_s << QString();
    // Its precision counts significant digits wherever the point falls: its range
    // bounds it.
    QTest::newRow("a double without a scale takes more digits before than its precision")
        << u"123.5"_s << 0 << 2 << -1 << u"Double"_s << u"B"_s << true << true << u"123.5"_s << QString();
    const QString e20 = u"100000000000000000000"_s;
    QTest::newRow("1e20 into a double, written out")
        << u"1e20"_s << 0 << 15 << -1 << u"Double"_s << u"B"_s << false << true << e20 << QString();
    QTest::newRow("1e20 into a double, with messages")
        << u"1e20"_s << 0 << 17 << -1 << u"Double"_s << u"B"_s << true << true << u"1e20"_s << QString();
    QTest::newRow("1e20 in digits into a double, with messages")
        << e20 << 0 << 17 << -1 << u"Double"_s << u"B"_s << true << true << e20 << QString();
    QTest::newRow("3.4e38 into a single of seven digits") << u"3.4e38"_s << 0 << 7 << -1 << u"Single"_s << u"B"_s
                                                          << false << true << u"34"_s + QString(37, u'0') << QString();
    QTest::newRow("1e300 into a double") << u"1e300"_s << 0 << 15 << -1 << u"Double"_s << u"E"_s << false << true
                                         << u"1"_s + QString(300, u'0') << QString();
    QTest::newRow("1e-30 into a double") << u"1e-30"_s << 0 << 15 << -1 << u"Double"_s << u"B"_s << false << true
                                         << u"0."_s + QString(29, u'0') + u"1"_s << QString();
    QTest::newRow("beyond a double's range, moved to its bound")
        << u"1e308"_s << 0 << 15 << -1 << u"Double"_s << u"B"_s << false << true << u"1.79769313486232E+307"_s
        << QString();
    QTest::newRow("an exponent for a numeric column, with messages")
        << u"1e3"_s << 0 << 10 << 2 << u"Double"_s << u"B"_s << true << false << u"1e3"_s
        << u"Data type Double must be numeric with no digit grouping symbols."_s;
    QTest::newRow("a scale of 0 refuses decimals, with messages")
        << u"3.25"_s << 0 << 8 << 0 << u"Double"_s << u"B"_s << true << false << u"3.25"_s
        << u"Maximimum valid length of number after decimal place is 0 digits."_s;
    // Currency holds four decimals: the rule editor's check and a run keep them.
    QTest::newRow("currency decimals, with messages")
        << u"19.99"_s << 0 << 19 << 4 << u"Currency"_s << u"B"_s << true << true << u"19.99"_s << QString();
    QTest::newRow("currency decimals in generation")
        << u"-0.1234"_s << 0 << 19 << 4 << u"Currency"_s << u"B"_s << false << true << u"-0.1234"_s << QString();
    QTest::newRow("currency with too many decimals, with messages")
        << u"1.23456"_s << 0 << 19 << 4 << u"Currency"_s << u"B"_s << true << false << u"1.23456"_s
        << u"Maximimum valid length of number after decimal place is 4 digits."_s;
    QTest::newRow("currency with two points, with messages")
        << u"1.2.3"_s << 0 << 19 << 4 << u"Currency"_s << u"B"_s << true << false << u"1.2.3"_s
        << u"Data type Currency must be numeric with no digit grouping symbols."_s;
    // A decimal is rounded to the column's scale before its digits are counted,
    // and a column whose scale takes the whole precision holds no digit before
    // the point.
    QTest::newRow("a whole number has no room in numeric(2,2)")
        << u"1"_s << 0 << 2 << 2 << u"Double"_s << u"B"_s << false << true << u"0"_s << QString();
    QTest::newRow("a whole number in numeric(2,2), with messages")
        << u"1"_s << 0 << 2 << 2 << u"Double"_s << u"B"_s << true << false << u"1"_s
        << u"Maximimum valid length of number before decimal place is 0 digits."_s;
    QTest::newRow("a fraction fits numeric(2,2), with messages")
        << u"0.25"_s << 0 << 2 << 2 << u"Double"_s << u"B"_s << true << true << u"0.25"_s << QString();
    QTest::newRow("a fraction rounded into numeric(2,2)")
        << u"-0.125"_s << 0 << 2 << 2 << u"Double"_s << u"B"_s << false << true << u"-0.13"_s << QString();
    QTest::newRow("a fraction that rounds up to 1 overflows numeric(2,2)")
        << u"0.996"_s << 0 << 2 << 2 << u"Double"_s << u"B"_s << false << true << u"0.00"_s << QString();
    QTest::newRow("99.994 rounds down into numeric(4,2)")
        << u"99.994"_s << 0 << 4 << 2 << u"Double"_s << u"B"_s << false << true << u"99.99"_s << QString();
    QTest::newRow("99.999 rounds over numeric(4,2), keep beginning")
        << u"99.999"_s << 0 << 4 << 2 << u"Double"_s << u"B"_s << false << true << u"10.00"_s << QString();
    QTest::newRow("99.999 rounds over numeric(4,2), keep end")
        << u"99.999"_s << 0 << 4 << 2 << u"Double"_s << u"E"_s << false << true << u"00.00"_s << QString();
    QTest::newRow("99.999 rounds over numeric(4,2), oversize number")
        << u"99.999"_s << 0 << 4 << 2 << u"Double"_s << u"D"_s << false << true << u"98"_s << QString();
    QTest::newRow("99.999 rounds over numeric(4,2), other code")
        << u"99.999"_s << 0 << 4 << 2 << u"Double"_s << u"X"_s << false << true << u"100.00"_s << QString();
    QTest::newRow("9.99999 rounds over numeric(5,4), keep beginning")
        << u"9.99999"_s << 0 << 5 << 4 << u"Double"_s << u"B"_s << false << true << u"1.0000"_s << QString();
    QTest::newRow("-9.99995 rounds over numeric(5,4), keep end")
        << u"-9.99995"_s << 0 << 5 << 4 << u"Double"_s << u"E"_s << false << true << u"-0.0000"_s << QString();
    QTest::newRow("the limit of numeric(5,4) stays")
        << u"-9.9999"_s << 0 << 5 << 4 << u"Double"_s << u"B"_s << false << true << u"-9.9999"_s << QString();
    QTest::newRow("a decimal keeps the digits before its point, keep end")
        << u"12345.67"_s << 0 << 5 << 2 << u"Double"_s << u"E"_s << false << true << u"345.67"_s << QString();
    QTest::newRow("a decimal keeps the digits before its point, keep beginning")
        << u"-12345.67"_s << 0 << 5 << 2 << u"Double"_s << u"B"_s << false << true << u"-123.67"_s << QString();
    QTest::newRow("a scale of 0 rounds to a whole number")
        << u"998.5"_s << 0 << 3 << 0 << u"Double"_s << u"B"_s << false << true << u"999"_s << QString();
    QTest::newRow("a scale of 0 rounds over its digits")
        << u"999.5"_s << 0 << 3 << 0 << u"Double"_s << u"B"_s << false << true << u"100"_s << QString();
    QTest::newRow("currency rounded to four decimals")
        << u"1.23456"_s << 0 << 19 << 4 << u"Currency"_s << u"B"_s << false << true << u"1.2346"_s << QString();
    QTest::newRow("money rounded to two decimals")
        << u"1.005"_s << 0 << 17 << 2 << u"Double"_s << u"B"_s << false << true << u"1.01"_s << QString();
    QTest::newRow("a floating column is not rounded")
        << u"3.14159"_s << 0 << 15 << -1 << u"Double"_s << u"B"_s << false << true << u"3.14159"_s << QString();
    QTest::newRow("leading zeros are no digits")
        << u"007"_s << 0 << 1 << 0 << u"Double"_s << u"B"_s << true << true << u"007"_s << QString();
    QTest::newRow("range moved to bound")
        << u"300"_s << 0 << 0 << 0 << u"Tiny Integer"_s << u"B"_s << false << true << u"255"_s << QString();
    QTest::newRow("range with messages") << u"300"_s << 0 << 0 << 0 << u"Tiny Integer"_s << u"B"_s << true << false
                                         << u"300"_s << u"Please enter a number within the valid range:\r0 to 255"_s;
    // A character beyond the basic plane is two halves that are never cut apart.
    QTest::newRow("a cut keeps the beginning without half a character")
        << u"ab\U0001F600cd"_s << 3 << 0 << 0 << u"Character"_s << u"B"_s << false << true << u"ab"_s << QString();
    QTest::newRow("a cut keeps the end without half a character")
        << u"ab\U0001F600cd"_s << 3 << 0 << 0 << u"Character"_s << u"E"_s << false << true << u"cd"_s << QString();
    QTest::newRow("a cut keeps whole characters beyond the basic plane")
        << u"\U0001F600\U0001F601"_s << 2 << 0 << 0 << u"Character"_s << u"B"_s << false << true << u"\U0001F600"_s
        << QString();
    QTest::newRow("a blob cut keeps whole characters")
        << u"a\U0001F600"_s << 2 << 0 << 0 << u"Blob"_s << u"B"_s << false << true << u"a"_s << QString();
    QTest::newRow("blob is always cut to its beginning")
        << twelve << 5 << 0 << 0 << u"Blob"_s << u"E"_s << true << true << u"ABCDE"_s << QString();
    // A column of the server's own type declares no length: the server reads its
    // value whole.
    QTest::newRow("a blob of no declared length is not cut")
        << twelve << 0 << 0 << 0 << u"Blob"_s << u"B"_s << false << true << twelve << QString();
    QTest::newRow("boolean passes unchecked")
        << u"whatever"_s << 1 << 0 << 0 << u"Boolean"_s << u"B"_s << true << true << u"whatever"_s << QString();
    QTest::newRow("date passes unchecked")
        << u"not a date"_s << 1 << 0 << 0 << u"Date"_s << u"B"_s << true << true << u"not a date"_s << QString();

    // A time or timestamp column read from a server's catalogue holds its text's length as its
    // precision and the digits of its fraction of a second as its scale; one that says no length
    // takes up to six digits.
    const QString none = u"The column keeps no fraction of a second."_s;
    const QString three = u"The column keeps no more than 3 digits of a fraction of a second."_s;
    const struct {
        const char *name;
        QString value;
        int precision;
        int scale;
        QString dataType;
        QString message;
    } fractions[] = {
        {"time(0), no fraction", u"01:02:03"_s, 8, 0, u"Time"_s, {}},
        {"time(0), one digit", u"01:02:03.5"_s, 8, 0, u"Time"_s, none},
        {"time(0), zeros alone", u"01:02:03.000"_s, 8, 0, u"Time"_s, {}},
        {"time(3), three digits", u"23:59:59.999"_s, 12, 3, u"Time"_s, {}},
        {"time(3), six digits ending in zeros", u"23:59:59.999000"_s, 12, 3, u"Time"_s, {}},
        {"time(3), four digits", u"23:59:59.9991"_s, 12, 3, u"Time"_s, three},
        {"time(3), six digits", u"01:02:03.123456"_s, 12, 3, u"Time"_s, three},
        {"time(1), two digits", u"01:02:03.25"_s, 10, 1, u"Time"_s,
         u"The column keeps no more than 1 digit of a fraction of a second."_s},
        {"a time of no known length, six digits", u"01:02:03.123456"_s, 0, 0, u"Time"_s, {}},
        {"timestamp(0), generated zeros", u"2000-01-01 01:02:03.000000"_s, 19, 0, u"TimeStamp"_s, {}},
        {"timestamp(0), half a second", u"2000-01-01 01:02:03.500000"_s, 19, 0, u"TimeStamp"_s, none},
        {"timestamp(3), microseconds", u"2000-01-01 01:02:03.123456"_s, 23, 3, u"TimeStamp"_s, three},
        {"timestamp(6), microseconds", u"2000-01-01 01:02:03.123456"_s, 26, 6, u"TimeStamp"_s, {}},
        {"a timestamp of no known length", u"2000-01-01 01:02:03.123456"_s, 0, 0, u"TimeStamp"_s, {}},
    };
    for (const auto &c : fractions) {
        QTest::newRow(c.name) << c.value << 0 << c.precision << c.scale << c.dataType << u"B"_s << true
                              << c.message.isEmpty() << c.value << c.message;
    }
}

void tst_ValueChecks::validateColumnValue()
{
    QFETCH(QString, value);
    QFETCH(int, maxLength);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QString, dataType);
    QFETCH(QString, code);
    QFETCH(bool, messages);
    QFETCH(bool, result);
    QFETCH(QString, after);
    QFETCH(QString, message);

    QCOMPARE(fValidateColumnValue(*m_run, value, maxLength, precision, scale, dataType, code, messages), result);
    QCOMPARE(value, after);
    if (message.isEmpty()) {
        QVERIFY(m_ui->messages.isEmpty());
    } else {
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->lastMessage().text, message);
        QCOMPARE(m_ui->lastMessage().icon, MsgIcon::Exclamation);
        QCOMPARE(m_ui->lastMessage().title, u"Kestrova"_s);
    }
}

void tst_ValueChecks::aServerThatCountsCodePointsHoldsAsManyOfThem_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("codePoints");
    QTest::addColumn<QString>("after");
    // Each column holds five characters.
    const QString five = QString(u"\U0001F600"_s).repeated(5);
    QTest::newRow("five characters beyond the basic plane fit") << five << u"B"_s << true << five;
    QTest::newRow("counted in UTF-16 units, two of them fit") << five << u"B"_s << false << five.left(4);
    QTest::newRow("a row number after them fits") << u"abc\U0001F6001"_s << u"B"_s << true << u"abc\U0001F6001"_s;
    QTest::newRow("one too many, keep beginning") << u"abc\U0001F60012"_s << u"B"_s << true << u"abc\U0001F6001"_s;
    QTest::newRow("one too many, keep end") << u"abc\U0001F60012"_s << u"E"_s << true << u"bc\U0001F60012"_s;
    QTest::newRow("one too many, oversize text") << u"abc\U0001F60012"_s << u"D"_s << true << u"TOO L"_s;
}

void tst_ValueChecks::aServerThatCountsCodePointsHoldsAsManyOfThem()
{
    QFETCH(QString, value);
    QFETCH(QString, code);
    QFETCH(bool, codePoints);
    QFETCH(QString, after);
    m_run->countsCodePoints = codePoints;
    QVERIFY(fValidateColumnValue(*m_run, value, 5, 0, 0, u"Character"_s, code, false));
    QCOMPARE(value, after);
    QString refused = u"abc\U0001F60012"_s;
    QVERIFY(!fValidateColumnValue(*m_run, refused, 5, 0, 0, u"Character"_s, code, true));
    QCOMPARE(m_ui->lastMessage().text, u"Maximimum valid length is 5 characters."_s);
}

void tst_ValueChecks::generatedDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("days, DB2") << u"DB2 Universal Database"_s << u"D"_s << u"2000-01-04"_s;
    QTest::newRow("months, DB2") << u"DB2 Universal Database"_s << u"M"_s << u"2000-04-01"_s;
    QTest::newRow("years, Jet") << u"Jet"_s << u"Y"_s << u"2003-01-01"_s;
    QTest::newRow("days, Oracle") << u"Oracle"_s << u"D"_s << u"2000-01-0400.00.00"_s;
    QTest::newRow("days, MS/SQL Server") << u"MS/SQL Server"_s << u"D"_s << u"Jan 4 2000 12:00AM"_s;
    QTest::newRow("days, Sybase") << u"Sybase"_s << u"D"_s << u"Jan 4 2000"_s;
    QTest::newRow("days, NonStop") << u"NonStop SQL"_s << u"D"_s << u"2000-01-04"_s;
    QTest::newRow("hours give an empty date, DB2") << u"DB2 Universal Database"_s << u"H"_s << QString();
    QTest::newRow("hours give an empty date, Oracle") << u"Oracle"_s << u"H"_s << u"00.00.00"_s;
    QTest::newRow("hours give an empty date, MS/SQL Server") << u"MS/SQL Server"_s << u"H"_s << u" 12:00AM"_s;
}

void tst_ValueChecks::generatedDate()
{
    QFETCH(QString, format);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    modKestrova::gTargetDBMS = format;
    m_run->rangeCounter = 3;
    QCOMPARE(fGenerateDateValue(*m_run, code), expected);
}

void tst_ValueChecks::monthStepsLandOnTheLastDayOfShortMonths()
{
    m_run->options.startDate = QDateTime(QDate(2000, 1, 31), QTime(0, 0));
    const QStringList expected{u"2000-02-29"_s, u"2000-03-31"_s, u"2000-04-30"_s};
    for (int counter = 1; counter <= 3; ++counter) {
        m_run->rangeCounter = counter;
        QCOMPARE(fGenerateDateValue(*m_run, u"M"_s), expected.at(counter - 1));
    }
}

void tst_ValueChecks::generatedTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hours wrap past midnight, DB2") << u"DB2 Universal Database"_s << u"H"_s << 2 << u"01.00.00"_s;
    QTest::newRow("minutes, Jet") << u"Jet"_s << u"N"_s << 150 << u"Jan 1 1900 01:30AM"_s;
    QTest::newRow("afternoon, Jet") << u"Jet"_s << u"H"_s << 14 << u"Jan 1 1900 01:00PM"_s;
    QTest::newRow("noon, Sybase") << u"Sybase"_s << u"H"_s << 13 << u"12:00PM"_s;
    QTest::newRow("midnight, MS/SQL Server") << u"MS/SQL Server"_s << u"H"_s << 1 << u"Jan 1 1900 12:00AM"_s;
    QTest::newRow("seconds, Oracle") << u"Oracle"_s << u"S"_s << 5 << u"0001-01-0123.00.05"_s;
    QTest::newRow("days give an empty time, MS/SQL Server") << u"MS/SQL Server"_s << u"D"_s << 1 << u"Jan 1 1900 "_s;
    QTest::newRow("days give an empty time, Oracle") << u"Oracle"_s << u"D"_s << 1 << u"0001-01-01"_s;
    QTest::newRow("days give an empty time, DB2") << u"DB2 Universal Database"_s << u"D"_s << 1 << QString();
}

void tst_ValueChecks::generatedTime()
{
    QFETCH(QString, format);
    QFETCH(QString, code);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    modKestrova::gTargetDBMS = format;
    m_run->rangeCounter = counter;
    QCOMPARE(fGenerateTimeValue(*m_run, code), expected);
}

void tst_ValueChecks::generatedTimestamp_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hours, DB2") << u"DB2 Universal Database"_s << u"H"_s << u"2000-01-02-01.00.00.000000"_s;
    QTest::newRow("hours, NonStop (with define)")
        << u"NonStop SQL (with define)"_s << u"H"_s << u"2000-01-02-01.00.00.000000"_s;
    QTest::newRow("hours, Oracle") << u"Oracle"_s << u"H"_s << u"2000-01-0201.00.00"_s;
    QTest::newRow("hours, MS/SQL Server") << u"MS/SQL Server"_s << u"H"_s << u"Jan 2 2000 01:00AM"_s;
    QTest::newRow("days, Sybase") << u"Sybase"_s << u"D"_s << u"Jan 3 2000 11:00PM"_s;
    QTest::newRow("months, Jet") << u"Jet"_s << u"M"_s << u"Mar 1 2000 11:00PM"_s;
    QTest::newRow("seconds, DB2") << u"DB2 Universal Database"_s << u"S"_s << u"2000-01-01-23.00.02.000000"_s;
}

void tst_ValueChecks::generatedTimestamp()
{
    QFETCH(QString, format);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    modKestrova::gTargetDBMS = format;
    m_run->rangeCounter = 2;
    QCOMPARE(fGenerateTimestampValue(*m_run, code), expected);
}

void tst_ValueChecks::delimitedFileDatesFollowTheEditPattern()
{
    modKestrova::gTargetDBMS = u"Text File - Delimited"_s;
    m_run->rangeCounter = 2;
    QCOMPARE(fGenerateDateValue(*m_run, u"D"_s), u"2000-01-03"_s);
    QCOMPARE(fGenerateTimeValue(*m_run, u"H"_s), u"01:00:00"_s);
    QCOMPARE(fGenerateTimestampValue(*m_run, u"H"_s), u"2000-01-02 01:00:00.000000"_s);

    // The column rule's own pattern wins over the options' one.
    ColumnRule rule;
    rule.outputDatetimeEditPattern = u"D001C001M001C001Y002"_s;
    m_run->columnRule = &rule;
    QCOMPARE(fGenerateDateValue(*m_run, u"D"_s), u"03/01/00"_s);
}

void tst_ValueChecks::aDateBeyondTheLastYearIsAnOverflow()
{
    m_run->rangeCounter = 9000;
    QVERIFY_THROWS_EXCEPTION(GenerationError, fGenerateDateValue(*m_run, u"Y"_s));
}

void tst_ValueChecks::aWholeNumberFitsOnlyWhenTheCheckKeepsIt()
{
    // A generated number skips the check only when the check would have left its
    // digits: numbers near a bound or a digit count, under every number type,
    // precision and decimal point.
    const QList<long long> numbers{0,
                                   1,
                                   -1,
                                   9,
                                   10,
                                   99,
                                   100,
                                   255,
                                   256,
                                   -32768,
                                   -32769,
                                   32767,
                                   32768,
                                   2147483647,
                                   2147483648,
                                   -2147483648,
                                   -2147483649,
                                   922337203685477,
                                   922337203685478,
                                   -922337203685478,
                                   9007199254740993LL,
                                   9223372036854775807LL,
                                   -9223372036854775807LL - 1};
    const QList<DataType> types{DataType::Integer,   DataType::LongInteger, DataType::Currency,    DataType::Single,
                                DataType::Double,    DataType::BigInteger,  DataType::TinyInteger, DataType::Variant,
                                DataType::Character, DataType::Date};
    const QList<std::pair<int, int>> sizes{{0, 0},  {1, 0},  {2, 0}, {3, 0}, {5, 2},
                                           {10, 0}, {18, 0}, {0, 2}, {2, 2}, {5, 4}};
    int fitting = 0;
    for (const QString &point : {u"."_s, u","_s, u"5"_s}) {
        modKestrova::gDecimalPoint = point;
        for (const DataType type : types) {
            for (const auto &[precision, scale] : sizes) {
                for (const long long number : numbers) {
                    QString value = QString::number(number);
                    fValidateColumnValue(*m_run, value, 40, precision, scale, type, u"type"_s, u"B"_s, false);
                    const bool kept = value == QString::number(number) && kindOf(type) == ValueKind::Number;
                    const bool fits = fWholeNumberFits(number, precision, scale, type);
                    // Never a skip where the check would have changed the number.
                    const QByteArray where = u"%1 as type %2, %3,%4, point %5"_s.arg(number)
                                                 .arg(int(type))
                                                 .arg(precision)
                                                 .arg(scale)
                                                 .arg(point)
                                                 .toUtf8();
                    QVERIFY2(kept || !fits, where.constData());
                    fitting += fits ? 1 : 0;
                }
            }
        }
    }
    modKestrova::gDecimalPoint = u"."_s;
    // ... and most numbers of ordinary columns do skip it.
    QVERIFY(fitting > numbers.size() * 8 * 2);
}

QTEST_GUILESS_MAIN(tst_ValueChecks)
#include "tst_valuechecks.moc"
