#include <gtest/gtest.h>

#include <QPushButton>

#include "app/ui/screens/pos_orders_screen/orders_screen_fixture.h"
#include "data/sync/manual_offline.h"
#include "ui/admin/error_view.h"
#include "ui/screens/pos_orders_screen/order_type_filter.h"
#include "ui/screens/pos_orders_screen/orders_tab_button.h"
#include "ui/screens/pos_orders_screen/queued_tab.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::waitUntil;
using Shown = ServerOrdersTab::Shown;
using Tab = OrdersView::Tab;

namespace {

class OrdersViewTest : public test::OrdersScreenTest {
protected:
    // Type and status are written after `extra` is filled, so they win over keys of the same name
    // in it. The other keys, such as scheduled_at or customer, go through to the seeded order
    // unchanged.
    Json seedTyped(const char* type, const char* status = "confirmed", Json extra = Json::object())
    {
        extra["type"] = type;
        extra["status"] = status;
        return seed(std::move(extra));
    }
    // isHidden tells whether the bar itself was hidden, whatever its parents do. A hidden bar
    // gives an empty list, so a leftover chip inside it is not reported as offered.
    QStringList chipLabels() const { return view->filterBar()->isHidden() ? QStringList() : view->filterBar()->chipLabels(); }
    void tapChip(const QString& label)
    {
        // The loop ends at the tapped chip because a tap can change the set of chips, as when
        // clearing "Delivery" removes that chip. An unknown label fails the test instead of
        // passing silently.
        for (QPushButton* chip : view->filterBar()->chips()) {
            if (chip->text() == label) {
                tap(chip);
                return;
            }
        }
        ADD_FAILURE() << "no chip " << label.toStdString();
    }
    // Keeps the order in which the tab shows its cards, so comparisons against a list also check
    // the sequence.
    QStringList references(Tab which) const
    {
        QStringList found;
        for (OrderCard* card : tab(which)->cards())
            found << referenceOf(card->order());
        return found;
    }
};

TEST_F(OrdersViewTest, TheFilterBarIsBuiltFromActiveAndUpcomingTypesAndFiltersEveryTab)
{
    const Json delivery = seedTyped("delivery");
    const Json dineIn = seedTyped("dine_in");
    const Json takeaway = seedTyped("takeaway");
    // The scheduled time is what sets this order apart: the checks below find it in the upcoming
    // list and the other five confirmed orders in the active one.
    const Json later = seedTyped("pick_up", "confirmed", {{"scheduled_at", "2026-12-28 12:00"}});
    // A type of the cloud's own, and one in the completed list alone.
    stored(seed({{"type", "catering"}, {"status", "confirmed"}}))["type"] = {{"id", "catering"}};
    // Changes just the name inside the stored type, so the id stays drive_thru while the chip must
    // read "Drive-thru". The catering order above had its whole type replaced by an id, which
    // leaves no name to show.
    stored(seed({{"type", "drive_thru"}, {"status", "confirmed"}}))["type"]["name"] = "Drive-thru";
    const Json done = seedTyped("kiosk", "completed");
    openView();
    EXPECT_EQ(chipLabels(), (QStringList{"All", "Dine-In", "Takeaway", "Delivery", "Pick-up", "catering", "Drive-thru"}))
        << "ranked, the rest by id, a type without a name by its id; completed types not offered";
    EXPECT_EQ(references(Tab::active).size(), 5);
    EXPECT_EQ(references(Tab::upcoming), (QStringList{referenceOf(later)}));
    EXPECT_EQ(references(Tab::completed), (QStringList{referenceOf(done)}));

    tapChip(QStringLiteral("Delivery"));
    EXPECT_EQ(references(Tab::active), (QStringList{referenceOf(delivery)}));
    EXPECT_EQ(tab(Tab::upcoming)->shown(), Shown::noMatch);
    EXPECT_EQ(tab(Tab::completed)->shown(), Shown::noMatch) << "the completed order has another type";
    // Index 3 is "Delivery": All is 0, Dine-In 1 and Takeaway 2.
    EXPECT_TRUE(view->filterBar()->chips()[3]->property("selected").toBool());
    shoot(QStringLiteral("orders_filtered_en"));

    // Its orders go: the chip stays, selected, and the tab offers "Show all".
    stored(delivery)["status"] = {{"id", "completed"}};
    // The status was written straight into the stored order, bypassing any request, so derive is
    // run on it before the lists are read again.
    order_state::derive(stored(delivery));
    tap(view->refreshButton());
    settle();
    // No active or upcoming order has this type any more, so the chip is there just because it is
    // selected.
    EXPECT_TRUE(chipLabels().contains(QStringLiteral("Delivery")));
    EXPECT_EQ(tab(Tab::active)->shown(), Shown::noMatch);
    EXPECT_EQ(references(Tab::completed), (QStringList{referenceOf(delivery)})) << "the delivery is now completed";
    view->setCurrentTab(Tab::completed);
    EXPECT_EQ(tab(Tab::completed)->shown(), Shown::list);

    // Tapping the selected chip clears it; "Show all" does too.
    tapChip(QStringLiteral("Delivery"));
    EXPECT_FALSE(view->typeFilter());
    // With the selection gone nothing holds the chip: the one delivery is completed, and completed
    // orders add no types.
    EXPECT_FALSE(chipLabels().contains(QStringLiteral("Delivery")));
    tapChip(QStringLiteral("Takeaway"));
    view->setCurrentTab(Tab::upcoming);
    // The upcoming tab holds a pick-up alone, so the Takeaway filter leaves it without a match and
    // its "Show all" button is there to be tapped.
    tap(tab(Tab::upcoming)->widget()->findChild<QPushButton*>(QStringLiteral("order_list_show_all")));
    EXPECT_FALSE(view->typeFilter());
    EXPECT_EQ(references(Tab::upcoming), (QStringList{referenceOf(later)}));
    (void)dineIn;
    (void)takeaway;
}

TEST_F(OrdersViewTest, EachTabHasItsOwnEmptyTextAndNoFilterBarWithoutActiveOrUpcomingOrders)
{
    seedTyped("takeaway", "completed");
    openView();
    EXPECT_TRUE(view->filterBar()->isHidden()) << "completed orders give no types";
    EXPECT_EQ(view->filterBar()->height(), 0);
    EXPECT_EQ(tab(Tab::active)->shown(), Shown::empty);
    EXPECT_EQ(tab(Tab::active)->emptyText(), QStringLiteral("No active orders"));
    EXPECT_EQ(tab(Tab::upcoming)->emptyText(), QStringLiteral("No upcoming orders"));
    EXPECT_EQ(tab(Tab::completed)->shown(), Shown::list);
    shoot(QStringLiteral("orders_empty_en"));
}

TEST_F(OrdersViewTest, PlaceholdersUntilTheFirstAnswerThenTheTabsStateAlone)
{
    // The active list stalls; the others answer.
    // (Every time: the lists load again once the link is known.)
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/active"), CloudReply::stalled(), -1);
    // Two lists answer with 403 while the active one hangs, so three independent tab states can be
    // observed in one view.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/upcoming"),
                    CloudReply::json(403, Json{{"message", "This action is unauthorized."}}), -1);
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders"),
                    CloudReply::json(403, Json{{"message", "This action is unauthorized."}}), -1);
    // The view is built by hand because openView ends in settle, which waits for all three lists
    // and would time out on the stalled one.
    container->notifier(selectedBranchProvider)->select(1);
    view = new OrdersView(*container, [] {});
    host->setPage(view);
    host->show();
    EXPECT_EQ(tab(Tab::active)->shown(), Shown::loading);
    EXPECT_EQ(tab(Tab::active)->widget()->objectName(), QStringLiteral("order_list_skeleton"));
    ASSERT_TRUE(waitUntil([&] { return tab(Tab::completed)->shown() == Shown::forbidden; }));
    ASSERT_TRUE(waitUntil([&] { return tab(Tab::upcoming)->shown() == Shown::forbidden; }));
    EXPECT_EQ(tab(Tab::active)->shown(), Shown::loading) << "a failing list never touches another tab";
    EXPECT_TRUE(tab(Tab::completed)->widget()->findChildren<QPushButton*>().isEmpty()) << "no Retry when forbidden";
    view->setCurrentTab(Tab::completed);
    shoot(QStringLiteral("orders_forbidden_en"));
    // The stalled list gives up at the client's receive limit and says so.
    clock.advance(std::chrono::seconds(25));
    ASSERT_TRUE(waitUntil([&] { return tab(Tab::active)->shown() == Shown::failed; }));
}

TEST_F(OrdersViewTest, AnErrorShowsItsTextAndRetryLoadsThatTabAgain)
{
    seedTyped("takeaway");
    openView();
    // Scripted after the view has opened, so the first load succeeds and the refresh meets the
    // error. The reply is used up by that refresh; the retry gets the cloud's normal answer, an
    // empty list.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/upcoming"), CloudReply::json(500, Json{{"message", "Server Error"}}));
    tap(view->refreshButton());
    settle();
    ASSERT_EQ(tab(Tab::upcoming)->shown(), Shown::failed);
    ErrorView* error = tab(Tab::upcoming)->errorView();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("ApiException(server, 500): Server Error"));
    // Both counts are taken after the failed refresh, so any difference later comes from the retry
    // alone.
    const qsizetype active = gets("orders/active");
    const qsizetype upcoming = gets("orders/upcoming");
    tap(error->retryButton());
    settle();
    EXPECT_EQ(gets("orders/upcoming"), upcoming + 1);
    EXPECT_EQ(gets("orders/active"), active) << "Retry reloads its own tab only";
    EXPECT_EQ(tab(Tab::upcoming)->shown(), Shown::empty);
}

TEST_F(OrdersViewTest, WorkingOfflineShowsTheOfflinePaneOnEveryServerTabAndTheQueuedTabStillWorks)
{
    seedTyped("takeaway");
    storeSale();
    openView();
    ASSERT_EQ(tab(Tab::active)->shown(), Shown::list);
    // Read before the toggle: an equal count afterwards proves that the offline pane came up
    // without another request for the active list.
    const qsizetype reads = gets("orders/active");
    container->notifier(manualOfflineProvider)->toggle();
    // Waits on the completed tab alone; the loop then requires the other two to have failed by
    // that time too.
    ASSERT_TRUE(waitUntil([&] { return tab(Tab::completed)->shown() == Shown::failed; }));
    for (Tab which : {Tab::active, Tab::upcoming, Tab::completed}) {
        ASSERT_EQ(tab(which)->shown(), Shown::failed);
        EXPECT_EQ(tab(which)->errorView()->message(),
                  QStringLiteral("You're offline. Server orders will appear when you reconnect — queued tickets are in the Queued tab."));
    }
    EXPECT_EQ(gets("orders/active"), reads) << "nothing sent offline";
    view->setCurrentTab(Tab::queued);
    ASSERT_TRUE(waitUntil([&] { return view->queuedTab()->shown() == QueuedTab::Shown::list; }));
    EXPECT_EQ(view->queuedTab()->cards().size(), 1u);
    view->setCurrentTab(Tab::active);
    shoot(QStringLiteral("orders_offline_en"));
}

TEST_F(OrdersViewTest, RefreshReloadsTheServerTabsAndKeepsWhatTheyShowMeanwhile)
{
    const Json first = seedTyped("takeaway");
    openView();
    // The path is matched exactly: "orders" counts the completed list's GET. If it also took in
    // orders/active and orders/upcoming, one refresh would raise it by 3, not by 1.
    const auto reads = std::array{gets("orders/active"), gets("orders/upcoming"), gets("orders")};
    seedTyped("delivery");
    tap(view->refreshButton());
    // Checked before settle, while the reload is still under way. The delivery is already in the
    // cloud, yet the tab must go on showing the takeaway alone.
    EXPECT_EQ(tab(Tab::active)->shown(), Shown::list) << "the list stays while it reloads";
    EXPECT_EQ(references(Tab::active), (QStringList{referenceOf(first)}));
    settle();
    EXPECT_EQ(gets("orders/active"), reads[0] + 1);
    EXPECT_EQ(gets("orders/upcoming"), reads[1] + 1);
    EXPECT_EQ(gets("orders"), reads[2] + 1);
    EXPECT_EQ(references(Tab::active).size(), 2);
}

TEST_F(OrdersViewTest, PullingALoadedListDownLoadsThatTabAgain)
{
    seedTyped("takeaway");
    openView();
    const qsizetype active = gets("orders/active");
    const qsizetype upcoming = gets("orders/upcoming");
    QWidget* viewport = tab(Tab::active)->viewport();
    const QPoint start(viewport->width() / 2, 10);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // The move is sent by hand so that it carries the held left button: a drag has no button of
    // its own but lists the pressed one. It takes the pointer from y 10 to y 100, a pull of 90
    // pixels.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 90)), viewport->mapToGlobal(QPointF(start + QPoint(0, 90))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 90));
    settle();
    EXPECT_EQ(gets("orders/active"), active + 1);
    EXPECT_EQ(gets("orders/upcoming"), upcoming);
}

TEST_F(OrdersViewTest, TheQueuedTabLabelCountsTheWaitingSales)
{
    openView();
    // The zero is a baseline, so the 2 below can come only from the two sales stored after the
    // view opened.
    EXPECT_EQ(view->tabButton(Tab::queued)->count(), 0);
    storeSale();
    storeSale();
    ASSERT_TRUE(waitUntil([&] { return view->tabButton(Tab::queued)->count() == 2; }));
    EXPECT_EQ(view->tabButton(Tab::queued)->text(), QStringLiteral("Queued"));
}

TEST(OrderFilterTest, TypesAreRankedAndTheSelectedOneStays)
{
    const auto order = [](const char* id) { return Json{{"type", {{"id", id}, {"name", id}}}}; };
    // The last order has a null type. It must add nothing to the types, but it still counts as an
    // order when no filter is set.
    OrderTab active{false, {order("zeta"), order("pick_up"), order("dine_in"), Json{{"type", nullptr}}}};
    OrderTab upcoming{false, {order("alpha"), order("dine_in"), order("takeaway")}};
    const OrderTab forbidden{true, {}};
    const auto ids = [](const std::vector<Json>& types) {
        QStringList found;
        for (const Json& type : types)
            found << jsonText(type["id"]);
        return found;
    };
    // dine_in occurs in both lists and comes out once. Known types keep their rank, and alpha and
    // zeta follow by id although zeta was read first.
    EXPECT_EQ(ids(order_filter::typesInData(&active, &upcoming, std::nullopt)),
              (QStringList{"dine_in", "takeaway", "pick_up", "alpha", "zeta"}));
    // No order here is a delivery; the selected type is added and takes its ranked place between
    // dine_in and pick_up. The forbidden list contributes nothing.
    EXPECT_EQ(ids(order_filter::typesInData(&active, &forbidden, Json{{"id", "delivery"}})),
              (QStringList{"dine_in", "delivery", "pick_up", "zeta"}));
    EXPECT_TRUE(order_filter::typesInData(nullptr, nullptr, std::nullopt).empty());
    // The filter carries an id without a name and still finds the order, so the match is by id.
    EXPECT_EQ(order_filter::filtered(active.orders, Json{{"id", "dine_in"}}).size(), 1u);
    EXPECT_EQ(order_filter::filtered(active.orders, std::nullopt).size(), 4u);
}

}  // namespace

namespace {

// The screen as a cashier sees it, wide and narrow, in English and Arabic.
TEST_F(OrdersViewTest, CardsWideAndNarrowInBothLanguages)
{
    seedTyped("dine_in", "preparing", {{"table", {{"id", 3}, {"name", "T3"}}}, {"customer", {{"id", 5}, {"name", "Huda"}}}});
    seedTyped("delivery", "ready", {{"customer", {{"id", 6}, {"name", "Omar Khalid"}}}});
    seedTyped("takeaway", "confirmed");
    storeSale(Json{{"register_id", 1}, {"reserved_order_number", 57}});
    openView();
    // Each pass ends wide and on the active tab, which is the state the next language starts from.
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        settle();
        resizeWindow(1280, 800);
        const auto cards = tab(Tab::active)->cards();
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_TRUE(cards[0]->shell()->isWide());
        EXPECT_EQ(cards[0]->layoutDirection(), QString::fromLatin1(language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(view->tabButton(Tab::active)->text(), l10nOf(view).t(QStringLiteral("Active")));
        shoot(QStringLiteral("orders_cards_%1_wide").arg(QLatin1String(language)));
        resizeWindow(480, 800);
        // The cards are fetched again after the resize instead of reusing the earlier list.
        EXPECT_FALSE(tab(Tab::active)->cards()[0]->shell()->isWide());
        shoot(QStringLiteral("orders_cards_%1_narrow").arg(QLatin1String(language)));
        resizeWindow(1280, 800);
        view->setCurrentTab(Tab::queued);
        ASSERT_TRUE(waitUntil([&] { return view->queuedTab()->shown() == QueuedTab::Shown::list; }));
        QTest::qWait(100);
        shoot(QStringLiteral("orders_queued_%1").arg(QLatin1String(language)));
        view->setCurrentTab(Tab::active);
    }
}

}  // namespace
