#include "GenerationFixture.h"

#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! The rows of a delimited file the run wrote, below its header.
QStringList writtenRows(const QString &text)
{
    return text.section(u"-- Target format = Text File - Delimited\n"_s, 1).split(u'\n', Qt::SkipEmptyParts);
}

int differentRows(const QStringList &rows)
{
    return int(QSet<QString>(rows.cbegin(), rows.cend()).size());
}

} // namespace

//! The count of a key before the run is the count of what the run writes: a key it tells repeats
//! in the file the run would write, and a key it lets pass is written once for each row.
class tst_KeyCounts : public QObject
{
    Q_OBJECT

private slots:
    void datesAreCountedAsTheRunMakesThem_data();
    void datesAreCountedAsTheRunMakesThem();
    void twoRulesOfOneTableShareOneNumberPastTheFewCountedOneByOne_data();
    void twoRulesOfOneTableShareOneNumberPastTheFewCountedOneByOne();
    void aKeyTooLongToCountAtApplyIsCountedBeforeTheRun();
    void twoRulesConstantsOneOnlyByAStandInNameIt_data();
    void twoRulesConstantsOneOnlyByAStandInNameIt();
};

void tst_KeyCounts::datesAreCountedAsTheRunMakesThem_data()
{
    // Table T, its identifier ID of the data type given, a rule of `rows` rows over the range
    // 1-`end`; settings are field=value of ID's column rule.
    QTest::addColumn<QString>("type");
    QTest::addColumn<long>("end");
    QTest::addColumn<long>("rows");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("message"); // empty: every row written, each key once

    // A date moves on with the rule's number, whatever range its column has of its own.
    QTest::newRow("a Date with a range of its own")
        << u"Date"_s << 30L << 30L << QStringList{u"Start Range=1"_s, u"End Range=10"_s} << QString();
    QTest::newRow("a Date with a range of its own taken at random")
        << u"Date"_s << 30L << 30L << QStringList{u"Start Range=1"_s, u"End Range=10"_s, u"Range order=R"_s}
        << QString();
    QTest::newRow("a TimeStamp with a range of its own")
        << u"TimeStamp"_s << 30L << 30L
        << QStringList{u"Start Range=1"_s, u"End Range=10"_s, u"Date Time Increment=D"_s} << QString();
    // The rule's own range made three times over: its dates come round again.
    QTest::newRow("a Date whose rule repeats its range")
        << u"Date"_s << 10L << 30L << QStringList{u"Start Range=1"_s, u"End Range=10"_s}
        << u"The rule for table T makes 30 rows, but its key ID takes its values from the range 1-10, which gives "
           "only 10 different values: the key would repeat."_s;
    // A time by the hour comes round after a day.
    QTest::newRow("a Time by the hour")
        << u"Time"_s << 30L << 30L << QStringList{u"Date Time Increment=H"_s}
        << u"The rule for table T makes 30 rows, but its key ID keeps only 24 different values"_s;
}

void tst_KeyCounts::datesAreCountedAsTheRunMakesThem()
{
    QFETCH(QString, type);
    QFETCH(long, end);
    QFETCH(long, rows);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, type);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s,
                               {qlonglong(table)});
    const long rule = f.addTableRule(table, 1, end, rows);
    for (const QString &setting : settings) {
        GenerationFixture::setColumnRule(rule, id, setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }

    QString text;
    HeadlessRunWindow window;
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, &text, &window);
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QVERIFY(f.ui().messages.isEmpty());
        const QStringList written = writtenRows(text);
        QCOMPARE(written.size(), int(rows));
        QCOMPARE(differentRows(written), int(rows));
        return;
    }
    QVERIFY(!ran);
    QVERIFY2(f.ui().lastMessage().text.startsWith(message), qPrintable(f.ui().lastMessage().text));
    QVERIFY(!QFile::exists(window.path));
}

void tst_KeyCounts::twoRulesOfOneTableShareOneNumberPastTheFewCountedOneByOne_data()
{
    // Table T, its identifier ID an Integer, one rule over 1000-3000 and one over `start`-6000:
    // more numbers than are counted one by one, each rule's keys apart from its own.
    QTest::addColumn<long>("start");
    QTest::addColumn<QString>("message"); // empty: every row written, each key once

    QTest::newRow("sharing the last number of one and the first of the other")
        << 3000L
        << u"Two rules for table T make its key ID, one from the range 1000-3000 and one from the range 3000-6000: "
           "the key would repeat."_s;
    QTest::newRow("apart by one") << 3001L << QString();
}

void tst_KeyCounts::twoRulesOfOneTableShareOneNumberPastTheFewCountedOneByOne()
{
    QFETCH(long, start);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s,
                               {qlonglong(table)});
    f.addTableRule(table, 1000, 3000, 2001);
    f.addTableRule(table, start, 6000, 6000 - start + 1);

    QString text;
    HeadlessRunWindow window;
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, &text, &window);
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        const QStringList written = writtenRows(text);
        QCOMPARE(written.size(), int(2001 + 6000 - start + 1));
        QCOMPARE(differentRows(written), written.size());
        return;
    }
    QVERIFY(!ran);
    QVERIFY2(f.ui().lastMessage().text.startsWith(message), qPrintable(f.ui().lastMessage().text));
    QVERIFY(!QFile::exists(window.path));
}

void tst_KeyCounts::aKeyTooLongToCountAtApplyIsCountedBeforeTheRun()
{
    // ID, Character 7, writes each number below ten million as its own value (its name cut to make
    // room for the digits), and each number past it cut to its first seven digits, as the number a
    // tenth of it wrote: counting what twenty million rows keep takes longer than Apply waits, but
    // the run's start counts it whole, and says so on the window.
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Character"_s, 7);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s,
                               {qlonglong(table)});
    f.addTableRule(table, 1, 20'000'000, 20'000'000);

    HeadlessRunWindow window;
    QVERIFY(!f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, nullptr, &window));
    QVERIFY2(f.ui().lastMessage().text.startsWith(
                 u"The rule for table T makes 20000000 rows, but its key ID keeps only 9999999 different values in "
                 "its column ID (Character 7): the key would repeat."_s),
             qPrintable(f.ui().lastMessage().text));
    QVERIFY(!QFile::exists(window.path));
    const QStringList counting = window.statusTexts.filter(u"Counting the keys of table T: "_s);
    QVERIFY2(counting.size() > 1, qPrintable(window.statusTexts.join(u'\n')));
    QVERIFY(counting.back().endsWith(u" values made"_s));
}

void tst_KeyCounts::twoRulesConstantsOneOnlyByAStandInNameIt_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("earlier"); // the constant of CODE in the first rule
    QTest::addColumn<QString>("later");   // and in the second
    QTest::addColumn<QString>("message"); // how it begins; empty: the run writes both rows

    const QString told = u"Two rules for table T make its key CODE, one from the constant abc and one from the "
                         "constant "_s;
    QTest::newRow("apart by case, a script's target taken to ignore it")
        << u"MS/SQL Server"_s << u"abc"_s << u"ABC"_s
        << told + u"ABC (they differ only in case under the target's collation, as MS/SQL Server usually compares "
                  "texts: a script's target is not asked): the key would repeat."_s;
    // The same text repeats on every target: nothing is taken of a collation.
    QTest::newRow("the same text") << u"MS/SQL Server"_s << u"abc"_s << u"abc"_s
                                   << told + u"abc: the key would repeat."_s;
    QTest::newRow("apart by case, in a delimited file")
        << u"Text File - Delimited"_s << u"abc"_s << u"ABC"_s << QString();
}

//! Two rules whose constants are one key only by a collation the program takes for a script's
//! target name that collation before the run.
void tst_KeyCounts::twoRulesConstantsOneOnlyByAStandInNameIt()
{
    QFETCH(QString, format);
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long code = f.addColumn(table, u"CODE"_s, u"Character"_s, 5);
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s,
                               {qlonglong(table)});
    const long first = f.addTableRule(table, 1, 1, 1);
    const long second = f.addTableRule(table, 2, 2, 1);
    GenerationFixture::setColumnRule(first, code, u"Constant Value"_s, earlier);
    GenerationFixture::setColumnRule(second, code, u"Constant Value"_s, later);

    HeadlessRunWindow window;
    const bool ran = f.runToFile(format, u"T.txt"_s, nullptr, &window);
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().lastMessage().text));
        return;
    }
    QVERIFY(!ran);
    QVERIFY2(f.ui().lastMessage().text.startsWith(message), qPrintable(f.ui().lastMessage().text));
}

QTEST_GUILESS_MAIN(tst_KeyCounts)
#include "tst_keycounts.moc"
