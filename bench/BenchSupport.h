#pragma once

// What every benchmark shares: a run window that writes its output to a file (or to the open
// target database) and counts the rows, the peak memory, and the one report line per case.

#include "generation/modGenerateData.h"
#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "shell/RepositorySetup.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova::bench
{

//! The ODBC connection string of the PostgreSQL server named by the KESTROVA_PG_* variables.
inline std::optional<QString> pgConnectionString()
{
    if (qEnvironmentVariable("KESTROVA_PG_HOST").isEmpty()) {
        return std::nullopt;
    }
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
        .arg(qEnvironmentVariable("KESTROVA_PG_HOST"), qEnvironmentVariable("KESTROVA_PG_PORT"),
             qEnvironmentVariable("KESTROVA_PG_DATABASE"), qEnvironmentVariable("KESTROVA_PG_USER"),
             qEnvironmentVariable("KESTROVA_PG_PASSWORD"));
}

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

//! Runs the current scenario into the DB2 Universal Database script out.sql in `work`: the
//! milliseconds it took, or nothing where it failed, wrote other than `rows` rows, or showed a
//! box in `boxes` (when given); each told on stderr under `name`.
inline std::optional<qint64> timedScriptRun(const QString &name, const QString &work, long rows,
                                            const ScriptedUi *boxes = nullptr)
{
    modKestrova::gTargetDBMS = QStringLiteral("DB2 Universal Database");
    BenchWindow window;
    window.path = QDir(work).filePath(QStringLiteral("out.sql"));
    QElapsedTimer timer;
    timer.start();
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    const qint64 elapsed = timer.elapsed();
    const bool quiet = boxes == nullptr || boxes->messages.isEmpty();
    if (boxes != nullptr) {
        for (const ScriptedUi::Message &message : boxes->messages) {
            std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        }
    }
    if (!ok || window.rows != rows || !quiet) {
        std::fprintf(stderr, "%s: the run failed after %ld rows\n", qPrintable(name), window.rows);
        return std::nullopt;
    }
    return elapsed;
}

//! A fresh program folder, its settings and options read, with definition 1 and insert scenario 1
//! current; the caller opens the databases it fills.
inline void layOutProgramFolder(const QString &folder)
{
    RepositorySetup::CreateProgramFolder(folder);
    modKestrova::SplitCommandLine(QDir(folder).filePath(QStringLiteral("Kestrova.INI")));
    modKestrova::ReadIniSettings();
    modOptionsMaintenance::LoadOptions();
    using namespace modKestrova;
    gVersion = QStringLiteral("1.00.0001");
    gDBSId = 1;
    gDBSSource = QStringLiteral("M");
    gTSOId = 1;
    gTSOType = QStringLiteral("I");
    gCodeDatabaseOwner = QStringLiteral("N");
}

//! One case in a child process of its own (`program` with `arguments`), after the writes of the
//! last one are out; its report line, or "" when it failed.
inline QByteArray runChild(const QString &program, const QStringList &arguments)
{
    sync();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: case %s failed\n", qPrintable(QFileInfo(program).fileName()),
                     qPrintable(arguments.value(0)));
        return {};
    }
    return child.readAllStandardOutput().trimmed();
}

//! Prints a case's report line as it comes; false for the "" of a case that failed.
inline bool printCase(const QByteArray &line)
{
    if (line.isEmpty()) {
        return false;
    }
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
    return true;
}

inline double rateOf(const QByteArray &line)
{
    const qsizetype at = line.indexOf("rows_per_s=");
    return at < 0 ? 0.0 : line.mid(at + 11, line.indexOf(' ', at) - at - 11).toDouble();
}

//! Runs the cases in alternating rounds (KESTROVA_BENCH_ROUNDS, 5 unless set) and prints the line
//! of each case's median run, so that a moment of load on the machine moves no ratio. `run` runs
//! one case and returns its line ("" when it failed). Returns 1 when any run failed.
inline int medianOfRounds(const QStringList &cases, const std::function<QByteArray(const QString &)> &run)
{
    bool roundsSet = false;
    const int roundsAsked = qEnvironmentVariableIntValue("KESTROVA_BENCH_ROUNDS", &roundsSet);
    const int rounds = roundsSet ? std::max(1, roundsAsked) : 5;
    int status = 0;
    std::vector<std::vector<QByteArray>> lines(size_t(cases.size()));
    for (int round = 0; round < rounds; ++round) {
        // Every other round runs the cases in reverse, so that no case always follows the same
        // one and inherits what it left behind (a server's checkpoint, a warm or cold cache).
        for (qsizetype k = 0; k < cases.size(); ++k) {
            const qsizetype i = round % 2 == 0 ? k : cases.size() - 1 - k;
            const QByteArray line = run(cases.at(i));
            if (line.isEmpty()) {
                status = 1;
            } else {
                lines[size_t(i)].push_back(line);
            }
        }
    }
    for (std::vector<QByteArray> &runs : lines) {
        if (runs.empty()) {
            continue;
        }
        std::sort(runs.begin(), runs.end(),
                  [](const QByteArray &a, const QByteArray &b) { return rateOf(a) < rateOf(b); });
        std::printf("%s runs=%zu\n", runs[runs.size() / 2].constData(), runs.size());
        std::fflush(stdout);
    }
    return status;
}

} // namespace kestrova::bench
