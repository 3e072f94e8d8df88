#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "async/completion.h"

namespace tillora {

// The outcome of one step of a SerialChain, which any number of callers may
// wait for (a QCoro::Task can be awaited only once).
class ChainStep {
public:
    bool isFinished() const { return done_->isFinished(); }

    // Waits for the step to end and rethrows its failure; nothing (null) is
    // done already.
    static QCoro::Task<> wait(std::shared_ptr<ChainStep> step);
    // Waits for the step to end, whatever its outcome.
    static QCoro::Task<> settle(std::shared_ptr<ChainStep> step);

private:
    friend class SerialChain;
    std::shared_ptr<Completion> done_ = std::make_shared<Completion>();
    std::exception_ptr failure_;
};

// Steps that run one at a time, in the order they were appended: each starts
// when the one before has ended, success or failure, and one failing step
// never stops the next. A step is started on a later turn of the event loop,
// never inside append(). Used on one thread.
class SerialChain {
public:
    using Step = std::function<QCoro::Task<>()>;

    SerialChain();

    // The step's outcome carries its failure; the chain goes on regardless.
    std::shared_ptr<ChainStep> append(Step step);
    // The last step appended (finished once the chain is idle); null when
    // nothing was ever appended.
    std::shared_ptr<ChainStep> tail() const { return queue_->tail; }

private:
    struct Entry {
        Step step;
        std::shared_ptr<ChainStep> outcome;
    };
    struct Queue {
        std::deque<Entry> waiting;
        std::shared_ptr<ChainStep> tail;
        bool running = false;
    };

    static QCoro::Task<> run(std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> queue_;
};

}  // namespace tillora
