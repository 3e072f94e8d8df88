#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "async/clock.h"
#include "async/manual_clock.h"
#include "source_holder.h"
#include "state/state.h"

using namespace tillora;
using namespace tillora::state;
using namespace std::chrono_literals;

namespace {

using test::sourceProvider;

// A chain of holders that await one another: link 0 loads from the source
// (100 ms, failing for a negative source), link k awaits link k - 1 and adds
// one. Every build is counted, since each stands for a request or a query.
std::map<int, int> builds;

QCoro::Task<int> load(Ref ref)
{
    ++builds[0];
    const int source = ref.watch(sourceProvider);
    co_await sleepFor(100ms);
    if (source < 0)
        throw std::runtime_error("source refused");
    co_return source * 10;
}

QCoro::Task<int> awaitPrevious(Ref ref, int link);

const Family<int, FutureProvider<int>> chainProvider([](const int& link) {
    return link == 0 ? FutureProvider<int>(&load, {.name = "chain"})
                     : FutureProvider<int>(&awaitPrevious, link, {.name = "chain"});
});

QCoro::Task<int> awaitPrevious(Ref ref, int link)
{
    ++builds[link];
    co_return co_await awaitData(ref, chainProvider(link - 1)) + 1;
}

class AwaitingTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { builds.clear(); }

    ManualClock clock;
    Container container;
};

// However long the chain, each link builds once while the first one loads,
// and once more for each later change of what it awaits.
TEST_P(AwaitingTest, EachLinkOfAChainBuildsOncePerChangeOfWhatItAwaits)
{
    const int last = GetParam() - 1;
    auto subscription = container.listen(chainProvider(last), [](auto&, auto&) {});
    EXPECT_TRUE(container.read(chainProvider(last)).isLoading());
    clock.advance(100ms);
    ASSERT_TRUE(container.read(chainProvider(last)).isData());
    EXPECT_EQ(container.read(chainProvider(last)).requireValue(), 10 + last);
    for (int link = 0; link <= last; ++link)
        EXPECT_EQ(builds[link], 1) << "link " << link << " while the first load completes";

    // A new computation of the first link is a change for every link.
    container.notifier(sourceProvider)->set(2);
    clock.advance(100ms);
    EXPECT_EQ(container.read(chainProvider(last)).requireValue(), 20 + last);
    for (int link = 0; link <= last; ++link)
        EXPECT_EQ(builds[link], 2) << "link " << link << " after the source changed";

    // So is an invalidation, and an error replacing the data.
    container.invalidate(chainProvider(0));
    clock.advance(100ms);
    for (int link = 0; link <= last; ++link)
        EXPECT_EQ(builds[link], 3) << "link " << link << " after an invalidation";
    container.notifier(sourceProvider)->set(-1);
    clock.advance(100ms);
    EXPECT_THROW(container.read(chainProvider(last)).requireValue(), std::runtime_error);
    for (int link = 0; link <= last; ++link)
        EXPECT_EQ(builds[link], 4) << "link " << link << " after the first link failed";
}

INSTANTIATE_TEST_SUITE_P(ChainLengths, AwaitingTest, ::testing::Values(1, 2, 4, 10),
                         [](const auto& info) { return "links" + std::to_string(info.param); });

// A holder that watches the loading holder (rather than awaiting it) still
// hears it settle: its value is the loading state itself.
int watcherBuilds = 0;
const Provider<bool> loadedYetProvider(
    [](Ref& ref) {
        ++watcherBuilds;
        return ref.watch(chainProvider(0)).isData();
    },
    {.name = "loadedYet"});

TEST(AwaitingWatchers, AWatcherOfAnAsyncHolderRebuildsWhenItSettles)
{
    builds.clear();
    watcherBuilds = 0;
    ManualClock clock;
    Container container;
    auto subscription = container.listen(loadedYetProvider, [](auto&, auto&) {});
    EXPECT_FALSE(container.read(loadedYetProvider));
    clock.advance(100ms);
    EXPECT_TRUE(container.read(loadedYetProvider));
    EXPECT_EQ(watcherBuilds, 2);
    EXPECT_EQ(builds[0], 1);
}

// An awaiting computation replaced while it waits stops when it resumes:
// what comes after its wait (a request, a write) does not run for nothing.
int afterWait = 0;
QCoro::Task<int> countAfterWait(Ref ref)
{
    const int value = co_await awaitData(ref, chainProvider(0));
    ++afterWait;
    co_return value;
}
const FutureProvider<int> countingAwaiter(&countAfterWait, {.name = "countingAwaiter"});

TEST(AwaitingWatchers, AComputationReplacedWhileWaitingStopsWhenItResumes)
{
    builds.clear();
    afterWait = 0;
    ManualClock clock;
    Container container;
    auto subscription = container.listen(countingAwaiter, [](auto&, auto&) {});
    clock.advance(50ms);
    container.invalidate(countingAwaiter);  // a second computation now waits too
    clock.advance(50ms);
    EXPECT_EQ(container.read(countingAwaiter).requireValue(), 10);
    EXPECT_EQ(afterWait, 1);
}

}  // namespace
