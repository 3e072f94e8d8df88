/*
 * Checks how holders of asynchronous values move between loading, data, reloading and error in a
 * Container. Most tests use loadedProvider, which watches sourceProvider, sleeps 100 ms and
 * multiplies by ten; setting the source starts it again. Time is a ManualClock, created before the
 * Container and moved by hand, so each test decides which computation has ended when it reads. The
 * rest cover overrides, notifiers, streams and the lifetime of a Ref.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "async/clock.h"
#include "async/manual_clock.h"
#include "source_holder.h"
#include "state/state.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::state;
using namespace std::chrono_literals;

namespace {

using test::sourceProvider;

QCoro::Task<int> loadTimesTen(Ref ref)
{
    // Watched before the sleep, so a change of source during those 100 ms already starts a new
    // computation. The source begins at 1, which makes the first result 10.
    const int source = ref.watch(sourceProvider);
    co_await sleepFor(100ms);
    if (source < 0)
        throw std::runtime_error("negative");
    co_return source * 10;
}
const FutureProvider<int> loadedProvider(&loadTimesTen, {.name = "loaded"});

TEST(AsyncHolderTest, LoadingThenDataThenReloadingKeepsPreviousData)
{
    ManualClock clock;
    Container container;
    std::vector<AsyncValue<int>> seen;
    auto subscription = container.listen(loadedProvider, [&](auto&, const AsyncValue<int>& next) { seen.push_back(next); });

    auto value = container.read(loadedProvider);
    EXPECT_TRUE(value.isLoading());
    EXPECT_FALSE(value.isReloading());
    EXPECT_EQ(value.valueOrNull(), nullptr);

    clock.advance(100ms);
    value = container.read(loadedProvider);
    ASSERT_TRUE(value.isData());
    EXPECT_EQ(value.requireValue(), 10);

    container.notifier(sourceProvider)->set(2);
    value = container.read(loadedProvider);
    EXPECT_TRUE(value.isReloading());
    ASSERT_NE(value.valueOrNull(), nullptr) << "readers that keep the last data see it while reloading";
    EXPECT_EQ(*value.valueOrNull(), 10);
    EXPECT_EQ(value.dataOrNull(), nullptr) << "readers that need fresh data see nothing known";

    clock.advance(100ms);
    EXPECT_EQ(container.read(loadedProvider).requireValue(), 20);
    // The first loading state is not reported to the listener: it gets 10, then reloading, then
    // 20.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].isData());
    EXPECT_TRUE(seen[1].isReloading());
    EXPECT_TRUE(seen[2].isData());
}

TEST(AsyncHolderTest, ErrorStateKeepsPreviousValueAndRethrowsOnRequire)
{
    ManualClock clock;
    Container container;
    auto subscription = container.listen(loadedProvider, [](auto&, auto&) {});
    clock.advance(100ms);
    // The reload fails after its 100 ms, because the source is negative. The 10 from before stays
    // readable through valueOrNull.
    container.notifier(sourceProvider)->set(-1);
    clock.advance(100ms);
    auto value = container.read(loadedProvider);
    EXPECT_TRUE(value.isError());
    EXPECT_THROW(value.requireValue(), std::runtime_error);
    ASSERT_NE(value.valueOrNull(), nullptr);
    EXPECT_EQ(*value.valueOrNull(), 10);
}

TEST(AsyncHolderTest, OnlyTheLatestComputationSettlesTheValue)
{
    ManualClock clock;
    Container container;
    auto subscription = container.listen(loadedProvider, [](auto&, auto&) {});
    // The first computation would end at 100 ms with 10; the second starts at 50 ms and ends at
    // 150 ms with 30. At 100 ms the value must therefore still be loading.
    clock.advance(50ms);
    container.notifier(sourceProvider)->set(3);  // a newer computation starts
    clock.advance(50ms);                         // the first one ends now
    EXPECT_TRUE(container.read(loadedProvider).isLoading()) << "a stale result must not land";
    clock.advance(50ms);
    EXPECT_EQ(container.read(loadedProvider).requireValue(), 30);
}

QCoro::Task<int> plusOne(Ref ref)
{
    // awaitData also follows the other holder: source 1 gives 10 + 1 = 11, and source 4 gives 41.
    // Nothing sleeps here, so one advance of 100 ms settles both holders.
    co_return co_await awaitData(ref, loadedProvider) + 1;
}
const FutureProvider<int> chainedProvider(&plusOne, {.name = "chained"});

TEST(AsyncHolderTest, AwaitDataWaitsForAnotherHolderAndFollowsIt)
{
    ManualClock clock;
    Container container;
    auto subscription = container.listen(chainedProvider, [](auto&, auto&) {});
    EXPECT_TRUE(container.read(chainedProvider).isLoading());
    clock.advance(100ms);
    EXPECT_EQ(container.read(chainedProvider).requireValue(), 11);
    container.notifier(sourceProvider)->set(4);
    clock.advance(100ms);
    EXPECT_EQ(container.read(chainedProvider).requireValue(), 41);
}

TEST(AsyncHolderTest, OverrideWithValueIsDataAtOnce)
{
    // The override takes the place of the loading task, so no clock is needed and the first read
    // finds data.
    Container container({loadedProvider.overrideWithValue(5)});
    EXPECT_EQ(container.read(loadedProvider).requireValue(), 5);
}

class Session : public AsyncNotifier<QString> {
public:
    // Never suspends, so the first read already finds "closed". open() then replaces the state
    // directly, without another build.
    QCoro::Task<QString> build(Ref) override { co_return QStringLiteral("closed"); }
    void open() { setState(AsyncValue<QString>::data(QStringLiteral("open"))); }
};
const AsyncNotifierProvider<Session> sessionProvider({}, {.name = "session"});

TEST(AsyncHolderTest, AsyncNotifierBuildsThenItsOperationsSetState)
{
    Container container;
    EXPECT_EQ(container.read(sessionProvider).requireValue(), QStringLiteral("closed"));
    container.notifier(sessionProvider)->open();
    EXPECT_EQ(container.read(sessionProvider).requireValue(), QStringLiteral("open"));
}

// A stream holder fed from outside, the way a link-state signal feeds one.
std::function<void(bool)> pushLink;
const StreamProvider<bool> linkProvider(
    [](Ref& ref, StreamSink<bool> sink) {
        // pushLink is empty until the provider is first built, so a test must listen or read
        // before calling it.
        pushLink = [sink](bool online) { sink.add(online); };
        // Clears the function with the holder, so that it does not keep a sink whose holder is
        // gone.
        ref.onDispose([] { pushLink = nullptr; });
    },
    {.name = "link"});

TEST(AsyncHolderTest, StreamHolderDeliversEveryChangeWithPreviousValue)
{
    Container container;
    std::vector<std::pair<bool, bool>> edges;  // (previous data, next data)
    auto subscription = container.listen(linkProvider, [&](const AsyncValue<bool>* previous, const AsyncValue<bool>& next) {
        // previous may be null or, while loading, hold no value; both count as false.
        const bool before = previous && previous->valueOrNull() && *previous->valueOrNull();
        edges.emplace_back(before, *next.valueOrNull());
    });
    EXPECT_TRUE(container.read(linkProvider).isLoading());
    pushLink(true);
    pushLink(true);
    pushLink(false);
    ASSERT_EQ(edges.size(), 2u) << "an event equal to the value held changes nothing";
    EXPECT_EQ(edges[0], std::make_pair(false, true));
    EXPECT_EQ(edges[1], std::make_pair(true, false));
}

TEST(AsyncHolderTest, RefOfARebuiltHolderIsNoLongerMounted)
{
    // Static, so that the provider's lambda can reach it without a capture.
    static std::optional<Ref> captured;
    static const Provider<int> capturing(
        [](Ref& ref) {
            captured = ref;
            return ref.watch(sourceProvider);
        },
        {.name = "capturing"});
    Container container;
    auto subscription = container.listen(capturing, [](auto&, auto&) {});
    // A copy is needed, since the rebuild overwrites captured with its own Ref.
    Ref first = *captured;
    EXPECT_TRUE(first.mounted());
    container.notifier(sourceProvider)->set(9);
    EXPECT_FALSE(first.mounted());
    EXPECT_THROW(first.read(sourceProvider), DisposedRefError);
    // Without a rebuild this would still be the first Ref, and unmounted.
    EXPECT_TRUE(captured->mounted());
    // captured is static and would otherwise outlive the Container its Ref belongs to.
    captured.reset();
}

}  // namespace
