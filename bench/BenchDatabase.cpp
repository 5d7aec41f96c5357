#include "BenchDatabase.h"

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

bool BenchDatabase::serverRequested(int &argc, char **argv)
{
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
    settings.name = argument;
    return settings;
}

BenchDatabase::BenchDatabase(const QString &generatedFile, bool onServer)
{
    if (!onServer) {
        m_settings = DatabaseSettings::sqliteFile(generatedFile);
        return;
    }
    m_settings = fromArgument(
        QStringLiteral("employee_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_serial), true);
    onMaintenance(QStringLiteral("create database %1").arg(m_settings.name));
    QElapsedTimer moving;
    moving.start();
    int rows = 0;
    for (const MigratedTable &table : DatabaseMigration::fileToServer(generatedFile, m_settings))
        rows += table.rows;
    std::printf("moved %d rows to the PostgreSQL database %s in %.1f s (employee-migrate)\n", rows,
                qPrintable(m_settings.name), moving.elapsed() / 1000.0);
    std::fflush(stdout);
}

BenchDatabase::~BenchDatabase()
{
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
