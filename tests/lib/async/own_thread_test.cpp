#include "async/own_thread.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include "files/file_error.h"
#include "support/run_task.h"

namespace tillora {
namespace {

using test::runTask;

// The work runs on a thread of its own while the caller's loop goes on: the
// work waits for the loop to release it, so a blocked loop would never end.
TEST(OwnThread, RunsBesideTheEventLoopAndGivesBackItsError)
{
    QSemaphore released;
    QThread* workedOn = nullptr;
    QTimer::singleShot(0, [&] { released.release(); });
    std::function<void()> work = [&] {
        workedOn = QThread::currentThread();
        released.acquire();
    };
    runTask(runOnOwnThread(std::move(work)));
    EXPECT_NE(workedOn, nullptr);
    EXPECT_NE(workedOn, QThread::currentThread());

    std::function<void()> failing = [] { throw FileError(QStringLiteral("/a"), QStringLiteral("full")); };
    try {
        runTask(runOnOwnThread(std::move(failing)));
        ADD_FAILURE() << "no error came back";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), QStringLiteral("full"));
    }
}

}  // namespace
}  // namespace tillora
