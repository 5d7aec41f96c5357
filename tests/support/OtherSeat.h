#pragma once

#include "data/DatabaseSettings.h"

#include <QString>

#include <functional>
#include <thread>

class Database;

// Another seat working on the same database at the same moment: its own connection, in a thread
// of its own, running what the test gives it.
class OtherSeat
{
public:
    explicit OtherSeat(DatabaseSettings settings);
    ~OtherSeat();
    OtherSeat(const OtherSeat &) = delete;
    OtherSeat &operator=(const OtherSeat &) = delete;

    void start(std::function<void(Database &)> work);
    // Waits for the work to end; the error that ended it, or an empty text.
    QString finish();

private:
    DatabaseSettings m_settings;
    std::thread m_thread;
    QString m_error;
};
