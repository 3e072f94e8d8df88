#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "async/clock.h"
#include "async/manual_clock.h"
#include "captured_failures.h"
#include "source_holder.h"
#include "state/state.h"

using namespace tillora;
using namespace tillora::state;
using namespace std::chrono_literals;

namespace {

using test::sourceProvider;

const Provider<int> doubledProvider([](Ref& ref) { return ref.watch(sourceProvider) * 2; }, {.name = "doubled"});
const Provider<int> quadrupledProvider([](Ref& ref) { return ref.watch(doubledProvider) * 2; },
                                       {.name = "quadrupled"});

QCoro::Task<int> loadTimesTen(Ref ref)
{
    const int source = ref.watch(sourceProvider);
    co_await sleepFor(100ms);
    co_return source * 10;
}
const FutureProvider<int> loadedProvider(&loadTimesTen, {.name = "loaded"});
const Provider<int> loadedPlusOneProvider(
    [](Ref& ref) {
        const auto* loaded = ref.watch(loadedProvider).valueOrNull();
        return loaded ? *loaded + 1 : -1;
    },
    {.name = "loadedPlusOne"});

// A listener that throws, on three kinds of change: an operation setting a
// notifier's state, a holder rebuilt because what it watches changed (the
// change happens inside its build), and an asynchronous holder settling.
// Each time the other listener still hears, the holder keeps its value, the
// holder's dependent is marked and recomputes, and what was thrown is logged
// with the holder's name.
struct ThrowingListenerCase {
    const char* name;
    const char* holder;
    std::function<Subscription(Container&, std::function<void()>)> listen;
    int expectedValue;       // the holder's value after the change
    int expectedDependent;   // its dependent's
    std::function<int(Container&)> value;
    std::function<int(Container&)> dependent;
};

void PrintTo(const ThrowingListenerCase& test, std::ostream* out)
{
    *out << test.name;
}

template <class P>
std::function<Subscription(Container&, std::function<void()>)> listenTo(const P& provider)
{
    return [&provider](Container& container, std::function<void()> heard) {
        return container.listen(provider, [heard](auto&, auto&) { heard(); });
    };
}

const ThrowingListenerCase throwingListenerCases[] = {
    {"OperationSetsState", "source", listenTo(sourceProvider), 5, 10,
     [](Container& c) { return c.read(sourceProvider); }, [](Container& c) { return c.read(doubledProvider); }},
    {"RebuildChangesValue", "doubled", listenTo(doubledProvider), 10, 20,
     [](Container& c) { return c.read(doubledProvider); }, [](Container& c) { return c.read(quadrupledProvider); }},
    {"AsyncHolderSettles", "loaded", listenTo(loadedProvider), 50, 51,
     [](Container& c) { return c.read(loadedProvider).requireValue(); },
     [](Container& c) { return c.read(loadedPlusOneProvider); }},
};

class ThrowingListenerTest : public ::testing::TestWithParam<ThrowingListenerCase> {};

TEST_P(ThrowingListenerTest, TheOthersHearAndDependentsAreMarked)
{
    const auto& test = GetParam();
    ManualClock clock;
    test::CapturedFailures failures;
    Container container;
    bool armed = false;
    int heardByFirst = 0;
    int heardBySecond = 0;
    auto first = test.listen(container, [&] {
        ++heardByFirst;
        if (armed)
            throw std::runtime_error("screen gone");
    });
    auto second = test.listen(container, [&] { ++heardBySecond; });
    clock.advance(100ms);
    test.dependent(container);  // built once, so only marking can refresh it
    const int before = heardBySecond;

    armed = true;
    container.notifier(sourceProvider)->set(5);
    clock.advance(100ms);

    EXPECT_GT(heardByFirst, 0);
    EXPECT_GT(heardBySecond, before) << "the listener after the throwing one still hears";
    EXPECT_EQ(test.value(container), test.expectedValue) << "the throw is not the holder's value";
    EXPECT_EQ(test.dependent(container), test.expectedDependent) << "the dependent was marked stale";
    ASSERT_FALSE(failures.lines().isEmpty());
    EXPECT_EQ(failures.lines().front(), QStringLiteral("listener of holder %1: screen gone").arg(test.holder));
}

INSTANTIATE_TEST_SUITE_P(Changes, ThrowingListenerTest, ::testing::ValuesIn(throwingListenerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Listeners A and B on one holder (1 at first). When a listener hears a
// value listed in its script it sets the holder to each of the values given
// there, from inside the notification. Every listener must hear every
// change once, in the order made, with the right previous value.
struct ReentrantCase {
    const char* name;
    std::map<int, std::vector<int>> scriptA;
    std::map<int, std::vector<int>> scriptB;
    std::vector<std::pair<int, int>> heard;  // (previous, next), the same for A and B
};

const ReentrantCase reentrantCases[] = {
    {"ASetsAgain", {{2, {3}}}, {}, {{1, 2}, {2, 3}}},
    {"ASetsTwice", {{2, {3, 4}}}, {}, {{1, 2}, {2, 3}, {3, 4}}},
    {"BothSet", {{2, {3}}}, {{3, {4}}}, {{1, 2}, {2, 3}, {3, 4}}},
    {"ASetsBack", {{2, {1}}}, {}, {{1, 2}, {2, 1}}},
    {"ASetsTheSameValue", {{2, {2}}}, {}, {{1, 2}}},
};

void PrintTo(const ReentrantCase& test, std::ostream* out)
{
    *out << test.name;
}

class ReentrantChangeTest : public ::testing::TestWithParam<ReentrantCase> {};

TEST_P(ReentrantChangeTest, ChangesMadeByListenersArriveAfterTheRoundInOrder)
{
    const auto& test = GetParam();
    Container container;
    auto source = container.notifier(sourceProvider);
    std::vector<std::pair<int, int>> heardByA;
    std::vector<std::pair<int, int>> heardByB;
    bool referenceMoved = false;
    const auto listener = [&](std::vector<std::pair<int, int>>& heard, const std::map<int, std::vector<int>>& script) {
        return [&](const auto& previous, const int& next) {
            const int seen = next;
            heard.emplace_back(previous ? *previous : -1, next);
            if (auto found = script.find(next); found != script.end()) {
                for (int value : found->second)
                    source->set(value);
            }
            referenceMoved = referenceMoved || next != seen;
        };
    };
    auto a = container.listen(sourceProvider, listener(heardByA, test.scriptA));
    auto b = container.listen(sourceProvider, listener(heardByB, test.scriptB));

    source->set(2);

    EXPECT_EQ(heardByA, test.heard);
    EXPECT_EQ(heardByB, test.heard);
    EXPECT_FALSE(referenceMoved) << "a listener's `next` must not change under it";
    EXPECT_EQ(container.read(sourceProvider), test.heard.back().second);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReentrantChangeTest, ::testing::ValuesIn(reentrantCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A listener that closes its own subscription, or another's, during a round.
TEST(ListenerRounds, AListenerClosedDuringARoundHearsNoMore)
{
    Container container;
    Subscription second;
    int heardBySecond = 0;
    auto first = container.listen(sourceProvider, [&](auto&, auto&) { second.close(); });
    second = container.listen(sourceProvider, [&](auto&, auto&) { ++heardBySecond; });
    container.notifier(sourceProvider)->set(2);
    container.notifier(sourceProvider)->set(3);
    EXPECT_EQ(heardBySecond, 0);
}

}  // namespace
