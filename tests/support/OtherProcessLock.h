#pragma once

#include <QProcess>
#include <QString>

// Another process holding the write lock of a database file (BEGIN IMMEDIATE) for a while, as a
// second program or the sqlite3 shell would. Python's sqlite3 module plays that process.
class OtherProcessLock
{
public:
    // Returns once the other process holds the lock; ok() tells whether it got it.
    OtherProcessLock(const QString &databasePath, int holdMs);
    ~OtherProcessLock();
    OtherProcessLock(const OtherProcessLock &) = delete;
    OtherProcessLock &operator=(const OtherProcessLock &) = delete;

    bool ok() const { return m_locked; }
    // Waits until the other process let go; true when it committed cleanly.
    bool waitReleased();

private:
    QProcess m_process;
    bool m_locked = false;
};
