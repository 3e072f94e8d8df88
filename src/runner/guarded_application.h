#pragma once

#include <exception>

#include <QApplication>

namespace tillora {

// The process's application object. Qt can't unwind an exception through
// its event loop, so whatever a handler throws stops at the delivery of that
// one event: it goes to the failure handler (the application's log once the
// application has started, else the console) and the loop goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    using FailureHandler = void (*)(const std::exception_ptr* error);

    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // nullptr goes back to the console.
    static void setFailureHandler(FailureHandler handler);
};

}  // namespace tillora
