#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "ValueSourceFixture.h"

#include "generation/modGenerateData.h"
#include "generation/modOtherDatabaseValueSource.h"
#include "ruleeditor/modRulePanels.h"
#include "shell/modKestrova.h"

#include <QFile>
#include <QtTest>

#include <zip.h>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"fraction80live"_s;
//! The other database's table lives apart, so that the run does not fill it too.
const QString SourceSchema = u"fraction80source"_s;

//! The columns a run fills: times and timestamps keeping no fraction of a second or three digits
//! of one, a MariaDB TIME and DATETIME declaring none.
QStringList targetTables(LiveServerKind kind)
{
    if (kind == LiveServerKind::PostgreSQL) {
        return {u"create table %1.kept80 (id integer primary key, t0 time(0), t3 time(3), s0 timestamp(0))"_s};
    }
    return {u"create table %1.kept80 (id integer primary key, t0 time(0), t3 time(3), tn time, s0 datetime) "
            "engine=InnoDB"_s};
}

//! A time and a timestamp of six digits of a fraction, holding one value of each length per row.
QStringList sourceTables(LiveServerKind kind)
{
    const bool postgres = kind == LiveServerKind::PostgreSQL;
    return {(postgres ? u"create table %1.given80 (id integer primary key, t6 time(6), s6 timestamp(6))"_s
                      : u"create table %1.given80 (id integer primary key, t6 time(6), s6 datetime(6)) "
                        "engine=InnoDB"_s),
            u"insert into %1.given80 values (1, '01:02:03', '2024-02-29 01:02:03'), "
            "(2, '23:59:59.999', '2024-02-29 23:59:59.999'), (3, '12:34:56.123456', '2024-02-29 12:34:56.123456')"_s};
}

//! The values with no fraction of a second, three digits and six, as a list and the other
//! database hold them.
const QStringList Times{u"01:02:03"_s, u"23:59:59.999"_s, u"12:34:56.123456"_s};
const QStringList Timestamps{u"2024-02-29 01:02:03"_s, u"2024-02-29 23:59:59.999"_s, u"2024-02-29 12:34:56.123456"_s};

//! The same values as a text file or a workbook holds them in the options' layouts (HH:MI:SS with the fraction
//! after it, YYYY-MM-DD-HH.MI.SS.NNNNNN), or as a constant is typed.
QString asGiven(const QString &value, const QString &path)
{
    if (value.size() < 19) {
        return value;
    }
    const QString fraction = value.size() > 19 ? value.sliced(20) : QString();
    if (path == u"text file"_s || path == u"spreadsheet"_s) {
        QString clock = value.sliced(11, 8);
        clock.replace(u':', u'.');
        return value.left(10) + u'-' + clock + u'.' + fraction.leftJustified(6, u'0');
    }
    if (path == u"constant"_s) {
        return value.left(19) + u'.' + fraction.leftJustified(6, u'0');
    }
    return value;
}

//! A workbook whose sheet "Values" holds the texts in its first column, one a row.
bool writeWorkbook(const QString &file, const QStringList &texts)
{
    QByteArray rows;
    for (const QString &text : texts) {
        rows += R"(<table:table-row><table:table-cell office:value-type="string"><text:p>)" + text.toUtf8() +
                R"(</text:p></table:table-cell></table:table-row>)";
    }
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)"
        R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
        R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
        R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)"
        R"(<table:table table:name="Values">)" +
        rows + R"(</table:table></office:spreadsheet></office:body></office:document-content>)";
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        return false;
    }
    zip_source_t *part = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
    if (part == nullptr || zip_file_add(zip, "content.xml", part, 0) < 0) {
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

//! A time or timestamp as the server's text, its fraction's trailing zeros left out: MariaDB writes
//! as many digits as the column keeps.
QString withoutTrailingZeros(QString text)
{
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    return text;
}

constexpr long SourceConnection = 80;

} // namespace

//! A time or timestamp column keeps the digits of a fraction of a second that the server's
//! catalogue gives it; a value with more is refused, naming it, on every way it reaches the
//! column, and one that fits is stored as given.
class tst_FractionPathsLive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void theCatalogueGivesTheDigitsOfAFraction_data();
    void theCatalogueGivesTheDigitsOfAFraction();
    void aFractionIsStoredAsGivenOrRefusedNamingIt_data();
    void aFractionIsStoredAsGivenOrRefusedNamingIt();
};

void tst_FractionPathsLive::cleanup()
{
    modOtherDatabaseValueSource::CloseValueSourceConnections();
    modKestrova::gVSConnectionIds.fill(0);
    modKestrova::gADOConnection.reset();
    modKestrova::gDAODatabase.reset();
}

void tst_FractionPathsLive::theCatalogueGivesTheDigitsOfAFraction_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("reader");
    // Name|Kestrova type|precision (the text's characters)|scale (the fraction's digits).
    QTest::addColumn<QStringList>("columns");
    for (const LiveServerKind kind : liveServerKinds()) {
        QStringList columns{u"s0|TimeStamp|19|0"_s, u"t0|Time|8|0"_s, u"t3|Time|12|3"_s};
        if (kind == LiveServerKind::MariaDB) {
            columns << u"tn|Time|8|0"_s;
        }
        for (const QString &reader : {u"A"_s, u"D"_s}) {
            QTest::addRow("%s: %s", qPrintable(liveServer(kind).name), reader == u"A"_s ? "ADO" : "DAO")
                << kind << reader << columns;
        }
    }
}

void tst_FractionPathsLive::theCatalogueGivesTheDigitsOfAFraction()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, reader);
    QFETCH(QStringList, columns);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(server, Schema);
    schema.execute(targetTables(server));
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    readThrough(reader, *schema.connect(), options);

    QStringList read;
    modKestrova::OpenRepository();
    for (db::Recordset rs = modKestrova::gRepository->openRecordset(
             u"select [Name], [Kestrova Data Type], [Kestrova Numeric Precision], [Kestrova Numeric Scale] "
             "from [Column] where [FK DBS Id] = 1 and [Name] <> 'id' order by [Name]"_s);
         !rs.eof(); rs.moveNext()) {
        read << QStringList{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(),
                            rs.value(3).toString()}
                    .join(u'|');
    }
    QCOMPARE(read, columns);

    // The rule editor's check of a constant holds it to the same digits.
    const auto fits = [](const QString &column, const QString &constant) {
        db::Recordset rs = modKestrova::gRepository->openRecordset(
            u"select * from [Column] where [FK DBS Id] = 1 and [Name] = ?"_s, {column});
        QVariantMap fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            fields.insert(rs.field(i).name, rs.value(i));
        }
        return modRulePanels::constantFitsColumn(fields, constant, u"B"_s);
    };
    QVERIFY(fits(u"t3"_s, u"23:59:59.999"_s));
    QVERIFY(fits(u"t0"_s, u"23:59:59.000"_s));
    QVERIFY(f.ui().messages.isEmpty());
    QVERIFY(!fits(u"t3"_s, u"23:59:59.9999"_s));
    QVERIFY(!fits(u"s0"_s, u"2024-02-29 23:59:59.500000"_s));
    QCOMPARE(f.ui().messages.size(), 2);
    QCOMPARE(f.ui().messages.first().text, u"The column keeps no more than 3 digits of a fraction of a second."_s);
    QCOMPARE(f.ui().messages.last().text, u"The column keeps no fraction of a second."_s);
}

void tst_FractionPathsLive::aFractionIsStoredAsGivenOrRefusedNamingIt_data()
{
    QTest::addColumn<LiveServerKind>("server");
    // "list", "text file", "spreadsheet" (text cells), "constant", or the other database through
    // "ADO" or "DAO".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("column");
    // The values given, row by row, as the list and the other database hold them.
    QTest::addColumn<QStringList>("values");
    // The digits of a fraction of a second the column keeps.
    QTest::addColumn<int>("kept");
    const QStringList paths{u"list"_s,     u"text file"_s,           u"spreadsheet"_s,
                            u"constant"_s, u"other database, ADO"_s, u"other database, DAO"_s};
    for (const LiveServerKind kind : liveServerKinds()) {
        QList<std::pair<QString, int>> columns{{u"t0"_s, 0}, {u"t3"_s, 3}, {u"s0"_s, 0}};
        if (kind == LiveServerKind::MariaDB) {
            columns.append({u"tn"_s, 0});
        }
        for (const QString &path : paths) {
            for (const auto &[column, kept] : columns) {
                const QStringList &values = column.startsWith(u's') ? Timestamps : Times;
                // A constant is the same value on every row: one row for each.
                QList<QStringList> runs = path == u"constant"_s
                                              ? QList<QStringList>{{values[0]}, {values[1]}, {values[2]}}
                                              : QList<QStringList>{values};
                if (path == u"constant"_s && column.startsWith(u't')) {
                    // A fraction of zero is no fraction: a column that keeps none takes it.
                    runs.append({u"10:00:00.0"_s});
                }
                for (const QStringList &given : runs) {
                    QTest::addRow("%s: %s into %s, %s", qPrintable(liveServer(kind).name), qPrintable(path),
                                  qPrintable(column), qPrintable(given.last()))
                        << kind << path << column << given << kept;
                }
            }
        }
    }
}

void tst_FractionPathsLive::aFractionIsStoredAsGivenOrRefusedNamingIt()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, path);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    QFETCH(int, kept);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    LiveSchema schema(server, Schema);
    schema.execute(targetTables(server));
    LiveSchema source(server, SourceSchema);
    source.execute(sourceTables(server));
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    readThrough(u"A"_s, *schema.connect(), options);
    createRunScenario();
    const long rows = long(values.size());
    setRunQuantity(rows);

    const db::Recordset rule = columnRuleOf(column, u"kept80"_s);
    QVERIFY(!rule.eof());
    const long ruleId = long(rule.value(1).toLongLong());
    const long tableId = long(rule.value(2).toLongLong());
    const long columnId = long(rule.value(3).toLongLong());
    QVariantMap fields{{u"FK TCR Id"_s, rule.value(0)}, {u"FK TSO Id"_s, qlonglong(modKestrova::gTSOId)}};
    QStringList given;
    for (const QString &value : values) {
        given << asGiven(value, path);
    }
    if (path == u"constant"_s) {
        GenerationFixture::setColumnRule(ruleId, columnId, u"Constant Value"_s, given.first());
    } else if (path == u"list"_s) {
        ValueSourceFixture::addCategory(1, given);
        fields.insert(u"FK CAT Id"_s, 1);
        ValueSourceFixture::addValueSource(ruleId, tableId, columnId, u"V"_s, fields);
    } else if (path == u"spreadsheet"_s) {
        const QString file = f.folder() + u"/values.ods"_s;
        QVERIFY(writeWorkbook(file, given));
        fields.insert({{u"Name and Path"_s, file},
                       {u"Sheet"_s, u"Values"_s},
                       {u"Start from Column"_s, 1},
                       {u"End at Column"_s, 1},
                       {u"End at Row"_s, qlonglong(rows)}});
        ValueSourceFixture::addValueSource(ruleId, tableId, columnId, u"X"_s, fields);
    } else if (path == u"text file"_s) {
        const QString file = f.folder() + u"/values.txt"_s;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((given.join(u'\n') + u'\n').toUtf8());
        out.close();
        fields.insert({{u"Name and Path"_s, file},
                       {u"Delimiter"_s, u","_s},
                       {u"Delimited Field Number"_s, 1},
                       {u"Code Input Value In Quotes"_s, u"N"_s}});
        ValueSourceFixture::addValueSource(ruleId, tableId, columnId, u"D"_s, fields);
    } else {
        // The source's rows in the order it returns them: one of each length, as given.
        const bool ado = path.endsWith(u"ADO"_s);
        const LiveServer &live = liveServer(server);
        GenerationFixture::execute(
            u"insert into [Database Connection] ([Id], [Description], [Type], [VB Data Access Objects], "
            "[Access Method], [DSN], [Connection String], [Table], [Column]) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {qlonglong(SourceConnection), u"Fractions"_s, u"Other"_s, ado ? u"A"_s : u"D"_s, u"O"_s,
             live.dataSourceName(), ado ? *live.connectionString() : QString(), QString(SourceSchema + u".given80"_s),
             column.startsWith(u's') ? u"s6"_s : u"t6"_s});
        fields.insert({{u"FK CON Id"_s, qlonglong(SourceConnection)},
                       {u"Start from Row"_s, 1},
                       {u"End at Row"_s, qlonglong(rows)},
                       {u"Read File Order"_s, u"S"_s},
                       {u"If End of File"_s, u"S"_s}});
        ValueSourceFixture::addValueSource(ruleId, tableId, columnId, u"O"_s, fields);
    }

    // The values that fit come first; the run stops at the first that does not.
    const auto digits = [](const QString &value) {
        const qsizetype point = value.indexOf(u'.', value.lastIndexOf(u':'));
        return point < 0 ? 0 : int(withoutTrailingZeros(value).size() - point - 1);
    };
    QStringList stored;
    QString refusal;
    for (qsizetype row = 0; row < values.size(); ++row) {
        if (digits(values[row]) > kept) {
            const QString reason = kept == 0 ? u"The column keeps no fraction of a second."_s
                                             : u"The column keeps no more than "_s + QString::number(kept) +
                                                   u" digits of a fraction of a second."_s;
            refusal = reason + u"\r\rTable: kept80\rColumn: "_s + column + u"\rRow: "_s + QString::number(row + 1) +
                      u"\r\rValue: "_s + given[row];
            break;
        }
        stored << withoutTrailingZeros(values[row]);
    }

    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = schema.connect();
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    modKestrova::gADOConnection.reset();
    modOtherDatabaseValueSource::CloseValueSourceConnections();

    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    const QString asText = server == LiveServerKind::PostgreSQL ? u"%1::text"_s : u"cast(%1 as char)"_s;
    QStringList held;
    for (const QStringList &row : rowsAsText(schema.db(), schema.table(u"kept80"_s), {column}, asText, u"id"_s)) {
        held << withoutTrailingZeros(row.first());
    }
    QCOMPARE(held.join(u", "_s), stored.join(u", "_s));
    if (refusal.isEmpty()) {
        QVERIFY2(ran && said.isEmpty(), qPrintable(said.join(u" | "_s)));
    } else {
        QVERIFY(!ran);
        QVERIFY2(said.contains(refusal), qPrintable(said.join(u" | "_s)));
    }
}

QTEST_GUILESS_MAIN(tst_FractionPathsLive)
#include "tst_fractionpaths_live.moc"
