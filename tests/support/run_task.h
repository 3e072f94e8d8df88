#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace tillora::test {

class TaskTimedOut : public std::runtime_error {
public:
    TaskTimedOut() : std::runtime_error("task did not finish within its time bound") {}
};

namespace detail {
template <class T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};
struct Unit {};

template <class T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<std::conditional_t<std::is_void_v<T>, Unit, T>>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = Unit{};
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    if (out->loop)
        out->loop->quit();
}
}  // namespace detail

// The bounds are generous: they only end a hung test, and a busy CI machine
// (fsyncs, parallel suites) can make a healthy one slow.
// Runs a coroutine to completion on a local event loop and gives its result
// (or rethrows its error). Throws TaskTimedOut when `limit` passes first.
template <class T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    using Stored = std::conditional_t<std::is_void_v<T>, detail::Unit, T>;
    auto out = std::make_shared<detail::TaskOutcome<Stored>>();
    (void)detail::drive<T>(std::move(task), out);
    if (!out->done) {
        QEventLoop loop;
        out->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        out->loop = nullptr;
    }
    if (!out->done)
        throw TaskTimedOut();
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

// Spins the event loop until `condition` holds or `limit` passes.
template <class F>
bool waitUntil(F condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

}  // namespace tillora::test
