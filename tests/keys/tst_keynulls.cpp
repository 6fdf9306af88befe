#include "GenerationFixture.h"
#include "ValueFileSupport.h"

#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

//! A key with a null part into a script or file: the format's server holds the null apart, or as
//! one value, as its unique keys do.
class tst_KeyNulls : public QObject
{
    Q_OBJECT

private slots:
    void aNullPartIsHeldAsTheTargetHoldsIt_data();
    void aNullPartIsHeldAsTheTargetHoldsIt();
};

void tst_KeyNulls::aNullPartIsHeldAsTheTargetHoldsIt_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shape");
    // How the message before the run, or the run's own, begins; empty: every row written.
    QTest::addColumn<QString>("told");

    // CODE takes 1-5 over 10 rows and NOTE, nullable with no default, is left out: a server that
    // holds a null as one value refuses the sixth row; one that holds it apart stores all 10.
    // The message names what the rule writes of the key: NOTE is the same in every row.
    const QString counted =
        u"The rule for table T makes 10 rows, but its key CODE takes its values from the range 1-5"_s;
    QTest::newRow("SQL Server, a null beside a repeated part") << u"MS/SQL Server"_s << u"pair"_s << counted;
    QTest::newRow("Sybase, a null beside a repeated part") << u"Sybase"_s << u"pair"_s << counted;
    QTest::newRow("DB2, a null beside a repeated part") << u"DB2 Universal Database"_s << u"pair"_s << counted;
    QTest::newRow("NonStop, a null beside a repeated part") << u"NonStop SQL"_s << u"pair"_s << counted;
    QTest::newRow("Oracle, a null beside a repeated part") << u"Oracle"_s << u"pair"_s << counted;
    QTest::newRow("Jet, a null beside a repeated part") << u"Jet"_s << u"pair"_s << QString();
    QTest::newRow("a delimited file, a null beside a repeated part")
        << u"Text File - Delimited"_s << u"pair"_s << QString();
    // A key of the null alone: one null only on SQL Server; Oracle keeps a key wholly null apart.
    QTest::newRow("SQL Server, a key wholly null")
        << u"MS/SQL Server"_s << u"null alone"_s
        << u"The rule for table T makes 10 rows, but it leaves its key's column NOTE out"_s;
    QTest::newRow("Oracle, a key wholly null") << u"Oracle"_s << u"null alone"_s << QString();
    // Read from a file while the run runs: the guard stops before the row that repeats it.
    const QString stopped = u"Row 3 of the rule for table T would repeat its key CODE"_s;
    QTest::newRow("SQL Server, a part read from a file") << u"MS/SQL Server"_s << u"file"_s << stopped;
    QTest::newRow("Oracle, a part read from a file") << u"Oracle"_s << u"file"_s << stopped;
    QTest::newRow("Jet, a part read from a file") << u"Jet"_s << u"file"_s << QString();
}

void tst_KeyNulls::aNullPartIsHeldAsTheTargetHoldsIt()
{
    QFETCH(QString, format);
    QFETCH(QString, shape);
    QFETCH(QString, told);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"T"_s);
    const long code = f.addColumn(table, u"CODE"_s, u"Long Integer"_s, 0, 10);
    const long note = f.addColumn(table, u"NOTE"_s, u"Character"_s, 10);
    GenerationFixture::execute(u"update [Column] set [Flag Optional] = 1 where [FK TAB Id] = ? and [Id] = ?"_s,
                               {qlonglong(table), qlonglong(note)});
    GenerationFixture::execute(u"update [Column] set [Flag Identifier] = 1 where [FK TAB Id] = ? and [Id] in (?, ?)"_s,
                               {qlonglong(table), qlonglong(shape == u"null alone"_s ? note : code), qlonglong(note)});
    const bool fromFile = shape == u"file"_s;
    const long rows = fromFile ? 3 : 10;
    const long rule = f.addTableRule(table, 1, rows, rows);
    GenerationFixture::setColumnRule(rule, note, u"Flag Exclude"_s, 1);
    if (fromFile) {
        readKeyFromFile(rule, code, table, fileOf(f.folder(), u"codes.txt"_s, "1\n2\n1\n"));
    } else {
        GenerationFixture::setColumnRule(rule, code, u"Start Range"_s, 1);
        GenerationFixture::setColumnRule(rule, code, u"End Range"_s, 5);
    }

    HeadlessRunWindow window;
    QString text;
    const bool ran = f.runToFile(format, u"T.sql"_s, &text, &window);
    QVERIFY(window.runErrors.isEmpty());
    if (told.isEmpty()) {
        QVERIFY2(ran, qPrintable(f.ui().messages.value(0).text));
        QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
        return;
    }
    QVERIFY(!ran);
    QVERIFY(!f.ui().messages.isEmpty());
    QVERIFY2(f.ui().messages.first().text.startsWith(told), qPrintable(f.ui().messages.first().text));
}

QTEST_MAIN(tst_KeyNulls)
#include "tst_keynulls.moc"
