/*
 * Checks how input values from a value source are converted before they are written. It covers
 * four things: edit-pattern parsing of dates, times and timestamps, stripping of outer quotes,
 * lookup in conversion code tables, and the message shown when a value cannot be read. Each
 * row-driven slot builds a fresh Fixture and sets run options. It then calls converted(), which
 * builds a one-column table rule whose single category value is the raw text and returns what the
 * rule yields next. fParseInputEditPattern is also called directly with a kind letter, the value,
 * a pattern and a two-digit year pivot.
 */
#include "ValueSourceFixture.h"

#include "generation/modGenerateData.h"
#include "generation/modInputConversion.h"
#include "generation/modSQLWriters.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! A fixture whose run writes for a target format (the fixture starts with empty shared state).
struct Fixture : ValueSourceFixture {
    // Sets the target before any rule is built; the output writers that build expected dates, and
    // a conversion pair's key, write for this target.
    Fixture() { modKestrova::gTargetDBMS = u"DB2 Universal Database"_s; }
};

//! Reads raw from a one-value category into a column of the data type, through a value source
//! with these fields: what the writers receive.
QString converted(Fixture &f, const QString &dataType, const QString &raw, const QVariantMap &fields)
{
    // A column of length 30 on the fixture's table; the rule, category and value source made next
    // are all tied to it.
    const long column = f.addColumn(f.table(), u"COL"_s, dataType, 30);
    const long rule = f.addTableRule(f.table(), 1, 0, 1);
    ValueSourceFixture::addCategory(1, {raw});
    QVariantMap all{{u"FK CAT Id"_s, 1}};
    // insert(fields) overwrites keys of the same name, so a caller may replace FK CAT Id; the
    // conversion-code tests add FK CNV Id beside it.
    all.insert(fields);
    ValueSourceFixture::addValueSource(rule, f.table(), column, u"V"_s, all);
    f.startRule(rule, column, u"COL"_s, dataType);
    // Yields the text handed to the writers, or "<false>" when the value cannot be read, as
    // aValueThatCannotBeReadIsNamed expects.
    return f.next();
}

} // namespace

class tst_InputConversion : public QObject
{
    Q_OBJECT

private slots:
    void editPatternParsing_data();
    void editPatternParsing();
    void outerQuotes_data();
    void outerQuotes();
    void datesTimesAndTimestampsTakeThePatternOfTheirKind_data();
    void datesTimesAndTimestampsTakeThePatternOfTheirKind();
    void conversionCodes_data();
    void conversionCodes();
    void aValueThatCannotBeReadIsNamed_data();
    void aValueThatCannotBeReadIsNamed();
};

void tst_InputConversion::editPatternParsing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Patterns are four-character codes: a letter for the part and three digits for its form. D001
    // and M001 read two digits, Y001 reads four, and each C code skips one character whatever it
    // holds, so this reads DD?MM?YYYY.
    const QString dmy = u"D001C001M001C001Y001"_s;
    QTest::newRow("DD/MM/YYYY") << u"D"_s << u"31/12/1999"_s << dmy << u"1999-12-31"_s;
    QTest::newRow("separators are skipped whatever they are") << u"D"_s << u"31x12.1999"_s << dmy << u"1999-12-31"_s;
    // A failed date falls back to 2000-01-01; 31/12/99 runs out of characters before the
    // four-digit year.
    QTest::newRow("not a calendar date") << u"D"_s << u"31/02/1999"_s << dmy << u"2000-01-01"_s;
    QTest::newRow("too short for the pattern") << u"D"_s << u"31/12/99"_s << dmy << u"2000-01-01"_s;
    // The last argument, 30, is the pivot: with Y002, 30 gives 2030 and 31 gives 1931.
    QTest::newRow("YY up to the pivot is 20YY") << u"D"_s << u"300115"_s << u"Y002M001D001"_s << u"2030-01-15"_s;
    QTest::newRow("YY above the pivot is 19YY") << u"D"_s << u"310115"_s << u"Y002M001D001"_s << u"1931-01-15"_s;
    // Month and day default to 01, so Y001 alone on 1999 gives 1999-01-01.
    QTest::newRow("parts not in the pattern keep their defaults")
        << u"D"_s << u"1999"_s << u"Y001"_s << u"1999-01-01"_s;
    QTest::newRow("MMM and DDD read nothing") << u"D"_s << u"1999"_s << u"M002D002Y001"_s << u"1999-01-01"_s;
    QTest::newRow("codes of no meaning read nothing") << u"D"_s << u"1999"_s << u"X123Y001"_s << u"1999-01-01"_s;
    // The trailing D0 is shorter than a code and is ignored.
    QTest::newRow("an incomplete last code has no effect")
        << u"D"_s << u"19991231"_s << u"Y001M001D001D0"_s << u"1999-12-31"_s;
    QTest::newRow("time HH:MI") << u"T"_s << u"14:35"_s << u"H001C009I001"_s << u"14:35:00"_s;
    // A failed time falls back to 00:00:00; 9:5 fails because H001 and I001 each need two digits.
    QTest::newRow("hour 25") << u"T"_s << u"25:00"_s << u"H001C009I001"_s << u"00:00:00"_s;
    QTest::newRow("time too short") << u"T"_s << u"9:5"_s << u"H001C009I001"_s << u"00:00:00"_s;
    // S001 keeps a numeric fraction that follows the seconds, as .25, and N001 reads six fraction
    // digits (500000). A fraction after minutes is dropped, and a non-numeric one fails the whole
    // time.
    QTest::newRow("a time keeps the fraction after its seconds")
        << u"T"_s << u"01:02:03.25"_s << u"H001C009I001C009S001"_s << u"01:02:03.25"_s;
    QTest::newRow("a time's fraction code")
        << u"T"_s << u"010203500000"_s << u"H001I001S001N001"_s << u"01:02:03.500000"_s;
    QTest::newRow("no fraction after minutes") << u"T"_s << u"14:35.5"_s << u"H001C009I001"_s << u"14:35:00"_s;
    QTest::newRow("a fraction that is no number")
        << u"T"_s << u"01:02:03.5x"_s << u"H001C009I001C009S001"_s << u"00:00:00"_s;
    // 4+2+2+2+2+2+6 = 20 digits fill every part. A timestamp with no time parts gets
    // 00:00:00.000000, and a failed one falls back to 2000-01-01 00:00:00.000000.
    QTest::newRow("timestamp of 20 digits")
        << u"S"_s << u"19991231235959123456"_s << u"Y001M001D001H001I001S001N001"_s << u"1999-12-31 23:59:59.123456"_s;
    QTest::newRow("timestamp from a date")
        << u"S"_s << u"1999-12-31"_s << u"Y001C002M001C002D001"_s << u"1999-12-31 00:00:00.000000"_s;
    QTest::newRow("timestamp not valid") << u"S"_s << u"19991331"_s << u"Y001M001D001"_s
                                         << u"2000-01-01 00:00:00.000000"_s;
    // An empty pattern, or a kind other than D, T or S, yields an empty string rather than a
    // default.
    QTest::newRow("empty pattern") << u"D"_s << u"31/12/1999"_s << QString() << QString();
    QTest::newRow("another kind") << u"X"_s << u"31/12/1999"_s << dmy << QString();
}

void tst_InputConversion::editPatternParsing()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(modInputConversion::fParseInputEditPattern(kind, value, pattern, 30), expected);
}

void tst_InputConversion::outerQuotes_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QVariant>("quotesCode");
    QTest::addColumn<bool>("optionOn");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");

    // Code Q always strips. D, or a null code, follows the run's option. N, or an empty text,
    // keeps the quotes.
    QTest::newRow("Q strips") << u"Character"_s << QVariant(u"Q"_s) << false << u"'abc'"_s << u"abc"_s;
    QTest::newRow("D follows the option, on") << u"Character"_s << QVariant(u"D"_s) << true << u"'abc'"_s << u"abc"_s;
    QTest::newRow("D follows the option, off")
        << u"Character"_s << QVariant(u"D"_s) << false << u"'abc'"_s << u"'abc'"_s;
    QTest::newRow("empty code follows the option") << u"Character"_s << QVariant() << true << u"'abc'"_s << u"abc"_s;
    QTest::newRow("N keeps") << u"Character"_s << QVariant(u"N"_s) << true << u"'abc'"_s << u"'abc'"_s;
    QTest::newRow("an empty text keeps") << u"Character"_s << QVariant(u""_s) << true << u"'abc'"_s << u"'abc'"_s;
    // Stripping drops the first and last characters whatever they are, so abcd gives bc; a
    // one-character value is left alone.
    QTest::newRow("whatever the outer characters")
        << u"Character"_s << QVariant(u"Q"_s) << false << u"abcd"_s << u"bc"_s;
    QTest::newRow("one character stays") << u"Character"_s << QVariant(u"Q"_s) << false << u"'"_s << u"'"_s;
    // Numbers and Boolean get the same handling, but a Blob keeps its text even with Q and the
    // option on.
    QTest::newRow("numbers follow their option")
        << u"Long Integer"_s << QVariant(u"D"_s) << true << u"\"42\""_s << u"42"_s;
    QTest::newRow("Boolean") << u"Boolean"_s << QVariant(u"Q"_s) << false << u"'TRUE'"_s << u"TRUE"_s;
    QTest::newRow("Blob has no quote handling") << u"Blob"_s << QVariant(u"Q"_s) << true << u"'abc'"_s << u"'abc'"_s;
}

void tst_InputConversion::outerQuotes()
{
    QFETCH(QString, dataType);
    QFETCH(QVariant, quotesCode);
    QFETCH(bool, optionOn);
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.isValid());
    // Both option entries are set so the result does not depend on which one a data type reads.
    f.run().options.inQuotes[0] = optionOn;
    f.run().options.inQuotes[1] = optionOn;
    QCOMPARE(converted(f, dataType, raw, {{u"Code Input Value In Quotes"_s, quotesCode}}), expected);
}

void tst_InputConversion::datesTimesAndTimestampsTakeThePatternOfTheirKind_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("sourcePattern");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("canonical");

    // The source's own pattern wins; with an empty one, the options' pattern for the data type's
    // kind applies. Q strips the quotes first, so '1435' is read as 1435 by H001I001, giving
    // 14:35:00.
    QTest::newRow("the source's pattern")
        << u"Date"_s << u"D001C001M001C001Y001"_s << u"'31/12/1999'"_s << u"1999-12-31"_s;
    QTest::newRow("the options' date pattern") << u"Date"_s << QString() << u"'12311999'"_s << u"1999-12-31"_s;
    QTest::newRow("the options' time pattern") << u"Time"_s << QString() << u"'1435'"_s << u"14:35:00"_s;
    QTest::newRow("the options' timestamp pattern")
        << u"TimeStamp"_s << QString() << u"'199912312359'"_s << u"1999-12-31 23:59:00.000000"_s;
}

void tst_InputConversion::datesTimesAndTimestampsTakeThePatternOfTheirKind()
{
    QFETCH(QString, dataType);
    QFETCH(QString, sourcePattern);
    QFETCH(QString, raw);
    QFETCH(QString, canonical);
    Fixture f;
    QVERIFY(f.isValid());
    // The canonical text is then written as the output format writes it.
    const QString expected = dataType == u"Date"   ? modSQLWriters::fOutputDate(f.run(), canonical)
                             : dataType == u"Time" ? modSQLWriters::fOutputTime(f.run(), canonical)
                                                   : modSQLWriters::fOutputTimestamp(f.run(), canonical);
    // Set after expected is built; these patterns are used only where the source's pattern is
    // empty.
    f.run().options.inDatePattern = u"M001D001Y001"_s;
    f.run().options.inTimePattern = u"H001I001"_s;
    f.run().options.inTimestampPattern = u"Y001M001D001H001I001"_s;
    const QVariantMap fields{{u"Code Input Value In Quotes"_s, u"Q"_s},
                             {u"Code Input Datetime Edit Pattern"_s, sourcePattern}};
    QCOMPARE(converted(f, dataType, raw, fields), expected);
}

void tst_InputConversion::conversionCodes_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("quotes");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");

    const QString n = u"N"_s;
    // Table 3 is matched against the value after quotes are stripped and without regard to case,
    // also beyond ASCII (ÄRGER matches ärger). B matches both B and b, and the first pair, B,
    // wins. Z has a pair only in table 4, which the source does not name, so it passes unchanged.
    QTest::newRow("a code with a pair") << u"Character"_s << n << u"A"_s << u"Alpha"_s;
    QTest::newRow("after the quotes are stripped") << u"Character"_s << u"Q"_s << u"'A'"_s << u"Alpha"_s;
    QTest::newRow("without regard to case") << u"Character"_s << n << u"a"_s << u"Alpha"_s;
    QTest::newRow("the first pair found") << u"Character"_s << n << u"B"_s << u"Beta"_s;
    QTest::newRow("a code without a pair") << u"Character"_s << n << u"Z"_s << u"Z"_s;
    QTest::newRow("a code holding a double quote") << u"Character"_s << n << u"say \"hi\""_s << u"Greeting"_s;
    QTest::newRow("a code holding an apostrophe") << u"Character"_s << n << u"O'Brien"_s << u"Irish"_s;
    QTest::newRow("letters beyond ASCII") << u"Character"_s << n << u"ÄRGER"_s << u"Trouble"_s;
    // A code stands for the date itself, which is then read and written as any date is.
    QTest::newRow("a code for a date") << u"Date"_s << u"Q"_s << u"'NYE'"_s << u"1999-12-31"_s;
    // The pair keyed by the date as the target writes it never fires. The lookup sees only the
    // input 12311999, which M001D001Y001 then reads as 1999-12-31.
    QTest::newRow("a date written for the target is no code")
        << u"Date"_s << u"Q"_s << u"'12311999'"_s << u"1999-12-31"_s;
}

void tst_InputConversion::conversionCodes()
{
    QFETCH(QString, dataType);
    QFETCH(QString, quotes);
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.isValid());
    // Dates are read as MMDDYYYY, so NYE maps to 12311999 and is then read as 1999-12-31.
    f.run().options.inDatePattern = u"M001D001Y001"_s;
    ValueSourceFixture::addConversionCode(3,
                                          {{u"A"_s, u"Alpha"_s},
                                           {u"B"_s, u"Beta"_s},
                                           {u"b"_s, u"second b"_s},
                                           {u"say \"hi\""_s, u"Greeting"_s},
                                           {u"O'Brien"_s, u"Irish"_s},
                                           {u"ärger"_s, u"Trouble"_s},
                                           {modSQLWriters::fOutputDate(f.run(), u"1999-12-31"_s), u"New Year's Eve"_s},
                                           {u"NYE"_s, u"12311999"_s}});
    // A second table whose pair the source never reaches, since the source names table 3.
    ValueSourceFixture::addConversionCode(4, {{u"Z"_s, u"from another code"_s}});
    QCOMPARE(converted(f, dataType, raw, {{u"FK CNV Id"_s, 3}, {u"Code Input Value In Quotes"_s, quotes}}), expected);
}

void tst_InputConversion::aValueThatCannotBeReadIsNamed_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("sourcePattern");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("message");

    // The message names the fixture's table ITEM, column COL and row 1, separated by carriage
    // returns, before the value that failed.
    const QString where = u"\r\rTable: ITEM\rColumn: COL\rRow: 1\r\rValue: "_s;
    QTest::newRow("text for a date") << u"Date"_s << u"D001C001M001C001Y001"_s << u"soon"_s
                                     << u"Data type Date must be written as DD/MM/YYYY."_s + where + u"soon"_s;
    QTest::newRow("a day the month has not")
        << u"Date"_s << u"D001C001M001C001Y001"_s << u"31/02/1999"_s
        << u"Data type Date must be written as DD/MM/YYYY."_s + where + u"31/02/1999"_s;
    QTest::newRow("too short for the options' pattern")
        << u"Date"_s << QString() << u"1231"_s << u"Data type Date must be written as MMDDYYYY."_s + where + u"1231"_s;
    // Shown as an empty value, not as an empty line.
    QTest::newRow("an empty value") << u"Date"_s << QString() << QString()
                                    << u"Data type Date must be written as MMDDYYYY."_s + where + u"''"_s;
    QTest::newRow("an hour past the day")
        << u"Time"_s << QString() << u"2500"_s << u"Data type Time must be written as HHMI."_s + where + u"2500"_s;
    QTest::newRow("a timestamp of a month 13")
        << u"TimeStamp"_s << QString() << u"199913312359"_s
        << u"Data type TimeStamp must be written as YYYYMMDDHHMI."_s + where + u"199913312359"_s;
    // LEAP converts to 02291999, and 1999 has no 29 February, so the message shows the converted
    // value, not LEAP.
    QTest::newRow("a code whose date does not exist")
        << u"Date"_s << QString() << u"LEAP"_s
        << u"Data type Date must be written as MMDDYYYY."_s + where + u"02291999"_s;
}

void tst_InputConversion::aValueThatCannotBeReadIsNamed()
{
    QFETCH(QString, dataType);
    QFETCH(QString, sourcePattern);
    QFETCH(QString, raw);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.isValid());
    f.run().options.inDatePattern = u"M001D001Y001"_s;
    f.run().options.inTimePattern = u"H001I001"_s;
    f.run().options.inTimestampPattern = u"Y001M001D001H001I001"_s;
    ValueSourceFixture::addConversionCode(3, {{u"LEAP"_s, u"02291999"_s}});
    // N keeps the quotes, so the raw text reaches the parser unchanged.
    const QVariantMap fields{{u"Code Input Value In Quotes"_s, u"N"_s},
                             {u"Code Input Datetime Edit Pattern"_s, sourcePattern},
                             {u"FK CNV Id"_s, 3}};
    // A failed read yields <false> and exactly one exclamation message, titled with the program's
    // name.
    QCOMPARE(converted(f, dataType, raw, fields), u"<false>"_s);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, message);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(f.ui().lastMessage().title, u"Kestrova"_s);
}

QTEST_MAIN(tst_InputConversion)
#include "tst_inputconversion.moc"
