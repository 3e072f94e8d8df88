/*
 * Checks how long the members of a Family live, how they are named and how visit walks them. A
 * family makes a member when called with a key and gives back the same one while something holds
 * it: a handle, or a node in some container. The tests therefore watch the family's size and weak
 * pointers while containers read, collect and go away. The families are file-wide, so a handle or
 * container left alive would show in the sizes later tests expect.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "captured_failures.h"
#include "source_holder.h"
#include "state/state.h"

using namespace tillora;
using namespace tillora::state;

namespace {

const Family<int, Provider<QString>> orderLabelProvider([](const int& id) {
    return Provider<QString>([id](Ref&) { return QStringLiteral("order %1").arg(id); },
                             {.name = "orderLabel", .autoDispose = true});
});
// Without auto-dispose, a node for one of these members stays until its container is destroyed. An
// empty key is a valid key of its own, with the value 0.
const Family<std::optional<qint64>, Provider<int>> branchProvider([](const std::optional<qint64>& branch) {
    return Provider<int>([branch](Ref&) { return branch ? int(*branch) : 0; }, {.name = "branch"});
});

// Members come and go with the nodes that hold them, in every container.
TEST(FamilyMembers, AMemberIsReleasedWhenNoContainerHoldsANodeForIt)
{
    std::weak_ptr<const Provider<QString>> member;
    {
        Container till;
        Container display;
        // The returned handle is a temporary that dies with this statement, and a weak pointer
        // does not hold the member, so it has expired by the next line.
        member = orderLabelProvider(7);
        EXPECT_TRUE(member.expired()) << "nobody holds it yet";

        EXPECT_EQ(till.read(orderLabelProvider(7)), QStringLiteral("order 7"));
        auto watching = display.listen(orderLabelProvider(7), [](auto&, auto&) {});
        member = orderLabelProvider(7);
        // Two containers have a node for key 7, yet they share one member, so the family counts it
        // once.
        EXPECT_EQ(orderLabelProvider.size(), 1u);

        till.collectUnused();  // the till's node goes; the display's stays
        EXPECT_FALSE(member.expired());
        EXPECT_EQ(member.lock(), orderLabelProvider(7)) << "the same member while alive";

        // Closing makes the display's node collectable; collecting it then drops the last hold on
        // the member.
        watching.close();
        display.collectUnused();
        EXPECT_TRUE(member.expired());
        EXPECT_EQ(orderLabelProvider.size(), 0u);
    }
    // A member that is not auto-dispose goes with the container.
    {
        Container container;
        EXPECT_EQ(container.read(branchProvider(3)), 3);
        container.collectUnused();
        member.reset();
        // The node outlives the collection above although nothing watches it, and it keeps its
        // member with it.
        EXPECT_EQ(branchProvider.size(), 1u);
    }
    EXPECT_EQ(branchProvider.size(), 0u);
}

TEST(FamilyMembers, ThousandsOfKeysLeaveNothingBehind)
{
    Container container;
    for (int id = 0; id < 5000; ++id)
        container.read(orderLabelProvider(id));
    // No event loop runs during the loop above, so the collection is asked for here; the 5000
    // nodes are what still holds the members.
    container.collectUnused();
    EXPECT_EQ(orderLabelProvider.size(), 0u);
}

TEST(FamilyMembers, AMemberIsNamedAfterItsKey)
{
    EXPECT_EQ(orderLabelProvider(42)->name(), "orderLabel(42)");
    EXPECT_EQ(branchProvider(std::nullopt)->name(), "branch(none)");

    // Declared before the container, so the handler is still in place while the container and its
    // subscriptions are destroyed.
    test::CapturedFailures failures;
    Container container;
    auto subscription = container.listen(orderLabelProvider(42), [](auto&, auto&) { throw std::runtime_error("boom"); });
    container.invalidate(orderLabelProvider(42));  // same text: nobody told
    EXPECT_TRUE(failures.lines().isEmpty());
    // Firing immediately runs the throwing listener inside listen. The error goes to the failure
    // handler under the member's name, and listen still returns its subscription.
    auto other = container.listen(
        orderLabelProvider(43), [](auto&, auto&) { throw std::runtime_error("boom"); }, /*fireImmediately=*/true);
    EXPECT_EQ(failures.lines(), QStringList{QStringLiteral("listener of holder orderLabel(43): boom")});
}

TEST(FamilyMembers, AnOverriddenMemberKeepsItsIdentity)
{
    // The override belongs to the member for key 5. The later call with 5 must yield that same
    // member, or the read would give 5 instead of 50.
    Container container({branchProvider(5)->overrideWithValue(50)});
    EXPECT_EQ(container.read(branchProvider(5)), 50);
    EXPECT_EQ(container.read(branchProvider(6)), 6);
}

// Builds counted per key, for seeing which members a visit rebuilt.
std::map<int, int> buildsOf;
const Family<int, Provider<int>> countedProvider([](const int& id) {
    return Provider<int>(
        [id](Ref& ref) {
            ++buildsOf[id];
            // With the source at its initial 1, key 2 gives 1 * 100 + 2 = 102.
            return ref.watch(test::sourceProvider) * 100 + id;
        },
        {.name = "counted"});
});

TEST(FamilyVisit, VisitsTheLiveMembersInKeyOrderAndNoneThatWereReleased)
{
    std::vector<std::pair<int, std::string>> seen;
    orderLabelProvider.visit([&](const int& key, const auto& member) { seen.emplace_back(key, member->name()); });
    EXPECT_TRUE(seen.empty()) << "nothing alive yet";

    Container container;
    auto keepThree = orderLabelProvider(3);  // a handle alone keeps a member
    container.read(orderLabelProvider(9));   // auto-dispose: released below
    auto watching = container.listen(orderLabelProvider(1), [](auto&, auto&) {});
    orderLabelProvider.visit([&](const int& key, const auto& member) {
        seen.emplace_back(key, member->name());
        // Calling the family from inside its own visit must work, and must find the living member,
        // not make a second one.
        EXPECT_EQ(member, orderLabelProvider(key)) << "the very member";
    });
    // The members were made in the order 3, 9, 1, so the sorted result shows that keys decide the
    // order.
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                        {1, "orderLabel(1)"}, {3, "orderLabel(3)"}, {9, "orderLabel(9)"}}));

    // Releases just 9: the subscription holds 1 and the handle holds 3.
    container.collectUnused();
    seen.clear();
    orderLabelProvider.visit([&](const int& key, const auto&) { seen.emplace_back(key, ""); });
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, ""}, {3, ""}}));
}

// The use the visit is for: invalidating every member in a container, which
// rebuilds the watched ones at once and the others when next read. A visit
// may also make and release members without locking itself out.
TEST(FamilyVisit, InvalidatingEveryMemberRebuildsWhatIsWatchedNowAndTheRestOnRead)
{
    buildsOf.clear();
    Container container;
    auto watching = container.listen(countedProvider(1), [](auto&, auto&) {});
    EXPECT_EQ(container.read(countedProvider(2)), 102);
    EXPECT_EQ(buildsOf, (std::map<int, int>{{1, 1}, {2, 1}}));

    // Key 1 is listened to, so it rebuilds during the visit; key 2 is merely marked stale and
    // keeps its count of 1 until the read below.
    countedProvider.visit([&](const int&, const auto& member) { container.invalidate(member); });
    EXPECT_EQ(buildsOf, (std::map<int, int>{{1, 2}, {2, 1}})) << "only the watched member rebuilt at once";
    EXPECT_EQ(container.read(countedProvider(2)), 102);
    EXPECT_EQ(buildsOf, (std::map<int, int>{{1, 2}, {2, 2}}));

    int visited = 0;
    countedProvider.visit([&](const int& key, const auto&) {
        ++visited;
        if (key == 1)
            container.read(countedProvider(5));  // a new member made during the visit
        if (key == 2) {
            Container other;
            other.read(countedProvider(6));  // made and released with `other`
        }
    });
    EXPECT_EQ(visited, 2) << "members made during a visit are not part of it";
    // Keys 1, 2 and 5 remain because the outer container has nodes for them; 6 went when `other`
    // was destroyed at the end of its block.
    EXPECT_EQ(countedProvider.size(), 3u);
}

}  // namespace
