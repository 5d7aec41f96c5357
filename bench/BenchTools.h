#pragma once

// Small helpers the benchmark programs share.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace BenchTools {

// Whether a figure of this run went past its limit. A benchmark returns exitCode() from main, so
// that whoever runs the benchmarks by hand, or a script, sees an exceeded limit in the status.
inline bool &anyLimitExceeded()
{
    static bool exceeded = false;
    return exceeded;
}

// "ok" or "EXCEEDED" for a figure held to its limit; an exceeded one is noted for the exit code.
inline const char *verdict(bool withinLimit)
{
    if (!withinLimit)
        anyLimitExceeded() = true;
    return withinLimit ? "ok" : "EXCEEDED";
}

// 0 when every figure kept within its limit, 1 otherwise.
inline int exitCode()
{
    return anyLimitExceeded() ? 1 : 0;
}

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

// Runs a program to its end; its standard output, trimmed, or false with the reason on stderr.
inline bool runProgram(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(3600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s %s\n", qPrintable(program), qPrintable(process.errorString()),
                     process.readAllStandardError().constData());
        return false;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

// Runs a python script to its end; its standard output, trimmed, or false with the reason on stderr.
inline bool runPython(const QString &python, const QStringList &arguments, QString *output)
{
    return runProgram(python, arguments, output);
}

// Milliseconds from starting a program to the first line it writes, the program's whole start
// included; negative when it writes none.
inline double millisecondsToFirstLine(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(120000)) {
            std::fprintf(stderr, "%s wrote nothing: %s %s\n", qPrintable(program), qPrintable(process.errorString()),
                         process.readAllStandardError().constData());
            process.kill();
            process.waitForFinished();
            return -1;
        }
    }
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    process.waitForFinished();
    return milliseconds;
}

// The process's peak resident memory (VmHWM) in kB; -1 where the system does not tell.
inline qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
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
template <typename Work>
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

// What a started program says once its first window has been drawn: one line, then it ends.
inline void sayDrawnAndQuit()
{
    std::printf("drawn\n");
    std::fflush(stdout);
    QCoreApplication::quit();
}

// Notes when a widget is drawn for the first time, and runs `then` once that drawing has ended.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QObject *watched, std::function<void()> then = {}) : m_then(std::move(then))
    {
        watched->installEventFilter(this);
    }
    bool seen() const { return m_seen; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            if (m_then)
                QMetaObject::invokeMethod(this, m_then, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_seen = false;
};

} // namespace BenchTools
