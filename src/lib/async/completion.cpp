/*
 * Keeps the handles of suspended coroutines until finish(), which posts one resume per handle to
 * the application's event loop.
 */
#include "async/completion.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

namespace tillora {

struct Completion::Waiter {
    Completion& completion;

    bool await_ready() const { return completion.finished_; }
    void await_suspend(std::coroutine_handle<> handle) { completion.waiters_.push_back(handle); }
    void await_resume() const {}
};

void Completion::finish()
{
    if (finished_)
        return;
    // Set before the resumes are posted, so a wait that begins in between does not suspend and a
    // second finish() posts nothing.
    finished_ = true;
    for (const auto handle : std::exchange(waiters_, {})) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }
}

QCoro::Task<> Completion::wait(std::shared_ptr<Completion> completion)
{
    if (!completion)
        co_return;
    // The waiter holds only a reference; the shared pointer in this coroutine's frame keeps it
    // valid.
    Waiter waiter{*completion};
    co_await waiter;
}

}  // namespace tillora
