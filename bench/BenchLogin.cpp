// Times the program's start to its login window beside an empty Qt Widgets program, each start a
// process of its own; then the login to the main window with 1,006 departments and 100,000
// employees listed, beside the raw reads of the same rows (the statements the login ran, run
// again on a plain connection, every column of every row fetched).
//
// With --postgresql the login goes to a scratch database on the server the libpq environment names
// (the start to the login window is the file's); with --latency-ms N as well, through a relay that
// adds N ms to every round trip, held to 1.5 times the same login straight to the server plus
// 15 round trips of N ms. The relay counts the login's round trips on the wire (N may be 0).
//
//   bench-login [runs] [--postgresql [--latency-ms N]]

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DataGenerator.h"
#include "ProgramDriver.h"
#include "RawReads.h"

#include "LatencyProxy.h"

#include "app/EmployeeApplication.h"
#include "accounts/LoginThrottle.h"
#include "app/ProgramStart.h"
#include "data/DMUnt.h"
#include "data/DatabaseLocation.h"
#include "gui/accounts/LoginUnt.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Against an empty window that shows one Chinese label: the CJK font alone costs more than half
// an empty Qt program's start, and the login cannot do without it.
constexpr double kStartLimit = 1.2;
constexpr double kLoginLimit = 2;
// Across a link: the same login straight to the server, plus the round trips it may take.
constexpr double kServerLoginLimit = 1.5;
constexpr int kLoginRoundTrips = 15;
constexpr int kDepartments = 1006;
constexpr int kEmployees = 100000;
constexpr int kStarts = 25;

// The place main() chooses when --database names the file.
DatabasePlace databaseOption(const QString &path)
{
    return DatabaseLocation::choose(path, QString(), DatabaseLocation::Folders());
}

// Child: what main() does, until the login window has been drawn.
int startToLoginWindow(QApplication &app, const QString &path)
{
    const std::unique_ptr<EmployeeApplication> program = startProgram(app, databaseOption(path));
    BenchTools::FirstPaint drawn(&program->loginFrm(), BenchTools::sayDrawnAndQuit);
    return app.exec();
}

// The statements as they ran, run again on a connection of their own; every column of every row
// fetched. Returns the milliseconds, the opening of the connection included.
double rawReads(const QString &path, const QList<ExecutedStatement> &reads)
{
    const QString name = QStringLiteral("raw-reads");
    double milliseconds = 0;
    {
        QElapsedTimer timer;
        timer.start();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        for (const ExecutedStatement &read : reads)
            readEveryColumn(db, read);
        db.close();
        milliseconds = timer.nsecsElapsed() / 1e6;
    }
    QSqlDatabase::removeDatabase(name);
    return milliseconds;
}

// Child: the whole program, logged in through its login window until its list is drawn; then, on a
// file, the raw reads of what the login read. Prints "login-ms raw-ms rows reads statements
// round-trips connections"; on a server (`server` a BenchDatabase argument) raw-ms is 0, and
// without a relay round-trips is -1 and connections 0.
int logIn(QApplication &app, const QString &path, int runs, const QString &server)
{
    ProgramDriver::answerMessagesOnStandardError();
    const std::unique_ptr<EmployeeApplication> program = startProgram(app, databaseOption(path));
    DatabaseSettings database
        = server.isEmpty() ? DatabaseSettings::sqliteFile(path) : BenchDatabase::fromArgument(server, true);
    // In this process, so that it counts this login's round trips and nothing else.
    const std::unique_ptr<LatencyProxy> relay = BenchDatabase::relayFor(database);
    Database &connection = program->dataModule().AC_SMS;
    QList<ExecutedStatement> ran;
    const int watch = connection.addObserver([&](const ExecutedStatement &statement) { ran.append(statement); });
    DataGenerator::Shape shape;
    const qint64 before = connection.statementsSent();
    const double loginMs = ProgramDriver::logInUntilListDrawn(*program, database, shape.userNumber, shape.userPassword);
    const qint64 statements = connection.statementsSent() - before;
    const qint64 roundTrips = relay ? relay->roundTrips() : -1;
    const int connections = relay ? relay->connections() : 0;
    connection.removeObserver(watch);
    if (loginMs < 0)
        return 1;

    QList<ExecutedStatement> reads;
    for (const ExecutedStatement &statement : ran) {
        if (statement.sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
            reads.append(statement);
    }
    const double rawMs = server.isEmpty() ? BenchTools::bestMilliseconds(runs, [&] { rawReads(path, reads); }) : 0;
    std::printf("%.3f %.3f %d %d %lld %lld %d\n", loginMs, rawMs, ProgramDriver::listedRows(*program),
                int(reads.size()), statements, roundTrips, connections);
    return 0;
}

struct Login
{
    double loginMs = std::numeric_limits<double>::max();
    double rawMs = std::numeric_limits<double>::max();
    QString rows;
    QString reads;
    QString statements;
    qint64 roundTrips = -1;
    QString connections;
    // "N statements", and through the relay the round trips on the wire and the connections.
    QString cost() const
    {
        QString text = BenchDatabase::cost(statements.toLongLong(), roundTrips);
        if (roundTrips >= 0)
            text += QStringLiteral(" over %1 connections").arg(connections);
        return text;
    }
};

// The best of `runs` logins, each a process of its own, through a relay of its own when `relayed`;
// false when one failed.
bool bestLogin(const QString &path, int runs, const QString &server, Login &best, bool relayed = false)
{
    for (int run = 0; run < runs; ++run) {
        QString output;
        QStringList arguments{QStringLiteral("--log-in"), path, QString::number(runs)};
        if (!server.isEmpty())
            arguments.append(server);
        if (relayed)
            arguments.append(BenchDatabase::relayArguments());
        if (!BenchTools::runProgram(QCoreApplication::applicationFilePath(), arguments, &output))
            return false;
        const QStringList last = output.split(QLatin1Char(' '));
        best.loginMs = std::min(best.loginMs, last.at(0).toDouble());
        best.rawMs = std::min(best.rawMs, last.at(1).toDouble());
        best.rows = last.at(2);
        best.reads = last.at(3);
        best.statements = last.at(4);
        // Every login takes the same round trips; the largest is shown should one differ.
        best.roundTrips = std::max(best.roundTrips, last.at(5).toLongLong());
        best.connections = last.at(6);
    }
    return true;
}

struct Starts
{
    double best;
    double median;
};

Starts summary(QList<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds.first(), milliseconds.at(milliseconds.size() / 2)};
}

// The records every login reads: 1,006 departments, 100,000 employees. Returns the seconds taken.
double generate(const QString &path)
{
    DataGenerator::Shape shape;
    shape.departments = kDepartments - 1; // below the root
    shape.employees = kEmployees;
    QElapsedTimer generation;
    generation.start();
    DataGenerator().createDatabase(path, shape);
    return generation.elapsed() / 1000.0;
}

int compare(int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    // Made first: a program started on a missing database would ask for a new one.
    const double generatedSeconds = generate(path);

    const QString self = QCoreApplication::applicationFilePath();
    const QString empty = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-empty-window");
    // Alternated, so that whatever else the machine does falls on all alike; a start is short and
    // easily disturbed, so the median is shown beside the best.
    QList<double> emptyMs;
    QList<double> labelMs;
    QList<double> startMs;
    for (int run = 0; run < kStarts; ++run) {
        emptyMs.append(BenchTools::millisecondsToFirstLine(empty, {}));
        labelMs.append(BenchTools::millisecondsToFirstLine(empty, {QStringLiteral("--chinese-label")}));
        startMs.append(BenchTools::millisecondsToFirstLine(self, {QStringLiteral("--login-window"), path}));
        if (emptyMs.last() < 0 || labelMs.last() < 0 || startMs.last() < 0)
            return 1;
    }
    const Starts emptyStart = summary(emptyMs);
    const Starts labelStart = summary(labelMs);
    const Starts programStart = summary(startMs);
    std::printf("From start to the first window drawn, each start a process of its own, %d starts of each\n", kStarts);
    std::printf("                                         %10s %10s\n", "best", "median");
    std::printf("  empty Qt Widgets program               %7.1f ms %7.1f ms\n", emptyStart.best, emptyStart.median);
    std::printf("  the same with one Chinese label        %7.1f ms %7.1f ms\n", labelStart.best, labelStart.median);
    std::printf("  program to login window                %7.1f ms %7.1f ms\n", programStart.best, programStart.median);
    std::printf("  program / the one with a Chinese label %10.2f %10.2f   (limit %.1f on the median) %s\n",
                programStart.best / labelStart.best, programStart.median / labelStart.median, kStartLimit,
                BenchTools::verdict(programStart.median / labelStart.median <= kStartLimit));
    std::printf("  program / empty program                %10.2f %10.2f   (for reference)\n",
                programStart.best / emptyStart.best, programStart.median / emptyStart.median);
    std::fflush(stdout);

    std::printf("\ngenerated %d employees in %d departments in %.1f s\n", kEmployees, kDepartments, generatedSeconds);

    Login login;
    if (!bestLogin(path, runs, {}, login))
        return 1;
    std::printf("Login to the main window with its list drawn (%s employees listed), each login a process of its own, "
                "best of %d runs\n",
                qPrintable(login.rows), runs);
    std::printf("  raw reads of the same rows (%s statements) %8.1f ms\n", qPrintable(login.reads), login.rawMs);
    std::printf("  login to the main window               %8.1f ms   %.2f x the raw reads (limit %.0f) %s   "
                "(%s statements)\n",
                login.loginMs, login.loginMs / login.rawMs, kLoginLimit,
                BenchTools::verdict(login.loginMs / login.rawMs <= kLoginLimit), qPrintable(login.cost()));
    return BenchTools::exitCode();
}

// The login on a server: straight to it, and through the relay when there is one.
int compareOnServer(int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    generate(path);
    const DataGenerator::Shape shape;
    // The user logs in with the password it had on the file.
    const BenchDatabase records(path, true, {{LoginThrottle::key(shape.userNumber), shape.userPassword}});

    Login direct;
    if (!bestLogin(path, runs, records.directArgument(), direct))
        return 1;
    std::printf("Login to the main window with its list drawn (%s employees listed) on %s, each login a process of "
                "its own, best of %d runs\n",
                qPrintable(direct.rows), qPrintable(records.engineName()), runs);
    std::printf("  straight to the server                 %8.1f ms   (%s, budget %d)\n", direct.loginMs,
                qPrintable(direct.cost()), kLoginRoundTrips);
    if (!BenchDatabase::relayRequested())
        return BenchTools::exitCode();
    const double roundTripMs = BenchDatabase::addedRoundTripMs();
    Login relayed;
    if (!bestLogin(path, runs, records.directArgument(), relayed, true))
        return 1;
    const double allowedMs = kServerLoginLimit * (direct.loginMs + kLoginRoundTrips * roundTripMs);
    std::printf("  through the relay, %4.1f ms a round trip %8.1f ms   (%s)\n", roundTripMs, relayed.loginMs,
                qPrintable(relayed.cost()));
    std::printf("  limit %.1f x (straight + %d x %.1f ms)   %8.1f ms   %.2f of it %s\n", kServerLoginLimit,
                kLoginRoundTrips, roundTripMs, allowedMs, relayed.loginMs / allowedMs,
                BenchTools::verdict(relayed.loginMs <= allowedMs));
    return BenchTools::exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    GuardedApplication app(argc, argv);
    if (mode == "--login-window")
        return startToLoginWindow(app, QString::fromLocal8Bit(argv[2]));
    if (mode == "--log-in")
        return logIn(app, QString::fromLocal8Bit(argv[2]), std::max(1, QByteArray(argv[3]).toInt()),
                     argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    return onServer ? compareOnServer(runs) : compare(runs);
}
