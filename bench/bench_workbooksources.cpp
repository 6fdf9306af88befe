// Times an insert run into a script of one table whose column reads a spreadsheet of 100,000 rows
// (case "spreadsheet") or a column of 100,000 rows of another database, an embedded file
// (case "otherdb"), sequentially with loop-back. Two more cases take 1,000 values from a column of
// 3,000,000 rows, of an embedded file (case "otherdb-3m") and of a PostgreSQL table (case
// "otherdb-3m-postgres", left out without a server): there the peak memory is the column's, and the
// line ends with it per source row (peak_bytes_per_source_row=<b>). The 3,000,000-row file is built
// once, next to the benchmark, and reused. Prints one line per case:
// case=<name> rows=<n> rows_per_s=<r> peak_mb=<m>.
//
// Usage: bench_workbooksources [spreadsheet|otherdb|otherdb-3m|otherdb-3m-postgres] [rows]
//   (every case; 1,000,000 rows when none are given, always 1,000 for the 3,000,000-row cases)

#include "BenchSupport.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

constexpr int SourceRows = 100000;
constexpr int LargeSourceRows = 3000000;
constexpr long LargeSourceValues = 1000;
const QString LargeTable = u"Street3M"_s;

//! An .xlsx whose first sheet holds "Street 1" to "Street 100000" in column A.
bool writeWorkbook(const QString &path)
{
    QByteArray sheet =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (int i = 1; i <= SourceRows; ++i) {
        const QByteArray n = QByteArray::number(i);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Street " + n + "</t></is></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QList<QPair<const char *, QByteArray>> parts{
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Streets" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/worksheets/sheet1.xml", sheet}};
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        return false;
    }
    for (const auto &part : parts) {
        zip_source_t *source = zip_source_buffer(zip, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        if (source == nullptr || zip_file_add(zip, part.first, source, 0) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

//! An embedded database file whose table Street holds "Street 1" to "Street 100000" in Name.
void writeSourceDatabase(const QString &path)
{
    auto db = db::Database::createFile(path);
    db->execute(u"create table [Street] ([Name] TEXT(40))"_s);
    db::Transaction transaction(*db);
    auto insert = db->prepare(u"insert into [Street] ([Name]) values (?)"_s);
    for (int i = 1; i <= SourceRows; ++i) {
        insert->execute({u"Street %1"_s.arg(i)});
    }
    transaction.commit();
    insert.reset();
    db->close();
}

//! An embedded file whose table Street3M holds "Street 1" to "Street 3000000" in Name, built once
//! beside the benchmark and reused.
QString largeSourceDatabase()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(u"bench-data/streets-3m.mdb"_s);
    if (QFileInfo::exists(path)) {
        return path;
    }
    QDir().mkpath(QFileInfo(path).path());
    const QString building = path + u".part"_s;
    QFile::remove(building);
    {
        auto db = db::Database::createFile(building);
        db->execute(u"create table [Street3M] ([Name] TEXT(40))"_s);
        db->execute(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                    "insert into [Street3M] ([Name]) select 'Street ' || i from n"_s,
                    {LargeSourceRows});
        db->close();
    }
    QFile::rename(building, path);
    return path;
}

//! The table Street3M of the server's database, with the rows of largeSourceDatabase().
bool fillLargeServerTable(const QString &connection)
{
    auto pg = db::Database::openOdbc(connection);
    if (pg->scalar(u"select count(*) from information_schema.tables where lower(table_name) = 'street3m'"_s)
                .toLongLong() > 0 &&
        pg->scalar(u"select count(*) from Street3M"_s).toLongLong() == LargeSourceRows) {
        return true;
    }
    pg->execute(u"drop table if exists Street3M"_s);
    pg->execute(u"create table Street3M (Name varchar(40))"_s);
    pg->execute(u"insert into Street3M (Name) select 'Street ' || i from generate_series(1, ?) as i"_s,
                {LargeSourceRows});
    pg->close();
    return true;
}

//! A program folder with one table rule of `rows` rows whose column reads the source.
void prepareRepository(const QString &folder, const QString &kind, const QString &source, long rows)
{
    const bool server = kind == u"otherdb-3m-postgres"_s;
    const bool large = kind.startsWith(u"otherdb-3m"_s);
    layOutProgramFolder(folder);
    using namespace modKestrova;

    OpenRepository();
    db::Database &r = *gRepository;
    r.execute(u"insert into [Database] ([Id], [Name], [Source], [FK CON Id Target]) values (1, 'BENCH', 'M', 1)"_s);
    r.execute(u"insert into [Database Connection] ([Id], [Description], [Type], [VB Data Access Objects], "
              "[Access Method], [Connection String], [Table], [Column]) "
              "values (2, 'Streets', ?, ?, ?, ?, ?, 'Name')"_s,
              {server ? u"Other"_s : u"Jet"_s, server ? u"A"_s : u"D"_s, server ? u"O"_s : u"M"_s, source,
               large ? LargeTable : u"Street"_s});
    r.execute(u"insert into [Table] ([Id], [Name], [Owner], [FK DBS Id]) values (1, 'ADDRESS', '', 1)"_s);
    r.execute(u"insert into [Column] ([Id], [Name], [Kestrova Data Type], [Kestrova Character Maximum Length], "
              "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Sort Order], [FK TAB Id], [FK DBS Id]) "
              "values (1, 'STREET', 'Character', 40, 10, 0, 1, 1, 1)"_s);
    r.execute(u"insert into [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[FK TTR Id], [FK COL Id], [Code Generate Data Type], [Flag Exclude], [Fill The Column], "
              "[Concat Value with Id], [Generated Value Too Large], [Date Time Increment], "
              "[Code Output Textfile In Quotes], [Range order]) "
              "values (1, 1, 1, 1, 1, 1, 1, 'V', 0, 'N', 'N', 'B', 'D', 'D', 'S')"_s);
    r.execute(u"insert into [Value Source] ([FK TCR Id], [FK TTR Id], [FK COL Id], [FK TAB Id], [FK DBS Id], "
              "[FK TSO Id], [Type], [FK CON Id], [Name and Path], [Sheet], [Start from Row], [End at Row], "
              "[Start from Column], [End at Column], [Read File Order], [File Read Interval], "
              "[File Read Hold Frequency], [If End of File], [Code Input Value In Quotes]) "
              "values (1, 1, 1, 1, 1, 1, ?, 2, ?, 'Streets', 1, 999999999, 1, 1, 'S', 1, 1, 'L', 'N')"_s,
              {kind == u"spreadsheet"_s ? u"X"_s : u"O"_s, source});
    r.execute(u"insert into [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
              "[Start Range], [End Range], [Flag Use Generated Data], [Quantity], [Retry Count Data Unique]) "
              "values (1, 1, 1, 1, 1, 1, ?, 1, ?, 1000)"_s,
              {qlonglong(rows), qlonglong(rows)});
    CloseRepository();
}

int runCase(const QString &kind, long rows)
{
    ScriptedUiScope boxes;
    QTemporaryDir work;
    QString source;
    if (kind == u"otherdb-3m"_s) {
        source = largeSourceDatabase();
    } else if (kind == u"otherdb-3m-postgres"_s) {
        const auto connection = pgConnectionString();
        if (!connection) {
            std::fprintf(stderr, "no PostgreSQL server: KESTROVA_PG_HOST is not set, case %s left out\n",
                         qPrintable(kind));
            return 0;
        }
        fillLargeServerTable(*connection);
        source = *connection;
    } else if (kind == u"spreadsheet"_s) {
        source = QDir(work.path()).filePath(u"streets.xlsx"_s);
        if (!writeWorkbook(source)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
    } else {
        source = QDir(work.path()).filePath(u"streets.mdb"_s);
        writeSourceDatabase(source);
    }
    modKestrova::ResetSharedState();
    prepareRepository(QDir(work.path()).filePath(u"program"_s), kind, source, rows);

    const std::optional<qint64> timed = timedScriptRun(kind, work.path(), rows, &*boxes);
    if (!timed) {
        return 1;
    }
    const qint64 elapsed = *timed;
    if (kind.startsWith(u"otherdb-3m"_s)) {
        const double peak = peakMegabytes();
        const QByteArray perRow =
            " peak_bytes_per_source_row=" + QByteArray::number(peak * 1024.0 * 1024.0 / LargeSourceRows, 'f', 1);
        report(kind, rows, elapsed, peak, perRow.constData());
    } else {
        report(kind + u"-script"_s, rows, elapsed, peakMegabytes());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList kinds{u"spreadsheet"_s, u"otherdb"_s, u"otherdb-3m"_s, u"otherdb-3m-postgres"_s};
    if (!args.isEmpty() && kinds.contains(args.first())) {
        kinds = QStringList{args.takeFirst()};
    }
    const long rows = args.isEmpty() ? 1000000 : args.first().toLong();
    if (rows < 1) {
        std::fprintf(stderr,
                     "usage: bench_workbooksources [spreadsheet|otherdb|otherdb-3m|otherdb-3m-postgres] [ROWS]\n");
        return 2;
    }
    if (kinds.size() == 1) {
        return runCase(kinds.first(), kinds.first().startsWith(u"otherdb-3m"_s) ? LargeSourceValues : rows);
    }
    // Each case in a process of its own, so that its peak memory is its own.
    int status = 0;
    for (const QString &kind : kinds) {
        if (kind == u"otherdb-3m-postgres"_s && !pgConnectionString()) {
            std::fprintf(stderr, "no PostgreSQL server: KESTROVA_PG_HOST is not set, case %s left out\n",
                         qPrintable(kind));
            continue;
        }
        if (!printCase(runChild(app.applicationFilePath(), {kind, QString::number(rows)}))) {
            status = 1;
        }
    }
    return status;
}
