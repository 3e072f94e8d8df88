// The online cart against the stand-in cloud over TCP, time on a manual
// clock: what reaches the cloud cart, in which order, and what the register
// shows meanwhile.
#include <gtest/gtest.h>

#include <chrono>

#include "app/data/pos/online_register_test.h"
#include "cloud/cart_endpoints.h"
#include "data/pos/money_map.h"
#include "data/pos/offline_cart_engine.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace std::chrono_literals;

namespace {

constexpr auto kToken = "till-cart-1";

// Makes the controller's inner state public for the tests: the call chain, the overlay of unsent
// lines and the map from local to cloud line ids. The token is set in the constructor, before any
// build, so request paths and the cloud's cart can be looked up under a known name.
class ProtocolController : public PosController {
public:
    ProtocolController() { cartToken_ = QString::fromLatin1(kToken); }

    using PosController::activeFlush_;
    using PosController::cartChain_;
    using PosController::cartStale_;
    using PosController::cartToken_;
    using PosController::failureCount_;
    using PosController::lineServerIds_;
    using PosController::orderType_;
    using PosController::overlayEngine_;
    using PosController::pendingQuantities_;
    using PosController::serverCart_;
};

class CartProtocolTest : public test::OnlineRegisterTest<ProtocolController> {
protected:
    void SetUp() override
    {
        test::CloudClientTest::SetUp();
        buildFor(1);
        // state() dereferences the provider's data, so the build has to have finished with a value
        // by now.
        ASSERT_TRUE(state().offline == false);
        ASSERT_TRUE(controller()->overlayEngine_) << "the online build makes the overlay";
        // Drops the requests the build itself made, so that a test counts its own.
        cloud.clearRequests();
    }

    // Returns a reference into the provider's current value. A test that needs an old value after
    // further changes copies it first.
    const PosState& state() { return *container->read(posControllerProvider).dataOrNull(); }

    // Waits for addItem, which returns once the line is in the overlay. The request itself goes
    // out later, when the quiet period ends or another operation drains the lines.
    void tap(qint64 productId, std::optional<Json> options = std::nullopt)
    {
        test::runTask(controller()->addItem(productId, 1, std::move(options)));
    }
    // Lets every queued cart call run.
    void settleChain()
    {
        // The tail is read again after each wait because a finished step may have queued another.
        // Waiting once for the first tail would miss those.
        for (auto tail = controller()->cartChain_.tail(); tail && !tail->isFinished();
             tail = controller()->cartChain_.tail())
            test::runTask(ChainStep::settle(tail));
    }
    // The quiet period after the last change, then every call it starts.
    void quietPeriod()
    {
        // The clock moves only by hand, so the timer for unsent lines cannot run out between two
        // taps unless a test advances it.
        clock.advance(250ms);
        settleChain();
    }
    // The cart calls the cloud received: method, the path after the cart's
    // token, and the body.
    QStringList cartRequests() const
    {
        // For example, a POST to /api/v1/cart/till-cart-1/items becomes "POST /items" plus its
        // body. Reading the cart itself leaves nothing after the token, so it shows as "GET " with
        // a trailing space. Requests for another token are left out.
        QStringList sent;
        const QString prefix = QStringLiteral("/api/v1/cart/%1").arg(QLatin1String(kToken));
        for (const auto& request : cloud.requests()) {
            if (!request.path.startsWith(prefix))
                continue;
            QString line = request.method + u' ' + request.path.mid(prefix.size());
            if (!request.body.isEmpty())
                line += u' ' + QString::fromUtf8(request.body);
            sent << line;
        }
        return sent;
    }
    // Advancing the clock only starts a request; it still has to travel over TCP. Tests that act
    // while a call is out wait here first, or their change could come before the request has left.
    bool requestArrived(const QString& method, const QString& suffix)
    {
        return test::waitUntil([&] {
            return !cloud.requestsTo(method, QStringLiteral("/api/v1/cart/%1%2").arg(QLatin1String(kToken), suffix)).isEmpty();
        });
    }
    // Reads the cloud's own state, so a test can tell what the cloud kept from what the register
    // shows.
    Json cloudLines() { return cart_state::cartView(cloud.state(), kToken)["items"]; }
    // Needs at least one unsent line. Call it before the flush, because a successful drain empties
    // the overlay.
    QString firstLocalId() { return controller()->overlayEngine_->lines().front().id; }
};

TEST_F(CartProtocolTest, ABurstOfTapsGoesAsOneRequestPerGroupInTheOrderOfTheirFirstLine)
{
    // The same choices in two key orders. They count as one group, sent with quantity 2 and the
    // key order of the first tap.
    const Json sizeThenExtras = Json::parse(R"({"100":1002,"101":1011})");
    const Json extrasThenSize = Json::parse(R"({"101":1011,"100":1002})");
    tap(1);
    // The taps fall at 0, 200, 400 and 600 ms. Nothing is sent although 600 ms pass in all,
    // because each tap starts the 250 ms again.
    clock.advance(200ms);
    tap(2);
    clock.advance(200ms);
    tap(1);
    tap(1, sizeThenExtras);
    tap(3);
    tap(1, extrasThenSize);
    clock.advance(200ms);
    tap(1);
    EXPECT_TRUE(cartRequests().isEmpty()) << "every tap within 250 ms of the last";

    // Shown at once: the unsent lines, the totals with their amounts.
    const Json& shown = *state().cart;
    // Seven taps are seven lines in the overlay; grouping happens only when they are sent, as 3 +
    // 1 + 2 + 1.
    ASSERT_EQ(shown["items"].size(), 7u);
    for (const auto& line : shown["items"])
        EXPECT_EQ(line["optimistic"], true);
    const Json overlay = controller()->overlayEngine_->build();
    EXPECT_DOUBLE_EQ(MoneyMap(shown["total"]).amount(), MoneyMap(overlay["total"]).amount());
    EXPECT_EQ(MoneyMap(shown["total"]).currency(), QStringLiteral("USD"));
    // Collected before the flush, since the overlay is empty afterwards while the id map still
    // knows these lines. The taps with options are left out because they go into another cloud
    // line.
    const QStringList localIds = [&] {
        QStringList ids;
        for (const auto& line : controller()->overlayEngine_->lines())
            if (line.productId == 1 && line.options.empty())
                ids << line.id;
        return ids;
    }();

    quietPeriod();
    EXPECT_EQ(cartRequests(), (QStringList{
                                  R"(POST /items {"product_id":1,"qty":3})",
                                  R"(POST /items {"product_id":2,"qty":1})",
                                  R"(POST /items {"product_id":1,"qty":2,"options":{"100":1002,"101":1011}})",
                                  R"(POST /items {"product_id":3,"qty":1})",
                              }));
    ASSERT_EQ(localIds.size(), 3);
    for (const QString& id : localIds)
        EXPECT_EQ(controller()->lineServerIds_.at(id), QStringLiteral("L1")) << "the three taps are one cloud line";
    EXPECT_TRUE(controller()->overlayEngine_->isEmpty());
    EXPECT_EQ(*state().cart, cart_state::cartView(cloud.state(), kToken)) << "settled: the cloud's cart as it is";
    EXPECT_FALSE(state().cartUpdating);
}

TEST_F(CartProtocolTest, PlusOnALineWhoseAddIsOutEndsInOneQuantityRequest)
{
    // The cloud adds the line at once but its answer waits for one second of the manual clock. In
    // that time the line exists as L1 and the register does not know it yet.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"),
                    CloudReply::json(200, Json::object()).after(1s).afterTheRoute());
    tap(2);
    const QString local = firstLocalId();
    clock.advance(250ms);
    ASSERT_TRUE(requestArrived(QStringLiteral("POST"), QStringLiteral("/items")));
    // The tasks start on the call and are not waited for here: they need the add's answer, which
    // comes only after the clock moves.
    auto plus = controller()->setQty(local, 2);
    auto plusAgain = controller()->setQty(local, 3);
    EXPECT_EQ(state().cart->at("items").at(0)["qty"], 3) << "the overlay shows it at once";
    clock.advance(1s);
    test::runTask(std::move(plus));
    test::runTask(std::move(plusAgain));
    settleChain();
    quietPeriod();

    // The PUT carries the final quantity, not a difference: the add made 1, the changes asked for
    // 2 and then 3, and only 3 is sent.
    EXPECT_EQ(cartRequests(), (QStringList{R"(POST /items {"product_id":2,"qty":1})", R"(PUT /items/L1 {"qty":3})"}));
    EXPECT_EQ(cloudLines().at(0)["qty"], 3);
    EXPECT_EQ(controller()->lineServerIds_.at(local), QStringLiteral("L1"));
    EXPECT_TRUE(controller()->pendingQuantities_.empty());
}

TEST_F(CartProtocolTest, ACloudLinesQuantityGoesOnceWithTheLatestValueAndZeroHidesItAtOnce)
{
    tap(1);
    tap(2);
    quietPeriod();
    cloud.clearRequests();
    // A copy, because the state's cart is replaced by the changes below.
    const Json totalBefore = state().cart->at("total");

    // Two changes before the flush starts: only the latest goes.
    auto five = controller()->setQty(QStringLiteral("L1"), 5);
    auto seven = controller()->setQty(QStringLiteral("L1"), 7);
    const Json& pending = *state().cart;
    EXPECT_EQ(pending["items"][0]["qty"], 7);
    EXPECT_EQ(pending["items"][0]["quantity_pending"], true);
    EXPECT_TRUE(state().cartUpdating);
    EXPECT_DOUBLE_EQ(MoneyMap(pending["total"]).amount(), MoneyMap(totalBefore).amount())
        << "totals stay the cloud's until it answers";
    EXPECT_EQ(MoneyMap(pending["total"]).formatted(),
              QStringLiteral("USD %1").arg(MoneyMap(totalBefore).amount(), 0, 'f', 2))
        << "rebuilt in the cart's own format";
    test::runTask(std::move(five));
    test::runTask(std::move(seven));
    EXPECT_EQ(cartRequests(), QStringList{R"(PUT /items/L1 {"qty":7})"});

    cloud.clearRequests();
    // Removing a line ends in a DELETE, not in a PUT with quantity 0. The row disappears before
    // the answer, which moves L2 to the front.
    auto removed = controller()->removeItem(QStringLiteral("L1"));
    ASSERT_EQ(state().cart->at("items").size(), 1u) << "hidden at once";
    EXPECT_EQ(state().cart->at("items")[0]["id"], "L2");
    test::runTask(std::move(removed));
    EXPECT_EQ(cartRequests(), QStringList{"DELETE /items/L1"});
    EXPECT_EQ(cloudLines().size(), 1u);
    EXPECT_FALSE(state().cartUpdating);
}

TEST_F(CartProtocolTest, CartWideOperationsSendTheUnsentLinesFirstRemovingADiscountDoesNot)
{
    using Operation = std::function<QCoro::Task<>(PosController&)>;
    // The cases run on one cart, one after another, and the recorded requests are cleared before
    // each.
    const struct {
        const char* label;
        Operation operation;
        const char* request;
    } cases[] = {
        {"order type", [](PosController& c) { return c.setOrderType(QStringLiteral("delivery")); },
         "POST /order-types/delivery {}"},
        {"delivery zone", [](PosController& c) { return c.setDeliveryZone(1); }, "POST /delivery-zones/1 {}"},
        {"customer", [](PosController& c) { return c.addCustomer(2); }, "POST /customers/2 {}"},
        {"no customer", [](PosController& c) { return c.removeCustomer(); }, "DELETE /customers"},
        {"discount", [](PosController& c) { return c.applyDiscount(1); }, "POST /discounts/1 {}"},
        {"voucher", [](PosController& c) { return c.applyVoucher(QStringLiteral("SAVE5")); },
         R"(POST /vouchers {"code":"SAVE5"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        cloud.clearRequests();
        // The clock stands still in this loop, so the item goes out because the operation drains
        // it and not because its quiet period ended.
        tap(3);
        test::runTask(c.operation(*controller()));
        const QStringList sent = cartRequests();
        ASSERT_EQ(sent.size(), 2) << sent.join(u'\n').toStdString();
        EXPECT_EQ(sent[0], QStringLiteral(R"(POST /items {"product_id":3,"qty":1})"));
        EXPECT_EQ(sent[1], QString::fromUtf8(c.request));
        EXPECT_FALSE(state().error);
    }

    cloud.clearRequests();
    // removeDiscount finishes with the new line still unsent. The list is not cleared before the
    // quiet period, so the second check shows both requests in order.
    tap(2);
    test::runTask(controller()->removeDiscount());
    EXPECT_EQ(cartRequests(), QStringList{"DELETE /discounts"}) << "the line still waits for its timer";
    quietPeriod();
    EXPECT_EQ(cartRequests(), (QStringList{"DELETE /discounts", R"(POST /items {"product_id":2,"qty":1})"}));
}

TEST_F(CartProtocolTest, AFailedDrainDropsTheUnsentWorkShowsTheCloudsCartAndStopsTheNextSettleOnce)
{
    // In the 422 case the first message of each field is shown, one per line, so "Another." is
    // left out. An empty expected text means that some error must be shown, whatever its wording.
    const struct {
        const char* label;
        CloudReply reply;
        bool applied;  // the cloud kept the line, though its answer was lost
        QString shown;
    } cases[] = {
        {"a 422 with field errors",
         CloudReply::json(422, Json::parse(R"({"message":"The given data was invalid.",
             "errors":{"product_id":["The selected product is invalid.","Another."],"qty":"The qty must be at least 1."}})")),
         false, QStringLiteral("The selected product is invalid.\nThe qty must be at least 1.")},
        {"a dropped connection", CloudReply::dropped(), false, {}},
        {"an answer lost after the cloud added the line", CloudReply::dropped().afterTheRoute(), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Empties the cloud cart left by the case before, so the count of 0 or 1 lines below
        // belongs to this case. It runs before clearRequests to keep its own calls out of the
        // count.
        test::runTask(controller()->clearCart());
        settleChain();
        cloud.clearRequests();
        // The counter runs on across the cases, so the check is on its growth by one.
        const int failures = controller()->failureCount_;
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"), c.reply);
        // Two products make two groups, so two POSTs would follow if the first one succeeded.
        tap(1);
        tap(2);
        quietPeriod();

        const QStringList sent = cartRequests();
        // The register cannot tell from a lost answer whether the line was added. In the third
        // case it was, and a second POST would raise its quantity; reading the cart settles the
        // question.
        ASSERT_EQ(sent.size(), 2) << sent.join(u'\n').toStdString();
        EXPECT_EQ(sent[0], QStringLiteral(R"(POST /items {"product_id":1,"qty":1})")) << "sent once, never again";
        EXPECT_EQ(sent[1], QStringLiteral("GET ")) << "then the cloud's cart read; the second line is dropped";
        EXPECT_TRUE(controller()->overlayEngine_->isEmpty());
        EXPECT_EQ(controller()->failureCount_, failures + 1);
        EXPECT_EQ(cloudLines().size(), c.applied ? 1u : 0u);
        EXPECT_EQ(*state().cart, cart_state::cartView(cloud.state(), kToken)) << "what the cloud holds";
        ASSERT_TRUE(state().error);
        if (!c.shown.isEmpty())
            EXPECT_EQ(*state().error, c.shown);

        // The sale stops once with what is shown, then goes through.
        const QString shown = *state().error;
        try {
            // Throws although nothing is left to send: the failure of the earlier drain has not
            // been reported to a sale yet. The kind is http even where the connection was dropped.
            test::runTask(controller()->settleForSale());
            ADD_FAILURE() << "the first settle must fail";
        } catch (const ApiException& refused) {
            EXPECT_EQ(refused.kind(), ApiErrorKind::http);
            EXPECT_EQ(refused.message(), shown);
        }
        // The failure was reported by the first call, so this one returns the cloud's cart, with
        // one line only in the case where the cloud kept it.
        const auto settled = test::runTask(controller()->settleForSale());
        ASSERT_TRUE(settled);
        EXPECT_EQ(settled->cart->at("items").size(), c.applied ? 1u : 0u);
    }
}

TEST_F(CartProtocolTest, SettleForSaleSendsEverythingAndFailsForAFailureInItsOwnFlush)
{
    tap(1);
    tap(1);
    // The clock is not moved: settleForSale sends the unsent lines itself instead of waiting for
    // their timer.
    const auto settled = test::runTask(controller()->settleForSale());
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->cart->at("items").size(), 1u);
    EXPECT_EQ(settled->cart->at("items")[0]["qty"], 2);
    // The mark belongs to unsent lines, so its absence shows that the sale gets the cloud's line
    // and not the overlay's.
    EXPECT_FALSE(settled->cart->at("items")[0].contains("optimistic"));
    EXPECT_EQ(cartRequests(), QStringList{R"(POST /items {"product_id":1,"qty":2})"});

    // A failure in the settle's own flush, after another change cleared the
    // error shown: the Part's own text.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"), CloudReply::dropped());
    tap(3);
    auto settling = controller()->settleForSale();
    try {
        test::runTask(std::move(settling));
        ADD_FAILURE() << "the settle must fail";
    } catch (const ApiException& refused) {
        EXPECT_EQ(refused.message(), *state().error);
    }
    EXPECT_TRUE(test::runTask(controller()->settleForSale())) << "the next one goes through";

    // After a failure the cashier has already moved past (another change
    // published since), the fallback text.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"), CloudReply::dropped());
    tap(3);
    quietPeriod();
    // L1 is the line from the first settle. Its successful reply clears the error text but not the
    // unreported failure, so the settle below still has to stop, with no text of its own left to
    // show.
    test::runTask(controller()->setQty(QStringLiteral("L1"), 4));
    ASSERT_FALSE(state().error) << "the quantity's reply cleared it";
    try {
        test::runTask(controller()->settleForSale());
        ADD_FAILURE() << "the settle must fail";
    } catch (const ApiException& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("The cart changed. Check it before retrying."));
    }
    EXPECT_TRUE(test::runTask(controller()->settleForSale()));
}

TEST_F(CartProtocolTest, ATokenChangeMidDrainLeavesTheNextCartAlone)
{
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"),
                    CloudReply::json(200, Json::object()).after(1s).afterTheRoute());
    tap(1);
    tap(2);
    clock.advance(250ms);
    ASSERT_TRUE(requestArrived(QStringLiteral("POST"), QStringLiteral("/items")));
    const Json shownBefore = *controller()->serverCart_;
    // The token changes while the first POST is out and the second group is still waiting. Both
    // belong to the old cart, so neither the answer nor the waiting line may touch the new one.
    controller()->cartToken_ = QStringLiteral("next-cart");
    clock.advance(1s);
    settleChain();

    EXPECT_EQ(cartRequests(), QStringList{R"(POST /items {"product_id":1,"qty":1})"}) << "nothing more for the old cart";
    // cartRequests only sees the old token, so the new cart needs its own check.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/cart/next-cart/items")).isEmpty());
    EXPECT_EQ(*controller()->serverCart_, shownBefore) << "the old cart's reply is dropped";
    // Both remain, including the one the cloud has already added, because a dropped reply removes
    // nothing from the overlay.
    EXPECT_EQ(controller()->overlayEngine_->lines().size(), 2u) << "the lines stay where they were";
    EXPECT_TRUE(controller()->lineServerIds_.empty());
}

TEST_F(CartProtocolTest, EditsOfAnUnsentLineGoToItsCloudLineOnlyWhenItIsKnown)
{
    tap(1);
    const QString local = firstLocalId();
    // The note needs a cloud id, and only the answer to the add gives one. So the add is sent
    // first, without waiting for the timer, and then the edit to L1.
    test::runTask(controller()->setItemNote(local, QStringLiteral("no onions")));
    EXPECT_EQ(cartRequests(), (QStringList{R"(POST /items {"product_id":1,"qty":1})",
                                           R"(PUT /items/L1 {"note":"no onions"})"}));
    cloud.clearRequests();
    // The line has left the overlay, but its local id still leads to L1 through lineServerIds_.
    test::runTask(controller()->setItemTakeaway(local, true));
    EXPECT_EQ(cartRequests(), QStringList{R"(PUT /items/L1 {"is_takeaway":true})"}) << "sent to the cloud line it went into";

    // A reply in which two lines grew by the quantity sent tells no line.
    cloud.clearRequests();
    // The cart held L1 with quantity 1. In this reply L1 went from 1 to 2 and X9 from 0 to 1, so
    // both grew by the 1 that was sent and neither can be picked.
    const Json ambiguous = Json::parse(R"({"items":[{"id":"L1","qty":2},{"id":"X9","qty":1}]})");
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"), CloudReply::json(200, ambiguous));
    tap(3);
    const QString unsent = firstLocalId();
    test::runTask(controller()->setItemPrice(unsent, 2.5));
    EXPECT_EQ(cartRequests(), QStringList{R"(POST /items {"product_id":3,"qty":1})"}) << "the edit is not sent";
    EXPECT_FALSE(controller()->lineServerIds_.contains(unsent));
}

// The order type and an attach by id throw a refusal to their callers; the
// calls that attach on the cashier's behalf leave it to the state's error.
// Either way the register shows it and the chain goes on.
TEST_F(CartProtocolTest, ARefusedTypeOrCustomerIsThrownOnlyByTheCallsThatPromiseIt)
{
    using Operation = std::function<QCoro::Task<>(PosController&)>;
    const struct {
        const char* label;
        const char* route;
        Operation operation;
        bool thrown;
    } cases[] = {
        {"order type", "cart/{token}/order-types/{type}",
         [](PosController& c) { return c.setOrderType(QStringLiteral("delivery")); }, true},
        {"customer by id", "cart/{token}/customers/{customerId}", [](PosController& c) { return c.addCustomer(2); },
         true},
        {"customer from the picker", "cart/{token}/customers/{customerId}",
         [](PosController& c) { return c.addCustomerFrom(Json{{"id", 2}}); }, false},
        {"existing customer", "cart/{token}/customers/{customerId}",
         [](PosController& c) { return c.attachExistingCustomer(Json{{"id", 2}, {"name", "Rana"}}); }, false},
        {"delivery zone", "cart/{token}/delivery-zones/{zoneId}", [](PosController& c) { return c.setDeliveryZone(1); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The scripted answer serves one request; the same operation repeated below reaches the
        // cloud's normal route.
        cloud.scriptApi(QStringLiteral("POST"), QString::fromLatin1(c.route),
                        CloudReply::json(422, Json{{"message", "Not now."}}));
        bool threw = false;
        try {
            test::runTask(c.operation(*controller()));
        } catch (const ApiException& refused) {
            threw = true;
            EXPECT_EQ(refused.message(), QStringLiteral("Not now."));
        }
        EXPECT_EQ(threw, c.thrown);
        EXPECT_EQ(state().error, QStringLiteral("Not now.")) << "shown as well";
        EXPECT_EQ(controller()->orderType_, QStringLiteral("takeaway")) << "a refused type is not kept";
        EXPECT_EQ(controller()->overlayEngine_->orderType(), QStringLiteral("takeaway"));
        test::runTask(c.operation(*controller()));
        EXPECT_EQ(state().error, std::nullopt) << "the next call runs and clears the error";
        // Puts the type back, so that the takeaway checks hold in the next case too, whichever
        // operation ran here.
        test::runTask(controller()->setOrderType(QStringLiteral("takeaway")));
    }
    // Five cases with three requests each: the refused one, the repeat and the return to takeaway.
    EXPECT_EQ(cartRequests().size(), 15) << cartRequests().join(u'\n').toStdString();
}

TEST_F(CartProtocolTest, CustomersGoToTheHeadOfTheKnownList)
{
    // The entry kept in the config takes national_phone over phone and gets an empty address where
    // none was given.
    test::runTask(controller()->attachExistingCustomer(Json::parse(
        R"({"id":2,"name":"Rana Haddad","national_phone":"0790000001","phone":"+962790000001","delivery_zone_id":1})")));
    const Json customers = state().config->at("customers");
    // The check on the second entry below needs at least two, so the config must already list
    // another customer.
    ASSERT_GE(customers.size(), 2u);
    EXPECT_EQ(customers[0].dump(),
              R"({"id":2,"name":"Rana Haddad","phone":"0790000001","address":"","delivery_zone_id":1})");
    EXPECT_NE(customers[1]["id"], 2) << "no second entry of that id";
    EXPECT_EQ(cartRequests(), QStringList{"POST /customers/2 {}"});

    cloud.clearRequests();
    test::runTask(controller()->addCustomerFrom(Json{{"id", -5}, {"name", "Local"}}));
    // The text "2" is not turned into the number, although a customer 2 exists.
    test::runTask(controller()->addCustomerFrom(Json{{"id", "2"}}));
    EXPECT_TRUE(cartRequests().isEmpty()) << "a negative or text id attaches nothing online";
}

}  // namespace
