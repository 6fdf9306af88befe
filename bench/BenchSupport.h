#pragma once

// What every benchmark shares: a run window that writes its output to a file (or to the open
// target database) and counts the rows, the peak memory, and the one report line per case.

#include "generation/modGenerateData.h"
#include "platform/Errors.h"

#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace kestrova::bench
{

//! A run window without a form: output to `path` (or to the target database when `textFile` is
//! false), errors to stderr, and `rows` counting the rows produced.
class BenchWindow : public modGenerateData::RunWindow
{
public:
    bool textFile = true;
    QString path;
    long rows = 0;

    bool optTextFile() const override { return textFile; }
    bool optDatabase() const override { return !textFile; }
    QString txtTextFile() const override { return path; }
    void setStatusText(const QString &) override {}
    void addOneToQtyNumber() override { ++rows; }
    void fProgress_Increment() override {}
    void showRunError(const std::exception &error, const modGenerateData::RunState &) override
    {
        std::fprintf(stderr, "run error: %s\n", qPrintable(errorLine(error)));
    }
};

//! Peak resident memory in megabytes of this process (RUSAGE_SELF) or of its waited-for children.
inline double peakMegabytes(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

//! Prints the line case=<name> rows=<n> rows_per_s=<r> peak_mb=<m>.
inline void report(const QString &name, long rows, qint64 elapsedMs, double peakMb, const char *extra = "")
{
    const double seconds = double(std::max<qint64>(elapsedMs, 1)) / 1000.0;
    std::printf("case=%s rows=%ld rows_per_s=%.0f peak_mb=%.1f%s\n", qPrintable(name), rows, double(rows) / seconds,
                peakMb, extra);
    std::fflush(stdout);
}

} // namespace kestrova::bench
