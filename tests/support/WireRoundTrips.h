#pragma once

#include "data/DatabaseSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Database;
class LatencyProxy;

// What an action cost: the statements the program sent and the round trips they took on the wire,
// with the connections it opened. A statement with values may take more than one round trip, and
// opening a connection takes several before its first statement.
struct WireCost
{
    qint64 statements = 0;
    qint64 roundTrips = 0;
    int connections = 0;
};

// The program's connections to the server of the tests through a relay on the loopback that passes
// the bytes on at once and counts the round trips on the wire. The relay reaches the server at the
// address of the libpq environment (a socket folder, as some set PGHOST, is taken as 127.0.0.1 on
// the same port); it ends with this object.
class WireRelay
{
public:
    // `direct` names a database of the server of the tests.
    explicit WireRelay(const DatabaseSettings &direct);
    ~WireRelay();
    WireRelay(const WireRelay &) = delete;
    WireRelay &operator=(const WireRelay &) = delete;

    // The database of `direct`, reached through the relay.
    const DatabaseSettings &settings() const { return m_settings; }
    qint64 roundTrips() const;
    int connections() const;

    // Runs `action` and returns what it cost on `db`, whose connection goes through this relay.
    WireCost costOf(const Database &db, const std::function<void()> &action) const;
    // The round trips of opening a connection of the program through the relay before its first
    // statement: as the door, and as `role` with `password` signed in.
    struct ConnectionSetUp
    {
        qint64 door = 0;
        qint64 signedIn = 0;
    };
    ConnectionSetUp setUpOfAConnection(const QString &role, const QString &password) const;

private:
    DatabaseSettings m_settings;
    std::unique_ptr<LatencyProxy> m_relay;
};

// Actions held to their budgets: each one's statements and round trips on the wire are noted, and
// those over their budget gathered, so that one run shows every figure before it fails.
class RoundTripBudgets
{
public:
    RoundTripBudgets(const Database &db, const WireRelay &relay) : m_db(db), m_relay(relay) { }

    enum class Held
    {
        OnTheWire, // the round trips and the statements
        Statements // the statements only: what it costs on the wire is only reported
    };
    // Runs `action` and notes its cost under `name` beside `budget`.
    WireCost run(const QString &name, int budget, const std::function<void()> &action, Held held = Held::OnTheWire);
    // Notes a line of its own among the figures, such as how a cost divides.
    void note(const QString &line) { m_lines.append(line); }

    // One line per action, for the test's output.
    QString report() const { return m_lines.join(u'\n'); }
    // The lines of the actions over their budgets; empty when every action kept within it.
    QString exceeded() const { return m_exceeded.join(u'\n'); }

private:
    const Database &m_db;
    const WireRelay &m_relay;
    QStringList m_lines;
    QStringList m_exceeded;
};
