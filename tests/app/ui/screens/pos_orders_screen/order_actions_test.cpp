/*
 * Takes orders through the actions of their cards: serving, moving the status on, cancelling,
 * refunding, paying, printing and editing. A typical test places an order in the test cloud, opens
 * the lists, finds the card by the order's reference and presses a button or menu entry. It then
 * compares up to three things: the request that went out, the notice shown to the cashier, and the
 * order as the cloud now keeps it. Reloads are proved by counting the list requests before the
 * action and again after it, so the first count has to be taken ahead of the tap. Cards are looked
 * up again after a reload, because the lists draw them anew.
 */
#include <gtest/gtest.h>

#include <array>

#include "app/ui/screens/pos_orders_screen/orders_screen_fixture.h"
#include "data/call/go_to_pos.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_selected_table.h"
#include "ui/cart/cart_controller.h"
#include "ui/screens/pos_orders_screen/order_detail_dialog.h"
#include "ui/screens/pos_orders_screen/pay_dialog.h"
#include "ui/screens/pos_orders_screen/pos_orders_screen.h"
#include "ui/screens/pos_orders_screen/reason_dialog.h"
#include "ui/widgets/confirm_dialog.h"

#include <QLineEdit>

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::waitUntil;

namespace {

class OrderActionsTest : public test::OrdersScreenTest {
protected:
    // How often each server list was asked for so far.
    std::array<qsizetype, 3> listReads() const { return {gets("orders/active"), gets("orders/upcoming"), gets("orders")}; }
    // The three lists were asked for again since `before`.
    void expectListsReloaded(const std::array<qsizetype, 3>& before)
    {
        // Each of the three counts has to rise, by one or more, so a single list left stale fails
        // the check. The settle() afterwards lets the new cards appear before the caller looks for
        // them.
        EXPECT_TRUE(waitUntil([&] {
            const auto now = listReads();
            return now[0] > before[0] && now[1] > before[1] && now[2] > before[2];
        })) << "active, upcoming and completed load again";
        settle();
    }
    // A cash payment of `amount` already on the order in the cloud.
    void paid(const Json& order, double amount)
    {
        // Changes the cloud's own copy, so the callers do this before they open the lists.
        // derive() runs last because it has to see the added payment.
        Json& kept = stored(order);
        // std::to_string writes six decimals, so 24 is formatted as "SAR 24.000000". The plain
        // number stands beside it.
        kept["payments"].push_back(Json{{"id", 900}, {"method", {{"id", "cash"}, {"name", "Cash"}}},
                                        {"amount", {{"formatted", "SAR " + std::to_string(amount)}, {"amount", amount}}},
                                        {"is_voided", false}});
        order_state::derive(kept);
    }
    // For example orders/12/cancel for id 12. Reading the id as an integer throws if it is text,
    // so the test with an odd id writes its path by hand.
    QString idPath(const Json& order, const char* tail) const
    {
        return QStringLiteral("orders/%1/%2").arg(order["id"].get<qint64>()).arg(QLatin1String(tail));
    }
    // Waits until the dialog has its reasons. A failed load stays in the waiting state, so this
    // helper does not suit that case. The dialog may be null, which the callers assert on.
    ReasonDialog* openReasons(OrderCard* card, const char* entry)
    {
        choose(card, entry);
        ReasonDialog* dialog = waitForPanel<ReasonDialog>();
        EXPECT_TRUE(dialog && waitUntil([&] { return !dialog->isWaiting(); }));
        return dialog;
    }
};

TEST_F(OrderActionsTest, MarkServedAndTheNextStatusSendTheirRequestsReloadTheListsAndSaySo)
{
    const Json order = seed({{"status", "preparing"}});
    openView();
    OrderCard* served = card(referenceOf(order));
    ASSERT_TRUE(served && served->markServedButton());
    // Counted before the tap, so that the reads caused by opening the lists are left out.
    auto before = listReads();
    tap(served->markServedButton());
    // Checked straight after the tap, while this card still stands. Once the lists reload it may
    // be replaced, which is why the test then looks up a new pointer.
    EXPECT_TRUE(served->isBusy()) << "no second action while one runs";
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Order marked served"));
    EXPECT_EQ(noticeTone(), NoticeTone::success);
    const auto patches = sent("PATCH", idPath(order, "mark-served"));
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(patches[0].json(), Json::object());
    expectListsReloaded(before);
    EXPECT_EQ(stored(order)["status"]["id"], "served");

    // The card is drawn again from the new list: served, next "Completed".
    OrderCard* next = card(referenceOf(order));
    ASSERT_TRUE(next && next->statusButton());
    EXPECT_EQ(next->statusButton()->text(), QStringLiteral("Mark Completed"));
    // The first notice would otherwise satisfy the next wait before the second action had said
    // anything.
    host->notices()->clearNotices();
    tap(next->statusButton());
    auto* question = waitForPanel<ConfirmDialog>();
    ASSERT_TRUE(question);
    const QStringList texts = [&] {
        QStringList found;
        for (QLabel* label : question->findChildren<QLabel*>())
            found << label->text();
        return found;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Update status")));
    // The question names both the order and the status it would move to, so the cashier can see
    // what is being confirmed.
    EXPECT_TRUE(texts.contains(QStringLiteral("Move ") + referenceOf(order) + QStringLiteral(" to \"Completed\"?")))
        << texts.join(u'|').toStdString();
    // Taken after the first reload has settled, so the reads of "mark served" are not credited to
    // this action.
    before = listReads();
    tap(question->findChild<QPushButton*>(QStringLiteral("confirm_yes")));
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Status updated"));
    EXPECT_EQ(sent("PATCH", idPath(order, "move-to-next-status")).size(), 1);
    expectListsReloaded(before);
    // Completed orders leave the active tab for the completed one.
    EXPECT_EQ(card(referenceOf(order)), nullptr);
    EXPECT_NE(card(referenceOf(order), OrdersView::Tab::completed), nullptr);
}

TEST_F(OrderActionsTest, TheStatusQuestionDeclinedSendsNothing)
{
    const Json order = seed({{"status", "ready"}});
    openView();
    tap(card(referenceOf(order))->statusButton());
    auto* question = waitForPanel<ConfirmDialog>();
    ASSERT_TRUE(question);
    tap(question->findChild<QPushButton*>(QStringLiteral("confirm_no")));
    // There is no event to wait for when nothing should happen. The pause gives a request sent by
    // mistake the time to reach the cloud.
    QTest::qWait(50);
    EXPECT_TRUE(sent("PATCH", idPath(order, "move-to-next-status")).isEmpty());
    // Declining has to free the card again, or its other actions would stay blocked.
    EXPECT_FALSE(card(referenceOf(order))->isBusy());
}

TEST_F(OrderActionsTest, ACancellationNeedsAReasonAndSendsNoMethodNorAnEmptyNote)
{
    const Json order = seed({{"status", "confirmed"}});
    openView();
    ReasonDialog* dialog = openReasons(card(referenceOf(order)), "order_menu_cancel");
    ASSERT_TRUE(dialog);
    // Reasons whose type is "cancellation", as text or as an object.
    QStringList names;
    for (int i = 0; i < dialog->reasonField()->count(); ++i)
        names << dialog->reasonField()->itemText(i);
    EXPECT_EQ(names, (QStringList{"Customer left", "Kitchen closed"}));
    // The payment method belongs to refunds, so a cancellation hides the field.
    EXPECT_TRUE(dialog->methodField()->isHidden());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "no reason chosen yet";
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Cancel order"));
    shoot(QStringLiteral("reason_dialog_cancel_en"));
    // Picks the second entry, "Kitchen closed". The request carries reason_id 4, so the id comes
    // from the reason and not from its place in the list.
    test::chooseItem(dialog->reasonField(), 1);
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());
    const auto before = listReads();
    tap(dialog->confirmButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Order cancelled"));
    const auto posts = sent("POST", idPath(order, "cancel"));
    ASSERT_EQ(posts.size(), 1);
    const Json body = posts[0].json().value_or(Json());
    EXPECT_EQ(body["reason_id"], 4);
    EXPECT_TRUE(body.contains("register_id"));
    // Two keys, reason_id and register_id, leave no room for a note or a refund method, not even
    // an empty one.
    EXPECT_EQ(body.size(), 2u) << body.dump();
    expectListsReloaded(before);
    EXPECT_EQ(stored(order)["status"]["id"], "cancelled");
}

TEST_F(OrderActionsTest, ARefundSendsItsMethodAndTheNoteAsTyped)
{
    const Json order = seed({{"status", "served"}});
    // The payment is there before the lists open, because the refund entry depends on the order
    // having been paid.
    paid(order, 24);
    openView();
    ReasonDialog* dialog = openReasons(card(referenceOf(order)), "order_menu_refund");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->methodField()->isHidden());
    EXPECT_EQ(dialog->methodField()->currentData().toString(), QStringLiteral("cash"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Refund"));
    // The second entry again, but here it stands for reason_id 2 where the cancellation had 4: the
    // two dialogs list different reasons.
    test::chooseItem(dialog->reasonField(), 1);
    // The third method, sent as bank_transfer. Moving away from the preset "cash" shows that the
    // choice is sent and not the default.
    test::chooseItem(dialog->methodField(), 2);
    test::typeText(dialog->noteField(), QStringLiteral(" cold soup "));
    shoot(QStringLiteral("reason_dialog_refund_en"));
    tap(dialog->confirmButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Order refunded"));
    const auto posts = sent("POST", idPath(order, "refund"));
    ASSERT_EQ(posts.size(), 1);
    const Json body = posts[0].json().value_or(Json());
    EXPECT_EQ(body["reason_id"], 2);
    EXPECT_EQ(body["note"], " cold soup ") << "not trimmed";
    EXPECT_EQ(body["refund_payment_method"], "bank_transfer");
    EXPECT_TRUE(body.contains("register_id"));
}

TEST_F(OrderActionsTest, TheReasonDialogSpeaksTheScreensLanguage)
{
    const Json order = seed({{"status", "served"}});
    paid(order, 5);
    openView();
    // The language changes while the lists are already open, so the card is looked up after they
    // have settled.
    setLanguage(QStringLiteral("ar"));
    settle();
    ReasonDialog* dialog = openReasons(card(referenceOf(order)), "order_menu_refund");
    ASSERT_TRUE(dialog);
    // The expected words come from the app's own Arabic table, so a reworded translation does not
    // break the test.
    const AppLocalizations ar(QStringLiteral("ar"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("reason_dialog_title"))->text(), ar.t(QStringLiteral("Refund order")));
    EXPECT_EQ(dialog->methodField()->itemText(2), ar.t(QStringLiteral("Bank transfer")));
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    shoot(QStringLiteral("reason_dialog_refund_ar"));
}

TEST_F(OrderActionsTest, AReasonDialogWithoutReasonsOrWhoseReasonsFailCanOnlyBeClosed)
{
    const Json order = seed({{"status", "confirmed"}});
    openView();
    // An empty list is still an answer: the waiting ends, but with nothing to choose the confirm
    // button stays disabled.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("reasons"), CloudReply::json(200, Json{{"data", Json::array()}}));
    ReasonDialog* empty = openReasons(card(referenceOf(order)), "order_menu_cancel");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->reasonField()->count(), 0);
    EXPECT_FALSE(empty->confirmButton()->isEnabled());
    tap(empty->closeButton());
    // The first dialog has to be gone before the second opens, or the search for a panel could
    // return the old one.
    ASSERT_TRUE(waitUntil([&] { return host->openPanels().empty(); }));

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("reasons"), CloudReply::json(500, Json{{"message", "down"}}));
    // Opened without openReasons(), which waits for the loading to end, something this dialog is
    // expected not to do.
    choose(card(referenceOf(order)), "order_menu_cancel");
    ReasonDialog* failed = waitForPanel<ReasonDialog>();
    ASSERT_TRUE(failed);
    // The second request is this dialog's own, the first came from the empty one. The pause after
    // it lets the failed reply be handled before the waiting state is checked.
    ASSERT_TRUE(waitUntil([&] { return gets("reasons") >= 2; }));
    QTest::qWait(50);
    EXPECT_TRUE(failed->isWaiting()) << "the progress indicator stays";
    EXPECT_FALSE(failed->confirmButton()->isEnabled());
    tap(failed->closeButton());
    ASSERT_TRUE(waitUntil([&] { return host->openPanels().empty(); }));
    // Neither dialog may have cancelled the order, and closing them leaves no notice behind.
    EXPECT_TRUE(sent("POST", idPath(order, "cancel")).isEmpty());
    EXPECT_TRUE(notice().isEmpty());
}

TEST_F(OrderActionsTest, AnIdWithSlashQuestionAndHashStaysOnePathSegment)
{
    Json odd = seed({{"status", "confirmed"}});
    // Changes the test's copy alone: the cloud keeps its order under the old id, so the active
    // list is scripted to show the altered one.
    odd["id"] = "7/8?9#0";
    odd["reference_no"] = "R/1?#";
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/active"),
                    CloudReply::json(200, Json{{"orders", Json::array({order_state::listRow(odd)})}}), -1);
    openView();
    OrderCard* strange = card(QStringLiteral("R/1?#"));
    ASSERT_TRUE(strange);
    const auto before = listReads();
    tap(strange->markServedButton());
    ASSERT_TRUE(waitForNotice());
    // The slash is written as %2F, the question mark as %3F and the hash as %23. Left as they are,
    // the slash would split the id into two segments, and the other two would begin a query and a
    // fragment.
    const auto patches = sent("PATCH", QStringLiteral("orders/7%2F8%3F9%230/mark-served"));
    EXPECT_EQ(patches.size(), 1);
    // The stand-in knows no such order: the failure is shown, nothing reloads.
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Failed(http, 404): "))) << notice().toStdString();
    EXPECT_EQ(noticeTone(), NoticeTone::error);
    // Gives an unwanted reload the time to show up in the counts before they are compared.
    QTest::qWait(50);
    EXPECT_EQ(listReads(), before);
    // The old pointer still serves here, since no reload has replaced the card.
    EXPECT_FALSE(strange->isBusy());
}

// The pay dialog answered as the cashier would key it.
void answerPay(OverlayHost& host, PaymentResult result)
{
    // The result is captured by value because the script runs after this function has returned.
    // Panels of another type are shown as usual, and a second call replaces the first answer.
    host.setScript([result](OverlayPanel& panel) {
        if (qobject_cast<PayDialog*>(&panel))
            return OverlayAnswer::with(result);
        return OverlayAnswer::show();
    });
}

TEST_F(OrderActionsTest, APaymentIsRecordedAndARefusedOneLeavesTheOrderAsItWas)
{
    const Json order = seed({{"status", "confirmed"},
                             {"products", Json::array({{{"product_id", 1}, {"name", "Burger"}, {"qty", 2}, {"unit_price", 12}}})}});
    openView();
    ASSERT_TRUE(card(referenceOf(order))->payButton());

    // Refused: an amount of 0.
    answerPay(*host, PaymentResult{std::nullopt, std::nullopt, QStringLiteral("partial"),
                                   Json::array({{{"method", "card"}, {"amount", 0}}}), false});
    tap(card(referenceOf(order))->payButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Failed(http, 422): "))) << notice().toStdString();
    EXPECT_EQ(noticeTone(), NoticeTone::error);
    // The refused payment left no trace in the cloud, and the card still offers Pay, so the
    // cashier can try again.
    EXPECT_TRUE(stored(order)["payments"].empty());
    EXPECT_EQ(stored(order)["payment_status"]["id"], "unpaid");
    ASSERT_TRUE(card(referenceOf(order)) && card(referenceOf(order))->payButton()) << "still to pay";

    // Paid in full.
    host->notices()->clearNotices();
    answerPay(*host, PaymentResult{48.0, 0.0, QStringLiteral("full"),
                                   Json::array({{{"method", "cash"}, {"amount", 48}, {"transaction_id", nullptr},
                                                 {"gift_card_code", nullptr}}}),
                                   false});
    const auto before = listReads();
    tap(card(referenceOf(order))->payButton());
    // Waits for this very text, so a different notice arriving first does not end the wait.
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Payment recorded"); })) << notice().toStdString();
    const auto posts = sent("POST", idPath(order, "payments"));
    // The refused request counts as well, which makes the full payment the second one, at index 1.
    ASSERT_EQ(posts.size(), 2);
    const Json body = posts[1].json().value_or(Json());
    EXPECT_EQ(body["payment_mode"], "full");
    EXPECT_EQ(body["customer_given_amount"], 48.0);
    EXPECT_TRUE(body.contains("session_id") && body.contains("register_id"));
    expectListsReloaded(before);
    EXPECT_EQ(stored(order)["payment_status"]["id"], "paid");
    // A paid order has nothing left to collect, so its card no longer has the button.
    EXPECT_EQ(card(referenceOf(order))->payButton(), nullptr);
}

TEST_F(OrderActionsTest, PrintLoadsTheOrderAndPrintsItAgainEachTime)
{
    const Json order = seed({{"status", "confirmed"}});
    openView();
    tap(card(referenceOf(order))->printButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Receipt printed"));
    EXPECT_EQ(os->dialogsShown, 1) << "no cashier printer: the print dialog";
    // Without this the second wait would end on the notice of the first print.
    host->notices()->clearNotices();
    tap(card(referenceOf(order))->printButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(os->dialogsShown, 2) << "forced: printed again";
    // One load per print: the receipt is made from a fresh copy of the order each time. The
    // temporary byte array lives until the end of the expression, which keeps the pointer valid
    // during the call.
    EXPECT_EQ(gets(idPath(order, "show").toLatin1().constData()), 2);
    // A load that fails says so, in red, under "Print failed".
    host->notices()->clearNotices();
    cloud.scriptApi(QStringLiteral("GET"), idPath(order, "show"), CloudReply::json(500, Json{{"message", "Server Error"}}));
    tap(card(referenceOf(order))->printButton());
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Print failed(server, 500): Server Error"));
    // Still two: a failed load reaches the notice but not the print dialog.
    EXPECT_EQ(os->dialogsShown, 2);
}

TEST_F(OrderActionsTest, EditFromTheRegistersOrdersScreenClosesItAndShowsTheOrderInTheRegister)
{
    const Json order = seed({{"type", "dine_in"}, {"status", "confirmed"}, {"table", {{"id", 3}, {"name", "T3"}}},
                             {"products", Json::array({{{"product_id", 1}, {"name", "Burger"}, {"qty", 1}, {"unit_price", 9}}})}});
    // The register opens first, so the orders screen lies over it and has something to return to.
    openScreen();
    auto* orders = new PosOrdersScreen(*container);
    // Started without waiting for it, because the test has to go on while the page is up.
    runDetached(host->showPage(orders), QStringLiteral("orders page"));
    // Set by hand because openView() is not used here, and the card helpers search in this view.
    view = orders->view();
    settle();
    OrderCard* editing = card(referenceOf(order));
    ASSERT_TRUE(editing);
    choose(editing, "order_menu_edit");
    ASSERT_TRUE(waitUntil([&] { return host->openPanels().empty(); })) << "the orders screen closed";
    EXPECT_EQ(notice(), QStringLiteral("Editing ") + referenceOf(order) + QStringLiteral(" — update it in the register"));
    EXPECT_EQ(noticeTone(), NoticeTone::plain);
    EXPECT_EQ(state().editOrderId, order["id"]);
    // The order's type and table move into the register along with its id, so the edit continues
    // as dine-in at T3.
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in"));
    const std::optional<Json> table = container->read(posSelectedTableProvider);
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)["name"], "T3");
    // The register underneath is the same screen as before, not a new one.
    EXPECT_EQ(host->page(), screen);
}

TEST_F(OrderActionsTest, EditFromTheShellsPageBuildsTheRegisterAndTurnsToIt)
{
    const Json order = seed({{"type", nullptr}, {"status", "confirmed"}});
    // A table left over from earlier work. The order names none, so the edit has to clear T9 and
    // not carry it into the order.
    container->notifier(posSelectedTableProvider)->select(Json{{"id", 9}, {"name", "T9"}});
    container->notifier(selectedBranchProvider)->select(1);
    // Remembered because going to the register is signalled by a rising number, not by a flag.
    const qint64 requestsBefore = container->read(goToPosProvider);
    host->setPage(makeOrdersPage(*container));
    host->show();
    view = qobject_cast<OrdersView*>(host->page());
    settle();
    // Pinned down before the edit, so that the register found afterwards must have been built by
    // it.
    EXPECT_FALSE(container->exists(posControllerProvider)) << "the lists need no register";
    choose(card(referenceOf(order)), "order_menu_edit");
    ASSERT_TRUE(waitForNotice());
    EXPECT_TRUE(notice().startsWith(QStringLiteral("Editing "))) << notice().toStdString();
    EXPECT_GT(container->read(goToPosProvider), requestsBefore) << "the shell turns to the register";
    EXPECT_EQ(state().editOrderId, order["id"]);
    // The stand-in's orders all have a type; an order the cloud sends without one is edited as takeaway.
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("takeaway"));
    EXPECT_FALSE(container->read(posSelectedTableProvider)) << "the edit names no table";
}

TEST_F(OrderActionsTest, DetailFooterHandsItsActionBackToTheCard)
{
    const Json order = seed({{"status", "ready"}});
    openView();
    tap(card(referenceOf(order))->viewButton());
    auto* detail = waitForPanel<OrderDetailDialog>();
    ASSERT_TRUE(detail);
    // The dialog opens before the order's details are there, and its footer buttons are looked up
    // once they are shown.
    ASSERT_TRUE(waitUntil([&] { return detail->body() == OrderDetailDialog::Body::detail; }));
    ASSERT_TRUE(detail->actionButton(OrderDetailAction::markServed));
    EXPECT_EQ(detail->actionButton(OrderDetailAction::refund), nullptr) << "not paid";
    // From here on things go as if the card's own button had been pressed: the same notice and a
    // single request.
    tap(detail->actionButton(OrderDetailAction::markServed));
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notice(), QStringLiteral("Order marked served"));
    EXPECT_EQ(sent("PATCH", idPath(order, "mark-served")).size(), 1);
}

}  // namespace
