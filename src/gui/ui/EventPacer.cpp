/*
 * Calls processEvents when the work is finished, on the first call after restart(), or once 30 ms
 * have passed since the last call that handled events.
 */
#include "EventPacer.h"

#include <QCoreApplication>

void EventPacer::handleEvents(bool finished)
{
    if (!finished && m_sinceHandled.isValid() && m_sinceHandled.elapsed() < kIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_sinceHandled.start();
}
