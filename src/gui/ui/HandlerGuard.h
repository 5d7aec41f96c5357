#pragma once

#include "Messages.h"
#include "data/AppError.h"

#include <exception>
#include <functional>
#include <utility>

namespace HandlerGuard {
// What the program does after the user was told that its database is no longer at its place
// (the application returns to the login window).
void setDatabaseMovedHandler(std::function<void()> handler);
// The first time in a session: the session ends (the handler runs). Afterwards, until
// sessionRestarted(), the user has been told already and nothing more is said.
void databaseMoved();
bool sessionEnding();
void sessionRestarted();
} // namespace HandlerGuard

// Runs a handler so that an error ending it reaches the default error box and never crosses
// Qt's event loop. The steps done before the error stay done.
template <typename Handler>
void runGuarded(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const SessionEndedError &) {
        // What still ran of an action after its session ended: the user was told once.
    } catch (const DatabaseMovedError &error) {
        if (!HandlerGuard::sessionEnding()) {
            Messages::applicationError(error.message());
            HandlerGuard::databaseMoved();
        }
    } catch (const Refusal &refusal) {
        Messages::refuse(refusal.message());
    } catch (const AppError &error) {
        Messages::applicationError(error.message());
    } catch (const std::exception &error) {
        Messages::applicationError(QString::fromLocal8Bit(error.what()));
    }
}

// Wraps a handler that takes no arguments for connect():
//   connect(button, &QPushButton::clicked, this, guarded([this] { ... }));
// A handler that needs the signal's arguments calls runGuarded itself.
template <typename Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)]() mutable { runGuarded(handler); };
}
