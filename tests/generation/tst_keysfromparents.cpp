#include "GenerationFixture.h"

#include "generation/RunState.h"
#include "keys/KeyJudgement.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! Parent table P (ID and SUB) and child table C, whose identifier takes PID (and PSUB) from P's
//! rows beside LINE, a column of its own generated from the row number.
struct Shape {
    // P's columns, each from its own range (0: the rule's range), ID drawn at random or in turn.
    QString parentType = u"Long Integer"_s;
    long parentLength = 0;
    long idStart = 0;
    long idEnd = 0;
    bool idRandom = false;
    long subStart = 0;
    long subEnd = 0;
    //! P's key: "identifier" or "unique" on ID, or on ID and SUB with keyOfTwo; "none".
    QString parentKey = u"identifier"_s;
    bool keyOfTwo = false;
    long parentEnd = 10;
    long parentQuantity = 10;
    bool parentOnly = false;
    bool parentAfter = false; //!< P is written after C
    // C: PID from P.ID, PSUB from P.SUB (in the key when takeSub), LINE (in the key when lineInKey;
    // its own range lineStart-lineEnd, or the rule's range for 0).
    long increment = 1;
    bool takeSub = false;
    long subIncrement = 0;  //!< 0: the increment
    bool pidAsText = false; //!< PID is Character 10, whatever P.ID is
    bool lineInKey = false;
    long lineStart = 0;
    long lineEnd = 0;
    QString lineConstant = {};
    long childEnd = 10;
    long childQuantity = 10;
    bool secondChildRule = false;
    //! The check counts C's key exactly: the run does not watch it.
    bool exact = false;
    //! The rows written before the first that repeats C's key; 0 where none repeats.
    long rowsApart = 0;
};

//! The rows of C that the file holds, split into their fields.
QList<QStringList> childLines(const QString &text, long skip, long rows)
{
    const QStringList lines =
        text.section(u"-- Target format = Text File - Delimited\n"_s, 1).split(u'\n', Qt::SkipEmptyParts);
    QList<QStringList> child;
    for (const QString &line : lines.mid(skip, rows)) {
        child << line.split(u'|');
    }
    return child;
}

} // namespace

Q_DECLARE_METATYPE(Shape)

//! A key that takes a parent's rows counts as exact where the parent's rows surely differ; the
//! count is then what the run writes, and the run does not watch the key.
class tst_KeysFromParents : public QObject
{
    Q_OBJECT

private slots:
    void aKeyFromAParentIsCountedAsTheRunWritesIt_data();
    void aKeyFromAParentIsCountedAsTheRunWritesIt();
    void aParentsKeyFromItsOwnParentIsJudgedThroughIt_data();
    void aParentsKeyFromItsOwnParentIsJudgedThroughIt();
};

void tst_KeysFromParents::aKeyFromAParentIsCountedAsTheRunWritesIt_data()
{
    QTest::addColumn<Shape>("shape");

    // P's identifier ID of 1-10, counted exactly and fitting.
    QTest::newRow("one child row for each parent row") << Shape{.exact = true};
    QTest::newRow("more child rows than parent rows")
        << Shape{.childEnd = 25, .childQuantity = 25, .exact = true, .rowsApart = 10};
    QTest::newRow("two child rows in a row for each parent row")
        << Shape{.increment = 2, .childEnd = 10, .exact = true, .rowsApart = 1};
    QTest::newRow("order lines that stay apart") << Shape{.increment = 3,
                                                          .lineInKey = true,
                                                          .lineStart = 1,
                                                          .lineEnd = 3,
                                                          .childEnd = 30,
                                                          .childQuantity = 30,
                                                          .exact = true};
    QTest::newRow("order lines past the parent's rows") << Shape{.increment = 3,
                                                                 .lineInKey = true,
                                                                 .lineStart = 1,
                                                                 .lineEnd = 3,
                                                                 .childEnd = 45,
                                                                 .childQuantity = 45,
                                                                 .exact = true,
                                                                 .rowsApart = 30};
    QTest::newRow("more lines than the increment") << Shape{.parentEnd = 5,
                                                            .parentQuantity = 5,
                                                            .increment = 3,
                                                            .lineInKey = true,
                                                            .lineStart = 1,
                                                            .lineEnd = 4,
                                                            .childEnd = 40,
                                                            .childQuantity = 40,
                                                            .exact = true,
                                                            .rowsApart = 16};
    QTest::newRow("fewer lines than the increment") << Shape{.increment = 4,
                                                             .lineInKey = true,
                                                             .lineStart = 1,
                                                             .lineEnd = 2,
                                                             .childEnd = 8,
                                                             .childQuantity = 8,
                                                             .exact = true,
                                                             .rowsApart = 2};
    QTest::newRow("lines of the rule's range that stay apart") << Shape{
        .parentEnd = 5, .parentQuantity = 5, .lineInKey = true, .childEnd = 7, .childQuantity = 35, .exact = true};
    QTest::newRow("lines of the rule's range that repeat with the parent rows") << Shape{.parentEnd = 5,
                                                                                         .parentQuantity = 5,
                                                                                         .lineInKey = true,
                                                                                         .childEnd = 7,
                                                                                         .childQuantity = 40,
                                                                                         .exact = true,
                                                                                         .rowsApart = 35};
    QTest::newRow("a parent that makes more rows than its quantity")
        << Shape{.parentEnd = 10, .parentQuantity = 6, .exact = true, .rowsApart = 6};
    QTest::newRow("a parent's identifier of two columns taken whole") << Shape{
        .idStart = 1, .idEnd = 5, .subStart = 1, .subEnd = 2, .keyOfTwo = true, .takeSub = true, .exact = true};
    // The staging pass keeps a unique column's values apart before anything is written.
    QTest::newRow("a parent's unique column drawn at random")
        << Shape{.idStart = 1, .idEnd = 20, .idRandom = true, .parentKey = u"unique"_s, .exact = true};
    // The guard watches P's identifier as P is written, before C.
    QTest::newRow("a parent's identifier drawn at random, written before")
        << Shape{.idStart = 1, .idEnd = 1000000, .idRandom = true, .exact = true};
    QTest::newRow("a parent whose guard stops the run first") << Shape{.parentType = u"Character"_s,
                                                                       .parentLength = 1,
                                                                       .idStart = 1,
                                                                       .idEnd = 10,
                                                                       .subStart = 1,
                                                                       .subEnd = 11,
                                                                       .keyOfTwo = true,
                                                                       .parentEnd = 50,
                                                                       .parentQuantity = 50,
                                                                       .takeSub = true,
                                                                       .childEnd = 50,
                                                                       .childQuantity = 50,
                                                                       .exact = true};

    // Where the parent's rows may give one value twice, the run watches the key.
    QTest::newRow("a parent's identifier drawn at random, written after")
        << Shape{.idStart = 1, .idEnd = 1000000, .idRandom = true, .parentAfter = true};
    QTest::newRow("part of the parent's identifier")
        << Shape{.idStart = 1, .idEnd = 5, .subStart = 1, .subEnd = 2, .keyOfTwo = true, .rowsApart = 5};
    QTest::newRow("a parent's column that is no key") << Shape{.parentKey = u"none"_s};
    QTest::newRow("a parent-only rule") << Shape{.parentOnly = true};
    QTest::newRow("a parent-only rule whose rows repeat") << Shape{.parentType = u"Character"_s,
                                                                   .parentLength = 1,
                                                                   .parentEnd = 12,
                                                                   .parentQuantity = 12,
                                                                   .parentOnly = true,
                                                                   .childEnd = 12,
                                                                   .childQuantity = 12,
                                                                   .rowsApart = 9};
    QTest::newRow("a child column of another data type") << Shape{.pidAsText = true};
    // Each column takes a row of its own of P: PID the row of every second child row, PSUB one a
    // row, so the keys stay apart (a false alarm when the columns of one parent were taken as one).
    QTest::newRow("two columns from one parent at different increments")
        << Shape{.subStart = 1, .subEnd = 10, .keyOfTwo = true, .increment = 2, .takeSub = true, .subIncrement = 1};
    QTest::newRow("a constant beside the parent's rows")
        << Shape{.lineInKey = true, .lineStart = 1, .lineEnd = 10, .lineConstant = u"7"_s};
    QTest::newRow("another rule of the child's table") << Shape{.secondChildRule = true};
}

void tst_KeysFromParents::aKeyFromAParentIsCountedAsTheRunWritesIt()
{
    QFETCH(Shape, shape);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    // A parent-only rule's rows may be in the target already: the run asks, and goes on.
    f.ui().observer = [](const ScriptedUi::Message &m) -> std::optional<MsgAnswer> {
        return m.buttons == MsgButtons::YesNo ? std::optional(MsgAnswer::Yes) : std::nullopt;
    };
    const long parent = f.addTable(u"P"_s);
    const long id = f.addColumn(parent, u"ID"_s, shape.parentType, shape.parentLength, 10);
    const long sub = f.addColumn(parent, u"SUB"_s, shape.parentType, shape.parentLength, 10);
    const long child = f.addTable(u"C"_s);
    const long pid = shape.pidAsText ? f.addColumn(child, u"PID"_s, u"Character"_s, 10)
                                     : f.addColumn(child, u"PID"_s, shape.parentType, shape.parentLength, 10);
    const long psub = f.addColumn(child, u"PSUB"_s, shape.parentType, shape.parentLength, 10);
    const long line = f.addColumn(child, u"LINE"_s, u"Long Integer"_s, 0, 10);

    QList<long> key{pid};
    if (shape.takeSub) {
        key << psub;
    }
    if (shape.lineInKey) {
        key << line;
    }
    const auto flagChildKey = [&](bool on) {
        f.execute(u"update [Column] set [Flag Identifier] = 0 where [FK TAB Id] = ?"_s, {qlonglong(child)});
        for (const long column : key) {
            f.execute(u"update [Column] set [Flag Identifier] = ? where [FK TAB Id] = ? and [Id] = ?"_s,
                      {on ? 1 : 0, qlonglong(child), qlonglong(column)});
        }
    };

    const long parentRule = f.addTableRule(parent, 1, shape.parentEnd, shape.parentQuantity);
    const long childRule = f.addTableRule(child, 1, shape.childEnd, shape.childQuantity);
    if (shape.parentKey != u"none"_s) {
        const QString flag = shape.parentKey == u"unique"_s ? u"Flag Column Unique"_s : u"Flag Identifier"_s;
        const QString table = shape.parentKey == u"unique"_s ? u"TSO Insert Column Rule"_s : u"Column"_s;
        const QString column = shape.parentKey == u"unique"_s ? u"FK COL Id"_s : u"Id"_s;
        f.execute(u"update [%1] set [%2] = 1 where [FK TAB Id] = ? and [%3] in (?, ?)"_s.arg(table, flag, column),
                  {qlonglong(parent), qlonglong(id), qlonglong(shape.keyOfTwo ? sub : id)});
    }
    if (shape.secondChildRule) {
        const long second = f.addTableRule(child, 1, 10, 10);
        GenerationFixture::setColumnRule(second, pid, u"Start Range"_s, 1001);
        GenerationFixture::setColumnRule(second, pid, u"End Range"_s, 1010);
    }
    if (shape.idStart > 0) {
        GenerationFixture::setColumnRule(parentRule, id, u"Start Range"_s, qlonglong(shape.idStart));
        GenerationFixture::setColumnRule(parentRule, id, u"End Range"_s, qlonglong(shape.idEnd));
        GenerationFixture::setColumnRule(parentRule, id, u"Range order"_s, shape.idRandom ? u"R"_s : u"S"_s);
    }
    if (shape.subStart > 0) {
        GenerationFixture::setColumnRule(parentRule, sub, u"Start Range"_s, qlonglong(shape.subStart));
        GenerationFixture::setColumnRule(parentRule, sub, u"End Range"_s, qlonglong(shape.subEnd));
    }
    if (shape.parentOnly) {
        GenerationFixture::setTableRule(parentRule, u"Flag Use Generated Data"_s, 0);
    }
    if (shape.parentAfter) {
        GenerationFixture::setTableRule(parentRule, u"Sort Order"_s, 100);
    }
    GenerationFixture::addDependency(childRule, child, pid, parentRule, parent, id, shape.increment);
    if (shape.takeSub) {
        GenerationFixture::addDependency(childRule, child, psub, parentRule, parent, sub,
                                         shape.subIncrement > 0 ? shape.subIncrement : shape.increment);
    }
    if (shape.lineStart > 0) {
        GenerationFixture::setColumnRule(childRule, line, u"Start Range"_s, qlonglong(shape.lineStart));
        GenerationFixture::setColumnRule(childRule, line, u"End Range"_s, qlonglong(shape.lineEnd));
    }
    if (!shape.lineConstant.isEmpty()) {
        GenerationFixture::setColumnRule(childRule, line, u"Constant Value"_s, shape.lineConstant);
    }
    flagChildKey(true);

    // The check, as a run asks it.
    keys::WatchedKeys watched;
    modKestrova::OpenRepository();
    const std::vector<keys::NarrowKey> narrow =
        keys::fNarrowKeys(*modKestrova::gRepository, 1, 1, formatTarget(), 0, &watched);
    QCOMPARE(!watched.watches(childRule, key), shape.exact);
    const auto told = std::find_if(narrow.cbegin(), narrow.cend(),
                                   [childRule](const keys::NarrowKey &k) { return k.rule == childRule; });

    // What the run writes, C's key unflagged: neither the check nor the guard stops at C's rows.
    flagChildKey(false);
    HeadlessRunWindow window;
    QString text;
    const long childRows = modGenerateData::fRowsOfTableRule(1, shape.childEnd, shape.childQuantity);
    if (!f.runToFile(u"Text File - Delimited"_s, u"PC.txt"_s, &text, &window)) {
        // Only the parent's own key stops the run, before any row of C: nothing of C is written.
        QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
        QVERIFY(!f.ui().messages.isEmpty());
        QVERIFY2(f.ui().messages.first().text.contains(u"of the rule for table P would repeat"_s),
                 qPrintable(f.ui().messages.first().text));
        QVERIFY(!shape.parentAfter);
        return;
    }
    const long parentRows =
        shape.parentOnly ? 0 : modGenerateData::fRowsOfTableRule(1, shape.parentEnd, shape.parentQuantity);
    const QList<QStringList> lines = childLines(text, shape.parentAfter ? 0 : parentRows, childRows);
    QCOMPARE(lines.size(), int(childRows));
    // The brute-force count: the rows before the first that repeats a key, and the keys written.
    QSet<QString> keys;
    long firstRepeat = childRows;
    for (int row = 0; row < lines.size(); ++row) {
        QStringList parts{lines[row].value(0)};
        if (shape.takeSub) {
            parts << lines[row].value(1);
        }
        if (shape.lineInKey) {
            parts << lines[row].value(2);
        }
        const QString written = parts.join(u'|');
        if (keys.contains(written) && firstRepeat == childRows) {
            firstRepeat = row;
        }
        keys.insert(written);
    }
    QCOMPARE(firstRepeat, shape.rowsApart > 0 ? shape.rowsApart : childRows);
    if (shape.exact) {
        // The check tells what the run writes: whether the key repeats, and after how many rows.
        QCOMPARE(told != narrow.cend(), firstRepeat < childRows);
        if (told != narrow.cend()) {
            QCOMPARE(told->capacity, qint64(firstRepeat));
        } else {
            QCOMPARE(keys.size(), int(childRows));
        }
    }

    // The same run with C's key flagged.
    flagChildKey(true);
    f.ui().messages.clear();
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"PC.txt"_s, &text, &window);
    if (firstRepeat == childRows) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        return;
    }
    QVERIFY(!ran);
    QVERIFY(!f.ui().messages.isEmpty());
    const QString message = f.ui().messages.first().text;
    if (shape.exact) {
        // Told before the run.
        QVERIFY2(message.startsWith(u"The rule for table C makes "_s + QString::number(childRows) + u" rows"_s),
                 qPrintable(message));
    } else {
        // Stopped by the guard at the row that repeats.
        QVERIFY2(message.startsWith(u"Row "_s + QString::number(firstRepeat + 1) +
                                    u" of the rule for table C would repeat its key"_s),
                 qPrintable(message));
    }
}

void tst_KeysFromParents::aParentsKeyFromItsOwnParentIsJudgedThroughIt_data()
{
    // G's column GID; P's identifier PGID takes it, a row of G for each row; C's identifier CPID
    // takes PGID likewise. 12 rows each.
    QTest::addColumn<bool>("grandparentKeyed"); // GID is G's identifier, Long Integer; else Character 1
    QTest::addColumn<bool>("childFirst");       // C is written before P
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("message"); // empty: the run writes every row

    QTest::newRow("a grandparent's identifier") << true << false << true << QString();
    // Character 1 writes 10 as "1": P's row 10 repeats row 1, and P's guard stops the run there.
    QTest::newRow("a grandparent's column that is no key, written before")
        << false << false << true << u"Row 10 of the rule for table P would repeat its key PGID"_s;
    QTest::newRow("a grandparent's column that is no key, written after")
        << false << true << false << u"Row 10 of the rule for table C would repeat its key CPID"_s;
}

void tst_KeysFromParents::aParentsKeyFromItsOwnParentIsJudgedThroughIt()
{
    QFETCH(bool, grandparentKeyed);
    QFETCH(bool, childFirst);
    QFETCH(bool, exact);
    QFETCH(QString, message);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const QString type = grandparentKeyed ? u"Long Integer"_s : u"Character"_s;
    const long length = grandparentKeyed ? 0 : 1;
    const long grandparent = f.addTable(u"G"_s);
    const long gid = f.addColumn(grandparent, u"GID"_s, type, length, 10);
    const long parent = f.addTable(u"P"_s);
    const long pgid = f.addColumn(parent, u"PGID"_s, type, length, 10);
    const long child = f.addTable(u"C"_s);
    const long cpid = f.addColumn(child, u"CPID"_s, type, length, 10);
    f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] in (?, ?)"_s,
              {qlonglong(parent), qlonglong(child)});
    if (grandparentKeyed) {
        f.execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ?"_s, {qlonglong(grandparent)});
    }
    const long grandparentRule = f.addTableRule(grandparent, 1, 12, 12);
    const long parentRule = f.addTableRule(parent, 1, 12, 12);
    const long childRule = f.addTableRule(child, 1, 12, 12);
    if (childFirst) {
        GenerationFixture::setTableRule(parentRule, u"Sort Order"_s, 100);
    }
    GenerationFixture::addDependency(parentRule, parent, pgid, grandparentRule, grandparent, gid, 1);
    GenerationFixture::addDependency(childRule, child, cpid, parentRule, parent, pgid, 1);

    keys::WatchedKeys watched;
    modKestrova::OpenRepository();
    QVERIFY(keys::fNarrowKeys(*modKestrova::gRepository, 1, 1, formatTarget(), 0, &watched).empty());
    QCOMPARE(!watched.watches(childRule, {cpid}), exact);

    QString text;
    HeadlessRunWindow window;
    const bool ran = f.runToFile(u"Text File - Delimited"_s, u"GPC.txt"_s, &text, &window);
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        const QList<QStringList> lines = childLines(text, 24, 12);
        QSet<QString> keys;
        for (const QStringList &line : lines) {
            keys.insert(line.value(0));
        }
        QCOMPARE(keys.size(), 12);
        return;
    }
    QVERIFY(!ran);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(!f.ui().messages.isEmpty());
    QVERIFY2(f.ui().messages.first().text.startsWith(message), qPrintable(f.ui().messages.first().text));
}

QTEST_GUILESS_MAIN(tst_KeysFromParents)
#include "tst_keysfromparents.moc"
