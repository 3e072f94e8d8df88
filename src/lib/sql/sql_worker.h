#pragma once

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include <QMetaObject>
#include <QObject>

#include "sql/sql_error.h"

namespace tillora::sql {

// One background thread that runs jobs one at a time, in the order posted.
class SqlWorker {
public:
    using Job = std::function<void()>;

    SqlWorker();
    // Runs what is still queued, then ends the thread.
    ~SqlWorker();
    SqlWorker(const SqlWorker&) = delete;
    SqlWorker& operator=(const SqlWorker&) = delete;

    // False once the worker has stopped taking jobs.
    bool post(Job job);
    // Takes no more jobs; those already queued still run.
    void stop();
    bool isWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// Awaitable: runs `job` on the worker and resumes the awaiting coroutine on
// the thread of `context` (the caller's thread) with the job's result or its
// exception. The awaiter lives in the suspended coroutine's frame, so the job
// can write into it until it posts the resumption.
template <class R, class Job>
class WorkerCall {
public:
    WorkerCall(SqlWorker& worker, std::shared_ptr<QObject> context, Job job)
        : worker_(worker), context_(std::move(context)), job_(std::move(job))
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> awaiting)
    {
        const bool posted = worker_.post([this, awaiting, context = context_] {
            try {
                if constexpr (std::is_void_v<R>) {
                    job_();
                } else {
                    result_.emplace(job_());
                }
            } catch (...) {
                error_ = std::current_exception();
            }
            QMetaObject::invokeMethod(context.get(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        });
        if (!posted) {
            error_ = std::make_exception_ptr(SqlClosedError());
            return false;
        }
        return true;
    }

    R await_resume()
    {
        if (error_)
            std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<R>)
            return std::move(*result_);
    }

private:
    struct Nothing {};

    SqlWorker& worker_;
    std::shared_ptr<QObject> context_;
    Job job_;
    std::optional<std::conditional_t<std::is_void_v<R>, Nothing, R>> result_;
    std::exception_ptr error_;
};

}  // namespace tillora::sql
