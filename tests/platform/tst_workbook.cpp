/*
 * Tests how Workbook reads .xlsx, .ods and .xls files and how it refuses them. Sound sample files
 * come from the directory named by KESTROVA_FIXTURES. Other files are built in place as zip
 * archives from hand-written XML parts, and some are patched byte by byte afterwards. Each refusal
 * test calls sheet() inside the same try as open(), because a limit or a fault may surface at
 * either step. A refusal arrives as an Error whose number, description and detail are checked.
 * .xls files go through a separate reader program, which setXlsReaderProgram can replace with a
 * shell script.
 */
#include "TestSupport.h"

#include "platform/Errors.h"
#include "platform/Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest/QtTest>

#include <zip.h>

using namespace kestrova;

namespace
{

QString fixture(const QString &name)
{
    // The path is built from the variable as it stands; if the variable is unset, the path starts
    // at /workbooks/.
    return qEnvironmentVariable("KESTROVA_FIXTURES") + QStringLiteral("/workbooks/") + name;
}

using Parts = QList<QPair<QString, QByteArray>>;

//! Writes a zip archive of the given parts (stored deflated, as spreadsheet programs do, or
//! stored as they stand when stored is set).
bool writeZip(const QString &path, const Parts &parts, bool stored = false)
{
    // ZIP_TRUNCATE replaces whatever archive a test wrote earlier under the same name.
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        return false;
    }
    for (const auto &part : parts) {
        // zip_source_buffer with 0 does not copy the data, so the bytes must stay alive until
        // zip_close. They do, because parts is held by the caller for the whole call.
        zip_source_t *source = zip_source_buffer(zip, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(zip, part.first.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
        // One part that cannot be added or switched to stored discards the whole archive, so
        // nothing half-written is left for a test to read.
        if (index < 0 || (stored && zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    // libzip compresses and writes everything at zip_close, so a write failure shows up only here.
    return zip_close(zip) == 0;
}

const QByteArray RootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const QByteArray WorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
// The second sheet, Chart, points to a chartsheet whose part is never written. xlsxCellKinds
// expects sheetNames to list only Only, so a chartsheet is not counted as a sheet. %1 becomes 0 or
// 1 for the 1904 date system.
const QByteArray WorkbookXml =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="%1"/><sheets><sheet name="Only" sheetId="1" r:id="rId1"/><sheet name="Chart" sheetId="2" r:id="rId2"/></sheets></workbook>)";
// The second string is two runs with a phonetic run after them. xlsxCellKinds expects "rich text",
// so the runs are joined and the phonetic text is left out.
const QByteArray SharedStrings =
    R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>plain</t></si><si><r><t>rich </t></r><r><t>text</t></r><rPh><t>PHONETIC</t></rPh></si></sst>)";
// A cell's s picks an entry of cellXfs: s=1 gives format 164, a date format with quoted text; s=2
// gives 165, a number with a colour section; s=3 gives built-in 21. The tests expect a date, a
// plain double and a time for these.
const QByteArray Styles =
    R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts><numFmt numFmtId="164" formatCode="dd&quot;. day&quot;\ mmm yyyy"/><numFmt numFmtId="165" formatCode="[Red]0.00"/></numFmts><cellStyleXfs><xf numFmtId="14"/></cellStyleXfs><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="21"/></cellXfs></styleSheet>)";

//! A hand-made .xlsx with one worksheet holding the given sheetData content.
Parts xlsxParts(const QByteArray &sheetData, bool mode1904 = false)
{
    const QByteArray sheet =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
        sheetData + "</sheetData></worksheet>";
    // The order matters: the refusal tests replace parts by index, [2] being workbook.xml, [3] the
    // shared strings, [4] the styles and [5] the sheet.
    return {{QStringLiteral("_rels/.rels"), RootRels},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), WorkbookRels},
            {QStringLiteral("xl/workbook.xml"), QByteArray(WorkbookXml).replace("%1", mode1904 ? "1" : "0")},
            {QStringLiteral("xl/sharedStrings.xml"), SharedStrings},
            {QStringLiteral("xl/styles.xml"), Styles},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
}

//! A hand-made .ods whose sheets (one by default) each hold the given rows.
Parts odsParts(const QByteArray &rows, int sheets = 1)
{
    QByteArray tables;
    for (int i = 0; i < sheets; ++i) {
        // The sheets are named Made, Made2, Made3 and so on, and each gets the same rows.
        tables += (i == 0 ? QByteArray(R"(<table:table table:name="Made">)")
                          : R"(<table:table table:name="Made)" + QByteArray::number(i + 1) + R"(">)") +
                  rows + "</table:table>";
    }
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)" +
        tables + "</office:spreadsheet></office:body></office:document-content>";
    // The mimetype part comes first; hostileFilesAreBounded looks at the first part's name to give
    // the file an .ods extension.
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"), content}};
}

//! One text cell, repeated down the given number of rows.
QByteArray odsRepeatedRow(qint64 rows, const QByteArray &text = "x")
{
    // A single row element stands for many rows: with 4900000 it is a few dozen bytes in the file
    // but 4900000 cells once expanded.
    return R"(<table:table-row table:number-rows-repeated=")" + QByteArray::number(rows) +
           R"("><table:table-cell office:value-type="string"><text:p>)" + text +
           "</text:p></table:table-cell></table:table-row>";
}

QString describe(const QVariant &v)
{
    // The type name is kept, so a QString "Alpha" becomes "QString:Alpha" and cannot pass as a
    // value of another type with the same text; an invalid value gives "empty".
    return v.isValid() ? QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString() : QStringLiteral("empty");
}

} // namespace

class tst_Workbook : public QObject
{
    Q_OBJECT

private slots:
    // The temporary directory is a member, so every test shares it and reuses file names; tests
    // that reuse a name remove the old file first.
    void init() { QVERIFY(m_dir.isValid()); }

    void sameCellsInEveryFormat_data();
    void sameCellsInEveryFormat();
    void formatIsToldByContent();
    void xlsxCellKinds();
    void xlsxDateSerials_data();
    void xlsxDateSerials();
    void odsRepeatsAndText();
    void regionalText_data();
    void regionalText();
    void refusesUnsafeOrBrokenFiles_data();
    void refusesUnsafeOrBrokenFiles();
    void capsCellsOfASheet_data();
    void capsCellsOfASheet();
    void hostileFilesAreBounded_data();
    void hostileFilesAreBounded();
    void xlsCompoundFileIsCheckedFirst_data();
    void xlsCompoundFileIsCheckedFirst();
    void anythingAmissWithTheXlsReaderMeansADamagedFile_data();
    void anythingAmissWithTheXlsReaderMeansADamagedFile();
    void xlsFilesTheLibraryCannotReadAreRefused_data();
    void xlsFilesTheLibraryCannotReadAreRefused();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_Workbook::sameCellsInEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("format");
    QTest::newRow("xlsx") << QStringLiteral("values.xlsx") << int(Workbook::Format::Xlsx);
    QTest::newRow("ods") << QStringLiteral("values.ods") << int(Workbook::Format::Ods);
    QTest::newRow("xls") << QStringLiteral("values.xls") << int(Workbook::Format::Xls);
}

// Rows and columns count from 1. Row 0, and cells past the sheet such as (100, 100), give an empty
// cell rather than an error. sheetIndex matches names with case, so "second" gives -1.
void tst_Workbook::sameCellsInEveryFormat()
{
    QFETCH(QString, file);
    QFETCH(int, format);
    const auto book = Workbook::open(fixture(file));
    QCOMPARE(int(book->format()), format);
    QCOMPARE(book->sheetNames(), (QStringList{QStringLiteral("Data"), QStringLiteral("Second")}));
    QCOMPARE(book->sheetIndex(QStringLiteral("Second")), 1);
    QCOMPARE(book->sheetIndex(QStringLiteral("second")), -1);

    const Workbook::Sheet &data = book->sheet(0);
    QCOMPARE(data.name(), QStringLiteral("Data"));
    QCOMPARE(data.rowCount(), 7);
    QCOMPARE(data.columnCount(), 4);
    QCOMPARE(describe(data.cell(2, 1).value), QStringLiteral("QString:Alpha"));
    QCOMPARE(data.cell(2, 2).value, QVariant(1.5));
    QCOMPARE(data.cell(3, 2).value, QVariant(42.0));
    QCOMPARE(data.cell(4, 2).value, QVariant(-3.25));
    QCOMPARE(data.cell(2, 3).value, QVariant(QDate(2020, 1, 15)));
    QCOMPARE(data.cell(3, 3).value, QVariant(QDate(1999, 12, 31)));
    // A date with a time of day comes back as QDateTime, a time alone as QTime, and a whole day as
    // QDate.
    QCOMPARE(data.cell(4, 3).value, QVariant(QDateTime(QDate(2021, 6, 30), QTime(10, 30))));
    QCOMPARE(data.cell(5, 3).value, QVariant(QTime(14, 5, 9)));
    QCOMPARE(data.cell(4, 4).value, QVariant(QStringLiteral("x y")));
    // A blank cell inside the used range is empty, like the cells outside it.
    QVERIFY(data.cell(3, 4).isEmpty());
    QVERIFY(data.cell(5, 2).isEmpty());
    QVERIFY(data.cell(100, 100).isEmpty());
    QVERIFY(data.cell(0, 1).isEmpty());
    QCOMPARE(data.cell(6, 1).value, QVariant(QStringLiteral("END")));
    // Row 7 holds a value, which is why rowCount is 7.
    QCOMPARE(data.cell(7, 1).value, QVariant(QStringLiteral("tail")));

    const Workbook::Sheet &second = book->sheet(1);
    QCOMPARE(second.rowCount(), 3);
    QCOMPARE(second.columnCount(), 2);
    QCOMPARE(second.cell(3, 1).value, QVariant(QStringLiteral("three")));
    QCOMPARE(second.cell(3, 2).value, QVariant(30.0));
}

// The format comes from the bytes, not the extension: an .ods renamed .dat is still read as Ods,
// and an .xls named .xlsx is still read as Xls.
void tst_Workbook::formatIsToldByContent()
{
    const QString renamed = path(QStringLiteral("values.dat"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("values.ods")), renamed));
    QCOMPARE(int(Workbook::open(renamed)->format()), int(Workbook::Format::Ods));
    const QString misnamed = path(QStringLiteral("really-xls.xlsx"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("values.xls")), misnamed));
    QCOMPARE(int(Workbook::open(misnamed)->format()), int(Workbook::Format::Xls));
}

void tst_Workbook::xlsxCellKinds()
{
    const QString file = path(QStringLiteral("kinds.xlsx"));
    // Cells without a reference follow the one before; a row without a number follows the last.
    QVERIFY(writeZip(file, xlsxParts(R"(<row r="2"><c r="B2" t="s"><v>0</v></c><c t="s"><v>1</v></c>)"
                                     R"(<c t="inlineStr"><is><t>inline</t></is></c><c t="b"><v>1</v></c>)"
                                     R"(<c t="e"><v>#DIV/0!</v></c><c t="str"><f>A1</f><v>formula</v></c></row>)"
                                     R"(<row><c r="A3" s="1"><v>43845</v></c><c s="2"><v>7.25</v></c>)"
                                     R"(<c s="3"><v>0.5</v></c><c><v></v></c><c r="Z3" t="n"/></row>)")));
    // In row 2 the cells run from B to G, so the sheet has 7 columns. Z3 has a type but no value
    // and does not widen the sheet, and the empty <v> at D3 gives an empty cell.
    const auto book = Workbook::open(file);
    QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("Only")});
    const Workbook::Sheet &sheet = book->sheet(0);
    QCOMPARE(sheet.cell(2, 2).value, QVariant(QStringLiteral("plain")));
    QCOMPARE(sheet.cell(2, 3).value, QVariant(QStringLiteral("rich text")));
    QCOMPARE(sheet.cell(2, 4).value, QVariant(QStringLiteral("inline")));
    QCOMPARE(sheet.cell(2, 5).value, QVariant(true));
    QCOMPARE(sheet.cell(2, 6).value, QVariant(QStringLiteral("#DIV/0!")));
    // A cell of type e keeps its text as the value and also sets the error flag.
    QVERIFY(sheet.cell(2, 6).error);
    // For a formula cell of type str, the stored result is the value and the formula itself is not
    // evaluated.
    QCOMPARE(sheet.cell(2, 7).value, QVariant(QStringLiteral("formula")));
    QCOMPARE(sheet.cell(3, 1).value, QVariant(QDate(2020, 1, 15)));
    QCOMPARE(sheet.cell(3, 2).value, QVariant(7.25));
    // 0.5 of a day under format 21 is 12:00.
    QCOMPARE(sheet.cell(3, 3).value, QVariant(QTime(12, 0)));
    QVERIFY(sheet.cell(3, 4).isEmpty());
    QCOMPARE(sheet.rowCount(), 3);
    QCOMPARE(sheet.columnCount(), 7);
}

void tst_Workbook::xlsxDateSerials_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<bool>("mode1904");
    QTest::addColumn<QVariant>("expected");
    // In the 1900 system serial 1 is 1900-01-01 and serial 60 is the 29 February 1900 that never
    // existed, so 61 is 1 March. A fraction of .75 adds 18 hours and turns the date into a
    // QDateTime. The 1904 system counts 1462 days fewer: 43845 − 1462 = 42383, the same day.
    QTest::newRow("1900 mode") << QByteArray("43845") << false << QVariant(QDate(2020, 1, 15));
    QTest::newRow("before the leap day that never was") << QByteArray("1") << false << QVariant(QDate(1900, 1, 1));
    QTest::newRow("after it") << QByteArray("61") << false << QVariant(QDate(1900, 3, 1));
    QTest::newRow("date and time") << QByteArray("43845.75") << false
                                   << QVariant(QDateTime(QDate(2020, 1, 15), QTime(18, 0)));
    QTest::newRow("1904 mode") << QByteArray("42383") << true << QVariant(QDate(2020, 1, 15));
}

void tst_Workbook::xlsxDateSerials()
{
    QFETCH(QByteArray, serial);
    QFETCH(bool, mode1904);
    QFETCH(QVariant, expected);
    const QString file = path(QStringLiteral("dates.xlsx"));
    // s="1" is the date format 164 from the styles, so the serial is read as a date.
    QVERIFY(writeZip(file, xlsxParts(R"(<row r="1"><c r="A1" s="1"><v>)" + serial + "</v></c></row>", mode1904)));
    QCOMPARE(Workbook::open(file)->sheet(0).cell(1, 1).value, expected);
}

void tst_Workbook::odsRepeatsAndText()
{
    const QString file = path(QStringLiteral("made.ods"));
    QVERIFY(writeZip(
        file,
        odsParts(
            R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>)"
            R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
            R"(<table:table-row><table:table-cell office:value-type="string"><text:p>a<text:s text:c="3"/>b</text:p><text:p>c<text:tab/>d</text:p><office:annotation><text:p>note</text:p></office:annotation></table:table-cell><table:covered-table-cell/><table:table-cell office:value-type="boolean" office:boolean-value="false"/><table:table-cell office:value-type="percentage" office:value="0.25"/><table:table-cell office:value-type="time" office:time-value="PT36H00M00S"/></table:table-row>)")));
    // The first row repeats twice with a cell repeated over two columns, giving four cells of 7.
    // The next row stands for 1048000 blank rows whose cells hold nothing, and the last row is 2 +
    // 1048000 + 1 = 1048003.
    const auto book = Workbook::open(file);
    const Workbook::Sheet &sheet = book->sheet(0);
    QCOMPARE(sheet.name(), QStringLiteral("Made"));
    QCOMPARE(sheet.cell(1, 1).value, QVariant(7.0));
    QCOMPARE(sheet.cell(2, 2).value, QVariant(7.0));
    QCOMPARE(sheet.rowCount(), 1048003);
    // Four cells from the repeats plus four in the last row; the covered cell and the blank
    // repeated cells are not counted.
    QCOMPARE(sheet.cellCount(), qint64(4 + 4));
    const int last = 1048003;
    // text:s c=3 gives three spaces, text:tab a tab, paragraphs are joined by a newline, and the
    // annotation's text is left out.
    QCOMPARE(sheet.cell(last, 1).value, QVariant(QStringLiteral("a   b\nc\td")));
    QVERIFY(sheet.cell(last, 2).isEmpty());
    QCOMPARE(sheet.cell(last, 3).value, QVariant(false));
    QCOMPARE(sheet.cell(last, 4).value, QVariant(0.25));
    // PT36H is a day and a half after 1899-12-30, the day from which .ods times are counted, so
    // the result is 12:00 on 1899-12-31.
    QCOMPARE(sheet.cell(last, 5).value, QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0))));
}

void tst_Workbook::regionalText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const QString us = QStringLiteral("en_US");
    const QString de = QStringLiteral("de_DE");
    // Numbers never get grouping, whole doubles lose their fraction, and 0.1 + 0.2
    // (0.30000000000000004) prints as 0.3 because only 15 significant digits are kept.
    QTest::newRow("decimal") << us << QVariant(1.5) << QStringLiteral("1.5");
    QTest::newRow("whole double") << us << QVariant(42.0) << QStringLiteral("42");
    QTest::newRow("negative") << us << QVariant(-3.25) << QStringLiteral("-3.25");
    QTest::newRow("no grouping") << us << QVariant(1234567.0) << QStringLiteral("1234567");
    QTest::newRow("15 digits") << us << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("integer") << us << QVariant(qlonglong(1234567)) << QStringLiteral("1234567");
    QTest::newRow("date") << us << QVariant(QDate(2020, 1, 15)) << QStringLiteral("1/15/2020");
    QTest::newRow("date and time") << us << QVariant(QDateTime(QDate(2021, 6, 30), QTime(10, 30)))
                                   << QStringLiteral("6/30/2021 10:30:00 AM");
    // A QDateTime at midnight prints as a date alone.
    QTest::newRow("midnight is a date") << us << QVariant(QDateTime(QDate(2021, 6, 30), QTime(0, 0)))
                                        << QStringLiteral("6/30/2021");
    QTest::newRow("time") << us << QVariant(QTime(14, 5, 9)) << QStringLiteral("2:05:09 PM");
    QTest::newRow("true") << us << QVariant(true) << QStringLiteral("True");
    QTest::newRow("false") << us << QVariant(false) << QStringLiteral("False");
    QTest::newRow("text") << us << QVariant(QStringLiteral(" as is ")) << QStringLiteral(" as is ");
    // A null QString variant and an invalid variant both give an empty string.
    QTest::newRow("null") << us << QVariant(QMetaType::fromType<QString>()) << QString();
    QTest::newRow("empty") << us << QVariant() << QString();
    // Under de_DE the decimal separator is a comma and still no grouping is added.
    QTest::newRow("German decimal") << de << QVariant(1234567.5) << QStringLiteral("1234567,5");
    QTest::newRow("German date") << de << QVariant(QDate(2020, 1, 15)) << QStringLiteral("15.01.2020");
}

void tst_Workbook::regionalText()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(kestrova::regionalText(value, QLocale(locale)), text);
}

void tst_Workbook::refusesUnsafeOrBrokenFiles_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<QByteArray>("rawFile");
    QTest::addColumn<qint64>("maxEntryCount");
    QTest::addColumn<qint64>("maxEntrySize");
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("why");

    // The columns: a zip's parts, or raw bytes when there are no parts (neither means no file at
    // all), the two archive limits, the expected error number and text the description must
    // contain.
    const Parts plain = xlsxParts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    const qint64 many = 10000;
    // 1 << 30 bytes and 10000 entries are high enough never to be the reason for a refusal.
    const qint64 big = qint64(1) << 30;
    QTest::newRow("missing file") << Parts() << QByteArray() << many << big << 53L << QStringLiteral("not found");
    QTest::newRow("not a workbook") << Parts() << QByteArray("Name,Amount\nAlpha,1.5\n") << many << big << 1004L
                                    << QStringLiteral("no .xlsx, .ods or .xls");
    QTest::newRow("broken xls") << Parts() << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and nothing else") << many
                                << big << 1004L << QStringLiteral("damaged");
    QTest::newRow("archive of something else") << Parts{{QStringLiteral("readme.txt"), "hello"}} << QByteArray() << many
                                               << big << 1004L << QStringLiteral("no workbook");

    Parts dtd = plain;
    // Replaces xl/workbook.xml with one that declares an external entity in a document type; it
    // must be refused for the document type itself.
    dtd[2].second = R"(<?xml version="1.0"?><!DOCTYPE workbook [<!ENTITY x SYSTEM "file:///etc/passwd">]>)"
                    R"(<workbook><sheets><sheet name="&x;" r:id="rId1"/></sheets></workbook>)";
    QTest::newRow("document type") << dtd << QByteArray() << many << big << 1004L << QStringLiteral("document type");
    Parts laughs = plain;
    // Replaces the styles with nested entities that would expand to fifty copies of ten
    // characters; any document type is refused.
    laughs[4].second = R"(<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;">]>)"
                       R"(<styleSheet>&b;</styleSheet>)";
    QTest::newRow("entities") << laughs << QByteArray() << many << big << 1004L << QStringLiteral("document type");
    // The six parts of plain exceed a limit of three entries.
    QTest::newRow("too many entries") << plain << QByteArray() << qint64(3) << big << 1004L
                                      << QStringLiteral("too many entries");
    Parts bomb = plain;
    // 4 MiB of spaces compresses to very little but inflates past the 1 MiB cap on one entry.
    bomb[5].second = R"(<worksheet><sheetData>)" + QByteArray(4 << 20, ' ') + "</sheetData></worksheet>";
    QTest::newRow("inflates past the cap")
        << bomb << QByteArray() << many << qint64(1 << 20) << 1004L << QStringLiteral("larger than allowed");
    // Index 7 asks for a shared string that is not there; the table holds only entries 0 and 1.
    QTest::newRow("shared string that is not there")
        << xlsxParts(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)") << QByteArray() << many << big << 1004L
        << QStringLiteral("shared string");
    // XFE is column 24×676 + 6×26 + 5 = 16385, one past the last column a sheet may have.
    QTest::newRow("reference out of any sheet") << xlsxParts(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")
                                                << QByteArray() << many << big << 1004L << QStringLiteral("XFE1");
    // The <c> element is never closed, and the description must name the part that failed to
    // parse.
    QTest::newRow("broken XML") << xlsxParts(R"(<row r="1"><c r="A1"><v>1</v></row>)") << QByteArray() << many << big
                                << 1004L << QStringLiteral("sheet1.xml");
}

void tst_Workbook::refusesUnsafeOrBrokenFiles()
{
    QFETCH(Parts, parts);
    QFETCH(QByteArray, rawFile);
    QFETCH(qint64, maxEntryCount);
    QFETCH(qint64, maxEntrySize);
    QFETCH(long, number);
    QFETCH(QString, why);

    const QString file = path(QStringLiteral("refused.xlsx"));
    // Rows share one file name, so the old file is removed; the missing-file row depends on this.
    QFile::remove(file);
    if (!parts.isEmpty()) {
        QVERIFY(writeZip(file, parts));
    } else if (!rawFile.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(rawFile);
    }
    Workbook::Limits limits;
    limits.maxEntryCount = maxEntryCount;
    limits.maxEntrySize = maxEntrySize;
    try {
        auto book = Workbook::open(file, limits);
        // Some faults only show when cells are read, so the first sheet is asked for inside the
        // try.
        book->sheet(0);
        QFAIL("the file was read");
    } catch (const Error &e) {
        QCOMPARE(e.number(), number);
        QVERIFY2(e.description().contains(why), qPrintable(e.description()));
    }
}

void tst_Workbook::capsCellsOfASheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << fixture(QStringLiteral("values.xlsx"));
    QTest::newRow("ods") << fixture(QStringLiteral("values.ods"));
    QTest::newRow("xls") << fixture(QStringLiteral("values.xls"));
}

// The first sheet, Data, holds exactly 20 cells in each format: 19 is refused by name, and 20 is
// read in full.
void tst_Workbook::capsCellsOfASheet()
{
    QFETCH(QString, file);
    Workbook::Limits limits;
    limits.maxCells = 19; // one less than the first sheet holds
    try {
        Workbook::open(file, limits)->sheet(0);
        QFAIL("the sheet was read");
    } catch (const Error &e) {
        QCOMPARE(e.number(), 1004L);
        QVERIFY2(e.description().contains(QStringLiteral("the sheet Data holds more than 19 cells")),
                 qPrintable(e.description()));
    }
    limits.maxCells = 20;
    QCOMPARE(Workbook::open(file, limits)->sheet(0).cellCount(), qint64(20));
}

void tst_Workbook::hostileFilesAreBounded_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("change"); // "from=to": bytes changed in the written file
    QTest::addColumn<QList<int>>("sheets"); // read in this order
    QTest::addColumn<qint64>("maxCells");   // 0: the reader's own limits
    QTest::addColumn<qint64>("maxWorkbookCells");
    QTest::addColumn<qint64>("maxWorkbookText");
    QTest::addColumn<QString>("refusal"); // empty: the cells below are read
    QTest::addColumn<QStringList>("cells");

    const QList<int> first{0};
    // 32 MiB of one letter, which still zips well under the 1 MiB check in the test.
    const QByteArray huge(32 << 20, 'a');
    // The first sheet alone is 4900000 cells, more than the default of 2000000 for one sheet.
    QTest::newRow("ods: twelve sheets each repeating a row 4.9 million times")
        << odsParts(odsRepeatedRow(4'900'000), 12) << false << QByteArray() << first << qint64(0) << qint64(0)
        << qint64(0) << QStringLiteral("holds more than 2000000 cells, the limit of cells in one sheet")
        << QStringList();
    // Eight sheets of 1500000 rows each. Only index 6, the seventh sheet, is read, and its last
    // row 1500000 holds x.
    QTest::newRow("ods: only the sheet asked for is read")
        << odsParts(odsRepeatedRow(1'500'000), 8) << false << QByteArray() << QList<int>{6} << qint64(0) << qint64(0)
        << qint64(0) << QString() << QStringList{QStringLiteral("1500000,1=x")};
    // Each sheet of 10 cells fits the limit of 10, but the second brings the workbook to 20 cells,
    // past its limit of 15.
    QTest::newRow("ods: the sheets read count against the workbook")
        << odsParts(odsRepeatedRow(10), 2) << false << QByteArray() << QList<int>{0, 1} << qint64(10) << qint64(15)
        << qint64(0) << QStringLiteral("holds more than 15 cells, the limit of cells in one workbook") << QStringList();
    // 32768 elements of 1000 spaces each make 32768000 characters, well past the 1048576 allowed
    // in one cell.
    QTest::newRow("ods: a cell of 32 million blanks")
        << odsParts(odsRepeatedRow(1, QByteArray(R"(<text:s text:c="1000"/>)").repeated(32 << 10))) << false
        << QByteArray() << first << qint64(0) << qint64(0) << qint64(0)
        << QStringLiteral("more than 1048576 characters, the limit of text in one cell") << QStringList();
    QTest::newRow("xlsx: an inline cell of 32 MB")
        << xlsxParts(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + huge + "</t></is></c></row>") << false
        << QByteArray() << first << qint64(0) << qint64(0) << qint64(0)
        << QStringLiteral("more than 1048576 characters, the limit of text in one cell") << QStringList();
    Parts bigString = xlsxParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
    bigString[3].second = R"(<sst><si><t>)" + huge + "</t></si></sst>";
    QTest::newRow("xlsx: a shared string of 32 MB")
        << bigString << false << QByteArray() << first << qint64(0) << qint64(0) << qint64(0)
        << QStringLiteral("more than 1048576 characters, the limit of text in one cell") << QStringList();
    Parts manyStrings = xlsxParts(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
    // Three strings of 60 characters make 180, past a limit of 100, although the sheet uses only
    // the first string.
    manyStrings[3].second = "<sst>" + QByteArray("<si><t>" + QByteArray(60, 'b') + "</t></si>").repeated(3) + "</sst>";
    QTest::newRow("xlsx: text past the workbook's cap")
        << manyStrings << false << QByteArray() << first << qint64(0) << qint64(0) << qint64(100)
        << QStringLiteral("more than 100 characters of text, the limit of text in one workbook") << QStringList();

    // Stored rather than deflated, so the text appears in the archive as written and can be
    // changed there. The CRC then no longer matches and the file is refused as damaged. The row
    // with the unchanged stored file shows that storing alone is accepted.
    QTest::newRow("xlsx: a changed byte fails the CRC")
        << xlsxParts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)") << true << QByteArray("<v>1</v>=<v>2</v>") << first
        << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("damaged") << QStringList();
    QTest::newRow("ods: a changed byte fails the CRC")
        << odsParts(odsRepeatedRow(1, "right")) << true << QByteArray(">right<=>wrong<") << first << qint64(0)
        << qint64(0) << qint64(0) << QStringLiteral("damaged") << QStringList();
    QTest::newRow("xlsx: unchanged and stored")
        << xlsxParts(R"(<row r="1"><c r="A1"><v>1</v></c></row>)") << true << QByteArray() << first << qint64(0)
        << qint64(0) << qint64(0) << QString() << QStringList{QStringLiteral("1,1=1")};
    // The inner table's text becomes the value of cell (1,2). The row after it is still row 2, and
    // the workbook still has one sheet.
    QTest::newRow("ods: a table nested in a cell belongs to the cell")
        << odsParts(
               R"(<table:table-row><table:table-cell office:value-type="string"><text:p>outer</text:p></table:table-cell>)"
               R"(<table:table-cell office:value-type="string"><table:table table:name="Inner"><table:table-row>)"
               R"(<table:table-cell><text:p>inner</text:p></table:table-cell></table:table-row></table:table>)"
               R"(</table:table-cell></table:table-row>)"
               R"(<table:table-row><table:table-cell office:value-type="string"><text:p>after</text:p></table:table-cell></table:table-row>)")
        << false << QByteArray() << first << qint64(0) << qint64(0) << qint64(0) << QString()
        << QStringList{QStringLiteral("1,1=outer"), QStringLiteral("1,2=inner"), QStringLiteral("2,1=after"),
                       QStringLiteral("sheets=1")};
}

void tst_Workbook::hostileFilesAreBounded()
{
    QFETCH(Parts, parts);
    QFETCH(bool, stored);
    QFETCH(QByteArray, change);
    QFETCH(QList<int>, sheets);
    QFETCH(qint64, maxCells);
    QFETCH(qint64, maxWorkbookCells);
    QFETCH(qint64, maxWorkbookText);
    QFETCH(QString, refusal);
    QFETCH(QStringList, cells);

    // .ods archives are the ones whose first part is mimetype.
    const QString file = path(parts.first().first == QStringLiteral("mimetype") ? QStringLiteral("hostile.ods")
                                                                                : QStringLiteral("hostile.xlsx"));
    QFile::remove(file);
    QVERIFY(writeZip(file, parts, stored));
    QVERIFY(QFileInfo(file).size() < 1 << 20); // small files, all of them
    if (!change.isEmpty()) {
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadWrite));
        QByteArray bytes = raw.readAll();
        const QList<QByteArray> fromTo = change.split('=');
        // Only the first match is replaced, and the replacement is as long as what it replaces.
        // With a length that differed, writing from the start would leave old bytes at the end and
        // move every offset after the change.
        const qsizetype at = bytes.indexOf(fromTo[0]);
        QVERIFY(at >= 0);
        bytes.replace(at, fromTo[0].size(), fromTo[1]);
        QVERIFY(raw.seek(0));
        raw.write(bytes);
    }
    Workbook::Limits limits;
    // A zero in the row keeps the reader's own limit.
    limits.maxCells = maxCells > 0 ? maxCells : limits.maxCells;
    limits.maxWorkbookCells = maxWorkbookCells > 0 ? maxWorkbookCells : limits.maxWorkbookCells;
    limits.maxWorkbookText = maxWorkbookText > 0 ? maxWorkbookText : limits.maxWorkbookText;

    QElapsedTimer timer;
    timer.start();
    const test::MemoryCap cap(qint64(768) << 20);
    QString refused;
    QStringList read;
    try {
        const auto book = Workbook::open(file, limits);
        const Workbook::Sheet *sheet = nullptr;
        // Sheets are read in the row's order, and cells are then looked up in the last sheet read.
        for (const int index : std::as_const(sheets)) {
            sheet = &book->sheet(index);
        }
        for (const QString &expected : std::as_const(cells)) {
            // Each expected entry is "row,column=text", or "sheets=count" to compare the number of
            // sheets.
            const QString where = expected.section(QLatin1Char('='), 0, 0);
            if (where == QStringLiteral("sheets")) {
                read << where + QLatin1Char('=') + QString::number(book->sheetCount());
                continue;
            }
            const Workbook::Cell &cell =
                sheet->cell(where.section(QLatin1Char(','), 0, 0).toInt(), where.section(QLatin1Char(','), 1).toInt());
            read << where + QLatin1Char('=') + kestrova::regionalText(cell.value, QLocale::c());
        }
    } catch (const Error &e) {
        refused = e.description();
    } catch (const std::bad_alloc &) {
        refused = QStringLiteral("out of memory");
    }
    // Refused or read, each file must be done within 20 seconds.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    if (refusal.isEmpty()) {
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QCOMPARE(read, cells);
    } else {
        QVERIFY2(refused.contains(refusal), qPrintable(refused));
    }
}

void tst_Workbook::xlsCompoundFileIsCheckedFirst_data()
{
    QTest::addColumn<QByteArray>("from"); // the fixture's bytes at the offset, or a name to find
    QTest::addColumn<int>("offset");      // from the start, or from the name found
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("cutTo"); // 0: not cut
    QTest::addColumn<QString>("refusal");

    QTest::newRow("cut short in its header")
        << QByteArray() << 0 << QByteArray() << qint64(300) << QStringLiteral("its header is cut short");
    QTest::newRow("unknown sector size") << QByteArray() << 0x1E << QByteArray("\x10\x00", 2) << qint64(0)
                                         << QStringLiteral("not that of a compound file");
    QTest::newRow("more table sectors than the file holds")
        << QByteArray() << 0x2C << QByteArray("\xFF\xFF\x00\x00", 4) << qint64(0)
        << QStringLiteral("sectors the file does not hold");
    QTest::newRow("directory outside the file") << QByteArray() << 0x30 << QByteArray("\x00\x00\x10\x00", 4)
                                                << qint64(0) << QStringLiteral("sectors the file does not hold");
    QTest::newRow("table sector outside the file")
        << QByteArray() << 0x4C << QByteArray("\x00\x00\x10\x00", 4) << qint64(0) << QStringLiteral("outside the file");
    const QByteArray root("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20);
    const QByteArray workbook("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    QTest::newRow("small stream longer than its sectors")
        << workbook << 120 << QByteArray("\x00\x0F\x00\x00", 4) << qint64(0)
        << QStringLiteral("a stream is longer than its sectors");
    QTest::newRow("stream longer than its sectors") << root << 120 << QByteArray("\x00\x00\x00\x7F", 4) << qint64(0)
                                                    << QStringLiteral("a stream is longer than its sectors");
    QTest::newRow("stream in a circle") << root << 116 << QByteArray() << qint64(0)
                                        << QStringLiteral("runs in a circle");
}

void tst_Workbook::xlsCompoundFileIsCheckedFirst()
{
    QFETCH(QByteArray, from);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, cutTo);
    QFETCH(QString, refusal);

    QFile in(fixture(QStringLiteral("values.xls")));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray file = in.readAll();
    qsizetype at = offset;
    if (!from.isEmpty()) {
        // The names are searched for in UTF-16 from the end of the file, and offset counts from
        // where the name was found.
        at = file.lastIndexOf(from); // the directory lies at the end
        QVERIFY(at >= 0);
        at += offset;
    }
    if (!from.isEmpty() && bytes.isEmpty()) {
        // The stream's first sector names itself as the next one.
        const quint32 start = qFromLittleEndian<quint32>(file.constData() + at);
        const quint32 fatSector = qFromLittleEndian<quint32>(file.constData() + 0x4C);
        // The entry lies one 512-byte step past the table sector named at 0x4C, four bytes per
        // sector: with table sector 0 and start 3 it is 512 + 12 = 524.
        const qsizetype entry = (fatSector + 1) * 512 + start * 4;
        // Below 128, start × 4 stays under 512, so the entry written stays within that one table
        // sector.
        QVERIFY(start < 128);
        file.replace(entry, 4, QByteArray(reinterpret_cast<const char *>(&start), 4));
    } else if (!bytes.isEmpty()) {
        file.replace(at, bytes.size(), bytes);
    }
    if (cutTo > 0) {
        // Cutting is done after any patch, so a cut file is checked on its length alone.
        file.truncate(cutTo);
    }
    const QString damaged = path(QStringLiteral("damaged.xls"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file);
    out.close();
    try {
        // The refusal must come from the compound-file check, with number 1004 and the row's
        // reason.
        Workbook::open(damaged)->sheet(0);
        QFAIL("the file was read");
    } catch (const Error &e) {
        QCOMPARE(e.number(), 1004L);
        QVERIFY2(e.description().contains(refusal), qPrintable(e.description()));
    }
}

void tst_Workbook::anythingAmissWithTheXlsReaderMeansADamagedFile_data()
{
    QTest::addColumn<QByteArray>("script");      // what the stand-in reader does
    QTest::addColumn<qint64>("maxWorkbookText"); // 0: the reader's own limit
    QTest::addColumn<QString>("why");            // empty: the first sheet is read
    QTest::addColumn<QString>("detail");

    // The two texts that tell a reader which stopped apart from one which answered wrongly.
    const QString broken = QStringLiteral("the file is damaged: the .xls reader gave back a broken answer");
    const QString stopped = QStringLiteral("the file is damaged: the .xls reader stopped on it");
    // Asked for a sheet (a sixth argument), the reader gives the names again, then the sheet. A
    // refused answer is otherwise complete, so that it is refused for its one fault alone.
    const QByteArray names = R"(printf 'KXR1N\004\000\000\000Data'; )";
    const QByteArray sheet = R"(printf 'D\010\000\000\000\001\000\000\000\001\000\000\000'; )"
                             R"(printf 'C\012\000\000\000\000\000\000\000\000\000\000\000\003x'; )";
    const QByteArray end = R"(printf 'E\000\000\000\000')";
    // Builds a script that answers with the sheet when called with six arguments and with the
    // names alone otherwise; afterEnd adds bytes after the end frame.
    const auto answer = [&](const QByteArray &nameFrames, const QByteArray &afterEnd = QByteArray()) -> QByteArray {
        return "if [ $# -eq 6 ]; then " + nameFrames + sheet + end + afterEnd + "; else " + nameFrames + end +
               afterEnd + "; fi";
    };
    // A crash or a failing exit counts as the reader stopping; a clean exit with no answer counts
    // as a broken answer.
    QTest::newRow("it crashes") << QByteArray("kill -SEGV $$") << qint64(0) << stopped << QString();
    QTest::newRow("it fails") << QByteArray("exit 1") << qint64(0) << stopped << QString();
    QTest::newRow("it answers nothing") << QByteArray("exit 0") << qint64(0) << broken << QString();
    QTest::newRow("it answers in another format")
        << answer(names).replace("KXR1", "KXR2") << qint64(0) << broken << QString();
    QTest::newRow("its answer has no end")
        << QByteArray("if [ $# -eq 6 ]; then " + names + sheet + "else " + names + "fi") << qint64(0) << broken
        << QString();
    QTest::newRow("part of a frame follows its end")
        << answer(names, R"(; printf 'N\005\000\000\000Da')") << qint64(0) << broken << QString();
    QTest::newRow("a frame follows its end")
        << answer(names, R"(; printf 'E\000\000\000\000')") << qint64(0) << broken << QString();
    // The frame claims a huge length and is followed by endless zeros, so it must be refused
    // without the answer being read into memory.
    QTest::newRow("a frame longer than any may be")
        << QByteArray(R"(printf 'KXR1N\377\377\377\177'; cat /dev/zero)") << qint64(0) << broken << QString();
    QTest::newRow("a frame of an unknown kind")
        << answer(names + R"(printf 'Q\000\000\000\000'; )") << qint64(0) << broken << QString();
    QTest::newRow("a name that is no UTF-8")
        << answer(R"(printf 'KXR1N\002\000\000\000\377\376'; )") << qint64(0) << broken << QString();
    // An .xls counts the characters of a sheet name in one byte.
    QTest::newRow("a name longer than an .xls can hold")
        << answer(R"(printf 'KXR1N\000\001\000\000'; head -c 256 /dev/zero | tr '\000' a; )") << qint64(0) << broken
        << QString();
    QTest::newRow("a name as long as an .xls can hold")
        << answer(R"(printf 'KXR1N\377\000\000\000'; head -c 255 /dev/zero | tr '\000' a; )") << qint64(0) << QString()
        << QString();
    // 300 names of 1048576 characters each are refused as a broken answer.
    QTest::newRow("three hundred names of a megabyte")
        << QByteArray(R"(printf 'KXR1'; i=0; while [ $i -lt 300 ]; do printf 'N\000\000\020\000'; )"
                      R"(head -c 1048576 /dev/zero | tr '\000' a; i=$((i+1)); done; printf 'E\000\000\000\000')")
        << qint64(0) << broken << QString();
    // Names of 255 characters never end, so the text limit stops them: 392 names make 99960
    // characters and the 393rd brings the total to 100215, past 100000.
    QTest::newRow("names without end, each as long as may be")
        << QByteArray(R"(printf 'KXR1'; name=$(head -c 255 /dev/zero | tr '\000' a); )"
                      R"(while :; do printf 'N\377\000\000\000%s' "$name"; done)")
        << qint64(100000)
        << QStringLiteral("the workbook holds more than 100000 characters of text, the limit of text in one workbook")
        << QString();
    // Data is given once for the names and again with the sheet; counted twice it would be 8
    // characters, past the limit of 5.
    QTest::newRow("names given again are not counted again") << answer(names) << qint64(5) << QString() << QString();
    // When the names given with the sheet differ from the first answer, or are fewer, the answer
    // is broken.
    QTest::newRow("names given again differ")
        << QByteArray(R"(if [ $# -eq 6 ]; then printf 'KXR1N\005\000\000\000Other'; )" + sheet + end + "; else " +
                      names + end + "; fi")
        << qint64(0) << broken << QString();
    QTest::newRow("names given again are fewer")
        << QByteArray("if [ $# -eq 6 ]; then " + names + sheet + end + "; else " + names +
                      R"(printf 'N\004\000\000\000More'; )" + end + "; fi")
        << qint64(0) << broken << QString();
    // An error reported by the library becomes the file being damaged, and the library's error
    // number goes into the detail.
    QTest::newRow("the library refuses the file")
        << QByteArray(R"(printf 'KXR1F\004\000\000\000\376\377\377\377')") << qint64(0)
        << QStringLiteral("the file is damaged") << QStringLiteral("the spreadsheet library gave error -2");
    QTest::newRow("the library runs out of memory")
        << QByteArray(R"(printf 'KXR1F\004\000\000\000\374\377\377\377')") << qint64(0)
        << QStringLiteral("the file is too large for the .xls reader's memory of 1024 MB")
        << QStringLiteral("the spreadsheet library gave error -4");
    // Exit status 5 from the reader means it ran out of memory.
    QTest::newRow("it runs out of memory")
        << QByteArray("exit 5") << qint64(0)
        << QStringLiteral("the file is too large for the .xls reader's memory of 1024 MB")
        << QStringLiteral("the .xls reader ran out of memory");
    // exec makes sleep the reader process itself, so stopping the reader after 2 seconds leaves no
    // child process still holding its output open.
    QTest::newRow("it takes too long") << QByteArray("exec sleep 30") << qint64(0)
                                       << QStringLiteral("the file is damaged: reading it took longer than 2 seconds")
                                       << QString();
    QTest::newRow("it answers without end")
        << QByteArray("printf 'KXR1'; exec sleep 30") << qint64(0)
        << QStringLiteral("the file is damaged: reading it took longer than 2 seconds") << QString();
}

void tst_Workbook::anythingAmissWithTheXlsReaderMeansADamagedFile()
{
    QFETCH(QByteArray, script);
    QFETCH(qint64, maxWorkbookText);
    QFETCH(QString, why);
    QFETCH(QString, detail);

    const QString reader = path(QStringLiteral("reader.sh"));
    QFile file(reader);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script + "\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // setXlsReaderProgram returns the reader it replaces. The guard puts it back however the test
    // ends, including a failed QCOMPARE.
    const QString before = setXlsReaderProgram(reader);
    const auto restore = qScopeGuard([&before] { setXlsReaderProgram(before); });

    Workbook::Limits limits;
    limits.xlsReaderSeconds = 2;
    limits.maxWorkbookText = maxWorkbookText > 0 ? maxWorkbookText : limits.maxWorkbookText;
    QElapsedTimer timer;
    timer.start();
    {
        // The memory cap is scoped by the braces, so it no longer applies when the usual reader
        // reads the workbook below.
        const test::MemoryCap cap(qint64(256) << 20);
        try {
            const auto book = Workbook::open(fixture(QStringLiteral("values.xls")), limits);
            // The script's sheet holds x in cell (1,1), so this passes only if the answer was read
            // as written.
            QCOMPARE(book->sheet(0).cell(1, 1).value, QVariant(QStringLiteral("x")));
            // A row that expects a refusal fails here if the workbook was read.
            QVERIFY2(why.isEmpty(), "the workbook was read");
        } catch (const Error &e) {
            QCOMPARE(e.number(), ErrorNumber::NotAWorkbook);
            QCOMPARE(e.description(), QStringLiteral("The file ") + fixture(QStringLiteral("values.xls")) +
                                          QStringLiteral(" cannot be read as a workbook: ") + why);
            QCOMPARE(e.detail(), detail);
        } catch (const std::bad_alloc &) {
            QFAIL("the answer was kept in memory");
        }
    }
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // The usual reader still reads the workbook.
    setXlsReaderProgram(before);
    QCOMPARE(Workbook::open(fixture(QStringLiteral("values.xls")))->sheetNames().value(0), QStringLiteral("Data"));
}

void tst_Workbook::xlsFilesTheLibraryCannotReadAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("memoryMb"); // 0: the reader's own limit
    QTest::addColumn<QString>("why");
    const QDir damaged(fixture(QStringLiteral("damaged-xls")));
    const QStringList files = damaged.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    // Files that pass the compound-file check and make the .xls library hand iconv a length far
    // past its stack buffer (found by the fuzz target, reported by the address sanitizer).
    for (const QString &name : files) {
        // Each damaged file becomes a row named after the file.
        QTest::newRow(qPrintable(name)) << damaged.filePath(name) << 0 << QStringLiteral("the file is damaged");
    }
    // The sound fixture cannot fit in 1 MB, so it is refused for memory and not as damaged.
    QTest::newRow("a sound file past the reader's memory")
        << fixture(QStringLiteral("values.xls")) << 1
        << QStringLiteral("the file is too large for the .xls reader's memory of 1 MB");
}

void tst_Workbook::xlsFilesTheLibraryCannotReadAreRefused()
{
    // Read in the reader process, they are refused, naming the file and why, and this program goes on.
    QFETCH(QString, file);
    // Every sheet is read, since a fault may lie in any of them.
    QFETCH(int, memoryMb);
    QFETCH(QString, why);
    Workbook::Limits limits;
    limits.xlsReaderMemoryMb = memoryMb > 0 ? memoryMb : limits.xlsReaderMemoryMb;
    try {
        auto book = Workbook::open(file, limits);
        for (int i = 0; i < book->sheetCount(); ++i) {
            book->sheet(i);
        }
        QFAIL("the workbook was read");
    } catch (const Error &e) {
        QCOMPARE(e.number(), ErrorNumber::NotAWorkbook);
        QCOMPARE(e.description(),
                 QStringLiteral("The file ") + file + QStringLiteral(" cannot be read as a workbook: ") + why);
        // The detail comes from the library, and only its start is fixed.
        QVERIFY2(e.detail().startsWith(QStringLiteral("the spreadsheet library gave error ")), qPrintable(e.detail()));
    }
    // After the refusals, the same program still reads the sound fixture.
    QCOMPARE(Workbook::open(fixture(QStringLiteral("values.xls")))->sheet(0).cell(1, 1).value.toString(),
             QStringLiteral("Name"));
}

QTEST_GUILESS_MAIN(tst_Workbook)
#include "tst_workbook.moc"
