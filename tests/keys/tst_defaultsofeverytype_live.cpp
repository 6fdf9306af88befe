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

const QString Schema = u"defaultsofeverytype"_s;

} // namespace

//! A constant default of a type of the server's own (an enum's member, a set, a year) or a
//! timestamp with a zone, which one rule leaves a key's column to and another writes beside it:
//! told before the run where the value written is the default, by the value it stands for, and
//! every row stored where it is another; never a repeat that only the server finds.
class tst_DefaultsOfEveryTypeLive : public QObject
{
    Q_OBJECT

private slots:
    void aDefaultBesideAWrittenPartIsComparedByItsValue_data();
    void aDefaultBesideAWrittenPartIsComparedByItsValue();
};

void tst_DefaultsOfEveryTypeLive::aDefaultBesideAWrittenPartIsComparedByItsValue_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("type");     // a type of the test's own, made first; empty: none
    QTest::addColumn<QString>("column");   // a as the table declares it
    QTest::addColumn<QString>("constant"); // what the second rule writes in a; "file:" values read from a file
    QTest::addColumn<QString>("shown");    // the default as the message names it; empty: every row stored
    const auto pg = [](const char *name) -> QTestData & {
        return QTest::addRow("PostgreSQL: %s", name) << LiveServerKind::PostgreSQL;
    };
    const auto maria = [](const char *name) -> QTestData & {
        return QTest::addRow("MariaDB: %s", name) << LiveServerKind::MariaDB << QString();
    };
    const QString mood = u"create type %1.mood as enum ('happy', 'sad')"_s;
    pg("an enum's default written again") << mood << u"%1.mood not null default 'happy'"_s << u"happy"_s << u"happy"_s;
    pg("an enum's default apart from the member written")
        << mood << u"%1.mood not null default 'happy'"_s << u"sad"_s << QString();
    const QString zoned = u"timestamptz not null default '2024-01-01 10:00:00'"_s;
    pg("a timestamp with a zone written again")
        << QString() << zoned << u"2024-01-01 10:00:00.000000"_s << u"2024-01-01 10:00:00.000000"_s;
    pg("a timestamp with a zone apart from the value written")
        << QString() << zoned << u"2024-01-01 10:00:01.000000"_s << QString();
    // Read from a file while the run runs: the guard stops the row that repeats the default.
    pg("a timestamp with a zone among the values read from a file")
        << QString() << zoned << u"file:2024-01-01-11.00.00.000000,2024-01-01-10.00.00.000000"_s
        << u"2024-01-01 10:00:00.000000"_s;
    const QString member = u"enum('x', 'y') not null default 'x'"_s;
    maria("an ENUM's default written again") << member << u"x"_s << u"x"_s;
    // The column's collation takes X for the member x.
    maria("an ENUM's default written in capitals") << member << u"X"_s << u"x"_s;
    maria("an ENUM's default apart from the member written") << member << u"y"_s << QString();
    const QString members = u"set('x', 'y') not null default 'x,y'"_s;
    maria("a SET's default written in another order") << members << u"y,x"_s << u"x,y"_s;
    maria("a SET's default apart from the members written") << members << u"x"_s << QString();
    const QString year = u"year not null default 2024"_s;
    maria("a YEAR's default written again") << year << u"2024"_s << u"2024"_s;
    maria("a YEAR's default written with two digits") << year << u"24"_s << u"2024"_s;
    maria("a YEAR's default apart from the year written") << year << u"2025"_s << QString();
}

void tst_DefaultsOfEveryTypeLive::aDefaultBesideAWrittenPartIsComparedByItsValue()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, type);
    QFETCH(QString, column);
    QFETCH(QString, constant);
    QFETCH(QString, shown);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    QStringList ddl;
    if (!type.isEmpty()) {
        ddl << type;
    }
    ddl << u"create table %1.t (a "_s + column + u", b integer not null, v integer, unique (a, b))"_s;
    const auto schema = readLiveSchema(server, Schema, ddl, {u"t"_s});
    // The first rule leaves a to its default, the second writes it; both write b 1-5.
    const long second = defaultBesideWritten(f.folder(), constant);
    const bool fromFile = constant.startsWith(u"file:"_s);
    if (!fromFile) {
        setColumnRule(u"a"_s, u"Code Generate Data Type"_s, u"D"_s, second);
    }

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema->connect(), window);
    const QString table = schema->table(u"t"_s);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    if (shown.isEmpty()) {
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        QVERIFY(ran);
        QCOMPARE(schema->db().scalar(u"select count(*) from "_s + table).toInt(), 10);
        return;
    }
    QVERIFY(!ran);
    QVERIFY(!f.ui().messages.isEmpty());
    const QString message = f.ui().messages.first().text;
    QVERIFY2(message.contains(u"the rule t (1-5), which leaves it to its default "_s + shown), qPrintable(message));
    if (fromFile) {
        // Stopped before the second rule's second row: the first rule's rows and its first stay.
        QVERIFY2(message.startsWith(u"Row 2 of the rule for table t would repeat its key a, b"_s), qPrintable(message));
        QCOMPARE(schema->db().scalar(u"select count(*) from "_s + table).toInt(), 6);
        return;
    }
    // Told before the run, naming the default and the rule that leaves a to it: nothing was sent.
    QVERIFY2(message.startsWith(u"Two rules for table t make its key a, b, one from the default "_s + shown +
                                u" of a and the range 1-5 and one from the constant "_s + constant),
             qPrintable(message));
    QCOMPARE(schema->db().scalar(u"select count(*) from "_s + table).toInt(), 0);
}

QTEST_MAIN(tst_DefaultsOfEveryTypeLive)
#include "tst_defaultsofeverytype_live.moc"
