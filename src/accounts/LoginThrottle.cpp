/*
 * Counts failed logins per case-folded user number and turns the count into a wait. The count
 * lives in the LoginFailure table, or in the server's employee_login functions when
 * ServerAccounts::inUse holds at construction. recordFailure raises the count and stores when the
 * wait ends, remainingWaitMs compares that end with now(), and forget drops it. now() reads one
 * process-wide clock that setClock replaces for every instance at once.
 */
#include "LoginThrottle.h"

#include "ServerAccounts.h"
#include "data/Database.h"

#include <QDateTime>

#include <algorithm>

namespace {

LoginThrottle::Clock &currentClock()
{
    // Empty at first, which makes now() read the system time.
    static LoginThrottle::Clock current;
    return current;
}

DbParams keyParam(const QString &number)
{
    return {{QStringLiteral("num"), LoginThrottle::key(number)}};
}

} // namespace

qint64 LoginThrottle::now()
{
    return currentClock() ? currentClock()() : QDateTime::currentMSecsSinceEpoch();
}

void LoginThrottle::setClock(Clock clock)
{
    currentClock() = std::move(clock);
}

// Where the count is kept is decided once, here, for the instance's lifetime.
LoginThrottle::LoginThrottle(Database &database) : m_database(database), m_onServer(ServerAccounts::inUse(database)) { }

QString LoginThrottle::key(const QString &number)
{
    QString key = number;
    // Only A to Z are folded, so letters outside ASCII keep their case.
    for (QChar &c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

qint64 LoginThrottle::waitAfter(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    qint64 wait = kFirstWaitMs;
    // Five failures wait 30 s, six wait 60 s and seven wait 120 s. At ten failures the loop
    // doubles five times, reaching 960 s, and min cuts that to 900 s. Doubling stops once the
    // longest wait is reached, so a large count cannot overflow.
    for (int extra = failures - kFreeFailures; extra > 0 && wait < kLongestWaitMs; --extra)
        wait *= 2;
    return std::min(wait, kLongestWaitMs);
}

qint64 LoginThrottle::remainingWaitMs(const QString &number)
{
    const DbRows found
        = m_database.queryAll(m_onServer ? QStringLiteral("select employee_login_blocked_until(:num) as blockedUntil")
                                         : QStringLiteral("select blockedUntil from LoginFailure where num = :num"),
                              keyParam(number));
    // No row means nothing is counted for the number, so there is no wait.
    if (found.size() == 0)
        return 0;
    const qint64 remaining = found.value(0, QStringLiteral("blockedUntil")).toLongLong() - now();
    // A clock set back on this seat or another never makes the wait longer than the longest.
    return std::clamp<qint64>(remaining, 0, kLongestWaitMs);
}

void LoginThrottle::recordFailure(const QString &number)
{
    if (m_onServer) {
        m_database.queryAll(QStringLiteral("select employee_login_failed(:num, :now) as failures"),
                            {{QStringLiteral("num"), key(number)}, {QStringLiteral("now"), now()}});
        return;
    }
    // The count, its read-back and the new end time run in one write transaction, so the end
    // stored follows the count just made.
    m_database.writeTransaction([&] {
        // One statement counts, so that two seats failing at once both count.
        m_database.execute(QStringLiteral("insert into LoginFailure(num, failures, blockedUntil) values(:num, 1, 0) "
                                          "on conflict(num) do update set failures = LoginFailure.failures + 1"),
                           keyParam(number));
        const DbRows counted = m_database.queryAll(QStringLiteral("select failures from LoginFailure where num = :num"),
                                                   keyParam(number));
        const int failures = counted.size() > 0 ? counted.integer(0, QStringLiteral("failures")) : 1;
        const qint64 wait = waitAfter(failures);
        // Below kFreeFailures the end is stored as 0, which remainingWaitMs clamps to no wait.
        m_database.execute(
            QStringLiteral("update LoginFailure set blockedUntil = :until where num = :num"),
            {{QStringLiteral("until"), wait > 0 ? now() + wait : 0}, {QStringLiteral("num"), key(number)}});
    });
}

void LoginThrottle::forget(const QString &number)
{
    if (m_onServer)
        m_database.queryAll(QStringLiteral("select employee_login_forget(:num) as done"), keyParam(number));
    else
        m_database.execute(QStringLiteral("delete from LoginFailure where num = :num"), keyParam(number));
}
