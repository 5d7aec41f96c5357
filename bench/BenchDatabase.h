#pragma once

#include "data/DatabaseSettings.h"

#include <QHash>
#include <QString>

#include <memory>

class LatencyProxy;

// Where a benchmark keeps its records. By default the database file it generated; with
// --postgresql on the command line, a scratch database on the PostgreSQL server that the libpq
// environment names (run the benchmark under `pg_virtualenv -t`, or with PGHOST and friends set),
// filled by moving the generated file there as employee-migrate does, and dropped afterwards.
// With --latency-ms N as well, the program's connections reach the server through a relay on the
// loopback that adds N ms to every round trip (N/2 each way), as across an office network.
class BenchDatabase
{
public:
    // Whether --postgresql was given; removes it from the arguments, and --latency-ms N with it,
    // which sets the round trip every later BenchDatabase adds.
    static bool serverRequested(int &argc, char **argv);
    // The added round trip in milliseconds; 0 without --latency-ms.
    static double addedRoundTripMs();

    // On a server the users get the passwords `passwords` gives by number, else random ones.
    BenchDatabase(const QString &generatedFile, bool onServer, const QHash<QString, QString> &passwords = {});
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

    const DatabaseSettings &settings() const { return m_settings; }
    // The same database reached straight, without the relay.
    const DatabaseSettings &directSettings() const { return m_direct; }
    bool onServer() const { return m_settings.engine == DatabaseSettings::Engine::Postgresql; }
    // What a child process is given to reach the same database: the file, or the server database's
    // name, with the relay's address when there is one ("name@127.0.0.1:port"), so that the
    // child's round trips take as long as the parent's.
    QString argument() const { return argumentFor(m_settings); }
    QString directArgument() const { return argumentFor(m_direct); }
    static DatabaseSettings fromArgument(const QString &argument, bool onServer);
    // "a database file" or "PostgreSQL on <host>", for the figures' headings.
    QString engineName() const;

private:
    static QString argumentFor(const DatabaseSettings &settings);

    DatabaseSettings m_settings;
    DatabaseSettings m_direct;
    std::unique_ptr<LatencyProxy> m_proxy;
};
