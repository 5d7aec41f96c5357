/*
 * Picks where a benchmark's records live and how its connections reach them. serverRequested()
 * must run first, because it strips the options from the arguments and sets the file-level flags
 * that relayFor() and every later BenchDatabase read. On a server, the constructor creates a
 * uniquely named database through the maintenance connection, migrates the generated file into it
 * directly, and then keeps m_direct as the straight settings while m_settings are repointed at a
 * LatencyProxy when one is wanted. costOf() brackets one call with the statement counter of
 * Database and the relay's round-trip counter. The destructor drops the database after the relay
 * is gone.
 */
#include "BenchDatabase.h"

#include "LatencyProxy.h"

#include "data/Database.h"

#include "setup/DatabaseMigration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Numbers the server databases made in one process; together with the process id it keeps their
// names apart.
int g_serial = 0;
double g_roundTripMs = 0;
bool g_relay = false;

// Takes `--name value` out of the arguments; the value, or an empty text when it is not there.
QString takeOption(int &argc, char **argv, const char *name)
{
    // i + 1 < argc, so a name given last with no value after it is not taken.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            const QString value = QString::fromLocal8Bit(argv[i + 1]);
            // Shifts the rest of the arguments left by two; for example, [prog, --latency-ms, 5,
            // 100] becomes [prog, 100], and argc goes from 4 to 2.
            for (int j = i; j + 2 < argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            return value;
        }
    }
    return {};
}

// Statements on the server's maintenance database, where databases are made and dropped.
void onMaintenance(const QString &sql)
{
    const QString connection = QStringLiteral("bench-maintenance");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        // Connects to the postgres database, because a database cannot be dropped while it is
        // itself the one connected to.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            qFatal("cannot reach the PostgreSQL server (is the libpq environment set, e.g. by pg_virtualenv -t?): %s",
                   qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

double BenchDatabase::addedRoundTripMs()
{
    return g_roundTripMs;
}

bool BenchDatabase::relayRequested()
{
    return g_relay;
}

QStringList BenchDatabase::relayArguments()
{
    if (!g_relay)
        return {};
    return {QStringLiteral("--latency-ms"), QString::number(g_roundTripMs)};
}

std::unique_ptr<LatencyProxy> BenchDatabase::relayFor(DatabaseSettings &settings)
{
    if (!g_relay || settings.engine != DatabaseSettings::Engine::Postgresql)
        return nullptr;
    // The server must listen on TCP (pg_virtualenv's does, on localhost).
    auto relay
        = std::make_unique<LatencyProxy>(LatencyProxy::libpqServer(settings.host.toStdString(), settings.port),
                                         std::chrono::microseconds(qint64(g_roundTripMs * 500)), std::chrono::hours(2));
    // From here on, settings reach the relay on the loopback instead of the server.
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = relay->port();
    return relay;
}

bool BenchDatabase::serverRequested(int &argc, char **argv)
{
    const QString latency = takeOption(argc, argv, "--latency-ms");
    if (!latency.isEmpty()) {
        g_relay = true;
        // A negative value is clamped to 0, and text that is not a number also reads as 0. Either
        // way the relay is still used, but only counts round trips.
        g_roundTripMs = std::max(0.0, latency.toDouble());
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--postgresql") == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

DatabaseSettings BenchDatabase::fromArgument(const QString &argument, bool onServer)
{
    if (!onServer)
        return DatabaseSettings::sqliteFile(argument);
    DatabaseSettings settings;
    settings.engine = DatabaseSettings::Engine::Postgresql;
    settings.name = argument.section(QLatin1Char('@'), 0, 0);
    const QString address = argument.section(QLatin1Char('@'), 1);
    if (!address.isEmpty()) {
        settings.host = address.section(QLatin1Char(':'), 0, 0);
        settings.port = address.section(QLatin1Char(':'), 1).toInt();
    }
    return settings;
}

QString BenchDatabase::argumentFor(const DatabaseSettings &settings)
{
    if (settings.engine != DatabaseSettings::Engine::Postgresql)
        return settings.path;
    if (settings.host.isEmpty())
        return settings.name;
    return QStringLiteral("%1@%2:%3").arg(settings.name, settings.host).arg(settings.port);
}

BenchDatabase::BenchDatabase(const QString &generatedFile, bool onServer, const QHash<QString, QString> &passwords)
{
    if (!onServer) {
        m_settings = DatabaseSettings::sqliteFile(generatedFile);
        m_direct = m_settings;
        return;
    }
    // The name holds only letters, digits and underscores, so it can go unquoted into create and
    // drop database.
    m_settings = fromArgument(
        QStringLiteral("employee_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_serial), true);
    onMaintenance(QStringLiteral("create database %1").arg(m_settings.name));
    QElapsedTimer moving;
    moving.start();
    int rows = 0;
    for (const MigratedTable &table : DatabaseMigration::fileToServer(generatedFile, m_settings, passwords))
        rows += table.rows;
    std::printf("moved %d rows to the PostgreSQL database %s in %.1f s (employee-migrate)\n", rows,
                qPrintable(m_settings.name), moving.elapsed() / 1000.0);
    std::fflush(stdout);
    // Copied before relayFor() rewrites m_settings, so directSettings() still reach the server
    // straight.
    m_direct = m_settings;
    // The filling went straight to the server; what is measured goes through the relay.
    m_proxy = relayFor(m_settings);
    if (m_proxy)
        std::printf("connections go through a relay adding %.1f ms to every round trip and counting them\n",
                    g_roundTripMs);
}

BenchDatabase::~BenchDatabase()
{
    // The relay goes first; with (force), the drop then also ends any connection to the database
    // that is still open.
    m_proxy.reset();
    if (onServer())
        onMaintenance(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.name));
}

qint64 BenchDatabase::roundTrips() const
{
    return m_proxy ? m_proxy->roundTrips() : -1;
}

QString BenchDatabase::cost(qint64 statements, qint64 roundTrips)
{
    // For example, cost(3, 5) gives "3 statements, 5 round trips on the wire", and cost(1, -1)
    // gives "1 statement".
    QString text = statements == 1 ? QStringLiteral("1 statement") : QStringLiteral("%1 statements").arg(statements);
    if (roundTrips < 0)
        return text;
    text += roundTrips == 1 ? QStringLiteral(", 1 round trip") : QStringLiteral(", %1 round trips").arg(roundTrips);
    return text + QStringLiteral(" on the wire");
}

QString BenchDatabase::costOf(const Database &db, const std::function<void()> &action) const
{
    const qint64 statements = db.statementsSent();
    const qint64 trips = roundTrips();
    action();
    // Without a relay, trips is -1, and that is passed on, so only statements are reported.
    return cost(db.statementsSent() - statements, trips < 0 ? -1 : roundTrips() - trips);
}

QString BenchDatabase::engineName() const
{
    if (!onServer())
        return QStringLiteral("a database file");
    // PGHOST, or localhost when it is unset; used only for the heading, even when a relay is in
    // between.
    const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    return QStringLiteral("PostgreSQL on %1").arg(host);
}
