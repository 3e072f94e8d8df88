#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "async/completion.h"

namespace tillora {

// One running task whose outcome any number of coroutines wait for (a
// QCoro::Task can be awaited only once). It runs from start(), whether or
// not anyone waits; each wait() gives its value or throws its failure, also
// after it ended. Used on one thread.
template <class T>
class SharedTask {
public:
    SharedTask(const SharedTask&) = delete;
    SharedTask& operator=(const SharedTask&) = delete;

    static std::shared_ptr<SharedTask> start(QCoro::Task<T> task)
    {
        std::shared_ptr<SharedTask> shared(new SharedTask);
        // The frame frees itself when the task ends; the shared state it
        // keeps lives as long as a waiter holds it.
        (void)run(shared, std::move(task));
        return shared;
    }

    bool isFinished() const { return done_->isFinished(); }

    static QCoro::Task<T> wait(std::shared_ptr<SharedTask> shared)
    {
        co_await Completion::wait(shared->done_);
        if (shared->failure_)
            std::rethrow_exception(shared->failure_);
        // A copy for each waiter: QCoro moves from a co_returned lvalue.
        T value = *shared->value_;
        co_return value;
    }

private:
    SharedTask() = default;

    static QCoro::Task<> run(std::shared_ptr<SharedTask> shared, QCoro::Task<T> task)
    {
        try {
            shared->value_.emplace(co_await std::move(task));
        } catch (...) {
            // Kept for every waiter, who gets it thrown again.
            shared->failure_ = std::current_exception();
        }
        shared->done_->finish();
    }

    std::shared_ptr<Completion> done_ = std::make_shared<Completion>();
    std::optional<T> value_;
    std::exception_ptr failure_;
};

}  // namespace tillora
