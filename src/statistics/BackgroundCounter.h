#pragma once

#include "Breakdown.h"

#include "data/DatabaseSettings.h"

#include <QObject>
#include <QThread>

#include <atomic>

// Counts the statistics away from the windows, so that a page stays responsive while a hundred
// thousand employees are counted. The counting runs on a thread with a connection of its own to
// the same database (a connection serves one thread only), opened for each count.
class BackgroundCounter : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundCounter(QObject *parent = nullptr);
    // Waits for a count under way to end.
    ~BackgroundCounter() override;

    // Counts the scope in the database the settings name. A count asked for while another runs
    // replaces it: only the newest one's result is announced.
    void start(const DatabaseSettings &settings, const StatisticsScope &scope);
    bool isCounting() const { return m_pending > 0; }

signals:
    void counted(const StatisticsResult &result);
    // The reason the count failed, as the engine or the program words it.
    void failed(const QString &reason);

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker;
    std::atomic<quint64> m_latest{0}; // the serial of the newest count asked for
    int m_pending = 0;
};
