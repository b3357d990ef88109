#pragma once

#include "core/db/TConnectionParams.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <time.h>

// The clock of every figure, in nanoseconds: the wall clock, or with QUENVAR_BENCH_CPU set, the process's
// processor time. On a machine busy with other work, processor time still compares two sides fairly (time
// spent waiting for the disk is left out).
inline double BenchClockNs()
{
    static const bool cpu = qEnvironmentVariableIsSet("QUENVAR_BENCH_CPU");
    if (!cpu) {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        return double(clock.nsecsElapsed());
    }
    timespec spent{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return double(spent.tv_sec) * 1e9 + double(spent.tv_nsec);
}

// The best of several runs, in milliseconds: the figure least disturbed by the rest of the machine.
inline double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const double start = BenchClockNs();
        work();
        best = std::min(best, (BenchClockNs() - start) / 1e6);
    }
    return best;
}

// As BestOf, but each run's figure ends where the work calls `done`: the result is there, and what follows
// (closing, tearing down) is left out.
inline double BestOfUntil(int runs, const std::function<void(const std::function<void()>& done)>& work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const double start = BenchClockNs();
        double end = -1;
        work([&] { end = BenchClockNs(); });
        best = std::min(best, ((end < 0 ? BenchClockNs() : end) - start) / 1e6);
    }
    return best;
}

// The process's resident memory in kB, -1 where the system does not say.
inline long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// What a database benchmark is given, "DATABASE [RUNS]": the connection and how many runs to take the best
// of. Empty after the usage is printed.
struct TBenchArgs
{
    TConnectionParams Params;
    int Runs = 1;
};

inline std::optional<TBenchArgs> ParseBenchArgs(int argc, char* argv[], const char* name, int defaultRuns,
                                                QTextStream& out)
{
    if (argc < 2) {
        out << "Usage: " << name << " DATABASE [RUNS]\n";
        return std::nullopt;
    }
    TBenchArgs args;
    args.Params.Database = QString::fromLocal8Bit(argv[1]);
    args.Runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRuns;
    return args;
}
