#include "BenchDatabase.h"

#include "LatencyProxy.h"

#include "setup/DatabaseMigration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstring>

namespace {

int g_serial = 0;
double g_roundTripMs = 0;

// Takes `--name value` out of the arguments; the value, or an empty text when it is not there.
QString takeOption(int &argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            const QString value = QString::fromLocal8Bit(argv[i + 1]);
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

bool BenchDatabase::serverRequested(int &argc, char **argv)
{
    const QString latency = takeOption(argc, argv, "--latency-ms");
    if (!latency.isEmpty())
        g_roundTripMs = latency.toDouble();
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
    m_direct = m_settings;
    if (g_roundTripMs <= 0)
        return;
    // The filling went straight to the server; what is measured goes through the relay. The
    // server must listen on TCP (pg_virtualenv's does, on localhost).
    const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    const int port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    m_proxy = std::make_unique<LatencyProxy>(
        host.startsWith(QLatin1Char('/')) ? std::string("127.0.0.1") : host.toStdString(), std::uint16_t(port),
        std::chrono::microseconds(qint64(g_roundTripMs * 500)), std::chrono::hours(2));
    m_settings.host = QStringLiteral("127.0.0.1");
    m_settings.port = m_proxy->port();
    std::printf("connections go through a relay adding %.1f ms to every round trip\n", g_roundTripMs);
}

BenchDatabase::~BenchDatabase()
{
    m_proxy.reset();
    if (onServer())
        onMaintenance(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.name));
}

QString BenchDatabase::engineName() const
{
    if (!onServer())
        return QStringLiteral("a database file");
    const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    return QStringLiteral("PostgreSQL on %1").arg(host);
}
