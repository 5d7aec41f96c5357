// Times filling the employee list with every employee at work the user may see (one in five of the
// generated employees has left: the list's 在职 filter leaves them out), beside the raw query and
// fetch of the same rows, for 10,000, 100,000 and 1,000,000 employees, each size measured in a
// process of its own; then weighs the whole program logged in with 100,000 employees listed.
// With --postgresql, the list of 100,000 on a scratch database of the server the libpq
// environment names, beside the same raw query there (limit 3x); with --latency-ms N as well,
// through a relay that adds N ms to every round trip and counts the list's round trips on the wire.
//
//   bench-person-list [runs] [--postgresql [--latency-ms N]]

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DataGenerator.h"
#include "ProgramDriver.h"
#include "RawReads.h"

#include "LatencyProxy.h"

#include "accounts/Session.h"
#include "app/EmployeeApplication.h"
#include "app/ProgramStart.h"
#include "data/DMUnt.h"
#include "data/DatabaseLocation.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double kFillLimit = 1.5;
constexpr double kServerFillLimit = 3;
constexpr double kMemoryLimitMb = 150;
constexpr int kWeighedEmployees = 100000;

const DataGenerator::Shape &shape()
{
    static const DataGenerator::Shape shape;
    return shape;
}

// Child: the list page of one generated database. Prints "rows raw-ms fill-ms statements
// round-trips" (-1 without a relay).
int measureFill(DatabaseSettings database, int runs)
{
    // In this process, so that it counts the list's round trips and nothing else.
    const std::unique_ptr<LatencyProxy> relay = BenchDatabase::relayFor(database);
    TDataModuleSMS data;
    data.setDatabase(database);
    data.reconnect();
    Session session(data.AC_SMS);
    session.begin({shape().userNumber, 1});

    EmployeeListPage page(session);
    page.resize(815, 640);
    page.show();
    QApplication::processEvents();

    // The statement the list runs for every granted department, as it ran.
    ExecutedStatement statement;
    const int watch = data.AC_SMS.addObserver([&](const ExecutedStatement &ran) { statement = ran; });
    // Across a network each statement is at least one round trip.
    const qint64 before = data.AC_SMS.statementsSent();
    const qint64 tripsBefore = relay ? relay->roundTrips() : 0;
    page.FillPersonList(0);
    const qint64 statements = data.AC_SMS.statementsSent() - before;
    const qint64 roundTrips = relay ? relay->roundTrips() - tripsBefore : -1;
    data.AC_SMS.removeObserver(watch);

    int rawRows = 0;
    const double rawMs
        = BenchTools::bestMilliseconds(runs, [&] { rawRows = readEveryColumn(data.AC_SMS.handle(), statement); });

    int listed = 0;
    const double fillMs = BenchTools::bestMilliseconds(runs, [&] {
        listed = page.FillPersonList(0);
        // Layout and painting the fill leaves behind.
        QApplication::processEvents();
    });
    if (listed != rawRows || page.personList()->model()->rowCount() != rawRows) {
        std::fprintf(stderr, "the list holds %d rows, the query reads %d\n", listed, rawRows);
        return 1;
    }
    std::printf("%d %.3f %.3f %lld %lld\n", rawRows, rawMs, fillMs, statements, roundTrips);
    return 0;
}

// Child: the whole program, logged in through its login window, its list drawn. Prints
// "rows peak-megabytes".
int weighWholeProgram(QApplication &app, const QString &path)
{
    ProgramDriver::answerMessagesOnStandardError();
    const std::unique_ptr<EmployeeApplication> program
        = startProgram(app, DatabaseLocation::choose(path, QString(), DatabaseLocation::Folders()));
    if (ProgramDriver::logInUntilListDrawn(*program, DatabaseSettings::sqliteFile(path), shape().userNumber,
                                           shape().userPassword)
        < 0)
        return 1;
    std::printf("%d %.1f\n", ProgramDriver::listedRows(*program), BenchTools::peakKb() / 1024.0);
    return 0;
}

QString generate(const QTemporaryDir &dir, int employees)
{
    DataGenerator::Shape wanted = shape();
    wanted.employees = employees;
    const QString path = dir.filePath(QStringLiteral("Employee-%1.mdb").arg(employees));
    QElapsedTimer generation;
    generation.start();
    DataGenerator().createDatabase(path, wanted);
    std::printf("generated %d employees in %d departments in %.1f s\n", employees, wanted.departments,
                generation.elapsed() / 1000.0);
    std::fflush(stdout);
    return path;
}

int compare(int runs, bool onServer)
{
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    struct Figures
    {
        int employees;
        QStringList measured;
    };
    QList<Figures> sizes;
    QString weighed;
    const QList<int> employeeCounts
        = onServer ? QList<int>{kWeighedEmployees} : QList<int>{10000, kWeighedEmployees, 1000000};
    for (int employees : employeeCounts) {
        const QString path = generate(dir, employees);
        const BenchDatabase records(path, onServer);
        QString output;
        // The child reaches the server through a relay of its own, which counts its round trips.
        QStringList fill{QStringLiteral("--fill"), records.directArgument(), QString::number(runs)};
        if (onServer)
            fill << QStringLiteral("--postgresql") << BenchDatabase::relayArguments();
        if (!BenchTools::runProgram(self, fill, &output))
            return 1;
        sizes.append({employees, output.split(QLatin1Char(' '))});
        if (!onServer && employees == kWeighedEmployees
            && !BenchTools::runProgram(self, {QStringLiteral("--whole-program"), path}, &weighed))
            return 1;
        QFile::remove(path);
    }

    const double limit = onServer ? kServerFillLimit : kFillLimit;
    std::printf("\nThe employee list of every granted employee (%d departments) on %s, each size in a process of its "
                "own, best of %d runs\n",
                shape().departments, onServer ? "PostgreSQL" : "a database file", runs);
    std::printf("%10s %22s %12s %22s %20s %20s %11s %12s\n", "employees", "raw query and fetch", "list fill",
                "fill / raw (limit)", "fill per employee", "raw per employee", "statements", "round trips");
    for (const Figures &size : sizes) {
        const int rows = size.measured.at(0).toInt();
        const double raw = size.measured.at(1).toDouble();
        const double fill = size.measured.at(2).toDouble();
        // Round trips on the wire only through a relay.
        const qint64 measuredTrips = size.measured.value(4).toLongLong();
        const QString roundTrips = measuredTrips >= 0 ? QString::number(measuredTrips) : QStringLiteral("-");
        std::printf("%10d %19.1f ms %9.1f ms %15.2f (%.1f) %-8s %17.2f us %17.2f us %11s %12s\n", rows, raw, fill,
                    fill / raw, limit, BenchTools::verdict(fill / raw <= limit), fill * 1000 / rows, raw * 1000 / rows,
                    qPrintable(size.measured.value(3).trimmed()), qPrintable(roundTrips));
    }
    if (onServer)
        return BenchTools::exitCode();
    const QStringList whole = weighed.split(QLatin1Char(' '));
    std::printf("\nWhole program logged in, %d employees listed: peak resident memory %.1f MB (limit %.0f MB) %s\n",
                whole.at(0).toInt(), whole.at(1).toDouble(), kMemoryLimitMb,
                BenchTools::verdict(whole.at(1).toDouble() <= kMemoryLimitMb));
    return BenchTools::exitCode();
}

int argument(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QByteArray(argv[index]).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--whole-program") {
        GuardedApplication app(argc, argv);
        return weighWholeProgram(app, QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    if (mode == "--fill")
        return measureFill(BenchDatabase::fromArgument(QString::fromLocal8Bit(argv[2]), onServer),
                           argument(argc, argv, 3, 3));
    return compare(std::max(1, argument(argc, argv, 1, 3)), onServer);
}
