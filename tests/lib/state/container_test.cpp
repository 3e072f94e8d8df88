/*
 * Checks when a Container rebuilds its holders, what their listeners hear, when unused holders are
 * disposed, and how overrides and build errors spread. Several tests share one chain: the counter
 * starts at 1, doubled watches it, and sum adds unrelated to doubled. The providers are file-wide
 * constants while their values live in the Container a test creates, so a state set in one test
 * does not show in another. Build and dispose counts are globals instead and have to be reset. The
 * last test has a coroutine carry a WeakContainer across a wait and check it again before reading.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <qcoro/qcorotimer.h>

#include "state/state.h"
#include "support/run_task.h"

using namespace tillora::state;

namespace {

// Counts builds so tests can tell when a holder recomputed.
struct Counters {
    int base = 0;
    int doubled = 0;
    int unrelated = 0;
};
Counters counters;

class CounterNotifier : public Notifier<int> {
public:
    int build(Ref&) override { return 1; }
    void increment() { setState(state() + 1); }
    void set(int value) { setState(value); }
};

const NotifierProvider<CounterNotifier> counterProvider({}, {.name = "counter"});

const Provider<int> doubledProvider(
    [](Ref& ref) {
        ++counters.doubled;
        return ref.watch(counterProvider) * 2;
    },
    {.name = "doubled"});

const Provider<int> unrelatedProvider(
    [](Ref&) {
        ++counters.unrelated;
        return 7;
    },
    {.name = "unrelated"});

const Provider<int> sumProvider(
    [](Ref& ref) { return ref.watch(doubledProvider) + ref.watch(unrelatedProvider); }, {.name = "sum"});

class ContainerTest : public ::testing::Test {
protected:
    // The counters outlive a test, so without this reset the exact counts expected below would
    // depend on which tests ran before.
    void SetUp() override { counters = {}; }
};

TEST_F(ContainerTest, DependentsRebuildWhenWhatTheyWatchChangesAndOnlyThen)
{
    Container container;
    // The subscription keeps sum watched, and through it doubled and unrelated, so a change
    // rebuilds them without waiting for a read.
    auto subscription = container.listen(sumProvider, [](auto&, auto&) {});
    // The counter's 1 gives 1 * 2 + 7 = 9; after the increment it is 2 * 2 + 7 = 11.
    EXPECT_EQ(container.read(sumProvider), 9);
    EXPECT_EQ(counters.doubled, 1);
    EXPECT_EQ(counters.unrelated, 1);

    container.notifier(counterProvider)->increment();
    EXPECT_EQ(container.read(sumProvider), 11);
    EXPECT_EQ(counters.doubled, 2);
    EXPECT_EQ(counters.unrelated, 1) << "a holder that watches nothing that changed must not rebuild";

    // Setting the same value is not a change.
    container.notifier(counterProvider)->set(2);
    EXPECT_EQ(counters.doubled, 2);

    container.invalidate(unrelatedProvider);
    // No read comes between the invalidation and this check: a watched holder rebuilds at once.
    EXPECT_EQ(counters.unrelated, 2);
    EXPECT_EQ(counters.doubled, 2);
    EXPECT_EQ(container.read(sumProvider), 11);
}

TEST_F(ContainerTest, UnwatchedHolderRecomputesLazilyOnNextRead)
{
    Container container;
    EXPECT_EQ(container.read(doubledProvider), 2);
    container.notifier(counterProvider)->set(5);
    // Two changes cost one rebuild, since the stale holder computes from the latest state when
    // read: 6 * 2 = 12.
    container.notifier(counterProvider)->set(6);
    EXPECT_EQ(counters.doubled, 1) << "nobody watches doubled, so it waits for a read";
    EXPECT_EQ(container.read(doubledProvider), 12);
    EXPECT_EQ(counters.doubled, 2);
}

TEST_F(ContainerTest, ListenerGetsPreviousAndNextOncePerChange)
{
    Container container;
    std::vector<std::pair<std::optional<int>, int>> seen;
    auto subscription = container.listen(
        doubledProvider,
        [&](const int* previous, const int& next) {
            // The previous value is a null pointer on the immediate call, as there is none yet.
            // Both values are copied, so the checks do not rely on references handed to the
            // listener.
            seen.emplace_back(previous ? std::optional<int>(*previous) : std::nullopt, next);
        },
        /*fireImmediately=*/true);
    container.notifier(counterProvider)->increment();
    container.notifier(counterProvider)->increment();
    container.notifier(counterProvider)->set(3);  // unchanged
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(std::optional<int>(), 2));
    EXPECT_EQ(seen[1], std::make_pair(std::optional<int>(2), 4));
    EXPECT_EQ(seen[2], std::make_pair(std::optional<int>(4), 6));

    // The counter still moves from 3 to 4 after this, but the closed subscription adds no fourth
    // entry.
    subscription.close();
    container.notifier(counterProvider)->increment();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ContainerTest, OverrideReplacesHolderInThatContainerOnly)
{
    // Just doubled is replaced, so sum still adds the ordinary unrelated value: 100 + 7 = 107.
    Container faked({doubledProvider.overrideWithValue(100)});
    Container real;
    EXPECT_EQ(faked.read(sumProvider), 107);
    EXPECT_EQ(real.read(sumProvider), 9);

    class FakeCounter : public CounterNotifier {
    public:
        int build(Ref&) override { return 40; }
    };
    // Overriding with a factory swaps the notifier but keeps the dependents' own builds, so
    // doubled computes 40 * 2 = 80.
    Container withFakeNotifier({counterProvider.overrideWith([] { return std::make_shared<FakeCounter>(); })});
    EXPECT_EQ(withFakeNotifier.read(doubledProvider), 80);
}

const Family<int, Provider<QString>> labelProvider([](const int& id) {
    // The id is captured by value because the build runs later than this call, when the key
    // reference may no longer be valid.
    return Provider<QString>([id](Ref&) { return QStringLiteral("item %1").arg(id); }, {.name = "label"});
});

TEST_F(ContainerTest, FamilyKeysByArgument)
{
    Container container;
    const auto three = labelProvider(3);
    EXPECT_EQ(three, labelProvider(3));
    EXPECT_NE(three, labelProvider(4));
    EXPECT_EQ(container.read(labelProvider(3)), QStringLiteral("item 3"));
    EXPECT_EQ(container.read(labelProvider(4)), QStringLiteral("item 4"));
}

int disposed = 0;
const Provider<int> temporaryProvider(
    [](Ref& ref) {
        ref.onDispose([] { ++disposed; });
        return 1;
    },
    {.name = "temporary", .autoDispose = true});
const Provider<int> keptProvider(
    [](Ref& ref) {
        ref.onDispose([] { ++disposed; });
        return 2;
    },
    {.name = "kept"});
const Provider<int> watchesTemporary([](Ref& ref) { return ref.watch(temporaryProvider) + 1; },
                                     {.name = "watchesTemporary", .autoDispose = true});

TEST_F(ContainerTest, AutoDisposeHoldersGoWhenUnwatchedKeepAliveOnesStay)
{
    disposed = 0;
    Container container;
    {
        // Only the dependent is listened to; temporaryProvider has no listener of its own and must
        // survive through the watch.
        auto subscription = container.listen(watchesTemporary, [](auto&, auto&) {});
        auto kept = container.listen(keptProvider, [](auto&, auto&) {});
        container.collectUnused();
        EXPECT_TRUE(container.exists(temporaryProvider)) << "watched through a dependent";
    }
    // Both subscriptions have closed by now. One collection has to remove the whole chain: the
    // dependent, and then the holder that nothing watches any more.
    container.collectUnused();
    EXPECT_FALSE(container.exists(watchesTemporary));
    EXPECT_FALSE(container.exists(temporaryProvider));
    EXPECT_TRUE(container.exists(keptProvider));
    // Of the two holders collected, just temporaryProvider registered a dispose callback.
    // keptProvider has one too, but is still alive, so the count is 1.
    EXPECT_EQ(disposed, 1);

    // Collection also happens by itself on the next turn of the event loop.
    container.read(temporaryProvider);
    // The read leaves an unwatched auto-dispose holder behind, which stays until the event loop
    // gets its turn.
    EXPECT_TRUE(container.exists(temporaryProvider));
    QCoreApplication::processEvents();
    EXPECT_FALSE(container.exists(temporaryProvider));
}

// Kept outside the build so that the link outlives it and the test can close it later.
std::optional<KeepAliveLink> heldLink;
const Provider<int> selfKeptProvider(
    [](Ref& ref) {
        heldLink = ref.keepAlive();
        return 3;
    },
    {.name = "selfKept", .autoDispose = true});

TEST_F(ContainerTest, KeepAliveLinkHoldsAnAutoDisposeHolder)
{
    Container container;
    container.read(selfKeptProvider);
    container.collectUnused();
    EXPECT_TRUE(container.exists(selfKeptProvider));
    // Closing the link removes the hold, and the next collection then takes the holder.
    heldLink->close();
    container.collectUnused();
    EXPECT_FALSE(container.exists(selfKeptProvider));
    heldLink.reset();
}

// The return type is spelled out because a lambda that only throws would be deduced to return
// void.
const Provider<int> failingProvider([](Ref&) -> int { throw std::runtime_error("no base URL"); },
                                    {.name = "failing"});
const Provider<int> dependsOnFailing([](Ref& ref) { return ref.watch(failingProvider) + 1; }, {.name = "dependsOn"});

TEST_F(ContainerTest, BuildErrorsReachEveryReader)
{
    Container container;
    EXPECT_THROW(container.read(failingProvider), std::runtime_error);
    EXPECT_THROW(container.read(dependsOnFailing), std::runtime_error);
}

TEST_F(ContainerTest, RefListenIsClosedWhenTheHolderRebuilds)
{
    // Static, so that the provider's lambdas can reach it without capturing; set to zero
    // separately because a static keeps its value when the test is repeated.
    static int heard = 0;
    heard = 0;
    static const Provider<int> listening(
        [](Ref& ref) {
            // Listening, unlike watching, does not make this holder depend on the counter. An
            // increment calls the listener without a rebuild, and only a change of
            // unrelatedProvider replaces it.
            ref.listen(counterProvider, [](auto&, auto&) { ++heard; });
            return ref.watch(unrelatedProvider);
        },
        {.name = "listening"});
    Container container;
    auto subscription = container.listen(listening, [](auto&, auto&) {});
    container.notifier(counterProvider)->increment();
    EXPECT_EQ(heard, 1);
    container.invalidate(unrelatedProvider);  // rebuilds `listening`, replacing its listener
    container.notifier(counterProvider)->increment();
    // One call from each increment gives 2; a listener left over from the first build would make
    // it 3.
    EXPECT_EQ(heard, 2) << "the old listener must be gone, the new one hears once";
}

}  // namespace

namespace {

// What a coroutine holding the container across a wait checks afterwards.
QCoro::Task<int> readAfterWait(WeakContainer container, std::shared_ptr<QCoro::Task<>> wait)
{
    // The container may be destroyed while this is suspended, so the weak handle has to be tested
    // after the wait, not before it.
    co_await *wait;
    if (!container)
        co_return -1;
    co_return container->read(counterProvider);
}

QCoro::Task<> nextTurn()
{
    // Even a zero delay goes through a timer, so the coroutine suspends until the event loop runs.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

TEST_F(ContainerTest, AWeakContainerTellsWhenTheContainerIsGone)
{
    WeakContainer weak;
    EXPECT_FALSE(weak);
    // Access through an empty handle throws instead of dereferencing null, both before one is
    // assigned and after its container is gone.
    EXPECT_THROW(weak->read(counterProvider), ContainerGoneError);
    {
        Container container;
        weak = container.weak();
        ASSERT_TRUE(weak);
        EXPECT_EQ(weak.get(), &container);
        EXPECT_EQ(weak->read(counterProvider), 1);
    }
    EXPECT_FALSE(weak);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_THROW(weak->read(counterProvider), ContainerGoneError);

    auto alive = std::make_unique<Container>();
    auto wait = std::make_shared<QCoro::Task<>>(nextTurn());
    // A QCoro task starts at once, so this one is already suspended on the wait when the container
    // is destroyed. It resumes inside runTask, finds the handle empty and returns -1.
    auto reading = readAfterWait(alive->weak(), wait);
    alive.reset();
    EXPECT_EQ(tillora::test::runTask(std::move(reading)), -1);
}

}  // namespace
