#include "keys/KeyJudgement.h"

#include <QHash>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::keys;
using namespace Qt::StringLiterals;

using Columns = std::vector<KeyColumnSource>;

Q_DECLARE_METATYPE(Columns)

namespace
{

//! A column counted from the table rule's range.
KeyColumnSource fromRange()
{
    KeyColumnSource column;
    column.fromRowNumber = true;
    return column;
}

//! A column counted from a range of its own.
KeyColumnSource ownRange(long start, long end)
{
    KeyColumnSource column = fromRange();
    column.start = start;
    column.end = end;
    return column;
}

//! A column resolved from parent rule `rule`, which makes `rows` rows, `increment` child rows in a
//! row to each.
KeyColumnSource fromParent(long rule, long rows, long increment)
{
    KeyColumnSource column;
    column.parentRule = rule;
    column.parentRows = rows;
    column.increment = increment;
    return column;
}

//! A column counted from the table rule's range whose value check keeps only `kept` values of it.
KeyColumnSource cutTo(qint64 kept)
{
    KeyColumnSource column = fromRange();
    column.kept = kept;
    return column;
}

//! A column that picks from a range of its own at random.
KeyColumnSource drawnFrom(long start, long end)
{
    KeyColumnSource column = ownRange(start, end);
    column.random = true;
    return column;
}

//! The rows a rule of range 1..`span` makes before the key repeats, counted row by row as the run
//! makes them: a column from a parent takes parent row (r - 1) / increment mod rows + 1, and a row
//! whose other columns repeat a key draws its random columns again until the key differs, which
//! fails once that key has been taken with every value they can draw.
qint64 countedRows(const Columns &columns, long span, qint64 limit)
{
    QHash<QString, qint64> taken;
    qint64 drawn = 1;
    for (const KeyColumnSource &column : columns) {
        if (column.random) {
            drawn *= column.end - column.start + 1;
        }
    }
    for (qint64 row = 0; row < limit; ++row) {
        QStringList key;
        for (const KeyColumnSource &column : columns) {
            if (column.random) {
                continue;
            }
            if (column.parentRule != 0) {
                key << u"p"_s + QString::number(column.parentRule) + u":"_s +
                           QString::number(row / column.increment % column.parentRows);
            } else if (column.start > 0) {
                key << QString::number(row % (column.end - column.start + 1));
            } else {
                key << QString::number(row % span);
            }
        }
        if (++taken[key.join(u' ')] > drawn) {
            return row;
        }
    }
    return limit;
}

} // namespace

//! How many rows a rule makes before its key repeats, when a key column takes its values from a
//! parent's rows beside columns counted from ranges.
class tst_KeyCapacity : public QObject
{
    Q_OBJECT

private slots:
    void aKeyRepeatsAfterTheRowsItsColumnsGiveTogether_data();
    void aKeyRepeatsAfterTheRowsItsColumnsGiveTogether();
    void everyShapeAgreesWithTheRowsCounted();
};

void tst_KeyCapacity::aKeyRepeatsAfterTheRowsItsColumnsGiveTogether_data()
{
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<long>("span"); // of the table rule's range 1..span
    QTest::addColumn<qint64>("rows");

    // One-to-one: the key is the parent's key.
    QTest::newRow("one row for each of 100 parent rows") << Columns{fromParent(7, 100, 1)} << 100L << qint64(100);
    QTest::newRow("two rows in a row for each parent row") << Columns{fromParent(7, 100, 2)} << 200L << qint64(1);
    // Lines numbered from the range beside their order: three lines to each order.
    QTest::newRow("three lines to an order, numbered 1-3")
        << Columns{fromParent(7, 100, 3), fromRange()} << 3L << qint64(300);
    QTest::newRow("three lines to an order, numbered 1-2")
        << Columns{fromParent(7, 100, 3), fromRange()} << 2L << qint64(2);
    QTest::newRow("three lines to an order, numbered 1-5")
        << Columns{fromParent(7, 100, 3), ownRange(1, 5)} << 300L << qint64(300);
    // Order 1 comes back after 30 lines, but its lines take numbers 4, 5, 6 then: 1, 2, 3 again
    // only in the third round.
    QTest::newRow("three lines to an order, numbered 1-9: the rounds meet in the third")
        << Columns{fromParent(7, 10, 3), ownRange(1, 9)} << 300L << qint64(90);
    // The columns of one parent rule move together; two parents' rows each in turn multiply.
    QTest::newRow("a composite key from one parent")
        << Columns{fromParent(7, 50, 1), fromParent(7, 50, 1)} << 100L << qint64(50);
    // Taken at another increment, a column takes another row of the same parent.
    QTest::newRow("two columns of one parent at different increments")
        << Columns{fromParent(7, 10, 2), fromParent(7, 10, 1)} << 100L << qint64(20);
    QTest::newRow("two parents, a row each in turn")
        << Columns{fromParent(7, 4, 1), fromParent(8, 6, 1)} << 100L << qint64(12);
    QTest::newRow("two parents, rows in a row to each")
        << Columns{fromParent(7, 4, 2), fromParent(8, 3, 3)} << 100L << qint64(1);
    QTest::newRow("two parents, rows in a row to each, beside a range")
        << Columns{fromParent(7, 4, 2), fromParent(8, 3, 3), ownRange(1, 6)} << 100L << qint64(72);
    // Drawn at random and retried: the different keys count.
    QTest::newRow("lines drawn at random beside their order")
        << Columns{fromParent(7, 4, 3), drawnFrom(1, 3)} << 12L << qint64(12);
    // The range moves with the parent row: of its 6 x 3 pairs with the parent only 6 occur.
    QTest::newRow("a range and a random column beside a parent taken two rows in a row")
        << Columns{fromParent(7, 3, 2), ownRange(1, 6), drawnFrom(1, 2)} << 100L << qint64(12);
    // A column whose check keeps fewer values than its range gives bounds the key, however the
    // other columns move: at most the product of what each keeps.
    QTest::newRow("a range its column cuts to 9 values") << Columns{cutTo(9)} << 100L << qint64(9);
    QTest::newRow("two columns cut to 9 values each") << Columns{cutTo(9), cutTo(9)} << 100L << qint64(81);
    QTest::newRow("a cut column beside one that keeps its range")
        << Columns{cutTo(9), ownRange(1, 100)} << 100L << qint64(100);
    QTest::newRow("a cut column beside a parent's rows")
        << Columns{fromParent(7, 5, 1), cutTo(9)} << 100L << qint64(45);
    // Not judged: a value that no range or parent gives.
    QTest::newRow("a constant beside a parent") << Columns{fromParent(7, 4, 1), KeyColumnSource{}} << 10L << qint64(-1);
}

void tst_KeyCapacity::aKeyRepeatsAfterTheRowsItsColumnsGiveTogether()
{
    QFETCH(Columns, columns);
    QFETCH(long, span);
    QFETCH(qint64, rows);
    const std::optional<qint64> capacity = fKeyCapacity(columns, 1, span, 1000);
    QCOMPARE(capacity.value_or(-1), rows);
}

void tst_KeyCapacity::everyShapeAgreesWithTheRowsCounted()
{
    // Every parent of up to 6 rows taken 1 to 4 rows in a row, beside a range of 1 to 8 (or none)
    // and a column drawn at random from 1 to 3 values (or none), for rules of up to 200 rows: the
    // first repeat is where counting finds it, or beyond the rows.
    for (long parentRows = 1; parentRows <= 6; ++parentRows) {
        for (long increment = 1; increment <= 4; ++increment) {
            for (long range = 0; range <= 8; ++range) {
                for (long drawn = 0; drawn <= 3; ++drawn) {
                    Columns columns{fromParent(3, parentRows, increment)};
                    if (range > 0) {
                        columns.push_back(ownRange(1, range));
                    }
                    if (drawn > 0) {
                        columns.push_back(drawnFrom(1, drawn));
                    }
                    for (const qint64 made : {qint64(1), qint64(7), qint64(24), qint64(200)}) {
                        const qint64 counted = countedRows(columns, 1, made);
                        const qint64 capacity = fKeyCapacity(columns, 1, 1, made).value_or(-1);
                        const QString shape = QString::number(parentRows) + u" parent rows, "_s +
                                              QString::number(increment) + u" in a row, range 1-"_s +
                                              QString::number(range) + u", drawn from 1-"_s + QString::number(drawn) +
                                              u", "_s + QString::number(made) + u" rows"_s;
                        // Capacity at least the rows made means no repeat; below, it is where the repeat is.
                        QVERIFY2(counted < made ? capacity == counted : capacity >= made,
                                 qPrintable(shape + u": "_s + QString::number(capacity) + u" against "_s +
                                            QString::number(counted)));
                    }
                }
            }
        }
    }
}

QTEST_MAIN(tst_KeyCapacity)
#include "tst_keycapacity.moc"
