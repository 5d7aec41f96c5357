#pragma once

// Small helpers the benchmark programs share.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace BenchTools {

// The best wall-clock time of `runs` runs of the work, in milliseconds.
inline double bestMilliseconds(int runs, const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Runs a python script to its end; its standard output, trimmed, or false with the reason on stderr.
inline bool runPython(const QString &python, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(python, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "python failed: %s %s\n", qPrintable(process.errorString()),
                     process.readAllStandardError().constData());
        return false;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace BenchTools
