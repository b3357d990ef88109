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

// The best of several runs, in milliseconds: the figure least disturbed by the rest of the machine.
// With QUENVAR_BENCH_CPU set, the process's processor time is taken instead of the wall clock: on a machine
// busy with other work it still compares two sides fairly (time spent waiting for the disk is left out).
inline double BestOf(int runs, const std::function<void()>& work)
{
    static const bool cpu = qEnvironmentVariableIsSet("QUENVAR_BENCH_CPU");
    auto now = [] {
        if (!cpu) {
            static QElapsedTimer clock;
            if (!clock.isValid())
                clock.start();
            return double(clock.nsecsElapsed());
        }
        timespec spent{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
        return double(spent.tv_sec) * 1e9 + double(spent.tv_nsec);
    };
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const double start = now();
        work();
        best = std::min(best, (now() - start) / 1e6);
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
