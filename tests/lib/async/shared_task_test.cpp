/*
 * Checks that a SharedTask runs one coroutine for several waiters and gives each of them its value
 * or its failure. A Completion holds the coroutine back until two waiters are in place, and a
 * third joins after the end. The same steps run once for a value and once for an exception.
 */
#include "async/shared_task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "async/detached_task.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

QCoro::Task<std::string> answerWhenGo(std::shared_ptr<Completion> go, bool fail)
{
    co_await Completion::wait(std::move(go));
    if (fail)
        throw std::runtime_error("refused");
    co_return std::string("the order");
}

// Turns a failure into text, so that both outcomes land in one list and can be compared alike.
QCoro::Task<> collect(std::shared_ptr<SharedTask<std::string>> shared, std::vector<std::string>& seen)
{
    try {
        seen.push_back(co_await SharedTask<std::string>::wait(std::move(shared)));
    } catch (const std::runtime_error& failure) {
        seen.push_back(std::string("failed: ") + failure.what());
    }
}

}  // namespace

// Every waiter gets the whole value (QCoro moves from a co_returned lvalue, so
// a waiter must never hand out the kept value itself), also one that comes late.
TEST(SharedTaskTest, EveryWaiterGetsTheValueOrTheFailure)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "answering");
        auto go = std::make_shared<Completion>();
        auto shared = SharedTask<std::string>::start(answerWhenGo(go, fail));
        std::vector<std::string> seen;
        runDetached(collect(shared, seen), QStringLiteral("first"));
        runDetached(collect(shared, seen), QStringLiteral("second"));
        QCoreApplication::processEvents();
        // Both waiters have had their turn of the loop and must still be held.
        EXPECT_TRUE(seen.empty());
        EXPECT_FALSE(shared->isFinished());
        go->finish();
        ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
        EXPECT_TRUE(shared->isFinished());
        // Joins after the task has finished, so it must be served from the kept outcome.
        runDetached(collect(shared, seen), QStringLiteral("late"));
        ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }));
        const std::string expected = fail ? "failed: refused" : "the order";
        EXPECT_EQ(seen, std::vector<std::string>(3, expected));
    }
}
