/*
 * Checks that a SerialChain runs its steps strictly one after another, with gates deciding when
 * each step may end. append() only queues a step, and the event loop starts it once the step
 * before has ended, whether that one succeeded or failed. The returned ChainStep carries the
 * outcome: wait() rethrows the step's failure, settle() does not.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <QCoreApplication>

#include "async/completion.h"
#include "async/serial_chain.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

// A step that records its start, waits for its gate, records its end and
// fails when told to.
QCoro::Task<> gatedStep(int id, std::shared_ptr<Completion> gate, std::vector<int>* log, bool fails)
{
    // The start is logged as id and the end as -id, so two overlapping steps would show as 1, 2,
    // -1.
    log->push_back(id);
    co_await Completion::wait(std::move(gate));
    log->push_back(-id);
    if (fails)
        throw std::runtime_error("step failed");
}

}  // namespace

TEST(SerialChainTest, StepsRunOneAtATimeInOrderAndAFailureStopsOnlyItsOwn)
{
    SerialChain chain;
    EXPECT_FALSE(chain.tail());
    std::vector<int> log;
    std::vector<std::shared_ptr<Completion>> gates;
    std::vector<std::shared_ptr<ChainStep>> steps;
    for (int id = 1; id <= 3; ++id) {
        auto gate = std::make_shared<Completion>();
        gates.push_back(gate);
        // Step 2 is the one that fails; step 3 must run all the same.
        steps.push_back(chain.append([id, gate, &log] { return gatedStep(id, gate, &log, id == 2); }));
    }
    EXPECT_TRUE(log.empty()) << "nothing starts inside append()";
    EXPECT_EQ(chain.tail(), steps.back());

    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<int>{1})) << "the second waits for the first";
    // Finished out of order: each still waits for the one before.
    gates[2]->finish();
    gates[1]->finish();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<int>{1}));
    // Gates 2 and 3 are already open, so this one lets the whole chain run through.
    gates[0]->finish();
    test::runTask(ChainStep::settle(chain.tail()));
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2, 3, -3}));

    EXPECT_NO_THROW(test::runTask(ChainStep::wait(steps[0])));
    EXPECT_THROW(test::runTask(ChainStep::wait(steps[1])), std::runtime_error) << "the step's own failure";
    EXPECT_THROW(test::runTask(ChainStep::wait(steps[1])), std::runtime_error) << "for every waiter";
    EXPECT_NO_THROW(test::runTask(ChainStep::wait(steps[2])));
    EXPECT_NO_THROW(test::runTask(ChainStep::settle(steps[1])));

    // Idle again: a new step starts on its own.
    auto done = std::make_shared<Completion>();
    // The gate is opened beforehand, so the step ends without further help.
    done->finish();
    test::runTask(ChainStep::wait(chain.append([done, &log] { return gatedStep(4, done, &log, false); })));
    EXPECT_EQ(log.back(), -4);
}
