#include "CollationPairs.h"
#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueFileSupport.h"
#include "ValueSourceFixture.h"

#include "platform/Errors.h"
#include "shell/modKestrova.h"
#include "valuesources/modValueSourceEditor.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"kestrova_keymessages"_s;
//! The session keeps the SQL mode the server gives it.
const QString ServersOwnMode = u"(the server's own)"_s;

RuleOfColumn ruleOf(const QString &column)
{
    return ruleOfColumn(column, u"t"_s);
}

void setColumnRule(long rule, const QString &column, const QString &field, const QVariant &value)
{
    GenerationFixture::execute(u"update [TSO Insert Column Rule] set [%1] = ? where [FK TTR Id] = ? and [FK COL Id] = "
                               "(select [Id] from [Column] where [Name] = ?)"_s.arg(field),
                               {value, qlonglong(rule), column});
}

//! What the server does with a row of t that leaves k out, in the session's SQL mode: refuses it,
//! or stores it and refuses a second as a repeat of the key it gave the first. The table holds
//! nothing afterwards.
enum class LeftOut { Refused, OneKey, Apart };

LeftOut serverTakesALeftOutKey(db::Database &session, const QString &table)
{
    const QString insert = u"insert into "_s + table + u" (v) values (1)"_s;
    LeftOut took = LeftOut::Apart;
    try {
        session.execute(insert);
        try {
            session.execute(insert);
        } catch (const DbError &) {
            took = LeftOut::OneKey;
        }
    } catch (const DbError &) {
        took = LeftOut::Refused;
    }
    session.execute(u"delete from "_s + table);
    return took;
}

} // namespace

Q_DECLARE_METATYPE(LeftOut)

//! What the check before a run says of a key: two values the server holds as one key are shown
//! with what cannot be seen in them by its code points and with what made them one under which
//! collation; a key column left out is told as the server takes the row, a refusal or a repeat.
class tst_KeyMessagesLive : public QObject
{
    Q_OBJECT

private slots:
    void twoValuesOfOneKeyAreToldWhyAndUnderWhichCollation_data();
    void twoValuesOfOneKeyAreToldWhyAndUnderWhichCollation();
    void aKeyColumnLeftOutIsToldAsTheServerTakesTheRow_data();
    void aKeyColumnLeftOutIsToldAsTheServerTakesTheRow();
};

void tst_KeyMessagesLive::twoValuesOfOneKeyAreToldWhyAndUnderWhichCollation_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("column");  // k's type as declared
    QTest::addColumn<bool>("fromList");   // one rule reads both from a value list; else a constant in each of two
    QTest::addColumn<QString>("earlier"); // the first value
    QTest::addColumn<QString>("later");   // the second
    QTest::addColumn<QString>("message"); // told before the run; empty: both rows are stored

    const auto maria = [](const QString &collation) -> QString { return u"varchar(20) collate "_s + collation; };
    const QString unicode = maria(u"utf8mb4_unicode_ci"_s);
    const QString general = maria(u"utf8mb4_general_ci"_s);
    const auto constants = [](const QString &earlier, const QString &later, const QString &why) -> QString {
        return u"Two rules for table t make its key k, one from the constant "_s + earlier +
               u" and one from the constant "_s + later + why +
               u": the key would repeat.\r\rEdit the scenario and give each rule of the table values of its own in "
               "place of the constants "_s +
               earlier + u" and "_s + later + u"."_s;
    };
    const auto listed = [](const QString &earlier, const QString &later, const QString &why) -> QString {
        return u"The rule for table t makes 2 rows, but its key k keeps only 1 different value: the value list "
               "\"Category 1\" gives it "_s +
               earlier + u" and "_s + later + u", which the target holds as one key"_s + why +
               u", and the key would repeat.\r\rEdit the value list \"Category 1\" so that it gives every row a "
               "different value, or edit the scenario and make fewer rows (a lower End Range for the rule)."_s;
    };
    const auto under = [](const QString &what) -> QString {
        return u" (they differ only in "_s + what + u" under utf8mb4_unicode_ci)"_s;
    };

    // A no-break space at the end, which the collation pads as a blank.
    QTest::newRow("constants, a trailing no-break space")
        << LiveServerKind::MariaDB << unicode << false << u"K1"_s << u"K1\u00a0"_s
        << constants(u"K1"_s, u"'K1\u00a0' (with U+00A0)"_s, under(u"a trailing space character (U+00A0)"_s));
    // Space characters inside a value weigh as a blank: they are spaces, not widths.
    QTest::newRow("constants, a no-break space inside")
        << LiveServerKind::MariaDB << unicode << false << u"a b"_s << u"a\u00a0b"_s
        << constants(u"a b"_s, u"a\u00a0b (with U+00A0)"_s, under(u"a space character (U+00A0)"_s));
    QTest::newRow("constants, an ideographic space inside")
        << LiveServerKind::MariaDB << unicode << false << u"a b"_s << u"a\u3000b"_s
        << constants(u"a b"_s, u"a\u3000b (with U+3000)"_s, under(u"a space character (U+3000)"_s));
    QTest::newRow("constants, two space characters")
        << LiveServerKind::MariaDB << unicode << false << u"a\u00a0b"_s << u"a\u202fb"_s
        << constants(u"a\u00a0b (with U+00A0)"_s, u"a\u202fb (with U+202F)"_s,
                     under(u"a space character (U+00A0, U+202F)"_s));
    QTest::newRow("a value list, a no-break space inside")
        << LiveServerKind::MariaDB << unicode << true << u"a b"_s << u"a\u00a0b"_s
        << listed(u"\"a b\""_s, u"\"a\u00a0b\" (with U+00A0)"_s, under(u"a space character (U+00A0)"_s));
    QTest::newRow("a value list, a figure space inside")
        << LiveServerKind::MariaDB << unicode << true << u"a b"_s << u"a\u2007b"_s
        << listed(u"\"a b\""_s, u"\"a\u2007b\" (with U+2007)"_s, under(u"a space character (U+2007)"_s));
    QTest::newRow("a value list, an en space inside")
        << LiveServerKind::MariaDB << unicode << true << u"a b"_s << u"a\u2002b"_s
        << listed(u"\"a b\""_s, u"\"a\u2002b\" (with U+2002)"_s, under(u"a space character (U+2002)"_s));
    // What was told before: an accent, a full width.
    QTest::newRow("a value list, an accent") << LiveServerKind::MariaDB << unicode << true << u"\u00c5sa"_s << u"Asa"_s
                                             << listed(u"\"\u00c5sa\""_s, u"\"Asa\""_s, under(u"an accent"_s));
    QTest::newRow("a value list, a full-width letter")
        << LiveServerKind::MariaDB << unicode << true << u"\uff21"_s << u"A"_s
        << listed(u"\"\uff21\""_s, u"\"A\""_s, under(u"a width"_s));
    // What weighs nothing, marks alone and characters past U+FFFF: named by what they are and their
    // code points, where they stand.
    QTest::newRow("a value list, a leading byte order mark")
        << LiveServerKind::MariaDB << unicode << true << u"K1"_s << u"\ufeffK1"_s
        << listed(u"\"K1\""_s, u"\"\ufeffK1\" (with U+FEFF)"_s, under(u"a leading format character (U+FEFF)"_s));
    QTest::newRow("constants, a trailing control character")
        << LiveServerKind::MariaDB << unicode << false << u"K1"_s << u"K1\u0001"_s
        << constants(u"K1"_s, u"K1\u0001 (with U+0001)"_s, under(u"a trailing control character (U+0001)"_s));
    QTest::newRow("a value list, a variation selector")
        << LiveServerKind::MariaDB << unicode << true << u"a\u2764b"_s << u"a\u2764\ufe0fb"_s
        << listed(u"\"a\u2764b\""_s, u"\"a\u2764\ufe0fb\" (with U+FE0F)"_s, under(u"a variation selector (U+FE0F)"_s));
    QTest::newRow("a value list, two marks alone")
        << LiveServerKind::MariaDB << unicode << true << u"\u0301"_s << u"\u0300"_s
        << listed(u"\"\u0301\" (with U+0301)"_s, u"\"\u0300\" (with U+0300)"_s,
                  under(u"combining marks (U+0301, U+0300)"_s));
    QTest::newRow("a value list, characters past U+FFFF")
        << LiveServerKind::MariaDB << unicode << true << u"x\U0001F600"_s << u"x\U0001F601"_s
        << listed(u"\"x\U0001F600\""_s, u"\"x\U0001F601\""_s, under(u"characters past U+FFFF (U+1F600, U+1F601)"_s));
    QTest::newRow("constants, case") << LiveServerKind::MariaDB << general << false << u"abc"_s << u"ABC"_s
                                     << constants(u"abc"_s, u"ABC"_s,
                                                  u" (they differ only in case under utf8mb4_general_ci)"_s);
    // Where the server keeps the two apart, both rows are stored and nothing is told.
    QTest::newRow("constants, a trailing no-break space kept apart")
        << LiveServerKind::MariaDB << general << false << u"K1"_s << u"K1\u00a0"_s << QString();
    QTest::newRow("a value list, a no-break space kept apart")
        << LiveServerKind::MariaDB << general << true << u"a b"_s << u"a\u00a0b"_s << QString();
    QTest::newRow("PostgreSQL: constants, a trailing no-break space kept apart")
        << LiveServerKind::PostgreSQL << u"varchar(20)"_s << false << u"K1"_s << u"K1\u00a0"_s << QString();
}

void tst_KeyMessagesLive::twoValuesOfOneKeyAreToldWhyAndUnderWhichCollation()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, column);
    QFETCH(bool, fromList);
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QFETCH(QString, message);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema =
        readLiveSchema(server, Schema, {u"create table %1.t (k "_s + column + u" primary key)"_s}, {u"t"_s});
    // The server's own answer to the pair, which the program's must follow.
    const std::optional<bool> serverHoldsOne =
        collationPairs::serverHoldsOne(schema->db(), schema->table(u"t"_s), earlier, later, u"k"_s);
    QCOMPARE(serverHoldsOne, std::optional(!message.isEmpty()));

    createRunScenario();
    const RuleOfColumn k = ruleOf(u"k"_s);
    if (fromList) {
        setRunQuantity(2);
        readKeyFromList(k, k.rule, 1, {earlier, later});
    } else {
        setRunQuantity(1);
        const long second = secondRule(k.rule);
        for (const auto &[rule, value] : {std::pair{k.rule, earlier}, std::pair{second, later}}) {
            setColumnRule(rule, u"k"_s, u"Constant Value"_s, value);
            setColumnRule(rule, u"k"_s, u"Concat Value with Id"_s, u"N"_s);
        }
    }

    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema->connect(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    const int stored = schema->db().scalar(u"select count(*) from "_s + schema->table(u"t"_s)).toInt();
    if (message.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QCOMPARE(stored, 2);
        return;
    }
    QVERIFY(!ran);
    QCOMPARE(stored, 0);
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().messages.constFirst().text, message);
}

void tst_KeyMessagesLive::aKeyColumnLeftOutIsToldAsTheServerTakesTheRow_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("sqlMode"); // the run's session's
    QTest::addColumn<QString>("column");  // k's type as declared; the user leaves it out
    QTest::addColumn<LeftOut>("took");    // what the server does with the row
    QTest::addColumn<QString>("message"); // told before the run

    const QString refused = u"The rule for table t leaves its key's column k out, but the column takes no null and "
                            "has no default: the database refuses every row without it.\r\rIn the rule editor, make "
                            "the column k Included on its Properties tab and give it values of its own."_s;
    const QString oneKey = u"The rule for table t makes 10 rows, but it leaves its key's column k out, so the database "
                           "gives every row the same key: the key would repeat.\r\rIn the rule editor, make the "
                           "column k Included on its Properties tab and give it values of its own, or make one row "
                           "(an End Range equal to the Start Range)."_s;
    // An ENUM the rules leave out takes its first member, strict or not; a column of another type
    // the rules leave out, as no value is made for it, is named by the question before the run.
    const QString onlyAConstant =
        u"The rule for table t makes 10 rows, but it leaves its key's column k out, so the database gives every row "
        "the same key: the key would repeat.\r\rThe rule editor gives the column k only a constant, so the key holds "
        "one row for each rule of the table: edit the scenario and make one row (an End Range equal to the Start "
        "Range), and each further row with a rule of its own that gives k another constant."_s;
    const QString noValueMade =
        u"These columns take no null, and no value is made for their data type:\r\rTable: t\rColumn: k\r\rThe "
        "database refuses every row unless it fills them itself. In the rule editor, give each of them a constant "
        "and make it Included on its Properties tab, or leave its table out of the scenario. Generate the data "
        "anyway?"_s;
    const auto maria = [](const char *name, const QString &mode, const QString &column, LeftOut took,
                          const QString &message) {
        QTest::newRow(name) << LiveServerKind::MariaDB << mode << column << took << message;
    };
    // A strict mode refuses the row whatever the table's engine; without one the server gives the
    // column its type's implicit default, the same in every row.
    maria("MariaDB: the server's own strict mode", ServersOwnMode, u"integer"_s, LeftOut::Refused, refused);
    maria("MariaDB: STRICT_TRANS_TABLES", u"STRICT_TRANS_TABLES"_s, u"varchar(10)"_s, LeftOut::Refused, refused);
    maria("MariaDB: STRICT_ALL_TABLES", u"STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION"_s, u"date"_s, LeftOut::Refused,
          refused);
    maria("MariaDB: not strict", u"NO_ENGINE_SUBSTITUTION"_s, u"integer"_s, LeftOut::OneKey, oneKey);
    maria("MariaDB: no mode at all", u""_s, u"varchar(10)"_s, LeftOut::OneKey, oneKey);
    maria("MariaDB: strict, an ENUM", ServersOwnMode, u"enum('A','H')"_s, LeftOut::OneKey, onlyAConstant);
    maria("MariaDB: not strict, an ENUM", u""_s, u"enum('A','H')"_s, LeftOut::OneKey, onlyAConstant);
    maria("MariaDB: strict, a binary", ServersOwnMode, u"varbinary(16)"_s, LeftOut::Refused, noValueMade);
    QTest::newRow("PostgreSQL") << LiveServerKind::PostgreSQL << ServersOwnMode << u"integer"_s << LeftOut::Refused
                                << refused;
}

void tst_KeyMessagesLive::aKeyColumnLeftOutIsToldAsTheServerTakesTheRow()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, sqlMode);
    QFETCH(QString, column);
    QFETCH(LeftOut, took);
    QFETCH(QString, message);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(
        server, Schema, {u"create table %1.t (k "_s + column + u" not null primary key, v integer not null)"_s},
        {u"t"_s});
    // The run's own session, in the mode given.
    std::unique_ptr<db::Database> session = schema->connect();
    if (sqlMode != ServersOwnMode) {
        session->execute(u"set session sql_mode = ?"_s, {sqlMode});
    }
    QCOMPARE(serverTakesALeftOutKey(*session, schema->table(u"t"_s)), took);

    createRunScenario();
    setColumnRule(ruleOf(u"k"_s).rule, u"k"_s, u"Flag Exclude"_s, 1);
    setRunQuantity(10);
    f.ui().answer(MsgAnswer::No); // generate the data anyway?
    HeadlessRunWindow window;
    QVERIFY(!runIntoServer(std::move(session), window));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().messages.constFirst().text, message);
    QCOMPARE(schema->db().scalar(u"select count(*) from "_s + schema->table(u"t"_s)).toInt(), 0);
}

QTEST_MAIN(tst_KeyMessagesLive)
#include "tst_keymessages_live.moc"
