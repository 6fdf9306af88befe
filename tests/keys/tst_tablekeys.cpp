#include "GenerationFixture.h"

#include "generation/RunState.h"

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
};

//! Table T, its key columns in order, and the rules that write it.
struct Keys {
    QString type = u"Long Integer"_s;
    long length = 0;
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
    //! The first column is numbered by the server: a key that holds it is kept apart.
    bool serverNumbered = false;
    //! "told" before the run, "watched" by the run, or "apart": whatever the file holds, the
    //! run writes every row.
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
}

void tst_TableKeys::aKeyIsJudgedOverEveryRuleOfItsTable()
{
    QFETCH(Keys, keys);
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Output File Delimiter"_s, u"|"_s);
    const long table = f.addTable(u"T"_s);
    QList<long> columns;
    for (const QString &name : keys.columns) {
        columns << f.addColumn(table, name, keys.type, keys.length, 10);
    }
    if (keys.serverNumbered) {
        f.execute(u"update [Column] set [Flag Server Numbered] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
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
    const QStringList lines =
        text.section(u"-- Target format = Text File - Delimited\n"_s, 1).split(u'\n', Qt::SkipEmptyParts);
    qsizetype written = 0;
    for (const Keys::Rule &rule : keys.rules) {
        written += modGenerateData::fRowsOfTableRule(rule.start, rule.end, rule.quantity);
    }
    QCOMPARE(lines.size(), written);
    const qsizetype keyWidth = std::count_if(keys.rules.front().parts.cbegin(), keys.rules.front().parts.cend(),
                                             [](const Part &p) { return !p.leftOut; });
    QSet<QString> held;
    int repeatRule = 0;
    long repeatRow = 0;
    qsizetype line = 0;
    for (int r = 0; r < int(keys.rules.size()); ++r) {
        const Keys::Rule &rule = keys.rules[size_t(r)];
        const long rows = modGenerateData::fRowsOfTableRule(rule.start, rule.end, rule.quantity);
        for (long row = 1; row <= rows; ++row, ++line) {
            const QStringList fields = lines[line].split(u'|');
            // A number written as 7 or 7.0 is one key to any server.
            QStringList parts;
            for (const QString &field : fields.mid(fields.size() - keyWidth)) {
                bool number = false;
                const double value = field.toDouble(&number);
                parts << (number && keys.type != u"Character"_s ? QString::number(value, 'g', 17) : field);
            }
            // A part that the server numbers differs in every row.
            const QString key = (keys.serverNumbered ? QString::number(line) + u'|' : QString()) + parts.join(u'|');
            if (held.contains(key) && repeatRow == 0) {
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

    // The same run with the key declared.
    declare(true);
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

QTEST_GUILESS_MAIN(tst_TableKeys)
#include "tst_tablekeys.moc"
