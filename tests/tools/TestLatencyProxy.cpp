/*
 * Tests LatencyProxy against a small line server and a client that waits for each answer, both on
 * the loopback. The checks are that a round trip is counted once per answered request however the
 * request or answer is split, that the delay holds every chunk back, and that the proxy refuses a
 * target off the loopback. LineServer serves on its own thread, one client at a time. Its stop
 * flag is read only between clients and after each poll timeout, so a client must close before the
 * server is destroyed.
 */
#include "LatencyProxy.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A server on the loopback that answers every line a client sends once the whole line is there:
// "quiet" gets no answer, "split" its answer in three pieces a little apart, any other line
// itself. One client at a time.
class LineServer
{
public:
    LineServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address is zero-initialised, so the port is 0 and the kernel picks a free one;
        // getsockname reads it back below.
        if (bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(m_socket, 4) != 0)
            qFatal("the line server cannot listen");
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread starts only after m_port is set, so port() is ready for callers as soon as
        // the constructor returns.
        m_thread = std::thread([this] { serve(); });
    }
    ~LineServer()
    {
        // join waits while a client is still connected, because the read loop below ends only when
        // that client closes.
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    std::uint16_t port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            // The 50 ms timeout bounds how long the destructor waits for join when no client is
            // connected.
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept(m_socket, nullptr, nullptr);
            QByteArray pending;
            char buffer[256];
            for (ssize_t got; (got = read(client, buffer, sizeof buffer)) > 0;) {
                pending.append(buffer, got);
                // Every complete line in pending is handled, and a partial line stays there until
                // the rest of it arrives.
                for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
                    const QByteArray line = pending.left(end + 1);
                    pending.remove(0, end + 1);
                    if (line == "quiet\n")
                        continue;
                    if (line == "split\n") {
                        for (const char *piece : {"sp", "li", "t\n"}) {
                            // Each piece is exactly 2 bytes ("t\n" included). Sent 20 ms apart,
                            // they reach the relay as three chunks that make one answer.
                            send(client, piece, 2, MSG_NOSIGNAL);
                            std::this_thread::sleep_for(20ms);
                        }
                        continue;
                    }
                    send(client, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
                }
            }
            close(client);
        }
    }

    int m_socket = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A client of the relay that waits for each answer, as libpq does.
class Client
{
public:
    explicit Client(std::uint16_t port)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            qFatal("cannot reach the relay");
    }
    ~Client() { close(m_socket); }

    // Sends the text in pieces of `piece` bytes, a little apart, so that they travel apart.
    void send(const QByteArray &text, qsizetype piece)
    {
        for (qsizetype at = 0; at < text.size(); at += piece) {
            ::send(m_socket, text.constData() + at, size_t(std::min(piece, text.size() - at)), MSG_NOSIGNAL);
            // There is no pause after the last piece, so answer() can begin reading at once.
            if (at + piece < text.size())
                std::this_thread::sleep_for(20ms);
        }
    }
    // The answer up to its end of line.
    QByteArray answer()
    {
        QByteArray received;
        char byte = 0;
        // Reads one byte at a time so nothing after the newline is taken. If the connection ends
        // first, the partial text is returned.
        while (!received.endsWith('\n') && read(m_socket, &byte, 1) == 1)
            received.append(byte);
        return received;
    }

private:
    int m_socket = -1;
};

} // namespace

class TestLatencyProxy : public QObject
{
    Q_OBJECT

private slots:
    void countsAnsweredSends_data();
    void countsAnsweredSends();
    void holdsEveryChunkForItsDelay();
    void relaysToTheLoopbackOnly();
};

void TestLatencyProxy::countsAnsweredSends_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("roundTrips");

    const QByteArrayList three{"one\n", "two\n", "three\n"};
    QTest::newRow("each line answered") << three << 64 << 0 << 3;
    QTest::newRow("each line answered, 5 ms each way") << three << 64 << 5 << 3;
    // The 15-byte line goes out as five 3-byte chunks but gets a single answer, so it counts as
    // one round trip.
    QTest::newRow("a line sent in pieces is one") << QByteArrayList{"a long request\n"} << 3 << 0 << 1;
    QTest::newRow("an answer in pieces is one") << QByteArrayList{"split\n", "split\n"} << 64 << 0 << 2;
    QTest::newRow("a line nobody answers is none") << QByteArrayList{"one\n", "quiet\n"} << 64 << 0 << 1;
    // "split" is sent in 2-byte pieces with its answer also in pieces, and "quiet" is never
    // answered: one round trip in all.
    QTest::newRow("with a delay too") << QByteArrayList{"split\n", "quiet\n"} << 2 << 5 << 1;
}

void TestLatencyProxy::countsAnsweredSends()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, piece);
    QFETCH(int, delayMs);
    QFETCH(int, roundTrips);

    LineServer server;
    // The delay given is half of delayMs, in whole milliseconds, so 5 becomes 2. The 60 s limit is
    // far longer than the test runs.
    LatencyProxy relay("127.0.0.1", server.port(), std::chrono::milliseconds(delayMs) / 2, 60s);
    {
        Client client(relay.port());
        for (const QByteArray &line : std::as_const(lines)) {
            client.send(line, piece);
            if (line != "quiet\n")
                QCOMPARE(client.answer(), line);
        }
        // Time for a late answer to a quiet line to be counted, should the relay count one.
        std::this_thread::sleep_for(100ms);
    }
    // The counters are read after the client's scope has closed it, so exactly one connection was
    // seen.
    QCOMPARE(relay.roundTrips(), qint64(roundTrips));
    QCOMPARE(relay.connections(), 1);
}

void TestLatencyProxy::holdsEveryChunkForItsDelay()
{
    LineServer server;
    // The name "localhost" is accepted as a target on the loopback.
    LatencyProxy relay("localhost", server.port(), 25ms, 60s);
    Client client(relay.port());
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &line : {QByteArray("one\n"), QByteArray("two\n")}) {
        client.send(line, 64);
        QCOMPARE(client.answer(), line);
    }
    // Two round trips, each 25 ms there and 25 ms back.
    QVERIFY2(timer.elapsed() >= 100, qPrintable(QString::number(timer.elapsed())));
    // Two answered lines give two round trips, even with the delay.
    QCOMPARE(relay.roundTrips(), qint64(2));
}

void TestLatencyProxy::relaysToTheLoopbackOnly()
{
    // The constructor throws for this address, which is not on the loopback.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LatencyProxy("192.0.2.1", 5432, 0ms, 1s));
}

// No widgets are used, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestLatencyProxy)
#include "TestLatencyProxy.moc"
