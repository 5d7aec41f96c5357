/*
 * Drives a timed office load test and sums it up. addClerks creates ordinary users to fill the
 * seats. run builds one OfficeSeat per user, all sharing one SeatLedger, and starts a thread per
 * seat. The seats log in one at a time, then wait at a StartLine until every seat has arrived, and
 * work until a common deadline. After every thread is joined, run folds each seat's action records
 * into OfficeFigures with per-action medians and 95th percentiles, then asks the ledger to check
 * the database; describe turns those figures into report lines.
 */
#include "OfficeLoad.h"

#include "accounts/AccountStore.h"
#include "accounts/Session.h"
#include "accounts/UserStore.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "data/PersonFields.h"

#include <QRandomGenerator>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace OfficeLoad {

namespace {

// Gives 0 for an empty table, because coalesce replaces the null that max returns there.
qint64 highestId(Database &database, const QString &table)
{
    return database.queryAll(QStringLiteral("select coalesce(max(id), 0) as n from %1").arg(table))
        .value(0, QStringLiteral("n"))
        .toLongLong();
}

// The departments with the most staff at work, the fullest first.
QList<int> fullestDepartments(Database &database, int count)
{
    // Counts the people whose leaving-date column is null in each department, leaving out the
    // lowest-id department with pid 0. Rows are ordered by head count, largest first, with ties
    // going to the lower department id. The loop below keeps the first `count` rows, so fewer come
    // back when fewer departments have staff.
    const DbRows rows = database.queryAll(
        QStringLiteral("select BMID as dept, count(*) as n from Person where %1 is null and BMID <> (select min(id) "
                       "from Department where pid = 0) group by BMID order by n desc, BMID")
            .arg(PersonFields::leavingDateColumn()));
    QList<int> fullest;
    for (int row = 0; row < rows.size() && fullest.size() < count; ++row)
        fullest.append(rows.integer(row, QStringLiteral("dept")));
    return fullest;
}

// The list is taken by value, so sorting it leaves the caller's list alone. The result is the
// value at index fraction × size, capped at the last index, with no interpolation. For 20 times,
// 0.95 gives index 19 (the largest) and 0.50 gives index 10 (the eleventh smallest); an empty list
// gives 0.
double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min(values.size() - 1, qsizetype(fraction * double(values.size())));
    return values.at(at);
}

// The seats start working together once every one of them has logged in.
class StartLine
{
public:
    // Each seat must call arrive exactly once, or the seats already waiting block forever.
    explicit StartLine(int seats) : m_waiting(seats) { }

    // The last seat to arrive stamps the start and the shared deadline and wakes the others, so
    // every caller returns the same deadline. The predicate also covers spurious wakeups.
    std::chrono::steady_clock::time_point arrive(int seconds)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (--m_waiting == 0) {
            m_start = std::chrono::steady_clock::now();
            m_until = m_start + std::chrono::seconds(seconds);
            m_ready.notify_all();
        }
        m_ready.wait(hold, [this] { return m_waiting == 0; });
        return m_until;
    }
    // run reads this only after joining every thread, so no lock is taken.
    std::chrono::steady_clock::time_point start() const { return m_start; }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    int m_waiting;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_until;
};

} // namespace

QList<SeatUser> addClerks(Database &owner, int count)
{
    QList<int> departments;
    // Each clerk gets every department id, in id order.
    const DbRows rows = owner.queryAll(QStringLiteral("select id from Department order by id"));
    for (int row = 0; row < rows.size(); ++row)
        departments.append(rows.integer(row, QStringLiteral("id")));
    // The owner of the tables acts as the administrator the database was made with.
    Session session(owner);
    session.begin({QStringLiteral("admin"), 1});
    // One password is fetched once and given to every clerk.
    const QString password = AccountStore(session).newUserPassword();
    QList<SeatUser> clerks;
    for (int i = 1; i <= count; ++i) {
        // Numbers are padded to two digits, so 7 gives clerk07; the width is a minimum, so 100
        // gives clerk100.
        const QString number = QStringLiteral("clerk%1").arg(i, 2, 10, QLatin1Char('0'));
        UserStore(session).addUser(number, QStringLiteral("文员%1").arg(i), 0, departments);
        clerks.append({number, password, false});
    }
    return clerks;
}

OfficeFigures run(Database &owner, const OfficeOptions &options)
{
    // Works on a copy, so the defaults filled in below leave the caller's options untouched.
    SeatHabits habits = options.habits;
    if (habits.busyDepartments.isEmpty())
        habits.busyDepartments = fullestDepartments(owner, options.busyDepartments);
    if (habits.markPrefix.isEmpty())
        habits.markPrefix = QStringLiteral("R%1-").arg(QRandomGenerator::global()->bounded(100000));
    // Both highest ids are read before any seat starts, and they go to the ledger's check at the
    // end.
    const qint64 historyStart = highestId(owner, QStringLiteral("ChangeLog"));
    const qint64 periodStart = highestId(owner, QStringLiteral("EmploymentPeriod"));

    SeatLedger ledger;
    std::vector<std::unique_ptr<OfficeSeat>> seats;
    for (int i = 0; i < options.users.size(); ++i)
        seats.push_back(std::make_unique<OfficeSeat>(i + 1, options.settings, options.users.at(i), habits, ledger));
    // Each thread writes only its own slot, and the slots are read only after the joins.
    std::vector<QString> loginErrors(seats.size());
    StartLine startLine(int(seats.size()));
    std::mutex loggingIn;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seats.size(); ++i) {
        // The lambda captures locals by reference, which works because every thread is joined
        // before run returns.
        threads.emplace_back([&, i] {
            OfficeSeat &seat = *seats.at(i);
            bool in = false;
            try {
                // One after another: a login hashes the password on purpose slowly.
                std::lock_guard<std::mutex> one(loggingIn);
                seat.logIn();
                in = true;
            } catch (const AppError &error) {
                loginErrors.at(i) = error.message();
            }
            // Called even after a failed login, because StartLine counts every seat and would
            // otherwise hold the others back for good.
            const auto until = startLine.arrive(options.seconds);
            if (in)
                seat.work(until, stop);
            seat.logOut();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const auto ended = std::chrono::steady_clock::now();

    OfficeFigures figures;
    figures.seats = int(seats.size());
    // Measured from the moment the last seat arrived until all joins finish, so it includes any
    // action or pause still running at the deadline. A 300 s run whose slowest seat ends 1.2 s
    // late reports 301.2 s.
    figures.seconds = std::chrono::duration<double>(ended - startLine.start()).count();
    std::array<QList<double>, kSeatActions> times;
    for (size_t i = 0; i < seats.size(); ++i) {
        // A failed login counts as an internal error in the outcome totals but not in the action
        // count, and its message is always listed.
        if (!loginErrors.at(i).isEmpty()) {
            ++figures.outcomes.at(size_t(SeatOutcome::InternalError));
            figures.internalErrors.append(QStringLiteral("login: %1").arg(loginErrors.at(i)));
        }
        for (const SeatActionRecord &action : seats.at(i)->actions()) {
            ActionFigures &kind = figures.byAction.at(size_t(action.action));
            ++kind.count;
            ++kind.outcomes.at(size_t(action.outcome));
            ++figures.outcomes.at(size_t(action.outcome));
            ++figures.actions;
            times.at(size_t(action.action)).append(action.milliseconds);
            // At most ten internal-error messages are kept in all, login messages included, and at
            // most three each of collisions and refusals. The counts above still include every
            // action.
            if (action.outcome == SeatOutcome::InternalError && figures.internalErrors.size() < 10)
                figures.internalErrors.append(QStringLiteral("%1: %2").arg(actionName(action.action), action.message));
            if (action.outcome == SeatOutcome::Collision && figures.collisions.size() < 3)
                figures.collisions.append(QStringLiteral("%1: %2").arg(actionName(action.action), action.message));
            if (action.outcome == SeatOutcome::Refusal && figures.refusals.size() < 3)
                figures.refusals.append(QStringLiteral("%1: %2").arg(actionName(action.action), action.message));
        }
    }
    // A kind of action that never happened reports 0 for both percentiles.
    for (int kind = 0; kind < kSeatActions; ++kind) {
        figures.byAction.at(size_t(kind)).p50Ms = percentile(times.at(size_t(kind)), 0.50);
        figures.byAction.at(size_t(kind)).p95Ms = percentile(times.at(size_t(kind)), 0.95);
    }
    figures.ledger = ledger.check(owner, historyStart, periodStart);
    return figures;
}

QStringList describe(const OfficeFigures &figures)
{
    QStringList lines;
    lines.append(QStringLiteral("%1 seats for %2 s: %3 actions, %4 actions per second")
                     .arg(figures.seats)
                     .arg(figures.seconds, 0, 'f', 1)
                     .arg(figures.actions)
                     .arg(figures.actionsPerSecond(), 0, 'f', 1));
    // A negative width pads on the right, which left-aligns the action names; positive widths
    // right-align the numbers so they line up with the rows below.
    lines.append(QStringLiteral("  %1 %2 %3 %4   %5")
                     .arg(QStringLiteral("action"), -24)
                     .arg(QStringLiteral("count"), 6)
                     .arg(QStringLiteral("p50 ms"), 8)
                     .arg(QStringLiteral("p95 ms"), 8)
                     .arg(QStringLiteral("done / collision / lock waited out / refusal / internal error")));
    for (int kind = 0; kind < kSeatActions; ++kind) {
        const ActionFigures &action = figures.byAction.at(size_t(kind));
        QStringList outcomes;
        // Outcomes print in the enum's order, which matches the five names in the header.
        for (int outcome : action.outcomes)
            outcomes.append(QString::number(outcome));
        lines.append(QStringLiteral("  %1 %2 %3 %4   %5")
                         .arg(actionName(SeatAction(kind)), -24)
                         .arg(action.count, 6)
                         .arg(action.p50Ms, 8, 'f', 1)
                         .arg(action.p95Ms, 8, 'f', 1)
                         .arg(outcomes.join(QStringLiteral(" / "))));
    }
    QStringList errors;
    // Starts at 1 so Done is skipped and only the kinds of failure are listed.
    for (int outcome = 1; outcome < kSeatOutcomes; ++outcome)
        errors.append(
            QStringLiteral("%1 %2").arg(figures.count(SeatOutcome(outcome))).arg(outcomeName(SeatOutcome(outcome))));
    lines.append(QStringLiteral("  errors by kind: %1").arg(errors.join(QStringLiteral(", "))));
    for (const QString &collision : figures.collisions)
        lines.append(QStringLiteral("    collision: %1").arg(collision));
    for (const QString &refusal : figures.refusals)
        lines.append(QStringLiteral("    refusal: %1").arg(refusal));
    for (const QString &error : figures.internalErrors)
        lines.append(QStringLiteral("    internal error: %1").arg(error));
    const SeatLedger::Findings &ledger = figures.ledger;
    lines.append(QStringLiteral("  ledger: %1 changes told succeeded, %2 told failed; %3 lost, %4 doubled, %5 there "
                                "though told failed, %6 overwritten without the record-changed message, %7 records out "
                                "of step")
                     .arg(ledger.toldSucceeded)
                     .arg(ledger.toldFailed)
                     .arg(ledger.lost)
                     .arg(ledger.doubled)
                     .arg(ledger.presentThoughFailed)
                     .arg(ledger.overwrittenSilently)
                     .arg(ledger.outOfStep));
    for (const QString &detail : ledger.details)
        lines.append(QStringLiteral("    %1").arg(detail));
    return lines;
}

} // namespace OfficeLoad
