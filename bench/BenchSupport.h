#pragma once

#include "core/db/TConnectionParams.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

// The best of several runs, in milliseconds: the figure least disturbed by the rest of the machine.
inline double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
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
