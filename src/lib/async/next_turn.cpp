/*
 * Suspends the awaiting coroutine and posts its resume as a queued call to the application object.
 */
#include "async/next_turn.h"

#include <coroutine>

#include <QCoreApplication>
#include <QMetaObject>

namespace tillora {

QCoro::Task<> nextTurn()
{
    struct Turn {
        // Suspends even when no event is pending, so the code after it runs in a later turn.
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                      Qt::QueuedConnection);
        }
        void await_resume() const {}
    };
    co_await Turn{};
}

}  // namespace tillora
