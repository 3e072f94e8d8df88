// The register's commands after an order exists, over real TCP against the
// stand-in cloud: the refusals that send nothing, payments (also one whose
// reply is lost), refunds, the cash session taken over, cash movements
// online and offline, and the order lists with their offline, 403, keep-alive
// and sync rules.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/data/pos/online_register_test.h"
#include "app/data/pos/register_sale.h"
#include "cloud/order_endpoints.h"
#include "cloud/register_endpoints.h"
#include "cloud/sync_endpoints.h"
#include "data/local/app_database_provider.h"
#include "data/local/cash_movements_table.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_order_lists.h"
#include "data/pos/pos_tables.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/sync/sync_controller.h"
#include "support/fake_link_state.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace std::chrono_literals;

namespace {

class CommandsController : public PosController {
public:
    using PosController::reloadOrderLists;
    using PosController::setPosState;

    // The offline state this test stands in for offline selling: the cached
    // configuration it is given.
    Json offlineConfiguration = Json::object();

protected:
    // Only the offline flag and the configuration are set; the register and session ids keep their
    // defaults. The configuration is read when the build runs, so it must be assigned before the
    // provider is invalidated.
    QCoro::Task<PosState> buildOffline(state::Ref) override
    {
        PosState offline;
        offline.offline = true;
        offline.config = PosState::share(offlineConfiguration);
        co_return offline;
    }
};

// Builds a payments list with a single cash entry. The two unused fields are sent as null and not
// left out, which matters because a test compares the whole list with what reached the cloud.
Json cash(double amount)
{
    return Json::array({{{"method", "cash"}, {"amount", amount}, {"transaction_id", nullptr}, {"gift_card_code", nullptr}}});
}

// Gives the keys in the order the object holds them. The payment test compares this with a list in
// sending order, so it checks the order of the fields as well as which ones are there.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Adds a controllable network link and a list of provider subscriptions to the online register
// fixture. Tests that call buildFor start with a register; the tab tests leave it out, since the
// order lists load without one.
class PosCommandsTest : public test::OnlineRegisterTest<CommandsController> {
protected:
    // The base fixture's overrides are kept and the link is added to them. The provider is typed
    // on the link interface, hence the cast, while the test keeps the same object under its fake
    // type so it can cut the link later.
    std::vector<state::Override> extraOverrides() override
    {
        auto overrides = test::OnlineRegisterTest<CommandsController>::extraOverrides();
        overrides.push_back(linkStateProvider.overrideWithValue(std::static_pointer_cast<platform::LinkState>(link)));
        return overrides;
    }
    // The link's first check is in before a list looks at it, so no list
    // loads a second time for it.
    void SetUp() override
    {
        test::OnlineRegisterTest<CommandsController>::SetUp();
        (void)container->read(connectivityStreamProvider);
        // The read above starts the provider, and this waits for its first value. A fatal failure
        // here makes the test framework skip the test body.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(connectivityStreamProvider).isData(); }));
    }
    void TearDown() override
    {
        // The subscriptions were handed out by the container, so they are released before the base
        // class takes its part down.
        subscriptions.clear();
        test::OnlineRegisterTest<CommandsController>::TearDown();
    }

    // Puts an order straight into the cloud's state, so no request is recorded for it. Without
    // products from the caller it gets two burgers at 9.50, a total of 19.00, which is the amount
    // the payment tests settle. Other fields, such as a scheduled time, can be given and still get
    // the default product.
    Json seedOrder(Json fields = Json::object())
    {
        if (!fields.contains("products"))
            fields["products"] = Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}}});
        return order_state::addOrder(cloud.state(), std::move(fields));
    }
    // Looks the order up again by its reference number, because the value seedOrder returned is a
    // copy that does not follow later payments or refunds. The order must exist in the cloud, as
    // the result is dereferenced directly.
    Json storedOrder(const Json& order)
    {
        return *order_state::find(cloud.state(), order["reference_no"].get<std::string>());
    }
    // The requests that reached the cloud since the last clearRequests,
    // besides the register's own reads.
    QList<CloudRequest> sent() const { return cloud.requests(); }
    // Counts reads of exactly this path: a load of /api/v1/orders/active does not count as one of
    // /api/v1/orders, so the completed list and the tabs can be told apart.
    qsizetype loadsOf(const char* path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QString::fromLatin1(path)).size();
    }
    // The register of this state and no other, without a build.
    void forceState(Json registerId, Json sessionId, Json configuration)
    {
        // Starts from a default state and not from the current one, so nothing of the last build
        // or of an earlier table row is left in it.
        PosState state;
        state.config = PosState::share(std::move(configuration));
        state.registerId = std::move(registerId);
        state.sessionId = std::move(sessionId);
        controller()->setPosState(std::move(state));
    }
    qsizetype tablePlanReads() const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/tables/viewer")).size();
    }
    // A sync pass, and the cache warm-up it leaves running, whose last read
    // is the table plan: its photo downloads keep timers on this test's clock.
    void syncAndSettle()
    {
        // Taken before the pass because a build or an earlier pass may have read the plan already.
        // With one read so far, the wait below ends at the second.
        const qsizetype before = tablePlanReads();
        test::runTask(container->notifier(syncControllerProvider)->syncNow());
        ASSERT_TRUE(test::waitUntil([&] { return tablePlanReads() > before; }));
    }
    // The listener does nothing; holding its subscription is the point. It keeps the provider in
    // use, so that it reloads when invalidated and is not collected until the subscriptions are
    // cleared.
    template <class P>
    void watch(const P& provider)
    {
        subscriptions.push_back(std::make_unique<state::Subscription>(
            container->listen(provider, [](const auto*, const auto&) {})));
    }
    // True once loading is over, whether it ended in data or in an error, so callers check
    // separately which of the two they got.
    template <class P>
    bool settles(const P& provider)
    {
        return test::waitUntil([&] { return !container->read(provider).isLoading(); });
    }

    // Starts connected. It is made anew with each fixture object, so a test that cuts the link
    // does not affect the next one.
    std::shared_ptr<test::FakeLinkState> link =
        std::make_shared<test::FakeLinkState>(QStringList{QStringLiteral("ethernet")});
    std::vector<std::unique_ptr<state::Subscription>> subscriptions;
};

// Fails unless `call` fails with `message` and no request reached the cloud.
void expectRefusedUnsent(StandinCloud& cloud, const std::function<QCoro::Task<>()>& call, const QString& message,
                         const char* what)
{
    // Cleared first, so that the check for an empty list at the end covers this call alone.
    cloud.clearRequests();
    try {
        test::runTask(call());
        ADD_FAILURE() << what << ": went through";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.message(), message) << what;
        // A refusal made on the register has the same kind as one answered by the cloud, but no
        // status code, since no answer was received. The missing code is what tells the two apart.
        EXPECT_EQ(error.kind(), ApiErrorKind::http) << what;
        EXPECT_FALSE(error.statusCode().has_value()) << what;
    }
    EXPECT_TRUE(cloud.requests().isEmpty()) << what << ": something was sent";
}

// Opening a session gives a result, while the calls in the table below are tasks without one, so
// this awaits the opening and drops what it returns. The controller is taken by value, so the
// coroutine keeps it alive while it is suspended.
QCoro::Task<> openingWithoutNotes(std::shared_ptr<CommandsController> pos)
{
    auto opening = pos->openSession({}, std::nullopt);
    co_await std::move(opening);
}

TEST_F(PosCommandsTest, CommandsWithoutTheRegisterOrItsSessionSendNothing)
{
    buildFor(1);
    auto pos = controller();
    const QString noRegister = PosController::noRegisterMessage(QStringLiteral("en"));
    const QString noSession = PosController::noSessionMessage(QStringLiteral("en"));
    // These only describe the calls. Each one starts inside expectRefusedUnsent, after the row's
    // state has been forced and the request list cleared.
    const auto pay = [&] { return pos->payOrder("ORD-1001", std::nullopt, std::nullopt, "full", cash(1), false); };
    const auto merge = [&] { return pos->mergeTable(1, {2}, "merge"); };
    const auto refund = [&] { return pos->refundOrder(1, {}, 1); };
    const auto cancel = [&] { return pos->cancelOrder(1, {}, 3); };
    const auto moveCash = [&] { return pos->recordCashMovement(5, "in", std::nullopt, "float", std::nullopt); };

    struct Case {
        const char* what;
        Json registerId;
        Json sessionId;
        Json configuration;
        std::function<QCoro::Task<>()> call;
        QString message;
    };
    // Carries a register and a session that payments and merges must not pick up: they use only
    // the ids in the state. A refund does fall back to the configuration's register, so its row
    // needs a configuration without one.
    const Json withSession{{"branch_id", 1}, {"register_id", 1}, {"session_id", 1}};
    const Case cases[] = {
        {"pay without a register", nullptr, 1, withSession, pay, noRegister},
        {"pay without a session: the configuration's is not used", 1, nullptr, withSession, pay, noSession},
        {"merge without a register", nullptr, 1, withSession, merge, noRegister},
        {"merge without a session", 1, nullptr, withSession, merge, noSession},
        {"refund with no register anywhere", nullptr, nullptr, Json{{"branch_id", 1}}, refund, noRegister},
        {"cancel with no register anywhere", nullptr, nullptr, Json{{"branch_id", 1}}, cancel, noRegister},
        {"cash with no register anywhere", nullptr, nullptr, Json{{"branch_id", 1}}, moveCash, noRegister},
        {"a session opened without a branch", nullptr, nullptr, Json{{"register_id", 1}},
         [&] { return openingWithoutNotes(pos); }, noRegister},
    };
    for (const auto& c : cases) {
        forceState(c.registerId, c.sessionId, c.configuration);
        expectRefusedUnsent(cloud, c.call, c.message, c.what);
    }
}

TEST_F(PosCommandsTest, ARefundTakesTheConfigurationsRegisterWhenTheStateHasNone)
{
    buildFor(1);
    const Json order = seedOrder();
    // The order has to be paid before it can be refunded, and paying needs the pair in the state.
    // So this runs before the ids are taken away below.
    test::runTask(controller()->payOrder(order["id"].get<qint64>(), std::nullopt, std::nullopt, "full", cash(19), false));
    // The build gave register 1, so the 3 expected in the refund's body can only have come from
    // this configuration.
    forceState(nullptr, nullptr, Json{{"branch_id", 1}, {"register_id", 3}});
    cloud.clearRequests();
    test::runTask(controller()->refundOrder(order["id"].get<qint64>(), {}, 1, QStringLiteral("cash")));
    const Json body = *cloud.lastRequest()->json();
    EXPECT_EQ(body, (Json{{"reason_id", 1}, {"register_id", 3}, {"refund_payment_method", "cash"}})) << "no empty note";
    EXPECT_EQ(storedOrder(order)["status"]["id"], "refunded");
}

// The order total is 19.00. The first row pays with a 20.00 note and gets 1.00 back, so its body
// has seven fields. The second pays 19.00 by card and has five: the two cash fields are left out
// altogether and not sent as null.
TEST_F(PosCommandsTest, APaymentCarriesTheRegistersPairAndTheCashOnlyWhenGiven)
{
    buildFor(1);
    const Json first = seedOrder();
    const Json second = seedOrder();
    struct Case {
        const char* what;
        Json order;
        std::optional<double> given;
        std::optional<double> change;
        Json payments;
        std::vector<std::string> keys;
    };
    const Json card = Json::array({{{"method", "card"}, {"amount", 19.0}, {"transaction_id", "T-9"}, {"gift_card_code", nullptr}}});
    const Case cases[] = {
        {"cash with change", first, 20.0, 1.0, cash(20),
         {"payments", "payment_mode", "register_id", "session_id", "with_print", "customer_given_amount", "change_return"}},
        {"a card, no cash", second, std::nullopt, std::nullopt, card,
         {"payments", "payment_mode", "register_id", "session_id", "with_print"}},
    };
    for (const auto& c : cases) {
        cloud.clearRequests();
        // The order is addressed by its reference number here and by its numeric id in other
        // tests; the command takes either.
        test::runTask(controller()->payOrder(QString::fromStdString(c.order["reference_no"].get<std::string>()), c.given,
                                             c.change, "full", c.payments, true));
        // No order list is watched in this test, so no list load follows the payment and the last
        // request is the payment itself.
        const Json body = *cloud.lastRequest()->json();
        EXPECT_EQ(keysOf(body), c.keys) << c.what;
        EXPECT_EQ(body["payments"], c.payments) << c.what;
        EXPECT_EQ(body["payment_mode"], "full") << c.what;
        EXPECT_EQ(body["register_id"], 1) << c.what;
        EXPECT_EQ(body["session_id"], 1) << c.what;
        EXPECT_EQ(body["with_print"], true) << c.what;
        EXPECT_EQ(storedOrder(c.order)["payment_status"]["id"], "paid") << c.what;
    }
    // The cloud keeps the change with the payment entry: 20.00 given for 19.00 leaves 1.00.
    EXPECT_EQ(storedOrder(first)["payments"][0]["change_return"], 1.0);
}

TEST_F(PosCommandsTest, AMergeCarriesTheBranchAndTheRegistersPair)
{
    buildFor(1);
    // The scripted answer stands in for the merge route, so no tables need to be set up; only the
    // body that was sent is under test.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("tables/viewer/5/merge"), CloudReply::json(200, Json::object()));
    test::runTask(controller()->mergeTable(5, {6, 7}, QStringLiteral("merge")));
    EXPECT_EQ(*cloud.lastRequest()->json(), (Json{{"table_ids", {6, 7}}, {"type", "merge"}, {"branch_id", 1},
                                                  {"register_id", 1}, {"session_id", 1}}));
}

// A POST is never sent again by the client (a lost reply may have been
// applied), so the cloud holds the payment at most once, and the lists show
// what it holds before anyone pays again.
TEST_F(PosCommandsTest, APaymentWhoseConnectionDropsIsSentOnceAndHeldAtMostOnce)
{
    buildFor(1);
    // Watched so that the reload after a failed payment becomes a request that can be counted.
    watch(posActiveOrdersProvider);
    ASSERT_TRUE(settles(posActiveOrdersProvider));
    struct Case {
        const char* what;
        bool routeRuns;
        size_t held;
    };
    const Case cases[] = {
        {"dropped before the cloud stored it", false, 0},
        {"dropped after the cloud stored it", true, 1},
    };
    for (const auto& c : cases) {
        const Json order = seedOrder();
        const QString reference = QString::fromStdString(order["reference_no"].get<std::string>());
        CloudReply drop = CloudReply::dropped();
        // Lets the route store the payment before the connection drops. The register sees the same
        // network error in both rows; only the cloud's record differs, none held in the first and
        // one in the second.
        if (c.routeRuns)
            drop.afterTheRoute();
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/") + reference + QStringLiteral("/payments"), drop);
        cloud.clearRequests();
        try {
            test::runTask(controller()->payOrder(reference, 20.0, 1.0, "full", cash(20), false));
            ADD_FAILURE() << c.what << ": the payment was reported as taken";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.kind(), ApiErrorKind::network) << c.what;
        }
        EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/") + reference + "/payments").size(), 1)
            << c.what;
        EXPECT_EQ(storedOrder(order)["payments"].size(), c.held) << c.what;
        // The active list is loaded once although the payment failed. Waiting for it here also
        // keeps this row's reload from arriving after the next row has cleared the requests.
        EXPECT_TRUE(test::waitUntil([&] { return loadsOf("/api/v1/orders/active") == 1; })) << c.what;
    }
}

TEST_F(PosCommandsTest, APaymentReloadsTheThreeListsAndASubmitTheTwoTabs)
{
    buildFor(1);
    const Json order = seedOrder();
    watch(posActiveOrdersProvider);
    watch(posUpcomingOrdersProvider);
    watch(posCompletedOrdersProvider);
    // The first loads must be finished before the requests are cleared, or they would be counted
    // as reloads.
    ASSERT_TRUE(settles(posActiveOrdersProvider) && settles(posUpcomingOrdersProvider) &&
                settles(posCompletedOrdersProvider));
    ASSERT_EQ(container->read(posActiveOrdersProvider).dataOrNull()->orders.size(), 1u);
    cloud.clearRequests();

    test::runTask(controller()->payOrder(order["id"].get<qint64>(), std::nullopt, std::nullopt, "full", cash(19), false));
    for (const char* path : {"/api/v1/orders/active", "/api/v1/orders/upcoming", "/api/v1/orders"})
        EXPECT_TRUE(test::waitUntil([&] { return loadsOf(path) == 1; })) << path;
    // The request is seen before its answer is read: wait for the answer.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto value = container->read(posActiveOrdersProvider);
        const auto* tab = value.dataOrNull();
        return tab && !tab->orders.empty() && tab->orders[0]["payment_status"]["id"] == "paid";
    })) << "the reloaded active tab shows the order paid";

    cloud.clearRequests();
    controller()->reloadOrderLists();
    for (const char* path : {"/api/v1/orders/active", "/api/v1/orders/upcoming"})
        EXPECT_TRUE(test::waitUntil([&] { return loadsOf(path) == 1; })) << path;
    // Right after the call a count of zero would prove little, so it is taken once both tabs have
    // been seen to load.
    EXPECT_EQ(loadsOf("/api/v1/orders"), 0) << "the completed list stays";
}

TEST_F(PosCommandsTest, OpeningASessionOnARegisterThatHasOneTakesItOver)
{
    buildFor(1);  // register 1, session 1 open
    const auto opened = test::runTask(controller()->openSession(QStringLiteral("Morning"), 50.0));
    // The adopted flag tells a session taken over from one newly opened. The cloud already had
    // session 1 on this register, so its id comes back and the number of sessions stays at one.
    EXPECT_TRUE(opened.adopted);
    EXPECT_EQ(opened.sessionId, 1);
    EXPECT_EQ(register_state::sessions(cloud.state()).size(), 1u) << "no second session";
    EXPECT_EQ(controller()->current()->sessionId, 1);
    EXPECT_TRUE(controller()->current()->sessionKnown);
}

TEST_F(PosCommandsTest, ANewSessionIsPublishedAndKeptForOfflineUse)
{
    buildFor(2);  // register 2, nothing open
    ASSERT_TRUE(controller()->current()->sessionId.is_null());
    const auto opened = test::runTask(controller()->openSession(QStringLiteral("Evening"), 25.0));
    EXPECT_FALSE(opened.adopted);
    // Fatal on failure because the next line dereferences the session it finds.
    ASSERT_TRUE(register_state::openSessionOn(cloud.state(), 2));
    EXPECT_EQ(opened.sessionId, register_state::openSessionOn(cloud.state(), 2)->at("id"));
    EXPECT_EQ(controller()->current()->sessionId, opened.sessionId);
    EXPECT_EQ(controller()->current()->registerId, 2);
    // A newly made store loads what was saved, so this checks what offline use will find and not
    // the controller's own state.
    const OfflineRegisterSettings kept = RegisterCacheStore().load();
    EXPECT_EQ(kept.registerId, 2);
    EXPECT_EQ(kept.sessionId, opened.sessionId.get<qint64>());
    EXPECT_EQ(kept.branchId, 2);
}

// Both a 409 and a validation error on the register field count as a conflict, which makes the
// controller look for a session to take over. Register 2 has none open, so the cloud's first error
// comes out with its own status and the state keeps no session.
TEST_F(PosCommandsTest, AConflictWithNoSessionToTakeOverFails)
{
    buildFor(2);
    const CloudReply conflicts[] = {CloudReply::json(409, Json{{"message", "Busy."}}),
                                    CloudReply::invalid("pos_register_id", "Busy.")};
    for (const auto& conflict : conflicts) {
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"), conflict);
        try {
            test::runTask(controller()->openSession({}, std::nullopt));
            ADD_FAILURE() << conflict.status << ": went through";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.statusCode(), conflict.status);
        }
        EXPECT_TRUE(controller()->current()->sessionId.is_null());
    }
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"),
                    CloudReply::json(403, Json{{"message", "Not yours."}}));
    // The conflicts above did look for a current session, so those requests must be cleared before
    // checking that a 403 causes no such lookup.
    cloud.clearRequests();
    EXPECT_THROW(test::runTask(controller()->openSession({}, std::nullopt)), ApiException);
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/sessions/current")).isEmpty())
        << "only a conflict looks for a session to take over";
}

TEST_F(PosCommandsTest, RefreshingTheSessionFollowsTheCloudAndNothingWhenItDoesNotAnswer)
{
    buildFor(2);
    // Added directly to the cloud after the build, so the controller can learn of session 9 only
    // by refreshing.
    register_state::sessions(cloud.state()).push_back(
        Json{{"id", 9}, {"status", "open"}, {"branch_id", 2}, {"pos_register_id", 2}});
    test::runTask(controller()->refreshSession());
    EXPECT_EQ(controller()->current()->sessionId, 9);

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"),
                    CloudReply::json(500, Json{{"message", "Down."}}));
    // The session is closed while the next lookup is scripted to fail. If the failed answer were
    // read as no session, the id would go at once; instead 9 stays, and the refresh after it,
    // which gets a real answer, clears it.
    register_state::sessions(cloud.state()).back()["status"] = "closed";
    test::runTask(controller()->refreshSession());
    EXPECT_EQ(controller()->current()->sessionId, 9) << "a failed lookup leaves the state";
    test::runTask(controller()->refreshSession());
    EXPECT_TRUE(controller()->current()->sessionId.is_null()) << "the register has none open now";
}

TEST_F(PosCommandsTest, TheSessionDetailFallsBackToTheRegistersOpenSessions)
{
    buildFor(1);
    EXPECT_EQ((*test::runTask(controller()->sessionDetail()))["opened_by"]["name"], "Mina Cashier");

    // With the detail route failing, the session is searched for in the register's open sessions,
    // where only number 1 is open. The text "1" must match the number 1, while 5 matches nothing
    // and gives an empty result instead of an error.
    struct Case {
        const char* what;
        Json stateSession;
        bool found;
    };
    const Case cases[] = {
        {"the state's id as text, the list's a number", "1", true},
        {"no such session in the list", 5, false},
    };
    for (const auto& c : cases) {
        forceState(1, c.stateSession, Json{{"branch_id", 1}});
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/sessions/{id}"),
                        CloudReply::json(500, Json{{"message", "Down."}}));
        const std::optional<Json> detail = test::runTask(controller()->sessionDetail());
        EXPECT_EQ(detail.has_value(), c.found) << c.what;
        if (detail)
            EXPECT_EQ((*detail)["id"], 1) << c.what;
    }
    // Without a session in the state there is nothing to ask for, so the result is empty and no
    // request is sent.
    forceState(1, nullptr, Json{{"branch_id", 1}});
    cloud.clearRequests();
    EXPECT_FALSE(test::runTask(controller()->sessionDetail()));
    EXPECT_TRUE(cloud.requests().isEmpty());
}

TEST_F(PosCommandsTest, CashMovementsOnlineSendOnlyWhatWasGiven)
{
    buildFor(1);
    struct Case {
        const char* what;
        std::optional<QString> notes;
        std::optional<QString> reference;
        Json body;
    };
    // The first row passes strings that are present but empty, which is not the same as passing
    // none. They must be left out of the body too, so it ends after the register id.
    const Case cases[] = {
        {"empty reference and notes", QString(), QString(),
         Json{{"direction", "out"}, {"reason", "supplier"}, {"amount", 12.5}, {"pos_register_id", 1}}},
        {"both given", QStringLiteral("Bread"), QStringLiteral("INV-7"),
         Json{{"direction", "out"}, {"reason", "supplier"}, {"amount", 12.5}, {"pos_register_id", 1},
              {"reference", "INV-7"}, {"notes", "Bread"}}},
    };
    for (const auto& c : cases) {
        test::runTask(controller()->recordCashMovement(12.5, "out", c.notes, "supplier", c.reference));
        EXPECT_EQ(*cloud.lastRequest()->json(), c.body) << c.what;
    }
    EXPECT_EQ(register_state::cashMovements(cloud.state()).size(), 2u);
}

// Runs cash movements on a register that could not load its configuration. A test first saves the
// register cache, then goes offline, records a movement, and looks both at the local table and at
// what a sync pass brought to the cloud.
class OfflineCashTest : public PosCommandsTest {
protected:
    // The register goes offline because the link to the cloud is lost.
    void goOffline(Json cachedConfiguration)
    {
        // Only the configuration route is cut, so a sync pass can still get through. A single
        // dropped reply would not be enough, because a GET may be sent again.
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"), CloudReply::dropped(),
                        -1);
        controller()->offlineConfiguration = std::move(cachedConfiguration);
        container->notifier(selectedBranchProvider)->select(1);
        // Makes the controller build again even if it is already offline, so a test can go offline
        // once for each table row with a different configuration.
        container->invalidate(posControllerProvider);
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
        ASSERT_TRUE(controller()->isOffline());
    }
    // Reads the table itself, so a movement shows up here whether or not it has been pushed yet.
    std::vector<CashMovementRow> stored()
    {
        auto database = container->read(appDatabaseProvider);
        return test::runTask(database->sql().run([&](sql::SqlSession& s) {
            return cashMovementsTable.select(s, QString(), {});
        }));
    }
    // The restaurant and the branch decide whether the cache may be used, so callers vary these
    // two. The currency is in lower case on purpose: the stored row is expected to hold it in
    // capitals.
    void cacheRegister(const char* restaurant, qint64 branch)
    {
        OfflineRegisterSettings settings;
        settings.currency = QStringLiteral("jod");
        settings.precision = 3;
        settings.tenantSlug = QString::fromLatin1(restaurant);
        settings.branchId = branch;
        settings.registerId = 1;
        settings.sessionId = 1;
        ASSERT_TRUE(RegisterCacheStore().save(settings));
    }
};

TEST_F(OfflineCashTest, AMovementIsStoredForTheCachedBranchAndPushedByASyncPass)
{
    cacheRegister("demo", 1);
    goOffline(Json{{"branch_id", 1}, {"taxes", Json::array()}});
    test::runTask(controller()->recordCashMovement(7.5, "in", QString(), "float", QStringLiteral("R-1")));
    // Nothing in the test asks for a sync; recording the movement starts the pass by itself.
    ASSERT_TRUE(test::waitUntil([&] { return sync_state::cashMovements(cloud.state()).size() == 1; }))
        << "the sync pass took it to the cloud";
    ASSERT_TRUE(test::waitUntil([&] { return tablePlanReads() > 0; })) << "the pass's warm-up is over";
    const Json pushed = sync_state::cashMovements(cloud.state())[0];
    EXPECT_EQ(pushed["direction"], "in");
    EXPECT_EQ(pushed["amount"], 7.5);
    EXPECT_EQ(pushed["reference"], "R-1");
    EXPECT_EQ(pushed["branch_id"], 1);
    EXPECT_FALSE(pushed.contains("notes")) << "empty notes are none";
    const std::vector<CashMovementRow> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].currency, QStringLiteral("JOD")) << "the cache's currency, as rows keep it";
    EXPECT_EQ(rows[0].branchId, 1);
}

TEST_F(OfflineCashTest, ARegisterCacheOfAnotherRestaurantOrBranchStoresNothing)
{
    struct Case {
        const char* what;
        const char* restaurant;
        qint64 branch;
        Json configuration;
    };
    // Each row breaks one condition only. A cache for "demo" and branch 1 with a configuration for
    // branch 1 is accepted in the test above; here the restaurant, then the branch, then the
    // configuration does not fit.
    const Case cases[] = {
        {"another restaurant's cache", "cedar", 1, Json{{"branch_id", 1}}},
        {"another branch's cache", "demo", 2, Json{{"branch_id", 1}}},
        {"no usable configuration", "demo", 1, Json::object()},
    };
    for (const auto& c : cases) {
        cacheRegister(c.restaurant, c.branch);
        goOffline(c.configuration);
        // Going offline tried to load the configuration, and those attempts are recorded. They are
        // cleared so the last check sees only what the movement caused.
        cloud.clearRequests();
        try {
            test::runTask(controller()->recordCashMovement(7.5, "out", std::nullopt, "float", std::nullopt));
            ADD_FAILURE() << c.what << ": stored";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.message(), PosController::offlineSessionMessage(QStringLiteral("en"))) << c.what;
        }
        // The rows share one database, so a movement wrongly stored by an earlier row would show
        // up here as well.
        EXPECT_TRUE(stored().empty()) << c.what;
        EXPECT_TRUE(cloud.requests().isEmpty()) << c.what << ": no sync pass";
    }
}

TEST_F(PosCommandsTest, OrderTabsFailAtOnceOfflineAndLoadWhenTheSwitchGoesOff)
{
    seedOrder();
    // Switched on before the lists are first watched, so their very first load meets the offline
    // rule.
    container->notifier(manualOfflineProvider)->toggle();  // on
    cloud.clearRequests();
    watch(posActiveOrdersProvider);
    watch(posCompletedOrdersProvider);
    ASSERT_TRUE(settles(posActiveOrdersProvider) && settles(posCompletedOrdersProvider));
    for (const std::exception_ptr& failure :
         {container->read(posActiveOrdersProvider).error(), container->read(posCompletedOrdersProvider).error()}) {
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& error) {
            EXPECT_EQ(error.kind(), ApiErrorKind::network);
            EXPECT_EQ(error.message(), QStringLiteral("Offline"));
        }
    }
    EXPECT_EQ(loadsOf("/api/v1/orders/active") + loadsOf("/api/v1/orders"), 0);

    // Nothing is invalidated by hand: the lists follow the switch and load by themselves once it
    // is off.
    container->notifier(manualOfflineProvider)->toggle();  // off
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posActiveOrdersProvider).isData(); }));
    EXPECT_EQ(container->read(posActiveOrdersProvider).dataOrNull()->orders.size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posCompletedOrdersProvider).isData(); }));

    link->goOffline();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posActiveOrdersProvider).hasError(); }))
        << "a lost link fails them too";
}

TEST_F(PosCommandsTest, AForbiddenTabIsAValueNotAFailure)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/active"),
                    CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    watch(posActiveOrdersProvider);
    ASSERT_TRUE(settles(posActiveOrdersProvider));
    ASSERT_TRUE(container->read(posActiveOrdersProvider).isData());
    // The first field marks the tab as forbidden and the order list is empty, so a screen can tell
    // this from a tab that simply has no orders.
    EXPECT_EQ(*container->read(posActiveOrdersProvider).dataOrNull(), (OrderTab{true, {}}));

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders"), CloudReply::json(403, Json{{"message", "No."}}));
    watch(posCompletedOrdersProvider);
    ASSERT_TRUE(settles(posCompletedOrdersProvider));
    EXPECT_TRUE(container->read(posCompletedOrdersProvider).hasError()) << "the completed list has no 403 rule";
}

TEST_F(PosCommandsTest, ATabWithOrdersStaysLoadedFifteenSecondsAndAnEmptyOneGoesAtOnce)
{
    // The scheduled time puts the order in the upcoming tab and leaves the active one empty, which
    // gives one tab of each kind.
    seedOrder(Json{{"scheduled_at", "2026-12-31 19:00:00"}});
    struct Case {
        const char* what;
        const state::FutureProvider<OrderTab>& tab;
        bool kept;
    };
    const Case cases[] = {
        {"upcoming, one order", posUpcomingOrdersProvider, true},
        {"active, empty", posActiveOrdersProvider, false},
    };
    for (const auto& c : cases) {
        watch(c.tab);
        ASSERT_TRUE(settles(c.tab)) << c.what;
        subscriptions.clear();
        container->collectUnused();
        EXPECT_EQ(container->exists(c.tab), c.kept) << c.what;
        // The time moves on the test's clock, so nothing really waits. At 14 seconds the tab with
        // an order is still there; one more second makes 15 and it is gone. The empty tab was
        // already gone at the first collection.
        clock.advance(14s);
        container->collectUnused();
        EXPECT_EQ(container->exists(c.tab), c.kept) << c.what;
        clock.advance(1s);
        container->collectUnused();
        EXPECT_FALSE(container->exists(c.tab)) << c.what;
    }
}

TEST_F(PosCommandsTest, ASyncPassThatPushedOrdersReloadsTheTabs)
{
    watch(posActiveOrdersProvider);
    watch(posUpcomingOrdersProvider);
    ASSERT_TRUE(settles(posActiveOrdersProvider) && settles(posUpcomingOrdersProvider));

    cloud.clearRequests();
    syncAndSettle();
    // Shows that the pass really finished; without this, the zero loads below could just mean that
    // nothing had run.
    ASSERT_TRUE(container->read(syncControllerProvider).lastSynced);
    EXPECT_EQ(loadsOf("/api/v1/orders/active"), 0) << "nothing pushed, nothing failed: no reload";

    // The sale is stored on the register only, and the next pass is what pushes it.
    test::runTask(container->read(orderRepositoryProvider)->createSale(test::registerSaleOf(12)));
    clock.advance(1s);
    syncAndSettle();
    ASSERT_EQ(container->read(syncControllerProvider).report->push.pushed, 1);
    // The requests were last cleared before the first pass, so exactly one load here covers both
    // passes together.
    for (const char* path : {"/api/v1/orders/active", "/api/v1/orders/upcoming"})
        EXPECT_TRUE(test::waitUntil([&] { return loadsOf(path) == 1; })) << path;
}

TEST_F(PosCommandsTest, ATabThatFailedForTheNetworkLoadsAgainAfterTheNextPass)
{
    // Qt may send a GET again once by itself: drop both.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/active"), CloudReply::dropped(), 2);
    watch(posActiveOrdersProvider);
    ASSERT_TRUE(settles(posActiveOrdersProvider));
    ASSERT_TRUE(container->read(posActiveOrdersProvider).hasError());
    // Added after the failed load, so finding one order later proves that the tab asked the cloud
    // again. This pass has no orders to push; the earlier network failure alone is the reason for
    // the reload.
    seedOrder();
    cloud.clearRequests();
    syncAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posActiveOrdersProvider).isData(); }));
    EXPECT_EQ(container->read(posActiveOrdersProvider).dataOrNull()->orders.size(), 1u);
}

TEST_F(PosCommandsTest, TheTablePlanIsKeptForOfflineUseAndReadFromItOffline)
{
    buildFor(1);
    watch(posTablesProvider);
    ASSERT_TRUE(settles(posTablesProvider));
    // Copied, because the provider's value is replaced once the register goes offline and the two
    // are compared then.
    const Json online = *container->read(posTablesProvider).dataOrNull();
    ASSERT_FALSE(online.empty());
    // The file may be written after the tables are already shown, so it has to be waited for
    // before going offline.
    ASSERT_TRUE(test::waitUntil([&] { return folder.contents(QStringLiteral("tillora_pos_tables.json")).has_value(); }));

    container->notifier(manualOfflineProvider)->toggle();  // on
    // The controller follows the switch by itself. The requests are cleared only after it is
    // offline, so the last check covers the offline reading alone.
    ASSERT_TRUE(test::waitUntil([&] { return controller()->isOffline(); }));
    cloud.clearRequests();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& tables = container->read(posTablesProvider);
        return tables.isData() && *tables.dataOrNull() == online;
    }));
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/tables/viewer")).isEmpty());
}

}  // namespace
