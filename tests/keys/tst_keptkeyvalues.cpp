/*
 * Checks that the pre-run key check counts the distinct values a date, time, timestamp or
 * value-list key will get, by replaying the run's own value functions row by row and comparing the
 * two counts. runRule reads a column rule from the repository. timesWritten and listKeysWritten do
 * the replay and count the distinct results. listKey builds an identifier column fed from a value
 * list. Each slot sets up the fixture's table, rule and source first, then calls runRule and
 * startRule, and only then asks keptValues, keptTimeValues or keys::fNarrowKeys. Further tests run
 * to a delimited file to see a repeating list refused before anything is written, the count
 * matching the file, leftover scratch files cleared and a long list written in the database's
 * order.
 */
#include "ValueSourceFixture.h"

#include "generation/ScratchDatabase.h"
#include "generation/StoredRunOptions.h"
#include "generation/modColumnValues.h"
#include "generation/modValueChecks.h"
#include "generation/modValueSources.h"
#include "keys/KeptTimeValues.h"
#include "keys/KeptValues.h"
#include "keys/KeyJudgement.h"
#include "platform/Errors.h"
#include "shell/modKestrova.h"

#include <QSet>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;
using modGenerateData::ColumnRule;
using modGenerateData::RunState;

namespace
{

//! A target that holds texts as one key where they differ only in case.
textCollation::TargetCollations caseFolded()
{
    // The one case-folded collation is passed as both arguments of TargetCollations.
    const textCollation::TextCollation folded({.weighing = textCollation::Weighing::CaseFolded});
    return textCollation::TargetCollations(folded, folded);
}

//! The column rule of a table rule as the run reads it.
ColumnRule runRule(long ruleId, long columnId)
{
    // Opened here, so callers need not open the repository before asking for a rule.
    modKestrova::OpenRepository();
    db::Database &repository = *modKestrova::gRepository;
    const db::Recordset rule =
        repository.openRecordset(u"select * from [TSO Insert Column Rule] where [FK TTR Id] = ? and [FK COL Id] = ?"_s,
                                 {qlonglong(ruleId), qlonglong(columnId)});
    // The column row is matched on its Id and on the table named by the rule row's FK TAB Id, so a
    // column of another table with the same Id cannot be picked.
    const db::Recordset column =
        repository.openRecordset(u"select * from [Column] where [Id] = ? and [FK TAB Id] = ?"_s,
                                 {qlonglong(columnId), rule.value(u"FK TAB Id"_s)});
    return modGenerateData::columnRuleOf(rule, column);
}

//! Two keys are one when they hold the same number, or the same text (without regard to case for
//! a target that ignores it).
QString asKey(const ColumnRule &rule, const QString &value, bool ignoreCase)
{
    bool number = false;
    // Leading and trailing blanks are dropped only for the numeric parse; the text form keeps
    // them.
    const double n = value.trimmed().toDouble(&number);
    const bool numeric = modGenerateData::kindOf(rule.dataType) == modGenerateData::ValueKind::Number;
    // A number in a numeric column becomes its 17-digit form, so "7", "07" and "7.0" all give "7"
    // and count as one key. Any other value stays text, case-folded only when the target ignores
    // case, so "a" and "A" are one key only then.
    return numeric && number ? QString::number(n, 'g', 17) : ignoreCase ? value.toCaseFolded() : value;
}

//! What a run writes of a date, time or timestamp key over the counters first..last, made one by
//! one by the run's own function into a delimited file: the different values, and the counter at
//! which it stops with an overflow (0: none).
std::pair<qint64, long> timesWritten(const ColumnRule &rule, long first, long last)
{
    // The target is a global and stays set to a delimited file after return; it is set before the
    // options are read so they are read for that target.
    modKestrova::gTargetDBMS = u"Text File - Delimited"_s;
    RunState run;
    modGenerateData::ReadRunOptions(run.options);
    QSet<QString> values;
    for (long n = first; n <= last; ++n) {
        // Only the counter changes between calls, so each pass yields the value the run would
        // write for row n.
        run.rangeCounter = n;
        QString out;
        try {
            if (rule.dataType == modGenerateData::DataType::Date) {
                modValueChecks::appendGeneratedDate(run, out, rule.dateTimeIncrement);
            } else if (rule.dataType == modGenerateData::DataType::Time) {
                modValueChecks::appendGeneratedTime(run, out, rule.dateTimeIncrement);
            } else {
                modValueChecks::appendGeneratedTimestamp(run, out, rule.dateTimeIncrement);
            }
        } catch (const GenerationError &error) {
            // An overflow ends the count: it returns the distinct values so far and the counter
            // that overflowed. Any other error is thrown again so the test fails on it.
            if (error.number() == ErrorNumber::Overflow) {
                return {values.size(), n};
            }
            throw;
        }
        // Values are told apart by their exact written text.
        values.insert(out);
    }
    // 0 in the second half means no overflow; every data row starts its counters at 1 or above, so
    // 0 never stands for a real counter.
    return {values.size(), 0};
}

//! What a run writes of a key read from a value list over rows 1..rows, each made by the run's
//! own value production row after row until the values end: the different keys, or all the rows
//! when none of those written repeats.
qint64 listKeysWritten(const ColumnRule &rule, long ruleId, long tableId, long rows, bool ignoreCase)
{
    RunState run;
    modGenerateData::ReadRunOptions(run.options);
    run.tableRuleId = ruleId;
    run.tableId = tableId;
    // The run keeps a pointer to the caller's rule, which lives until this function returns.
    run.columnRule = &rule;
    // Cleared before and after, so state left by a run or an earlier replay cannot change this
    // replay, and this replay leaves none behind.
    modKestrova::gEndOfValues.clear();
    QSet<QString> keys;
    long written = 0;
    for (long row = 1; row <= rows; ++row) {
        run.stagingRowId = row;
        // Both the staging row and the range counter follow the row, as in a run.
        run.rangeCounter = row;
        // A false answer means the list gave no value for this row (it ended); rows after it are
        // not written.
        if (!modColumnValues::fGenerateColumnValue(run)) {
            break;
        }
        // written counts only the rows that got a value; it is what the distinct count is set
        // against below.
        ++written;
        keys.insert(asKey(rule, run.value, ignoreCase));
    }
    // The value source is ended so the next replay (the test replays twice) starts the list
    // afresh.
    modValueSources::endValueSourceRun(run);
    modKestrova::gEndOfValues.clear();
    // With a repeat the distinct count is returned; without one, all the rows. So A, B, C stopping
    // over 5 rows writes 3 distinct values and returns 5, while A, B, A over 3 rows returns 2.
    return keys.size() < written ? keys.size() : rows;
}

//! The fixture's table with its identifier CODE (Character 3) read from value list 1 of `list`,
//! in `order`, over `rows` rows: the rule and the column.
std::pair<long, long> listKey(ValueSourceFixture &f, const QStringList &list, const QString &atTheEnd,
                              const QString &order, long rows)
{
    // The column is flagged as an identifier so the key check treats it as the table's key.
    const long key = f.addColumn(f.table(), u"CODE"_s, u"Character"_s, 3);
    f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(f.table()), qlonglong(key)});
    // The rule makes rows 1 to rows, with rows as its quantity.
    const long rule = f.addTableRule(f.table(), 1, rows, rows);
    f.addCategory(1, list);
    // Source kind "V" reads category 1; the caller's end-of-list behaviour and read order go into
    // the source row.
    f.addValueSource(rule, f.table(), key, u"V"_s,
                     {{u"FK CAT Id"_s, 1}, {u"If End of File"_s, atTheEnd}, {u"Read File Order"_s, order}});
    return {rule, key};
}

} // namespace

//! The key check counts the values of a date, time or value-list key as the run writes them.
class tst_KeptKeyValues : public QObject
{
    Q_OBJECT

private slots:
    void aTimeOrDateKeyKeepsTheValuesTheRunWrites_data();
    void aTimeOrDateKeyKeepsTheValuesTheRunWrites();
    void aListKeyKeepsTheValuesTheRunWrites_data();
    void aListKeyKeepsTheValuesTheRunWrites();
    void aListValueTheRunWouldRefuseIsLeftToTheRun();
    void aListKeyThatRepeatsIsRefusedBeforeTheRun_data();
    void aListKeyThatRepeatsIsRefusedBeforeTheRun();
    void aListKeyIsWatchedOnlyWhereItsCountIsABound_data();
    void aListKeyIsWatchedOnlyWhereItsCountIsABound();
    void aListWithRepeatsIsCountedAsTheFileWritten_data();
    void aListWithRepeatsIsCountedAsTheFileWritten();
    void aLongListIsWrittenInTheDatabasesOrder();
    void aScratchFileAStoppedRunLeftGoesWithTheNextRun();
};

void tst_KeptKeyValues::aTimeOrDateKeyKeepsTheValuesTheRunWrites_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<long>("first");
    QTest::addColumn<long>("last");

    // The options' start time is 01:01:01: a day of minutes comes round to it again.
    QTest::newRow("Time by minute, 1-1440") << u"Time"_s << u"N"_s << 1L << 1440L;
    // One minute past a full day: counter 1441 gives counter 1's time again, so 1440 distinct
    // values are expected, not 1441.
    QTest::newRow("Time by minute, 1-1441") << u"Time"_s << u"N"_s << 1L << 1441L;
    QTest::newRow("Time by minute, 1-200000") << u"Time"_s << u"N"_s << 1L << 200000L;
    QTest::newRow("Time by hour, 1-24") << u"Time"_s << u"H"_s << 1L << 24L;
    // Hour 25 comes round to hour 1's time, as minute 1441 does above.
    QTest::newRow("Time by hour, 1-25") << u"Time"_s << u"H"_s << 1L << 25L;
    QTest::newRow("Time by second, 1-86400") << u"Time"_s << u"S"_s << 1L << 86400L;
    // Starting at 5 does not matter: 86401 counters still wrap onto 86400 distinct times.
    QTest::newRow("Time by second, 5-86405") << u"Time"_s << u"S"_s << 5L << 86405L;
    QTest::newRow("Time by day: no time") << u"Time"_s << u"D"_s << 1L << 10L;
    QTest::newRow("Date by day, 1-200000") << u"Date"_s << u"D"_s << 1L << 200000L;
    QTest::newRow("Date by month, 1-1000") << u"Date"_s << u"M"_s << 1L << 1000L;
    QTest::newRow("Date by year, 1-7999") << u"Date"_s << u"Y"_s << 1L << 7999L;
    // Rows marked "past 9999" are expected to overflow; the overflow counter is compared, not the
    // distinct count.
    QTest::newRow("Date by year, 1-8000: past 9999") << u"Date"_s << u"Y"_s << 1L << 8000L;
    QTest::newRow("Date by month, 1-100000: past 9999") << u"Date"_s << u"M"_s << 1L << 100000L;
    QTest::newRow("Date by day, 2900000-3000000: past 9999") << u"Date"_s << u"D"_s << 2900000L << 3000000L;
    QTest::newRow("Date by hour: no date") << u"Date"_s << u"H"_s << 1L << 10L;
    QTest::newRow("TimeStamp by minute, 1-200000") << u"TimeStamp"_s << u"N"_s << 1L << 200000L;
    QTest::newRow("TimeStamp by year, 1-8000: past 9999") << u"TimeStamp"_s << u"Y"_s << 1L << 8000L;
}

void tst_KeptKeyValues::aTimeOrDateKeyKeepsTheValuesTheRunWrites()
{
    QFETCH(QString, type);
    QFETCH(QString, increment);
    QFETCH(long, first);
    QFETCH(long, last);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long key = f.addColumn(f.table(), u"KEY"_s, type);
    // Quantity is the number of counters from first to last.
    const long rule = f.addTableRule(f.table(), first, last, last - first + 1);
    f.setColumnRule(rule, key, u"Date Time Increment"_s, increment);
    const ColumnRule made = runRule(rule, key);

    // The distinct values and overflow counter as the run's functions produce them.
    const auto [written, overflow] = timesWritten(made, first, last);
    const std::optional<long> told = keptTimeValues::fFirstOverflow(made, first, last);
    // No overflow from the check (nullopt) is compared as 0, the replay's "none".
    QCOMPARE(told.value_or(0), overflow);
    // Only when the run would not overflow is there a full set of written values to set the kept
    // count against.
    if (overflow == 0) {
        const std::optional<qint64> kept = keptValues::fKeptValues(f.run(), made, first, last);
        QVERIFY(kept.has_value());
        QCOMPARE(*kept, written);
    }
}

void tst_KeptKeyValues::aListKeyKeepsTheValuesTheRunWrites_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QVariantMap>("source"); // fields of the [Value Source] row beside the editor's defaults
    QTest::addColumn<long>("rows");

    // L loops back to the start of the list at its end; S stops it, as the data rows' names say.
    const QVariantMap loop{{u"If End of File"_s, u"L"_s}};
    const QVariantMap stop{{u"If End of File"_s, u"S"_s}};
    const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
    // Cut to three characters, abc1 and abc2 both become "abc".
    QTest::newRow("values the column cuts") << u"Character"_s << 3 << QStringList{u"abc1"_s, u"abc2"_s} << loop << 2L;
    QTest::newRow("values the column cuts, stopping")
        << u"Character"_s << 3 << QStringList{u"abc1"_s, u"abc2"_s, u"xyz"_s} << stop << 3L;
    QTest::newRow("values the column holds whole")
        << u"Character"_s << 4 << QStringList{u"abc1"_s, u"abc2"_s} << loop << 2L;
    QTest::newRow("a list shorter than the rows, looping") << u"Character"_s << 5 << abc << loop << 5L;
    QTest::newRow("a list as long as the rows, looping") << u"Character"_s << 5 << abc << loop << 3L;
    QTest::newRow("a list shorter than the rows, stopping") << u"Character"_s << 5 << abc << stop << 5L;
    QTest::newRow("a list shorter than the rows, holding its last value")
        << u"Character"_s << 5 << abc << QVariantMap{{u"If End of File"_s, u"H"_s}} << 5L;
    QTest::newRow("a list that holds a value twice")
        << u"Character"_s << 5 << QStringList{u"A"_s, u"B"_s, u"A"_s} << stop << 3L;
    QTest::newRow("a list that holds a value in two cases")
        << u"Character"_s << 5 << QStringList{u"a"_s, u"A"_s} << loop << 2L;
    // "7" and "07" are one number, so the key repeats by value though the texts differ.
    QTest::newRow("a number list that holds one number twice")
        << u"Long Integer"_s << 0 << QStringList{u"7"_s, u"07"_s, u"8"_s} << loop << 3L;
    QTest::newRow("a number list that holds one number with a fraction")
        << u"Double"_s << 0 << QStringList{u"7"_s, u"7.0"_s, u"8"_s} << loop << 3L;
    // Held for two rows over 6 rows: each of A, B and C is written twice.
    QTest::newRow("each value held for two rows")
        << u"Character"_s << 5 << abc << QVariantMap{{u"If End of File"_s, u"L"_s}, {u"File Read Hold Frequency"_s, 2}}
        << 6L;
    QTest::newRow("every second value") << u"Character"_s << 5 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}
                                        << QVariantMap{{u"If End of File"_s, u"L"_s}, {u"File Read Interval"_s, 2}}
                                        << 6L;
    QTest::newRow("rows 2 to 3 of the list")
        << u"Character"_s << 5 << abc
        << QVariantMap{{u"If End of File"_s, u"L"_s}, {u"Start from Row"_s, 2}, {u"End at Row"_s, 3}} << 4L;
    QStringList hundred;
    for (int i = 1; i <= 100; ++i) {
        hundred << u"V"_s + QString::number(i);
    }
    QTest::newRow("a list of 100, looping over 2500 rows") << u"Character"_s << 10 << hundred << loop << 2500L;
    // Cut to two characters, V1 and V10 to V19 all become "V1", so the key repeats.
    QTest::newRow("a list of 100 into Character 2, 100 rows") << u"Character"_s << 2 << hundred << stop << 100L;
}

void tst_KeptKeyValues::aListKeyKeepsTheValuesTheRunWrites()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QStringList, list);
    QFETCH(QVariantMap, source);
    QFETCH(long, rows);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // For a Character column the size goes into the fourth argument of addColumn, for any other
    // type into the fifth.
    const bool text = type == u"Character"_s;
    const long key = f.addColumn(f.table(), u"CODE"_s, type, text ? size : 0, text ? 0 : size);
    const long rule = f.addTableRule(f.table(), 1, rows, rows);
    f.addCategory(1, list);
    source.insert(u"FK CAT Id"_s, 1);
    f.addValueSource(rule, f.table(), key, u"V"_s, source);
    // Set to B for every case, including those where values are too long for the column.
    f.setColumnRule(rule, key, u"Generated Value Too Large"_s, u"B"_s);
    const ColumnRule made = runRule(rule, key);
    // Prepares the fixture's run for this rule; fKeptValues reads from f.run().
    f.startRule(rule, key, u"CODE"_s, type);

    // For a target that keeps "a" and "A" apart, and for one that holds them as one key.
    for (const bool ignoreCase : {false, true}) {
        // The replay is collation-free; ignoreCase only changes how asKey folds its texts.
        const qint64 written = listKeysWritten(made, rule, f.table(), rows, ignoreCase);
        // The run is given case-folded collations for the target that ignores case, and default
        // collations otherwise.
        f.run().collations = ignoreCase ? caseFolded() : textCollation::TargetCollations();
        const std::optional<qint64> kept = keptValues::fKeptValues(f.run(), made, 1, rows);
        QVERIFY(kept.has_value());
        QCOMPARE(*kept, written);
    }
}

// "two" is no number: the check gives no count and no message, so the run itself will stop on that
// row.
void tst_KeptKeyValues::aListValueTheRunWouldRefuseIsLeftToTheRun()
{
    // The run stops at the word with its own message, naming the row; the count shows nothing.
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long key = f.addColumn(f.table(), u"CODE"_s, u"Long Integer"_s);
    const long rule = f.addTableRule(f.table(), 1, 3, 3);
    f.addCategory(1, {u"1"_s, u"two"_s, u"3"_s});
    f.addValueSource(rule, f.table(), key, u"V"_s, {{u"FK CAT Id"_s, 1}});
    const ColumnRule made = runRule(rule, key);
    f.startRule(rule, key, u"CODE"_s, u"Long Integer"_s);

    // A missing count is not zero: it means the check made no judgement.
    QVERIFY(!keptValues::fKeptValues(f.run(), made, 1, 3).has_value());
    QCOMPARE(f.ui().messages.size(), 0);
}

void tst_KeptKeyValues::aListKeyThatRepeatsIsRefusedBeforeTheRun_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("atTheEnd");
    QTest::addColumn<QString>("order");
    QTest::addColumn<long>("rows");
    QTest::addColumn<QString>("message"); // empty: every row written has a key of its own
    QTest::addColumn<QString>("format");

    // The key already takes its values from a list: the advice is to edit the list, naming it.
    const QString advice = u"\r\rEdit the value list \"Category 1\" so that it gives every row a different value, or "
                           "edit the scenario and make fewer rows (a lower End Range for the rule)."_s;
    const QString repeats = u": the key would repeat."_s + advice;
    const QString delimited = u"Text File - Delimited"_s;
    QTest::newRow("values the column cuts")
        << QStringList{u"abc1"_s, u"abc2"_s} << u"L"_s << u"S"_s << 2L
        << u"The rule for table ITEM makes 2 rows, but its key CODE keeps only 1 different value in its column CODE "
           "(Character 3): the value list \"Category 1\" gives it the value \"abc\" more than once, and the key "
           "would repeat."_s +
               advice
        << delimited;
    QTest::newRow("a list that holds a value twice")
        << QStringList{u"A"_s, u"B"_s, u"A"_s, u"C"_s} << u"S"_s << u"S"_s << 4L
        << u"The rule for table ITEM makes 4 rows, but its key CODE keeps only 3 different values in its column CODE "
           "(Character 3): the value list \"Category 1\" gives it the value \"A\" more than once, and the key "
           "would repeat."_s +
               advice
        << delimited;
    QTest::newRow("a list that holds a value twice, drawn at random")
        << QStringList{u"A"_s, u"B"_s, u"B"_s} << u"L"_s << u"R"_s << 3L
        << u"The rule for table ITEM makes 3 rows, but its key CODE keeps only 2 different values in its column CODE "
           "(Character 3): the value list \"Category 1\" gives it the value \"B\" more than once, and the key "
           "would repeat."_s +
               advice
        << delimited;
    // With no value named as repeated, the message ends with the shorter "the key would repeat"
    // text plus the advice.
    QTest::newRow("a list shorter than the rows, looping")
        << QStringList{u"A"_s, u"B"_s, u"C"_s} << u"L"_s << u"S"_s << 5L
        << u"The rule for table ITEM makes 5 rows, but its key CODE keeps only 3 different values in its column CODE "
           "(Character 3)"_s +
               repeats
        << delimited;
    QTest::newRow("a list shorter than the rows, drawn at random")
        << QStringList{u"A"_s, u"B"_s, u"C"_s} << u"L"_s << u"R"_s << 5L
        << u"The rule for table ITEM makes 5 rows, but its key CODE keeps only 3 different values in its column CODE "
           "(Character 3)"_s +
               repeats
        << delimited;
    // Three values over three rows, looping: each row has a key of its own, so no message.
    QTest::newRow("a list as long as the rows")
        << QStringList{u"A"_s, u"B"_s, u"C"_s} << u"L"_s << u"S"_s << 3L << QString() << delimited;
    // Values the column keeps apart that the target holds as one key: the earlier is named too,
    // and the column's width, which is not what makes them one, is not.
    QTest::newRow("values apart by case, into a target that ignores it")
        << QStringList{u"a"_s, u"b"_s, u"A"_s} << u"S"_s << u"S"_s << 3L
        << u"The rule for table ITEM makes 3 rows, but its key CODE keeps only 2 different values: the value list "
           "\"Category 1\" gives it \"a\" and \"A\", which the target holds as one key (they differ only in case under "
           "the target's collation, as MS/SQL Server usually compares texts: a script's target is not asked), and the "
           "key would repeat."_s +
               advice
        << u"MS/SQL Server"_s;
    QTest::newRow("values apart by case, into a file that keeps them apart")
        << QStringList{u"a"_s, u"b"_s, u"A"_s} << u"S"_s << u"S"_s << 3L << QString() << delimited;
}

void tst_KeptKeyValues::aListKeyThatRepeatsIsRefusedBeforeTheRun()
{
    QFETCH(QStringList, list);
    QFETCH(QString, atTheEnd);
    QFETCH(QString, order);
    QFETCH(long, rows);
    QFETCH(QString, message);
    QFETCH(QString, format);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    listKey(f, list, atTheEnd, order, rows);
    // The target file is filled first, so a refused run can be shown to leave it as it was.
    const QString path = QDir(f.folder()).filePath(u"rows.txt"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier rows\n");
    earlier.close();

    QString written;
    // Runs the scenario to rows.txt in the given format; written holds the file's text afterwards.
    const bool generated = f.runToFile(format, u"rows.txt"_s, &written);
    if (message.isEmpty()) {
        QVERIFY2(generated, qPrintable(f.ui().messages.value(0).text));
        // On success, the count of lines that are a single letter A to C in either case must equal
        // the rows; this leaves out the file's comment lines and the earlier line.
        QCOMPARE(written.split(u'\n', Qt::SkipEmptyParts)
                     .filter(QRegularExpression(u"^[A-C]$"_s, QRegularExpression::CaseInsensitiveOption))
                     .size(),
                 rows);
    } else {
        QVERIFY(!generated);
        QCOMPARE(f.ui().messages.value(0).text, message);
        // Refused before the run: the file still holds only the earlier line.
        QCOMPARE(written, u"the earlier rows\n"_s);
    }
}

void tst_KeptKeyValues::aListKeyIsWatchedOnlyWhereItsCountIsABound_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("atTheEnd");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("watched");

    // Read in turn, the count is what the run writes: the run has nothing left to watch.
    QTest::newRow("different values in turn") << QStringList{u"A"_s, u"B"_s, u"C"_s} << u"S"_s << u"S"_s << false;
    // Four values in turn over three rows: only A, B and C are written, all apart.
    QTest::newRow("a longer list in turn, looping")
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << u"L"_s << u"S"_s << false;
    // Drawn at random a row may draw a value an earlier row drew: the count is only a bound.
    QTest::newRow("different values drawn at random")
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s} << u"L"_s << u"R"_s << true;
}

void tst_KeptKeyValues::aListKeyIsWatchedOnlyWhereItsCountIsABound()
{
    QFETCH(QStringList, list);
    QFETCH(QString, atTheEnd);
    QFETCH(QString, order);
    QFETCH(bool, watched);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // Three rows in each case.
    const auto [rule, key] = listKey(f, list, atTheEnd, order, 3);

    keys::WatchedKeys watching;
    modKestrova::OpenRepository();
    // The narrowing refuses nothing for these lists and fills watching with the keys the run must
    // still check as it writes.
    QVERIFY(keys::fNarrowKeys(*modKestrova::gRepository, 1, 1, formatTarget(), 0, &watching).empty());
    // Only the list drawn at random is watched; read in turn the count is exact.
    QCOMPARE(watching.watches(rule, {key}), watched);
}

void tst_KeptKeyValues::aListWithRepeatsIsCountedAsTheFileWritten_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("atTheEnd");

    // Looping over 6 rows writes every value once: 5 distinct ("c" and "C" apart), A first
    // repeated.
    QTest::newRow("a short list, looping") << QStringList{u"A"_s, u"B"_s, u"A"_s, u"c"_s, u"C"_s, u"B"_s} << u"L"_s;
    // Longer than a run holds in memory: read from its scratch file, its keys kept on disk.
    QStringList longList;
    for (int i = 0; i < 70000; ++i) {
        // i below 50000 gives V0 to V49999; i from 50000 to 69999 gives 69999 - i, so V19999 down
        // to V0 again. That makes 50000 distinct values, and V19999 is the first repeat.
        longList << u"V"_s + QString::number(i < 50000 ? i : 69999 - i);
    }
    QTest::newRow("70000 values, 20000 of them again") << longList << u"S"_s;
}

void tst_KeptKeyValues::aListWithRepeatsIsCountedAsTheFileWritten()
{
    QFETCH(QStringList, list);
    QFETCH(QString, atTheEnd);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // One row per list value, so the file holds the whole list once.
    const long rows = long(list.size());
    // Not a key: the run writes every row, repeats and all.
    const long key = f.addColumn(f.table(), u"CODE"_s, u"Character"_s, 10);
    const long rule = f.addTableRule(f.table(), 1, rows, rows);
    modKestrova::OpenValuesDatabase();
    {
        // The category is written in one transaction on the values database, committed before the
        // run reads it.
        db::Transaction listed(*modKestrova::gValuesDB);
        f.addCategory(1, list);
        listed.commit();
    }
    f.addValueSource(rule, f.table(), key, u"V"_s, {{u"FK CAT Id"_s, 1}, {u"If End of File"_s, atTheEnd}});
    QString written;
    QVERIFY2(f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &written),
             qPrintable(f.ui().messages.value(0).text));
    // The rows, without the file's comment lines.
    const QStringList lines = written.split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(u"^(?!-- )"_s));
    QCOMPARE(lines.size(), rows);
    QSet<QString> seen;
    QString firstRepeated;
    // The first line already seen, in file order, is the repeat the check should name.
    for (const QString &line : lines) {
        if (seen.contains(line) && firstRepeated.isEmpty()) {
            firstRepeated = line;
        }
        seen.insert(line);
    }

    // The rule is read after the run, from the same repository rows the run used.
    const ColumnRule made = runRule(rule, key);
    f.startRule(rule, key, u"CODE"_s, u"Character"_s);
    f.run().collations = {}; // a text file keeps "c" and "C" apart
    keys::ListRepeat repeat;
    // Besides the count, repeat is filled with the list's name and the first value it gives twice.
    const std::optional<qint64> kept = keptValues::fKeptValues(f.run(), made, 1, rows, &repeat);
    QVERIFY(kept.has_value());
    QCOMPARE(*kept, qint64(seen.size()));
    QCOMPARE(repeat.list, u"Category 1"_s);
    QCOMPARE(repeat.value, firstRepeated);
}

void tst_KeptKeyValues::aScratchFileAStoppedRunLeftGoesWithTheNextRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The run folder is a global; it is pointed at the temporary folder and put back before the
    // check below.
    const QString saved = modKestrova::gTSODirectory;
    modKestrova::gTSODirectory = folder.path();
    const QDir dir(folder.path());
    // What a killed run left beside the list's file, and a file of the user's of a like name.
    for (const QString &name : {u"TestData.list.making-k1lled"_s, u"TestData.list.mine"_s}) {
        // Both files are created empty; only their names matter.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        // Opening a scratch database named "list" removes the leftover of a killed run. The user's
        // file, whose name differs only in its last part, must stay.
        scratch::ScratchDatabase list(u"list"_s);
        list.db().execute(u"create table [T] ([V] text)"_s);
        QVERIFY(!dir.exists(u"TestData.list.making-k1lled"_s));
    }
    modKestrova::gTSODirectory = saved;
    // After the scratch database is gone only the user's file remains, so the scratch database's
    // own file is removed as well.
    QCOMPARE(dir.entryList(QDir::Files), QStringList{u"TestData.list.mine"_s});
}

void tst_KeptKeyValues::aLongListIsWrittenInTheDatabasesOrder()
{
    // Longer than a run holds in memory, with many values of one sort order, stored out of order;
    // a key, so that the count before the run reads the list as well.
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // More values than a run holds in memory, so the list is read from its scratch file.
    constexpr long Rows = 70000;
    const long column = f.addColumn(f.table(), u"CODE"_s, u"Character"_s, 10);
    f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(f.table()), qlonglong(column)});
    const long rule = f.addTableRule(f.table(), 1, Rows, Rows);
    modKestrova::OpenValuesDatabase();
    db::Database &values = *modKestrova::gValuesDB;
    {
        db::Transaction listed(values);
        values.execute(u"insert into [Category] ([Id], [Name], [Data Type], [Type]) values (1, 'Codes', 'C', 'T')"_s);
        for (long i = 0; i < Rows; ++i) {
            // 7919 shares no factor with 70000, so the Ids are a shuffled 1 to 70000 and no Id
            // repeats. Sort Order i % 7 gives seven groups of 10000 values each.
            values.execute(u"insert into [Value] ([Id], [Value], [Sort Order], [FK CAT Id]) values (?, ?, ?, 1)"_s,
                           {qlonglong((i * 7919) % Rows + 1), QString(u"V"_s + QString::number(i)), qlonglong(i % 7)});
        }
        listed.commit();
    }
    f.addValueSource(rule, f.table(), column, u"V"_s, {{u"FK CAT Id"_s, 1}, {u"If End of File"_s, u"S"_s}});
    // The expected order is the database's answer to ordering by Sort Order alone, ties included.
    const auto ordered = [] {
        QStringList list;
        modKestrova::OpenValuesDatabase(); // a run closes it
        const db::Recordset rs = modKestrova::gValuesDB->openRecordset(
            u"select [Value] from [Value] where [FK CAT Id] = ? order by [Sort Order] asc"_s, {QVariant(1)});
        for (db::Recordset r = rs; !r.eof(); r.moveNext()) {
            list << r.value(0).toString();
        }
        return list;
    };

    // The list edited between two runs: the second writes it as it now stands.
    for (const QString &edit : {QString(), u"update [Value] set [Value] = 'W' || substr([Value], 2)"_s}) {
        if (!edit.isEmpty()) {
            modKestrova::OpenValuesDatabase();
            modKestrova::gValuesDB->execute(edit);
        }
        QString written;
        QVERIFY2(f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &written),
                 qPrintable(f.ui().messages.value(0).text));
        // The file's rows, without comment lines, must equal the list exactly, in count and in
        // order.
        QCOMPARE(written.split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(u"^(?!-- )"_s)), ordered());
    }
}

QTEST_MAIN(tst_KeptKeyValues)
#include "tst_keptkeyvalues.moc"
