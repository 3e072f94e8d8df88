/*
 * Wraps Qt's event delivery in a try block, so an exception ends with the event that raised it and
 * goes to reportFailure.
 */
#include "guarded_application.h"

#include <cstdio>

#include "async/detached_task.h"

namespace tillora {

namespace {

GuardedApplication::FailureHandler failureHandler = nullptr;

void reportFailure(std::exception_ptr error) noexcept
{
    try {
        if (failureHandler) {
            // The pointer is to this function's own parameter, so the handler may use it only
            // during the call.
            failureHandler(&error);
            return;
        }
        std::fprintf(stderr, "tillora: event handler failed: %s\n", qPrintable(describeError(error)));
    } catch (...) {
        // The handler itself failed; nothing is left to tell.
    }
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportFailure(std::current_exception());
        // Tells Qt the event was not handled.
        return false;
    }
}

void GuardedApplication::setFailureHandler(FailureHandler handler)
{
    failureHandler = handler;
}

}  // namespace tillora
