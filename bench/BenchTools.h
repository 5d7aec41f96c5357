#pragma once

// Small helpers the benchmark programs share.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <malloc.h>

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

// The process's peak resident memory (VmHWM) in kB; -1 where the system does not tell.
inline qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Sets the peak back to what is resident now, so that the next peakKb() tells the peak of what follows.
inline void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

struct Figures
{
    double milliseconds;
    qint64 peakGrowthKb;
};

// The time of one run of the work and how far the peak memory rose above what was resident before it.
template<typename Work>
Figures measure(Work work)
{
    // Memory an earlier step freed goes back to the system first, so that it does not hide this one's peak.
    malloc_trim(0);
    resetPeak();
    const qint64 before = peakKb();
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e6, peakKb() - before};
}

} // namespace BenchTools
