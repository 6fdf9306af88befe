#include "platform/ScriptedUi.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modConsistencyCheck;

namespace
{

const QString DateFormat = QStringLiteral(" Date must be 10 characters in this format (YYYY-MM-DD).");
const QString DateFormatPlain = QStringLiteral(" Date must be 10 characters in this format YYYY-MM-DD.");
const QString TimeFormat =
    QStringLiteral(" Please enter time in this format (HH:MI:SS), or with a fraction of a second (HH:MI:SS.nnnnnn).");
const QString TimestampFormat = QStringLiteral(" Please enter timestamp in this format, (YYYY-MM-DD HH:MI:SS.nnnnnn).");

using Check = bool (*)(QString &, bool);

} // namespace

class tst_ConsistencyCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void allDigits_data();
    void allDigits();
    void validDate_data();
    void validDate();
    void validTime_data();
    void validTime();
    void validTimestamp_data();
    void validTimestamp();
    void validNumber_data();
    void validNumber();
    void validNumericKey_data();
    void validNumericKey();
    void getNumberLengths_data();
    void getNumberLengths();

private:
    //! Runs a check with and without messages: the same result, the trimmed text handed back,
    //! and the expected message only when messages were asked for.
    void runCheck(Check check);
    std::unique_ptr<ScriptedUiScope> m_ui;
};

void tst_ConsistencyCheck::init()
{
    modKestrova::ResetSharedState();
    m_ui = std::make_unique<ScriptedUiScope>();
}

void tst_ConsistencyCheck::cleanup()
{
    m_ui.reset();
    modKestrova::ResetSharedState();
}

void tst_ConsistencyCheck::runCheck(Check check)
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, message);

    QString quiet = text;
    QCOMPARE(check(quiet, false), valid);
    QCOMPARE(quiet, text.trimmed());
    QVERIFY((*m_ui)->messages.isEmpty());

    QString loud = text;
    QCOMPARE(check(loud, true), valid);
    if (message.isEmpty()) {
        QVERIFY((*m_ui)->messages.isEmpty());
    } else {
        QCOMPARE((*m_ui)->messages.size(), 1);
        QCOMPARE((*m_ui)->lastMessage().text, message);
        QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Exclamation);
        QCOMPARE((*m_ui)->lastMessage().title, QStringLiteral("Kestrova"));
    }
}

void tst_ConsistencyCheck::allDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("all ten") << "0123456789" << true;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("blank") << "1 2" << false;
    QTest::newRow("other script digits") << QString::fromUtf8("\u0661\u0662") << false;
}

void tst_ConsistencyCheck::allDigits()
{
    QFETCH(QString, text);
    QTEST(fAllDigits(text), "digits");
}

void tst_ConsistencyCheck::validDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString notLeap = QStringLiteral("' has an invalid date as it is not a leap year.") + DateFormat;

    QTest::newRow("plain date") << "2004-07-31" << true << "";
    QTest::newRow("29 February 2000") << "2000-02-29" << true << "";
    QTest::newRow("29 February 2004") << "2004-02-29" << true << "";
    QTest::newRow("29 February 1900") << "1900-02-29" << false << "'1900-02-29" + notLeap;
    QTest::newRow("29 February 2001") << "2001-02-29" << false << "'2001-02-29" + notLeap;
    QTest::newRow("28 February 1900") << "1900-02-28" << true << "";
    QTest::newRow("outer blanks are trimmed") << "  2004-01-31 " << true << "";
    QTest::newRow("too short")
        << "2004-1-31" << false
        << "'2004-1-31' is invalid. Please enter Date as 10 characters in this format (YYYY-MM-DD).";
    QTest::newRow("length counts the trimmed text")
        << " 2004-1-31 " << false
        << "'2004-1-31' is invalid. Please enter Date as 10 characters in this format (YYYY-MM-DD).";
    QTest::newRow("letters") << "2004-0a-31" << false << "Please enter numbers only." + DateFormat;
    QTest::newRow("separator") << "2004/01/31" << false << "Please enter - as date separator." + DateFormat;
    QTest::newRow("year 0000") << "0000-01-01" << false
                               << "'0000-01-01' does not have year entered correctly." + DateFormatPlain;
    QTest::newRow("month 13") << "2004-13-01" << false
                              << "'2004-13-01' does not have month entered correctly." + DateFormatPlain;
    QTest::newRow("month 00") << "2004-00-01" << false
                              << "'2004-00-01' does not have month entered correctly." + DateFormatPlain;
    QTest::newRow("31 April") << "2004-04-31" << false << "This month has 30 days." + DateFormat;
    QTest::newRow("day 00 of June") << "2004-06-00" << false << "This month has 30 days." + DateFormat;
    QTest::newRow("32 January") << "2004-01-32" << false << "This month has 31 days." + DateFormat;
    QTest::newRow("30 February") << "2004-02-30" << false
                                 << "'2004-02-30' does not have correct date for this month '2004-02-30'." + DateFormat;
}

void tst_ConsistencyCheck::validDate()
{
    runCheck(fValidDate);
}

void tst_ConsistencyCheck::validTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString hours = QStringLiteral("' is invalid. Hours can be from 0 to 24.") + TimeFormat;

    QTest::newRow("midnight") << "00:00:00" << true << "";
    QTest::newRow("last second") << "23:59:59" << true << "";
    QTest::newRow("end of day") << "24:00:00" << true << "";
    QTest::newRow("outer blanks are trimmed") << " 12:30:00  " << true << "";
    QTest::newRow("after the end of day") << "24:00:01" << false << "'24:00:01" + hours;
    QTest::newRow("hour 24 with minutes") << "24:59:59" << false << "'24:59:59" + hours;
    QTest::newRow("hour 25") << "25:00:00" << false << "'25:00:00" + hours;
    QTest::newRow("minute 60") << "12:60:00" << false
                               << "'12:60:00' is invalid. Minutes can be from 0 to 59." + TimeFormat;
    QTest::newRow("second 60") << "12:00:60" << false << "'12:00:60' can have seconds from 0 to 59." + TimeFormat;
    QTest::newRow("fraction of a second") << "01:02:03.5" << true << "";
    QTest::newRow("microseconds") << "23:59:59.999999" << true << "";
    QTest::newRow("too short") << "1:00:00" << false << "'1:00:00' contains an invalid time." + TimeFormat;
    QTest::newRow("point without digits")
        << "01:02:03." << false << "'01:02:03.' contains an invalid time." + TimeFormat;
    QTest::newRow("seven digits of fraction")
        << "01:02:03.1234567" << false << "'01:02:03.1234567' contains an invalid time." + TimeFormat;
    QTest::newRow("letters in the fraction")
        << "01:02:03.5x" << false << "'01:02:03.5x' contains an invalid time." + TimeFormat;
    QTest::newRow("end of day with a fraction") << "24:00:00.5" << false << "'24:00:00.5" + hours;
    QTest::newRow("letters") << "1a:00:00" << false
                             << "Please enter numbers only. Time must be in this format (HH:MI:SS), or with a fraction "
                                "of a second (HH:MI:SS.nnnnnn).";
    QTest::newRow("separator")
        << "12.00.00" << false
        << "Please enter : as time separator. Time must be in this format (HH:MI:SS), or with a fraction of a "
           "second (HH:MI:SS.nnnnnn).";
}

void tst_ConsistencyCheck::validTime()
{
    runCheck(fValidTime);
}

void tst_ConsistencyCheck::validTimestamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    QTest::newRow("plain timestamp") << "2004-02-29 12:34:56.123456" << true << "";
    QTest::newRow("end of day") << "2000-02-29 24:00:00.000000" << true << "";
    QTest::newRow("outer blanks are trimmed") << " 2004-02-29 12:34:56.123456 " << true << "";
    QTest::newRow("too short")
        << "2004-02-29 12:34:56.123" << false
        << "'2004-02-29 12:34:56.123' has invalid timestamp. Please enter 26 characters for timestamp in this "
           "format, (YYYY-MM-DD HH:MI:SS.nnnnnn).";
    QTest::newRow("date part") << "1900-02-29 12:34:56.123456" << false
                               << "'1900-02-29' has an invalid date as it is not a leap year." + DateFormat;
    QTest::newRow("time part") << "2004-02-29 12:60:56.123456" << false
                               << "'12:60:56' is invalid. Minutes can be from 0 to 59." + TimeFormat;
    QTest::newRow("date and time separator")
        << "2004-02-29T12:34:56.123456" << false
        << "Please use a space as separator between days and hours." + TimestampFormat;
    QTest::newRow("fraction separator") << "2004-02-29 12:34:56,123456" << false
                                        << "Please use . as separator between seconds and microseconds." +
                                               TimestampFormat;
    QTest::newRow("fraction letters") << "2004-02-29 12:34:56.12345a" << false
                                      << "Please enter numbers only for microseconds." + TimestampFormat;
}

void tst_ConsistencyCheck::validTimestamp()
{
    runCheck(fValidTimestamp);
}

void tst_ConsistencyCheck::validNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("valid");

    QTest::newRow("integer") << "123"
                             << "Integer"
                             << "." << false << true;
    QTest::newRow("negative") << "-123"
                              << "Long"
                              << "." << false << true;
    QTest::newRow("trimmed") << " 42 "
                             << "Integer"
                             << "." << false << true;
    QTest::newRow("minus later") << "1-2"
                                 << "Integer"
                                 << "." << false << false;
    QTest::newRow("two minus signs") << "--1"
                                     << "Integer"
                                     << "." << false << false;
    QTest::newRow("minus alone") << "-"
                                 << "Integer"
                                 << "." << false << false;
    QTest::newRow("empty") << ""
                           << "Integer"
                           << "." << false << false;
    QTest::newRow("empty where allowed") << ""
                                         << "Integer"
                                         << "." << true << true;
    QTest::newRow("blanks where allowed") << "  "
                                          << "Double"
                                          << "." << true << true;
    QTest::newRow("exponent") << "1e5"
                              << "Double"
                              << "." << false << false;
    QTest::newRow("grouping") << "1,000"
                              << "Integer"
                              << "." << false << false;
    QTest::newRow("point in Double") << "-1.5"
                                     << "Double"
                                     << "." << false << true;
    QTest::newRow("point in Single") << "0.25"
                                     << "Single"
                                     << "." << false << true;
    QTest::newRow("point in Currency") << "19.99"
                                       << "Currency"
                                       << "." << false << true;
    QTest::newRow("two points in Currency") << "19.9.9"
                                            << "Currency"
                                            << "." << false << false;
    QTest::newRow("comma point in Currency") << "-0,1234"
                                             << "Currency"
                                             << "," << false << true;
    QTest::newRow("leading point") << "-.5"
                                   << "Double"
                                   << "." << false << true;
    QTest::newRow("point alone") << "."
                                 << "Double"
                                 << "." << false << false;
    QTest::newRow("point in Integer") << "1.5"
                                      << "Integer"
                                      << "." << false << false;
    QTest::newRow("two points") << "1.2.3"
                                << "Double"
                                << "." << false << false;
    QTest::newRow("comma point in Double") << "1,5"
                                           << "Double"
                                           << "," << false << true;
    QTest::newRow("full stop under comma point") << "1.5"
                                                 << "Double"
                                                 << "," << false << false;
    QTest::newRow("comma point in Integer") << "1,5"
                                            << "Integer"
                                            << "," << false << false;
}

void tst_ConsistencyCheck::validNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, dataType);
    QFETCH(QString, point);
    QFETCH(bool, allowEmpty);
    modKestrova::gDecimalPoint = point;
    QString checked = text;
    QTEST(fValidNumber(checked, dataType, allowEmpty), "valid");
    QCOMPARE(checked, text.trimmed());
    QVERIFY((*m_ui)->messages.isEmpty());
}

void tst_ConsistencyCheck::validNumericKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("backspace") << 8 << "Integer"
                               << "." << true;
    QTest::newRow("digit 0") << int('0') << "Integer"
                             << "." << true;
    QTest::newRow("digit 9") << int('9') << "Integer"
                             << "." << true;
    QTest::newRow("minus") << int('-') << "Integer"
                           << "." << true;
    QTest::newRow("letter") << int('a') << "Double"
                            << "." << false;
    QTest::newRow("blank") << int(' ') << "Double"
                           << "." << false;
    QTest::newRow("plus") << int('+') << "Double"
                          << "." << false;
    QTest::newRow("full stop for Double") << int('.') << "Double"
                                          << "." << true;
    QTest::newRow("full stop for Currency") << int('.') << "Currency"
                                            << "." << true;
    QTest::newRow("full stop for Integer") << int('.') << "Integer"
                                           << "." << false;
    QTest::newRow("comma for Single") << int(',') << "Single"
                                      << "," << true;
    QTest::newRow("comma for Integer") << int(',') << "Integer"
                                       << "," << false;
    QTest::newRow("comma under full stop") << int(',') << "Double"
                                           << "." << false;
}

void tst_ConsistencyCheck::validNumericKey()
{
    QFETCH(int, key);
    QFETCH(QString, dataType);
    QFETCH(QString, point);
    modKestrova::gDecimalPoint = point;
    QTEST(fValidNumericKey(key, dataType), "accepted");
}

void tst_ConsistencyCheck::getNumberLengths_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("minus 123.45") << "-123.45"
                                  << "." << 3 << 2;
    QTest::newRow("123") << "123"
                         << "." << 3 << 0;
    QTest::newRow("comma point") << "-123,45"
                                 << "," << 3 << 2;
    QTest::newRow("full stop under comma point") << "123.45"
                                                 << "," << 6 << 0;
    QTest::newRow("leading point") << ".5"
                                   << "." << 0 << 1;
    QTest::newRow("first point counts") << "1.2.3"
                                        << "." << 1 << 3;
    QTest::newRow("characters, not digits") << "ab.c"
                                            << "." << 2 << 1;
    QTest::newRow("empty") << ""
                           << "." << 0 << 0;
}

void tst_ConsistencyCheck::getNumberLengths()
{
    QFETCH(QString, number);
    QFETCH(QString, point);
    modKestrova::gDecimalPoint = point;
    int before = -1;
    int after = -1;
    GetNumberLengths(number, before, after);
    QTEST(before, "before");
    QTEST(after, "after");
}

QTEST_GUILESS_MAIN(tst_ConsistencyCheck)
#include "tst_consistencycheck.moc"
