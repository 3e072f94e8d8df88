#include <gtest/gtest.h>

#include <memory>

#include "captured_failures.h"
#include "state/state.h"

using namespace tillora;
using namespace tillora::state;

namespace {

const Family<int, Provider<QString>> orderLabelProvider([](const int& id) {
    return Provider<QString>([id](Ref&) { return QStringLiteral("order %1").arg(id); },
                             {.name = "orderLabel", .autoDispose = true});
});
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
        member = orderLabelProvider(7);
        EXPECT_TRUE(member.expired()) << "nobody holds it yet";

        EXPECT_EQ(till.read(orderLabelProvider(7)), QStringLiteral("order 7"));
        auto watching = display.listen(orderLabelProvider(7), [](auto&, auto&) {});
        member = orderLabelProvider(7);
        EXPECT_EQ(orderLabelProvider.size(), 1u);

        till.collectUnused();  // the till's node goes; the display's stays
        EXPECT_FALSE(member.expired());
        EXPECT_EQ(member.lock(), orderLabelProvider(7)) << "the same member while alive";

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
        EXPECT_EQ(branchProvider.size(), 1u);
    }
    EXPECT_EQ(branchProvider.size(), 0u);
}

TEST(FamilyMembers, ThousandsOfKeysLeaveNothingBehind)
{
    Container container;
    for (int id = 0; id < 5000; ++id)
        container.read(orderLabelProvider(id));
    container.collectUnused();
    EXPECT_EQ(orderLabelProvider.size(), 0u);
}

TEST(FamilyMembers, AMemberIsNamedAfterItsKey)
{
    EXPECT_EQ(orderLabelProvider(42)->name(), "orderLabel(42)");
    EXPECT_EQ(branchProvider(std::nullopt)->name(), "branch(none)");

    test::CapturedFailures failures;
    Container container;
    auto subscription = container.listen(orderLabelProvider(42), [](auto&, auto&) { throw std::runtime_error("boom"); });
    container.invalidate(orderLabelProvider(42));  // same text: nobody told
    EXPECT_TRUE(failures.lines().isEmpty());
    auto other = container.listen(
        orderLabelProvider(43), [](auto&, auto&) { throw std::runtime_error("boom"); }, /*fireImmediately=*/true);
    EXPECT_EQ(failures.lines(), QStringList{QStringLiteral("listener of holder orderLabel(43): boom")});
}

TEST(FamilyMembers, AnOverriddenMemberKeepsItsIdentity)
{
    Container container({branchProvider(5)->overrideWithValue(50)});
    EXPECT_EQ(container.read(branchProvider(5)), 50);
    EXPECT_EQ(container.read(branchProvider(6)), 6);
}

}  // namespace
