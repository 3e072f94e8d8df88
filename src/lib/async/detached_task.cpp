#include "async/detached_task.h"

#include <stdexcept>

#include <QDebug>

namespace tillora {

namespace {

DetachedFailureHandler& failureHandler()
{
    static DetachedFailureHandler handler = [](const QString& tag, std::exception_ptr error) {
        qWarning().noquote() << "detached task" << tag << "failed:" << describeError(error);
    };
    return handler;
}

QCoro::Task<> guarded(QCoro::Task<> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportDetachedFailure(tag, std::current_exception());
    }
}

}  // namespace

void reportDetachedFailure(const QString& tag, std::exception_ptr error)
{
    try {
        failureHandler()(tag, error);
    } catch (...) {
        // The handler is the last stop; nothing above would catch it.
    }
}

void setDetachedFailureHandler(DetachedFailureHandler handler)
{
    failureHandler() = std::move(handler);
}

void runDetached(QCoro::Task<> task, const QString& tag)
{
    // The returned task is dropped on purpose: QCoro frees the frame when the
    // coroutine finishes.
    (void)guarded(std::move(task), tag);
}

QString describeError(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("(no error)");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace tillora
