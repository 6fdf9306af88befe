#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueFileSupport.h"

#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kestrova_guardahead"_s;
const QString Table = u"w"_s;

} // namespace

//! Texts a source gives while the run reads it, into a key whose collation the server weighs them
//! under: the guard asks the server for many of them in one select, not one select a row.
class tst_GuardReadsAheadLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsReadDuringTheRunAreWeighedManyAtOnce_data();
    void textsReadDuringTheRunAreWeighedManyAtOnce();

private:
    std::unique_ptr<LiveSchema> m_schema;
};

void tst_GuardReadsAheadLive::initTestCase()
{
    if (liveServer(LiveServerKind::MariaDB).connectionString()) {
        m_schema = std::make_unique<LiveSchema>(LiveServerKind::MariaDB, Schema);
    }
}

void tst_GuardReadsAheadLive::cleanupTestCase()
{
    m_schema.reset();
}

void tst_GuardReadsAheadLive::textsReadDuringTheRunAreWeighedManyAtOnce_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("repeating"); // the line that repeats line 700 under the collation; 0: none
    QTest::addColumn<QString>("order"); // of the reading: in turn (with its interval) or at random
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("staged"); // k is marked unique: the staging pass reads and weighs it

    QTest::newRow("2,000 texts apart, in turn") << 2000 << 0 << u"S"_s << u"k"_s << false;
    QTest::newRow("a composed text repeating a decomposed one") << 2000 << 1500 << u"S"_s << u"k"_s << false;
    QTest::newRow("a file of many windows, read every third line") << 9000 << 0 << u"S3"_s << u"k"_s << false;
    // Drawn at random the texts repeat: the key holds the row's number beside them.
    QTest::newRow("2,000 texts drawn at random") << 2000 << 0 << u"R"_s << u"k, n"_s << false;
    QTest::newRow("2,000 texts apart, staged as unique") << 2000 << 0 << u"S"_s << u"k"_s << true;
}

void tst_GuardReadsAheadLive::textsReadDuringTheRunAreWeighedManyAtOnce()
{
    QFETCH(int, lines);
    QFETCH(int, repeating);
    QFETCH(QString, order);
    QFETCH(QString, key);
    QFETCH(bool, staged);
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());

    // Each text holds a combining mark, which the collation weighs with the letter before it.
    QStringList texts;
    for (int i = 1; i <= lines; ++i) {
        texts << u"e\u0301"_s + QString::number(i).rightJustified(4, u'0');
    }
    if (repeating > 0) {
        texts[repeating - 1] = u"\u00e9"_s + QString::number(700).rightJustified(4, u'0');
    }
    const QString table = m_schema->table(Table);
    m_schema->execute({u"drop table if exists "_s + table,
                       u"create table "_s + table +
                           u" (k varchar(20) character set utf8mb4 collate utf8mb4_uca1400_ai_ci, n int, unique ("_s +
                           key + u"))"_s});
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    readThrough(u"A"_s, *m_schema->connect(), options);
    keepOnlyTables({Table});
    createRunScenario();
    const RuleOfColumn rule = ruleOfColumn(u"k"_s, Table);
    readKeyFromFile(rule.id, rule.rule, rule.column, rule.table,
                    fileOf(f.folder(), u"texts.txt"_s, (texts.join(u'\n') + u'\n').toUtf8()));
    const int interval = order.size() > 1 ? order.mid(1).toInt() : 1;
    const int rows = (lines + interval - 1) / interval;
    GenerationFixture::execute(u"update [Value Source] set [Read File Order] = ?, [File Read Interval] = ?"_s,
                               {order.left(1), interval});
    GenerationFixture::execute(
        u"update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = ?, [Quantity] = ? where [Id] = ?"_s,
        {rows, rows, qlonglong(rule.rule)});
    if (staged) {
        GenerationFixture::execute(
            u"update [TSO Insert Column Rule] set [Flag Column Unique] = 1 where [FK TTR Id] = ? "
            "and [FK TAB Id] = ? and [FK COL Id] = ?"_s,
            {qlonglong(rule.rule), qlonglong(rule.table), qlonglong(rule.column)});
    }

    f.ui().clearRecord();
    HeadlessRunWindow window;
    qint64 selects = 0;
    const bool ran = runCountingSelects(m_schema->connect(), window, selects);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u' ')));
    const int stored = m_schema->db().scalar(u"select count(*) from "_s + table).toInt();
    qInfo("%lld selects for %d rows", selects, stored);
    if (repeating == 0) {
        QVERIFY2(ran && f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(stored, rows);
    } else {
        QVERIFY(!ran);
        const QString told = f.ui().messages.value(0).text;
        QVERIFY2(told.startsWith(u"Row %1 of the rule for table w would repeat its key k"_s.arg(repeating)),
                 qPrintable(told));
        QCOMPARE(stored, repeating - 1);
    }
    QVERIFY2(selects <= std::max(stored, 1) / 20 + 1, qPrintable(QString::number(selects)));
}

QTEST_GUILESS_MAIN(tst_GuardReadsAheadLive)
#include "tst_guardreadsahead_live.moc"
