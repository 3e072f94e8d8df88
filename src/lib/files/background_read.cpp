/*
 * Reads a file on the global thread pool and hands the result to the awaiting coroutine through a
 * promise and future. The pool thread reports failure as text in the outcome, and the coroutine
 * turns it into an exception after resuming.
 */
#include "files/background_read.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>

#include "files/file_error.h"

namespace tillora {

namespace {

struct ReadOutcome {
    QByteArray bytes;
    QString failure;  // empty when the read succeeded
};

ReadOutcome readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so an error midway shows only here; the partial
    // bytes are dropped.
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    return {std::move(bytes), {}};
}

}  // namespace

QCoro::Task<QByteArray> readFileInBackground(QString path)
{
    // Shared because QPromise cannot be copied, and the pool task keeps it alive even if the
    // coroutine is gone.
    auto promise = std::make_shared<QPromise<ReadOutcome>>();
    QFuture<ReadOutcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(readWhole(path));
        promise->finish();
    });
    ReadOutcome outcome = co_await future;
    if (!outcome.failure.isEmpty())
        throw FileError(path, QStringLiteral("cannot be read: ") + outcome.failure);
    co_return std::move(outcome.bytes);
}

}  // namespace tillora
