#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include <QEventLoop>
#include <qcoro/qcorotask.h>

namespace tillora {

namespace detail {
struct BlockingUnit {};

template <class T>
struct BlockingOutcome {
    std::optional<std::conditional_t<std::is_void_v<T>, BlockingUnit, T>> value;
    std::exception_ptr error;
    QEventLoop* loop = nullptr;
};

template <class T>
QCoro::Task<> driveBlocking(QCoro::Task<T> task, std::shared_ptr<BlockingOutcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = BlockingUnit{};
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    if (out->loop)
        out->loop->quit();
}
}  // namespace detail

// Runs `task` to its end before returning and gives its result or rethrows
// its error. A task that finishes without waiting runs no event loop; one
// that waits runs a local loop until it ends. Only for start-up steps that
// must finish before anything else runs.
template <class T>
T blockingWait(QCoro::Task<T> task)
{
    auto out = std::make_shared<detail::BlockingOutcome<T>>();
    (void)detail::driveBlocking<T>(std::move(task), out);
    if (!out->value && !out->error) {
        QEventLoop loop;
        out->loop = &loop;
        loop.exec();
        out->loop = nullptr;
    }
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

}  // namespace tillora
