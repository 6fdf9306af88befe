#include "Golden.h"
#include "ValueSourceFixture.h"

#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

QString fixture(const QString &name)
{
    return fixturePath(u"valuesources/"_s + name);
}

int statements(const QString &script, const QString &table)
{
    return int(script.count(u"insert into "_s + table + u'\n'));
}

} // namespace

class tst_ValueSourceRun : public QObject
{
    Q_OBJECT

private slots:
    void aRunReadsACategoryADelimitedAndAPositionalFile();
    void theEndOfAFileEndsItsTableRuleAndTheRunGoesOn();
};

void tst_ValueSourceRun::aRunReadsACategoryADelimitedAndAPositionalFile()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long table = f.table();
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long country = f.addColumn(table, u"COUNTRY"_s, u"Character"_s, 20);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 30);
    const long born = f.addColumn(table, u"BORN"_s, u"Date"_s);
    const long age = f.addColumn(table, u"AGE"_s, u"Integer"_s, 0, 5);
    const long rule = f.addTableRule(table, 1, 5, 5);
    f.setOption(u"Commit Point"_s, 0);

    ValueSourceFixture::addCategory(1, {u"NL"_s, u"BE"_s, u"DE"_s});
    ValueSourceFixture::addConversionCode(5, {{u"NL"_s, u"Netherlands"_s}, {u"BE"_s, u"Belgium"_s}});
    ValueSourceFixture::addValueSource(
        rule, table, country, u"V"_s,
        {{u"FK CAT Id"_s, 1}, {u"FK CNV Id"_s, 5}, {u"File Read Hold Frequency"_s, 2}, {u"If End of File"_s, u"L"_s}});
    ValueSourceFixture::addValueSource(rule, table, name, u"D"_s,
                                       {{u"Name and Path"_s, fixture(u"names.txt"_s)},
                                        {u"Delimiter"_s, u","_s},
                                        {u"Delimited Field Number"_s, 1},
                                        {u"Code Input Value In Quotes"_s, u"Q"_s},
                                        {u"If End of File"_s, u"L"_s}});
    ValueSourceFixture::addValueSource(rule, table, born, u"P"_s,
                                       {{u"Name and Path"_s, fixture(u"dates.txt"_s)},
                                        {u"Start from Column"_s, 6},
                                        {u"End at Column"_s, 15},
                                        {u"Code Input Datetime Edit Pattern"_s, u"D001C001M001C001Y001"_s},
                                        {u"If End of File"_s, u"L"_s}});
    ValueSourceFixture::addValueSource(rule, table, age, u"D"_s,
                                       {{u"Name and Path"_s, fixture(u"names.txt"_s)},
                                        {u"Delimiter"_s, u","_s},
                                        // Unquoted, the name's comma splits the line: the age is field 3.
                                        {u"Delimited Field Number"_s, 3},
                                        {u"Code Input Value In Quotes"_s, u"N"_s},
                                        {u"If End of File"_s, u"H"_s}});

    QString text;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, &text));
    QVERIFY(f.ui().messages.isEmpty());
    compareWithGolden(GenerationFixture::withoutRunDate(text), u"valuesources/run-db2.sql"_s);
    // The run leaves the reading positions in the rows, committed.
    QCOMPARE(ValueSourceFixture::runtimeField(rule, age, u"temp Last Row Processed"_s).toLongLong(), 3);
    QCOMPARE(ValueSourceFixture::runtimeField(rule, country, u"temp Last Value"_s).toString(), u"DE"_s);
}

void tst_ValueSourceRun::theEndOfAFileEndsItsTableRuleAndTheRunGoesOn()
{
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const long table = f.table();
    f.addColumn(table, u"ID"_s, u"Integer"_s);
    const long name = f.addColumn(table, u"NAME"_s, u"Character"_s, 30);
    const long rule = f.addTableRule(table, 1, 5, 5);
    ValueSourceFixture::addValueSource(rule, table, name, u"D"_s,
                                       {{u"Name and Path"_s, fixture(u"names.txt"_s)},
                                        {u"Delimiter"_s, u","_s},
                                        {u"Delimited Field Number"_s, 1},
                                        {u"Code Input Value In Quotes"_s, u"Q"_s},
                                        {u"If End of File"_s, u"S"_s}});
    const long other = f.addTable(u"OTHER"_s);
    f.addColumn(other, u"ID"_s, u"Integer"_s);
    f.addTableRule(other, 1, 2, 2);

    QString text;
    f.runToFile(u"DB2 Universal Database"_s, u"run.sql"_s, &text);
    QCOMPARE(statements(text, u"ITEM"_s), 3);
    QCOMPARE(statements(text, u"OTHER"_s), 2);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text,
             u"End of File occurred reading values from a Delimited Text File for \r\rTable: ITEM\rColumn: NAME"_s);
    QCOMPARE(f.ui().lastMessage().icon, MsgIcon::Critical);
    QCOMPARE(ValueSourceFixture::runtimeField(rule, name, u"temp Last Row Processed"_s).toLongLong(), -1);
}

QTEST_MAIN(tst_ValueSourceRun)
#include "tst_valuesourcerun.moc"
