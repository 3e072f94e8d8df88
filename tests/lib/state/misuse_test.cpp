/*
 * Checks what happens when holders are used wrongly or their builds fail: state read too early,
 * errors from a rebuild, coroutine builds that capture, and calls from a foreign thread. The
 * notifiers and checkedProvider mostly follow the shared source holder, which starts at 1 and
 * makes them fail once it is negative. Errors surface in one of three places: at the reader, in a
 * listener's error handler, or in the failure log that CapturedFailures collects. The capture rule
 * is checked at compile time, and the thread rule by death tests that are built only with
 * TILLORA_THREAD_CHECKS.
 */
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

#include "captured_failures.h"
#include "source_holder.h"
#include "state/state.h"

using namespace tillora;
using namespace tillora::state;

namespace {

using test::sourceProvider;

// Reads its own state inside its first build.
class Eager : public Notifier<int> {
public:
    // The state is set from what this returns, so during the first build there is nothing for
    // state() to give and it throws.
    int build(Ref&) override { return state() + 1; }
};
const NotifierProvider<Eager> eagerProvider({}, {.name = "eager"});

// Fails to build while the source is negative; its state follows the source.
class Follower : public Notifier<int> {
public:
    int build(Ref& ref) override
    {
        const int source = ref.watch(sourceProvider);
        if (source < 0)
            throw std::runtime_error("source refused");
        return source * 100;
    }
    // Reads the state through the notifier itself, so the tests can check a held notifier without
    // going through the container.
    int current() const { return state(); }
};
const NotifierProvider<Follower> followerProvider({}, {.name = "follower"});

TEST(NotifierState, ReadInsideTheFirstBuildIsRefused)
{
    Container container;
    // Caught by hand instead of with EXPECT_THROW so that the message, which must name the holder,
    // can be compared too.
    try {
        container.read(eagerProvider);
        FAIL() << "the read should rethrow the build's error";
    } catch (const NoValueError& error) {
        EXPECT_STREQ(error.what(), "holder eager has no state yet: it was read during its first build");
    }
}

TEST(NotifierState, AfterAFailedBuildRethrowsItsError)
{
    Container container;
    auto follower = container.notifier(followerProvider);
    EXPECT_EQ(follower->current(), 100);
    // Nothing listens to the follower, so the failing rebuild shows when current() next asks for
    // the state; the old 100 must not come back.
    container.notifier(sourceProvider)->set(-1);
    EXPECT_THROW(follower->current(), std::runtime_error) << "not the state from before the failure";
}

TEST(NotifierState, ANotifierHeldWhileItsInputChangedReadsFresh)
{
    Container container;
    auto follower = container.notifier(followerProvider);  // nobody watches it
    container.notifier(sourceProvider)->set(4);
    // Asking for the state brings the stale notifier up to date first: 4 * 100 = 400.
    EXPECT_EQ(follower->current(), 400);
}

// A synchronous holder whose build starts failing tells its listeners: the
// error listener when there is one, else the log.
const Provider<int> checkedProvider(
    [](Ref& ref) {
        // The source is watched before the throw, so a failed build still depends on it and
        // recovers when the source changes again.
        const int source = ref.watch(sourceProvider);
        if (source < 0)
            throw std::runtime_error("negative source");
        return source;
    },
    {.name = "checked"});

TEST(FailingBuild, ListenersAreToldWhenASynchronousHolderStartsFailing)
{
    test::CapturedFailures failures;
    Container container;
    std::vector<QString> told;
    // Not fired immediately, so the initial value 1 is missing from what is told.
    auto withHandler = container.listen(
        checkedProvider, [&](auto&, const int& next) { told.push_back(QString::number(next)); }, false,
        [&](std::exception_ptr error) { told.push_back(describeError(error)); });
    auto withoutHandler = container.listen(checkedProvider, [](auto&, auto&) {});

    container.notifier(sourceProvider)->set(-1);
    // Leaving the failed state counts as a change, so the ordinary listener hears 3.
    container.notifier(sourceProvider)->set(3);

    EXPECT_EQ(told, (std::vector<QString>{QStringLiteral("negative source"), QStringLiteral("3")}));
    // One line, from the listener without an error handler; the other one handled the error itself
    // and adds nothing to the log.
    EXPECT_EQ(failures.lines(), QStringList{QStringLiteral("build of holder checked: negative source")});
}

// A coroutine build that captures is refused where it is written.
QCoro::Task<int> plainBuild(Ref)
{
    co_return 1;
}
// Parameters are copied into the coroutine's frame, so a value passed this way stays valid across
// suspensions.
QCoro::Task<int> buildWith(Ref, int offset)
{
    co_return offset;
}
int captured = 2;
// A lambda's captures live in the lambda object, not in the coroutine's frame, so they would
// dangle if the object went away while the coroutine was suspended.
const auto capturingBuild = [offset = captured](Ref) -> QCoro::Task<int> { co_return offset; };
const auto captureFreeBuild = [](Ref) -> QCoro::Task<int> { co_return 3; };

static_assert(std::is_constructible_v<FutureProvider<int>, decltype(&plainBuild)>);
static_assert(std::is_constructible_v<FutureProvider<int>, decltype(captureFreeBuild)>);
static_assert(std::is_constructible_v<FutureProvider<int>, decltype(&buildWith), int>);
// Tested as a trait, so the constructor has to reject the lambda in its signature; an error inside
// its body would still count as constructible.
static_assert(!std::is_constructible_v<FutureProvider<int>, decltype(capturingBuild)>,
              "a capturing lambda as a coroutine build must not compile");

#ifdef TILLORA_THREAD_CHECKS
using ContainerThreadDeathTest = ::testing::Test;

TEST_F(ContainerThreadDeathTest, AnOperationFromAnotherThreadStopsTheProgram)
{
    // This style runs the test binary afresh for the child process instead of merely forking,
    // which suits tests that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Container container;
    container.read(sourceProvider);
    const auto fromAnotherThread = [&](auto operation) {
        std::thread other(operation);
        // Joining waits for the operation, so if it does not stop the program the statement
        // finishes normally and EXPECT_DEATH fails.
        other.join();
    };
    EXPECT_DEATH(fromAnotherThread([&] { container.read(sourceProvider); }), "off its thread.*holder source");
    // Fetched on the container's own thread, so that set() is the only call made from the other
    // one.
    auto source = container.notifier(sourceProvider);
    EXPECT_DEATH(fromAnotherThread([&] { source->set(2); }), "off its thread.*holder source");
    EXPECT_DEATH(fromAnotherThread([&] { container.invalidate(sourceProvider); }), "off its thread");
}
#endif

}  // namespace
