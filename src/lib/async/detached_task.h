#pragma once

#include <exception>
#include <functional>

#include <QString>
#include <qcoro/qcorotask.h>

namespace tillora {

// Receives what escapes a detached task: the tag given at the start and the
// error. The application routes this to its diagnostics log.
using DetachedFailureHandler = std::function<void(const QString& tag, std::exception_ptr error)>;

void setDetachedFailureHandler(DetachedFailureHandler handler);

// Hands a failure nobody else can take (a detached task's, a listener's) to
// the handler.
void reportDetachedFailure(const QString& tag, std::exception_ptr error);

// Starts a task nobody waits for. QCoro would drop its exception silently;
// this logs it under `tag` instead.
void runDetached(QCoro::Task<> task, const QString& tag);

template <class T>
void runDetached(QCoro::Task<T> task, const QString& tag)
{
    runDetached(
        [](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)), tag);
}

// The text of an error for logs and messages.
QString describeError(std::exception_ptr error);

}  // namespace tillora
