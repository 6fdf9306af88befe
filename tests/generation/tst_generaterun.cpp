/*
 * Drives whole generation runs and checks what they leave behind. Each test builds a fresh
 * GenerationFixture scenario of tables, columns, table rules, column rules and options. It then
 * either calls runToFile to write a script or delimited file into the fixture's folder, or sets
 * the modKestrova target globals and calls TestDataGenerateAll with a HeadlessRunWindow whose
 * textFile is false, so rows go to an embedded database. Results are judged by golden files, by
 * the messages the fixture's ui collected, by the window's counters and run errors, and by the
 * files on disk afterwards.
 */
#include "GenerationFixture.h"
#include "Golden.h"
#include "NotAFile.h"
#include "ReadOnlyFolder.h"

#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace kestrova;
using namespace kestrova::test;
using namespace kestrova::modGenerateData;
using namespace Qt::StringLiterals;

namespace
{

//! A file the user made before the run, which a run that does not finish leaves as it was.
bool writeEarlierFile(const QString &path, const QByteArray &text)
{
    // Opening WriteOnly truncates any file already at the path. The result is true only when the
    // open succeeds and write reports every byte, so a short write fails the caller's QVERIFY
    // instead of leaving a partial earlier file to be compared later.
    QFile earlier(path);
    return earlier.open(QIODevice::WriteOnly) && earlier.write(text) == text.size();
}

// Splits output text into lines, dropping only the one empty element a final newline leaves:
// "a\n\nb\n" gives {"a", "", "b"}, and an empty text gives an empty list. Carriage returns are not
// removed and inner blank lines stay, so the tests see blank lines the run writes.
QStringList lines(const QString &text)
{
    QStringList result = text.split(u'\n');
    if (!result.isEmpty() && result.last().isEmpty()) {
        result.removeLast();
    }
    return result;
}

} // namespace

// Qt Test runs each private slot as a test function; a slot whose name ends in _data fills the
// rows that its namesake reads with QFETCH, and the namesake runs once per row.
class tst_GenerateRun : public QObject
{
    Q_OBJECT

private slots:
    void theFourteenLineStatementExample_data();
    void theFourteenLineStatementExample();
    void theExampleRowInADelimitedFile();
    void everyDataTypeInEveryFormat_data();
    void everyDataTypeInEveryFormat();
    void commitPointTwoOverFiveRows();
    void commitLines_data();
    void commitLines();
    void delimitedQuotingOptions();
    void rowsComeInWholeRangeCycles_data();
    void rowsComeInWholeRangeCycles();
    void aScenarioWithoutTablesSaysSo();
    void aRuleWithEveryColumnExcluded();
    void aColumnTheServerComputesIsNeverSent_data();
    void aColumnTheServerComputesIsNeverSent();
    void ownerHandling_data();
    void ownerHandling();
    void definitionsFromExportFilesGetNoHeader();
    void theSqlHeaderFileIsCopied();
    void aSqlHeaderFileThatIsNoFileIsRefusedAtOnce_data();
    void aSqlHeaderFileThatIsNoFileIsRefusedAtOnce();
    void theSqlHeaderFileIsReadInItsEncoding_data();
    void theSqlHeaderFileIsReadInItsEncoding();
    void anOutputFileThatCannotBeCreated_data();
    void anOutputFileThatCannotBeCreated();
    void theOutputFileIsUtf8_data();
    void theOutputFileIsUtf8();
    void anUnknownFormatStopsBeforeTheRun();
    void aRangeEndingBeforeItsStartIsRefused();
    void aKeyThatWouldRepeatIsRefusedBeforeTheRun_data();
    void aKeyThatWouldRepeatIsRefusedBeforeTheRun();
    void aKeyColumnThatTakesOnlyAConstantIsAdvisedWhatTheRuleEditorAllows_data();
    void aKeyColumnThatTakesOnlyAConstantIsAdvisedWhatTheRuleEditorAllows();
    void theRulesOfOneTableMakeOneSetOfKeys_data();
    void theRulesOfOneTableMakeOneSetOfKeys();
    void aKeyItsColumnCannotHoldIsRefusedBeforeTheRun_data();
    void aKeyItsColumnCannotHoldIsRefusedBeforeTheRun();
    void aRunThatStopsKeepsTheEarlierFile_data();
    void aRunThatStopsKeepsTheEarlierFile();
    void hostileValuesRoundTripThroughAJetScript();
    void databaseOutputIntoAnEmbeddedTarget();
    void anEmbeddedTargetTakesTheRowsOfATableWithAnOwner_data();
    void anEmbeddedTargetTakesTheRowsOfATableWithAnOwner();
    void aTargetErrorShowsTheQuestionBoxWithTheStatementSent_data();
    void aTargetErrorShowsTheQuestionBoxWithTheStatementSent();
};

// Each row names a golden file under generation/ that the test compares against; the short
// lower-case owner and table row checks Jet's single pair of brackets beside the upper-case
// example.
void tst_GenerateRun::theFourteenLineStatementExample_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Oracle") << u"Oracle"_s << u"SALES"_s << u"CUSTOMER"_s << u"example-oracle.sql"_s;
    // Jet names the owner and the table inside one pair of brackets.
    QTest::newRow("Jet") << u"Jet"_s << u"SALES"_s << u"CUSTOMER"_s << u"example-jet.sql"_s;
    QTest::newRow("Jet, schema s") << u"Jet"_s << u"s"_s << u"t"_s << u"example-jet-s.sql"_s;
}

void tst_GenerateRun::theFourteenLineStatementExample()
{
    QFETCH(QString, format);
    QFETCH(QString, owner);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    // isValid is checked first, so a fixture that failed to set up stops the test before any table
    // is added.
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long customer = f.addTable(table, owner);
    f.addColumn(customer, u"ID"_s, u"Integer"_s);
    const long name = f.addColumn(customer, u"NAME"_s, u"Character"_s, 20);
    f.addColumn(customer, u"BORN"_s, u"Date"_s);
    const long note = f.addColumn(customer, u"NOTE"_s, u"Character"_s, 50);
    // The rule arguments are start range, end range and quantity: start 1, end 0 and quantity 1
    // give one row numbered 1, so the statement carries ID 1. NAME is forced to the constant Smith
    // and NOTE gets data type code N, which the delimited example shows as an empty field.
    const long rule = f.addTableRule(customer, 1, 0, 1);
    f.setColumnRule(rule, name, u"Constant Value"_s, u"Smith"_s);
    f.setColumnRule(rule, note, u"Code Generate Data Type"_s, u"N"_s);
    // A Commit Point of 0 writes no COMMIT lines (the "0 means none" row of commitLines), so no
    // COMMIT line enters the line count below.
    f.setOption(u"Commit Point"_s, 0);

    QString text;
    // runToFile writes the named file in the fixture's folder and hands back its text; its result
    // is false when the run is refused or stops.
    QVERIFY(f.runToFile(format, u"example.sql"_s, &text));
    compareWithGolden(GenerationFixture::withoutRunDate(text), u"generation/"_s + expected);
    // Two lines come before the statement, as the other tests show by skipping them with mid(2);
    // the four-column statement takes the remaining fourteen, and both formats are held to that
    // same count.
    QCOMPARE(lines(text).size(), 2 + 14);
}

// The delimited twin of the statement example: same table, columns and rule, without the Commit
// Point option.
void tst_GenerateRun::theExampleRowInADelimitedFile()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"CUSTOMER"_s, u"SALES"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    f.addColumn(table, u"BORN"_s, u"Date"_s);
    const long note = f.addColumn(table, u"NOTE"_s, u"Character"_s, 50);
    const long rule = f.addTableRule(table, 1, 0, 1);
    f.setColumnRule(rule, name, u"Constant Value"_s, u"Smith"_s);
    f.setColumnRule(rule, note, u"Code Generate Data Type"_s, u"N"_s);

    QString text;
    QVERIFY(f.runToFile(u"Text File - Delimited"_s, u"example.txt"_s, &text));
    compareWithGolden(GenerationFixture::withoutRunDate(text), u"generation/example-delimited.txt"_s);
    // The last line is the one row: ID 1 from the rule's start, the constant Smith, BORN's
    // generated date, and nothing after the final comma because NOTE is null.
    QCOMPARE(lines(text).last(), u"1,Smith,2000-01-02,"_s);
}

void tst_GenerateRun::everyDataTypeInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // The first string of each row is the format name handed to runToFile, and the second the
    // golden file that holds that format's expected output; a format name the run does not know is
    // refused, as anUnknownFormatStopsBeforeTheRun shows.
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"alltypes-db2.sql"_s;
    QTest::newRow("Jet") << u"Jet"_s << u"alltypes-jet.sql"_s;
    QTest::newRow("NonStop") << u"NonStop SQL"_s << u"alltypes-nonstop.sql"_s;
    QTest::newRow("NonStop define") << u"NonStop SQL (with define)"_s << u"alltypes-nonstop-define.sql"_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"alltypes-mssql.sql"_s;
    QTest::newRow("Oracle") << u"Oracle"_s << u"alltypes-oracle.sql"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"alltypes-sybase.sql"_s;
    QTest::newRow("delimited") << u"Text File - Delimited"_s << u"alltypes-delimited.txt"_s;
}

void tst_GenerateRun::everyDataTypeInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // One column of each data type name used in these tests, so each golden file records how its
    // format writes every one of them.
    const long table = f.addTable(u"ALLTYPES"_s, u"SALES"_s);
    const long text = f.addColumn(table, u"C_CHAR"_s, u"Character"_s, 30);
    f.addColumn(table, u"C_TINY"_s, u"Tiny Integer"_s);
    f.addColumn(table, u"C_INT"_s, u"Integer"_s);
    f.addColumn(table, u"C_LONG"_s, u"Long Integer"_s);
    f.addColumn(table, u"C_BIG"_s, u"Big Integer"_s);
    f.addColumn(table, u"C_SINGLE"_s, u"Single"_s);
    f.addColumn(table, u"C_DOUBLE"_s, u"Double"_s);
    f.addColumn(table, u"C_CURRENCY"_s, u"Currency"_s);
    f.addColumn(table, u"C_VARIANT"_s, u"Variant"_s);
    const long flag = f.addColumn(table, u"C_BOOL"_s, u"Boolean"_s);
    f.addColumn(table, u"C_DATE"_s, u"Date"_s);
    f.addColumn(table, u"C_TIME"_s, u"Time"_s);
    f.addColumn(table, u"C_STAMP"_s, u"TimeStamp"_s);
    f.addColumn(table, u"C_BLOB"_s, u"Blob"_s, 100);
    const long empty = f.addColumn(table, u"C_NULL"_s, u"Character"_s, 10);
    // Start 7, end 0, quantity 1 give one row numbered 7. C_CHAR is the constant O'Brien, so each
    // format's handling of an apostrophe shows in its golden file; C_BOOL is the text True and
    // C_NULL is null.
    const long rule = f.addTableRule(table, 7, 0, 1);
    f.setColumnRule(rule, text, u"Constant Value"_s, u"O'Brien"_s);
    f.setColumnRule(rule, flag, u"Constant Value"_s, u"True"_s);
    f.setColumnRule(rule, empty, u"Code Generate Data Type"_s, u"N"_s);

    QString output;
    QVERIFY(f.runToFile(format, u"alltypes.out"_s, &output));
    compareWithGolden(GenerationFixture::withoutRunDate(output), u"generation/"_s + expected);
}

void tst_GenerateRun::commitPointTwoOverFiveRows()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    // Range 1-5 with quantity 5 makes five statements, grouped by the Commit Point of 2 set next;
    // the golden file holds where DB2 places its COMMIT lines.
    f.addTableRule(table, 1, 5, 5);
    f.setOption(u"Commit Point"_s, 2);

    QString text;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"commit.sql"_s, &text));
    compareWithGolden(GenerationFixture::withoutRunDate(text), u"generation/commit-db2.sql"_s);
}

void tst_GenerateRun::commitLines_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("commitPoint");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("commitAfter"); // statement numbers followed by a COMMIT group

    // With 3 over 7 the groups end at statements 3 and 6, and the short last group of one
    // statement gets a closing COMMIT; with 3 over 6 the last group is full, so no extra COMMIT
    // follows statement 6.
    QTest::newRow("3 over 7, closing commit") << u"Oracle"_s << 3 << 7 << QList<int>{3, 6, 7};
    QTest::newRow("3 over 6, none at the end") << u"Oracle"_s << 3 << 6 << QList<int>{3, 6};
    // A Commit Point of 1 puts a COMMIT after each of the three Sybase statements.
    QTest::newRow("1 after every statement") << u"Sybase"_s << 1 << 3 << QList<int>{1, 2, 3};
    QTest::newRow("0 means none") << u"Oracle"_s << 0 << 4 << QList<int>{};
    // Jet gets no COMMIT lines even with a nonzero Commit Point.
    QTest::newRow("Jet never") << u"Jet"_s << 2 << 4 << QList<int>{};
}

void tst_GenerateRun::commitLines()
{
    QFETCH(QString, format);
    QFETCH(int, commitPoint);
    QFETCH(int, rows);
    QFETCH(QList<int>, commitAfter);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    // Start 1 with end and quantity both equal to rows makes exactly that many rows, one statement
    // each.
    f.addTableRule(table, 1, rows, rows);
    f.setOption(u"Commit Point"_s, commitPoint);

    QString text;
    QVERIFY(f.runToFile(format, u"commit.sql"_s, &text));
    QList<int> found;
    int statements = 0;
    // A line starting with "insert into" opens one statement; a line that is exactly COMMIT
    // records how many statements came before it, so {3, 6, 7} means COMMITs after the third,
    // sixth and seventh. A COMMIT line carrying a terminator or other case would not match and
    // would show up as a missing entry.
    for (const QString &line : lines(text)) {
        if (line.startsWith(u"insert into"_s)) {
            ++statements;
        } else if (line == u"COMMIT"_s) {
            found << statements;
        }
    }
    // Compared first, so a wrong statement count is reported apart from wrongly placed COMMITs.
    QCOMPARE(statements, rows);
    QCOMPARE(found, commitAfter);
}

void tst_GenerateRun::delimitedQuotingOptions()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"QUOTES"_s);
    const QStringList types{u"Character"_s, u"Integer"_s, u"Boolean"_s, u"Date"_s, u"Time"_s, u"TimeStamp"_s};
    QList<long> plain;
    QList<long> ruleQuoted;
    QList<long> ruleUnquoted;
    // Three groups of six columns, D_0 to D_5, Q_0 to Q_5 and N_0 to N_5: D_ columns follow only
    // the global options, Q_ columns turn quoting on in the rule with a bar as their quote, and N_
    // columns turn quoting off in the rule.
    for (const QString &prefix : {u"D_"_s, u"Q_"_s, u"N_"_s}) {
        // The reference picks the list for the current prefix, so each inner loop appends its six
        // new column ids to the right group in type order.
        QList<long> &group = prefix == u"D_"_s ? plain : prefix == u"Q_"_s ? ruleQuoted : ruleUnquoted;
        for (int k = 0; k < types.size(); ++k) {
            group << f.addColumn(table, prefix + QString::number(k), types[k], 20);
        }
    }
    // Three extra columns: HOSTILE holds a semicolon and a double quote with quoting off, PICTURE
    // is a Blob holding an apostrophe, and NOTHING is null.
    const long hostile = f.addColumn(table, u"HOSTILE"_s, u"Character"_s, 20);
    const long blob = f.addColumn(table, u"PICTURE"_s, u"Blob"_s, 40);
    const long nothing = f.addColumn(table, u"NOTHING"_s, u"Character"_s, 20);
    // Range 1-2 with quantity 2, so the golden file holds two rows.
    const long rule = f.addTableRule(table, 1, 2, 2);
    const QString kinds = u"CIBDTS"_s;
    const QStringList quoteChars{u"\""_s, u"#"_s, u"~"_s, u"'"_s, u"'"_s, u"'"_s};
    // For each type k the option pair turns quoting on and sets its quote character; the rule then
    // overrides the same pair for Q_k and turns quoting off for N_k. The column-rule field names
    // carry no type letter, unlike the option names.
    for (int k = 0; k < 6; ++k) {
        f.setOption(u"Code "_s + kinds[k] + u" Output Textfile In Quotes"_s, u"Q"_s);
        f.setOption(u"Char "_s + kinds[k] + u" Output Textfile In Quotes"_s, quoteChars[k]);
        f.setColumnRule(rule, ruleQuoted[k], u"Code Output Textfile In Quotes"_s, u"Q"_s);
        f.setColumnRule(rule, ruleQuoted[k], u"Char Output Textfile In Quotes"_s, u"|"_s);
        f.setColumnRule(rule, ruleUnquoted[k], u"Code Output Textfile In Quotes"_s, u"N"_s);
    }
    // The constants put a quote character inside a value: a double quote in D_0 and a bar in Q_0,
    // each group's own quote. Index 2 is the Boolean column of each group, given yes, TRUE and no.
    f.setColumnRule(rule, plain[0], u"Constant Value"_s, u"say \"hi\""_s);
    f.setColumnRule(rule, ruleQuoted[0], u"Constant Value"_s, u"a|b"_s);
    f.setColumnRule(rule, ruleUnquoted[0], u"Constant Value"_s, u"abc"_s);
    f.setColumnRule(rule, plain[2], u"Constant Value"_s, u"yes"_s);
    f.setColumnRule(rule, ruleQuoted[2], u"Constant Value"_s, u"TRUE"_s);
    f.setColumnRule(rule, ruleUnquoted[2], u"Constant Value"_s, u"no"_s);
    f.setColumnRule(rule, hostile, u"Constant Value"_s, u"x;y\"z"_s);
    f.setColumnRule(rule, hostile, u"Code Output Textfile In Quotes"_s, u"N"_s);
    f.setColumnRule(rule, blob, u"Constant Value"_s, u"it's"_s);
    f.setColumnRule(rule, nothing, u"Code Generate Data Type"_s, u"N"_s);
    // A two-character delimiter; HOSTILE's value holds its semicolon, so the golden file shows how
    // an unquoted field holding part of the delimiter is written.
    f.setOption(u"Output File Delimiter"_s, u";,"_s);

    QString text;
    QVERIFY(f.runToFile(u"Text File - Delimited"_s, u"quotes.txt"_s, &text));
    compareWithGolden(GenerationFixture::withoutRunDate(text), u"generation/quoting-delimited.txt"_s);
}

void tst_GenerateRun::rowsComeInWholeRangeCycles_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QStringList>("ids");

    // Range 1-10 with quantity 15 yields IDs 1 to 10 twice, 20 rows: the quantity is rounded up to
    // whole passes over the range and not cut mid-cycle.
    QStringList twice;
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int id = 1; id <= 10; ++id) {
            twice << QString::number(id);
        }
    }
    QTest::newRow("range 1-10, quantity 15") << 1 << 10 << 15 << twice;
    // An end of 0 or below repeats the start number once per unit of quantity: start 4 with
    // quantity 3 gives three rows of 4. Quantity 0 gives no row.
    QTest::newRow("end 0") << 4 << 0 << 3 << QStringList{u"4"_s, u"4"_s, u"4"_s};
    QTest::newRow("end below 0") << 4 << -2 << 2 << QStringList{u"4"_s, u"4"_s};
    QTest::newRow("quantity 0") << 1 << 10 << 0 << QStringList{};
}

void tst_GenerateRun::rowsComeInWholeRangeCycles()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, quantity);
    QFETCH(QStringList, ids);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, start, end, quantity);

    QString text;
    // The window records what the run reports to it, such as the row total in qtyNumber and the
    // number of progress calls.
    HeadlessRunWindow window;
    QVERIFY(f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &text, &window));
    // mid(2) skips the two lines before the rows; each remaining line of this one-column delimited
    // file is one ID.
    QCOMPARE(lines(text).mid(2), ids);
    // The row total and the progress call count both equal the rows written: one progress call per
    // row.
    QCOMPARE(window.qtyNumber, long(ids.size()));
    QCOMPARE(window.progressCalls, long(ids.size()));
    // fRowsOfTableRule computes the same count from the rule's numbers alone, so checks made
    // before a run agree with what the run writes.
    QCOMPARE(fRowsOfTableRule(start, end, quantity), long(ids.size()));

    // The same scenario as a Sybase script must hold one insert per row; this second run
    // overwrites text.
    QVERIFY(f.runToFile(u"Sybase"_s, u"rows.sql"_s, &text));
    QCOMPARE(text.count(u"insert into"_s), ids.size());
}

void tst_GenerateRun::aScenarioWithoutTablesSaysSo()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long rule = f.addTableRule(table, 1, 0, 1);
    // With Flag Use Generated Data off, the scenario has no table left to generate, which the
    // message below reports.
    f.setTableRule(rule, u"Flag Use Generated Data"_s, false);

    // The user's earlier file is kept as it was: the run has nothing to write into it.
    const QString earlier = u"an earlier run's rows\n"_s;
    QFile file(QDir(f.folder()).filePath(u"none.sql"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier.toUtf8());
    file.close();
    QString text;
    // The run returns true while writing nothing: the earlier file's text comes back unchanged,
    // and the notice carries the Information icon, not the Exclamation icon of the stopped runs.
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"none.sql"_s, &text));
    QCOMPARE(f.ui().lastMessage().text,
             u"No tables were selected in this scenario for data generation!\r\rEdit the scenario and drag and drop "
             "the desired tables to the right hand tree to select them."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Information);
    QCOMPARE(text, earlier);
}

void tst_GenerateRun::aRuleWithEveryColumnExcluded()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long rule = f.addTableRule(table, 1, 3, 3);
    // Excluding the only column leaves rows with no field.
    f.setColumnRule(rule, id, u"Flag Exclude"_s, true);

    HeadlessRunWindow window;
    QString text;
    QVERIFY(f.runToFile(u"Text File - Delimited"_s, u"excluded.txt"_s, &text, &window));
    // The delimited file still gets one line per row, each empty, and the window's total stays 3;
    // the Oracle script of the same rows holds no insert at all.
    QCOMPARE(lines(text).mid(2), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(window.qtyNumber, 3L);

    QVERIFY(f.runToFile(u"Oracle"_s, u"excluded.sql"_s, &text));
    QVERIFY(!text.contains(u"insert"_s));
}

void tst_GenerateRun::aColumnTheServerComputesIsNeverSent_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected"); // the rows of the file past its header
    QTest::newRow("delimited file") << u"Text File - Delimited"_s << u"1\n2"_s;
    QTest::newRow("script") << u"Oracle"_s << u"insert into T\n(\nID\n)\nvalues (\n1\n)"_s;
}

void tst_GenerateRun::aColumnTheServerComputesIsNeverSent()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long total = f.addColumn(table, u"TOTAL"_s, u"Integer"_s);
    // Flag Generated is written straight into the [Column] table to mark TOTAL as computed by the
    // server.
    f.execute(u"update [Column] set [Flag Generated] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(table), qlonglong(total)});
    // Even a rule that includes it: the server refuses any value for it.
    const long rule = f.addTableRule(table, 1, 2, 2);
    // Clearing Flag Exclude includes TOTAL in the rule, so TOTAL is left out by its Flag Generated
    // mark and not by the rule.
    f.setColumnRule(rule, total, u"Flag Exclude"_s, false);

    QString text;
    // On a failed run the first ui message is printed as the failure text; messages.value(0) gives
    // an empty message when there is none.
    QVERIFY2(f.runToFile(format, u"computed.out"_s, &text), qPrintable(f.ui().messages.value(0).text));
    QVERIFY2(!text.contains(u"TOTAL"_s), qPrintable(text));
    // Only the start is compared: the lines past the two leading ones are joined with newlines, so
    // the script's first statement must list ID alone and carry the value 1.
    QVERIFY2(lines(text).mid(2).join(u'\n').startsWith(expected), qPrintable(text));
}

void tst_GenerateRun::ownerHandling_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("optionOwner");
    QTest::addColumn<QString>("tableOwner");
    QTest::addColumn<QString>("head");

    // Code Y writes the table's own owner, O the owner from the options, N none. With Y an option
    // owner of X is ignored and an empty table owner writes the bare name; with O an empty option
    // owner writes the bare name instead of the table's.
    QTest::newRow("own owner") << u"DB2 Universal Database"_s << u"Y"_s << QString() << u"SALES"_s
                               << u"insert into SALES.CUSTOMER"_s;
    QTest::newRow("own owner empty") << u"DB2 Universal Database"_s << u"Y"_s << u"X"_s << QString()
                                     << u"insert into CUSTOMER"_s;
    QTest::newRow("option owner") << u"Oracle"_s << u"O"_s << u"ADMIN"_s << u"SALES"_s
                                  << u"insert into ADMIN.CUSTOMER"_s;
    QTest::newRow("option owner empty") << u"Oracle"_s << u"O"_s << QString() << u"SALES"_s
                                        << u"insert into CUSTOMER"_s;
    QTest::newRow("no owner") << u"Sybase"_s << u"N"_s << u"ADMIN"_s << u"SALES"_s << u"insert into CUSTOMER"_s;
    // The define variant of NonStop writes an equals sign before the owner.
    QTest::newRow("define") << u"NonStop SQL (with define)"_s << u"Y"_s << QString() << u"SALES"_s
                            << u"insert into =SALES.CUSTOMER"_s;
    // Jet brackets the owner and the name together.
    QTest::newRow("Jet, own owner") << u"Jet"_s << u"Y"_s << QString() << u"SALES"_s
                                    << u"insert into [SALES.CUSTOMER]"_s;
    QTest::newRow("Jet, option owner") << u"Jet"_s << u"O"_s << u"ADMIN"_s << u"SALES"_s
                                       << u"insert into [ADMIN.CUSTOMER]"_s;
    QTest::newRow("Jet, no owner") << u"Jet"_s << u"N"_s << u"ADMIN"_s << u"SALES"_s << u"insert into [CUSTOMER]"_s;
}

void tst_GenerateRun::ownerHandling()
{
    QFETCH(QString, format);
    QFETCH(QString, code);
    QFETCH(QString, optionOwner);
    QFETCH(QString, tableOwner);
    QFETCH(QString, head);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"CUSTOMER"_s, tableOwner);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);
    // The owner code and option owner are globals the run reads; they are set here after the
    // fixture is built.
    modKestrova::gCodeDatabaseOwner = code;
    modKestrova::gDatabaseOwner = optionOwner;

    QString text;
    QVERIFY(f.runToFile(format, u"owner.sql"_s, &text));
    // Index 2 is the first line past the two leading ones: the insert line with its table name.
    QCOMPARE(lines(text).at(2), head);
}

void tst_GenerateRun::definitionsFromExportFilesGetNoHeader()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);
    f.setOption(u"SQL Header File"_s, QDir(f.folder()).filePath(u"missing.sql"_s));
    // With gDBSSource set as here, the output starts directly with the insert, without the two
    // leading lines or the SQL Header File's text, and the missing header file raises no message.
    modKestrova::gDBSSource = u"T"_s;

    QString text;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"t.sql"_s, &text));
    QCOMPARE(lines(text).first(), u"insert into T"_s);
    QVERIFY(f.ui().messages.isEmpty());
}

void tst_GenerateRun::theSqlHeaderFileIsCopied()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);
    const QString header = QDir(f.folder()).filePath(u"header.sql"_s);
    QFile file(header);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written with CRLF endings and an empty middle line; the comparison expects the three lines
    // without carriage returns, followed directly by the insert.
    file.write("SET SCHEMA SALES;\r\n\r\n-- data follows\r\n");
    file.close();
    f.setOption(u"SQL Header File"_s, header);

    QString text;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"h.sql"_s, &text));
    // mid(2, 4) takes the three header-file lines after the two leading lines plus the first
    // statement line, so nothing stands between the header text and the statement.
    QCOMPARE(lines(text).mid(2, 4),
             (QStringList{u"SET SCHEMA SALES;"_s, QString(), u"-- data follows"_s, u"insert into T"_s}));

    // A header file that cannot be opened is reported once; the script goes on.
    f.setOption(u"SQL Header File"_s, QDir(f.folder()).filePath(u"missing.sql"_s));
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"h.sql"_s, &text));
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text, u"Cannot open the SQL Header File: "_s +
                                            QDir(f.folder()).filePath(u"missing.sql"_s) +
                                            u"\r\rPlease check the settings in Options."_s);
    // The statement still starts at index 2: the refused header adds no line to the output.
    QCOMPARE(lines(text).at(2), u"insert into T"_s);
}

void tst_GenerateRun::aSqlHeaderFileThatIsNoFileIsRefusedAtOnce_data()
{
    // addNotAFileKinds supplies the "kind" column read below; each kind is what NotAFile puts at
    // the header path in place of a regular file, and the same word appears in the expected
    // message.
    test::addNotAFileKinds();
}

void tst_GenerateRun::aSqlHeaderFileThatIsNoFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);
    const QString header = QDir(f.folder()).filePath(u"header.sql"_s);
    // notAFile keeps the non-file at the header path for the whole test.
    const NotAFile notAFile(kind, header);
    QVERIFY(notAFile.isValid());
    f.setOption(u"SQL Header File"_s, header);

    QString text;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"h.sql"_s, &text));
    // A run that opened the path and waited on it fails here: the elapsed time must stay under a
    // second and notAFile must not be released.
    QVERIFY2(timer.elapsed() < 1000 && !notAFile.released(), "the run waited on the header file");
    QCOMPARE(f.ui().messages.size(), 1);
    // The message names the path twice, once after the general refusal and again quoted before the
    // kind.
    QCOMPARE(f.ui().lastMessage().text, u"Cannot open the SQL Header File: "_s + header + u"\r\r'"_s + header +
                                            u"' is a "_s + kind +
                                            u", not a file.\r\rPlease check the settings in Options."_s);
    QCOMPARE(lines(text).at(2), u"insert into T"_s);
}

void tst_GenerateRun::theSqlHeaderFileIsReadInItsEncoding_data()
{
    // addEncodedScriptTexts supplies three columns: the raw bytes written as the header, the lines
    // expected once they are decoded (empty when the file is refused), and the refusal text with
    // %1 for the path.
    test::addEncodedScriptTexts();
}

void tst_GenerateRun::theSqlHeaderFileIsReadInItsEncoding()
{
    QFETCH(QByteArray, content);
    // The fetched list shadows the file's lines() helper, so the call below reaches the helper
    // through the global scope as ::lines.
    QFETCH(QStringList, lines);
    QFETCH(QString, refusal);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);
    const QString header = QDir(f.folder()).filePath(u"header.sql"_s);
    QFile file(header);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    f.setOption(u"SQL Header File"_s, header);

    QString text;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"h.sql"_s, &text));
    // No NUL character may reach the output text, whatever the header's encoding.
    QVERIFY(!text.contains(QChar(u'\0')));
    // The expected header lines are followed by the statement line; for a refused header the
    // expected list is the statement alone, straight after the two leading lines.
    QCOMPARE(::lines(text).mid(2, lines.size() + 1), QStringList(lines) << u"insert into T"_s);
    // An empty expected list marks a refused header: exactly one message, built from the refusal
    // text with the path filled in.
    if (lines.isEmpty()) {
        QCOMPARE(f.ui().messages.size(), 1);
        QCOMPARE(f.ui().lastMessage().text, u"Cannot open the SQL Header File: "_s + header + u"\r\r"_s +
                                                refusal.arg(header) + u"\r\rPlease check the settings in Options."_s);
    } else {
        QVERIFY(f.ui().messages.isEmpty());
    }
}

void tst_GenerateRun::theOutputFileIsUtf8_data()
{
    // Each row is a list of lines written through OutputFile and read back as bytes. The last
    // row's first line holds 300,000 three-byte characters between two ASCII ones, so that single
    // line runs to 900,002 bytes.
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("plain") << QStringList{u"insert into T"_s, u"values ('a', 1)"_s};
    QTest::newRow("accent after plain text") << QStringList{u"values ('Zoë', 'naïve')"_s, u"1"_s};
    QTest::newRow("pair of surrogates first") << QStringList{u"\U0001F600 then plain"_s, u"\u4E2D\u6587,x"_s};
    QTest::newRow("empty lines") << QStringList{QString(), u"é"_s, QString()};
    // A line longer than the file's buffer, in three-byte characters.
    QTest::newRow("longer than the buffer") << QStringList{u"a"_s + QString(300000, QChar(0x20AC)) + u"b"_s, u"z"_s};
}

void tst_GenerateRun::theOutputFileIsUtf8()
{
    QFETCH(QStringList, lines);
    // The temporary folder and its file are removed when the test returns.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"out.sql"_s);
    {
        // OutputFile lives in its own scope, so it is closed and gone before the bytes are read
        // back.
        OutputFile out;
        out.open(path);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Even-indexed lines go out whole, odd ones in two parts split at half their UTF-16
            // length: "1" becomes "" and "1". The surrogate pair sits in an even-indexed line, so
            // no pair is split here.
            if (i % 2 == 0) {
                out.print(lines.at(i));
            } else {
                // A line printed in parts, split inside the text.
                const QStringView line = lines.at(i);
                out.print({line.left(line.size() / 2), line.mid(line.size() / 2)});
            }
        }
        out.close();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each line, written whole or in parts, must end with exactly one '\n' and the file must hold
    // just the UTF-8 bytes, so a byte order mark, a CRLF or a doubled newline between parts fails
    // the comparison.
    QCOMPARE(file.readAll(), (lines.join(u'\n') + u'\n').toUtf8());
}

void tst_GenerateRun::anOutputFileThatCannotBeCreated_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("error"); // %1: the file's path
    const QString readOnly = u"Error: 75 Path/File access error (%1: Permission denied)"_s;
    const QString folder = u"Error: 75 Path/File access error ('%1' is a folder, not a file.)"_s;
    // Every format goes through the one opening: each is tried, so that none finds a way of its own.
    for (const QString &format :
         {u"DB2 Universal Database"_s, u"Jet"_s, u"NonStop SQL"_s, u"NonStop SQL (with define)"_s, u"MS/SQL Server"_s,
          u"Oracle"_s, u"Sybase"_s, u"Text File - Delimited"_s}) {
        // One read-only-folder row per format, each named after its format through addRow.
        QTest::addRow("%s in a read-only folder", qPrintable(format)) << format << u"read-only folder"_s << readOnly;
    }
    // A folder standing at the output path is refused with the same folder message for a script
    // and a delimited file.
    QTest::newRow("script where a folder stands") << u"Oracle"_s << u"folder"_s << folder;
    QTest::newRow("delimited file where a folder stands") << u"Text File - Delimited"_s << u"folder"_s << folder;
    // Refused by its mode even where the run could write it anyway (root's).
    const QString readOnlyFile = u"Error: 75 Path/File access error (Existing file %1 is not writable)"_s;
    // The mode is read in octal from the last four characters of the place string.
    QTest::newRow("script over a file of mode 0444") << u"Oracle"_s << u"file of mode 0444"_s << readOnlyFile;
    QTest::newRow("delimited file over a file of mode 0400")
        << u"Text File - Delimited"_s << u"file of mode 0400"_s << readOnlyFile;
    // missing folder keeps the default path through folders that do not exist; under a file puts
    // the output below a regular file.
    QTest::newRow("script in a missing folder")
        << u"Oracle"_s << u"missing folder"_s << u"Error: 76 Path not found (%1: No such file or directory)"_s;
    QTest::newRow("script under a file") << u"Oracle"_s << u"under a file"_s
                                         << u"Error: 76 Path not found (%1: Not a directory)"_s;
}

void tst_GenerateRun::anOutputFileThatCannotBeCreated()
{
    QFETCH(QString, format);
    QFETCH(QString, place);
    QFETCH(QString, error);
    // The read-only folder is made only for that place; where isHere reports false the test
    // returns early and passes without checking anything.
    std::optional<test::ReadOnlyFolder> locked;
    if (place == u"read-only folder"_s) {
        locked.emplace();
        if (!locked->isHere()) {
            return;
        }
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);
    const QByteArray earlier = "the user's earlier file\n";
    // This default path runs through folders that do not exist, which is the missing-folder case;
    // the other places replace it below.
    QString path = QDir(f.folder()).filePath(u"no/such/folder/out.sql"_s);
    std::optional<NotAFile> folder;
    if (locked) {
        // put writes the earlier file into the locked folder's place before lock is called, so
        // afterwards the earlier file stands and the run cannot replace it.
        path = locked->put(u"out.sql"_s, earlier);
        QVERIFY(locked->lock());
    } else if (place == u"folder"_s) {
        path = QDir(f.folder()).filePath(u"out.sql"_s);
        folder.emplace(u"folder"_s, path);
        QVERIFY(folder->isValid());
    } else if (place == u"under a file"_s) {
        // A regular file named "file" makes "file/out.sql" a path below a file, refused with Not a
        // directory.
        QVERIFY(writeEarlierFile(QDir(f.folder()).filePath(u"file"_s), earlier));
        path = QDir(f.folder()).filePath(u"file/out.sql"_s);
    }
    QFile::Permissions permissions;
    if (place.startsWith(u"file of mode "_s)) {
        path = QDir(f.folder()).filePath(u"out.sql"_s);
        QVERIFY(writeEarlierFile(path, earlier));
        // place.right(4) gives "0444" or "0400", parsed in base 8 for chmod; the permissions read
        // back are kept to check that the failed run left them as they were.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(place.right(4).toUInt(nullptr, 8))), 0);
        permissions = QFile::permissions(path);
    }

    // No text pointer is passed: only the result and the state on disk are checked.
    QVERIFY(!f.runToFile(format, path));
    QCOMPARE(f.ui().messages.size(), 1);
    // One message with the Exclamation icon, made of the create-failure text and the row's error
    // with the path filled in; gRepository must be empty afterwards.
    QCOMPARE(f.ui().lastMessage().text,
             u"Error occurred trying to create the Output Text File.\r\r"_s + error.arg(path));
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    QVERIFY(!modKestrova::gRepository);
    // What was there before the run is as it was, and nothing was left beside it.
    if (locked) {
        QCOMPARE(GenerationFixture::readText(path).toUtf8(), earlier);
        QCOMPARE(QDir(locked->folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.sql"_s});
    } else if (folder) {
        QVERIFY(folder->isIntact());
    } else if (permissions) {
        QCOMPARE(GenerationFixture::readText(path).toUtf8(), earlier);
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(QDir(f.folder()).entryList({u"out.sql*"_s}, QDir::Files | QDir::Hidden), QStringList{u"out.sql"_s});
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
}

void tst_GenerateRun::anUnknownFormatStopsBeforeTheRun()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    f.addTableRule(table, 1, 0, 1);

    HeadlessRunWindow window;
    // The Informix format is refused before anything is written: no file stands at window.path.
    QVERIFY(!f.runToFile(u"Informix"_s, u"x.sql"_s, nullptr, &window));
    QCOMPARE(f.ui().lastMessage().text, u"Function 'TestDataGenerateAll' Informix not fully supported"_s);
    QVERIFY(!QFile::exists(window.path));

    // An unknown data access protocol cannot send anything: the run does not start.
    modKestrova::gDataAccess = u"X"_s;
    modKestrova::gTargetDBMS = u"Oracle"_s;
    // With textFile false, TestDataGenerateAll runs against a database and reads gDataAccess and
    // gTargetDBMS.
    window.textFile = false;
    QVERIFY(!TestDataGenerateAll(window));
    QCOMPARE(f.ui().lastMessage().text, u"Function 'TestDataGenerateAll' data access 'X' not fully supported"_s);

    // A delimited file is no statement a database can take.
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetDBMS = u"Text File - Delimited"_s;
    QVERIFY(!TestDataGenerateAll(window));
    // Only the start of this message is compared.
    QVERIFY(f.ui().lastMessage().text.startsWith(u"A delimited text file cannot be sent to the target database."_s));
}

void tst_GenerateRun::aRangeEndingBeforeItsStartIsRefused()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"ORDERS"_s);
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    // Start 5, end 3: an end below the start is refused, unlike an end of 0 or below 0, which
    // rowsComeInWholeRangeCycles takes as one row per unit of quantity.
    f.addTableRule(table, 5, 3, 1);

    HeadlessRunWindow window;
    QVERIFY(!f.runToFile(u"Oracle"_s, u"x.sql"_s, nullptr, &window));
    QCOMPARE(f.ui().lastMessage().text, u"The End Range of the rule for table ORDERS is below its Start Range.\r\r"
                                        "Edit the scenario and correct the range."_s);
    QVERIFY(!QFile::exists(window.path));
}

void tst_GenerateRun::aKeyThatWouldRepeatIsRefusedBeforeTheRun_data()
{
    // Table T (ID, CODE), range 1-10 and quantity 15: two cycles, 20 rows.
    QTest::addColumn<QStringList>("settings"); // column:field=value of the column rules, ID:key or ID:default
    QTest::addColumn<QString>("message");      // empty: the run writes its 20 rows

    // The tail shared by the messages that blame the table's range: 1-10 gives only 10 values for
    // the rule's 20 rows.
    const QString tableRange = u" takes its values from the range 1-10, which gives only 10 different values: the "
                               "key would repeat.\r\rEdit the scenario and widen the range."_s;
    QTest::newRow("no key") << QStringList{} << u""_s;
    // ID as identifier takes its values from the table range 1-10, so its 20 rows see only 10
    // values and the run is refused before writing.
    QTest::newRow("an identifier counted from the rows")
        << QStringList{u"ID:key"_s} << u"The rule for table T makes 20 rows, but its key ID"_s + tableRange;
    // Columns flagged unique are refused by name in the staging pass, before a row is written.
    QTest::newRow("a column flagged unique")
        << QStringList{u"CODE:Flag Column Unique=1"_s}
        << u"Cannot generate another unique value for \r\rTable: T\rColumn: CODE\r\rLast generated value: CODE1"_s;
    // Two columns flagged compound-unique together are refused as a set by the staging pass.
    QTest::newRow("two columns flagged unique together")
        << QStringList{u"ID:Flag Compound Column Unique=1"_s, u"CODE:Flag Compound Column Unique=1"_s}
        << u"Cannot generate another set of compound unique values for \r\rTable: T\r"_s;
    QTest::newRow("an identifier of two columns")
        << QStringList{u"ID:key"_s, u"CODE:key"_s}
        << u"The rule for table T makes 20 rows, but its key ID, CODE"_s + tableRange;
    // ID's own range 1-5 gives 5 values for 20 rows; the next row's 1-20 gives exactly 20, enough.
    QTest::newRow("a key with its own range, too narrow")
        << QStringList{u"ID:key"_s, u"ID:Start Range=1"_s, u"ID:End Range=5"_s}
        << u"The rule for table T makes 20 rows, but its key ID takes its values from the range 1-5, which gives only "
           "5 different values: the key would repeat.\r\rEdit the scenario and widen the range."_s;
    QTest::newRow("a key with its own range, wide enough")
        << QStringList{u"ID:key"_s, u"ID:Start Range=1"_s, u"ID:End Range=20"_s} << u""_s;
    // ID counts 1-10 twice, CODE its own range in turn: with a span of 2 each pair comes back after
    // ten rows, with a span of 3 after thirty.
    QTest::newRow("a key of two ranges that repeat together")
        << QStringList{u"ID:key"_s, u"CODE:key"_s, u"CODE:Start Range=1"_s, u"CODE:End Range=2"_s}
        << u"The rule for table T makes 20 rows, but its key ID, CODE can take only 10 different values: the key "
           "would repeat.\r\rEdit the scenario and widen the range."_s;
    QTest::newRow("a key of two ranges that do not")
        << QStringList{u"ID:key"_s, u"CODE:key"_s, u"CODE:Start Range=1"_s, u"CODE:End Range=3"_s} << u""_s;
    // A constant without the row's number is every row's key.
    QTest::newRow("a key from a constant")
        << QStringList{u"ID:key"_s, u"ID:Constant Value=7"_s}
        << u"The rule for table T makes 20 rows, but its key ID keeps only 1 different value in its column ID "
           "(Integer): the key would repeat.\r\rEdit the scenario and take the key's values from the row number or a "
           "value list in place of the constant 7, or make fewer rows (a lower End Range for the rule)."_s;
    // The constant 7 joined to the row number through Concat Value with Id, with ID's own range
    // 1-20, differs in every row, so the run goes through.
    QTest::newRow("a key from a constant with the number")
        << QStringList{u"ID:key"_s, u"ID:Constant Value=7"_s, u"ID:Concat Value with Id=B"_s, u"ID:Start Range=1"_s,
                       u"ID:End Range=20"_s}
        << u""_s;
    // Left out, the key takes the database's one default in every row; without a default, the file
    // has no field for it, and nothing repeats.
    QTest::newRow("a key left out to its default")
        << QStringList{u"ID:key"_s, u"ID:default"_s, u"ID:Flag Exclude=1"_s}
        << u"The rule for table T makes 20 rows, but it leaves its key's column ID out, so the database gives every "
           "row the same key: the key would repeat.\r\rIn the rule editor, make the column ID Included on its "
           "Properties tab and give it values of its own, or make one row (an End Range equal to the Start Range)."_s;
    QTest::newRow("a key left out without a default") << QStringList{u"ID:key"_s, u"ID:Flag Exclude=1"_s} << u""_s;
    // A null is not compared with other keys.
    QTest::newRow("a key that is null") << QStringList{u"ID:key"_s, u"ID:Code Generate Data Type=N"_s} << u""_s;
}

void tst_GenerateRun::aKeyThatWouldRepeatIsRefusedBeforeTheRun()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const QHash<QString, long> columns{{u"ID"_s, f.addColumn(table, u"ID"_s, u"Integer"_s)},
                                       {u"CODE"_s, f.addColumn(table, u"CODE"_s, u"Character"_s, 10)}};
    // Start 1, end 10 and quantity 15 give two whole cycles, 20 rows, whatever the settings.
    const long rule = f.addTableRule(table, 1, 10, 15);
    for (const QString &setting : settings) {
        // Each setting is column:change; the part before ':' picks ID or CODE, and the rest is
        // key, default, or field=value for the column rule. An unknown column name would look up
        // as id 0.
        const long column = columns.value(setting.section(u':', 0, 0));
        const QString change = setting.section(u':', 1);
        // key and default are flags of the column, not of the rule, so they are written straight
        // into [Column].
        if (change == u"key"_s) {
            f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                      {qlonglong(table), qlonglong(column)});
        } else if (change == u"default"_s) {
            f.execute(u"update [Column] set [Flag Has Default] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                      {qlonglong(table), qlonglong(column)});
        } else {
            f.setColumnRule(rule, column, change.section(u'=', 0, 0), change.section(u'=', 1));
        }
    }

    QString text;
    HeadlessRunWindow window;
    const bool generated = f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &text, &window);
    if (message.isEmpty()) {
        QVERIFY(generated);
        // Two leading lines plus the 20 rows.
        QCOMPARE(lines(text).size() - 2, 20);
    } else {
        QVERIFY(!generated);
        QCOMPARE(f.ui().lastMessage().text, message);
        // A refused run leaves no file at window.path.
        QVERIFY(!QFile::exists(window.path));
    }
}

void tst_GenerateRun::aKeyColumnThatTakesOnlyAConstantIsAdvisedWhatTheRuleEditorAllows_data()
{
    // Table T (ID Integer, TAG Blob with a default, as an enum is read), one rule of 1-10 with
    // quantity 10; the rule editor gives TAG a constant or leaves it out, nothing else.
    QTest::addColumn<QStringList>("key");      // the columns of T's identifier
    QTest::addColumn<QStringList>("settings"); // column:field=value of the column rules; "ID:parent" takes ID from P
    QTest::addColumn<QString>("message");      // empty: the run writes its 10 rows

    // The advice added to each refusal of a key holding TAG: with TAG limited to a constant, it
    // advises one row per rule.
    const QString oneRowPerRule =
        u"\r\rThe rule editor gives the column TAG only a constant, so the key holds one row for each rule of the "
        "table: edit the scenario and make one row (an End Range equal to the Start Range), and each further row with "
        "a rule of its own that gives TAG another constant."_s;
    QTest::newRow("left out")
        << QStringList{u"TAG"_s} << QStringList{u"TAG:Flag Exclude=1"_s}
        << u"The rule for table T makes 10 rows, but it leaves its key's column TAG out, so the database gives every "
           "row the same key: the key would repeat."_s +
               oneRowPerRule;
    // A constant is one value in every row: told before the run, before any question.
    QTest::newRow("given a constant")
        << QStringList{u"TAG"_s} << QStringList{u"TAG:Constant Value=a"_s}
        << u"The rule for table T makes 10 rows, but its key TAG can take only 1 different value: the key would "
           "repeat."_s +
               oneRowPerRule;
    // "range:1-1" has no '=', so the settings loop skips it; it only makes the rule a single row,
    // and one row cannot repeat its key.
    QTest::newRow("one row") << QStringList{u"TAG"_s} << QStringList{u"TAG:Constant Value=a"_s, u"range:1-1"_s}
                             << QString();
    // Beside a column of its own, only that column's range can part the rows.
    QTest::newRow("given a constant beside a range")
        << QStringList{u"ID"_s, u"TAG"_s}
        << QStringList{u"TAG:Constant Value=a"_s, u"ID:End Range=5"_s, u"ID:Start Range=1"_s}
        << u"Row 6 of the rule for table T would repeat its key ID, TAG: an earlier row holds the same "
           u"values.\r\rTable: "
           "T\rKey: ID, TAG\rColumn: ID, TAG\rRow: 6\r\rValue: 1, a\r\rThe key takes ID from the range 1-5 and TAG "
           "from "
           "the constant a. Edit the scenario and make fewer rows (a lower End Range for the rule, or, where its keys "
           "are set, fewer generated for each parent row in Set Foreign Keys), or give ID a range that fits its column "
           "or values from a value list: the rule editor gives TAG only a constant. Nothing of this row was written."_s;
    // ID from the rule's range 1-10 differs in every row, so the constant TAG repeats nothing.
    QTest::newRow("given a constant beside the rule's range")
        << QStringList{u"ID"_s, u"TAG"_s} << QStringList{u"TAG:Constant Value=a"_s} << QString();
    // Beside a parent's rows, only the parent can part them.
    QTest::newRow("given a constant beside a parent's rows")
        << QStringList{u"ID"_s, u"TAG"_s} << QStringList{u"TAG:Constant Value=a"_s, u"ID:parent"_s}
        << u"Row 3 of the rule for table T would repeat its key ID, TAG: an earlier row holds the same "
           u"values.\r\rTable: "
           "T\rKey: ID, TAG\rColumn: ID, TAG\rRow: 3\r\rValue: 1, a\r\rThe key takes ID from the 2 rows of table P and "
           "TAG from the constant a. In Set Foreign Keys, lower the quantity generated for each parent row (and its "
           "increment) or give the parent rule more rows, and see that the parent's rows differ in K. Nothing of this "
           "row was written."_s;
}

void tst_GenerateRun::aKeyColumnThatTakesOnlyAConstantIsAdvisedWhatTheRuleEditorAllows()
{
    QFETCH(QStringList, key);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const QHash<QString, long> columns{{u"ID"_s, f.addColumn(table, u"ID"_s, u"Integer"_s)},
                                       {u"TAG"_s, f.addColumn(table, u"TAG"_s, u"Blob"_s, 10)}};
    // TAG gets Flag Has Default in every row of this test, which lets a left-out TAG take one
    // default value.
    f.execute(u"update [Column] set [Flag Has Default] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(table), qlonglong(columns.value(u"TAG"_s))});
    for (const QString &name : key) {
        f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                  {qlonglong(table), qlonglong(columns.value(name))});
    }
    const bool oneRow = settings.contains(u"range:1-1"_s);
    long rule = 0;
    // The parent P (one Integer column K, rule 1-2) is made only for the "ID:parent" row, with T's
    // rule 1-10 and quantity 10; otherwise T's rule makes one row or ten.
    if (settings.contains(u"ID:parent"_s)) {
        const long parent = f.addTable(u"P"_s);
        const long k = f.addColumn(parent, u"K"_s, u"Integer"_s);
        const long parentRule = f.addTableRule(parent, 1, 2, 2);
        rule = f.addTableRule(table, 1, 10, 10);
        // Links ID of T's rule to K of P's rule with increment 1, so child row r takes parent row
        // r, starting again at P's first row past its 2 rows: row 3 takes K 1 and, with TAG a,
        // repeats row 1's key.
        GenerationFixture::addDependency(rule, table, columns.value(u"ID"_s), parentRule, parent, k, 1);
    } else {
        rule = f.addTableRule(table, 1, oneRow ? 1 : 10, oneRow ? 1 : 10);
    }
    for (const QString &setting : settings) {
        // Settings without '=' (range:1-1 and ID:parent) were handled above.
        if (!setting.contains(u'=')) {
            continue;
        }
        const QString change = setting.section(u':', 1);
        f.setColumnRule(rule, columns.value(setting.section(u':', 0, 0)), change.section(u'=', 0, 0),
                        change.section(u'=', 1));
    }

    QString text;
    HeadlessRunWindow window;
    const bool generated = f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &text, &window);
    if (message.isEmpty()) {
        // On an unexpected refusal the first message is printed.
        QVERIFY2(generated, qPrintable(f.ui().messages.value(0).text));
    } else {
        QVERIFY(!generated);
        QVERIFY(!f.ui().messages.isEmpty());
        // The first message is the one compared, so the refusal must come before any other message
        // of the run.
        const QString shown = f.ui().messages.first().text;
        QVERIFY2(shown == message, qPrintable(shown));
        QVERIFY(!QFile::exists(window.path));
    }
}

void tst_GenerateRun::aKeyItsColumnCannotHoldIsRefusedBeforeTheRun_data()
{
    // Table T (ID, NAME) with identifier ID (or, with the setting "key:unique", ID a column rule
    // flagged unique), one rule whose range makes a row for each of its numbers; the value check
    // cuts or bounds what ID cannot hold.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size"); // the length of a Character column, else the precision
    QTest::addColumn<QList<long>>("range");
    QTest::addColumn<QStringList>("settings"); // field=value of ID's column rule, or option:field=value
    QTest::addColumn<QString>("message");      // empty: every row has a key of its own

    // Shared advice for the refusals of one-column keys; the two-column, constant and Date rows
    // spell out their own.
    const QString advice =
        u": the key would repeat.\r\rEdit the scenario and make fewer rows (a lower End Range for the rule, or, "
        "where its keys are set, fewer generated for each parent row in Set Foreign Keys), give the key a range that "
        "fits its column, or take its values from a value list."_s;
    // Character 1 keeps one character: 1-9 fit, and 10-100 are cut to their first digit, already
    // held by 1-9, so 100 rows keep 9 values.
    QTest::newRow("Character 1, 1-100")
        << u"Character"_s << 1 << QList<long>{1, 100} << QStringList{}
        << u"The rule for table T makes 100 rows, but its key ID keeps only 9 different values in its column ID "
           "(Character 1)"_s +
               advice;
    QTest::newRow("Character 1, 1-9") << u"Character"_s << 1 << QList<long>{1, 9} << QStringList{} << QString();
    // Character 2: 1-99 fit, and 100-150 are cut to 10-15, already written, leaving 99 values.
    QTest::newRow("Character 2, 1-150")
        << u"Character"_s << 2 << QList<long>{1, 150} << QStringList{}
        << u"The rule for table T makes 150 rows, but its key ID keeps only 99 different values in its column ID "
           "(Character 2)"_s +
               advice;
    QTest::newRow("Character 2, 1-99") << u"Character"_s << 2 << QList<long>{1, 99} << QStringList{} << QString();
    // 32760 to 32767 are 8 values; the 13 numbers above 32767 add none, so 21 rows keep 8. The
    // next row's 28 numbers all lie at or below 32767.
    QTest::newRow("Integer, 32760-32780")
        << u"Integer"_s << 0 << QList<long>{32760, 32780} << QStringList{}
        << u"The rule for table T makes 21 rows, but its key ID keeps only 8 different values in its column ID "
           "(Integer)"_s +
               advice;
    QTest::newRow("Integer, 32740-32767")
        << u"Integer"_s << 0 << QList<long>{32740, 32767} << QStringList{} << QString();
    // Two digits of precision hold 1-99, the same 99 values as Character 2.
    QTest::newRow("Long Integer of 2 digits, 1-150")
        << u"Long Integer"_s << 2 << QList<long>{1, 150} << QStringList{}
        << u"The rule for table T makes 150 rows, but its key ID keeps only 99 different values in its column ID "
           "(Long Integer, 2 digits)"_s +
               advice;
    QTest::newRow("Long Integer of 2 digits, 1-99")
        << u"Long Integer"_s << 2 << QList<long>{1, 99} << QStringList{} << QString();
    // Keeping the end of 1-10 keeps 0-9 apart; of 1-20 it gives 0 and 1 twice.
    QTest::newRow("Character 1 keeping the end, 1-10")
        << u"Character"_s << 1 << QList<long>{1, 10} << QStringList{u"Generated Value Too Large=E"_s} << QString();
    QTest::newRow("Character 1 keeping the end, 1-20")
        << u"Character"_s << 1 << QList<long>{1, 20} << QStringList{u"Generated Value Too Large=E"_s}
        << u"The rule for table T makes 20 rows, but its key ID keeps only 10 different values in its column ID "
           "(Character 1)"_s +
               advice;
    QTest::newRow("Character 1 given the oversize text, 1-12")
        << u"Character"_s << 1 << QList<long>{1, 12} << QStringList{u"Generated Value Too Large=D"_s}
        << u"The rule for table T makes 12 rows, but its key ID keeps only 10 different values in its column ID "
           "(Character 1)"_s +
               advice;
    // A constant with the number after it: AB1 to AB9, then AB10 cut to AB1.
    QTest::newRow("a constant with the number, cut")
        << u"Character"_s << 3 << QList<long>{1, 20} << QStringList{u"Constant Value=AB"_s, u"Concat Value with Id=E"_s}
        << u"The rule for table T makes 20 rows, but its key ID keeps only 9 different values in its column ID "
           "(Character 3)"_s +
               advice;
    // With Character 4, AB10 to AB20 fit whole, so all 20 values differ.
    QTest::newRow("a constant with the number, held")
        << u"Character"_s << 4 << QList<long>{1, 20} << QStringList{u"Constant Value=AB"_s, u"Concat Value with Id=E"_s}
        << QString();
    // Digits filled at the end: 1 is 100 as 10 is, 2 is 200 as 20 is.
    QTest::newRow("a number filled at its end")
        << u"Long Integer"_s << 3 << QList<long>{1, 20} << QStringList{u"Fill The Column=E"_s, u"option:Fill Digit=0"_s}
        << u"The rule for table T makes 20 rows, but its key ID keeps only 18 different values in its column ID "
           "(Long Integer, 3 digits)"_s +
               advice;
    // Past 131,072 numbers the count is still the run's: 140,000 numbers of Character 5 keep 99,999
    // values (1-99999, then 100000 cut to 10000 and so on), of Character 6 each its own.
    QTest::newRow("Character 5, 1-140000")
        << u"Character"_s << 5 << QList<long>{1, 140000} << QStringList{}
        << u"The rule for table T makes 140000 rows, but its key ID keeps only 99999 different values in its column "
           "ID (Character 5)"_s +
               advice;
    QTest::newRow("Character 6, 1-140000")
        << u"Character"_s << 6 << QList<long>{1, 140000} << QStringList{} << QString();
    // Keeping the last five digits of 1-140000 gives 00000 to 99999, 100000 values for 140000
    // rows.
    QTest::newRow("Long Integer of 5 digits keeping the end, 1-140000")
        << u"Long Integer"_s << 5 << QList<long>{1, 140000} << QStringList{u"Generated Value Too Large=E"_s}
        << u"The rule for table T makes 140000 rows, but its key ID keeps only 100000 different values in its "
           "column ID (Long Integer, 5 digits)"_s +
               advice;
    // A SMALLINT read from a catalogue with its 5 digits keeps no more than 32,767.
    QTest::newRow("Integer of 5 digits, 1-200000")
        << u"Integer"_s << 5 << QList<long>{1, 200000} << QStringList{}
        << u"The rule for table T makes 200000 rows, but its key ID keeps only 32767 different values in its column "
           "ID (Integer, 5 digits)"_s +
               advice;
    // A constant without the number is every row's key.
    QTest::newRow("a constant alone")
        << u"Character"_s << 3 << QList<long>{1, 99} << QStringList{u"Constant Value=A"_s}
        << u"The rule for table T makes 99 rows, but its key ID keeps only 1 different value in its column ID "
           "(Character 3): the key would repeat.\r\rEdit the scenario and take the key's values from the row number "
           "or a value list in place of the constant A, or make fewer rows (a lower End Range for the rule)."_s;
    // Two columns of one key that take the same number keep as many keys as they make together.
    QTest::newRow("a key of two columns of Character 1, 1-30")
        << u"Character"_s << 1 << QList<long>{1, 30} << QStringList{u"key:NAME 1"_s}
        << u"The rule for table T makes 30 rows, but its key ID, NAME keeps only 9 different values in its columns "
           "ID (Character 1) and NAME (Character 1): the key would repeat.\r\rEdit the scenario and make fewer "
           "rows (a lower End Range for the rule, or, where its keys are set, fewer generated for each parent row in "
           "Set Foreign Keys), give the key a range that fits its columns, or take its values from a value list."_s;
    // In the previous row ID and NAME are both Character 1 and take the same number, so each pair
    // is cut alike and 1-30 keeps only 9 pairs; here NAME of 2 characters holds 1-30 whole and
    // every pair differs.
    QTest::newRow("a key of Character 1 and Character 2, 1-30")
        << u"Character"_s << 1 << QList<long>{1, 30} << QStringList{u"key:NAME 2"_s} << QString();
    // A unique column is told before the run as well, not first met by the staging pass at its
    // first repeat ("Cannot generate another unique value"), which says nothing of the column.
    // A time comes round after a day; a date stops the run past the year 9999.
    QTest::newRow("a Time by minute, 1-1441")
        << u"Time"_s << 0 << QList<long>{1, 1441} << QStringList{u"Date Time Increment=N"_s}
        << u"The rule for table T makes 1441 rows, but its key ID keeps only 1440 different values in its column ID "
           "(Time)"_s +
               advice;
    // A time is held as the time of day, whatever width the catalogue gives it.
    QTest::newRow("a Time of 15 digits by hour, 1-25")
        << u"Time"_s << 15 << QList<long>{1, 25} << QStringList{u"Date Time Increment=H"_s}
        << u"The rule for table T makes 25 rows, but its key ID keeps only 24 different values in its column ID "
           "(Time)"_s +
               advice;
    // A day holds 1440 minutes, so 1440 rows stepped by minute differ and a 1441st comes back
    // round; 25 hourly rows likewise meet 24 values.
    QTest::newRow("a Time by minute, 1-1440")
        << u"Time"_s << 0 << QList<long>{1, 1440} << QStringList{u"Date Time Increment=N"_s} << QString();
    QTest::newRow("a Time by hour, 1-25")
        << u"Time"_s << 0 << QList<long>{1, 25} << QStringList{u"Date Time Increment=H"_s}
        << u"The rule for table T makes 25 rows, but its key ID keeps only 24 different values in its column ID "
           "(Time)"_s +
               advice;
    // Stepping a year per row passes the year 9999 at row 8000, while 7999 rows are accepted; this
    // refusal names the row instead of a count of values.
    QTest::newRow("a Date by year, 1-8000")
        << u"Date"_s << 0 << QList<long>{1, 8000} << QStringList{u"Date Time Increment=Y"_s}
        << u"The rule for table T makes 8000 rows, but its key ID takes its column ID (Date) past the year 9999 at "
           "row 8000: the run would stop with an overflow.\r\rEdit the scenario and make fewer rows (a lower End Range "
           "for the rule, or, where its keys are set, fewer generated for each parent row in Set Foreign Keys), give "
           "the key a "
           "range that fits its column, or take its values from a value list."_s;
    QTest::newRow("a Date by year, 1-7999")
        << u"Date"_s << 0 << QList<long>{1, 7999} << QStringList{u"Date Time Increment=Y"_s} << QString();
    // With key:unique, ID is no identifier but flagged unique in its column rule; keeping the last
    // two digits of 1-150 gives 00 to 99, 100 values.
    QTest::newRow("a unique number of 2 digits keeping the end, 1-150")
        << u"Long Integer"_s << 2 << QList<long>{1, 150}
        << QStringList{u"key:unique"_s, u"Generated Value Too Large=E"_s}
        << u"The rule for table T makes 150 rows, but its key ID keeps only 100 different values in its column ID "
           "(Long Integer, 2 digits)"_s +
               advice;
}

void tst_GenerateRun::aKeyItsColumnCannotHoldIsRefusedBeforeTheRun()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(QList<long>, range);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const bool text = type == u"Character"_s;
    // addColumn's fourth argument is the length and its fifth the precision: size fills the length
    // of a Character column and the precision of any other type.
    const long id = f.addColumn(table, u"ID"_s, type, text ? size : 0, text ? 0 : size);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 10);
    const bool unique = settings.contains(u"key:unique"_s);
    if (!unique) {
        f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                  {qlonglong(table), qlonglong(id)});
    }
    // The quantity equals the range's size, so the rule makes one row per number of its range.
    const long rows = range[1] - range[0] + 1;
    const long rule = f.addTableRule(table, range[0], range[1], rows);
    if (unique) {
        f.setColumnRule(rule, id, u"Flag Column Unique"_s, true);
    }
    for (const QString &setting : settings) {
        if (setting == u"key:unique"_s) {
            continue;
        }
        // key:NAME n makes NAME part of the identifier and sets its length to n, selecting it by
        // name because NAME's id is not kept.
        if (setting.startsWith(u"key:NAME "_s)) {
            f.execute(u"update [Column] set [Flag Identifier] = 1, [Kestrova Character Maximum Length] = ? "
                      "where [FK TAB Id] = ? and [Name] = 'NAME'"_s,
                      {setting.section(u' ', 1).toInt(), qlonglong(table)});
            continue;
        }
        // option:field=value sets a global option; any other setting is a field of ID's column
        // rule.
        if (setting.startsWith(u"option:"_s)) {
            f.setOption(setting.section(u':', 1).section(u'=', 0, 0), setting.section(u'=', 1));
        } else {
            f.setColumnRule(rule, id, setting.section(u'=', 0, 0), setting.section(u'=', 1));
        }
    }
    const QString path = QDir(f.folder()).filePath(u"rows.txt"_s);
    // The earlier file shows whether a refused run left the path untouched.
    QVERIFY(writeEarlierFile(path, "the earlier rows\n"));

    QString written;
    const bool generated = f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &written);
    if (message.isEmpty()) {
        QVERIFY(generated);
        QSet<QString> keys;
        // Lines starting with "--" and empty lines are skipped; the key is the first field, or the
        // first two when NAME is part of it, and the set of distinct keys must be as large as the
        // row count.
        for (const QString &line : lines(written)) {
            if (!line.startsWith(u"--"_s) && !line.isEmpty()) {
                // NAME, the second field, is of the key too where a setting makes it so.
                keys.insert(line.section(u',', 0, settings.filter(u"key:NAME"_s).isEmpty() ? 0 : 1));
            }
        }
        QCOMPARE(keys.size(), rows);
    } else {
        QVERIFY(!generated);
        // The first message is the refusal, and the file keeps its earlier text.
        QCOMPARE(f.ui().messages.value(0).text, message);
        QCOMPARE(written, u"the earlier rows\n"_s);
    }
}

void tst_GenerateRun::theRulesOfOneTableMakeOneSetOfKeys_data()
{
    // Table T (ID, CODE) with identifier ID, in two rules A and B; P (PID) a parent of 10 rows.
    QTest::addColumn<QList<long>>("ranges"); // start, end and quantity of A, then of B
    // rule:column:field=value; rule:ID:parent or parent=increment, or parent2 for a second rule of P
    // whose PID takes 11-20; P:PID:field=value or type=type; P:quantity=n; T:ID:type; B:unused.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("message"); // empty: the run writes the rows
    // T's rows in the output, not counting P's; 0 goes with a message, and -1 only requires that
    // the keys did not refuse the run.
    QTest::addColumn<int>("rows");

    // Advice for keys from ranges and parent rows; naming adds the constants when a constant made
    // one of the keys.
    const QString advice = u": the key would repeat.\r\rEdit the scenario and give each rule of the table values of "
                           "its own."_s;
    // The advice for a key made by a constant names it.
    const auto naming = [](const QString &constants) -> QString {
        return u": the key would repeat.\r\rEdit the scenario and give each rule of the table values of its own in "
               "place of "_s +
               constants + u"."_s;
    };
    // Both rules give IDs 1-100; in the next row 1-100 and 51-150 share 51-100.
    QTest::newRow("the same range")
        << QList<long>{1, 100, 100, 1, 100, 100} << QStringList{}
        << u"Two rules for table T make its key ID, one from the range 1-100 and one from the range 1-100"_s + advice
        << 0;
    QTest::newRow("ranges that overlap")
        << QList<long>{1, 100, 100, 51, 150, 100} << QStringList{}
        << u"Two rules for table T make its key ID, one from the range 1-100 and one from the range 51-150"_s + advice
        << 0;
    QTest::newRow("ranges apart") << QList<long>{1, 100, 100, 101, 200, 100} << QStringList{} << QString() << 200;
    // 1-10 and 10-20 share the single number 10, which is enough to refuse; 11-20 beside 1-10
    // shares none, so 20 rows follow.
    QTest::newRow("ranges that share their last number")
        << QList<long>{1, 10, 10, 10, 20, 11} << QStringList{}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the range 10-20"_s + advice
        << 0;
    QTest::newRow("ranges next to each other")
        << QList<long>{1, 10, 10, 11, 20, 10} << QStringList{} << QString() << 20;
    // Start and end 500 with quantity 1 make each rule one row, whose ID is the constant.
    QTest::newRow("two equal constants")
        << QList<long>{500, 500, 1, 600, 600, 1} << QStringList{u"A:ID:Constant Value=7"_s, u"B:ID:Constant Value=7"_s}
        << u"Two rules for table T make its key ID, one from the constant 7 and one from the constant 7"_s +
               naming(u"the constant 7"_s)
        << 0;
    // ID holds integers: 07 is 7.
    QTest::newRow("one number written two ways")
        << QList<long>{500, 500, 1, 600, 600, 1} << QStringList{u"A:ID:Constant Value=7"_s, u"B:ID:Constant Value=07"_s}
        << u"Two rules for table T make its key ID, one from the constant 7 and one from the constant 07"_s +
               naming(u"the constants 7 and 07"_s)
        << 0;
    QTest::newRow("two different constants")
        << QList<long>{500, 500, 1, 600, 600, 1} << QStringList{u"A:ID:Constant Value=7"_s, u"B:ID:Constant Value=8"_s}
        << QString() << 2;
    // P's rows 1-10 hold PID 1-10, which B's key takes.
    QTest::newRow("a range beside a parent's rows")
        << QList<long>{1, 10, 10, 1, 10, 10} << QStringList{u"B:ID:parent"_s}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the rows of table P"_s + advice
        << 0;
    // A's 11-20 lies past PID 1-10, which B takes from P, so 20 rows follow.
    QTest::newRow("a range past a parent's rows")
        << QList<long>{11, 20, 10, 1, 10, 10} << QStringList{u"B:ID:parent"_s} << QString() << 20;
    QTest::newRow("a constant among a parent's rows")
        << QList<long>{500, 500, 1, 1, 10, 10} << QStringList{u"A:ID:Constant Value=7"_s, u"B:ID:parent"_s}
        << u"Two rules for table T make its key ID, one from the constant 7 and one from the rows of table P"_s +
               naming(u"the constant 7"_s)
        << 0;
    // The constant 7 falls inside A's 1-10 and is refused; 70 in the next row does not, giving A's
    // 10 rows plus B's one.
    QTest::newRow("a constant inside the other rule's range")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"B:ID:Constant Value=7"_s}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the constant 7"_s +
               naming(u"the constant 7"_s)
        << 0;
    QTest::newRow("a constant outside it")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"B:ID:Constant Value=70"_s} << QString() << 11;
    // A column's own range counts, and in turn only as far as the rule's rows reach.
    QTest::newRow("own ranges of the key apart") << QList<long>{1, 10, 10, 1, 10, 10}
                                                 << QStringList{u"A:ID:Start Range=1"_s, u"A:ID:End Range=10"_s,
                                                                u"B:ID:Start Range=11"_s, u"B:ID:End Range=20"_s}
                                                 << QString() << 20;
    // A's own range 1-100 is used in turn for only 5 rows, so A writes 1-5 and B's 6-10 stays
    // apart.
    QTest::newRow("an own range in turn, beyond the rows the other rule makes")
        << QList<long>{1, 5, 5, 6, 10, 5} << QStringList{u"A:ID:Start Range=1"_s, u"A:ID:End Range=100"_s} << QString()
        << 10;
    // Drawn at random, A's rows may take any of 1-100, so the whole range counts and meets B's
    // 6-10.
    QTest::newRow("an own range drawn at random, all of it")
        << QList<long>{1, 5, 5, 6, 10, 5}
        << QStringList{u"A:ID:Start Range=1"_s, u"A:ID:End Range=100"_s, u"A:ID:Range order=R"_s}
        << u"Two rules for table T make its key ID, one from the range 1-100 and one from the range 6-10"_s + advice
        << 0;
    // A and B both take PID from the same P rows. In the later rows a child row r takes parent row
    // (r - 1) / increment + 1, starting again past the parent's quantity: with P:quantity=7, B's
    // 10 rows take PID 1-7 then 1-3, all below A's 8-10, for 13 rows; B's 30 rows take every PID
    // 1-10, meeting A's 10-20 at 10.
    QTest::newRow("keys from the same parent rows")
        << QList<long>{1, 10, 10, 11, 20, 10} << QStringList{u"A:ID:parent"_s, u"B:ID:parent"_s}
        << u"Two rules for table T make its key ID, one from the rows of table P and one from the rows of table P"_s +
               advice
        << 0;
    // Only the parent rows a rule names count: row r takes parent row (r - 1) / increment + 1.
    QTest::newRow("a range past the parent rows the rule takes")
        << QList<long>{4, 10, 7, 1, 3, 3} << QStringList{u"B:ID:parent"_s} << QString() << 10;
    // Children that share a parent row are told apart by CODE, which each rule makes from its range.
    QTest::newRow("a range past the parent rows two children each take")
        << QList<long>{4, 10, 7, 1, 6, 6} << QStringList{u"A:CODE:key"_s, u"B:ID:parent=2"_s} << QString() << 13;
    // B's rows 1-3 at increment 1 take PID 1-3, so A from 4 stays apart: 7 + 3 = 10. At increment
    // 2, B's rows 1-6 take parent rows 1, 1, 2, 2, 3, 3, PID 1-3, and CODE keeps the sibling rows
    // apart: 7 + 6 = 13. A starting at 3 meets PID 3, the last parent row B takes.
    QTest::newRow("a range that meets the last parent row two children each take")
        << QList<long>{3, 10, 8, 1, 6, 6} << QStringList{u"A:CODE:key"_s, u"B:ID:parent=2"_s}
        << u"Two rules for table T make its key ID, CODE, one from the range 3-10 and one from the rows of table P "
           "and the range 1-6"_s +
               advice
        << 0;
    // Past the parent's quantity the children start again at its first row.
    QTest::newRow("more children than parent rows take them all")
        << QList<long>{10, 20, 11, 1, 30, 30} << QStringList{u"A:CODE:key"_s, u"B:ID:parent"_s}
        << u"Two rules for table T make its key ID, CODE, one from the range 10-20 and one from the rows of table P "
           "and the range 1-30"_s +
               advice
        << 0;
    // P makes its range's 10 rows, but its children name only the first 7 of them.
    QTest::newRow("children past the parent's quantity start again at its first row")
        << QList<long>{8, 10, 3, 1, 10, 10} << QStringList{u"A:CODE:key"_s, u"B:ID:parent"_s, u"P:quantity=7"_s}
        << QString() << 13;
    // P's own range 101-200 gives the three P rows B takes PID 101-103; A's 104-110 stays apart, 7
    // + 3 = 10, while 103-110 in the next row meets 103.
    QTest::newRow("the parent's own range, as far as the rows taken reach")
        << QList<long>{104, 110, 7, 1, 3, 3}
        << QStringList{u"B:ID:parent"_s, u"P:PID:Start Range=101"_s, u"P:PID:End Range=200"_s} << QString() << 10;
    QTest::newRow("the parent's own range, meeting the rows taken")
        << QList<long>{103, 110, 8, 1, 3, 3}
        << QStringList{u"B:ID:parent"_s, u"P:PID:Start Range=101"_s, u"P:PID:End Range=200"_s}
        << u"Two rules for table T make its key ID, one from the range 103-110 and one from the rows of table P"_s +
               advice
        << 0;
    // parent2 is a second rule of P whose PID takes 11-20; A takes the first rule's 1-10 and B the
    // second's 11-20. Moving the first rule's PID to 5-14 in the next row makes the two meet at
    // 11-14.
    QTest::newRow("keys from two parent rules whose keys are apart")
        << QList<long>{1, 10, 10, 11, 20, 10} << QStringList{u"A:ID:parent"_s, u"B:ID:parent2"_s} << QString() << 20;
    QTest::newRow("keys from two parent rules whose keys meet")
        << QList<long>{1, 10, 10, 11, 20, 10}
        << QStringList{u"A:ID:parent"_s, u"B:ID:parent2"_s, u"P:PID:Start Range=5"_s, u"P:PID:End Range=14"_s}
        << u"Two rules for table T make its key ID, one from the rows of table P and one from the rows of table P"_s +
               advice
        << 0;
    // A constant is the value of its column's type beside a range or a parent's values too.
    QTest::newRow("a constant written with a fraction inside the range")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"B:ID:Constant Value=7.0"_s}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the constant 7.0"_s +
               naming(u"the constant 7.0"_s)
        << 0;
    QTest::newRow("a constant written with a sign inside the range")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"B:ID:Constant Value=+7"_s}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the constant +7"_s +
               naming(u"the constant +7"_s)
        << 0;
    QTest::newRow("a constant written with two zeros among a parent's rows")
        << QList<long>{500, 500, 1, 1, 10, 10} << QStringList{u"A:ID:Constant Value=7.00"_s, u"B:ID:parent"_s}
        << u"Two rules for table T make its key ID, one from the constant 7.00 and one from the rows of table P"_s +
               naming(u"the constant 7.00"_s)
        << 0;
    // The row only requires that the keys do not refuse the run.
    QTest::newRow("a constant beside a parent's dates")
        << QList<long>{500, 500, 1, 1, 10, 10}
        << QStringList{u"A:ID:Constant Value=7"_s, u"B:ID:parent"_s, u"P:PID:type=Date"_s} << QString() << -1;
    // The value check rounds a fraction in a whole-number column: 7.5 is written as 8.
    QTest::newRow("a fraction between two numbers of the range")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"B:ID:Constant Value=7.5"_s}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the constant 7.5"_s +
               naming(u"the constant 7.5"_s)
        << 0;
    // 11.4 rounds to 11, outside A's 1-10, so no key refusal follows.
    QTest::newRow("a fraction rounded past the range")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"B:ID:Constant Value=11.4"_s} << QString() << -1;
    // A text key's range writes the column's name before each number.
    QTest::newRow("a text constant the range writes")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"T:ID:Character"_s, u"B:ID:Constant Value=ID7"_s}
        << u"Two rules for table T make its key ID, one from the range 1-10 and one from the constant ID7"_s +
               naming(u"the constant ID7"_s)
        << 0;
    // The text 7 differs from ID7, and in the next row ID07 differs as text from ID1 to ID10, so
    // both give 10 + 1 rows.
    QTest::newRow("a text constant of the number alone")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"T:ID:Character"_s, u"B:ID:Constant Value=7"_s}
        << QString() << 11;
    QTest::newRow("a text constant of the number written two ways")
        << QList<long>{1, 10, 10, 500, 500, 1} << QStringList{u"T:ID:Character"_s, u"B:ID:Constant Value=ID07"_s}
        << QString() << 11;
    QTest::newRow("a text constant beside a range filled to the column's length")
        << QList<long>{1, 10, 10, 500, 500, 1}
        << QStringList{u"T:ID:Character"_s, u"A:ID:Fill The Column=E"_s, u"B:ID:Constant Value=ID7"_s} << QString()
        << 11;
    // Values that the column's check makes one: 10 cut to 1.
    QTest::newRow("Character 1, ranges 1-9 and 10-10")
        << QList<long>{1, 9, 9, 10, 10, 1} << QStringList{u"T:ID:Character 1"_s}
        << u"Two rules for table T make its key ID, one from the range 1-9 and one from the range 10-10, and its "
           u"column ID "
           "(Character 1) holds too few characters to keep their values apart"_s +
               advice
        << 0;
    // Character 2 holds "10" whole, apart from 1-9: 9 + 1 = 10 rows.
    QTest::newRow("Character 2, ranges 1-9 and 10-10")
        << QList<long>{1, 9, 9, 10, 10, 1} << QStringList{u"T:ID:Character 2"_s} << QString() << 10;
    // CODE joins the key and takes X in A and Y in B, so equal IDs still make different keys: 20
    // rows.
    QTest::newRow("a key of two columns apart in one")
        << QList<long>{1, 10, 10, 1, 10, 10}
        << QStringList{u"A:CODE:key"_s, u"A:CODE:Constant Value=X"_s, u"B:CODE:Constant Value=Y"_s} << QString() << 20;
    // B is not generated, so only A's 10 rows are written and counted.
    QTest::newRow("a rule that is not generated")
        << QList<long>{1, 10, 10, 1, 10, 10} << QStringList{u"B:unused"_s} << QString() << 10;
    // Values from a value source are not judged.
    QTest::newRow("a key from a value source")
        << QList<long>{1, 10, 10, 1, 10, 10} << QStringList{u"B:ID:Code Generate Data Type=V"_s} << QString() << -1;
}

void tst_GenerateRun::theRulesOfOneTableMakeOneSetOfKeys()
{
    QFETCH(QList<long>, ranges);
    QFETCH(QStringList, settings);
    QFETCH(QString, message);
    QFETCH(int, rows);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const QHash<QString, long> columns{{u"ID"_s, f.addColumn(table, u"ID"_s, u"Integer"_s)},
                                       {u"CODE"_s, f.addColumn(table, u"CODE"_s, u"Character"_s, 10)}};
    f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(table), qlonglong(columns.value(u"ID"_s))});
    // Rules A and B both belong to T; ranges holds A's start, end and quantity, then B's.
    const QHash<QString, long> rules{{u"A"_s, f.addTableRule(table, ranges[0], ranges[1], ranges[2])},
                                     {u"B"_s, f.addTableRule(table, ranges[3], ranges[4], ranges[5])}};
    long parentTable = 0;
    long parentRule = 0;
    long secondParentRule = 0;
    for (const QString &setting : settings) {
        // Each setting splits on ':' into rule letter, column name and change; the letters T and P
        // name no rule and look up as 0, as does a missing column name.
        const long rule = rules.value(setting.section(u':', 0, 0));
        const long column = columns.value(setting.section(u':', 1, 1));
        const QString change = setting.section(u':', 2);
        // P and its rule (PID, range 1-10, quantity 10) are made on the first setting that needs
        // them, so there is at most one parent table; parent2 adds P's second rule once, with
        // PID's own range 11-20.
        if (setting.startsWith(u"P:"_s) || change.startsWith(u"parent"_s)) {
            if (parentTable == 0) {
                parentTable = f.addTable(u"P"_s);
                f.addColumn(parentTable, u"PID"_s, u"Integer"_s);
                parentRule = f.addTableRule(parentTable, 1, 10, 10);
            }
            if (change == u"parent2"_s && secondParentRule == 0) {
                secondParentRule = f.addTableRule(parentTable, 1, 10, 10);
                f.setColumnRule(secondParentRule, 1, u"Start Range"_s, 11);
                f.setColumnRule(secondParentRule, 1, u"End Range"_s, 20);
            }
        }
        // Branch order matters: "B:unused" first, then T's type changes, where "Character 1"
        // splits into type and length and a bare type gets length 10, then P:quantity before the
        // general P branch, since "P:quantity=7" also starts with "P:".
        if (setting.section(u':', 1) == u"unused"_s) {
            f.setTableRule(rule, u"Flag Use Generated Data"_s, false);
        } else if (setting.startsWith(u"T:"_s)) {
            // "Character" is of 10 characters, "Character 1" of one.
            f.execute(u"update [Column] set [Kestrova Data Type] = ?, [Kestrova Character Maximum Length] = ? "
                      "where [FK TAB Id] = ? and [Id] = ?"_s,
                      {change.section(u' ', 0, 0), change.contains(u' ') ? change.section(u' ', 1).toInt() : 10,
                       qlonglong(table), qlonglong(column)});
        } else if (setting.startsWith(u"P:quantity="_s)) {
            // Only the quantity of P's first rule changes; its range stays 1-10.
            f.setTableRule(parentRule, u"Quantity"_s, setting.section(u'=', 1).toInt());
        } else if (setting.startsWith(u"P:"_s) && change.startsWith(u"type="_s)) {
            // Sets the type of every column of P, which here is PID alone.
            f.execute(u"update [Column] set [Kestrova Data Type] = ? where [FK TAB Id] = ?"_s,
                      {change.section(u'=', 1), qlonglong(parentTable)});
        } else if (setting.startsWith(u"P:"_s)) {
            f.setColumnRule(parentRule, 1, change.section(u'=', 0, 0), change.section(u'=', 1));
        } else if (change == u"key"_s) {
            f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                      {qlonglong(table), qlonglong(column)});
        } else if (change.startsWith(u"parent"_s)) {
            // parent uses increment 1 and parent=n uses n; parent2 links to P's second rule
            // instead of its first.
            const long increment = change.contains(u'=') ? change.section(u'=', 1).toLong() : 1;
            f.addDependency(rule, table, column, change == u"parent2"_s ? secondParentRule : parentRule, parentTable, 1,
                            increment);
        } else {
            f.setColumnRule(rule, column, change.section(u'=', 0, 0), change.section(u'=', 1));
        }
    }

    const QString path = QDir(f.folder()).filePath(u"rows.txt"_s);
    // The earlier file shows whether a refused run left the path untouched.
    QVERIFY(writeEarlierFile(path, "the earlier rows\n"));
    QString text;
    HeadlessRunWindow window;
    const bool generated = f.runToFile(u"Text File - Delimited"_s, u"rows.txt"_s, &text, &window);
    if (!message.isEmpty()) {
        QVERIFY(!generated);
        QVERIFY(!f.ui().messages.isEmpty());
        QCOMPARE(f.ui().lastMessage().text, message);
        QCOMPARE(text, u"the earlier rows\n"_s);
        // On refusal the last message is the key text and the file keeps its earlier rows.
        return;
    }
    if (rows < 0) {
        // Not refused before the run: whatever stops it later, it was not the keys.
        for (const auto &shown : f.ui().messages) {
            QVERIFY2(!shown.text.startsWith(u"Two rules"_s), qPrintable(shown.text));
        }
        return;
    }
    QVERIFY2(generated, qPrintable(f.ui().messages.value(0).text));
    // P's rows go into the same file, ten per P rule made here whatever P:quantity says; they and
    // the two leading lines are taken off before T's rows are compared.
    QCOMPARE(lines(text).size() - 2 - (parentTable != 0 ? 10 : 0) - (secondParentRule != 0 ? 10 : 0), rows);
}

void tst_GenerateRun::aRunThatStopsKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("runError");
    QTest::addColumn<bool>("earlier"); // an earlier file stood at the path
    // A value source that does not exist gives no value; a type the writers do not know is
    // refused; a date past the last year that dates hold is an error the question box shows.
    QTest::newRow("a column value that fails") << u"source"_s << u"Oracle"_s << QString() << true;
    QTest::newRow("a writer that refuses") << u"type"_s << u"Sybase"_s << QString() << true;
    // Only the overflow reaches the window as a run error, "Error: 6 Overflow"; the other causes
    // report through ui messages alone.
    QTest::newRow("an unexpected error") << u"overflow"_s << u"DB2 Universal Database"_s << u"Error: 6 Overflow"_s
                                         << true;
    QTest::newRow("an unexpected error in a delimited file")
        << u"overflow"_s << u"Text File - Delimited"_s << u"Error: 6 Overflow"_s << true;
    QTest::newRow("a column value that fails, no earlier file") << u"source"_s << u"Oracle"_s << QString() << false;
    QTest::newRow("an unexpected error in a delimited file, no earlier file")
        << u"overflow"_s << u"Text File - Delimited"_s << u"Error: 6 Overflow"_s << false;
}

void tst_GenerateRun::aRunThatStopsKeepsTheEarlierFile()
{
    QFETCH(QString, cause);
    QFETCH(QString, format);
    QFETCH(QString, runError);
    QFETCH(bool, earlier);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"CITIES"_s);
    const long id = f.addColumn(table, u"ID"_s, u"Integer"_s);
    // For the type cause NAME gets the type Money, which the Sybase writer refuses.
    const long name = f.addColumn(table, u"NAME"_s, cause == u"type"_s ? u"Money"_s : u"Character"_s, 20);
    const long founded = f.addColumn(table, u"FOUNDED"_s, u"Date"_s);
    // The run stops at the first row, after the file's header.
    const long rule = f.addTableRule(table, 9000, 9001, 2);
    f.setColumnRule(rule, id, u"Flag Column Unique"_s, true);
    // The overflow cause steps FOUNDED by a year per row, the others by a day.
    f.setColumnRule(rule, founded, u"Date Time Increment"_s, cause == u"overflow"_s ? u"Y"_s : u"D"_s);
    if (cause == u"source"_s) {
        // V takes NAME from a value source, and none exists for it.
        f.setColumnRule(rule, name, u"Code Generate Data Type"_s, u"V"_s);
    }
    const QString path = QDir(f.folder()).filePath(u"cities.sql"_s);
    if (earlier) {
        QVERIFY(writeEarlierFile(path, "the earlier script\n"));
    }

    HeadlessRunWindow window;
    QString text;
    // The run must fail; text is then the earlier file's text or empty.
    QVERIFY(!f.runToFile(format, u"cities.sql"_s, &text, &window));
    QCOMPARE(text, earlier ? u"the earlier script\n"_s : QString());
    QCOMPARE(window.runErrors, runError.isEmpty() ? QStringList() : QStringList{runError});
    // An earlier file is not said to be empty now.
    QCOMPARE(f.ui().lastMessage().text,
             (earlier ? path + u" was left as it was"_s : u"Nothing was written to "_s + path) +
                 u": the run stopped before its end."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    // Without a run error two messages reach the ui, the last being the notice checked above; an
    // overflow leaves only the notice, its error going to window.runErrors.
    QCOMPARE(f.ui().messages.size(), runError.isEmpty() ? 2 : 1);
    // gEndOfValues is empty and gRepository null once the run has stopped.
    QVERIFY(modKestrova::gEndOfValues.isEmpty());
    QVERIFY(!modKestrova::gRepository);
    // Nothing of the run is left beside the file, nor in the scenario folder.
    QCOMPARE(QDir(f.folder()).entryList({u"cities*"_s}, QDir::Files | QDir::Hidden),
             earlier ? QStringList{u"cities.sql"_s} : QStringList());
    // gTSODirectory holds no file after the stop, hidden files included.
    QCOMPARE(QDir(modKestrova::gTSODirectory).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_GenerateRun::hostileValuesRoundTripThroughAJetScript()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    // Apostrophes, double quotes, brackets, semicolons with a double dash, backslashes, non-Latin
    // text, and a 5000-character value with a quote, a double quote and a closing bracket at index
    // 1000.
    const QStringList values{
        u"O'Brien's 'quoted'"_s,
        u"say \"hi\" \"\""_s,
        u"[bracket] ]] [["_s,
        u"semi; colon; --not a comment"_s,
        u"back\\slash \\' \\\\"_s,
        u"Ünïcödé Grüße ÆØÅ ñ 日本語"_s,
        QString(5000, u'x').replace(1000, 3, u"'\"]"_s),
    };
    const long table = f.addTable(u"Order Lines"_s);
    QList<long> columns;
    for (int i = 0; i < values.size(); ++i) {
        // Order is an SQL keyword and Unit Price holds a blank, as the table name does, so the
        // script's bracketing of names is exercised.
        const QString name = i == 0 ? u"Order"_s : i == 1 ? u"Unit Price"_s : u"C"_s + QString::number(i);
        columns << f.addColumn(table, name, u"Character"_s, 6000);
    }
    // Start 1, end 0, quantity 1: one row.
    const long rule = f.addTableRule(table, 1, 0, 1);
    for (int i = 0; i < values.size(); ++i) {
        f.setColumnRule(rule, columns[i], u"Constant Value"_s, values[i]);
    }

    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"hostile.sql"_s, &script));

    const QString path = QDir(f.folder()).filePath(u"hostile.mdb"_s);
    // The table's column order matches the values list, so rs.value(i) lines up with values[i]
    // below.
    auto target = db::Database::createFile(path);
    target->execute(u"create table [Order Lines] ([Order] TEXT, [Unit Price] TEXT, [C2] TEXT, [C3] TEXT, [C4] TEXT, "
                    "[C5] TEXT, [C6] TEXT)"_s);
    // A Jet script ends each statement with a line that holds one blank.
    int statements = 0;
    // Each piece holding "insert into" is sent to the target exactly as the script wrote it;
    // exactly one statement is expected.
    for (const QString &statement : script.split(u"\n \n"_s)) {
        if (statement.contains(u"insert into"_s)) {
            target->execute(statement);
            ++statements;
        }
    }
    QCOMPARE(statements, 1);
    const db::Recordset rs = target->openRecordset(u"select * from [Order Lines]"_s);
    QCOMPARE(rs.recordCount(), 1);
    // Every value must read back exactly as given, so the script's quoting changed none of them.
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(rs.value(i).toString(), values[i]);
    }
}

void tst_GenerateRun::databaseOutputIntoAnEmbeddedTarget()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"PEOPLE"_s);
    f.addColumn(table, u"ID"_s, u"Long Integer"_s);
    f.addColumn(table, u"NAME"_s, u"Character"_s, 20);
    f.addColumn(table, u"ACTIVE"_s, u"Boolean"_s);
    f.addColumn(table, u"BORN"_s, u"Date"_s);
    f.addTableRule(table, 1, 25, 25);

    const QString path = QDir(f.folder()).filePath(u"target.mdb"_s);
    {
        // The creating connection closes at the end of its scope, before the target is opened for
        // the run.
        auto create = db::Database::createFile(path);
        create->execute(u"create table PEOPLE (ID INTEGER, NAME TEXT(20), ACTIVE BIT, BORN DATETIME)"_s);
    }
    modKestrova::gDAODatabase = db::Database::openFile(path);
    // gDataAccess D with gTargetDBMS Jet and textFile false sends the rows into gDAODatabase.
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetDBMS = u"Jet"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    QVERIFY(TestDataGenerateAll(window));
    QVERIFY(window.runErrors.isEmpty());

    QCOMPARE(modKestrova::gDAODatabase->scalar(u"select count(*) from PEOPLE"_s).toInt(), 25);
    // A Character column writes its name before the row number, so row 7 holds NAME7.
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"select NAME from PEOPLE where ID = 7"_s).toString(), u"NAME7"_s);
    // Booleans must be stored as 0 or -1 only.
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"select count(*) from PEOPLE where ACTIVE not in (0, -1)"_s).toInt(),
             0);
    // The file keeps its own journal and flush setting.
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"pragma journal_mode"_s).toString(), u"delete"_s);
    QCOMPARE(modKestrova::gDAODatabase->scalar(u"pragma synchronous"_s).toInt(), 2);
    QVERIFY(!QFile::exists(path + u"-wal"_s));
    // The target connection belongs to its owner: the run leaves it open, and lets others at the file.
    QVERIFY(modKestrova::gDAODatabase->isOpen());
    // A second connection can still insert, so the run holds no lock on the file.
    auto other = db::Database::openFile(path);
    other->execute(u"insert into PEOPLE (ID, NAME) values (100, 'other')"_s);
    QCOMPARE(other->scalar(u"select count(*) from PEOPLE"_s).toInt(), 26);
    other->close();
    // Reset so the next test starts without a target database.
    modKestrova::gDAODatabase.reset();
}

void tst_GenerateRun::anEmbeddedTargetTakesTheRowsOfATableWithAnOwner_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("owner");
    // A definition read from a server keeps its owners; the embedded engine's tables have none.
    for (const QString &format : {u"Jet"_s, u"DB2 Universal Database"_s, u"NonStop SQL (with define)"_s}) {
        QTest::addRow("%s, an owner", qPrintable(format)) << format << u"SALES"_s;
        QTest::addRow("%s, none", qPrintable(format)) << format << QString();
    }
}

void tst_GenerateRun::anEmbeddedTargetTakesTheRowsOfATableWithAnOwner()
{
    QFETCH(QString, format);
    QFETCH(QString, owner);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"PEOPLE"_s, owner);
    f.addColumn(table, u"ID"_s, u"Long Integer"_s);
    f.addTableRule(table, 1, 5, 5);
    // Y asks for the table's own owner; the embedded table PEOPLE has none, and each format must
    // still store its 5 rows there.
    modKestrova::gCodeDatabaseOwner = u"Y"_s;
    modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
    modKestrova::gDAODatabase->execute(u"create table PEOPLE (ID INTEGER)"_s);
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetDBMS = format;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ran = TestDataGenerateAll(window);
    const int stored = modKestrova::gDAODatabase->scalar(u"select count(*) from PEOPLE"_s).toInt();
    // Read and reset before the checks: a failing QVERIFY returns at once and would leave
    // gDAODatabase set.
    modKestrova::gDAODatabase.reset();
    QVERIFY2(ran && window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QCOMPARE(stored, 5);
}

void tst_GenerateRun::aTargetErrorShowsTheQuestionBoxWithTheStatementSent_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("statement");
    // The first row fails at once; later rows of a bound target keep their values apart from the
    // statement text and write them when an error stops the run: a row sent and refused, and a
    // row whose third value cannot be made.
    const QString head = u") values (\n"_s;
    // MISSING is never created in the target, so row 1, with BORN 9999-12-30, fails when sent.
    QTest::newRow("missing table, first row")
        << u"MISSING"_s << u"insert into MISSING\n(\nID,\nNAME,\nBORN\n"_s + head + u"1,\n'NAME1',\n'9999-12-30'\n)"_s;
    // PEOPLE's check refuses BORN 9999-12-31 in row 2, after row 1 was stored.
    QTest::newRow("refused, second row") << u"PEOPLE"_s
                                         << u"insert into PEOPLE\n(\nID,\nNAME,\nBORN\n"_s + head +
                                                u"2,\n'NAME2',\n'9999-12-31'\n)"_s;
    // DATES takes rows 1 and 2; row 3's BORN would pass the year 9999, so its statement ends after
    // NAME3's value.
    QTest::newRow("date overflow, third row")
        << u"DATES"_s << u"insert into DATES\n(\nID,\nNAME,\nBORN\n"_s + head + u"3,\n'NAME3',\n"_s;
}

void tst_GenerateRun::aTargetErrorShowsTheQuestionBoxWithTheStatementSent()
{
    QFETCH(QString, table);
    QFETCH(QString, statement);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long tableId = f.addTable(table);
    f.addColumn(tableId, u"ID"_s, u"Integer"_s);
    f.addColumn(tableId, u"NAME"_s, u"Character"_s, 20);
    const long born = f.addColumn(tableId, u"BORN"_s, u"Date"_s);
    const long rule = f.addTableRule(tableId, 1, 5, 5);
    f.setColumnRule(rule, born, u"Date Time Increment"_s, u"D"_s);
    // With this start date and a one-day step, rows 1, 2 and 3 carry 9999-12-30, 9999-12-31 and a
    // date past the year 9999, as the expected statements show.
    f.setOption(u"Default Start Date"_s, QDateTime(QDate(9999, 12, 29), QTime(0, 0)));

    const QString path = QDir(f.folder()).filePath(u"target.mdb"_s);
    {
        auto target = db::Database::createFile(path);
        // BORN is text here, and its check refuses 9999-12-31 and later.
        target->execute(u"create table PEOPLE (ID integer primary key, NAME varchar(20), "
                        "BORN varchar(10) check (BORN < '9999-12-31'))"_s);
        target->execute(u"create table DATES (ID integer primary key, NAME varchar(20), BORN varchar(10))"_s);
    }
    modKestrova::gDAODatabase = db::Database::openFile(path);
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    // On a run error the window calls ShowCurrentInsertSQL, which shows the current row's
    // statement in the question box; gQuestionKind then names that box.
    window.onRunError = [](const RunState &run) { ShowCurrentInsertSQL(run); };
    QVERIFY(!TestDataGenerateAll(window));
    QCOMPARE(window.runErrors.size(), 1);
    QVERIFY(window.runErrors.first().startsWith(u"Error: "_s));
    QCOMPARE(modKestrova::gQuestionKind, u"Insert SQL"_s);
    QCOMPARE(f.ui().lastMessage().text, statement);
    // gRepository and gValuesDB are released after the stop.
    QVERIFY(!modKestrova::gRepository);
    QVERIFY(!modKestrova::gValuesDB);
    modKestrova::gDAODatabase.reset();
}

// QTEST_MAIN supplies main(), which creates the application object and runs each test slot of
// tst_GenerateRun; the .moc include below provides the meta-object code that Q_OBJECT needs in
// this source file.
QTEST_MAIN(tst_GenerateRun)
#include "tst_generaterun.moc"
