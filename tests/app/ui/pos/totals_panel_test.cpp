// The totals panel on the register against the stand-in over TCP: when each
// button is on, the invoice rows pinned or not and while updating, the order
// types, discount and voucher, the handlers the shortcuts read, and the held
// orders.
#include "ui/pos/totals_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/pos/register_cart_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "data/pos/held_carts.h"
#include "data/pos/pos_selected_table.h"
#include "ui/cart/cart_controller.h"
#include "ui/pos/action_button.h"
#include "ui/pos/customer_field.h"
#include "ui/pos/held_orders_dialog.h"
#include "ui/pos/icon_tile.h"
#include "ui/pos/invoice_rows.h"
#include "ui/pos/option_toggle.h"
#include "ui/pos/pos_register_handlers.h"
#include "ui/pos/price_keypad.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// One cart line in the cloud cart's shape. Tests that only need a cart that isn't empty put this
// array in as "items", so they ring nothing up and send no request for it.
const Json kOneLine = Json::parse(R"([{"id": "a", "qty": 1, "item": {"id": 3, "name": "Water"},
    "unitPrice": {"formatted": "USD 1.00", "amount": 1}, "total": {"formatted": "USD 1.00"}}])");

class TotalsPanelTest : public test::RegisterCartTest {
protected:
    // Reads the provider anew on each call, so a check sees whoever owns the handlers at that
    // moment.
    std::shared_ptr<PosRegisterHandlers> handlers() { return container->read(posRegisterHandlersProvider); }
    QStringList chipNames() const
    {
        QStringList names;
        for (IconTile* chip : orderPanel()->orderTypeChips())
            names << chip->label();
        return names;
    }
    // Null when the panel on top is of another kind, so tests use it both to assert that the
    // dialog opened and to wait until it has closed.
    HeldOrdersDialog* heldDialog() const { return qobject_cast<HeldOrdersDialog*>(host->topPanel()); }
};

// Runs one table of register states through the panel. Each row is put in with setPosState, so
// states such as offline with a known shift need no server behind them, and the same flags are
// then checked on the buttons and on the shortcut handlers.
TEST_F(TotalsPanelTest, EachButtonFollowsItsRule)
{
    openScreen();
    struct Case {
        const char* name;
        bool lines;
        bool offline;
        bool shift;  // register and session known
        bool editing;
        bool busy;
        // What each row expects. `pickers` stands for the discount picker and the voucher button
        // together, and `warning` for the cash warning.
        bool pay, send, hold, clear, pickers, warning;
        const char* payLabel;
        const char* sendLabel;
    };
    // The rows differ from one another in few flags, so a failure points at one rule. A missing
    // shift turns Pay off only when offline too, and that is the one row with the cash warning.
    // Busy turns off pay, send, hold and clear but leaves the pickers on.
    const Case cases[] = {
        {"empty", false, false, true, false, false, false, false, false, false, false, false, "Pay & Fire", "Send To Kitchen"},
        {"lines", true, false, true, false, false, true, true, true, true, true, false, "Pay & Fire", "Send To Kitchen"},
        {"online without shift", true, false, false, false, false, true, true, true, true, true, false, "Pay & Fire", "Send To Kitchen"},
        {"offline without shift", true, true, false, false, false, false, true, true, true, true, true, "Pay & Fire", "Send To Kitchen"},
        {"offline with shift", true, true, true, false, false, true, true, true, true, true, false, "Pay & Fire", "Send To Kitchen"},
        {"editing", true, false, true, true, false, true, true, true, true, true, false, "Update & Pay", "Update Order"},
        {"busy", true, false, true, false, true, false, false, false, false, true, false, "Pay & Fire", "Send To Kitchen"},
    };
    // A copy, not a reference: setPosState replaces the state that state() refers to, and every
    // row has to start from the same one rather than from the row before.
    const PosState base = state();
    for (const Case& c : cases) {
        PosState next = base;
        next.cart = PosState::share(Json{{"items", c.lines ? kOneLine : Json::array()}});
        next.offline = c.offline;
        // A null Json stands for "not known", both for the shift's two ids and for the order being
        // edited.
        next.registerId = c.shift ? Json(1) : Json();
        next.sessionId = c.shift ? Json(5) : Json();
        next.editOrderId = c.editing ? Json(77) : Json();
        controller()->setPosState(next);
        // Busy belongs to the panel and not to PosState, so it is set on every row, false
        // included. Otherwise it would carry over into the next row.
        totals()->setBusy(c.busy);
        QApplication::processEvents();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(totals()->payButton()->isEnabled(), c.pay);
        EXPECT_EQ(totals()->payButton()->isBusy(), c.busy) << "the ring while busy";
        EXPECT_EQ(totals()->sendButton()->isEnabled(), c.send);
        EXPECT_EQ(totals()->holdButton()->isEnabled(), c.hold);
        EXPECT_EQ(totals()->clearButton()->isEnabled(), c.clear);
        EXPECT_EQ(totals()->discountPicker()->isEnabled(), c.pickers);
        EXPECT_EQ(totals()->applyVoucherButton()->isEnabled(), c.pickers);
        EXPECT_EQ(totals()->cashWarning()->isVisible(), c.warning);
        EXPECT_EQ(totals()->payButton()->label(), QString::fromUtf8(c.payLabel));
        EXPECT_EQ(totals()->sendButton()->label(), QString::fromUtf8(c.sendLabel));
        for (IconTile* quick : totals()->quickActions())
            EXPECT_TRUE(quick->isEnabled()) << "quick actions stay on";
        // The shortcuts see exactly what the buttons would do.
        EXPECT_EQ(handlers()->owner(), totals());
        // An empty function means the action is off. The handlers therefore have to be empty
        // exactly when the button is disabled, or a shortcut could pay while the Pay button is
        // grey.
        EXPECT_EQ(bool(handlers()->pay()), c.pay);
        EXPECT_EQ(bool(handlers()->kitchen()), c.send);
    }
    // The last row leaves the panel busy.
    totals()->setBusy(false);
}

// Covers the handover between two owners without any widgets. Publishing replaces owner and
// handlers as one, and a release counts only when it comes from the current owner.
TEST(PosRegisterHandlersTest, AnOlderPanelsReleaseKeepsTheNewerOnesHandlers)
{
    PosRegisterHandlers handlers;
    int older = 0;
    int newer = 0;
    // These two serve only as addresses. Both hold 0, so the handlers have to tell owners apart by
    // pointer and not by value.
    const int first = 0;
    const int second = 0;
    handlers.publish(&first, [&] { ++older; }, [&] { ++older; });
    // The empty second function means this owner has no send action. The older owner's send must
    // not remain in its place.
    handlers.publish(&second, [&] { ++newer; }, {});
    // Comes late, from an owner already replaced, and must change nothing.
    handlers.release(&first);
    ASSERT_TRUE(handlers.pay());
    // The first call fetches the handler and the second pair of parentheses runs it, so the
    // counters show whose function was kept.
    handlers.pay()();
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 0);
    EXPECT_FALSE(handlers.kitchen()) << "replaced whole: the newer panel's send is off";
    handlers.release(&second);
    EXPECT_FALSE(handlers.pay());
    EXPECT_EQ(handlers.owner(), nullptr);
}

// The same handover with real panels, whose destruction does the releasing. The order matters: the
// older panel is destroyed while the newer one owns the handlers, as happens when a replacement is
// built before its predecessor goes.
TEST_F(TotalsPanelTest, APanelGoingAwayWithdrawsItsHandlers)
{
    openScreen();
    // With an empty cart Pay would be off and its handler empty, and the checks below could not
    // tell a withdrawn handler from a disabled one.
    publishChanged([&](PosState& next) { next.cart = PosState::share(Json{{"items", kOneLine}}); });
    auto first = std::make_unique<TotalsPanel>(*container);
    first->showState(state(), false, true);
    auto second = std::make_unique<TotalsPanel>(*container);
    second->showState(state(), false, true);
    EXPECT_EQ(handlers()->owner(), second.get());
    first.reset();  // the older panel goes after the newer one published
    EXPECT_EQ(handlers()->owner(), second.get());
    EXPECT_TRUE(handlers()->pay());
    // The owner itself goes now, so both handlers become empty. They do not fall back to the panel
    // of the open screen, although that one is still alive.
    second.reset();
    EXPECT_FALSE(handlers()->pay());
    EXPECT_FALSE(handlers()->kitchen());
}

// Checks where the invoice rows sit for a given window size and number of taxes, then what the
// rows say, and last what they say while the cart is being updated.
TEST_F(TotalsPanelTest, InvoiceRowsArePinnedWhenTallWithFewTaxesAndShowDotsWhileUpdating)
{
    openScreen();
    // Builds `count` taxes named "Tax 0", "Tax 1" and so on, each with the same formatted amount.
    const auto taxes = [](int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"name", "Tax " + std::to_string(i)}, {"amount", {{"formatted", "USD 0.10"}}}});
        return list;
    };
    // The total stays "USD 1.30" whatever the taxes and discount are, because the panel shows the
    // cart's own text and does no sums. With one tax and the discount below the parts come to
    // 0.90, yet 1.30 is expected.
    const auto cartWith = [&](int taxCount, Json discount) {
        return Json{{"items", kOneLine},
                    {"subTotal", {{"formatted", "USD 1.00"}}},
                    {"total", {{"formatted", "USD 1.30"}}},
                    {"taxes", taxes(taxCount)},
                    {"discount", discount}};
    };
    struct Case {
        int width, height, taxes;
        bool pinned;
    };
    // The first two rows mark the limit on taxes: three are pinned, four are not. The third fails
    // on height with a single tax. The last is taller than the first but narrow, so height alone
    // is not enough.
    const Case cases[] = {{1280, 800, 3, true}, {1280, 800, 4, false}, {1280, 600, 1, false}, {800, 900, 1, false}};
    for (const Case& c : cases) {
        resizeWindow(c.width, c.height);
        publishChanged([&](PosState& next) { next.cart = PosState::share(cartWith(c.taxes, nullptr)); });
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " taxes " << c.taxes);
        EXPECT_EQ(totals()->pinnedRows(), c.pinned);
        // Pinning moves the same rows view out of the scroll area, so its ancestry shows where it
        // really is, independent of what pinnedRows() reports.
        const bool inScroll = totals()->scrollArea()->widget()->isAncestorOf(totals()->invoiceRowsView());
        EXPECT_EQ(inScroll, !c.pinned);
        // The subtotal and one row per tax, so 4 rows for 3 taxes. The null discount must not
        // leave an empty row behind.
        EXPECT_EQ(totals()->invoiceRowsView()->rows().size(), std::size_t(1 + c.taxes));
    }
    // Back to a size that pins, since the last case left the window narrow.
    resizeWindow(1280, 800);
    publishChanged([&](PosState& next) {
        next.cart = PosState::share(cartWith(1, Json{{"name", "Staff"}, {"value", {{"formatted", "USD 0.20"}}}}));
    });
    // The order is fixed: subtotal, taxes, discount. The cart gives the discount as "USD 0.20",
    // and the panel adds the minus sign and puts the name in brackets.
    std::vector<InvoiceRow> rows = totals()->invoiceRowsView()->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (InvoiceRow{QStringLiteral("Subtotal"), QStringLiteral("USD 1.00")}));
    EXPECT_EQ(rows[1], (InvoiceRow{QStringLiteral("Tax 0"), QStringLiteral("USD 0.10")}));
    EXPECT_EQ(rows[2], (InvoiceRow{QStringLiteral("Discount (Staff)"), QStringLiteral("- USD 0.20")}));
    EXPECT_EQ(totals()->totalValue()->text(), QStringLiteral("USD 1.30"));

    // Two changes in one state: an empty discount name, which must not give "Discount ()", and an
    // update under way. The labels stay readable while each amount turns into dots, so no outdated
    // figure is shown.
    publishChanged([&](PosState& next) {
        next.cart = PosState::share(cartWith(1, Json{{"name", ""}, {"value", {{"formatted", "USD 0.20"}}}}));
        next.cartUpdating = true;
    });
    rows = totals()->invoiceRowsView()->rows();
    EXPECT_EQ(rows[2].label, QStringLiteral("Discount")) << "a discount without a name";
    for (const InvoiceRow& row : rows)
        EXPECT_EQ(row.value, QStringLiteral("\u2026")) << row.label.toStdString();
    EXPECT_EQ(totals()->totalValue()->text(), QStringLiteral("Updating total\u2026"));
}

TEST_F(TotalsPanelTest, TheOrderTypesAreTheConfiguredOnesInTheirOrder)
{
    openScreen();
    // The configuration is held as a shared value, so it is copied, changed and shared again as a
    // new one instead of being edited in place.
    const auto configure = [&](Json types) {
        publishChanged([&](PosState& next) {
            Json config = *next.config;
            config["order_types"] = std::move(types);
            next.config = PosState::share(std::move(config));
        });
    };
    configure(Json::parse(R"([{"id": "dine_in"}, {"id": "takeaway"}])"));
    EXPECT_EQ(chipNames(), QStringList({QStringLiteral("Dine-In"), QStringLiteral("Takeaway")}));
    // A type the panel doesn't know gets no chip. A list holding only such types leaves the row
    // empty and must not be taken for "nothing configured", which is the next case.
    configure(Json::parse(R"([{"id": "space_delivery"}])"));
    EXPECT_TRUE(chipNames().isEmpty());
    // An empty list means no choice was configured, and then all seven types are offered in the
    // panel's own order.
    configure(Json::array());
    EXPECT_EQ(chipNames(), QStringList({QStringLiteral("Takeaway"), QStringLiteral("Dine-In"), QStringLiteral("Pick-up"),
                                        QStringLiteral("Delivery"), QStringLiteral("Drive-Thru"),
                                        QStringLiteral("Pre-Order"), QStringLiteral("Catering")}));
    EXPECT_TRUE(orderPanel()->orderTypeChips()[0]->isSelected());

    // A chip sets the order type, here and in the cloud cart.
    tap(orderPanel()->orderTypeChips()[2]);
    // The local order type changes with the tap itself, without waiting for the cloud.
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("pick_up"));
    // The request goes out later, so it is waited for. Its path carries the token of this
    // register's cart, which ties the change to the right cart.
    ASSERT_TRUE(test::waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/cart/") + controller()->cartToken() +
                                                             QStringLiteral("/order-types/pick_up"))
                    .isEmpty();
    }));
    // The chips are fetched again instead of being kept from before the tap, and the old choice
    // has to be cleared as well as the new one set.
    EXPECT_TRUE(orderPanel()->orderTypeChips()[2]->isSelected());
    EXPECT_FALSE(orderPanel()->orderTypeChips()[0]->isSelected());
}

TEST_F(TotalsPanelTest, TableWaiterAndCustomerShowWhatTheOrderHas)
{
    openScreen();
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
    // The floor is there but empty, so the second line must read just "Terrace", without a
    // separator left hanging.
    container->notifier(posSelectedTableProvider)->select(Json{{"id", 1}, {"name", "T1"}, {"zone", "Terrace"}, {"floor", ""}});
    QApplication::processEvents();
    ASSERT_TRUE(orderPanel()->tableCard()->isVisible());
    EXPECT_EQ(orderPanel()->tableName()->text(), QStringLiteral("T1"));
    EXPECT_EQ(orderPanel()->tablePlace()->text(), QStringLiteral("Terrace"));
    // Here both keys are absent, which has to count the same as empty. Selecting the table again
    // also shows that the card follows a change and not just the first choice.
    container->notifier(posSelectedTableProvider)->select(Json{{"id", 1}, {"name", "T1"}});
    QApplication::processEvents();
    EXPECT_FALSE(orderPanel()->tablePlace()->isVisible()) << "neither zone nor floor: no second line";
    tap(orderPanel()->removeTableButton());
    EXPECT_FALSE(container->read(posSelectedTableProvider));
    EXPECT_FALSE(orderPanel()->tableCard()->isVisible());

    QComboBox* waiters = orderPanel()->waiterPicker();
    ASSERT_EQ(waiters->count(), 3);
    EXPECT_EQ(waiters->itemText(0), QStringLiteral("\u2014 none \u2014"));
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test emits it by hand.
    waiters->setCurrentIndex(1);
    emit waiters->activated(1);
    // With no current entry a combo box shows its placeholder, so the hint is checked through the
    // index as well as the text.
    EXPECT_EQ(waiters->currentIndex(), -1);
    EXPECT_EQ(waiters->placeholderText(), QStringLiteral("Select Waiter")) << "the picker shows its hint";

    EXPECT_EQ(orderPanel()->customerField()->shownText(), QStringLiteral("Select Customer"));
    test::runTask(controller()->addCustomer(2));
    sent();
    EXPECT_EQ(orderPanel()->customerField()->shownText(), QStringLiteral("Rana Haddad"));
    EXPECT_EQ(orderPanel()->customerField()->toolTip(), QStringLiteral("Attached to this order: Rana Haddad"));
    tap(orderPanel()->customerField()->removeButton());
    // The customer leaves the state only some time after the tap, so the field is read once the
    // state has no customer.
    ASSERT_TRUE(test::waitUntil([&] { return state().customer() == nullptr; }));
    EXPECT_EQ(orderPanel()->customerField()->shownText(), QStringLiteral("Select Customer"));
}

// Follows a discount and a voucher to the cart while online, then repeats the voucher offline,
// where the panel has to refuse it without a request.
TEST_F(TotalsPanelTest, DiscountAndVoucherGoToTheCartAndOfflineOnlyPlainDiscountsAreOffered)
{
    openScreen();
    ringUp(3);
    QComboBox* picker = totals()->discountPicker();
    ASSERT_EQ(picker->count(), 2);
    // Nothing is chosen at first. The index 1 checked further down therefore comes from the
    // discount that was applied.
    EXPECT_EQ(picker->currentIndex(), -1);
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    ASSERT_TRUE(test::waitUntil([&] { return state().discount() != nullptr; }));
    sent();
    EXPECT_EQ(totals()->discountPicker()->currentIndex(), 1) << "the picker shows the cart's discount";
    ASSERT_TRUE(totals()->removeDiscountButton()->isVisible());
    tap(totals()->removeDiscountButton());
    ASSERT_TRUE(test::waitUntil([&] { return state().discount() == nullptr; }));

    // The toggle swaps the two inputs: the voucher field appears in the place of the discount
    // picker.
    tap(totals()->voucherToggle());
    EXPECT_TRUE(totals()->voucherField()->isVisible());
    EXPECT_FALSE(totals()->discountPicker()->isVisible());
    // The blanks round the code are deliberate. The request must carry "SAVE5" alone, while the
    // field keeps what was typed.
    test::typeText(totals()->voucherField(), QStringLiteral("  SAVE5 "));
    tap(totals()->applyVoucherButton());
    ASSERT_TRUE(test::waitUntil([&] {
        for (const cloud::CloudRequest& request : cloud.requests()) {
            // The first voucher request decides. Its body is tested before it is read, so a
            // request without JSON gives false instead of failing on the access.
            if (request.path.endsWith(QLatin1String("/vouchers")))
                return request.json() && (*request.json())["code"] == "SAVE5";
        }
        return false;
    }));
    EXPECT_EQ(totals()->voucherField()->text(), QStringLiteral("  SAVE5 ")) << "the field keeps its text";

    // Offline: a discount whose value is not a plain number is not offered,
    // and a voucher is refused with the controller's own words.
    publishChanged([&](PosState& next) {
        Json config = *next.config;
        // One value is a plain number and the other an object, so of the two only "Staff" may be
        // left in the picker once offline.
        config["discounts"] = Json::parse(R"([{"id": 1, "name": "Staff", "value": 10},
                                              {"id": 2, "name": "Mapped", "value": {"amount": 2}}])");
        next.config = PosState::share(std::move(config));
        next.offline = true;
    });
    EXPECT_EQ(totals()->discountPicker()->count(), 1);
    EXPECT_EQ(totals()->discountPicker()->itemText(0), QStringLiteral("Staff"));
    // Removes older notices, so the one read below can only come from this tap.
    host->notices()->clearNotices();
    // The online voucher request above is still recorded and would fail the loop at the end.
    cloud.clearRequests();
    tap(totals()->applyVoucherButton());
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Vouchers need an internet connection"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    for (const cloud::CloudRequest& request : cloud.requests())
        EXPECT_FALSE(request.path.endsWith(QLatin1String("/vouchers"))) << "nothing sent offline";
}

// Parks two different carts, deletes one and resumes the other, to show that each keeps its own
// order type and table and that the list follows every change.
TEST_F(TotalsPanelTest, HeldOrdersListDeleteAndResumeWithTheirTypeAndTable)
{
    openScreen();
    ringUp(3);
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
    const Json table{{"id", 1}, {"name", "T1"}};
    container->notifier(posSelectedTableProvider)->select(table);
    test::typeText(totals()->notesField(), QStringLiteral("window seat"));
    holdCart();
    // Holding puts the panel back to a fresh sale: notes gone, takeaway again, no table. Without
    // that the next customer's order would inherit them.
    EXPECT_TRUE(totals()->notesField()->toPlainText().isEmpty()) << "a parked cart's notes go";
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("takeaway"));
    EXPECT_FALSE(container->read(posSelectedTableProvider));
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Order held \u2014 resume it from \u201CHeld Orders\u201D"));
    // The second cart has another type and no table, so the two rows can be told apart by title:
    // "Table T1" and "Walk-in".
    ringUp(2, 1, Json{{"100", 1001}});
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("drive_thru"));
    holdCart();
    ASSERT_TRUE(totals()->heldOrdersButton()->isVisible());
    EXPECT_EQ(totals()->heldOrdersButton()->text(), QStringLiteral("Held Orders (2)"));

    tap(totals()->heldOrdersButton());
    ASSERT_TRUE(heldDialog());
    std::vector<HeldRow*> held = heldDialog()->rows();
    ASSERT_EQ(held.size(), 2u);
    // The rows come in the order of holding, the oldest first. The taps below rely on it.
    EXPECT_EQ(held[0]->title(), QStringLiteral("Table T1"));
    EXPECT_EQ(held[1]->title(), QStringLiteral("Walk-in"));
    // Only the count and the type are fixed here. The total and the time in between are left open,
    // and HeldRowTest checks the full text with set values.
    EXPECT_TRUE(held[1]->subtitle().startsWith(QStringLiteral("1 item(s) \u00B7 ")));
    EXPECT_TRUE(held[1]->subtitle().contains(QStringLiteral(" \u00B7 drive thru \u00B7 ")));

    tap(held[1]->deleteButton());
    ASSERT_TRUE(test::waitUntil([&] { return heldDialog()->rows().size() == 1; })) << "the list follows while open";
    // Fetched again because the row pointers taken earlier may no longer be valid after the list
    // has changed.
    held = heldDialog()->rows();
    tap(held[0]->resumeButton());
    ASSERT_TRUE(test::waitUntil([&] { return !heldDialog(); })) << "Resume closes the dialog";
    sent();
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in"));
    // Compares the whole object, so the table must come back with its id as well as its name.
    EXPECT_EQ(container->read(posSelectedTableProvider), std::optional<Json>(table));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0]->nameText(), QStringLiteral("Water"));
    EXPECT_FALSE(totals()->heldOrdersButton()->isVisible());

    // Holds the resumed cart once more and discards it through the controller, which leaves no
    // held cart. The button is hidden then, so the dialog is built by hand to reach its empty
    // text.
    holdCart();
    test::runTask(controller()->discardHeld(container->read(heldCartsProvider)[0]));
    QApplication::processEvents();
    // The entry goes with the last held cart; the dialog says so when open.
    auto* dialog = new HeldOrdersDialog(*container, screen);
    // Takes the dialog off any parent it was given, so it is a widget of its own when the host
    // receives it.
    dialog->setParent(nullptr);
    auto showing = host->showDialog(dialog);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->emptyText()->isVisible());
    EXPECT_EQ(dialog->emptyText()->text(), QStringLiteral("No held orders."));
    dialog->closeButton()->click();
    QApplication::processEvents();
}

// Needs no register, since the subtitle is a function of the held cart and the word for items. It
// shows the underscore of "drive_thru" turned into a blank and 9:05 padded to "09:05".
TEST(HeldRowTest, TheSubtitleReadsCountTotalTypeAndTime)
{
    HeldCart cart;
    cart.itemCount = 3;
    cart.total = QStringLiteral("USD 12.50");
    cart.orderType = QStringLiteral("drive_thru");
    cart.heldAt = QDateTime(QDate(2026, 12, 27), QTime(9, 5));
    EXPECT_EQ(HeldRow::subtitleOf(cart, QStringLiteral("item(s)")),
              QStringLiteral("3 item(s) \u00B7 USD 12.50 \u00B7 drive thru \u00B7 09:05"));
}

}  // namespace

namespace {

// Takes pictures of the cart in each language. Signing in comes after the inherited set-up has
// finished.
class RegisterCartScreenshots : public TotalsPanelTest {
protected:
    void SetUp() override
    {
        TotalsPanelTest::SetUp();
        signInAsOwner();
    }
};

// The cart is built once and kept through both languages. Each pass has to close what it opened,
// or the next would start with a panel on top.
TEST_F(RegisterCartScreenshots, WideAndNarrowWithLinesTheEditorTheKeypadAndHeldOrders)
{
    openScreen();
    permissionsKnown();
    menuShown();
    // This sale is parked so that the held orders dialog has a row to show in both pictures.
    ringUp(1);
    container->notifier(posOrderTypeProvider)->set(QStringLiteral("drive_thru"));
    holdCart();
    ringUp(3, 2);
    ringUp(2, 1, Json{{"100", 1002}});
    // The row is looked up for every call instead of being kept, as each change to the cart may
    // rebuild the rows.
    test::runTask(controller()->setItemNote(rowOf(2)->lineId(), QStringLiteral("Less ice, please")));
    test::runTask(controller()->setItemTakeaway(rowOf(2)->lineId(), true));
    test::runTask(controller()->applyDiscount(1));
    sent();
    // Holding the cart leaves a notice, which would otherwise be in the pictures.
    host->notices()->clearNotices();

    for (const char* language : {"en", "ar"}) {
        const QString code = QString::fromLatin1(language);
        setLanguage(code);
        // A change of language can send the register back to loading, and the rows are only read
        // once that is over.
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
        sent();
        menuShown();
        container->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
        resizeWindow(1280, 800);
        CartLineRow* row = rowOf(2);
        ASSERT_TRUE(row);
        // Both positions are mapped to the row, because x() on its own is relative to each
        // widget's direct parent and the two could not be compared.
        const int textX = row->textColumn()->mapTo(row, QPoint(0, 0)).x();
        const int totalX = row->findChild<QWidget*>(QStringLiteral("cart_line_total"))->mapTo(row, QPoint(0, 0)).x();
        // One check for both directions: the total must lie right of the text in English and must
        // not in Arabic.
        EXPECT_EQ(totalX > textX, code == QLatin1String("en")) << "the row reads from the language's side";
        shoot(QStringLiteral("register_cart_wide_") + code);
        resizeWindow(800, 900);
        // At this width the invoice rows are inside the scroll area, so it is scrolled to its end
        // to bring the lower part into the picture.
        totals()->scrollArea()->verticalScrollBar()->setValue(totals()->scrollArea()->verticalScrollBar()->maximum());
        shoot(QStringLiteral("register_cart_narrow_") + code);
        resizeWindow(1280, 800);

        LineEditor* editor = openEditor(rowOf(2));
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->orderTypeChoice()->isVisible());
        shoot(QStringLiteral("line_editor_") + code);
        tap(editor->priceField());
        auto* keypad = qobject_cast<PriceKeypadSheet*>(host->topPanel());
        ASSERT_TRUE(keypad);
        // Digits keep their order in a right-to-left language too, so the 1 must be left of the 3
        // in both passes.
        EXPECT_LT(keypad->keys()->key(QStringLiteral("1"))->x(), keypad->keys()->key(QStringLiteral("3"))->x())
            << "the keys read left to right";
        keypad->press(QStringLiteral("4"));
        shoot(QStringLiteral("price_keypad_sheet_") + code);
        // The keypad goes first, then the editor under it. heldDialog() looks only at the top
        // panel, so both must be gone before the held orders are opened.
        keypad->dismiss();
        QApplication::processEvents();
        editor->close();
        QApplication::processEvents();

        tap(totals()->heldOrdersButton());
        ASSERT_TRUE(heldDialog());
        shoot(QStringLiteral("held_orders_") + code);
        heldDialog()->closeButton()->click();
        QApplication::processEvents();
    }
}

}  // namespace
