/*
 * append() queues a step and starts the run() loop unless one is going; the loop takes steps from
 * the front until none is left. It shares the queue's ownership, so queued steps still run after
 * the chain is destroyed.
 */
#include "async/serial_chain.h"

#include "async/detached_task.h"
#include "async/next_turn.h"

namespace tillora {

QCoro::Task<> ChainStep::wait(std::shared_ptr<ChainStep> step)
{
    if (!step)
        co_return;
    co_await Completion::wait(step->done_);
    if (step->failure_)
        std::rethrow_exception(step->failure_);
}

QCoro::Task<> ChainStep::settle(std::shared_ptr<ChainStep> step)
{
    if (step)
        co_await Completion::wait(step->done_);
}

SerialChain::SerialChain() : queue_(std::make_shared<Queue>()) {}

std::shared_ptr<ChainStep> SerialChain::append(Step step)
{
    auto outcome = std::make_shared<ChainStep>();
    queue_->waiting.push_back({std::move(step), outcome});
    queue_->tail = outcome;
    if (!queue_->running) {
        queue_->running = true;
        runDetached(run(queue_), QStringLiteral("serial-chain"));
    }
    return outcome;
}

QCoro::Task<> SerialChain::run(std::shared_ptr<Queue> queue)
{
    // The caller of append() goes on first.
    co_await nextTurn();
    while (!queue->waiting.empty()) {
        // Moved into this frame so that the step's function, and what it captures, outlives the
        // coroutine it starts.
        Entry entry = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        try {
            auto running = entry.step();
            co_await std::move(running);
        } catch (...) {
            // Kept for whoever waits on this step; the next one runs regardless.
            entry.outcome->failure_ = std::current_exception();
        }
        entry.outcome->done_->finish();
    }
    // Nothing suspends between finding the queue empty and this line, so no step can be appended
    // unseen; the next append() starts a new loop.
    queue->running = false;
}

}  // namespace tillora
