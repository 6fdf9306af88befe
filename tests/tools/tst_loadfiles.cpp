#include "ScenarioFixture.h"

#include "tools/LoadFiles.h"

#include <QFile>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::loadFiles;
using namespace Qt::StringLiterals;
using test::ScenarioFixture;

Q_DECLARE_METATYPE(kestrova::loadFiles::LoadFormat)

namespace
{

QString fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("KESTROVA_FIXTURES") + u"/tools/"_s + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

//! Three columns of mixed types in the rules' order, with the table's own order behind them.
const QVector<LoadColumn> ThreeColumns = {
    {u"CUST_ID"_s, u"Integer"_s, 4, 1},
    {u"ORDER_DATE"_s, u"Date"_s, QVariant(), 3},
    {u"NAME"_s, u"Character"_s, 30, 2},
};

} // namespace

class tst_LoadFiles : public QObject
{
    Q_OBJECT

private slots:
    void eachFormatWritesItsGoldenFile_data();
    void eachFormatWritesItsGoldenFile();
    void jetTypeWordsFollowTheTypeMap_data();
    void jetTypeWordsFollowTheTypeMap();
    void delimiterIsOnePrintableCharacterThatIsNotAQuote_data();
    void delimiterIsOnePrintableCharacterThatIsNotAQuote();
    void namesAreQuotedOrRefusedByEachFormatsRules_data();
    void namesAreQuotedOrRefusedByEachFormatsRules();
    void bcpTerminatorEscapesABackslash();
    void db2NamesAComma_data();
    void db2NamesAComma();
    void columnsFollowTheRulesSortOrderAndLeaveOutExcludedOnes();
    void ruleOfAnotherScenarioHasNoTable();
};

void tst_LoadFiles::eachFormatWritesItsGoldenFile_data()
{
    QTest::addColumn<LoadFormat>("format");
    QTest::addColumn<bool>("three");
    QTest::addColumn<QString>("golden");
    const struct {
        LoadFormat format;
        const char *name;
        const char *extension;
    } formats[] = {{LoadFormat::Jet, "jet", "ini"},
                   {LoadFormat::Oracle, "oracle", "ctl"},
                   {LoadFormat::SqlServer, "sqlserver", "fmt"},
                   {LoadFormat::Db2, "db2", "txt"}};
    for (const auto &f : formats) {
        for (const bool three : {false, true}) {
            const QString golden =
                QString::fromLatin1(f.name) + (three ? u"-three."_s : u"-none."_s) + QString::fromLatin1(f.extension);
            QTest::newRow(qPrintable(golden)) << f.format << three << golden;
        }
    }
}

void tst_LoadFiles::eachFormatWritesItsGoldenFile()
{
    QFETCH(LoadFormat, format);
    QFETCH(bool, three);
    QFETCH(QString, golden);
    // The three-column files use "|" so the delimiter shows where each format names it.
    const QString text =
        LoadFileText(format, u"ORDERS"_s, three ? u"|"_s : u","_s, three ? ThreeColumns : QVector<LoadColumn>());
    QCOMPARE(text, fixture(golden));
}

void tst_LoadFiles::jetTypeWordsFollowTheTypeMap_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QString>("word");
    const QVariant size(8);
    QTest::newRow("Character") << u"Character"_s << size << u"char width 8"_s;
    QTest::newRow("Date") << u"Date"_s << size << u"datetime"_s;
    QTest::newRow("Time") << u"Time"_s << size << u"datetime"_s;
    QTest::newRow("TimeStamp") << u"TimeStamp"_s << size << u"datetime"_s;
    QTest::newRow("Integer") << u"Integer"_s << size << u"integer"_s;
    QTest::newRow("Long Integer") << u"Long Integer"_s << size << u"long width 8"_s;
    QTest::newRow("Single") << u"Single"_s << size << u"single"_s;
    QTest::newRow("Double") << u"Double"_s << size << u"double"_s;
    QTest::newRow("Currency") << u"Currency"_s << size << u"currency"_s;
    QTest::newRow("Big Integer") << u"Big Integer"_s << size << u"long width 8"_s;
    QTest::newRow("Tiny Integer") << u"Tiny Integer"_s << size << u"integer"_s;
    QTest::newRow("Variant") << u"Variant"_s << size << u"byte"_s;
    QTest::newRow("Boolean") << u"Boolean"_s << size << u"bit"_s;
    QTest::newRow("Blob") << u"Blob"_s << size << u"byte"_s;
    QTest::newRow("names compare case-sensitively") << u"date"_s << size << u"char width 8"_s;
    QTest::newRow("no type") << QString() << size << u"char width 8"_s;
    QTest::newRow("Character without a size") << u"Character"_s << QVariant() << u"char width "_s;
}

void tst_LoadFiles::jetTypeWordsFollowTheTypeMap()
{
    QFETCH(QString, type);
    QFETCH(QVariant, size);
    QFETCH(QString, word);
    QCOMPARE(JetTypeWord(type, size), word);
}

void tst_LoadFiles::delimiterIsOnePrintableCharacterThatIsNotAQuote_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("usable");
    QTest::newRow("comma") << u","_s << true;
    QTest::newRow("bar") << u"|"_s << true;
    QTest::newRow("backslash") << u"\\"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("two characters") << u",,"_s << false;
    QTest::newRow("double quote") << u"\""_s << false;
    QTest::newRow("carriage return") << u"\r"_s << false;
    QTest::newRow("line feed") << u"\n"_s << false;
    QTest::newRow("tab") << u"\t"_s << false;
    QTest::newRow("blank") << u" "_s << false;
    QTest::newRow("beyond one byte") << u"\u00a7"_s << false;
}

void tst_LoadFiles::delimiterIsOnePrintableCharacterThatIsNotAQuote()
{
    QFETCH(QString, delimiter);
    QFETCH(bool, usable);
    QCOMPARE(CheckDelimiter(delimiter).isEmpty(), usable);
}

void tst_LoadFiles::namesAreQuotedOrRefusedByEachFormatsRules_data()
{
    QTest::addColumn<LoadFormat>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // empty: the name is refused
    QTest::newRow("Oracle plain") << LoadFormat::Oracle << u"ORDER$NO"_s << u"ORDER$NO"_s;
    QTest::newRow("Oracle blank") << LoadFormat::Oracle << u"Order No"_s << u"\"Order No\""_s;
    QTest::newRow("Oracle quote") << LoadFormat::Oracle << u"a\"b"_s << QString();
    QTest::newRow("Oracle mixed case") << LoadFormat::Oracle << u"OrderNo"_s << u"\"OrderNo\""_s;
    QTest::newRow("Oracle reserved word") << LoadFormat::Oracle << u"NUMBER"_s << u"\"NUMBER\""_s;
    QTest::newRow("DB2 blank") << LoadFormat::Db2 << u"Order No"_s << u"\"Order No\""_s;
    QTest::newRow("DB2 mixed case") << LoadFormat::Db2 << u"OrderNo"_s << u"\"OrderNo\""_s;
    QTest::newRow("DB2 reserved word") << LoadFormat::Db2 << u"OFFSET"_s << u"\"OFFSET\""_s;
    QTest::newRow("DB2 quote doubled") << LoadFormat::Db2 << u"a\"b"_s << u"\"a\"\"b\""_s;
    QTest::newRow("DB2 line break") << LoadFormat::Db2 << u"a\nb"_s << QString();
    QTest::newRow("DB2 carriage return") << LoadFormat::Db2 << u"a\rb"_s << QString();
    QTest::newRow("DB2 NUL") << LoadFormat::Db2 << u"a\0b"_s << QString();
    QTest::newRow("DB2 Ctrl-Z") << LoadFormat::Db2 << u"a\x1A"_s << QString();
    QTest::newRow("Oracle NUL") << LoadFormat::Oracle << u"a\0b"_s << QString();
    QTest::newRow("Jet NUL") << LoadFormat::Jet << u"a\0b"_s << QString();
    // Not a line break that every format refuses: a control character that bcp alone cannot carry.
    QTest::newRow("bcp control character") << LoadFormat::SqlServer << u"a\x01"_s << QString();
    QTest::newRow("Jet blank") << LoadFormat::Jet << u"Order No"_s << u"\"Order No\""_s;
    QTest::newRow("Jet quote") << LoadFormat::Jet << u"a\"b"_s << QString();
    QTest::newRow("bcp plain") << LoadFormat::SqlServer << u"ORDER_NO"_s << u"ORDER_NO"_s;
    QTest::newRow("bcp blank") << LoadFormat::SqlServer << u"Order No"_s << QString();
    QTest::newRow("bcp quote") << LoadFormat::SqlServer << u"a\"b"_s << QString();
    QTest::newRow("empty name") << LoadFormat::Oracle << QString() << QString();
}

void tst_LoadFiles::namesAreQuotedOrRefusedByEachFormatsRules()
{
    QFETCH(LoadFormat, format);
    QFETCH(QString, name);
    QFETCH(QString, written);
    const QVector<LoadColumn> columns = {{name, u"Integer"_s, 4, 1}};
    const QString problem = CheckNames(format, u"T"_s, columns);
    QCOMPARE(problem.isEmpty(), !written.isEmpty());
    if (!written.isEmpty()) {
        QVERIFY2(LoadFileText(format, u"T"_s, u","_s, columns).contains(written), qPrintable(written));
        // The table is quoted by the same rules where the format names it.
        if (format == LoadFormat::Oracle || format == LoadFormat::Db2) {
            QVERIFY(LoadFileText(format, name, u","_s, columns).contains(u"INTO TABLE "_s + written) ||
                    LoadFileText(format, name, u","_s, columns).contains(u"INSERT INTO "_s + written));
        }
    } else {
        QVERIFY(problem.startsWith(u"The name "_s));
    }
}

void tst_LoadFiles::bcpTerminatorEscapesABackslash()
{
    const QString text = LoadFileText(LoadFormat::SqlServer, u"T"_s, u"\\"_s, ThreeColumns);
    QCOMPARE(text.split(u'\n').at(2), u"1\tSQLCHAR\t0\t4\t\"\\\\\"\t1\tCUST_ID"_s);
}

void tst_LoadFiles::db2NamesAComma_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("comma") << u","_s << u"LOAD FROM [EnterYourDataFileHere] OF DEL"_s;
    QTest::newRow("semicolon") << u";"_s << u"LOAD FROM [EnterYourDataFileHere] OF DEL MODIFIED BY COLDEL;"_s;
}

void tst_LoadFiles::db2NamesAComma()
{
    QFETCH(QString, delimiter);
    QFETCH(QString, firstLine);
    QCOMPARE(LoadFileText(LoadFormat::Db2, u"T"_s, delimiter, ThreeColumns).split(u'\n').first(), firstLine);
}

void tst_LoadFiles::columnsFollowTheRulesSortOrderAndLeaveOutExcludedOnes()
{
    ScenarioFixture f;
    QVERIFY(f.isValid());
    const long dbs = ScenarioFixture::Sales;
    const long tso = ScenarioFixture::InsertScenario;
    // ORDERS (rule 2): ORDER_ID excluded, the rest in an order other than the table's.
    f.execute(u"update [Column] set [Kestrova Size] = [Id] * 10 where [FK DBS Id] = 1 and [FK TAB Id] = 2"_s);
    const struct {
        int col;
        int sortOrder;
        bool exclude;
    } rules[] = {{1, 4, true}, {2, 3, false}, {3, 1, false}, {4, 2, false}};
    for (const auto &r : rules) {
        f.execute(u"update [TSO Insert Column Rule] set [Sort Order] = ?, [Flag Exclude] = ? where [FK DBS Id] = 1 "
                  "and [FK TSO Id] = 1 and [FK TTR Id] = 2 and [FK COL Id] = ?"_s,
                  {r.sortOrder, r.exclude, r.col});
    }
    QCOMPARE(RuleTableName(dbs, tso, 2), u"ORDERS"_s);
    const QVector<LoadColumn> columns = RuleColumns(dbs, tso, 2);
    QStringList names;
    QList<int> serverOrder;
    QStringList sizes;
    for (const LoadColumn &c : columns) {
        names << c.name;
        serverOrder << c.serverOrder;
        sizes << c.size.toString();
    }
    QCOMPARE(names, (QStringList{u"ORDER_DATE"_s, u"SHIP_CUST_ID"_s, u"CUST_ID"_s}));
    QCOMPARE(serverOrder, (QList<int>{3, 4, 2}));
    QCOMPARE(sizes, (QStringList{u"30"_s, u"40"_s, u"20"_s}));
    QCOMPARE(LoadFileText(LoadFormat::Jet, u"ORDERS"_s, u","_s, columns).split(u'\n').mid(4, 3),
             (QStringList{u"Col1=\"ORDER_DATE\" datetime"_s, u"Col2=\"SHIP_CUST_ID\" integer"_s,
                          u"Col3=\"CUST_ID\" integer"_s}));
}

void tst_LoadFiles::ruleOfAnotherScenarioHasNoTable()
{
    ScenarioFixture f;
    QVERIFY(f.isValid());
    QCOMPARE(RuleTableName(ScenarioFixture::Sales, ScenarioFixture::SystemScenario, 3), QString());
    QCOMPARE(RuleTableName(ScenarioFixture::Sales, ScenarioFixture::InsertScenario, 99), QString());
}

QTEST_MAIN(tst_LoadFiles)
#include "tst_loadfiles.moc"
