/*
 * A mutex-guarded queue feeds a single thread: post() appends and wakes it, and loop() runs each
 * job with the lock released, so a job may itself post.
 */
#include "sql/sql_worker.h"

namespace tillora::sql {

// thread_ is declared last, so the mutex, queue and flag exist before loop() starts.
SqlWorker::SqlWorker() : thread_([this] { loop(); }) {}

SqlWorker::~SqlWorker()
{
    stop();
    if (thread_.joinable())
        thread_.join();
}

bool SqlWorker::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void SqlWorker::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
}

void SqlWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // An empty queue here means stop() was called.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Jobs catch their own errors; one that escapes would end the thread.
        job();
    }
}

}  // namespace tillora::sql
