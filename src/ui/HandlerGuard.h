#pragma once

#include "Messages.h"
#include "data/AppError.h"

#include <exception>
#include <utility>

// Runs a handler so that an error ending it reaches the default error box and never crosses
// Qt's event loop. The steps done before the error stay done.
template <typename Handler>
void runGuarded(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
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
