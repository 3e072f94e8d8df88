/*
 * Checks the full screen state and its toggle against a fake runner at the other end of the window
 * channel. A toggle sends toggleFullScreen through the messenger, and the fake's current answer
 * decides the new state. While a toggle is under way the notifier is busy and drops further ones;
 * it has to become free again after success, refusal or an exception. Each runner is declared
 * before the container that uses its messenger by address, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <QString>

#include "channel/method_channel.h"
#include "data/fullscreen.h"
#include "data/platform_messenger.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::state;

namespace {

// A runner's side of the window channel whose answers a test chooses.
struct FakeRunner {
    Messenger messenger;
    int calls = 0;
    // Looked up at each call, so a test can replace it between toggles, even after the container
    // was made.
    std::function<MethodResult()> answer = [] { return MethodResult::success(true); };

    FakeRunner()
    {
        // The handler holds a pointer to this object, so a FakeRunner must not be copied or moved.
        // The channel is a temporary, and the handler goes on answering through the messenger
        // after it is gone.
        MethodChannel(messenger, QStringLiteral("tillora/window")).setMethodCallHandler([this](const MethodCall& call) {
            EXPECT_EQ(call.method, QStringLiteral("toggleFullScreen"));
            EXPECT_TRUE(call.arguments.is_null());
            ++calls;
            return answer();
        });
    }
};

}  // namespace

TEST(FullscreenTest, TakesTheRunnersAnswerAsTheNewState)
{
    FakeRunner runner;
    Container container({platformMessengerProvider.overrideWithValue(&runner.messenger)});
    EXPECT_FALSE(container.read(fullscreenProvider));

    bool nextAnswer = true;
    // Captures nextAnswer by reference, so changing the variable changes the next answer without a
    // new function.
    runner.answer = [&] { return MethodResult::success(nextAnswer); };
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_TRUE(container.read(fullscreenProvider));
    nextAnswer = false;
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_FALSE(container.read(fullscreenProvider));

    // No value in the answer: the state flips.
    runner.answer = [] { return MethodResult::success(); };
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_TRUE(container.read(fullscreenProvider));
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_FALSE(container.read(fullscreenProvider));
    // Four toggles, four calls: two with a value in the answer and two without.
    EXPECT_EQ(runner.calls, 4);
}

TEST(FullscreenTest, ARefusedTransitionOrAMissingRunnerChangesNothing)
{
    FakeRunner runner;
    // An error answer is absorbed by the toggle: the task ends normally, the state stays false and
    // busy is cleared.
    runner.answer = [] { return MethodResult::error(QStringLiteral("window_transition_failed")); };
    Container container({platformMessengerProvider.overrideWithValue(&runner.messenger)});
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_FALSE(container.read(fullscreenProvider));
    EXPECT_FALSE(container.notifier(fullscreenProvider)->busy());

    runner.answer = [] { return MethodResult::notImplemented(); };
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_FALSE(container.read(fullscreenProvider));

    // The default messenger has no runner behind it at all.
    Container alone;
    EXPECT_NO_THROW(test::runTask(alone.notifier(fullscreenProvider)->toggle()));
    EXPECT_FALSE(alone.read(fullscreenProvider));
    EXPECT_FALSE(alone.notifier(fullscreenProvider)->busy());

    // Then a working transition still goes through.
    runner.answer = [] { return MethodResult::success(true); };
    test::runTask(container.notifier(fullscreenProvider)->toggle());
    EXPECT_TRUE(container.read(fullscreenProvider));
}

TEST(FullscreenTest, ASecondToggleWhileOneIsUnderWayIsDropped)
{
    FakeRunner runner;
    Container container({platformMessengerProvider.overrideWithValue(&runner.messenger)});
    // Fetched before the answer is set, because the answer below calls toggle on this same
    // notifier from inside the first toggle.
    auto fullscreen = container.notifier(fullscreenProvider);
    // The runner's window calls can run the event loop; a second press lands then.
    runner.answer = [&] {
        EXPECT_TRUE(fullscreen->busy());
        test::runTask(fullscreen->toggle());
        return MethodResult::success(true);
    };
    test::runTask(fullscreen->toggle());
    // The inner toggle ended without reaching the runner. Had it got through, the answer would
    // have called itself again and the count would be above one.
    EXPECT_EQ(runner.calls, 1);
    EXPECT_TRUE(container.read(fullscreenProvider));
    EXPECT_FALSE(fullscreen->busy());
}

// Text where a bool is expected is not treated like a refusal: the exception reaches whoever
// awaits the toggle, while the state stays as it was.
TEST(FullscreenTest, AnUnexpectedAnswerGoesToTheCallerAndFreesTheNextToggle)
{
    FakeRunner runner;
    runner.answer = [] { return MethodResult::success(QStringLiteral("yes").toStdString()); };
    Container container({platformMessengerProvider.overrideWithValue(&runner.messenger)});
    EXPECT_THROW(test::runTask(container.notifier(fullscreenProvider)->toggle()), std::runtime_error);
    EXPECT_FALSE(container.read(fullscreenProvider));
    // The busy mark has to be cleared on the exception path too, or later toggles would be
    // dropped.
    EXPECT_FALSE(container.notifier(fullscreenProvider)->busy());
}
