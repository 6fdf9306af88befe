#include "platform/NumberText.h"

#include <QtTest>

#include <limits>

using namespace kestrova;
using namespace Qt::StringLiterals;

class tst_NumberText : public QObject
{
    Q_OBJECT

private slots:
    void writtenOut_data();
    void writtenOut();
    void aDoubleInTheFewestDigitsThatGiveItBack_data();
    void aDoubleInTheFewestDigitsThatGiveItBack();
    void digitsADoubleLoses_data();
    void digitsADoubleLoses();
};

void tst_NumberText::writtenOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("expected"); // null: no number

    const QString dot = u"."_s;
    const QString none;
    QTest::newRow("exponent") << u"1.5e3"_s << dot << u"1500"_s;
    QTest::newRow("capital exponent, negative") << u"2E-3"_s << dot << u"0.002"_s;
    QTest::newRow("exponent with a plus") << u"-4.25E+1"_s << dot << u"-42.5"_s;
    QTest::newRow("a single's largest") << u"3.4e38"_s << dot << u"340000000000000000000000000000000000000"_s;
    QTest::newRow("more digits than a double") << u"1.2345678901234567890E19"_s << dot << u"12345678901234567890"_s;
    QTest::newRow("moved across every digit") << u"123e-5"_s << dot << u"0.00123"_s;
    QTest::newRow("blanks around") << u"  1e3 "_s << dot << u"1000"_s;
    QTest::newRow("a plus sign") << u"+7"_s << dot << u"7"_s;
    QTest::newRow("zeros that carry nothing") << u"007.2500"_s << dot << u"7.25"_s;
    QTest::newRow("a point without decimals") << u"5."_s << dot << u"5"_s;
    QTest::newRow("no digit before the point") << u".5"_s << dot << u"0.5"_s;
    QTest::newRow("zero has no sign") << u"-0.000e7"_s << dot << u"0"_s;
    QTest::newRow("a decimal comma") << u"1,5e1"_s << u","_s << u"15"_s;
    QTest::newRow("a comma where the point is one") << u"1,5"_s << dot << none;
    QTest::newRow("digit grouping") << u"1,000"_s << dot << none;
    QTest::newRow("an exponent without digits") << u"1e"_s << dot << none;
    QTest::newRow("an exponent alone") << u"e5"_s << dot << none;
    QTest::newRow("two points") << u"1.2.3"_s << dot << none;
    QTest::newRow("a sign alone") << u"-"_s << dot << none;
    QTest::newRow("empty") << QString() << dot << none;
    QTest::newRow("a blank inside") << u"1 000"_s << dot << none;
    QTest::newRow("text after it") << u"12a"_s << dot << none;
    QTest::newRow("infinity") << u"inf"_s << dot << none;
    QTest::newRow("hexadecimal") << u"0x1F"_s << dot << none;
    // Written out, these would fill the memory.
    QTest::newRow("an exponent past any column") << u"1e999999999"_s << dot << none;
    QTest::newRow("an exponent past 64 bits") << u"1e99999999999999999999999"_s << dot << none;
    QTest::newRow("a tiny one past any column") << u"1e-999999999"_s << dot << none;
    // Without a point only a whole number can be written.
    QTest::newRow("no point, whole") << u"25e-1"_s << QString() << none;
    QTest::newRow("no point, whole number") << u"25e1"_s << QString() << u"250"_s;
}

void tst_NumberText::writtenOut()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QFETCH(QString, expected);
    const std::optional<QString> digits = fWrittenOutNumber(text, point.isEmpty() ? QChar() : point.front());
    QCOMPARE(digits.has_value(), !expected.isNull());
    if (digits) {
        QCOMPARE(*digits, expected);
    }
}

void tst_NumberText::aDoubleInTheFewestDigitsThatGiveItBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected"); // null: none

    QTest::newRow("a fraction") << 0.1 << u"0.1"_s;
    QTest::newRow("a sum that is not 0.3") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    QTest::newRow("a large whole number") << 12345678901234567890.0 << u"12345678901234567000"_s;
    QTest::newRow("a small one") << -1.5e-7 << u"-0.00000015"_s;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QString();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString();
}

void tst_NumberText::aDoubleInTheFewestDigitsThatGiveItBack()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    const std::optional<QString> digits = fDoubleDigits(value, u'.');
    QCOMPARE(digits.has_value(), !expected.isNull());
    if (digits) {
        QCOMPARE(*digits, expected);
        QCOMPARE(digits->toDouble(), value);
    }
}

void tst_NumberText::digitsADoubleLoses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("more");

    QTest::newRow("twenty digits") << u"12345678901234567890"_s << true;
    QTest::newRow("seventeen digits with an exponent") << u"1.2345678901234567E+19"_s << true;
    QTest::newRow("fifteen digits") << u"123456789012345"_s << false;
    QTest::newRow("leading zeros do not count") << u"0.000000000000000000123"_s << false;
    QTest::newRow("an exponent's digits do not count") << u"1.5E+300"_s << false;
}

void tst_NumberText::digitsADoubleLoses()
{
    QFETCH(QString, text);
    QFETCH(bool, more);
    QCOMPARE(fHasMoreDigitsThanADouble(text), more);
}

QTEST_GUILESS_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
