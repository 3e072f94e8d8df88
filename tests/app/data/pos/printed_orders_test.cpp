/*
 * Exercises the printed-orders set through a state container: marks go in through the notifier,
 * come back through has and read, and a listener counts the changes announced.
 */
#include "data/pos/printed_orders.h"

#include <gtest/gtest.h>

using namespace tillora;

namespace {

TEST(PrintedOrdersTest, RemembersEachOrderOnceForTheLifeOfItsContainer)
{
    state::Container app;
    int changes = 0;
    // The count is 1 after the first mark, so listening does not by itself call back with the
    // current set.
    auto subscription = app.listen(printedOrdersProvider, [&](auto*, const auto&) { ++changes; });
    const std::set<QString> kept = app.read(printedOrdersProvider);

    app.notifier(printedOrdersProvider)->markPrinted(QStringLiteral("12"));
    EXPECT_TRUE(app.notifier(printedOrdersProvider)->has(QStringLiteral("12")));
    // Ids match as whole text: neither the longer "120" nor the numerically equal "12.0" counts as
    // "12".
    EXPECT_FALSE(app.notifier(printedOrdersProvider)->has(QStringLiteral("120")));
    EXPECT_FALSE(app.notifier(printedOrdersProvider)->has(QStringLiteral("12.0")));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(kept.empty()) << "a set read before the mark is not changed in place";

    // A second mark of the same order tells nobody.
    app.notifier(printedOrdersProvider)->markPrinted(QStringLiteral("12"));
    EXPECT_EQ(changes, 1);
    app.notifier(printedOrdersProvider)->markPrinted(QStringLiteral("ORD-7"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(app.read(printedOrdersProvider), (std::set<QString>{QStringLiteral("12"), QStringLiteral("ORD-7")}));

    // Another run of the app (another container) starts with nothing printed.
    state::Container next;
    EXPECT_FALSE(next.notifier(printedOrdersProvider)->has(QStringLiteral("12")));
}

}  // namespace
