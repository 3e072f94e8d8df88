#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tillora {

// One event that any number of coroutines wait for (a QCoro::Task can be
// awaited only once). finish() lets every waiter go on, each on a later turn
// of the event loop, never inside finish() itself; a wait that starts after
// finish() ends at once. Used on one thread.
class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    bool isFinished() const { return finished_; }
    void finish();

    // Keeps the completion alive until it is finished; nothing (a null
    // pointer) is done already.
    static QCoro::Task<> wait(std::shared_ptr<Completion> completion);

private:
    struct Waiter;

    bool finished_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace tillora
