#include "Golden.h"
#include "LiveDb.h"
#include "ValueSourceFixture.h"

#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"gen64paths"_s;

std::unique_ptr<db::Database> openServer()
{
    return db::Database::openOdbc(*pgConnectionString());
}

//! The statements of a DB2 script as the server runs them: the comment lines left out, one
//! statement per ";" line.
QStringList scriptStatements(const QString &script)
{
    QStringList statements;
    QString lines;
    for (const QString &line : script.split(u'\n')) {
        if (line.startsWith(u"--"_s)) {
            continue;
        }
        if (line == u";"_s) {
            statements << lines;
            lines.clear();
            continue;
        }
        lines += line + u'\n';
    }
    return statements;
}

} // namespace

//! Every way a value reaches a column, each with values that used to change on the way without a
//! word: the value is stored as it is, or the run stops before sending it and names it.
class tst_ValuePaths : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aValueIsStoredAsItIsOrTheRunStopsNamingIt_data();
    void aValueIsStoredAsItIsOrTheRunStopsNamingIt();
};

void tst_ValuePaths::cleanup()
{
    modKestrova::gADOConnection.reset();
}

void tst_ValuePaths::aValueIsStoredAsItIsOrTheRunStopsNamingIt_data()
{
    // How v gets its values: a "constant" (the first value), a "constant with the row's number
    // after it", a value "list", a delimited "text file", the first cells of column A of the
    // workbook numbers.xlsx ("spreadsheet"), or a value list of codes with a "conversion" code.
    QTest::addColumn<QString>("path");
    // The column as the definition holds it, and as the server declares it.
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QStringList>("values");
    // The conversion code's pairs, "code=value".
    QTest::addColumn<QStringList>("pairs");
    // What the server holds afterwards, row by row, as its own text of v.
    QTest::addColumn<QStringList>("stored");
    // Empty: the run ends well. Else the end of the message that stops it.
    QTest::addColumn<QString>("message");
    const auto where = [](int row, const QString &value) -> QString {
        return u"\r\rTable: t\rColumn: v\rRow: "_s + QString::number(row) + u"\r\rValue: "_s + value;
    };
    const QString notANumber = u"Data type Double must be numeric with no digit grouping symbols."_s;

    QTest::newRow("exponent forms from a list")
        << u"list"_s << u"Double"_s << 20 << 3 << u"numeric(20,3)"_s
        << QStringList{u"1.5e3"_s, u"2E-3"_s, u"1e3"_s, u"-4.25E+1"_s} << QStringList()
        << QStringList{u"1500.000"_s, u"0.002"_s, u"1000.000"_s, u"-42.500"_s} << QString();
    QTest::newRow("exponent forms from a text file")
        << u"text file"_s << u"Double"_s << 0 << 0 << u"numeric"_s
        << QStringList{u"1.5e3"_s, u"2E-3"_s, u"3.4e38"_s, u"1e3"_s} << QStringList()
        << QStringList{u"1500"_s, u"0.002"_s, u"340000000000000000000000000000000000000"_s, u"1000"_s} << QString();
    QTest::newRow("number cells of a workbook")
        << u"spreadsheet"_s << u"Double"_s << 0 << 0 << u"numeric"_s << QStringList(5) << QStringList()
        << QStringList{u"12345678901234567890"_s, u"-12345678901234567000"_s, u"1500"_s, u"2.7"_s, u"0.1"_s}
        << QString();
    QTest::newRow("fractions into a whole-number column")
        << u"list"_s << u"Long Integer"_s << 10 << 0 << u"integer"_s
        << QStringList{u"2.7"_s, u"-2.5"_s, u"2.49"_s, u"7"_s} << QStringList()
        << QStringList{u"3"_s, u"-3"_s, u"2"_s, u"7"_s} << QString();
    QTest::newRow("a text that is no number")
        << u"list"_s << u"Double"_s << 12 << 2 << u"numeric(12,2)"_s << QStringList{u"5"_s, u"1,000"_s, u"6"_s}
        << QStringList() << QStringList{u"5.00"_s} << notANumber + where(2, u"1,000"_s);
    QTest::newRow("a conversion code into a date column")
        << u"conversion"_s << u"Date"_s << 0 << 0 << u"date"_s << QStringList{u"A"_s, u"B"_s}
        << QStringList{u"A=2024-03-15"_s, u"B=2024-02-29"_s} << QStringList{u"2024-03-15"_s, u"2024-02-29"_s}
        << QString();
    QTest::newRow("a conversion code whose date does not exist")
        << u"conversion"_s << u"Date"_s << 0 << 0 << u"date"_s << QStringList{u"A"_s, u"C"_s}
        << QStringList{u"A=2024-03-15"_s, u"C=2024-13-45"_s} << QStringList{u"2024-03-15"_s}
        << where(2, u"2024-13-45"_s);
    QTest::newRow("a date constant") << u"constant"_s << u"Date"_s << 0 << 0 << u"date"_s
                                     << QStringList{u"2024-02-29"_s, QString(), QString()} << QStringList()
                                     << QStringList{u"2024-02-29"_s, u"2024-02-29"_s, u"2024-02-29"_s} << QString();
    QTest::newRow("a date constant that does not exist")
        << u"constant"_s << u"Date"_s << 0 << 0 << u"date"_s << QStringList{u"2024-02-30"_s, QString()} << QStringList()
        << QStringList() << where(1, u"2024-02-30"_s);
    QTest::newRow("a time constant past the day")
        << u"constant"_s << u"Time"_s << 0 << 0 << u"time"_s << QStringList{u"25:00:00"_s} << QStringList()
        << QStringList() << where(1, u"25:00:00"_s);
    // A date column offers no Append Id: the constant stays the date it is on every row.
    QTest::newRow("a date constant with the row's number after it")
        << u"constant with the row's number after it"_s << u"Date"_s << 0 << 0 << u"date"_s
        << QStringList{u"2024-01-01"_s, QString(), QString()} << QStringList()
        << QStringList{u"2024-01-01"_s, u"2024-01-01"_s, u"2024-01-01"_s} << QString();
}

void tst_ValuePaths::aValueIsStoredAsItIsOrTheRunStopsNamingIt()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, path);
    QFETCH(QString, dataType);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QString, serverType);
    QFETCH(QStringList, values);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    auto server = openServer();
    server->execute(u"drop schema if exists "_s + Schema + u" cascade"_s);
    server->execute(u"create schema "_s + Schema);
    server->execute(u"create table "_s + Schema + u".t (id integer primary key, v "_s + serverType + u")"_s);
    const long table = f.addTable(u"t"_s, Schema);
    f.addColumn(table, u"id"_s, u"Long Integer"_s, 0, 10);
    const long column = f.addColumn(table, u"v"_s, dataType, 0, precision, scale);
    const long rows = long(values.size());
    const long rule = f.addTableRule(table, 1, rows, rows);

    if (path.startsWith(u"constant"_s)) {
        GenerationFixture::setColumnRule(rule, column, u"Constant Value"_s, values.first());
        if (path != u"constant"_s) {
            GenerationFixture::setColumnRule(rule, column, u"Concat Value with Id"_s, u"E"_s);
        }
    } else if (path == u"list"_s || path == u"conversion"_s) {
        ValueSourceFixture::addCategory(1, values);
        QVariantMap fields{{u"FK CAT Id"_s, 1}};
        if (path == u"conversion"_s) {
            QList<QPair<QString, QString>> codes;
            for (const QString &pair : pairs) {
                codes << qMakePair(pair.section(u'=', 0, 0), pair.section(u'=', 1));
            }
            ValueSourceFixture::addConversionCode(5, codes);
            fields.insert(u"FK CNV Id"_s, 5);
        }
        ValueSourceFixture::addValueSource(rule, table, column, u"V"_s, fields);
    } else if (path == u"text file"_s) {
        const QString file = f.writeFile(u"numbers.txt"_s, values.join(u'\n').toUtf8() + '\n');
        ValueSourceFixture::addValueSource(rule, table, column, u"D"_s,
                                           {{u"Name and Path"_s, file},
                                            {u"Delimiter"_s, u","_s},
                                            {u"Delimited Field Number"_s, 1},
                                            {u"Code Input Value In Quotes"_s, u"N"_s}});
    } else {
        ValueSourceFixture::addValueSource(rule, table, column, u"X"_s,
                                           {{u"Name and Path"_s, fixturePath(u"workbooks/numbers.xlsx"_s)},
                                            {u"Sheet"_s, u"Numbers"_s},
                                            {u"Start from Column"_s, 1},
                                            {u"End at Column"_s, 1},
                                            {u"End at Row"_s, qlonglong(rows)}});
    }

    const auto held = [&] {
        QStringList seen;
        for (db::Recordset rs = server->openRecordset(u"select v::text from "_s + Schema + u".t order by id"_s);
             !rs.eof(); rs.moveNext()) {
            seen << rs.value(0).toString();
        }
        server->execute(u"truncate "_s + Schema + u".t"_s);
        return seen;
    };
    // The run's outcome, or what went otherwise.
    const auto outcome = [&](bool ok, const QStringList &errors, const QStringList &expectedRows) {
        QStringList said = errors;
        for (const auto &shown : f.ui().messages) {
            said << shown.text;
        }
        f.ui().messages.clear();
        const QStringList rowsHeld = held();
        const bool expected =
            (message.isEmpty() ? ok && said.isEmpty()
                               : !ok && std::any_of(said.cbegin(), said.cend(),
                                                    [&](const QString &s) { return s.endsWith(message); })) &&
            rowsHeld == expectedRows;
        return expected ? QString()
                        : u"ok %1, stored %2, said: %3"_s.arg(ok).arg(rowsHeld.join(u", "_s), said.join(u" | "_s));
    };

    QStringList faults;
    // Sent to the server, row by row: the rows before a stop stay there.
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = openServer();
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool sent = modGenerateData::TestDataGenerateAll(window);
    if (QString fault = outcome(sent, window.runErrors, stored); !fault.isEmpty()) {
        faults << u"sent: "_s + fault;
    }
    modKestrova::gADOConnection.reset();

    // Written as a script, which the server then runs: a run that stops keeps no script.
    QString script;
    HeadlessRunWindow fileWindow;
    const bool written = f.runToFile(u"DB2 Universal Database"_s, u"paths.sql"_s, &script, &fileWindow);
    QStringList errors = fileWindow.runErrors;
    if (written) {
        for (const QString &statement : scriptStatements(script)) {
            try {
                server->execute(statement);
            } catch (const Error &e) {
                errors << e.description();
                break;
            }
        }
    }
    if (QString fault = outcome(written && errors.isEmpty(), errors, message.isEmpty() ? stored : QStringList());
        !fault.isEmpty()) {
        faults << u"script: "_s + fault;
    }
    server->execute(u"drop schema "_s + Schema + u" cascade"_s);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_ValuePaths)
#include "tst_valuepaths.moc"
