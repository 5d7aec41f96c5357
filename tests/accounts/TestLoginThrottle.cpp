/*
 * Drives LoginThrottle and AccountStore::login against a new TestDatabase for each test, with the
 * throttle's clock replaced by m_now so time moves only when a test adds to it or takes from it.
 * Each attempt builds a Session on a seat's AC_SMS connection and asks AccountStore to log in, and
 * the tests then read the LoginFailure table directly to see what was counted. init must run
 * before any attempt because it installs the clock and the seat; cleanup drops the seat before the
 * database and then clears the clock. Tests with a second seat share the same database, so
 * failures written through one seat are read through the other.
 */
#include "TestDatabase.h"
#include "accounts/Session.h"

#include "accounts/AccountStore.h"
#include "accounts/LoginThrottle.h"
#include "accounts/PasswordHash.h"
#include "data/DMUnt.h"

#include <QTest>

#include <memory>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
// Any fixed moment: the tests move the clock, never wait for it.
constexpr qint64 kStart = 1'700'000'000'000;

using Result = LoginOutcome::Result;

// A seat of the program: its own connection to the test database.
std::unique_ptr<TDataModuleSMS> seatOn(const TestDatabase &database)
{
    auto seat = std::make_unique<TDataModuleSMS>();
    seat->setDatabase(database.settings());
    seat->reconnect();
    return seat;
}

} // namespace

// Failed logins per number: counted in the database, waits that double, forgotten on success.
class TestLoginThrottle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void waitFollowsTheFailuresInARow_data();
    void waitFollowsTheFailuresInARow();
    void throttledAttemptDoesNotCheckThePassword();
    void waitsDoubleUntilASuccessForgetsThem();
    void countSurvivesAReopenedConnection();
    void twoSeatsCountTogether();
    void numbersCountIgnoringAsciiCase_data();
    void numbersCountIgnoringAsciiCase();
    void unknownNumbersAreThrottledAlike();
    void clockSetBackNeverLengthensTheWait();
    void waitMessageTellsTheWait_data();
    void waitMessageTellsTheWait();

private:
    // Builds a new Session and AccountStore for every attempt, on the given seat or on m_seat when
    // none is given.
    LoginOutcome attempt(const QString &number, const QString &password, TDataModuleSMS *seat = nullptr)
    {
        const Session session((seat ? seat : m_seat.get())->AC_SMS);
        return AccountStore(session).login(number, password);
    }
    // Every call must come back Refused, not Throttled. Five calls in a row pass because
    // waitAfter(4) is 0, so the fifth still reaches the password check. A sixth call without
    // moving m_now would be throttled and fail the comparison.
    void fail(int times, const QString &number = TestDatabase::adminNumber())
    {
        for (int i = 0; i < times; ++i)
            QCOMPARE(attempt(number, QStringLiteral("wrong")).result, Result::Refused);
    }
    // Reads the count under the key the throttle stores, which is the number with its ASCII
    // letters lowered, so tests pass "admin" and not the typed form.
    int failuresStored(const QString &key)
    {
        return m_database->scalar(QStringLiteral("select failures from LoginFailure where num = ?"), {key}).toInt();
    }

    // Milliseconds returned by the clock lambda set in init, reset to kStart before each test.
    qint64 m_now = kStart;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_seat;
};

void TestLoginThrottle::init()
{
    m_now = kStart;
    // The lambda captures this, so it stays valid only while this test object lives, and cleanup
    // replaces it.
    LoginThrottle::setClock([this] { return m_now; });
    m_database = std::make_unique<TestDatabase>();
    m_seat = seatOn(*m_database);
}

void TestLoginThrottle::cleanup()
{
    // The seat goes before the database it is connected to, and the clock is cleared last.
    m_seat.reset();
    m_database.reset();
    LoginThrottle::setClock({});
}

void TestLoginThrottle::waitFollowsTheFailuresInARow_data()
{
    // Wait in ms after n failures in a row: nothing up to four, 30 s at the fifth, then doubling
    // each time, capped at 15 minutes. For example, nine gives 30 s × 2^4 = 8 min, and ten would
    // give 16 min, so it is held at 15.
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("wait");

    QTest::newRow("none") << 0 << qint64(0);
    QTest::newRow("four are free") << 4 << qint64(0);
    QTest::newRow("the fifth") << 5 << 30 * kSecond;
    QTest::newRow("sixth doubles") << 6 << kMinute;
    QTest::newRow("seventh") << 7 << 2 * kMinute;
    QTest::newRow("ninth") << 9 << 8 * kMinute;
    QTest::newRow("tenth reaches the longest") << 10 << 15 * kMinute;
    QTest::newRow("far beyond") << 40 << 15 * kMinute;
}

// Failures recorded one after another (as other seats may, without waiting) set the wait.
void TestLoginThrottle::waitFollowsTheFailuresInARow()
{
    QFETCH(int, failures);
    QFETCH(qint64, wait);

    // Checks the formula alone first. Then it records the same number of failures with the clock
    // standing still and expects exactly that count stored and exactly that wait left.
    QCOMPARE(LoginThrottle::waitAfter(failures), wait);
    LoginThrottle throttle(m_seat->AC_SMS);
    for (int i = 0; i < failures; ++i)
        throttle.recordFailure(QStringLiteral("admin"));
    QCOMPARE(throttle.remainingWaitMs(QStringLiteral("admin")), wait);
    QCOMPARE(failuresStored(QStringLiteral("admin")), failures);
}

void TestLoginThrottle::throttledAttemptDoesNotCheckThePassword()
{
    // Five failures start a 30 s wait. The right password is then turned away without a
    // verification, since the verificationsRun counter does not move.
    fail(5);
    const int verifications = PasswordHash::verificationsRun();

    const LoginOutcome refused = attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());

    QCOMPARE(refused.result, Result::Throttled);
    QCOMPARE(refused.waitMs, 30 * kSecond);
    QCOMPARE(PasswordHash::verificationsRun(), verifications);
    // Refused unchecked, it is no failure either.
    QCOMPARE(failuresStored(QStringLiteral("admin")), 5);

    // 29 s into the 30 s wait, 1 s is left. One more second ends it, and the right password logs
    // in with authority 1.
    m_now += 29 * kSecond;
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).waitMs, kSecond);
    m_now += kSecond;
    const LoginOutcome allowed = attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(allowed.result, Result::LoggedIn);
    QCOMPARE(allowed.authority, 1);
}

void TestLoginThrottle::waitsDoubleUntilASuccessForgetsThem()
{
    // Each failure after a served wait doubles the next one: the sixth gives 1 min and the seventh
    // 2 min. The success that follows deletes the LoginFailure row.
    fail(5);
    m_now += 30 * kSecond;
    fail(1);
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).waitMs, kMinute);
    m_now += kMinute;
    fail(1);
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).waitMs, 2 * kMinute);
    m_now += 2 * kMinute;

    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result, Result::LoggedIn);
    QCOMPARE(m_database->count(QStringLiteral("LoginFailure")), 0);
    // Counted afresh: four failures are free again.
    fail(4);
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result, Result::LoggedIn);
}

void TestLoginThrottle::countSurvivesAReopenedConnection()
{
    // The five failures are still found after the connection is closed and a new seat opens,
    // because they are read back from LoginFailure and not from the seat.
    fail(5);
    m_seat->AC_SMS.close();
    m_seat = seatOn(*m_database);

    const LoginOutcome refused = attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(refused.result, Result::Throttled);
    QCOMPARE(refused.waitMs, 30 * kSecond);
}

void TestLoginThrottle::twoSeatsCountTogether()
{
    std::unique_ptr<TDataModuleSMS> other = seatOn(*m_database);
    // Three failures on m_seat and two on the other seat make five for the same number, so both
    // seats are throttled for 30 s.
    fail(3);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(attempt(TestDatabase::adminNumber(), QStringLiteral("wrong"), other.get()).result, Result::Refused);

    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result, Result::Throttled);
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword(), other.get()).result,
             Result::Throttled);
    m_now += 30 * kSecond;
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword(), other.get()).result, Result::LoggedIn);
    // The success on one seat is seen by the other.
    fail(4);
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result, Result::LoggedIn);
}

void TestLoginThrottle::numbersCountIgnoringAsciiCase_data()
{
    // Each row lists the forms typed for one number and the key they must all share.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("key");

    QTest::newRow("letter case") << QStringList{
        QStringLiteral("admin"), QStringLiteral("ADMIN"), QStringLiteral("Admin"), QStringLiteral("aDmIn"),
        QStringLiteral("ADMIN")} << QStringLiteral("admin");
    // As the login's comparison: only ASCII letters fold.
    QTest::newRow("letters beyond ASCII keep their case")
        << QStringList{QStringLiteral("ÄBC"), QStringLiteral("Äbc"), QStringLiteral("ÄbC"), QStringLiteral("ÄBc"),
                       QStringLiteral("Äbc")}
        << QStringLiteral("Äbc");
}

void TestLoginThrottle::numbersCountIgnoringAsciiCase()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, key);

    for (const QString &number : typed)
        QCOMPARE(attempt(number, QStringLiteral("wrong")).result, Result::Refused);

    // All five spellings land on one row, so the stored count is 5 and the next attempt, made with
    // the key itself, is already throttled.
    QCOMPARE(m_database->count(QStringLiteral("LoginFailure")), 1);
    QCOMPARE(failuresStored(key), typed.size());
    QCOMPARE(attempt(key, QStringLiteral("wrong")).result, Result::Throttled);
}

// A number no user has is throttled as one that exists, so the refusals tell nothing.
void TestLoginThrottle::unknownNumbersAreThrottledAlike()
{
    // The five failures throttle only "nobody"; the admin number still logs in at once.
    fail(5, QStringLiteral("nobody"));
    QCOMPARE(attempt(QStringLiteral("nobody"), QStringLiteral("x")).result, Result::Throttled);
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result, Result::LoggedIn);
}

void TestLoginThrottle::clockSetBackNeverLengthensTheWait()
{
    fail(5);
    // Setting the clock back a day would leave blockedUntil about 24 hours ahead of now. The
    // reported wait must still equal kLongestWaitMs.
    m_now -= 24 * 60 * kMinute;
    QCOMPARE(attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword()).waitMs, LoginThrottle::kLongestWaitMs);
}

void TestLoginThrottle::waitMessageTellsTheWait_data()
{
    // Waits are shown rounded up to whole seconds: 29 s plus 1 ms shows 30 s, and 1 ms shows 1 s.
    // 90 s is split into one minute and thirty seconds, and whole minutes show no seconds.
    QTest::addColumn<qint64>("wait");
    QTest::addColumn<QString>("message");

    QTest::newRow("thirty seconds") << 30 * kSecond << QStringLiteral("该用户编号登录失败的次数太多，请30秒后再试");
    QTest::newRow("part of a second rounds up")
        << 29 * kSecond + 1 << QStringLiteral("该用户编号登录失败的次数太多，请30秒后再试");
    QTest::newRow("last millisecond") << qint64(1) << QStringLiteral("该用户编号登录失败的次数太多，请1秒后再试");
    QTest::newRow("whole minutes") << 2 * kMinute << QStringLiteral("该用户编号登录失败的次数太多，请2分钟后再试");
    QTest::newRow("minutes and seconds") << 90 * kSecond
                                         << QStringLiteral("该用户编号登录失败的次数太多，请1分30秒后再试");
    QTest::newRow("the longest") << 15 * kMinute << QStringLiteral("该用户编号登录失败的次数太多，请15分钟后再试");
}

void TestLoginThrottle::waitMessageTellsTheWait()
{
    QFETCH(qint64, wait);
    QFETCH(QString, message);
    QCOMPARE(AccountStore::waitMessage(wait), message);
}

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "TestLoginThrottle.moc"
