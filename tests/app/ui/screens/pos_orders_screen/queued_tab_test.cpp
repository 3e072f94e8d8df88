/*
 * Drives the queued tab inside the whole orders screen: sales are stored locally, the tab shows
 * them as cards, and a scripted cloud refuses, stalls or takes the push that makes them leave. The
 * tests store their sale before openQueued(), then find its card with onlyCard() and act through
 * its buttons. A scripted reply has to be in place before the sync that meets it starts. The last
 * test needs no screen and checks the wording helpers on plain rows.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/screens/pos_orders_screen/orders_screen_fixture.h"
#include "data/l10n/app_localizations.h"
#include "data/sync/sync_controller.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "ui/pos/action_button.h"
#include "ui/screens/pos_orders_screen/orders_tab_button.h"
#include "ui/screens/pos_orders_screen/queued_order_card.h"
#include "ui/screens/pos_orders_screen/queued_order_detail_dialog.h"
#include "ui/screens/pos_orders_screen/queued_tab.h"
#include "ui/screens/pos_orders_screen/queued_ticket_texts.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::waitUntil;
using Tab = OrdersView::Tab;

namespace {

class QueuedTabTest : public test::OrdersScreenTest {
protected:
    // Returns only once loading is over, so a caller can check list, empty or noMatch directly.
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
    QueuedTab* openQueued()
    {
        openView();
        view->setCurrentTab(Tab::queued);
        EXPECT_TRUE(waitUntil([&] { return view->queuedTab()->shown() != QueuedTab::Shown::loading; }));
        QApplication::processEvents();
        return view->queuedTab();
    }
    // A wrong number of cards is recorded as a failure but does not stop the test. With no card
    // the result is null, so callers assert on it before use.
    QueuedOrderCard* onlyCard()
    {
        const auto cards = view->queuedTab()->cards();
        EXPECT_EQ(cards.size(), 1u);
        return cards.empty() ? nullptr : cards.front();
    }
    // Counts each push the cloud recorded, refused ones included. That is why one refused and one
    // accepted push add up to 2 below.
    qsizetype pushes() const { return sent("POST", QStringLiteral("orders/register-offline")).size(); }
};

TEST_F(QueuedTabTest, ASaleStoredWhileTheCloudIsDownWaitsPrintsAndLeavesOncePushed)
{
    test::LoopbackPrinter desk;
    usePrinters({test::networkPrinter("Desk", desk.port())});
    // The cloud refuses the push: the sale stays queued. (A dropped reply
    // would not do: on a kept-alive connection Qt sends the keyed push once
    // more, and that try would be taken.)
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"),
                    CloudReply::json(503, Json{{"message", "Service Unavailable"}}));
    storeSale(Json{{"register_id", 1}, {"reserved_order_number", 57}});
    QueuedTab* queued = openQueued();
    ASSERT_EQ(queued->shown(), QueuedTab::Shown::list);
    QueuedOrderCard* ticket = onlyCard();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->titleText(), QStringLiteral("Order 57"));
    // The card can be there before its lines are, so the text is waited for rather than read at
    // once.
    ASSERT_TRUE(waitUntil([&] { return !ticket->linesText().isEmpty(); }));
    EXPECT_EQ(ticket->linesText(), QStringLiteral("1× Lemonade"));
    EXPECT_EQ(queued->bannerText()->text(), QStringLiteral("1 ticket(s) waiting to sync"));
    EXPECT_EQ(view->tabButton(Tab::queued)->count(), 1);

    // Printed from the local rows on the loopback printer.
    tap(ticket->printButton());
    // Busy is checked with no wait after the tap, because this flag is what the second press has
    // to run into.
    EXPECT_TRUE(ticket->isBusy());
    tap(ticket->printButton());  // a second press while it prints does nothing
    ASSERT_TRUE(desk.waitForJobs(1));
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Receipt sent to printer"));
    EXPECT_EQ(noticeTone(), NoticeTone::success);
    // A stray second job could arrive after the first notice. The pause gives it time to show up
    // before the count must still be 1.
    QTest::qWait(100);
    EXPECT_EQ(desk.jobs().size(), 1u);
    EXPECT_FALSE(test::EscPosJob::decode(desk.jobs()[0]).image.isNull());

    // Sync now: the push is refused, the ticket stays.
    tap(queued->syncButton());
    // Both conditions are needed: the phase alone could be read before the pass begins, and the
    // push count alone is reached while the reply is still under way.
    ASSERT_TRUE(waitUntil([&] { return pushes() >= 1 && container->read(syncControllerProvider).phase != SyncPhase::syncing; }));
    QApplication::processEvents();
    EXPECT_EQ(queued->cards().size(), 1u);
    // Again, the cloud takes it: the ticket leaves the tab and the badge.
    tap(queued->syncButton());
    ASSERT_TRUE(waitUntil([&] { return queued->shown() == QueuedTab::Shown::empty; }));
    EXPECT_EQ(pushes(), 2);
    // The badge is waited for on its own, as it may follow the tab's list a little later.
    ASSERT_TRUE(waitUntil([&] { return view->tabButton(Tab::queued)->count() == 0; }));
    EXPECT_TRUE(queued->banner()->isHidden());
}

TEST_F(QueuedTabTest, APrinterThatRefusesGivesNoGreenNotice)
{
    usePrinters({test::networkPrinter("Desk", test::LoopbackPrinter::closedPort())});
    storeSale();
    openQueued();
    QueuedOrderCard* ticket = onlyCard();
    ASSERT_TRUE(ticket);
    tap(ticket->printButton());
    // No success notice is due here, so the end of the busy state is the sign that the attempt is
    // over.
    ASSERT_TRUE(waitUntil([&] { return !ticket->isBusy(); }));
    QApplication::processEvents();
    // The printing layer's own notice goes to the app frame, not this window's.
    EXPECT_NE(notice(), QStringLiteral("Receipt sent to printer"));
    EXPECT_NE(noticeTone(), NoticeTone::success);
}

TEST_F(QueuedTabTest, SyncNowIsOffWhileAnyPassRuns)
{
    storeSale();
    QueuedTab* queued = openQueued();
    ASSERT_TRUE(queued->syncButton()->isEnabled());
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"), CloudReply::stalled());
    // A pass started elsewhere.
    runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test pass"));
    ASSERT_TRUE(waitUntil([&] { return !queued->syncButton()->isEnabled(); }));
    EXPECT_TRUE(queued->syncButton()->icon().isNull()) << "a ring in place of the icon";
    shoot(QStringLiteral("queued_tab_syncing_en"));
    // The stalled push gives up at the client's receive limit; the button comes back.
    clock.advance(std::chrono::seconds(25));
    ASSERT_TRUE(waitUntil([&] { return queued->syncButton()->isEnabled(); }));
}

TEST_F(QueuedTabTest, TheFilterKeepsTheCountAndOffersShowAll)
{
    storeSale();
    openQueued();
    // The one stored sale is not a delivery, so no card is left. The banner still says 1 because
    // it counts the queued tickets before the filter.
    view->queuedTab()->setTypeFilter(QStringLiteral("delivery"));
    EXPECT_EQ(view->queuedTab()->shown(), QueuedTab::Shown::noMatch);
    EXPECT_EQ(view->queuedTab()->bannerText()->text(), QStringLiteral("1 ticket(s) waiting to sync"));
    EXPECT_FALSE(view->queuedTab()->banner()->isHidden());
}

TEST_F(QueuedTabTest, NoQueuedTicketsSaysEverythingIsSynced)
{
    QueuedTab* queued = openQueued();
    EXPECT_EQ(queued->shown(), QueuedTab::Shown::empty);
    EXPECT_TRUE(queued->banner()->isHidden());
}

TEST_F(QueuedTabTest, TheDetailListsTheTicketAndItsMoney)
{
    storeSale(Json{{"register_id", 1}, {"reserved_order_number", 57}});
    openQueued();
    QueuedOrderCard* ticket = onlyCard();
    ASSERT_TRUE(ticket);
    tap(ticket->viewButton());
    auto* detail = waitForPanel<QueuedOrderDetailDialog>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->isLoaded(); }));
    QApplication::processEvents();
    const auto rows = detail->rows();
    // Guards the indexing below: three heading rows, one product line, Subtotal and Total make
    // six.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0].first, QStringLiteral("Reference"));
    // The reference is made from the sale's uuid, even though the card of the same sale would be
    // titled by its reserved number 57.
    EXPECT_TRUE(rows[0].second.startsWith(QStringLiteral("OFFLINE-")));
    EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("Type"), QStringLiteral("Takeaway")));
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("Status"), QStringLiteral("Queued · will sync")));
    EXPECT_EQ(rows[3].first, QStringLiteral("1×  Lemonade"));
    EXPECT_EQ(rows[4].first, QStringLiteral("Subtotal"));
    EXPECT_EQ(rows.back().first, QStringLiteral("Total")) << "no Tax row for a sale without tax";
    shoot(QStringLiteral("queued_detail_en"));
}

TEST(QueuedTicketTextsTest, TitlesQuantitiesAndTypes)
{
    const AppLocalizations en(QStringLiteral("en"));
    // The row is filled step by step to show which title wins: a reserved number goes before the
    // reference, and the reference before the uuid.
    OrderRow row;
    // Just the first eight characters are used, in capitals, so this uuid gives OFFLINE-ABCDEF12.
    row.uuid = QStringLiteral("abcdef12-3456-7890");
    EXPECT_EQ(queued_ticket::title(row, en), QStringLiteral("OFFLINE-ABCDEF12"));
    EXPECT_FALSE(queued_ticket::hasReservedNumber(row));
    row.referenceNo = QStringLiteral("ORD-9");
    EXPECT_EQ(queued_ticket::title(row, en), QStringLiteral("ORD-9"));
    row.registerCheckout = QStringLiteral(R"({"reserved_order_number": null})");
    EXPECT_EQ(queued_ticket::title(row, en), QStringLiteral("ORD-9")) << "a null number is none";
    row.registerCheckout = QStringLiteral(R"({"reserved_order_number": "A-12"})");
    EXPECT_EQ(queued_ticket::title(row, en), QStringLiteral("Order A-12"));
    // Needless decimals are dropped, so 2.0 reads "2", while 10 must keep its zero.
    for (const auto& [quantity, text] : std::vector<std::pair<double, const char*>>{{2.0, "2"}, {1.5, "1.5"}, {0.25, "0.25"}, {10, "10"}})
        EXPECT_EQ(queued_ticket::quantityText(quantity), QString::fromLatin1(text));
    EXPECT_EQ(queued_ticket::typeLabel(QStringLiteral("pick_up"), en), QStringLiteral("Pick-up"));
    // A type without a label of its own is shown as it came.
    EXPECT_EQ(queued_ticket::typeLabel(QStringLiteral("catering"), en), QStringLiteral("catering"));
    const AppLocalizations ar(QStringLiteral("ar"));
    // Compared with the translation table's own entry, so the test checks the lookup and not the
    // Arabic wording.
    EXPECT_EQ(queued_ticket::typeLabel(QStringLiteral("dine_in"), ar), ar.t(QStringLiteral("Dine-In")));
}

}  // namespace
