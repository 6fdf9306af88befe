#include "LiveDb.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QtTest/QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

namespace
{

enum class Driver { PostgreSqlUnicode, PostgreSqlAnsi, MariaDb };

std::optional<QString> connectionString(Driver driver)
{
    switch (driver) {
    case Driver::PostgreSqlUnicode:
        return test::pgConnectionString();
    case Driver::PostgreSqlAnsi:
        if (const std::optional<QString> unicode = test::pgConnectionString()) {
            return QString(*unicode).replace(u"{PostgreSQL Unicode}"_s, u"{PostgreSQL ANSI}"_s);
        }
        return std::nullopt;
    case Driver::MariaDb:
        return test::mariaDbConnectionString();
    }
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(Driver)

//! What a driver says of a refused statement reaches the user whole: every line, in every
//! language, with its SQLSTATE.
class tst_DriverMessagesLive : public QObject
{
    Q_OBJECT

private slots:
    void aMessageKeepsEveryLineAndItsState_data();
    void aMessageKeepsEveryLineAndItsState();
};

void tst_DriverMessagesLive::aMessageKeepsEveryLineAndItsState_data()
{
    QTest::addColumn<Driver>("driver");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message"); // the server's own words, as they end the first line
    QTest::addColumn<QString>("state");

    const QString raise = u"CREATE FUNCTION pg_temp.refuse() RETURNS void LANGUAGE plpgsql AS $$ BEGIN RAISE "
                          "EXCEPTION 'la ligne de l''élève « Zoé » est refusée : clé étrangère manquante' USING "
                          "ERRCODE = '23503'; END $$"_s;
    for (const auto &[driver, name] : {std::pair{Driver::PostgreSqlUnicode, "PostgreSQL Unicode"},
                                       std::pair{Driver::PostgreSqlAnsi, "PostgreSQL ANSI"}}) {
        QTest::addRow("%s: a table named with an accent", name)
            << driver << QStringList{} << u"INSERT INTO public.\"ÉCOLE\" (id) VALUES (1)"_s
            << u"relation \"public.ÉCOLE\" does not exist"_s << u"42P01"_s;
        QTest::addRow("%s: a message in another language", name)
            << driver << QStringList{raise} << u"SELECT pg_temp.refuse()"_s
            << u"la ligne de l'élève « Zoé » est refusée : clé étrangère manquante"_s << u"23503"_s;
        QTest::addRow("%s: a message of 60 lines", name)
            << driver
            << QStringList{u"CREATE FUNCTION pg_temp.refuse() RETURNS void LANGUAGE plpgsql AS $$ BEGIN RAISE "
                           "EXCEPTION '%', (SELECT string_agg('line ' || n || ' of the refusal', E'\\n') FROM "
                           "generate_series(1, 60) n); END $$"_s}
            << u"SELECT pg_temp.refuse()"_s << u"line 59 of the refusal\nline 60 of the refusal"_s << u"P0001"_s;
        // Longer than the buffer a message is first read into, in characters and in bytes.
        QTest::addRow("%s: a message of 1,800 letters", name)
            << driver
            << QStringList{u"CREATE FUNCTION pg_temp.refuse() RETURNS void LANGUAGE plpgsql AS $$ BEGIN RAISE "
                           "EXCEPTION '%', repeat('é', 1800) || ' fin'; END $$"_s}
            << u"SELECT pg_temp.refuse()"_s << QString(QString(1800, u'é') + u" fin"_s) << u"P0001"_s;
    }
    // Sixty short lines: the most MariaDB's driver hands on is one message of 512 characters.
    QStringList lines;
    for (int i = 1; i <= 60; ++i) {
        lines << u"L%1"_s.arg(i, 2, 10, QChar(u'0'));
    }
    QTest::addRow("MariaDB: a message of 60 lines")
        << Driver::MariaDb << QStringList{}
        << QString(u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '"_s + lines.join(u"\\n"_s) + u"'"_s)
        << lines.join(u'\n') << u"45000"_s;
    QTest::addRow("MariaDB: a table named with an accent")
        << Driver::MariaDb << QStringList{} << u"INSERT INTO `ÉCOLE` (id) VALUES (1)"_s << u"ÉCOLE' doesn't exist"_s
        << u"42S02"_s;
    QTest::addRow("MariaDB: a message in another language")
        << Driver::MariaDb << QStringList{} << u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'élève « Zoé » refusée'"_s
        << u"élève « Zoé » refusée"_s << u"45000"_s;
}

void tst_DriverMessagesLive::aMessageKeepsEveryLineAndItsState()
{
    QFETCH(Driver, driver);
    QFETCH(QStringList, setup);
    QFETCH(QString, statement);
    QFETCH(QString, message);
    QFETCH(QString, state);
    const std::optional<QString> connect = connectionString(driver);
    if (!connect) {
        if (driver == Driver::MariaDb ? test::mariaDbRequired() : test::pgRequired()) {
            QFAIL("the test server is not there");
        }
        QSKIP("no test server");
    }
    const std::unique_ptr<db::Database> db = db::Database::openOdbc(*connect);
    for (const QString &sql : std::as_const(setup)) {
        db->execute(sql);
    }
    QString said;
    try {
        db->execute(statement);
        QFAIL("the statement was not refused");
    } catch (const DbError &e) {
        said = e.description();
    }
    // Nothing of the driver's buffer beyond its text, and the line ends with the state as the
    // user reads it.
    QVERIFY2(!said.contains(QChar(u'\0')), qPrintable(said.left(said.indexOf(QChar(u'\0')))));
    QVERIFY2(said.contains(message), qPrintable(said.left(80) + u"..."_s + said.right(80)));
    QVERIFY2(said.endsWith(u" ("_s + state + u')'), qPrintable(said));
}

QTEST_MAIN(tst_DriverMessagesLive)
#include "tst_drivermessages_live.moc"
