// Times opening a table of 1,000,000 rows in the data viewer's table model and then reads the rows
// a grid shows while it is scrolled from the top to the last row. Prints
// case=viewer-open rows=<n> rows_per_s=<r> peak_mb=<m> open_ms=<t> scroll_ms=<t> scroll_growth_mb=<g>
// and fails when the open takes a second or more, or scrolling to the end grows the peak memory by
// more than 16 MB.
//
// Usage: bench_viewer [ROWS]

#include "BenchSupport.h"
#include "platform/Database.h"
#include "tools/TableRowsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kestrova;
using namespace kestrova::bench;
using namespace Qt::StringLiterals;

namespace
{

//! The rows one screen of a grid shows.
constexpr int ScreenRows = 40;

void createTable(const QString &path, long rows)
{
    auto db = db::Database::createFile(path);
    db->execute(u"CREATE TABLE \"big table\" (id INTEGER PRIMARY KEY, name VARCHAR(30), amount DOUBLE, "
                u"created DATETIME)"_s);
    db::Transaction transaction(*db);
    auto insert = db->prepare(u"INSERT INTO \"big table\" VALUES (?, ?, ?, ?)"_s);
    for (long i = 1; i <= rows; ++i) {
        insert->execute({qlonglong(i), u"name %1"_s.arg(i), double(i) / 7.0, u"2024-01-01 10:00:00"_s});
    }
    transaction.commit();
}

//! Reads one screen of rows from first on, as a view painting them does.
void readScreen(TableRowsModel &model, int first)
{
    for (int row = first; row < std::min(first + ScreenRows, model.rowCount()); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            model.data(model.index(row, column));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.path() + u"/viewer.db"_s;
    createTable(path, rows);

    auto db = db::Database::openFile(path);
    TableRowsModel model;
    QElapsedTimer timer;
    timer.start();
    model.open(*db, {}, u"big table"_s);
    readScreen(model, 0);
    const qint64 openMs = timer.elapsed();
    const double peakAfterOpen = peakMegabytes();

    // A scroll bar dragged to the end passes by a screen every few thousand rows.
    timer.restart();
    const int step = std::max(1, model.rowCount() / 200);
    for (int first = 0; first < model.rowCount(); first += step) {
        readScreen(model, first);
    }
    readScreen(model, std::max(0, model.rowCount() - ScreenRows));
    const qint64 scrollMs = timer.elapsed();
    const double peak = peakMegabytes();
    const double growth = peak - peakAfterOpen;

    const double seconds = double(std::max<qint64>(openMs, 1)) / 1000.0;
    std::printf("case=viewer-open rows=%d rows_per_s=%.0f peak_mb=%.1f open_ms=%lld scroll_ms=%lld "
                "scroll_growth_mb=%.1f\n",
                model.rowCount(), double(model.rowCount()) / seconds, peak, qlonglong(openMs), qlonglong(scrollMs),
                growth);
    std::fflush(stdout);
    if (model.rowCount() != rows || openMs >= 1000 || growth > 16.0 || model.pagesHeld() > TableRowsModel::PagesKept) {
        std::fprintf(stderr, "viewer-open: over its limits (open under 1000 ms, growth at most 16 MB)\n");
        return 1;
    }
    return 0;
}
