#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on the loopback that holds every chunk of bytes for a set time before passing it
// on, each way, so that a benchmark meets the server as a seat across an office network would:
// with a round trip of twice that delay. It listens on 127.0.0.1 only, forwards only to a
// loopback address, and stops by itself when its lifetime is over.
class LatencyProxy
{
public:
    // Refuses (std::runtime_error) a target that is not a loopback address.
    LatencyProxy(const std::string &targetHost, std::uint16_t targetPort, std::chrono::microseconds oneWayDelay,
                 std::chrono::seconds lifetime);
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy &) = delete;
    LatencyProxy &operator=(const LatencyProxy &) = delete;

    std::uint16_t port() const { return m_port; }
    // Connections relayed so far.
    int connections() const { return m_connections.load(); }

private:
    struct Link;
    void acceptLoop();
    void relay(int clientSocket);
    bool stopping() const;

    std::uint32_t m_targetAddress = 0; // network order
    std::uint16_t m_targetPort = 0;
    std::chrono::microseconds m_delay;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listenSocket = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_linksMutex;
    std::vector<std::shared_ptr<Link>> m_links;
    std::thread m_acceptThread;
};
