#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"toldbeforetherun"_s;

} // namespace

//! What the boxes before a run say is what the run's output meets: a key only the server checks is
//! named where a database checks it, in the words of that output; a column the server fills
//! itself is not told as one it refuses every row without.
class tst_ToldBeforeTheRunLive : public QObject
{
    Q_OBJECT

private slots:
    void aKeyTheServerChecksIsNamedWhereADatabaseChecksIt_data();
    void aKeyTheServerChecksIsNamedWhereADatabaseChecksIt();
    void anEnumLeftOutIsFilledByTheServerWithoutAQuestion();
};

void tst_ToldBeforeTheRunLive::aKeyTheServerChecksIsNamedWhereADatabaseChecksIt_data()
{
    QTest::addColumn<QString>("format"); // empty: into the server
    QTest::addColumn<QString>("told");   // how the box goes on after its first sentence; empty: no box
    QTest::newRow("into the server") << QString()
                                     << u"A row that repeats one of them is not stopped before it is sent: the "
                                        "database refuses it, and the run ends there."_s;
    QTest::newRow("a script") << u"DB2 Universal Database"_s
                              << u"A row that repeats one of them is not stopped before it is written: the target "
                                 "database refuses it when the script runs."_s;
    QTest::newRow("a delimited file") << u"Text File - Delimited"_s << QString();
}

void tst_ToldBeforeTheRunLive::aKeyTheServerChecksIsNamedWhereADatabaseChecksIt()
{
    QFETCH(QString, format);
    QFETCH(QString, told);
    KESTROVA_REQUIRE_SERVER(LiveServerKind::PostgreSQL);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(LiveServerKind::PostgreSQL, Schema,
                                       {u"create table %1.t (id int primary key, k varchar(40))"_s,
                                        u"create unique index t_lower on %1.t (lower(k))"_s},
                                       {u"t"_s});
    createRunScenario();
    setRunQuantity(2);

    HeadlessRunWindow window;
    const bool ran =
        format.isEmpty() ? runIntoServer(schema->connect(), window) : f.runToFile(format, u"t.txt"_s, nullptr, &window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(ran);
    if (told.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        return;
    }
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().messages.constFirst().text,
             u"The run writes columns of keys that the program does not judge. "_s + told +
                 u"\r\rTable t, key t_lower: the server checks this key itself; the program does not weigh the "
                 "expression lower(k::text)."_s);
}

//! MariaDB gives an ENUM that takes no null and has no default its first member, in a strict
//! SQL mode too: no question warns of rows refused, and every row is stored with it.
void tst_ToldBeforeTheRunLive::anEnumLeftOutIsFilledByTheServerWithoutAQuestion()
{
    KESTROVA_REQUIRE_SERVER(LiveServerKind::MariaDB);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema =
        readLiveSchema(LiveServerKind::MariaDB, Schema,
                       {u"create table %1.t (id int primary key, e enum('b', 'a') not null)"_s}, {u"t"_s});
    const QString table = schema->table(u"t"_s);
    // The server's own mode is strict, and its catalogue gives the column no default.
    QVERIFY(schema->db().scalar(u"select @@sql_mode"_s).toString().contains(u"STRICT"_s));
    QVERIFY(schema->db()
                .scalar(u"select column_default from information_schema.columns where table_schema = '"_s +
                        table.section(u'.', 0, 0) + u"' and table_name = 't' and column_name = 'e'"_s)
                .isNull());
    createRunScenario();
    setRunQuantity(3);
    GenerationFixture::execute(
        u"update [TSO Insert Column Rule] set [Flag Exclude] = 1 where [FK COL Id] = (select [Id] from [Column] "
        "where [Name] = 'e')"_s);

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema->connect(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    QVERIFY(ran);
    QCOMPARE(schema->db().scalar(u"select count(*) from "_s + table + u" where e = 'b'"_s).toInt(), 3);
}

QTEST_MAIN(tst_ToldBeforeTheRunLive)
#include "tst_toldbeforetherun_live.moc"
