// The register's actions and keys on the real register against the stand-in:
// the default bindings doing what their buttons do (and nothing when the
// button is off or a text field has the focus), bindings from the cloud,
// the drawer kick, clearing, dine-in and its table picker, holding.
#include "ui/pos/pos_actions.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/ui/pos/checkout_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/shortcut_endpoints.h"
#include "data/pos/held_carts.h"
#include "data/pos/pos_selected_table.h"
#include "data/printing/print_service.h"
#include "data/shortcuts/shortcut_providers.h"
#include "data/sync/auth_token.h"
#include "ui/cart/cart_controller.h"
#include "ui/pos/icon_tile.h"
#include "ui/pos/pos_shortcuts.h"
#include "ui/screens/customer_picker_dialog.h"
#include "ui/screens/pos_orders_screen/order_card.h"
#include "ui/screens/pos_orders_screen/orders_view.h"
#include "ui/screens/pos_orders_screen/pos_orders_screen.h"
#include "ui/screens/pos_orders_screen/server_orders_tab.h"
#include "ui/screens/pos_tables_screen/pos_tables_screen.h"
#include "ui/screens/pos_tables_screen/table_card.h"
#include "ui/screens/pos_tables_screen/table_picker_dialog.h"
#include "ui/screens/pos_tables_screen/tables_view.h"
#include "ui/widgets/confirm_dialog.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// Keys go to whichever widget has the focus, so the tests call focusRegister() again after a page,
// a dialog or a text field may have taken it. Without that, a key that does nothing could simply
// have gone to the wrong place.
class PosActionsTest : public test::CheckoutTest {
protected:
    // Presses a key as the keyboard would, at the widget that has the focus
    // (the register's shortcut scope unless a test put it elsewhere); true
    // when something took it.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = screen->shortcutHost();
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
        // Qt passes a key press that a widget ignores on to its parent, and the flag on the event
        // tells whether one of them accepted it in the end. The release is sent for completeness
        // and its result is not looked at.
        return event.isAccepted();
    }
    void focusRegister()
    {
        screen->shortcutHost()->setFocus();
        QApplication::processEvents();
    }
    OverlayPanel* top() const { return host->topPanel(); }
    void closeTop()
    {
        if (OverlayPanel* panel = top())
            panel->dismiss();
        // Dismissing may take a few turns of the event loop, so this waits for the panel to be
        // gone. A failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_TRUE(test::waitUntil([&] { return top() == nullptr; }));
    }
};

// Each default key does what its button does; F9 has no use on the register.
TEST_F(PosActionsTest, TheDefaultKeysDoWhatTheirButtonsDo)
{
    test::LoopbackPrinter drawer;
    openScreen();
    menuShown();
    // F10 needs a network receipt printer to kick, so the first entry points at the loopback
    // printer's port, where the bytes that arrive can be compared.
    usePrinters({test::networkPrinter("Drawer", drawer.port()),
                 test::systemPrinter(cloud::kitchens::kPastryDevice, "Kitchen", PrinterRole::kitchen)});
    noteToken();
    ringUp(1);
    focusRegister();
    ASSERT_EQ(QApplication::focusWidget(), screen->shortcutHost()) << "the register's scope takes the focus";

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        std::function<bool()> happened;
    };
    // The cases run in this order on one register. F12 comes first and creates an order, which the
    // count at the end of the test relies on. The last two keys must be left untaken, with no
    // panel opened.
    const Case cases[] = {
        {"F12 pays", Qt::Key_F12, Qt::NoModifier, true, [&] { return payDialog() != nullptr; }},
        {"F10 opens the drawer", Qt::Key_F10, Qt::NoModifier, true,
         [&] { return drawer.jobs().size() == 1 && drawer.jobs()[0] == PrintService::kDrawerKick; }},
        {"F4 opens the tables", Qt::Key_F4, Qt::NoModifier, true,
         [&] { return qobject_cast<PosTablesScreen*>(top()) != nullptr; }},
        {"F3 asks for a customer", Qt::Key_F3, Qt::NoModifier, true,
         [&] { return qobject_cast<CustomerPickerDialog*>(top()) != nullptr; }},
        {"F9 does nothing here", Qt::Key_F9, Qt::NoModifier, false, [&] { return top() == nullptr; }},
        {"K alone is no shortcut", Qt::Key_K, Qt::NoModifier, false, [&] { return top() == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusRegister();
        EXPECT_EQ(press(c.key, c.modifiers), c.consumed);
        EXPECT_TRUE(test::waitUntil(c.happened));
        // Opening the pay dialog has created the order, so closing it leaves that order unpaid and
        // empties the cart. The dialog is closed only after its loading is over.
        if (payDialog()) {
            ASSERT_TRUE(test::waitUntil([&] { return payDialog()->view() != PayDialog::View::loading; }));
            tap(payDialog()->closeButton());
            // All three conditions are needed before ringing up again: the panel idle, the cart
            // controller done loading and the old lines gone. Otherwise the new product could join
            // the cart that is being cleared.
            ASSERT_TRUE(test::waitUntil([&] {
                return !totals()->isBusy() && !container->read(posControllerProvider).isLoading() &&
                       !state().cartMap().hasLines();
            }));
            // The order was made and left unpaid: ring up again.
            ringUp(1);
        }
        // F4 and F3 leave a page or a dialog open. It has to go before the next case, since F9 and
        // K are checked by there being no panel on top.
        if (top())
            closeTop();
    }

    // Ctrl+K sends the cart to the kitchen.
    focusRegister();
    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    // F12 made the first order and Ctrl+K makes the second, so the count has to reach 2.
    ASSERT_TRUE(test::waitUntil([&] { return orderPosts() == 2 && !totals()->isBusy(); })) << "after F12's order";
    EXPECT_TRUE(noticeText()->endsWith(QStringLiteral(" sent to kitchen \u2713")));
}

// Pay and send are off with an empty cart (the keys are not even taken), and
// every key is inert while a text field has the focus.
TEST_F(PosActionsTest, KeysAreOffWithTheirButtonAndWhileTypingIntoAField)
{
    openScreen();
    menuShown();
    noteToken();
    focusRegister();
    // Without lines there is nothing to pay or send, so both presses come back untaken instead of
    // being swallowed without effect.
    EXPECT_FALSE(press(Qt::Key_F12));
    EXPECT_FALSE(press(Qt::Key_K, Qt::ControlModifier));
    EXPECT_FALSE(payDialog());
    EXPECT_TRUE(press(Qt::Key_F4)) << "the tables need no cart";
    closeTop();

    ringUp(1);
    totals()->notesField()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(posTextInputHasFocus());
    // The results of these presses are not checked, because a text field may take a key for
    // itself. What counts is that no page, dialog or order comes of them.
    press(Qt::Key_K, Qt::ControlModifier);
    press(Qt::Key_F12);
    press(Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_FALSE(top()) << "no page, no dialog";
    EXPECT_EQ(orderPosts(), 0);
    // The cart has a line, so the focus in the notes field is what turns the action off. It comes
    // back on as soon as the register has the focus again.
    EXPECT_FALSE(screen->shortcutHost()->action(PosIntent::payment).isEnabled());
    focusRegister();
    EXPECT_FALSE(posTextInputHasFocus());
    EXPECT_TRUE(screen->shortcutHost()->action(PosIntent::payment).isEnabled());

    // While a submission runs the panel withdraws its handlers: a second F12 does nothing.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/{token}"), cloud::CloudReply().after(1s).afterTheRoute());
    // The order's answer is held back for 1 s of test clock, which keeps the panel busy while the
    // keys are tried a second time.
    EXPECT_TRUE(press(Qt::Key_K, Qt::ControlModifier));
    ASSERT_TRUE(test::waitUntil([&] { return totals()->isBusy() && orderPosts() == 1; }));
    // Puts the focus back on the register, so the refusals below are due to the running submission
    // and not to where the keys go.
    focusRegister();
    EXPECT_FALSE(press(Qt::Key_K, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_F12));
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return !totals()->isBusy(); }));
    EXPECT_EQ(orderPosts(), 1);
}

// Bindings the cloud publishes move the keys: after sign-in "payment.open" is
// F8, F12 pays no more; signed out, the cached set stays.
TEST_F(PosActionsTest, BindingsFromTheCloudMoveTheRegistersKeys)
{
    // The set moves payment to F8, puts the tables on Alt+T and lists Ctrl+K for the kitchen as
    // disabled. Each of the three is tried below.
    cloud::publishShortcuts(cloud.state(), QStringLiteral("windows"),
                            Json::parse(R"({"updated_at":"2026-12-20 08:00:00","shortcuts":[)"
                                        R"({"action_id":"payment.open","key":"F8"},)"
                                        R"({"action_id":"tables.open","key":"T","alt":true},)"
                                        R"({"action_id":"kitchen.send","key":"K","ctrl":true,"enabled":false}]})"));
    // Signs out and in again with the same token, so that the sign-in comes after the set was
    // published and the register fetches it.
    const QString token = container->read(authTokenProvider).value_or(QString());
    container->notifier(authTokenProvider)->clear();
    container->notifier(authTokenProvider)->set(token);
    openScreen();
    menuShown();
    // The map runs from key combination to intent, so the payment key is found by walking it. A
    // map without a payment binding counts as not moved yet.
    const auto moved = [&] {
        const PosShortcutMap& map = screen->shortcutHost()->shortcutMap();
        for (const auto& [combination, intent] : map) {
            if (intent == PosIntent::payment)
                return combination.key == Qt::Key_F8;
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(moved)) << "the set the cloud published";
    noteToken();
    ringUp(1);
    focusRegister();
    EXPECT_FALSE(press(Qt::Key_F12)) << "the old key";
    EXPECT_FALSE(payDialog());
    EXPECT_TRUE(press(Qt::Key_T, Qt::AltModifier));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<PosTablesScreen*>(top()) != nullptr; }));
    closeTop();
    focusRegister();
    EXPECT_FALSE(press(Qt::Key_K, Qt::ControlModifier)) << "a disabled binding binds nothing";
    // Sets the focus again so that F8 is tried from the register's own scope, whatever the untaken
    // Ctrl+K before it did.
    focusRegister();
    EXPECT_TRUE(press(Qt::Key_F8));
    ASSERT_TRUE(test::waitUntil([&] { return payDialog() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return payDialog()->view() != PayDialog::View::loading; }));
    tap(payDialog()->closeButton());
    ASSERT_TRUE(test::waitUntil([&] { return !totals()->isBusy(); }));

    container->notifier(authTokenProvider)->clear();
    QApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] {
        // Reads the provider itself this time, not the map held by the screen. Going back to the
        // default bindings on sign-out would show F12 here instead of F8.
        for (const auto& [combination, intent] : container->read(posShortcutMapProvider)) {
            if (intent == PosIntent::payment)
                return combination.key == Qt::Key_F8;
        }
        return false;
    })) << "signed out, the cached set stays";
}

TEST_F(PosActionsTest, TheDrawerKickTellsWhetherAPrinterTookIt)
{
    openScreen();
    test::LoopbackPrinter drawer;
    struct Case {
        const char* name;
        std::vector<ReceiptPrinter> printers;
        const char* notice;
        NoticeTone tone;
    };
    // Shares the port of the real drawer, so a kick sent to the kitchen printer by mistake would
    // be recorded and make the job count at the end 2 instead of 1.
    auto kitchenOnly = test::networkPrinter("Grill", drawer.port());
    kitchenOnly.role = PrinterRole::kitchen;
    // Four lists lead to the same error: none at all, a system printer, a network printer with the
    // kitchen role, and a port that refuses the connection. The last list is the one that opens
    // the drawer.
    const Case cases[] = {
        {"no printer", {}, "No network receipt printer to open the drawer", NoticeTone::error},
        {"only a system printer", {test::systemPrinter("desk", "Desk", PrinterRole::cashier)},
         "No network receipt printer to open the drawer", NoticeTone::error},
        {"a kitchen printer is no drawer", {kitchenOnly}, "No network receipt printer to open the drawer", NoticeTone::error},
        {"a printer that refuses", {test::networkPrinter("Desk", test::LoopbackPrinter::closedPort())},
         "No network receipt printer to open the drawer", NoticeTone::error},
        {"a network receipt printer", {test::networkPrinter("Desk", drawer.port())}, "Cash drawer opened", NoticeTone::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usePrinters(c.printers);
        // Several cases in a row expect the same text, so a notice left from the case before would
        // satisfy the wait at once.
        host->notices()->clearNotices();
        tap(totals()->quickActions()[3]);
        ASSERT_TRUE(waitForNotice(QString::fromUtf8(c.notice))) << noticeText().value_or("-").toStdString();
        EXPECT_EQ(host->notices()->current()->tone, c.tone);
    }
    ASSERT_TRUE(drawer.waitForJobs(1));
    EXPECT_EQ(drawer.jobs().size(), 1u) << "the kitchen printer was not kicked";
    EXPECT_EQ(drawer.jobs()[0], PrintService::kDrawerKick);
}

TEST_F(PosActionsTest, ClearingAsksOnlyWhenThereAreLines)
{
    openScreen();
    int asked = 0;
    bool yes = false;
    // Both variables are captured by reference: `asked` counts the questions, and setting `yes`
    // further down changes the answer without a new script.
    host->setScript([&](OverlayPanel&) {
        ++asked;
        return yes ? OverlayAnswer::with(true) : OverlayAnswer::dismiss();
    });
    test::runTask(PosActions(*container, totals()).clearCart());
    EXPECT_EQ(asked, 0) << "an empty cart is cleared without a question";

    ringUp(1);
    // The question is asked but dismissed, so the lines have to survive. The same call clears them
    // once `yes` is true.
    test::runTask(PosActions(*container, totals()).clearCart());
    EXPECT_EQ(asked, 1);
    sent();
    EXPECT_TRUE(state().cartMap().hasLines()) << "dismissed: nothing cleared";
    yes = true;
    test::runTask(PosActions(*container, totals()).clearCart());
    sent();
    EXPECT_FALSE(state().cartMap().hasLines());
}

// Dine-in asks for a table: a pick selects it; a cancelled pick changes
// nothing online, and offline goes on without a table.
TEST_F(PosActionsTest, DineInAsksForATable)
{
    openScreen();
    menuShown();
    // Dismisses the table picker and lets other panels appear as usual, so the script has no
    // effect on anything but the question for a table.
    host->setScript([](OverlayPanel& panel) {
        if (qobject_cast<TablePickerDialog*>(&panel))
            return OverlayAnswer::dismiss();
        return OverlayAnswer::show();
    });
    test::runTask(PosActions(*container, totals()).setOrderType(QStringLiteral("dine_in")));
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("takeaway")) << "online: nothing changes";
    EXPECT_FALSE(container->read(posSelectedTableProvider));

    // Picked on the picker itself: the free table T1 of branch 1.
    host->setScript({});
    // Runs detached because the task cannot end until a table has been tapped below. runTask would
    // wait for that end and the tap would never come.
    runDetached(PosActions(*container, totals()).setOrderType(QStringLiteral("dine_in")), QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<TablePickerDialog*>(top()) != nullptr; }));
    auto* picker = qobject_cast<TablePickerDialog*>(top());
    ASSERT_TRUE(test::waitUntil([&] { return !picker->view()->cards().empty(); }));
    ASSERT_EQ(picker->view()->cards().size(), 1u) << "the branch's tables";
    EXPECT_EQ(picker->view()->cards()[0]->nameText(), QStringLiteral("T1"));
    shoot(QStringLiteral("table_picker_en"));
    // The picker stays open through the language change and back, so both pictures show the same
    // dialog before a table is tapped.
    setLanguage(QStringLiteral("ar"));
    shoot(QStringLiteral("table_picker_ar"));
    setLanguage(QStringLiteral("en"));
    tap(picker->view()->cards()[0]);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posOrderTypeProvider) == QStringLiteral("dine_in"); }));
    ASSERT_TRUE(container->read(posSelectedTableProvider));
    EXPECT_EQ((*container->read(posSelectedTableProvider))["name"], "T1");

    // Offline a cancelled pick still switches, without a table.
    test::runTask(PosActions(*container, totals()).setOrderType(QStringLiteral("takeaway")));
    // The type went back to takeaway while still online, so the switch to dine_in after the
    // cancelled pick shows up as a change.
    goOffline();
    host->setScript([](OverlayPanel& panel) {
        if (qobject_cast<TablePickerDialog*>(&panel))
            return OverlayAnswer::dismiss();
        return OverlayAnswer::show();
    });
    test::runTask(PosActions(*container, totals()).setOrderType(QStringLiteral("dine_in")));
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in"));
    EXPECT_FALSE(container->read(posSelectedTableProvider));
}

// A refused type: the register shows the refusal and keeps showing the type
// and table the cart still has.
TEST_F(PosActionsTest, ARefusedOrderTypeLeavesTheShownTypeAndTable)
{
    openScreen();
    menuShown();
    const Json table{{"id", 1}, {"name", "T1"}};
    // Sets the shown table and type directly, without asking the cloud, so that the refusal has a
    // state to leave alone.
    container->notifier(posSelectedTableProvider)->select(table);
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
    // The refusal answers the first change to delivery. The second one, at the end of the test,
    // goes through.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/order-types/{type}"),
                    cloud::CloudReply::json(422, Json{{"message", "Delivery is closed."}}));
    test::runTask(PosActions(*container, totals()).setOrderType(QStringLiteral("delivery")));
    EXPECT_EQ(state().error, QStringLiteral("Delivery is closed."));
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Delivery is closed."));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in"));
    EXPECT_EQ(container->read(posSelectedTableProvider), std::optional<Json>(table));

    // Taken: the new type shows, and the cart has it.
    test::runTask(PosActions(*container, totals()).setOrderType(QStringLiteral("delivery")));
    // A change that succeeds also clears the error left by the refusal, and leaving dine-in drops
    // the table.
    EXPECT_EQ(state().error, std::nullopt);
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("delivery"));
    EXPECT_FALSE(container->read(posSelectedTableProvider));
}

// An occupied table whose order may be edited loads that order instead.
TEST_F(PosActionsTest, AnOccupiedTablesOrderLoadsForEditing)
{
    openScreen();
    menuShown();
    const Json order = cloud::order_state::addOrder(
        cloud.state(), {{"type", "dine_in"}, {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 1}, {"unit_price", 9.5}}})}});
    // A reference into the cloud's own data, so the edits below are what the picker receives when
    // it loads the tables. They have to be made before it opens.
    Json& tables = cloud::viewer_state::viewer(cloud.state())["tables"];
    tables[0]["status"] = "occupied";
    tables[0]["order"] = Json{{"id", order["id"]}, {"reference_no", order["reference_no"]}, {"allow_edit", true}};
    runDetached(PosActions(*container, totals()).setOrderType(QStringLiteral("dine_in")), QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<TablePickerDialog*>(top()) != nullptr; }));
    auto* picker = qobject_cast<TablePickerDialog*>(top());
    ASSERT_TRUE(test::waitUntil([&] { return !picker->view()->cards().empty(); }));
    ASSERT_TRUE(picker->view()->cards()[0]->isEnabled());
    tap(picker->view()->cards()[0]);
    // Waits for both the loaded order and the closed picker. The order's type and table are then
    // shown on the register as well.
    ASSERT_TRUE(test::waitUntil([&] { return !state().editOrderId.is_null() && top() == nullptr; }));
    EXPECT_EQ(state().editOrderId, order["id"]);
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in"));
    EXPECT_EQ((*container->read(posSelectedTableProvider))["name"], "T1");
}

// The quick actions open the tables and orders pages over the register.
TEST_F(PosActionsTest, TheTablesAndOrdersPagesOpenOverTheRegister)
{
    openScreen();
    // Adds the order before the page is opened, so that the page finds it on its first load. Quick
    // action 1 opens the orders and quick action 0 the tables.
    cloud::order_state::addOrder(cloud.state(), {{"reference_no", "ORD-7001"},
                                                 {"products", Json::array({{{"product_id", 3}, {"name", "Water"}, {"qty", 1}, {"unit_price", 1.0}}})}});
    tap(totals()->quickActions()[1]);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<PosOrdersScreen*>(top()) != nullptr; }));
    auto* orders = qobject_cast<PosOrdersScreen*>(top());
    ServerOrdersTab* active = orders->view()->serverTab(OrdersView::Tab::active);
    ASSERT_TRUE(test::waitUntil([&] { return !active->cards().empty(); }));
    EXPECT_EQ(active->cards()[0]->order()["reference_no"], "ORD-7001");
    tap(orders->backButton());
    ASSERT_TRUE(test::waitUntil([&] { return top() == nullptr; }));
    tap(totals()->quickActions()[0]);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<PosTablesScreen*>(top()) != nullptr; }));
    auto* tables = qobject_cast<PosTablesScreen*>(top());
    ASSERT_TRUE(test::waitUntil([&] { return tables->view()->cards().size() == 1; }));
    tap(tables->backButton());
    ASSERT_TRUE(test::waitUntil([&] { return top() == nullptr; }));
}

// Holding names the cart after the customer; once parked, takeaway, no table, the notice.
TEST_F(PosActionsTest, HoldNamesTheCustomerAndResetsOnceParked)
{
    openScreen();
    menuShown();
    ringUp(1);
    test::runTask(controller()->addCustomer(2));
    sent();
    // Sets a type and a table other than what a held cart leaves behind, so that the reset to
    // takeaway without a table can be seen.
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("drive_thru"));
    container->notifier(posSelectedTableProvider)->select(Json{{"id", 1}, {"name", "T1"}});
    // The result is true once the cart has been parked. The held entry takes its name from the
    // customer added above.
    EXPECT_TRUE(test::runTask(PosActions(*container, totals()).hold()));
    ASSERT_EQ(container->read(heldCartsProvider).size(), 1u);
    EXPECT_EQ(container->read(heldCartsProvider)[0].name, QStringLiteral("Rana Haddad"));
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("takeaway"));
    EXPECT_EQ(container->read(posSelectedTableProvider), std::nullopt);
    EXPECT_EQ(noticeText(), QStringLiteral("Order held \u2014 resume it from \u201CHeld Orders\u201D"));
}

}  // namespace
