/*
 * Puts a LatencyProxy between the program and the test server and measures what actions cost
 * through it. WireRelay swaps the settings' host and port for the relay's loopback address, so a
 * Database opened with settings() sends everything through the relay. costOf reads the database's
 * statement count and the relay's round-trip and connection counters before and after an action
 * and returns the differences. RoundTripBudgets::run uses costOf to write one line per action and
 * to collect the lines that are over budget.
 */
#include "WireRoundTrips.h"

#include "LatencyProxy.h"

#include "data/Database.h"

#include <chrono>

WireRelay::WireRelay(const DatabaseSettings &direct) : m_settings(direct)
{
    // Longer than any test program may run; the relay stops with this object long before.
    m_relay = std::make_unique<LatencyProxy>(LatencyProxy::libpqServer(direct.host.toStdString(), direct.port),
                                             std::chrono::microseconds(0), std::chrono::minutes(30));
    // This must run after the relay exists, because the relay's port is only known once it is
    // listening.
    m_settings.host = QStringLiteral("127.0.0.1");
    m_settings.port = m_relay->port();
}

WireRelay::~WireRelay() = default;

qint64 WireRelay::roundTrips() const
{
    return m_relay->roundTrips();
}

int WireRelay::connections() const
{
    return m_relay->connections();
}

WireCost WireRelay::costOf(const Database &db, const std::function<void()> &action) const
{
    const qint64 statements = db.statementsSent();
    const qint64 trips = roundTrips();
    const int opened = connections();
    // The round-trip and connection differences cover all traffic on the relay while the action
    // runs, not only db's; the statement count comes from db alone.
    action();
    return {db.statementsSent() - statements, roundTrips() - trips, connections() - opened};
}

WireRelay::ConnectionSetUp WireRelay::setUpOfAConnection(const QString &role, const QString &password) const
{
    ConnectionSetUp setUp;
    Database probe(QStringLiteral("wire-relay-set-up"));
    probe.setEngine(m_settings.makeEngine());
    const qint64 before = roundTrips();
    // The callback does nothing, so the difference counts only the set-up of the connection.
    probe.open([](Database &) {});
    setUp.door = roundTrips() - before;
    // Signing in leaves the door's connection, whose goodbye nobody waits for, and opens one as the role.
    const qint64 signingIn = roundTrips();
    probe.signIn(role, password);
    setUp.signedIn = roundTrips() - signingIn;
    probe.close();
    return setUp;
}

WireCost RoundTripBudgets::run(const QString &name, int budget, const std::function<void()> &action, Held held)
{
    const WireCost cost = m_relay.costOf(m_db, action);
    const QString line
        = QStringLiteral("%1: %2 statements, %3 round trips on the wire over %4 new connections, budget %5%6")
              .arg(name)
              .arg(cost.statements)
              .arg(cost.roundTrips)
              .arg(cost.connections)
              .arg(budget)
              .arg(held == Held::Statements ? QStringLiteral(" statements") : QString());
    m_lines.append(line);
    // Statements are always held to the budget, and round trips only under OnTheWire. With a
    // budget of 3, 2 statements and 5 round trips, the line counts as over only under OnTheWire.
    const bool over = cost.statements > budget || (held == Held::OnTheWire && cost.roundTrips > budget);
    if (over)
        m_exceeded.append(line);
    return cost;
}
