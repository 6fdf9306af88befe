#include "GenerationFixture.h"

#include "generation/RunState.h"
#include "keys/KeyAdvice.h"
#include "keys/KeyJudgement.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! One column rule of a rule of table T: its own range, a constant (with the row's number when
//! `numbered`), drawn at random, or left out of the statement.
struct Part {
    long start = 0;
    long end = 0;
    QString constant = {};
    bool numbered = false;
    bool random = false;
    bool leftOut = false;
    //! Of a date or time: the unit it moves by, in place of the table's.
    QString increment = {};
};

//! Table T, its key columns in order, and the rules that write it.
struct Keys {
    QString type = u"Long Integer"_s;
    long length = 0;
    //! Of a date or time made by the run: the unit it moves by with each row.
    QString increment = {};
    //! How the file lays out a time; empty for the options' HH:MI:SS.
    QString timePattern = {};
    QStringList columns = {u"ID"_s};
    //! How the key is declared: "identifier", "unique" (each column alone) or "compound".
    QString declared = u"identifier"_s;
    //! Per rule: the rule's range and quantity, and each column's rule.
    struct Rule {
        long start = 1;
        long end = 10;
        long quantity = 10;
        std::vector<Part> parts;
    };
    std::vector<Rule> rules;
    //! The first column is numbered by the server: left out, it takes the server's next number.
    bool serverNumbered = false;
    //! A column left out (and not numbered by the server) may hold a null and has no default: the
    //! server writes a null, which it holds apart from every other key. Otherwise it has a default.
    bool leftOutNull = false;
    //! What the judgement before the run finds: "told" before the run, "watched" by the run, or
    //! "apart", which costs the run nothing: whatever the file holds, the run writes every row.
    QString verdict;
    //! How the message before the run begins, and what else it says.
    QString told = u"Two rules for table T make its key"_s;
    QString says = {};
};

} // namespace

Q_DECLARE_METATYPE(Keys)

//! The keys of a table are judged over every rule that writes it and every part the run leaves
//! out: a key that would repeat is told before the run or stopped by the run at the row that
//! repeats it; keys kept apart cost no message.
class tst_TableKeys : public QObject
{
    Q_OBJECT

private slots:
    void aKeyIsJudgedOverEveryRuleOfItsTable_data();
    void aKeyIsJudgedOverEveryRuleOfItsTable();
    void theServersNumbersAreNotKnownWithoutItsTarget();
};

void tst_TableKeys::aKeyIsJudgedOverEveryRuleOfItsTable_data()
{
    QTest::addColumn<Keys>("keys");
    using Rule = Keys::Rule;

    QTest::newRow("a unique column with its own range 1-10 in both rules")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .columns = {u"CODE"_s},
                .declared = u"unique"_s,
                .rules = {Rule{.parts = {Part{.start = 1, .end = 10}}}, Rule{.parts = {Part{.start = 1, .end = 10}}}},
                .verdict = u"told"_s};
    QTest::newRow("compound unique over ranges 1-5 and 3-7")
        << Keys{.columns = {u"A"_s, u"B"_s},
                .declared = u"compound"_s,
                .rules = {Rule{.start = 1, .end = 5, .quantity = 5, .parts = {Part{}, Part{}}},
                          Rule{.start = 3, .end = 7, .quantity = 5, .parts = {Part{}, Part{}}}},
                .verdict = u"told"_s};
    QTest::newRow("a constant with the row's number in both rules")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .rules = {Rule{.parts = {Part{.constant = u"ID"_s, .numbered = true}}},
                          Rule{.parts = {Part{.constant = u"ID"_s, .numbered = true}}}},
                .verdict = u"told"_s};
    QTest::newRow("a range in one rule and ID with the row's number in the other")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .rules = {Rule{.parts = {Part{}}}, Rule{.parts = {Part{.constant = u"ID"_s, .numbered = true}}}},
                .verdict = u"told"_s};
    QTest::newRow("a Double identifier from 1-10 and the constant 7.0") << Keys{
        .type = u"Double"_s,
        .rules = {Rule{.parts = {Part{}}}, Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"7.0"_s}}}},
        .verdict = u"told"_s};
    QTest::newRow("compound unique with a column drawn at random in both rules")
        << Keys{.columns = {u"A"_s, u"B"_s},
                .declared = u"compound"_s,
                .rules = {Rule{.parts = {Part{}, Part{.start = 1, .end = 3, .random = true}}},
                          Rule{.start = 5, .end = 14, .parts = {Part{}, Part{.start = 1, .end = 3, .random = true}}}},
                .verdict = u"told"_s};

    QTest::newRow("ranges apart in a column of one character")
        << Keys{.type = u"Character"_s,
                .length = 1,
                .columns = {u"CODE"_s},
                .declared = u"unique"_s,
                .rules = {Rule{.end = 5, .quantity = 5, .parts = {Part{.start = 1, .end = 5}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.start = 11, .end = 11}}}},
                .verdict = u"told"_s,
                .says = u"its column CODE (Character 1) holds too few characters to keep their values apart"_s};
    QTest::newRow("an identifier made by a constant")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .rules = {Rule{.parts = {Part{.constant = u"K7"_s}}}},
                .verdict = u"told"_s,
                .told = u"The rule for table T makes 10 rows, but its key ID keeps only 1"_s,
                .says = u"in place of the constant K7"_s};
    QTest::newRow("two rules of one constant")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"K7"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"K7"_s}}}},
                .verdict = u"told"_s,
                .says = u"in place of the constant K7"_s};
    QTest::newRow("three rules whose first and last meet")
        << Keys{.rules = {Rule{.parts = {Part{}}}, Rule{.start = 21, .end = 30, .parts = {Part{}}},
                          Rule{.start = 5, .end = 14, .parts = {Part{}}}},
                .verdict = u"told"_s};

    // Dates and times by the values the run makes of the rules' numbers: a time of day comes
    // round every day.
    QTest::newRow("a Time by the hour in rules 1-12 and 25-30")
        << Keys{.type = u"Time"_s,
                .increment = u"H"_s,
                .rules = {Rule{.end = 12, .quantity = 12, .parts = {Part{}}},
                          Rule{.start = 25, .end = 30, .quantity = 6, .parts = {Part{}}}},
                .verdict = u"told"_s,
                .says = u"one from the range 1-12 and one from the range 25-30, and a time of day comes round every "
                        "24 hours: the key would repeat."_s};
    QTest::newRow("a Time by the minute in rules 1-1000 and 1441-1500")
        << Keys{.type = u"Time"_s,
                .increment = u"N"_s,
                .rules = {Rule{.end = 1000, .quantity = 1000, .parts = {Part{}}},
                          Rule{.start = 1441, .end = 1500, .quantity = 60, .parts = {Part{}}}},
                .verdict = u"told"_s,
                .says = u"and a time of day comes round every 24 hours: the key would repeat."_s};
    // Ranges that overlap meet without coming round.
    QTest::newRow("a Time by the hour in rules 1-12 and 10-15")
        << Keys{.type = u"Time"_s,
                .increment = u"H"_s,
                .rules = {Rule{.end = 12, .quantity = 12, .parts = {Part{}}},
                          Rule{.start = 10, .end = 15, .quantity = 6, .parts = {Part{}}}},
                .verdict = u"told"_s,
                .says = u"one from the range 1-12 and one from the range 10-15: the key would repeat."_s};
    QTest::newRow("a Time by the hour in rules 1-12 and 13-24")
        << Keys{.type = u"Time"_s,
                .increment = u"H"_s,
                .rules = {Rule{.end = 12, .quantity = 12, .parts = {Part{}}},
                          Rule{.start = 13, .end = 24, .quantity = 12, .parts = {Part{}}}},
                .verdict = u"apart"_s};
    QTest::newRow("a Date by the day in rules 1-10 and 11-20")
        << Keys{.type = u"Date"_s,
                .increment = u"D"_s,
                .rules = {Rule{.parts = {Part{}}}, Rule{.start = 11, .end = 20, .parts = {Part{}}}},
                .verdict = u"apart"_s};
    QTest::newRow("a Date by the month in one rule and by the day in the other")
        << Keys{.type = u"Date"_s,
                .increment = u"M"_s,
                .rules = {Rule{.end = 3, .quantity = 3, .parts = {Part{}}},
                          Rule{.start = 31, .end = 40, .parts = {Part{.increment = u"D"_s}}}},
                .verdict = u"told"_s};
    QTest::newRow("Time constants 10:00:00 and 10:00:00 with a blank")
        << Keys{.type = u"Time"_s,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"10:00:00"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"10:00:00 "_s}}}},
                .verdict = u"told"_s};
    QTest::newRow("Date constants 2024-01-01 and 2024-01-01 with a blank")
        << Keys{.type = u"Date"_s,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2024-01-01"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u" 2024-01-01"_s}}}},
                .verdict = u"told"_s};
    // A date or time constant is one value, compared with another rule's by what it stands for.
    QTest::newRow("Date constants a day apart")
        << Keys{.type = u"Date"_s,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2024-01-01"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2024-01-02"_s}}}},
                .verdict = u"apart"_s};
    QTest::newRow("Time constants a second apart")
        << Keys{.type = u"Time"_s,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"10:00:00"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"10:00:01.0"_s}}}},
                .verdict = u"apart"_s};
    QTest::newRow("Time constants half a second apart")
        << Keys{.type = u"Time"_s,
                .timePattern = u"H001C009I001C009S001C003N001"_s,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"10:00:00"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"10:00:00.5"_s}}}},
                .verdict = u"apart"_s};
    QTest::newRow("a Time constant half a second past a rule's times by the hour")
        << Keys{.type = u"Time"_s,
                .increment = u"H"_s,
                .timePattern = u"H001C009I001C009S001C003N001"_s,
                .rules = {Rule{.end = 12, .quantity = 12, .parts = {Part{}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"03:00:00.5"_s}}}},
                .verdict = u"apart"_s};
    QTest::newRow("Timestamp constants an hour apart")
        << Keys{.type = u"TimeStamp"_s,
                .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2024-01-01 10:00:00.000000"_s}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2024-01-01 11:00:00.000000"_s}}}},
                .verdict = u"apart"_s};
    QTest::newRow("a Date constant in a rule of 10 rows")
        << Keys{.type = u"Date"_s,
                .rules = {Rule{.parts = {Part{.constant = u"2024-01-01"_s}}}},
                .verdict = u"told"_s,
                .told = u"The rule for table T makes 10 rows, but its key ID keeps only 1"_s,
                .says = u"in place of the constant 2024-01-01"_s};
    // The options start dates at 2000-01-01, times at midnight and timestamps at 2000-01-01
    // midnight; the rule's counter n moves them on by n of its unit.
    QTest::newRow("a Date constant that is the 3rd of a rule's dates by the day") << Keys{
        .type = u"Date"_s,
        .increment = u"D"_s,
        .rules = {Rule{.parts = {Part{}}}, Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2000-01-04"_s}}}},
        .verdict = u"told"_s,
        .says = u"the constant 2000-01-04"_s};
    QTest::newRow("a Date constant past a rule's dates by the day") << Keys{
        .type = u"Date"_s,
        .increment = u"D"_s,
        .rules = {Rule{.parts = {Part{}}}, Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2000-01-12"_s}}}},
        .verdict = u"apart"_s};
    QTest::newRow("a Date constant between a rule's dates by the month") << Keys{
        .type = u"Date"_s,
        .increment = u"M"_s,
        .rules = {Rule{.parts = {Part{}}}, Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2000-03-15"_s}}}},
        .verdict = u"apart"_s};
    QTest::newRow("a Time constant with a fraction of zero among a rule's times by the hour")
        << Keys{.type = u"Time"_s,
                .increment = u"H"_s,
                .rules = {Rule{.end = 12, .quantity = 12, .parts = {Part{}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"03:00:00.0"_s}}}},
                .verdict = u"told"_s,
                .says = u"the constant 03:00:00.0: the key would repeat."_s};
    QTest::newRow("a Time constant that a rule's times by the hour reach a day later") << Keys{
        .type = u"Time"_s,
        .increment = u"H"_s,
        .rules = {Rule{.start = 25, .end = 30, .quantity = 6, .parts = {Part{}}},
                  Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"03:00:00"_s}}}},
        .verdict = u"told"_s,
        .says = u"the constant 03:00:00, and a time of day comes round every 24 hours: the key would repeat."_s};
    QTest::newRow("a Time constant that a rule's times by the hour pass by")
        << Keys{.type = u"Time"_s,
                .increment = u"H"_s,
                .rules = {Rule{.end = 12, .quantity = 12, .parts = {Part{}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"03:30:00"_s}}}},
                .verdict = u"apart"_s};
    QTest::newRow("a Timestamp constant among a rule's timestamps by the hour")
        << Keys{.type = u"TimeStamp"_s,
                .increment = u"H"_s,
                .rules = {Rule{.parts = {Part{}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2000-01-01 05:00:00.000000"_s}}}},
                .verdict = u"told"_s};
    QTest::newRow("a Timestamp constant a day past a rule's timestamps by the hour")
        << Keys{.type = u"TimeStamp"_s,
                .increment = u"H"_s,
                .rules = {Rule{.parts = {Part{}}},
                          Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"2000-01-02 05:00:00.000000"_s}}}},
                .verdict = u"apart"_s};

    // No false alarm.
    QTest::newRow("identifiers from ranges apart") << Keys{
        .rules = {Rule{.parts = {Part{}}}, Rule{.start = 11, .end = 20, .parts = {Part{}}}}, .verdict = u"apart"_s};
    QTest::newRow("unique columns from ranges apart")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .columns = {u"CODE"_s},
                .declared = u"unique"_s,
                .rules = {Rule{.parts = {Part{.start = 1, .end = 10}}}, Rule{.parts = {Part{.start = 11, .end = 20}}}},
                .verdict = u"apart"_s};
    QTest::newRow("different constants") << Keys{
        .type = u"Character"_s,
        .length = 10,
        .rules = {Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"A"_s}}},
                  Rule{.end = 1, .quantity = 1, .parts = {Part{.constant = u"B"_s}}}},
        .verdict = u"apart"_s};
    QTest::newRow("different constants with the row's number")
        << Keys{.type = u"Character"_s,
                .length = 10,
                .rules = {Rule{.parts = {Part{.constant = u"A"_s, .numbered = true}}},
                          Rule{.parts = {Part{.constant = u"B"_s, .numbered = true}}}},
                .verdict = u"apart"_s};

    // A part the run leaves out is the same in every row: the key is its written parts.
    QTest::newRow("a left-out part beside a range that repeats")
        << Keys{.columns = {u"KIND"_s, u"NUM"_s},
                .rules = {Rule{.parts = {Part{.leftOut = true}, Part{.start = 1, .end = 5}}}},
                .verdict = u"told"_s,
                .told = u"The rule for table T makes 10 rows, but its key NUM"_s};
    QTest::newRow("a left-out part beside a range that fits")
        << Keys{.columns = {u"KIND"_s, u"NUM"_s},
                .rules = {Rule{.parts = {Part{.leftOut = true}, Part{}}}},
                .verdict = u"apart"_s};
    QTest::newRow("a left-out part beside a column drawn at random")
        << Keys{.columns = {u"KIND"_s, u"NUM"_s},
                .rules = {Rule{.parts = {Part{.leftOut = true}, Part{.start = 1, .end = 30, .random = true}}}},
                .verdict = u"watched"_s};
    QTest::newRow("a left-out part that the server numbers")
        << Keys{.columns = {u"KIND"_s, u"NUM"_s},
                .rules = {Rule{.parts = {Part{.leftOut = true}, Part{.start = 1, .end = 5}}}},
                .serverNumbered = true,
                .verdict = u"apart"_s};
    // A part written in one rule and left to its default in the other: what the default is, the
    // run alone finds.
    QTest::newRow("a part left out in one rule and written in the other")
        << Keys{.columns = {u"KIND"_s, u"NUM"_s},
                .rules = {Rule{.parts = {Part{.leftOut = true}, Part{}}}, Rule{.parts = {Part{}, Part{}}}},
                .verdict = u"watched"_s};
    QTest::newRow("a left-out part that holds a null beside a range that repeats")
        << Keys{.columns = {u"A"_s, u"B"_s},
                .rules = {Rule{.parts = {Part{.start = 1, .end = 5}, Part{.leftOut = true}}}},
                .leftOutNull = true,
                .verdict = u"apart"_s};
    QTest::newRow("a key with every part left out") << Keys{
        .columns = {u"KIND"_s, u"NUM"_s},
        .rules = {Rule{.parts = {Part{.leftOut = true}, Part{.leftOut = true}}}},
        .verdict = u"told"_s,
        .told = u"The rule for table T makes 10 rows, but it leaves every column of its key KIND and NUM out"_s};
    // Into a file no server says where its numbers start: whether they meet the numbers another
    // rule writes is not known, and the run watches what it can of the key.
    QTest::newRow("a server-numbered key left out in one rule and written 1-5 in another")
        << Keys{.rules = {Rule{.end = 5, .quantity = 5, .parts = {Part{.leftOut = true}}},
                          Rule{.end = 5, .quantity = 5, .parts = {Part{}}}},
                .serverNumbered = true,
                .verdict = u"watched"_s};
    QTest::newRow("a server-numbered key left out in one rule and written 101-105 in another")
        << Keys{.rules = {Rule{.end = 5, .quantity = 5, .parts = {Part{.leftOut = true}}},
                          Rule{.start = 101, .end = 105, .quantity = 5, .parts = {Part{}}}},
                .serverNumbered = true,
                .verdict = u"watched"_s};
    QTest::newRow("a server-numbered part left out in every rule")
        << Keys{.columns = {u"ID"_s, u"NUM"_s},
                .rules = {Rule{.end = 5, .quantity = 5, .parts = {Part{.leftOut = true}, Part{}}},
                          Rule{.end = 5, .quantity = 5, .parts = {Part{.leftOut = true}, Part{}}}},
                .serverNumbered = true,
                .verdict = u"apart"_s};
}

void tst_TableKeys::aKeyIsJudgedOverEveryRuleOfItsTable()
{
    QFETCH(Keys, keys);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    GenerationFixture::setOption(u"Default Start Date"_s, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    GenerationFixture::setOption(u"Default Start Time"_s, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    GenerationFixture::setOption(u"Default Start Timestamp"_s, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    if (!keys.timePattern.isEmpty()) {
        GenerationFixture::setOption(u"Code Output Time Edit Pattern"_s, keys.timePattern);
    }
    const long table = f.addTable(u"T"_s);
    QList<long> columns;
    for (const QString &name : keys.columns) {
        // A time keeps six digits of a fraction of a second.
        columns << f.addColumn(table, name, keys.type, keys.length, 10, keys.type == u"Time"_s ? 6 : 0);
    }
    f.execute(u"update [Column] set [Flag Optional] = ?, [Flag Has Default] = ? where [FK TAB Id] = ?"_s,
              {keys.leftOutNull ? 1 : 0, keys.leftOutNull ? 0 : 1, qlonglong(table)});
    if (keys.serverNumbered) {
        f.execute(u"update [Column] set [Flag Server Numbered] = 1, [Flag Optional] = 0, [Flag Has Default] = 1 "
                  "where [FK TAB Id] = ? and [Id] = ?"_s,
                  {qlonglong(table), qlonglong(columns.front())});
    }
    QList<long> rules;
    for (const Keys::Rule &rule : keys.rules) {
        const long id = f.addTableRule(table, rule.start, rule.end, rule.quantity);
        rules << id;
        for (size_t i = 0; i < rule.parts.size(); ++i) {
            const Part &part = rule.parts[i];
            const long column = columns[qsizetype(i)];
            if (part.start > 0) {
                GenerationFixture::setColumnRule(id, column, u"Start Range"_s, qlonglong(part.start));
                GenerationFixture::setColumnRule(id, column, u"End Range"_s, qlonglong(part.end));
            }
            if (!part.constant.isEmpty()) {
                GenerationFixture::setColumnRule(id, column, u"Constant Value"_s, part.constant);
                GenerationFixture::setColumnRule(id, column, u"Concat Value with Id"_s,
                                                 part.numbered ? u"E"_s : u"N"_s);
            }
            GenerationFixture::setColumnRule(id, column, u"Range order"_s, part.random ? u"R"_s : u"S"_s);
            GenerationFixture::setColumnRule(id, column, u"Flag Exclude"_s, part.leftOut ? 1 : 0);
            if (const QString increment = part.increment.isEmpty() ? keys.increment : part.increment;
                !increment.isEmpty()) {
                GenerationFixture::setColumnRule(id, column, u"Date Time Increment"_s, increment);
            }
        }
    }
    const auto declare = [&](bool on) {
        const int flag = on ? 1 : 0;
        if (keys.declared == u"identifier"_s) {
            f.execute(u"update [Column] set [Flag Identifier] = ? where [FK TAB Id] = ?"_s, {flag, qlonglong(table)});
            return;
        }
        const QString field = keys.declared == u"unique"_s ? u"Flag Column Unique"_s : u"Flag Compound Column Unique"_s;
        f.execute(u"update [TSO Insert Column Rule] set [%1] = ? where [FK TAB Id] = ?"_s.arg(field),
                  {flag, qlonglong(table)});
    };

    // What the run writes with no key declared, and the brute-force count of it: the first row,
    // rule by rule, whose key an earlier row of the table holds.
    declare(false);
    QString text;
    HeadlessRunWindow window;
    QVERIFY2(f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, &text, &window),
             qPrintable(f.ui().messages.value(0).text));
    // A rule that leaves every column out writes an empty line for each row.
    QString body = text.section(u"-- Target format = Text File - Delimited\n"_s, 1);
    body.chop(body.endsWith(u'\n') ? 1 : 0);
    const QStringList lines = body.isEmpty() ? QStringList() : body.split(u'\n');
    qsizetype written = 0;
    for (const Keys::Rule &rule : keys.rules) {
        written += modGenerateData::fRowsOfTableRule(rule.start, rule.end, rule.quantity);
    }
    QCOMPARE(lines.size(), written);
    QSet<QString> held;
    int repeatRule = 0;
    long repeatRow = 0;
    qsizetype line = 0;
    // The server numbers the rows that leave its column out 1, 2, … over every rule.
    long serverNumber = 0;
    for (int r = 0; r < int(keys.rules.size()); ++r) {
        const Keys::Rule &rule = keys.rules[size_t(r)];
        const long rows = modGenerateData::fRowsOfTableRule(rule.start, rule.end, rule.quantity);
        for (long row = 1; row <= rows; ++row, ++line) {
            const QStringList fields = lines[line].split(u'|');
            qsizetype field = fields.size() - std::count_if(rule.parts.cbegin(), rule.parts.cend(),
                                                            [](const Part &p) { return !p.leftOut; });
            QStringList parts;
            bool null = false;
            for (size_t i = 0; i < rule.parts.size(); ++i) {
                if (!rule.parts[i].leftOut) {
                    // A number written as 7 or 7.0 is one key to any server.
                    const QString value = fields.value(field++);
                    bool number = false;
                    const double n = value.toDouble(&number);
                    parts << (number && keys.type != u"Character"_s ? QString::number(n, 'g', 17) : value);
                } else if (i == 0 && keys.serverNumbered) {
                    parts << QString::number(double(++serverNumber), 'g', 17);
                } else if (keys.leftOutNull) {
                    null = true; // held apart from every other key
                } else {
                    parts << u"(default)"_s;
                }
            }
            const QString key = parts.join(u'|');
            if (!null && held.contains(key) && repeatRow == 0) {
                repeatRule = r;
                repeatRow = row;
            }
            held.insert(key);
        }
    }
    if (keys.verdict == u"told"_s) {
        QVERIFY2(repeatRow > 0, "the file holds every key once");
    } else if (keys.verdict == u"apart"_s) {
        QCOMPARE(repeatRow, 0);
    }

    // The same run with the key declared, and what the judgement before it finds.
    declare(true);
    keys::WatchedKeys watched;
    const std::vector<keys::NarrowKey> narrow =
        keys::fNarrowKeys(*modKestrova::gRepository, 1, 1, formatTarget(), 0, &watched);
    const QString judged = !narrow.empty() ? u"told"_s : !watched.empty() ? u"watched"_s : u"apart"_s;
    QCOMPARE(judged, keys.verdict);
    f.ui().messages.clear();
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"T.txt"_s, &text, &window);
    if (repeatRow == 0 || (keys.verdict == u"watched"_s && ran)) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QVERIFY(f.ui().messages.isEmpty());
        return;
    }
    QVERIFY2(!ran, "the run wrote a key twice");
    QVERIFY(!f.ui().messages.isEmpty());
    const QString message = f.ui().messages.first().text;
    if (keys.verdict == u"told"_s) {
        QVERIFY2(message.startsWith(keys.told), qPrintable(message));
        QVERIFY2(message.contains(keys.says), qPrintable(message));
    } else {
        // A column drawn at random takes other values when the staging pass runs first: the row
        // the guard names is its own.
        QVERIFY2(message.contains(QRegularExpression(u"^Row \\d+ of the rule for table T would repeat its key"_s)),
                 qPrintable(message));
    }
    (void)repeatRule;
    (void)rules;
}

void tst_TableKeys::theServersNumbersAreNotKnownWithoutItsTarget()
{
    // At Apply no server is asked where its numbers stand: none is claimed, for either rule.
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Long Integer"_s, 0, 10);
    f.execute(u"update [Column] set [Flag Server Numbered] = 1, [Flag Has Default] = 1, [Flag Identifier] = 1 "
              "where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(table), qlonglong(id)});
    const long first = f.addTableRule(table, 1, 5, 5);
    const long second = f.addTableRule(table, 1, 5, 5);
    GenerationFixture::setColumnRule(first, id, u"Flag Exclude"_s, 1);
    modKestrova::OpenRepository();
    for (const long rule : {first, second}) {
        const std::vector<keys::NarrowKey> narrow =
            keys::fNarrowKeys(*modKestrova::gRepository, 1, 1, formatTarget(), rule);
        QVERIFY2(narrow.empty(), qPrintable(narrow.empty() ? QString() : keys::fNarrowKeyText(narrow.front())));
    }
}

QTEST_GUILESS_MAIN(tst_TableKeys)
#include "tst_tablekeys.moc"
