#pragma once

#include <QString>

#include <functional>

class Database;

// Failed logins per user number, kept in the database (LoginFailure) so that neither a restart
// of the program nor another seat starts the count afresh. After kFreeFailures failures the
// number must wait kFirstWaitMs before its next attempt, twice as long after every further
// failure, never longer than kLongestWaitMs. A successful login forgets the failures.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kFirstWaitMs = 30 * 1000;
    static constexpr qint64 kLongestWaitMs = 15 * 60 * 1000;

    // Milliseconds since the epoch. The login reads the time through here, so that tests can
    // move it on instead of waiting.
    using Clock = std::function<qint64()>;
    static qint64 now();
    // An empty clock restores the system's.
    static void setClock(Clock clock);

    // On a server that enforces the rights the count is kept by its functions: the door a login
    // starts at reads and adds to it, only an administrator or the user clears it.
    explicit LoginThrottle(Database &database);

    // How long the number must still wait before it may try again; 0 when it may try now.
    qint64 remainingWaitMs(const QString &number);
    void recordFailure(const QString &number);
    void forget(const QString &number);

    // The wait that follows the given number of failures in a row.
    static qint64 waitAfter(int failures);

    // The key a number is counted under: numbers compare as the login compares them, without
    // regard to ASCII case.
    static QString key(const QString &number);

private:
    Database &m_database;
    bool m_onServer = false;
};
