/*
 * Holds a write lock on a database file from a separate Python process for a given time, so tests
 * see a database busy elsewhere. The constructor returns once the helper reports "locked", or when
 * starting or reading gives up. waitReleased then reports whether the helper committed and exited
 * cleanly.
 */
#include "OtherProcessLock.h"

namespace {
const char *const kHolder = R"(
import sqlite3, sys, time
connection = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)
connection.execute('BEGIN IMMEDIATE')
print('locked', flush=True)
time.sleep(int(sys.argv[2]) / 1000.0)
connection.execute('COMMIT')
print('released', flush=True)
)";
} // namespace

OtherProcessLock::OtherProcessLock(const QString &databasePath, int holdMs)
{
    // The script is passed inline, with the path and hold time as its arguments.
    m_process.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(kHolder), databasePath, QString::number(holdMs)});
    if (!m_process.waitForStarted(10000))
        return;
    // waitForReadyRead fails on a ten-second timeout or when the helper ends, leaving m_locked
    // false.
    while (m_process.waitForReadyRead(10000)) {
        if (m_process.readLine().trimmed() == "locked") {
            m_locked = true;
            return;
        }
    }
}

OtherProcessLock::~OtherProcessLock()
{
    // Gives the helper time to commit, and kills it only if it is still running after fifteen
    // seconds.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(15000))
        m_process.kill();
}

bool OtherProcessLock::waitReleased()
{
    // An event loop that ran meanwhile may have seen it end already.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(15000);
    // Only a normal exit with code 0 counts; a Python error such as a busy timeout exits
    // otherwise.
    const bool released = m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
    if (!released)
        qWarning("the process holding the lock failed: %s", m_process.readAllStandardError().constData());
    return released;
}
