#include "generation/modGenerateData.h"
#include "generation/modSQLWriters.h"
#include "platform/ScriptedUi.h"
#include "shell/modEditPatterns.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::modGenerateData;
using namespace kestrova::modSQLWriters;
using namespace Qt::StringLiterals;

class tst_SqlWriters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void qualifiedTableName_data();
    void qualifiedTableName();
    void namesFromOutside_data();
    void namesFromOutside();
    void valueLiterals_data();
    void valueLiterals();
    void nullLiterals_data();
    void nullLiterals();
    void delimitedQuoting_data();
    void delimitedQuoting();
    void unknownFormatsAndTypesAreRefused_data();
    void unknownFormatsAndTypesAreRefused();
    void commitIsDueEveryCommitPoint();
    void datesKeepTheirEditPatternsPastTheCache();

private:
    ScriptedUiScope m_ui;
    std::unique_ptr<RunState> m_run;
};

void tst_SqlWriters::init()
{
    m_ui->clearRecord();
    modKestrova::gCodeDatabaseOwner = u"Y"_s;
    modKestrova::gDatabaseOwner.clear();
    m_run = std::make_unique<RunState>();
    for (QString &code : m_run->options.outQuoteCode) {
        code = u"N"_s;
    }
}

void tst_SqlWriters::qualifiedTableName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("optionOwner");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own owner") << u"Y"_s << u"ADMIN"_s << u"SALES"_s << u"SALES.CUSTOMER"_s;
    QTest::newRow("own owner empty") << u"Y"_s << u"ADMIN"_s << QString() << u"CUSTOMER"_s;
    QTest::newRow("option owner") << u"O"_s << u"ADMIN"_s << u"SALES"_s << u"ADMIN.CUSTOMER"_s;
    QTest::newRow("option owner empty") << u"O"_s << QString() << u"SALES"_s << u"CUSTOMER"_s;
    QTest::newRow("name alone") << u"N"_s << u"ADMIN"_s << u"SALES"_s << u"CUSTOMER"_s;
    QTest::newRow("codes are exact") << u"y"_s << u"ADMIN"_s << u"SALES"_s << u"CUSTOMER"_s;
}

void tst_SqlWriters::qualifiedTableName()
{
    QFETCH(QString, code);
    QFETCH(QString, optionOwner);
    QFETCH(QString, owner);
    modKestrova::gCodeDatabaseOwner = code;
    modKestrova::gDatabaseOwner = optionOwner;
    QTEST(fQualifiedTableName(owner, u"CUSTOMER"_s), "expected");
}

void tst_SqlWriters::namesFromOutside_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain, Oracle") << u"Oracle"_s << u"ORDER_LINE"_s << u"ORDER_LINE"_s;
    QTest::newRow("plain, non-ASCII letters") << u"DB2 Universal Database"_s << u"GRÖSSE"_s << u"GRÖSSE"_s;
    QTest::newRow("blank, Oracle") << u"Oracle"_s << u"Unit Price"_s << u"\"Unit Price\""_s;
    QTest::newRow("quote, DB2") << u"DB2 Universal Database"_s << u"a\"b"_s << u"\"a\"\"b\""_s;
    QTest::newRow("reserved word, NonStop") << u"NonStop SQL"_s << u"Order"_s << u"\"Order\""_s;
    QTest::newRow("blank, MS/SQL Server") << u"MS/SQL Server"_s << u"Unit Price"_s << u"[Unit Price]"_s;
    QTest::newRow("bracket, Sybase") << u"Sybase"_s << u"a]b"_s << u"[a]]b]"_s;
    QTest::newRow("Jet always brackets") << u"Jet"_s << u"ID"_s << u"[ID]"_s;
    QTest::newRow("Jet, bracket inside") << u"Jet"_s << u"a]b"_s << u"\"a]b\""_s;
    QTest::newRow("leading digit") << u"Oracle"_s << u"1ST"_s << u"\"1ST\""_s;
    // A target that folds a bare name would read a name in both cases as another.
    QTest::newRow("mixed case, DB2") << u"DB2 Universal Database"_s << u"DisplayName"_s << u"\"DisplayName\""_s;
    QTest::newRow("mixed case, Sybase") << u"Sybase"_s << u"DisplayName"_s << u"[DisplayName]"_s;
    QTest::newRow("lower case, Oracle") << u"Oracle"_s << u"display_name"_s << u"display_name"_s;
    // Bare, a reserved word names what Oracle folds it to: quoted, in that case.
    QTest::newRow("reserved in lower case, Oracle") << u"Oracle"_s << u"rownum"_s << u"\"ROWNUM\""_s;
    QTest::newRow("reserved by the standard alone, Oracle") << u"Oracle"_s << u"offset"_s << u"offset"_s;
}

void tst_SqlWriters::namesFromOutside()
{
    QFETCH(QString, format);
    QFETCH(QString, name);
    modKestrova::gTargetDBMS = format;
    QTEST(fOutputName(name), "expected");
}

void tst_SqlWriters::valueLiterals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("appended");
    QTest::newRow("empty text is two apostrophes") << u"Oracle"_s << u"Character"_s << QString() << u"'',\n"_s;
    QTest::newRow("apostrophes doubled") << u"Jet"_s << u"Character"_s << u"it's"_s << u"'it''s',\n"_s;
    QTest::newRow("time, Jet") << u"Jet"_s << u"Time"_s << u"Jan 1 1900 01:30PM"_s << u"'Jan 1 1900 01:30PM',\n"_s;
    QTest::newRow("time, MS/SQL Server") << u"MS/SQL Server"_s << u"Time"_s << u"Jan 1 1900 01:30PM"_s
                                         << u"('Jan 1 1900 01:30PM'),\n"_s;
    QTest::newRow("double quotes doubled, NonStop")
        << u"NonStop SQL"_s << u"Date"_s << u"a\"b"_s << u"DATE \"a\"\"b\",\n"_s;
    QTest::newRow("number is plain") << u"Sybase"_s << u"Currency"_s << u"12.5"_s << u"12.5,\n"_s;
    QTest::newRow("blob in a delimited file") << u"Text File - Delimited"_s << u"Blob"_s << u"x'y"_s << u"'x''y',"_s;
    // Its apostrophes are part of the value; the field around them is one field, as every other is.
    QTest::newRow("blob holding the delimiter, delimited file")
        << u"Text File - Delimited"_s << u"Blob"_s << u"a,c"_s << u"\"'a,c'\","_s;
    QTest::newRow("blob holding a double quote, delimited file")
        << u"Text File - Delimited"_s << u"Blob"_s << u"{\"k\": 1}"_s << u"\"'{\"\"k\"\": 1}'\","_s;
    QTest::newRow("blob holding a line break, delimited file")
        << u"Text File - Delimited"_s << u"Blob"_s << u"a\nb"_s << u"\"'a\nb'\","_s;
}

void tst_SqlWriters::valueLiterals()
{
    QFETCH(QString, format);
    QFETCH(QString, dataType);
    QFETCH(QString, value);
    QFETCH(QString, appended);
    modKestrova::gTargetDBMS = format;
    QVERIFY(InsertValue(*m_run, dataType, value, u","_s));
    QCOMPARE(m_run->insertValues.toString(), appended);
}

void tst_SqlWriters::nullLiterals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("appended");
    QTest::newRow("Oracle") << u"Oracle"_s << u"null,\n"_s;
    QTest::newRow("Jet") << u"Jet"_s << u"null,\n"_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"(null),\n"_s;
    QTest::newRow("NonStop") << u"NonStop SQL"_s << u"NULL,\n"_s;
    QTest::newRow("NonStop define") << u"NonStop SQL (with define)"_s << u"NULL,\n"_s;
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"NULL,\n"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"NULL,\n"_s;
    QTest::newRow("delimited file") << u"Text File - Delimited"_s << u","_s;
}

void tst_SqlWriters::nullLiterals()
{
    QFETCH(QString, format);
    modKestrova::gTargetDBMS = format;
    QVERIFY(InsertNull(*m_run, u","_s));
    QTEST(m_run->insertValues.toString(), "appended");
}

void tst_SqlWriters::delimitedQuoting_data()
{
    QTest::addColumn<QString>("ruleCode");
    QTest::addColumn<QString>("ruleChar");
    QTest::addColumn<QString>("optionCode");
    QTest::addColumn<QString>("optionChar");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rule quotes") << u"Q"_s << u"|"_s << u"N"_s << u"'"_s << u"abc"_s << u"|abc|"_s;
    QTest::newRow("rule follows options, options quote")
        << u"D"_s << u"|"_s << u"Q"_s << u"'"_s << u"abc"_s << u"'abc'"_s;
    QTest::newRow("rule follows options, options do not")
        << u"D"_s << u"|"_s << u"N"_s << u"'"_s << u"abc"_s << u"abc"_s;
    QTest::newRow("rule says no") << u"N"_s << u"|"_s << u"Q"_s << u"'"_s << u"abc"_s << u"abc"_s;
    QTest::newRow("quote inside is doubled") << u"Q"_s << u"|"_s << u"N"_s << u"'"_s << u"a|b"_s << u"|a||b|"_s;
    QTest::newRow("delimiter inside an unquoted field")
        << u"N"_s << QString() << u"N"_s << QString() << u"a,b"_s << u"\"a,b\""_s;
    QTest::newRow("double quote inside an unquoted field")
        << u"N"_s << QString() << u"N"_s << QString() << u"say \"x\""_s << u"\"say \"\"x\"\"\""_s;
    QTest::newRow("line break inside") << u"N"_s << QString() << u"N"_s << QString() << u"a\nb"_s << u"\"a\nb\""_s;
    QTest::newRow("codes are exact") << u"q"_s << u"|"_s << u"N"_s << u"'"_s << u"abc"_s << u"abc"_s;
}

void tst_SqlWriters::delimitedQuoting()
{
    QFETCH(QString, ruleCode);
    QFETCH(QString, ruleChar);
    QFETCH(QString, optionCode);
    QFETCH(QString, optionChar);
    QFETCH(QString, value);
    ColumnRule rule;
    rule.outputTextfileInQuotes = ruleCode;
    rule.charOutputTextfileInQuotes = ruleChar;
    QuoteForTextFile(&rule, value, optionCode, optionChar, u","_s);
    QTEST(value, "expected");
}

void tst_SqlWriters::unknownFormatsAndTypesAreRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown type") << u"Oracle"_s << u"Spatial"_s
                                  << u"Function 'InsertValue' format 'Spatial' not fully supported"_s;
    QTest::newRow("unknown format") << u"Informix"_s << u"Integer"_s
                                    << u"Function 'InsertValue' format 'Integer' Informix not fully supported"_s;
}

void tst_SqlWriters::unknownFormatsAndTypesAreRefused()
{
    QFETCH(QString, format);
    QFETCH(QString, dataType);
    QFETCH(QString, message);
    modKestrova::gTargetDBMS = format;
    QString value = u"1"_s;
    QVERIFY(!InsertValue(*m_run, dataType, value, u","_s));
    QCOMPARE(m_ui->lastMessage().text, message);
    QCOMPARE(m_ui->lastMessage().icon, MsgIcon::Critical);
    QVERIFY(m_run->insertValues.isEmpty());

    modKestrova::gTargetDBMS = u"Informix"_s;
    QVERIFY(!InsertStart(*m_run, QString(), u"T"_s));
    QCOMPARE(m_ui->lastMessage().text, u"Function 'InsertStart' Informix not fully supported"_s);
    QVERIFY(!InsertNull(*m_run, u","_s));
    QCOMPARE(m_ui->lastMessage().text, u"Function 'InsertNull' Informix not fully supported"_s);
    QVERIFY(!CommentHeader(m_run->outFile));
    QCOMPARE(m_ui->lastMessage().text, u"Function 'CommentHeader' Informix not fully supported"_s);
    modKestrova::gTargetDBMS = u"Text File - Delimited"_s;
    QVERIFY(!InsertEndofStatement(m_run->outFile));
    QCOMPARE(m_ui->lastMessage().text, u"Function 'InsertEndofStatement' Text File - Delimited not fully supported"_s);
}

void tst_SqlWriters::commitIsDueEveryCommitPoint()
{
    m_run->options.commitPoint = 3;
    QList<bool> due;
    for (int i = 0; i < 7; ++i) {
        due << fCommitDue(*m_run);
    }
    QCOMPARE(due, (QList<bool>{false, false, true, false, false, true, false}));
    QCOMPARE(m_run->rowsSinceCommit, 1L);
}

void tst_SqlWriters::datesKeepTheirEditPatternsPastTheCache()
{
    // More patterns than the writer keeps compiled, each asked for again after the others have
    // pushed it out, and two in turn in one row as a file with several date columns does.
    modKestrova::gTargetDBMS = u"Text File - Delimited"_s;
    QStringList patterns;
    for (int separator = 1; separator <= 9; ++separator) {
        const QString c = u"C00"_s + QString::number(separator);
        patterns << u"Y001"_s + c + u"M001"_s + c + u"D001"_s
                 << u"D002"_s + c + u"D001"_s + c + u"M002"_s + c + u"Y002"_s;
    }
    patterns << u"M001D001Y001"_s << u"Y002M001"_s;
    QVERIFY(patterns.size() > 16);
    ColumnRule rule;
    m_run->columnRule = &rule;
    const QString value = u"2024-03-09"_s;
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            QString out;
            for (const QString &pattern : {patterns[i], patterns[(i + 7) % patterns.size()]}) {
                rule.outputDatetimeEditPattern = pattern;
                appendOutputDate(*m_run, out, value);
                out += u'|';
            }
            const QString expected =
                modEditPatterns::fEditPatternToFormat(u"D"_s, value, patterns[i]) + u'|' +
                modEditPatterns::fEditPatternToFormat(u"D"_s, value, patterns[(i + 7) % patterns.size()]) + u'|';
            QCOMPARE(out, expected);
        }
    }
    QString out;
    rule.outputDatetimeEditPattern = u"Y001C001M001C001D001"_s;
    appendOutputDate(*m_run, out, value);
    QCOMPARE(out, u"2024/03/09"_s);
    m_run->columnRule = nullptr;
}

QTEST_GUILESS_MAIN(tst_SqlWriters)
#include "tst_sqlwriters.moc"
