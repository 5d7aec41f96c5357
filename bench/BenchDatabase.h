#pragma once

#include "data/DatabaseSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class LatencyProxy;

// Where a benchmark keeps its records. By default the database file it generated; with
// --postgresql on the command line, a scratch database on the PostgreSQL server that the libpq
// environment names (run the benchmark under `pg_virtualenv -t`, or with PGHOST and friends set),
// filled by moving the generated file there as employee-migrate does, and dropped afterwards.
// With --latency-ms N as well, the program's connections reach the server through a relay on the
// loopback that adds N ms to every round trip (N/2 each way), as across an office network, and
// counts the round trips on the wire; --latency-ms 0 relays at once and only counts.
class BenchDatabase
{
public:
    // Whether --postgresql was given; removes it from the arguments, and --latency-ms N with it,
    // which sets the round trip every later BenchDatabase adds.
    static bool serverRequested(int &argc, char **argv);
    // The added round trip in milliseconds; 0 without --latency-ms.
    static double addedRoundTripMs();
    // Whether --latency-ms was given: connections to the server then go through a relay.
    static bool relayRequested();
    // What a child process is given so that it reaches the server through a relay of its own.
    static QStringList relayArguments();
    // In this process: a relay to the server `settings` names (the libpq environment's when it
    // names no host), adding the round trip --latency-ms asked for, and `settings` pointed at it;
    // none, and `settings` as they were, without --latency-ms or for a file.
    static std::unique_ptr<LatencyProxy> relayFor(DatabaseSettings &settings);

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
    // Round trips on the wire through this database's relay so far; -1 when there is none.
    qint64 roundTrips() const;
    // "N statements", and through a relay (roundTrips not negative) "N statements, M round trips
    // on the wire": a statement with values may cost more than one.
    static QString cost(qint64 statements, qint64 roundTrips);
    // What `action` costs on `db`, which reaches this database: run once more and counted so.
    QString costOf(const Database &db, const std::function<void()> &action) const;

private:
    static QString argumentFor(const DatabaseSettings &settings);

    DatabaseSettings m_settings;
    DatabaseSettings m_direct;
    std::unique_ptr<LatencyProxy> m_proxy;
};
