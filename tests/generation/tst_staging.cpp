/*
 * Qt Test cases for the staging pass of test-data generation and how it resolves foreign keys.
 * Each case builds a scenario through GenerationFixture: tables, columns, table rules, column
 * rules, and dependencies that addDependency writes straight into the resolver dependency table.
 * It then runs the scenario to a Jet script or a target database and checks the result in one of
 * four ways: the values columnValues parses from the script, the tables and fields of the staging
 * database TestData.mdb in gTSODirectory, the last message the fixture's ui recorded, or whether
 * loadScript can load the script into a fresh database with foreign keys enforced. Failing runs
 * are also checked to leave no output file behind. One case calls
 * modStagingDatabase::fParentRowNumber directly to pin the arithmetic that maps a child row to its
 * parent row.
 */
#include "FileModes.h"
#include "GenerationFixture.h"
#include "ValueSourceFixture.h"

#include "generation/modGenerateData.h"
#include "generation/modStagingDatabase.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace kestrova::modGenerateData;
using namespace Qt::StringLiterals;

namespace
{

// Records that a child rule's column takes its values from a parent rule's column. increment is
// written to [Increment parent count] and childrenPerParent to [Quantity children per parent]; the
// latter defaults to 1 when a case gives no value.
void addDependency(long childRule, long childTable, long childColumn, long parentRule, long parentTable,
                   long parentColumn, long increment, long childrenPerParent = 1)
{
    // [FK DBS Id] and [FK TSO Id] are fixed at 1 in the SQL text. The eight ids and counts are
    // bound to the placeholders in the same order as the column list.
    GenerationFixture::execute(
        u"insert into [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], [FK Child TAB Id],"
        " [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], [FK Parent COL Id], [Increment parent count],"
        " [Quantity children per parent]) values (1, 1, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {qlonglong(childRule), qlonglong(childTable), qlonglong(childColumn), qlonglong(parentRule),
         qlonglong(parentTable), qlonglong(parentColumn), qlonglong(increment), qlonglong(childrenPerParent)});
}

//! The values of one column in every insert statement of a Jet script for one table.
QStringList columnValues(const QString &script, const QString &table, const QString &column)
{
    // Each statement is read as an insert line, one more header line, one column name per line, a
    // "values (" line, then one value per line in the same order as the names.
    QStringList result;
    // Statements are separated by a line holding a single blank, the same rule loadScript uses.
    const QStringList statements = script.split(u"\n \n"_s);
    for (const QString &statement : statements) {
        // The search text includes the bracketed name and the newline after it, so the table name
        // must close its line. Statements for other tables are skipped.
        const qsizetype head = statement.indexOf(u"insert into ["_s + table + u"]\n"_s);
        if (head < 0) {
            continue;
        }
        // Dropping the text before the insert keeps any leading comment lines out of the name
        // list.
        const QString body = statement.mid(head);
        const qsizetype split = body.indexOf(u"\nvalues (\n"_s);
        // mid(2) skips the insert line and the header line after it, so names holds only the
        // bracketed column names.
        const QStringList names = body.left(split).split(u'\n').mid(2);
        // 10 is the length of "\nvalues (\n", so the values start right after that marker.
        const QStringList values = body.mid(split + 10).split(u'\n');
        // Every name except the last carries a trailing comma, so the comma form is tried first.
        // If the column is absent, at is -1, values.value(-1) returns an empty string, and that
        // statement contributes an empty entry.
        const qsizetype at = names.indexOf(u"["_s + column + u"],"_s) >= 0 ? names.indexOf(u"["_s + column + u"],"_s)
                                                                           : names.indexOf(u"["_s + column + u"]"_s);
        QString value = values.value(at);
        // Value lines carry the same trailing comma as their names. The last value has none.
        if (value.endsWith(u',')) {
            value.chop(1);
        }
        // The result holds one entry per matching insert, in script order, so index i is the i-th
        // generated row of the table.
        result << value;
    }
    return result;
}

//! A name as the embedded engine reads it whatever it holds.
QString doubleQuoted(QString name)
{
    // Doubling each double quote inside double quotes makes any name a single identifier; brackets
    // need no escape. For example, P"A] becomes "P""A]".
    return u'"' + name.replace(u'"', u"\"\""_s) + u'"';
}

//! Runs every statement of a Jet script on a database; the statements end at lines holding one blank.
void loadScript(db::Database &database, const QString &script)
{
    // Comment lines are dropped wherever they occur. Every other line is appended with its newline
    // until a line that is exactly one blank executes the accumulated text. Text after the last
    // such line is never executed, so callers end each script with that separator.
    QString statement;
    for (const QString &line : script.split(u'\n')) {
        if (line.startsWith(u"--"_s)) {
            continue;
        }
        // Only a line that is exactly " " ends a statement. An empty line or two blanks stays part
        // of the statement text.
        if (line == u" "_s) {
            database.execute(statement);
            statement.clear();
        } else {
            statement += line + u'\n';
        }
    }
}

} // namespace

// Each private slot is one test. The slots ending in _data supply rows to the slot of the same
// name without the suffix. Every other test builds its own GenerationFixture, so no scenario
// carries over between tests.
class tst_Staging : public QObject
{
    Q_OBJECT

private slots:
    void parentRowNumber_data();
    void parentRowNumber();
    void uniqueRetriesUntilTheLimit();
    void compoundUniqueValuesAreRetried();
    void compoundUniqueRetriesUntilTheLimit();
    void compoundKeysCompareWholeValues_data();
    void compoundKeysCompareWholeValues();
    void oneToManyKeysComeFromTheParentRows();
    void compositeForeignKey();
    void keysFromParentsAreUniqueAfterRetries_data();
    void keysFromParentsAreUniqueAfterRetries();
    void aUniqueForeignKeyWithMoreChildrenThanParentsStops();
    void aKeyFromTheParentsRowsIsToldBeforeTheRun_data();
    void aKeyFromTheParentsRowsIsToldBeforeTheRun();
    void tablesWhoseSetKeysNameEachOtherAreToldBeforeTheRun_data();
    void tablesWhoseSetKeysNameEachOtherAreToldBeforeTheRun();
    void chainSortedChildFirstResolvesParentsFirst();
    void aCycleIsRefusedBeforeTheRun();
    void anIncrementBelowOneIsRefused();
    void aMissingParentRowNamesTheTables();
    void stagingTablesFieldsAndQuotes();
    void stagingFilesAreReadableByTheirOwnerOnly();
    void namesHoldingABracketStage_data();
    void namesHoldingABracketStage();
    void aTrackedRuleWithoutTrackedColumnsNumbersItsRows();
};

void tst_Staging::parentRowNumber_data()
{
    // fParentRowNumber takes start and end of the child rule's range, its quantity, the child row,
    // the increment and the number of parents. end is passed by reference and may be rewritten.
    QTest::addColumn<long>("start");
    QTest::addColumn<long>("end");
    QTest::addColumn<long>("quantity");
    QTest::addColumn<long>("increment");
    QTest::addColumn<long>("parents");
    QTest::addColumn<QList<long>>("expected"); // rows 1..n

    // Increment 3 over two parents gives three child rows to each parent in turn. Rows 1-3 go to
    // parent 1, rows 4-6 to parent 2, and row 7 wraps back to parent 1.
    QTest::newRow("increment 3, two parents") << 1L << 8L << 8L << 3L << 2L << QList<long>{1, 1, 1, 2, 2, 2, 1, 1};
    QTest::newRow("increment 1, five parents") << 1L << 6L << 6L << 1L << 5L << QList<long>{1, 2, 3, 4, 5, 1};
    // Here the first 20 rows follow the 1,1,1,2,2,2 cycle and row 21 returns 0, the value the
    // function gives for a row it does not map to a parent.
    QTest::newRow("whole cycles: range 1-10, quantity 15")
        << 1L << 10L << 15L << 3L << 2L << QList<long>{1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 0};
    // With end 0 the range end becomes the start and the quantity of 3 bounds the rows. Increment
    // 2 over four parents gives 1, 1, 2, and row 4 gets 0.
    QTest::newRow("end 0: quantity rows") << 5L << 0L << 3L << 2L << 4L << QList<long>{1, 1, 2, 0};
    // With a parent count of 0, each row maps to parent 1.
    QTest::newRow("no parent quantity: parent 1") << 1L << 3L << 3L << 1L << 0L << QList<long>{1, 1, 1};
    // A zero quantity or a zero increment yields 0 for each row asked.
    QTest::newRow("quantity 0") << 1L << 3L << 0L << 1L << 2L << QList<long>{0, 0};
    QTest::newRow("increment 0") << 1L << 3L << 3L << 0L << 2L << QList<long>{0, 0, 0};
}

void tst_Staging::parentRowNumber()
{
    QFETCH(long, start);
    QFETCH(long, end);
    QFETCH(long, quantity);
    QFETCH(long, increment);
    QFETCH(long, parents);
    QFETCH(QList<long>, expected);
    QList<long> actual;
    // e is reset from end for each row because fParentRowNumber writes through that reference.
    for (long row = 1; row <= long(expected.size()); ++row) {
        long e = end;
        actual << modStagingDatabase::fParentRowNumber(start, e, quantity, row, increment, parents);
        // The function must replace an end below 1 with start and leave any other end unchanged.
        QCOMPARE(e, end < 1 ? start : end);
    }
    QCOMPARE(actual, expected);
}

void tst_Staging::uniqueRetriesUntilTheLimit()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long t = f.addTable(u"PEOPLE"_s);
    const long name = f.addColumn(t, u"NAME"_s, u"Character"_s, 20);
    // The fixture's table rules take the start of the range, its end and the row count; for PEOPLE
    // that is rows 1-3, three rows.
    const long rule = f.addTableRule(t, 1, 3, 3);
    // Five tries at a fresh value before the run gives up.
    f.setTableRule(rule, u"Retry Count Data Unique"_s, 5);
    // One name read from a file, over and over: no count before the run can tell it, so the
    // staging pass meets the repeat itself.
    const QString values = QDir(f.folder()).filePath(u"names.txt"_s);
    QFile file(values);
    // Fifty identical lines, so every value the source yields is the same name.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray("O'Brien\n").repeated(50)) > 0);
    file.close();
    // NAME is read from field 1 of the comma-delimited file, without quotes, for this rule.
    ValueSourceFixture::addValueSource(rule, t, name, u"D"_s,
                                       {{u"Name and Path"_s, values},
                                        {u"Delimiter"_s, u","_s},
                                        {u"Delimited Field Number"_s, 1},
                                        {u"Code Input Value In Quotes"_s, u"N"_s}});
    f.setColumnRule(rule, name, u"Flag Column Unique"_s, true);

    // The second row already repeats the first and five retries cannot change it, so the run
    // fails.
    QVERIFY(!f.runToFile(u"Jet"_s, u"unique.sql"_s));
    // The message separates its parts with carriage returns and ends with the last value tried,
    // quote included.
    QCOMPARE(f.ui().lastMessage().text, u"Cannot generate another unique value for \r\rTable: PEOPLE\rColumn: NAME"
                                        "\r\rLast generated value: O'Brien"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    // A run that stops leaves no staging files behind.
    QCOMPARE(QDir(modKestrova::gTSODirectory).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_Staging::compoundUniqueValuesAreRetried()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long t = f.addTable(u"PAIRS"_s);
    const long a = f.addColumn(t, u"A"_s, u"Integer"_s);
    const long b = f.addColumn(t, u"B"_s, u"Integer"_s);
    const long rule = f.addTableRule(t, 1, 4, 4);
    // Both columns form one compound unique key over 1..2 with range order R, which allows exactly
    // four distinct pairs.
    for (const long c : {a, b}) {
        f.setColumnRule(rule, c, u"Flag Compound Column Unique"_s, true);
        f.setColumnRule(rule, c, u"Start Range"_s, 1);
        f.setColumnRule(rule, c, u"End Range"_s, 2);
        f.setColumnRule(rule, c, u"Range order"_s, u"R"_s);
    }
    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"pairs.sql"_s, &script));
    const QStringList as = columnValues(script, u"PAIRS"_s, u"A"_s);
    const QStringList bs = columnValues(script, u"PAIRS"_s, u"B"_s);
    QCOMPARE(as.size(), 4);
    QSet<QString> pairs;
    for (int i = 0; i < 4; ++i) {
        // A slash joins the two values so that pairs like 1/12 and 11/2 stay apart in the set.
        pairs.insert(as[i] + u'/' + bs[i]);
    }
    // Four rows over a 2-by-2 space must use each pair exactly once, so every repeat drawn was
    // retried away.
    QCOMPARE(pairs.size(), 4);
}

void tst_Staging::compoundUniqueRetriesUntilTheLimit()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long t = f.addTable(u"PAIRS"_s);
    const long a = f.addColumn(t, u"A"_s, u"Integer"_s);
    const long b = f.addColumn(t, u"B"_s, u"Integer"_s);
    const long rule = f.addTableRule(t, 1, 3, 3);
    // A retry count of 1 allows no second try, so the first repeated pair ends the run.
    f.setTableRule(rule, u"Retry Count Data Unique"_s, 1);
    for (const long c : {a, b}) {
        f.setColumnRule(rule, c, u"Flag Compound Column Unique"_s, true);
        f.setColumnRule(rule, c, u"Start Range"_s, 1);
        f.setColumnRule(rule, c, u"End Range"_s, 2);
    }
    // Sequential 1, 2, 1: the third row repeats the first.
    QVERIFY(!f.runToFile(u"Jet"_s, u"pairs.sql"_s));
    // The compound message names the table but no column, and ends right after it.
    QCOMPARE(f.ui().lastMessage().text,
             u"Cannot generate another set of compound unique values for \r\rTable: PAIRS\r"_s);
}

void tst_Staging::compoundKeysCompareWholeValues_data()
{
    QTest::addColumn<int>("aEnd"); // A runs 1, 2, … aEnd, 1, …; B likewise to bEnd
    QTest::addColumn<int>("bEnd");
    QTest::addColumn<int>("rows");

    // Rows 12 and 110 are 1/12 and 11/2: the same digits in a row.
    QTest::newRow("pairs whose digits run alike") << 11 << 12 << 110;
    // aEnd 1 keeps A at 1 throughout, so the three rows differ only in B (1, 2, 3).
    QTest::newRow("only the second column differs") << 1 << 3 << 3;
    QTest::newRow("only the first column differs") << 3 << 1 << 3;
}

void tst_Staging::compoundKeysCompareWholeValues()
{
    QFETCH(int, aEnd);
    QFETCH(int, bEnd);
    QFETCH(int, rows);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long t = f.addTable(u"PAIRS"_s);
    const long a = f.addColumn(t, u"A"_s, u"Integer"_s);
    const long b = f.addColumn(t, u"B"_s, u"Integer"_s);
    // rows serves as both the end of the range and the row count.
    const long rule = f.addTableRule(t, 1, rows, rows);
    // No retry: a pair taken for a repeat ends the run.
    f.setTableRule(rule, u"Retry Count Data Unique"_s, 1);
    // Each pair binds a column id to the end of its own range.
    for (const auto &[column, end] : {std::pair{a, aEnd}, std::pair{b, bEnd}}) {
        f.setColumnRule(rule, column, u"Flag Compound Column Unique"_s, true);
        f.setColumnRule(rule, column, u"Start Range"_s, 1);
        f.setColumnRule(rule, column, u"End Range"_s, end);
    }
    QString script;
    // Success means no pair was wrongly seen as a repeat, since with one try any repeat would stop
    // the run.
    QVERIFY(f.runToFile(u"Jet"_s, u"pairs.sql"_s, &script));
    QStringList expectedA;
    QStringList expectedB;
    // Both columns count in sequence and wrap. At i = 109, A is 1 + 109 % 11 = 11 and B is 1 + 109
    // % 12 = 2. lcm(11, 12) = 132 exceeds 110, so all pairs differ.
    for (int i = 0; i < rows; ++i) {
        expectedA << QString::number(1 + i % aEnd);
        expectedB << QString::number(1 + i % bEnd);
    }
    QCOMPARE(columnValues(script, u"PAIRS"_s, u"A"_s), expectedA);
    QCOMPARE(columnValues(script, u"PAIRS"_s, u"B"_s), expectedB);
}

void tst_Staging::oneToManyKeysComeFromTheParentRows()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long customer = f.addTable(u"CUSTOMER"_s);
    const long custId = f.addColumn(customer, u"CUST_ID"_s, u"Integer"_s);
    const long orders = f.addTable(u"ORDERS"_s);
    f.addColumn(orders, u"ORDER_ID"_s, u"Integer"_s);
    const long orderCust = f.addColumn(orders, u"CUST_ID"_s, u"Integer"_s);
    // The parent rule's range 101-103 gives CUSTOMER.CUST_ID its values 101, 102 and 103.
    const long parentRule = f.addTableRule(customer, 101, 103, 3);
    const long childRule = f.addTableRule(orders, 1, 7, 7);
    // Increment 2 and two children per parent give each customer two consecutive orders.
    addDependency(childRule, orders, orderCust, parentRule, customer, custId, 2, 2);

    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"orders.sql"_s, &script));
    QCOMPARE(columnValues(script, u"CUSTOMER"_s, u"CUST_ID"_s), (QStringList{u"101"_s, u"102"_s, u"103"_s}));
    // Six orders cover the three customers two by two, and the seventh wraps back to 101.
    QCOMPARE(columnValues(script, u"ORDERS"_s, u"CUST_ID"_s),
             (QStringList{u"101"_s, u"101"_s, u"102"_s, u"102"_s, u"103"_s, u"103"_s, u"101"_s}));
    // ORDER_ID gets its values from the child rule's own range, so only the row count is checked.
    QCOMPARE(columnValues(script, u"ORDERS"_s, u"ORDER_ID"_s).size(), 7);
}

void tst_Staging::compositeForeignKey()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long parent = f.addTable(u"PARENT"_s);
    const long k1 = f.addColumn(parent, u"K1"_s, u"Integer"_s);
    const long k2 = f.addColumn(parent, u"K2"_s, u"Character"_s, 10);
    const long child = f.addTable(u"CHILD"_s);
    f.addColumn(child, u"ID"_s, u"Integer"_s);
    const long p1 = f.addColumn(child, u"P1"_s, u"Integer"_s);
    const long p2 = f.addColumn(child, u"P2"_s, u"Character"_s, 10);
    const long parentRule = f.addTableRule(parent, 1, 2, 2);
    const long childRule = f.addTableRule(child, 1, 4, 4);
    // Two dependencies between the same pair of rules, each with increment 1, together form a
    // composite key.
    addDependency(childRule, child, p1, parentRule, parent, k1, 1);
    addDependency(childRule, child, p2, parentRule, parent, k2, 1);

    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"composite.sql"_s, &script));
    const QString database = QDir(f.folder()).filePath(u"composite.db"_s);
    auto check = db::Database::createFile(database);
    check->execute(u"PRAGMA foreign_keys = ON"_s);
    check->execute(u"create table PARENT (K1 integer, K2 text, primary key (K1, K2))"_s);
    check->execute(u"create table CHILD (ID integer primary key, P1 integer, P2 text,"
                   " foreign key (P1, P2) references PARENT (K1, K2))"_s);
    // Each child row must match a PARENT row on both columns at once, or the enforced composite
    // key rejects it.
    loadScript(*check, script);
    // Four rows shows each insert was accepted.
    QCOMPARE(check->scalar(u"select count(*) from CHILD"_s).toInt(), 4);
    // Concatenating P1 and P2 counts the distinct parent pairs referenced. Two means each of the
    // two parents is used, taken from the same parent row for both columns.
    QCOMPARE(check->scalar(u"select count(distinct P1 || P2) from CHILD"_s).toInt(), 2);
}

void tst_Staging::keysFromParentsAreUniqueAfterRetries_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<bool>("unique");
    // Three children per parent: LINE 1 to 3 drawn at random repeats within a parent, and a
    // retry draws again; 1 to 2 in turn cannot make three lines of a parent differ.
    QTest::newRow("random lines, retried") << u"R"_s << 3 << true;
    QTest::newRow("too few lines") << u"S"_s << 2 << false;
}

void tst_Staging::keysFromParentsAreUniqueAfterRetries()
{
    QFETCH(QString, order);
    QFETCH(int, lineEnd);
    QFETCH(bool, unique);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long orders = f.addTable(u"ORDERS"_s);
    const long orderId = f.addColumn(orders, u"ORDER_ID"_s, u"Integer"_s);
    const long lines = f.addTable(u"LINES"_s);
    const long lineOrder = f.addColumn(lines, u"ORDER_ID"_s, u"Integer"_s);
    const long line = f.addColumn(lines, u"LINE"_s, u"Integer"_s);
    const long parentRule = f.addTableRule(orders, 1, 4, 4);
    const long childRule = f.addTableRule(lines, 1, 12, 12);
    f.setTableRule(childRule, u"Retry Count Data Unique"_s, 200);
    // Increment 3 gives each of the four orders three consecutive lines, 12 in all.
    addDependency(childRule, lines, lineOrder, parentRule, orders, orderId, 3);
    // ORDER_ID and LINE together form the compound unique key, so LINE must differ within each
    // order.
    for (const long c : {lineOrder, line}) {
        f.setColumnRule(childRule, c, u"Flag Compound Column Unique"_s, true);
    }
    f.setColumnRule(childRule, line, u"Start Range"_s, 1);
    f.setColumnRule(childRule, line, u"End Range"_s, lineEnd);
    // R draws LINE at random, so the 200 retries can redraw repeats. S counts in turn, and a range
    // of 1-2 cannot give three different lines.
    f.setColumnRule(childRule, line, u"Range order"_s, order);

    QString script;
    // The run must succeed exactly when the row expects unique keys.
    QCOMPARE(f.runToFile(u"Jet"_s, u"lines.sql"_s, &script), unique);
    if (!unique) {
        QCOMPARE(f.ui().lastMessage().text,
                 u"Cannot generate another set of compound unique values for \r\rTable: LINES\r"_s);
        // A failed run writes no script file.
        QVERIFY(!QFile::exists(QDir(f.folder()).filePath(u"lines.sql"_s)));
        return;
    }
    const QStringList keys = columnValues(script, u"LINES"_s, u"ORDER_ID"_s);
    const QStringList numbers = columnValues(script, u"LINES"_s, u"LINE"_s);
    // Retries change LINE only: ORDER_ID still follows the parent rows three by three.
    QCOMPARE(keys, (QStringList{u"1"_s, u"1"_s, u"1"_s, u"2"_s, u"2"_s, u"2"_s, u"3"_s, u"3"_s, u"3"_s, u"4"_s, u"4"_s,
                                u"4"_s}));
    QSet<QString> pairs;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        pairs.insert(keys[i] + u'/' + numbers[i]);
    }
    // Twelve distinct ORDER_ID/LINE pairs means no repeat survived.
    QCOMPARE(pairs.size(), 12);
}

void tst_Staging::aUniqueForeignKeyWithMoreChildrenThanParentsStops()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long people = f.addTable(u"PEOPLE"_s);
    const long personId = f.addColumn(people, u"PERSON_ID"_s, u"Integer"_s);
    const long passports = f.addTable(u"PASSPORTS"_s);
    f.addColumn(passports, u"NUMBER"_s, u"Integer"_s);
    const long holder = f.addColumn(passports, u"PERSON_ID"_s, u"Integer"_s);
    // Two people and three passports, with one holder per passport by increment 1: the third
    // passport can only repeat a person.
    const long parentRule = f.addTableRule(people, 1, 2, 2);
    const long childRule = f.addTableRule(passports, 1, 3, 3);
    addDependency(childRule, passports, holder, parentRule, people, personId, 1);
    // Marking the key column unique is what turns that repeat into a stop.
    f.setColumnRule(childRule, holder, u"Flag Column Unique"_s, true);

    QVERIFY(!f.runToFile(u"Jet"_s, u"passports.sql"_s));
    QCOMPARE(f.ui().lastMessage().text,
             u"Cannot generate another unique value for \r\rTable: PASSPORTS\rColumn: PERSON_ID\r\r"
             "The values come from the parent rows, and this table has more rows than they have distinct keys. "
             "Nothing was written."_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
    // The stop comes before any output is written.
    QVERIFY(!QFile::exists(QDir(f.folder()).filePath(u"passports.sql"_s)));
}

void tst_Staging::aKeyFromTheParentsRowsIsToldBeforeTheRun_data()
{
    // 100 orders; ORDER_EXTRA's identifier is its key to its order, LINE's its order and its
    // number, counted from LINE's range 1..lines.
    QTest::addColumn<QString>("child");
    QTest::addColumn<long>("quantity");
    QTest::addColumn<long>("increment");
    QTest::addColumn<long>("lines");
    QTest::addColumn<QString>("message"); // empty: the run writes every row, no key twice

    // Advice for a key of more than one column, where widening the other columns' range is
    // possible.
    const QString advice = u"\r\rIn Set Foreign Keys, lower the quantity generated for each parent row (and its "
                           "increment), or widen the range of the key's other columns."_s;
    // A key of one column has no other columns.
    const QString oneColumn = u"\r\rIn Set Foreign Keys, lower the quantity generated for each parent row (and its "
                              "increment) to 1, or give the parent rule more rows: the key takes nothing but the "
                              "parent's row."_s;
    // 100 rows, one per order: each key is used once and the run goes through.
    QTest::newRow("one-to-one, one for each order") << u"ORDER_EXTRA"_s << 100L << 1L << 1L << u""_s;
    QTest::newRow("one-to-one, one more than the orders")
        << u"ORDER_EXTRA"_s << 101L << 1L << 1L
        << u"The rule for table ORDER_EXTRA makes 101 rows, but its key ORDER_ID takes its values from the 100 rows "
           "of table ORDERS, which keep it different for only 100 rows: the key would repeat."_s +
               oneColumn;
    // With increment 2, two rows share each order's key, so the key stays distinct for only one
    // row.
    QTest::newRow("one-to-one, two for each order")
        << u"ORDER_EXTRA"_s << 200L << 2L << 1L
        << u"The rule for table ORDER_EXTRA makes 200 rows, but its key ORDER_ID takes its values from the 100 rows "
           "of table ORDERS, which keep it different for only 1 row: the key would repeat."_s +
               oneColumn;
    // Three lines per order, numbered 1-3, give 100 × 3 = 300 distinct keys for 300 rows.
    QTest::newRow("three lines to an order, numbered 1-3") << u"LINE"_s << 300L << 3L << 3L << u""_s;
    // Numbering 1-2 gives only two distinct keys per order, fewer than the three lines.
    QTest::newRow("three lines to an order, numbered 1-2")
        << u"LINE"_s << 300L << 3L << 2L
        << u"The rule for table LINE makes 300 rows, but its key ORDER_ID, LINE_NO takes its values from the 100 "
           "rows of table ORDERS and the range 1-2, which keep it different for only 2 rows: the key would "
           "repeat."_s +
               advice;
}

void tst_Staging::aKeyFromTheParentsRowsIsToldBeforeTheRun()
{
    QFETCH(QString, child);
    QFETCH(long, quantity);
    QFETCH(long, increment);
    QFETCH(long, lines);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long orders = f.addTable(u"ORDERS"_s);
    const long orderId = f.addColumn(orders, u"ID"_s, u"Integer"_s);
    const long table = f.addTable(child);
    const long key = f.addColumn(table, u"ORDER_ID"_s, u"Integer"_s);
    // Only LINE gets a second key column. ORDER_EXTRA leaves number at 0.
    const long number = child == u"LINE"_s ? f.addColumn(table, u"LINE_NO"_s, u"Integer"_s) : 0;
    // Marks the child's key columns as identifiers, the check that the run applies before
    // generating.
    for (const long column : {key, number}) {
        f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                  {qlonglong(table), qlonglong(column)});
    }
    // The parent's ID is an identifier too.
    f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
              {qlonglong(orders), qlonglong(orderId)});
    const long parentRule = f.addTableRule(orders, 1, 100, 100);
    // LINE_NO draws from the child rule's range 1..lines, and quantity is the row count.
    const long childRule = f.addTableRule(table, 1, lines, quantity);
    // Integer division gives 1, 1, 2, 3 and 3 children per parent for 100, 101, 200 and 300 rows.
    addDependency(childRule, table, key, parentRule, orders, orderId, increment, quantity / 100);

    QString script;
    const bool generated = f.runToFile(u"Jet"_s, u"keys.sql"_s, &script);
    if (!message.isEmpty()) {
        QVERIFY(!generated);
        QCOMPARE(f.ui().lastMessage().text, message);
        QVERIFY(!QFile::exists(QDir(f.folder()).filePath(u"keys.sql"_s)));
        return;
    }
    QVERIFY(generated);
    // Loaded where both keys are enforced, every row goes in.
    auto check = db::Database::createFile(QDir(f.folder()).filePath(u"keys.db"_s));
    check->execute(u"PRAGMA foreign_keys = ON"_s);
    check->execute(u"create table ORDERS (ID integer primary key)"_s);
    // LINE's primary key pairs the order with its number. ORDER_EXTRA's order key is its whole
    // primary key.
    check->execute(number != 0 ? u"create table LINE (ORDER_ID integer references ORDERS (ID), LINE_NO integer, "
                                 "primary key (ORDER_ID, LINE_NO))"_s
                               : u"create table ORDER_EXTRA (ORDER_ID integer primary key references ORDERS (ID))"_s);
    loadScript(*check, script);
    // Every generated row must pass both the primary key and the foreign key.
    QCOMPARE(check->scalar(u"select count(*) from "_s + child).toLongLong(), qlonglong(quantity));
}

void tst_Staging::tablesWhoseSetKeysNameEachOtherAreToldBeforeTheRun_data()
{
    // Departments and their heads: each side's key set from the other's rule.
    QTest::addColumn<QString>("headKey");  // "rule": from STAFF's rule; "rows": a parent rule over rows
                                           // 1-5, which STAFF's rule writes; "stored": over rows
                                           // 901-905; "null": the key set but written Null
    QTest::addColumn<QString>("optional"); // the key column that takes null, if any
    QTest::addColumn<QString>("message");  // what the run says; empty: it runs

    // The shared first part of each refusal message. The advice that follows depends on which key
    // may be null and where its parent rows come from.
    const QString cycle = u"The tables DEPARTMENT and STAFF refer to each other through keys that are all set, so "
                          "the first of their rows would name a row that is not written yet.\r\r"_s;
    // Advice when HEAD_ID may be null and its parent is a separate rule over STAFF. Unlike the
    // rule cases, it has no step to keep the other table's rule.
    const QString headEmpty = u"Leave the key HEAD_ID of DEPARTMENT empty: in Set Foreign Keys..., choose DEPARTMENT "
                              "(1-5) and HEAD_ID and press Reset this FK; then in Edit Scenario..., select HEAD_ID "
                              "under DEPARTMENT (1-5), choose Null and press Apply."_s;
    // The reset of a key whose parent is the other's generated rule would delete that rule.
    QTest::newRow("both keys from the other's rule, the head optional")
        << u"rule"_s << u"HEAD_ID"_s
        << cycle + u"Leave the key HEAD_ID of DEPARTMENT empty: in Set Foreign Keys..., choose DEPARTMENT (1-5) and "
                   "HEAD_ID, press Reset this FK and answer No to keep the table rule of STAFF (1-10); then in Edit "
                   "Scenario..., select HEAD_ID under DEPARTMENT (1-5), choose Null and press Apply."_s;
    QTest::newRow("both keys from the other's rule, only the department optional")
        << u"rule"_s << u"DEPT_ID"_s
        << cycle + u"Leave the key DEPT_ID of STAFF empty: in Set Foreign Keys..., choose STAFF (1-10) and DEPT_ID, "
                   "press Reset this FK and answer No to keep the table rule of DEPARTMENT (1-5); then in Edit "
                   "Scenario..., select DEPT_ID under STAFF (1-10), choose Null and press Apply."_s;
    // Unticking Add parent table would take STAFF's rows out of the run: the key is set afresh.
    QTest::newRow("both keys from the other's rule, neither optional")
        << u"rule"_s << QString()
        << cycle + u"None of these keys takes Null. Let one of them name rows already in the target: in Set Foreign "
                   "Keys..., choose DEPARTMENT (1-5) and HEAD_ID, press Reset this FK and answer No to keep the table "
                   "rule of STAFF (1-10); then in Set Foreign Keys... again, choose DEPARTMENT (1-5) and HEAD_ID, give "
                   "the parent table a range of rows stored before and press Apply, with Add parent table for data "
                   "generation left unticked."_s;
    // The separate parent rule covers rows 1-5, which STAFF's own rule writes in this run, so the
    // cycle still holds.
    QTest::newRow("a key from a parent rule over rows the run writes, neither optional")
        << u"rows"_s << QString()
        << cycle + u"None of these keys takes Null. Let one of them name rows already in the target: in Set Foreign "
                   "Keys..., choose DEPARTMENT (1-5) and HEAD_ID, give the parent table a range of rows stored before "
                   "and press Apply, with Add parent table for data generation left unticked."_s;
    // Same parent rule, but HEAD_ID may be null, so the advice is to leave it empty.
    QTest::newRow("a key from a parent rule over rows the run writes")
        << u"rows"_s << u"HEAD_ID"_s << cycle + headEmpty;
    // Rows 901-905 are outside this run, so no cycle exists and the run goes on after the
    // question.
    QTest::newRow("a key from a parent rule over rows stored before") << u"stored"_s << QString() << QString();
    // A key written as null names no row, which breaks the cycle.
    QTest::newRow("a key written Null") << u"null"_s << u"HEAD_ID"_s << QString();
}

void tst_Staging::tablesWhoseSetKeysNameEachOtherAreToldBeforeTheRun()
{
    QFETCH(QString, headKey);
    QFETCH(QString, optional);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long department = f.addTable(u"DEPARTMENT"_s);
    const long departmentId = f.addColumn(department, u"ID"_s, u"Integer"_s);
    const long head = f.addColumn(department, u"HEAD_ID"_s, u"Integer"_s);
    const long staff = f.addTable(u"STAFF"_s);
    const long staffId = f.addColumn(staff, u"ID"_s, u"Integer"_s);
    const long staffDepartment = f.addColumn(staff, u"DEPT_ID"_s, u"Integer"_s);
    // Flag Optional is set by column name. HEAD_ID and DEPT_ID each name exactly one column here.
    if (!optional.isEmpty()) {
        f.execute(u"update [Column] set [Flag Optional] = 1 where [Name] = ?"_s, {optional});
    }
    const long departmentRule = f.addTableRule(department, 1, 5, 5);
    const long staffRule = f.addTableRule(staff, 1, 10, 10);
    // By default the head's key comes from STAFF's generated rule, which closes the loop between
    // the two rules.
    long headRule = staffRule;
    if (headKey == u"rows"_s || headKey == u"stored"_s) {
        const long first = headKey == u"rows"_s ? 1 : 901;
        // A second STAFF rule of five rows over 1-5 or 901-905, with its generated-data flag off.
        headRule = f.addTableRule(staff, first, first + 4, 5);
        f.setTableRule(headRule, u"Flag Use Generated Data"_s, false);
    }
    // DEPARTMENT.HEAD_ID takes STAFF.ID from headRule, one head per department.
    addDependency(departmentRule, department, head, headRule, staff, staffId, 1);
    // STAFF.DEPT_ID takes DEPARTMENT.ID two by two: ten staff over five departments.
    addDependency(staffRule, staff, staffDepartment, departmentRule, department, departmentId, 2, 2);
    if (headKey == u"null"_s) {
        // Code N makes HEAD_ID written as null, though its key is still set.
        f.setColumnRule(departmentRule, head, u"Code Generate Data Type"_s, u"N"_s);
    }

    if (headKey == u"stored"_s) {
        // Rows stored before are no rows of this run: the run asks, and Yes goes on.
        f.ui().answer(MsgAnswer::Yes);
    }
    // The window collects run errors that the ui's messages do not hold.
    HeadlessRunWindow window;
    const bool generated = f.runToFile(u"Jet"_s, u"pair.sql"_s, nullptr, &window);
    if (!message.isEmpty()) {
        QVERIFY(!generated);
        QCOMPARE(f.ui().lastMessage().text, message);
        QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Exclamation);
        QVERIFY(!QFile::exists(QDir(f.folder()).filePath(u"pair.sql"_s)));
    } else {
        // When a run that should pass fails, the failure text shows every run error and message.
        QStringList shown = window.runErrors;
        for (const auto &message : f.ui().messages) {
            shown << message.text;
        }
        QVERIFY2(generated, qPrintable(shown.join(u'\n')));
    }
}

void tst_Staging::chainSortedChildFirstResolvesParentsFirst()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    // The tables are added grandchild first, so any resolution that follows this order alone would
    // reach the child before its parent.
    const long grand = f.addTable(u"GRANDCHILD"_s);
    f.addColumn(grand, u"ID"_s, u"Integer"_s);
    const long grandRef = f.addColumn(grand, u"CHILD_ID"_s, u"Integer"_s);
    const long child = f.addTable(u"CHILD"_s);
    const long childId = f.addColumn(child, u"ID"_s, u"Integer"_s);
    const long childRef = f.addColumn(child, u"PARENT_ID"_s, u"Integer"_s);
    const long parent = f.addTable(u"PARENT"_s);
    const long parentId = f.addColumn(parent, u"ID"_s, u"Integer"_s);
    // Child first in sort order; the child's key is its parent's key (a one-to-one chain), so a
    // grandchild that took the child's key before the child was resolved would point nowhere.
    const long grandRule = f.addTableRule(grand, 1, 8, 8);
    const long childRule = f.addTableRule(child, 1, 4, 4);
    // The parent rule makes two rows numbered 501 and 502.
    const long parentRule = f.addTableRule(parent, 501, 502, 2);
    addDependency(grandRule, grand, grandRef, childRule, child, childId, 2);
    addDependency(childRule, child, childRef, parentRule, parent, parentId, 2);
    // The child's ID comes from the parent's ID as well, so a grandchild's CHILD_ID can only be
    // right after the child has been resolved.
    addDependency(childRule, child, childId, parentRule, parent, parentId, 2);

    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"chain.sql"_s, &script));
    const QString database = QDir(f.folder()).filePath(u"chain.db"_s);
    auto check = db::Database::createFile(database);
    check->execute(u"PRAGMA foreign_keys = ON"_s);
    check->execute(u"create table PARENT (ID integer primary key)"_s);
    // Pairs of child rows share a parent's ID, so CHILD.ID cannot be a primary key here.
    check->execute(
        u"create table CHILD (ID integer references PARENT (ID), PARENT_ID integer references PARENT (ID))"_s);
    // GRANDCHILD has no references. Its links are checked by the queries below.
    check->execute(u"create table GRANDCHILD (ID integer, CHILD_ID integer)"_s);
    // Parents first, as a target with enforced keys needs them.
    const QStringList parts = script.split(u"\n \n"_s);
    // The statements are regrouped so that each table loads after the tables it references. The
    // text before each insert is dropped, and a separator is appended so that loadScript runs the
    // last statement.
    for (const QString &table : {u"PARENT"_s, u"CHILD"_s, u"GRANDCHILD"_s}) {
        QString only;
        for (const QString &part : parts) {
            if (part.contains(u"insert into ["_s + table + u"]\n"_s)) {
                only += part.mid(part.indexOf(u"insert into"_s)) + u"\n \n"_s;
            }
        }
        loadScript(*check, only);
    }
    // Child rows 1-2 take 501 and rows 3-4 take 502. Grandchild rows 1-4 map to child rows 1-2 and
    // rows 5-8 to child rows 3-4, so all eight hold 501 or 502.
    QCOMPARE(check->scalar(u"select count(*) from GRANDCHILD"_s).toInt(), 8);
    QCOMPARE(check->scalar(u"select count(*) from GRANDCHILD where CHILD_ID not in (select ID from CHILD)"_s).toInt(),
             0);
    QCOMPARE(check->scalar(u"select count(*) from GRANDCHILD where CHILD_ID not in (501, 502)"_s).toInt(), 0);
}

void tst_Staging::aCycleIsRefusedBeforeTheRun()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long a = f.addTable(u"ALPHA"_s);
    const long ax = f.addColumn(a, u"X"_s, u"Integer"_s);
    const long b = f.addTable(u"BETA"_s);
    const long by = f.addColumn(b, u"Y"_s, u"Integer"_s);
    const long ra = f.addTableRule(a, 1, 2, 2);
    const long rb = f.addTableRule(b, 1, 2, 2);
    // Each table's column takes its values from the other's, so neither can be generated first.
    addDependency(ra, a, ax, rb, b, by, 1);
    addDependency(rb, b, by, ra, a, ax, 1);

    QVERIFY(!f.runToFile(u"Jet"_s, u"cycle.sql"_s));
    const QString text = f.ui().lastMessage().text;
    // Only the start of the message and the two table names are fixed, leaving the listed order
    // open.
    QVERIFY2(text.startsWith(u"The dependencies of these tables form a cycle: "_s), qPrintable(text));
    QVERIFY(text.contains(u"ALPHA"_s) && text.contains(u"BETA"_s));
    QVERIFY(!QFile::exists(QDir(f.folder()).filePath(u"cycle.sql"_s)));
}

void tst_Staging::anIncrementBelowOneIsRefused()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long p = f.addTable(u"P"_s);
    const long pid = f.addColumn(p, u"ID"_s, u"Integer"_s);
    const long c = f.addTable(u"C"_s);
    const long cp = f.addColumn(c, u"P_ID"_s, u"Integer"_s);
    const long rp = f.addTableRule(p, 1, 2, 2);
    const long rc = f.addTableRule(c, 1, 2, 2);
    // An increment of 0 must be refused before generation starts.
    addDependency(rc, c, cp, rp, p, pid, 0);

    QVERIFY(!f.runToFile(u"Jet"_s, u"increment.sql"_s));
    QCOMPARE(f.ui().lastMessage().text, u"The Increment parent count of the dependency of C.P_ID is below 1.\r\r"
                                        "Edit the scenario and correct its dependencies."_s);
}

void tst_Staging::aMissingParentRowNamesTheTables()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long p = f.addTable(u"P"_s);
    const long pid = f.addColumn(p, u"ID"_s, u"Integer"_s);
    const long c = f.addTable(u"C"_s);
    const long cp = f.addColumn(c, u"P_ID"_s, u"Integer"_s);
    // The range 1-0 with a count of 0 makes no parent rows, so child row 1 has nothing to point
    // to.
    const long rp = f.addTableRule(p, 1, 0, 0);
    const long rc = f.addTableRule(c, 1, 2, 2);
    addDependency(rc, c, cp, rp, p, pid, 1);

    // Clearing the record ensures lastMessage comes from this run.
    f.ui().clearRecord();
    QVERIFY(!f.runToFile(u"Jet"_s, u"missing.sql"_s));
    QCOMPARE(f.ui().lastMessage().text, u"Cannot resolve the foreign keys of table C.\r\r"
                                        "Row 1 needs row 1 of table P, which was not generated."_s);
}

void tst_Staging::stagingTablesFieldsAndQuotes()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    // Run with the database-owner code set to N.
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    // The same table name under two owners must become two separate staging tables.
    const long sales = f.addTable(u"ORDERS"_s, u"SALES"_s);
    const long salesNote = f.addColumn(sales, u"NOTE"_s, u"Character"_s, 2000);
    f.addColumn(sales, u"PLAIN"_s, u"Integer"_s);
    const long hr = f.addTable(u"ORDERS"_s, u"HR"_s);
    const long hrCode = f.addColumn(hr, u"CODE"_s, u"Integer"_s, 0, 9);
    const long rs = f.addTableRule(sales, 1, 3, 3);
    const long rh = f.addTableRule(hr, 1, 2, 2);
    f.setColumnRule(rs, salesNote, u"Flag Column Unique"_s, true);
    f.setColumnRule(rs, salesNote, u"Constant Value"_s, u"it's \"quoted\""_s);
    // Code E joins the row's id after the constant, so NOTE stays unique even with a constant
    // value.
    f.setColumnRule(rs, salesNote, u"Concat Value with Id"_s, u"E"_s);
    f.setColumnRule(rh, hrCode, u"Flag Column Unique"_s, true);

    QString script;
    QVERIFY2(f.runToFile(u"Jet"_s, u"owners.sql"_s, &script),
             qPrintable(f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text));
    auto staging = db::Database::openFile(modKestrova::gTSODirectory + u"/TestData.mdb"_s);
    QStringList tables;
    for (const auto &t : staging->tables()) {
        tables << t.name;
    }
    // Staging tables are named by the owner followed by the table name.
    QCOMPARE(tables, (QStringList{u"HRORDERS"_s, u"SALESORDERS"_s}));
    QStringList fields;
    for (const auto &c : staging->columns({}, u"SALESORDERS"_s)) {
        fields << c.name + u' ' + QString::number(int(c.daoType));
    }
    // The three bookkeeping fields come first, then NOTE. PLAIN, which has no column rule here, is
    // not among the staged fields.
    QCOMPARE(fields, (QStringList{u"Kestrova Id 4"_s, u"Kestrova FK TTR Id 4"_s,
                                  u"Kestrova flag use generated data 1"_s, u"NOTE 12"_s}));
    const auto code = staging->columns({}, u"HRORDERS"_s).last();
    // The staged CODE field keeps the size 9 passed to addColumn.
    QCOMPARE(code.size, 9);
    // The staging table holds the raw value: constant followed by id, with quotes unescaped.
    QCOMPARE(staging->scalar(u"select NOTE from SALESORDERS where [Kestrova Id] = 3"_s).toString(),
             u"it's \"quoted\"3"_s);
    // In the script the value is single-quoted and its apostrophe doubled, while the double quotes
    // stay as they are.
    QCOMPARE(columnValues(script, u"ORDERS"_s, u"NOTE"_s).first(), u"'it''s \"quoted\"1'"_s);
}

void tst_Staging::stagingFilesAreReadableByTheirOwnerOnly()
{
    // The staging files hold rows copied from other databases: no other user of the machine may
    // read them, from their first byte on, under the usual mask that leaves new files open.
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long t = f.addTable(u"PEOPLE"_s);
    const long name = f.addColumn(t, u"NAME"_s, u"Character"_s, 20);
    const long rule = f.addTableRule(t, 1, 3, 3);
    f.setColumnRule(rule, name, u"Constant Value"_s, u"private"_s);
    // The constant plus id makes each NAME distinct, so the unique flag does not stop the run.
    f.setColumnRule(rule, name, u"Concat Value with Id"_s, u"E"_s);
    f.setColumnRule(rule, name, u"Flag Column Unique"_s, true);

    // A mask of 022 leaves newly created files readable by others unless the code creating them
    // restricts them.
    const test::UmaskScope mask(022);
    // Records file modes in the staging directory while the run creates its files.
    test::FileModeWatch watch(modKestrova::gTSODirectory);
    QVERIFY(watch.isValid());
    QVERIFY(f.runToFile(u"Jet"_s, u"private.sql"_s));
    const QHash<QString, mode_t> seen = watch.stop();
    // The database, its journal and the keys file must each have been seen, or the mode check
    // below would miss them.
    for (const QString &file : {u"TestData.mdb"_s, u"TestData.mdb-journal"_s, u"TestData.keys"_s}) {
        QVERIFY2(seen.contains(file), qPrintable(QStringList(seen.keys()).join(u',')));
    }
    // No staging file may have been open to other users at any mode recorded.
    QCOMPARE(test::openToOthers(seen, u"TestData.*"_s), QStringList());
}

void tst_Staging::namesHoldingABracketStage_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("foreignKey");
    QTest::addColumn<bool>("toDatabase");
    // Each entry gives the owner, the parent table, its key, the child table and its foreign key.
    // They hold closing brackets and double quotes, with and without an owner.
    const QList<QStringList> names{
        {QString(), u"PAR]ENT"_s, u"K"_s, u"CHILD"_s, u"P"_s},
        {QString(), u"PARENT"_s, u"K]1"_s, u"CHILD"_s, u"P]1"_s},
        {QString(), u"P\"A]"_s, u"K\"]"_s, u"C]\""_s, u"F]]"_s},
        {u"SA]LES"_s, u"PARENT"_s, u"K"_s, u"CHILD]"_s, u"P"_s},
    };
    for (const QStringList &n : names) {
        // Each set of names runs once as a script and once straight into a database.
        for (const bool toDatabase : {false, true}) {
            QTest::addRow("%s %s.%s, %s.%s into a %s", qPrintable(n[0]), qPrintable(n[1]), qPrintable(n[2]),
                          qPrintable(n[3]), qPrintable(n[4]), toDatabase ? "database" : "script")
                << n[0] << n[1] << n[2] << n[3] << n[4] << toDatabase;
        }
    }
}

void tst_Staging::namesHoldingABracketStage()
{
    QFETCH(QString, owner);
    QFETCH(QString, parent);
    QFETCH(QString, key);
    QFETCH(QString, child);
    QFETCH(QString, foreignKey);
    QFETCH(bool, toDatabase);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long p = f.addTable(parent, owner);
    const long pk = f.addColumn(p, key, u"Integer"_s);
    const long c = f.addTable(child, owner);
    f.addColumn(c, u"ID"_s, u"Integer"_s);
    const long fk = f.addColumn(c, foreignKey, u"Integer"_s);
    // Two parent rows keyed 11 and 12, with the key marked unique.
    const long parentRule = f.addTableRule(p, 11, 12, 2);
    const long childRule = f.addTableRule(c, 1, 4, 4);
    f.setColumnRule(parentRule, pk, u"Flag Column Unique"_s, true);
    // Increment 2 gives the four children the keys 11, 11, 12 and 12.
    addDependency(childRule, c, fk, parentRule, p, pk, 2);

    const QString path = QDir(f.folder()).filePath(u"brackets.mdb"_s);
    auto target = db::Database::createFile(path);
    // A Jet script names a table with its owner as one name, and a file that loads it holds the
    // tables so; a run into the file names its tables, which have no owner, alone.
    const auto held = [&](const QString &table) {
        // In script mode with an owner, the table is created under the single name owner.table. In
        // database mode it is created under the table name alone.
        return doubleQuoted(toDatabase || owner.isEmpty() ? table : owner + u'.' + table);
    };
    target->execute(u"PRAGMA foreign_keys = ON"_s);
    target->execute(u"create table "_s + held(parent) + u" ("_s + doubleQuoted(key) + u" integer primary key)"_s);
    target->execute(u"create table "_s + held(child) + u" (ID integer primary key, "_s + doubleQuoted(foreignKey) +
                    u" integer references "_s + held(parent) + u")"_s);
    if (toDatabase) {
        // The target is moved into the global database for the run and moved back afterwards, so
        // the check below reads the rows the run wrote.
        modKestrova::gDAODatabase = std::move(target);
        modKestrova::gDataAccess = u"D"_s;
        modKestrova::gTargetDBMS = u"Jet"_s;
        HeadlessRunWindow window;
        // Turning textFile off sends the rows to the database rather than to a script.
        window.textFile = false;
        QVERIFY2(TestDataGenerateAll(window), qPrintable(window.runErrors.join(u'\n')));
        target = std::move(modKestrova::gDAODatabase);
    } else {
        QString script;
        HeadlessRunWindow window;
        QVERIFY2(f.runToFile(u"Jet"_s, u"brackets.sql"_s, &script, &window), qPrintable(window.runErrors.join(u'\n')));
        // The script must load into tables created under the same quoted names.
        loadScript(*target, script);
    }
    // No message means no name broke the staging or the SQL built from it.
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.isEmpty() ? QString() : f.ui().lastMessage().text));
    // group_concat joins the child keys, which must follow the parent rows two by two.
    QCOMPARE(target->scalar(u"select group_concat("_s + doubleQuoted(foreignKey) + u", ',') from "_s + held(child))
                 .toString(),
             u"11,11,12,12"_s);
}

void tst_Staging::aTrackedRuleWithoutTrackedColumnsNumbersItsRows()
{
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long t = f.addTable(u"ITEMS"_s);
    const long code = f.addColumn(t, u"CODE"_s, u"Integer"_s);
    const long first = f.addTableRule(t, 1, 2, 2);
    // A second rule for the same table, over 10-12 with three rows.
    const long second = f.addTableRule(t, 10, 12, 3);
    // Only the first rule has a tracked column. The second rule's column rule has no flag.
    f.setColumnRule(first, code, u"Flag Column Unique"_s, true);
    modKestrova::OpenRepository();
    // The second rule's column rule carries no flag: it is not tracked, but its table rule is.
    QString script;
    QVERIFY(f.runToFile(u"Jet"_s, u"items.sql"_s, &script));
    // The second rule's rows follow the first rule's in the script, with CODE taken from each
    // rule's own range.
    QCOMPARE(columnValues(script, u"ITEMS"_s, u"CODE"_s), (QStringList{u"1"_s, u"2"_s, u"10"_s, u"11"_s, u"12"_s}));
    auto staging = db::Database::openFile(modKestrova::gTSODirectory + u"/TestData.mdb"_s);
    // All three of the second rule's rows are staged under its own rule id.
    QCOMPARE(
        staging->scalar(u"select count(*) from ITEMS where [Kestrova FK TTR Id] = ?"_s, {qlonglong(second)}).toInt(),
        3);
    // The highest id is 3, so the second rule's numbering does not continue after the first rule's
    // two rows.
    QCOMPARE(
        staging->scalar(u"select max([Kestrova Id]) from ITEMS where [Kestrova FK TTR Id] = ?"_s, {qlonglong(second)})
            .toInt(),
        3);
}

QTEST_MAIN(tst_Staging)
#include "tst_staging.moc"
