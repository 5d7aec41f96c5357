#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on the loopback between the program and a database server. It holds every chunk
// of bytes for a set time before passing it on, each way, so that a benchmark meets the server
// as a seat across an office network would: with a round trip of twice that delay. With no delay
// it only passes the bytes on, for a test that wants to know what an action costs on the wire.
// It listens on 127.0.0.1 only, forwards only to a loopback address, and stops by itself when
// its lifetime is over.
//
// Either way it counts round trips: a client's send (however many chunks it takes) that the
// server answers. A client that waits for each answer before it sends again, as libpq does,
// pays one round trip of the network for each, whatever the statements are; a last send the
// server never answers (libpq's goodbye when it closes) is not waited for and does not count.
class LatencyProxy
{
public:
    struct Address
    {
        std::string host;
        std::uint16_t port = 0;
    };
    // Where a server listens on TCP: at `host` and `port` where a connection's settings give them,
    // else where the libpq environment names it: PGHOSTADDR or PGHOST (the first of a list) and
    // PGPORT (5432 when unset). A socket folder, or no host at all, is the same server on 127.0.0.1.
    static Address libpqServer(const std::string &host = {}, int port = 0);

    // Refuses (std::runtime_error) a target that is not a loopback address. A delay of zero
    // relays at once.
    LatencyProxy(const std::string &targetHost, std::uint16_t targetPort, std::chrono::microseconds oneWayDelay,
                 std::chrono::seconds lifetime);
    LatencyProxy(const Address &target, std::chrono::microseconds oneWayDelay, std::chrono::seconds lifetime)
        : LatencyProxy(target.host, target.port, oneWayDelay, lifetime)
    {
    }
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy &) = delete;
    LatencyProxy &operator=(const LatencyProxy &) = delete;

    std::uint16_t port() const { return m_port; }
    // Connections relayed so far.
    int connections() const { return m_connections.load(); }
    // Round trips so far, over every connection relayed. Once a client has its answer, the round
    // trip it waited for is already counted.
    std::int64_t roundTrips() const { return m_roundTrips.load(std::memory_order_acquire); }

private:
    struct Link;
    void acceptLoop();
    void relay(int clientSocket);
    // One direction of a link until its reading side closes or the relay stops. `heard` runs
    // after every read, before the bytes go on.
    void pass(const std::shared_ptr<Link> &link, int from, int to, void (*heard)(LatencyProxy &, Link &));
    bool stopping() const;

    std::uint32_t m_targetAddress = 0; // network order
    std::uint16_t m_targetPort = 0;
    std::chrono::microseconds m_delay;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listenSocket = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<std::int64_t> m_roundTrips{0};
    std::mutex m_linksMutex;
    std::vector<std::shared_ptr<Link>> m_links;
    std::thread m_acceptThread;
};
