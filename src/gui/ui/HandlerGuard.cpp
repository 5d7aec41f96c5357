/*
 * Keeps, in function-local statics, the handler for a moved database and a flag that databaseMoved
 * sets and sessionRestarted clears; runGuarded reads the flag so that the user is told only once.
 */
#include "HandlerGuard.h"

namespace HandlerGuard {

namespace {
std::function<void()> &movedHandler()
{
    static std::function<void()> handler;
    return handler;
}

bool &ending()
{
    static bool ending = false;
    return ending;
}
} // namespace

void setDatabaseMovedHandler(std::function<void()> handler)
{
    movedHandler() = std::move(handler);
}

void databaseMoved()
{
    // With no handler installed the flag stays unset, so every later such error is shown again.
    if (!movedHandler())
        return;
    ending() = true;
    movedHandler()();
}

bool sessionEnding()
{
    return ending();
}

void sessionRestarted()
{
    ending() = false;
}

} // namespace HandlerGuard
