/*
 * Checks that finish() only marks a Completion as done and that the event loop then resumes its
 * waiters.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "async/completion.h"
#include "async/detached_task.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

// Holds its own share of the completion while suspended; the counter is a reference and must
// outlive the coroutine.
QCoro::Task<> waitAndCount(std::shared_ptr<Completion> completion, int& done)
{
    co_await Completion::wait(std::move(completion));
    ++done;
}

}  // namespace

TEST(CompletionTest, EveryWaiterGoesOnAfterFinishButNotInsideIt)
{
    auto completion = std::make_shared<Completion>();
    int done = 0;
    for (int i = 0; i < 3; ++i)
        runDetached(waitAndCount(completion, done), QStringLiteral("waiter"));
    // Gives the waiters a turn of the loop, so the 0 below shows that they are really held.
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);

    completion->finish();
    EXPECT_EQ(done, 0) << "finish() resumes nobody by itself";
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 3);

    // Later waits, and a second finish, change nothing.
    completion->finish();
    EXPECT_NO_THROW(test::runTask(Completion::wait(completion)));
    EXPECT_NO_THROW(test::runTask(Completion::wait(nullptr)));
    EXPECT_EQ(done, 3);
}
