/*
 * Runs a test's work on a second Database connection in a thread of its own, so a test can play a
 * second seat on the same data. start launches the thread, and finish joins it and returns the
 * AppError message that ended the work. The destructor calls finish, so the thread is joined
 * before the object goes.
 */
#include "OtherSeat.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <atomic>

namespace {
std::atomic<int> g_seats{0};
}

OtherSeat::OtherSeat(DatabaseSettings settings) : m_settings(std::move(settings)) { }

OtherSeat::~OtherSeat()
{
    finish();
}

void OtherSeat::start(std::function<void(Database &)> work)
{
    m_thread = std::thread([this, work = std::move(work)] {
        // A connection belongs to the thread that opened it.
        Database database(QStringLiteral("other-seat-%1").arg(++g_seats));
        try {
            database.setEngine(m_settings.makeEngine());
            database.open(Schema::checkIsOurs);
            work(database);
        } catch (const AppError &error) {
            m_error = error.message();
        }
        database.close();
    });
}

QString OtherSeat::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}
