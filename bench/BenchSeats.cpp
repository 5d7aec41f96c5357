// An office under load: N seats, each a connection of its own in a thread of its own, logged in as
// a user of its own (an administrator and clerks), working through the core stores as the windows
// do for a set time: department lists, the detail window, searches, saves, new employees, leaving
// and rehire, the change history, the statistics, with pauses of their own, most of it in the two
// fullest departments so that seats meet on the same employees. Prints actions per second, p50 and
// p95 per action, the errors by kind, and the ledger's check of every change the seats were told
// of against the records and the change history.
//
// Goals on a two-core machine with the seats and the server on it: 20 seats for 5 minutes on a
// server and 5 on a file, 0 lost or doubled changes, 0 internal errors, p95 of a save at most
// 200 ms on the server and 500 ms on the file.
//
//   bench-seats [--postgresql [--latency-ms N]] [--seats N] [--seconds S]

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DataGenerator.h"
#include "OfficeLoad.h"

#include "data/DMUnt.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDepartments = 50;
constexpr int kEmployees = 5000;
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("admin123");

int option(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]).toInt();
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    QCoreApplication app(argc, argv);
    const int seats = std::max(1, option(argc, argv, "--seats", onServer ? 20 : 5));
    const int seconds = std::max(1, option(argc, argv, "--seconds", 300));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    DataGenerator generator;
    generator.createDatabase(path, {kDepartments, kEmployees, kAdmin, kAdminPassword});
    generator.spreadCareers(path);
    const BenchDatabase records(path, onServer, {{kAdmin, kAdminPassword}});

    // The owner's connection adds the clerks, and reads everything for the ledger at the end.
    TDataModuleSMS owner;
    owner.setDatabase(records.directSettings());
    owner.reconnect();
    OfficeOptions options;
    options.settings = records.settings();
    options.seconds = seconds;
    options.users = QList<SeatUser>{{kAdmin, kAdminPassword, true}} + OfficeLoad::addClerks(owner.AC_SMS, seats - 1);

    std::printf("An office of %d employees in %d departments on %s: %d seats (an administrator and %d clerks) for "
                "%d s\n",
                kEmployees, kDepartments, qPrintable(records.engineName()), seats, seats - 1, seconds);
    std::fflush(stdout);
    const OfficeFigures figures = OfficeLoad::run(owner.AC_SMS, options);
    for (const QString &line : OfficeLoad::describe(figures))
        std::printf("%s\n", qPrintable(line));

    const bool atGoal = seconds >= 300 && seats >= (onServer ? 20 : 5);
    std::printf("goals (%s on %s, this run %d seats for %d s%s):\n",
                onServer ? "20 seats for 5 minutes" : "5 seats for 5 minutes", onServer ? "a server" : "a file", seats,
                seconds, atGoal ? "" : ", shorter or smaller than the goal's");
    const SeatLedger::Findings &ledger = figures.ledger;
    std::printf("  lost or doubled changes          %6d (limit 0) %s\n", ledger.lost + ledger.doubled,
                BenchTools::verdict(ledger.lost + ledger.doubled == 0));
    std::printf("  every other fault of the ledger  %6d (limit 0) %s\n",
                ledger.presentThoughFailed + ledger.overwrittenSilently + ledger.outOfStep,
                BenchTools::verdict(ledger.presentThoughFailed + ledger.overwrittenSilently + ledger.outOfStep == 0));
    std::printf("  internal errors                  %6d (limit 0) %s\n", figures.count(SeatOutcome::InternalError),
                BenchTools::verdict(figures.count(SeatOutcome::InternalError) == 0));
    const double saveLimit = onServer ? 200 : 500;
    const double saveP95 = figures.of(SeatAction::Save).p95Ms;
    std::printf("  p95 of a save                  %8.1f ms (limit %.0f ms) %s\n", saveP95, saveLimit,
                BenchTools::verdict(saveP95 <= saveLimit));
    std::printf("  throughput                     %8.1f actions per second\n", figures.actionsPerSecond());
    return BenchTools::exitCode();
}
