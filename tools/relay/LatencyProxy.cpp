#include "LatencyProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t loopbackAddress(const std::string &host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot resolve " + host);
    const std::uint32_t address = reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    // 127.0.0.0/8 only: the relay is for benchmarks and tests on this machine.
    if ((ntohl(address) >> 24) != 127)
        throw std::runtime_error(host + " is not a loopback address; the proxy relays to the loopback only");
    return address;
}

void noDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool sendAll(int to, const char *bytes, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        // A peer that has gone must end this direction, not the program: write() would raise
        // SIGPIPE, which ends the process without a word.
        const ssize_t wrote = send(to, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += std::size_t(wrote);
    }
    return true;
}

// The first of a comma-separated libpq list, or an empty text.
std::string firstOf(const char *list)
{
    const std::string text = list ? list : "";
    return text.substr(0, text.find(','));
}

} // namespace

// One direction of one connection: what was read, and when it may be written on.
struct Chunk
{
    Clock::time_point due;
    std::vector<char> bytes; // empty: the reading side closed
};

struct LatencyProxy::Link
{
    int client = -1;
    int server = -1;
    // The client has sent since the server last spoke: the server's next bytes answer it.
    std::atomic<bool> clientWaiting{false};
    std::vector<std::thread> threads;
    ~Link()
    {
        for (std::thread &thread : threads)
            thread.join();
        if (client >= 0)
            close(client);
        if (server >= 0)
            close(server);
    }
};

LatencyProxy::Address LatencyProxy::libpqServer(const std::string &host, int port)
{
    Address server;
    std::string named = host;
    if (named.empty() || named.front() == '/') {
        named = firstOf(std::getenv("PGHOSTADDR"));
        if (named.empty())
            named = firstOf(std::getenv("PGHOST"));
    }
    server.host = named.empty() || named.front() == '/' || named.front() == '@' ? std::string("127.0.0.1") : named;
    const std::string environmentPort = firstOf(std::getenv("PGPORT"));
    server.port = port > 0        ? std::uint16_t(port)
        : environmentPort.empty() ? std::uint16_t(5432)
                                  : std::uint16_t(std::stoi(environmentPort));
    return server;
}

LatencyProxy::LatencyProxy(const std::string &targetHost, std::uint16_t targetPort,
                           std::chrono::microseconds oneWayDelay, std::chrono::seconds lifetime)
    : m_targetAddress(loopbackAddress(targetHost)), m_targetPort(targetPort), m_delay(oneWayDelay),
      m_deadline(Clock::now() + lifetime)
{
    m_listenSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (m_listenSocket < 0 || bind(m_listenSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(m_listenSocket, 16) != 0)
        throw std::runtime_error(std::string("the relay cannot listen: ") + std::strerror(errno));
    socklen_t length = sizeof address;
    getsockname(m_listenSocket, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LatencyProxy::~LatencyProxy()
{
    m_stop = true;
    m_acceptThread.join();
    close(m_listenSocket);
    std::lock_guard lock(m_linksMutex);
    for (const std::shared_ptr<Link> &link : m_links) {
        // Wakes the readers; the writers see the end and stop.
        shutdown(link->client, SHUT_RDWR);
        shutdown(link->server, SHUT_RDWR);
    }
    m_links.clear();
}

bool LatencyProxy::stopping() const
{
    return m_stop || Clock::now() >= m_deadline;
}

void LatencyProxy::acceptLoop()
{
    while (!stopping()) {
        pollfd waiting{m_listenSocket, POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = accept(m_listenSocket, nullptr, nullptr);
        if (client >= 0)
            relay(client);
    }
}

void LatencyProxy::relay(int clientSocket)
{
    auto link = std::make_shared<Link>();
    link->client = clientSocket;
    link->server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = m_targetAddress;
    target.sin_port = htons(m_targetPort);
    if (link->server < 0 || connect(link->server, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0)
        return; // the link closes both sockets; the client sees the connection refused
    noDelay(link->client);
    noDelay(link->server);
    ++m_connections;

    // Counted where the answer passes, so that a round trip is complete in the count before the
    // client can see its answer, and a send nobody answers is none.
    pass(link, link->client, link->server,
         [](LatencyProxy &, Link &at) { at.clientWaiting.store(true, std::memory_order_release); });
    pass(link, link->server, link->client, [](LatencyProxy &relay, Link &at) {
        if (at.clientWaiting.exchange(false, std::memory_order_acq_rel))
            relay.m_roundTrips.fetch_add(1, std::memory_order_acq_rel);
    });
    std::lock_guard lock(m_linksMutex);
    m_links.push_back(std::move(link));
}

void LatencyProxy::pass(const std::shared_ptr<Link> &link, int from, int to, void (*heard)(LatencyProxy &, Link &))
{
    // The threads hold the link by address: it joins them when it goes, with the relay.
    Link *at = link.get();
    // Reads until the reading side closes, the relay stops or its time is up; hands every chunk
    // to `forward`, and an empty one at the end.
    auto readLoop = [this, at, from, heard](auto &&forward) {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            pollfd waiting{from, POLLIN, 0};
            if (stopping())
                break;
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            const ssize_t got = read(from, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            heard(*this, *at);
            if (!forward(std::vector<char>(buffer.begin(), buffer.begin() + got)))
                break;
        }
        forward(std::vector<char>());
    };

    if (m_delay.count() == 0) {
        at->threads.emplace_back([readLoop, to] {
            bool open = true;
            readLoop([&](const std::vector<char> &bytes) {
                if (bytes.empty()) {
                    if (open)
                        shutdown(to, SHUT_WR);
                    return false;
                }
                open = sendAll(to, bytes.data(), bytes.size());
                return open;
            });
        });
        return;
    }

    // A reader stamps what it reads with the time it may go on; a writer holds it until then.
    auto queue = std::make_shared<std::deque<Chunk>>();
    auto mutex = std::make_shared<std::mutex>();
    auto ready = std::make_shared<std::condition_variable>();
    at->threads.emplace_back([=, this] {
        readLoop([&](std::vector<char> bytes) {
            std::lock_guard lock(*mutex);
            queue->push_back({Clock::now() + m_delay, std::move(bytes)});
            ready->notify_one();
            return true;
        });
    });
    at->threads.emplace_back([=] {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(*mutex);
                ready->wait(lock, [&] { return !queue->empty(); });
                chunk = std::move(queue->front());
                queue->pop_front();
            }
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                shutdown(to, SHUT_WR);
                return;
            }
            if (!sendAll(to, chunk.bytes.data(), chunk.bytes.size()))
                return;
        }
    });
}
