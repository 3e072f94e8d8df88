// Parking a cart and taking it back, online against the stand-in's carts
// and offline on the engine: what the held list shows, which token the
// register sells under, and what reaches the cloud.
#include <gtest/gtest.h>

#include <chrono>

#include "app/data/pos/online_register_test.h"
#include "cloud/cart_endpoints.h"
#include "data/pos/held_carts.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/offline_prefetch.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/manual_offline.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace std::chrono_literals;
using tillora::test::runTask;
using tillora::test::waitUntil;

namespace {

// Makes inherited members of the controller public, so the tests can read its token, its offline
// engine and the maps that keep parked carts.
class HeldController : public PosController {
public:
    using PosController::cartChain_;
    using PosController::cartToken_;
    using PosController::heldCustomers_;
    using PosController::heldDiscounts_;
    using PosController::heldLines_;
    using PosController::offlineEngine_;
    using PosController::submitUuid_;
};

// Sets up a register against the in-process cloud. The helpers read either side: state(), held()
// and token() show what the register believes, cloudLines() and requestsTo() what the cloud has.
class HeldCartsTest : public test::OnlineRegisterTest<HeldController> {
protected:
    void SetUp() override
    {
        // This override replaces the inherited set-up, so the cloud client's part is called by
        // name, and it has to come before the register is built.
        test::CloudClientTest::SetUp();
        buildFor(1);
    }
    // Dereferences without a check, so it may be used only once the controller has data. After a
    // step that rebuilds it, call rebuilt() first.
    const PosState& state() { return *container->read(posControllerProvider).dataOrNull(); }
    // Returns a reference into the container. Tests copy a held cart before resuming or discarding
    // it, because that call takes the entry out of the list.
    const std::vector<HeldCart>& held() { return container->read(heldCartsProvider); }
    QString token() { return controller()->cartToken_; }
    void rebuilt()
    {
        (void)container->read(posControllerProvider);
        ASSERT_TRUE(waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
    }
    // The caches the sync pass keeps, then working offline.
    void goOffline()
    {
        // The caches are filled from the cloud, so this has to run before the switch to offline.
        // The toggle makes the controller build again, this time with an engine.
        runTask(OfflinePrefetch(api(), QStringLiteral("demo"), 1).warm());
        container->notifier(manualOfflineProvider)->toggle();
        rebuilt();
        ASSERT_TRUE(state().offline);
        ASSERT_TRUE(controller()->offlineEngine_);
    }
    std::optional<Json> table() { return Json{{"id", 4}, {"name", "T4"}}; }
    // Reads the cart from the cloud's state without a request, so looking does not change the
    // request counts.
    Json cloudLines(const QString& cartToken) { return cart_state::cartView(cloud.state(), toUtf8(cartToken))["items"]; }
    int requestsTo(const QString& method, const QString& path)
    {
        return int(cloud.requestsTo(method, QStringLiteral("/api/v1/") + path).size());
    }
};

TEST_F(HeldCartsTest, AnEmptyCartIsNotHeldOnlineOrOffline)
{
    const QString before = token();
    // An empty cart answers false, keeps its token and adds nothing to the list, so the register
    // goes on selling under the same cart.
    EXPECT_FALSE(runTask(controller()->hold(QStringLiteral("Table 4"), QStringLiteral("dine_in"), table())));
    EXPECT_EQ(token(), before);
    EXPECT_TRUE(held().empty());
    goOffline();
    EXPECT_FALSE(runTask(controller()->hold(QStringLiteral("Table 4"), QStringLiteral("dine_in"), table())));
    EXPECT_EQ(token(), before);
    EXPECT_TRUE(held().empty());
}

TEST_F(HeldCartsTest, OnlineTheParkedCartStaysInTheCloudAndComesBackWhole)
{
    runTask(controller()->addItem(1, 2));
    const QString parked = token();
    // The time is set just before the hold, because the held cart records it as heldAt.
    clock.setNow(QDateTime(QDate(2026, 3, 7), QTime(12, 30), Qt::LocalTime));
    ASSERT_TRUE(runTask(controller()->hold(QStringLiteral("Rana"), QStringLiteral("dine_in"), table())))
        << "the unsent lines are sent before the cart is parked";
    ASSERT_EQ(held().size(), 1u);
    const HeldCart cart = held().front();
    EXPECT_EQ(cart.token, parked);
    EXPECT_EQ(cart.name, QStringLiteral("Rana"));
    EXPECT_EQ(cart.itemCount, 2);
    EXPECT_EQ(cart.total, plainText(cart_state::cartView(cloud.state(), toUtf8(parked))["total"]["formatted"]))
        << "the total of the cart as it was sent";
    EXPECT_EQ(cart.orderType, QStringLiteral("dine_in"));
    EXPECT_EQ(cart.table, table());
    EXPECT_EQ(cart.heldAt, QDateTime(QDate(2026, 3, 7), QTime(12, 30), Qt::LocalTime));
    EXPECT_EQ(cloudLines(parked).size(), 1u) << "parked in the cloud";
    // The parked cart keeps its token in the cloud and the register moves to a new one. That is
    // why resuming needs no copy of the lines, just the old token.
    EXPECT_NE(token(), parked);
    rebuilt();
    EXPECT_FALSE(state().cartMap().hasLines()) << "a new, empty cart";

    // Lines rung up on the new cart and not yet sent go to that cart first.
    runTask(controller()->addItem(2, 1));
    const QString current = token();
    // Order matters inside this call: the line for product 2 is sent under the current token
    // before the register switches to the parked one. The other way round it would land in Rana's
    // cart.
    runTask(controller()->resumeHeld(cart));
    EXPECT_EQ(cloudLines(current).size(), 1u) << "sent under the cart they were rung up on";
    EXPECT_EQ(token(), parked);
    EXPECT_EQ(*state().cart, cart_state::cartView(cloud.state(), toUtf8(parked)));
    EXPECT_FALSE(state().offline);
    EXPECT_TRUE(held().empty());
}

TEST_F(HeldCartsTest, AResumeWhoseCartCannotBeReadKeepsTheRegistersCart)
{
    runTask(controller()->addItem(1, 1));
    ASSERT_TRUE(runTask(controller()->hold(QStringLiteral("A"), QStringLiteral("takeaway"), std::nullopt)));
    rebuilt();
    runTask(controller()->addItem(3, 1));
    const QString current = token();
    const HeldCart cart = held().front();
    // Makes reading the parked cart fail. The token may change only after that read succeeds, so
    // the exception leaves the shown cart, the selling token and the held entry as they were.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("cart/") + cart.token, CloudReply::json(500, {}));
    EXPECT_THROW(runTask(controller()->resumeHeld(cart)), ApiException);
    EXPECT_EQ(token(), current) << "the cart shown is still the one sold";
    EXPECT_EQ(held().size(), 1u) << "still held";
    EXPECT_EQ(*state().cart, cart_state::cartView(cloud.state(), toUtf8(current)));
}

TEST_F(HeldCartsTest, DiscardingClearsTheCloudCartAndLeavesTheListEvenWhenTheCloudRefuses)
{
    // Each round sells one item, parks it and waits for the rebuilt controller, which leaves two
    // held carts and a third, empty one in use.
    for (const char* name : {"first", "second"}) {
        runTask(controller()->addItem(1, 1));
        ASSERT_TRUE(runTask(controller()->hold(QString::fromLatin1(name), QStringLiteral("takeaway"), std::nullopt)));
        rebuilt();
    }
    const QString current = token();
    const HeldCart first = held()[0];
    const HeldCart second = held()[1];
    runTask(controller()->discardHeld(first));
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), QStringLiteral("cart/%1/clear").arg(first.token)), 1);
    EXPECT_TRUE(cloudLines(first.token).empty());
    // The cloud answers this clear with 500. Discarding does not throw, and the entry leaves the
    // list all the same, so a refusal cannot keep a dead cart on the screen.
    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("cart/%1/clear").arg(second.token),
                    CloudReply::json(500, {}));
    runTask(controller()->discardHeld(second));
    EXPECT_TRUE(held().empty());
    EXPECT_EQ(token(), current);
}

TEST_F(HeldCartsTest, OfflineTheLinesDiscountAndCustomerWaitInTheControllerUnderTheToken)
{
    goOffline();
    // Filling the caches made requests. They are forgotten here so that the last check can demand
    // none at all.
    cloud.clearRequests();
    runTask(controller()->addItem(1, 2));
    runTask(controller()->addItem(2, 1));
    runTask(controller()->applyDiscount(2));
    runTask(controller()->addCustomer(2));
    // Lines and cart are copied before parking, since the engine is emptied for the next customer.
    const std::vector<OfflineLine> lines = controller()->offlineEngine_->lines();
    const Json cart = *state().cart;
    const QString parked = token();
    ASSERT_TRUE(runTask(controller()->hold(QStringLiteral("Rana"), QStringLiteral("takeaway"), std::nullopt)));
    rebuilt();
    EXPECT_FALSE(state().cartMap().hasLines());
    // The count adds quantities, 2 + 1, and not lines.
    EXPECT_EQ(held().front().itemCount, 3);
    EXPECT_EQ(held().front().total, QString::fromStdString(cart["total"]["formatted"].get<std::string>()));

    runTask(controller()->addItem(3, 1));
    // The line for product 3 just rung up is not mixed in: the engine ends up with the parked
    // lines alone, under their old ids.
    runTask(controller()->resumeHeld(held().front()));
    EXPECT_EQ(token(), parked);
    ASSERT_EQ(controller()->offlineEngine_->lines().size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(controller()->offlineEngine_->lines()[i].id, lines[i].id);
    EXPECT_EQ(*state().cart, cart) << "the same lines, discount and customer";
    // Resuming moves the lines, discount and customer out of the controller's maps. An entry left
    // behind would outlive the cart it belongs to.
    EXPECT_TRUE(controller()->heldLines_.empty());
    EXPECT_TRUE(controller()->heldDiscounts_.empty());
    EXPECT_TRUE(controller()->heldCustomers_.empty());
    EXPECT_TRUE(held().empty());

    // The resumed cart can be parked again, and discarding it offline just drops what the
    // controller kept.
    ASSERT_TRUE(runTask(controller()->hold(QStringLiteral("again"), QStringLiteral("takeaway"), std::nullopt)));
    rebuilt();
    runTask(controller()->discardHeld(held().front()));
    EXPECT_TRUE(controller()->heldLines_.empty());
    EXPECT_TRUE(held().empty());
    EXPECT_TRUE(cloud.requests().isEmpty()) << "offline nothing goes to the cloud";
}

}  // namespace
