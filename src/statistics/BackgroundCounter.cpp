#include "BackgroundCounter.h"

#include "StatisticsCounter.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <atomic>
#include <optional>

namespace {
std::atomic<int> g_connectionSerial{0};
} // namespace

// Lives on the counting thread; each count opens a connection there and closes it when done, so
// that no idle connection holds the database while a backup is restored over it or a server restarts.
class BackgroundCounter::Worker : public QObject
{
public:
    static StatisticsResult count(const DatabaseSettings &settings, const StatisticsScope &scope)
    {
        Database database(QStringLiteral("Statistics_%1").arg(++g_connectionSerial));
        database.setEngine(settings.makeEngine());
        database.open(Schema::checkIsOurs);
        return StatisticsCounter(database).countAll(scope);
    }
};

BackgroundCounter::BackgroundCounter(QObject *parent) : QObject(parent), m_worker(new Worker)
{
    m_thread.setObjectName(QStringLiteral("StatisticsCounter"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BackgroundCounter::~BackgroundCounter()
{
    m_thread.quit();
    m_thread.wait();
}

void BackgroundCounter::start(const DatabaseSettings &settings, const StatisticsScope &scope)
{
    const quint64 serial = ++m_latest;
    ++m_pending;
    // This object outlives every count: its destruction waits for the thread to end.
    QMetaObject::invokeMethod(m_worker, [this, serial, settings, scope, worker = m_worker] {
        std::optional<StatisticsResult> result;
        QString reason;
        // A count replaced before it began is not worth starting.
        if (serial == m_latest.load()) {
            try {
                result = worker->count(settings, scope);
            } catch (const AppError &error) {
                reason = error.message();
            }
        }
        // Delivered on the window's thread, or dropped with this object.
        QMetaObject::invokeMethod(this, [this, serial, result = std::move(result), reason] {
            --m_pending;
            if (serial != m_latest.load())
                return;
            if (result)
                emit counted(*result);
            else
                emit failed(reason);
        });
    });
}
