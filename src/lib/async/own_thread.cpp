/*
 * Runs the work on a new QThread while the calling coroutine awaits a future that the thread
 * finishes.
 */
#include "async/own_thread.h"

#include <exception>
#include <memory>

#include <QFuture>
#include <QPromise>
#include <QThread>
#include <qcoro/qcorofuture.h>

namespace tillora {

QCoro::Task<> runOnOwnThread(std::function<void()> work)
{
    // The error travels beside the promise: QFuture only carries QException.
    struct Outcome {
        QPromise<void> promise;
        std::exception_ptr error;
    };
    // Shared by the thread's function and this coroutine, so it lasts until both are done with it.
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> future = outcome->promise.future();
    outcome->promise.start();
    QThread* thread = QThread::create([outcome, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            // Stored before the promise finishes, so the coroutine reads it only after the write.
            outcome->error = std::current_exception();
        }
        outcome->promise.finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

}  // namespace tillora
