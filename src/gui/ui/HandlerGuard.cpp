#include "HandlerGuard.h"

namespace HandlerGuard {

namespace {
std::function<void()> &movedHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void setDatabaseMovedHandler(std::function<void()> handler)
{
    movedHandler() = std::move(handler);
}

void databaseMoved()
{
    if (movedHandler())
        movedHandler()();
}

} // namespace HandlerGuard
