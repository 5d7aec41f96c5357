#pragma once

#include <QElapsedTimer>

// Keeps a window painted and answering during long work on its own thread. Handling the waiting
// events after each of 10,000 rows adds a good part to the work itself, and nobody sees more than
// a few dozen paintings a second: pending events are handled at most once in each interval.
class EventPacer
{
public:
    static constexpr int kIntervalMs = 30;

    // The first call after this handles the events at once.
    void restart() { m_sinceHandled.invalidate(); }
    // Handles the pending events when the interval has passed since the last time, or when
    // `finished` says the work is done, so that its end is always shown.
    void handleEvents(bool finished = false);

private:
    QElapsedTimer m_sinceHandled;
};
