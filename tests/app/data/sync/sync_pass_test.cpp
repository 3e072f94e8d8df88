#include <gtest/gtest.h>

#include "app/data/sync/sync_pass_fixture.h"
#include "data/catalog/product_api.h"
#include "data/sync/pending_push_count.h"
#include "data/sync/sync_service.h"
#include "support/reserved_port.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::runTask;

namespace {

using SyncPassTest = test::SyncPassTest;

// The first pull call as passCalls lists it when no cursor is stored: there is no updated_since in
// the query, so the cloud is asked for its whole catalogue.
const QString firstPage = QStringLiteral("GET /sync/products?page=1&per_page=100");

TEST_F(SyncPassTest, NothingPendingSendsOnlyThePullAndRenewsItsTime)
{
    // The cursor carries two times: the text sent to the cloud as updated_since and the local time
    // of the last sync. Storing the second at the present time and then moving the clock an hour
    // makes a renewed value differ from the stored one.
    runTask(database->setCursor(QStringLiteral("products"), QStringLiteral("2026-01-15T00:00:00.000000Z"),
                                clock.now()));
    clock.advance(std::chrono::hours(1));

    const SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::idle);
    ASSERT_TRUE(state.report);
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 0/0, pulled: 0)"));
    EXPECT_EQ(state.lastSynced, clock.now());
    EXPECT_EQ(state.message, std::nullopt);

    // The single call is the pull: with nothing pending, no empty push is sent. The assertion also
    // guards the at(0) that follows.
    ASSERT_EQ(passCalls().size(), 1) << passCalls().join(u'\n').toStdString();
    const auto pull = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).at(0);
    EXPECT_EQ(pull.queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(pull.queryValue(QStringLiteral("per_page")), QStringLiteral("100"));
    EXPECT_EQ(pull.queryValue(QStringLiteral("updated_since")), QStringLiteral("2026-01-15T00:00:00.000000Z"));
    EXPECT_EQ(pull.header("Authorization"), QStringLiteral("Bearer ") + QString::fromLatin1(demo::kCashierToken));
    EXPECT_EQ(pull.header("X-Tenant"), QStringLiteral("demo"));

    // The two halves of the cursor move separately. An empty pull leaves the cloud's timestamp
    // alone, because there is no newer product to take it from, while lastSyncedAt still advances
    // to the present.
    const SyncCursor cursor = productsCursor();
    EXPECT_EQ(cursor.cursor, QStringLiteral("2026-01-15T00:00:00.000000Z")) << "nothing newer arrived";
    EXPECT_EQ(cursor.lastSyncedAt, clock.now());
}

// Rows are stored in a different order from the one expected on the wire, cash movement first and
// customer last, so the order of calls must come from the pass and not from the order of
// insertion. Only the two sales keep their relative order, oldest first.
TEST_F(SyncPassTest, CustomersThenSalesOldestFirstThenCashMovementsThenProducts)
{
    const QString cash = storeCashMovement(20.0);
    const OrderRow plain = storePlainSale();
    const OrderRow register_ = storeSale(12.5);
    const QString customer = storeCustomer(QStringLiteral("Maya"));
    seedProducts(2);

    const SyncEngineState state = syncNow();
    ASSERT_EQ(state.phase, SyncPhase::idle) << state.toString().toStdString();
    EXPECT_EQ(passCalls(), (QStringList{QStringLiteral("POST /sync/customers?"), QStringLiteral("POST /sync/orders?"),
                                        QStringLiteral("POST /orders/register-offline?"),
                                        QStringLiteral("POST /sync/cash-movements?"), firstPage}));
    // Only sales count as pushed: four rows were sent, but the report says 2/2, leaving out the
    // customer and the cash movement. The pulled figure is the two seeded products.
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 2/2, pulled: 2)"));

    for (const auto& [table, uuid] : {std::pair{"customers", customer}, std::pair{"orders", plain.uuid},
                                      std::pair{"orders", register_.uuid}, std::pair{"cash_movements", cash}})
        EXPECT_EQ(statusOf(table, uuid), QStringLiteral("synced")) << table;
    // The two kinds of sale go to different endpoints, whose replies name the new id differently.
    // Both names have to end up in serverId, and the ids 1 and 2 also confirm that the plain sale
    // reached the cloud first.
    const auto plainStored = runTask(orders()->getByUuid(plain.uuid));
    const auto registerStored = runTask(orders()->getByUuid(register_.uuid));
    EXPECT_EQ(plainStored->serverId, 1) << "the plain push answers \"id\"";
    EXPECT_EQ(registerStored->serverId, 2) << "the register push answers \"order_id\"";
    EXPECT_EQ(registerStored->referenceNo, QStringLiteral("ORD-1002"));
    EXPECT_EQ(sync_state::orders(cloud.state()).size(), 2u);
    EXPECT_EQ(sync_state::orders(cloud.state())[1]["uuid"], toUtf8(register_.uuid));
    EXPECT_TRUE(runTask(container->read(productRepositoryProvider)->getByUuid(QStringLiteral("prod-2"))));

    // The second pass depends on the first: every row is now synced, so only the pull remains, and
    // it carries the cursor taken from the newest product of the first pull. Clearing the requests
    // keeps the first pass out of the counts.
    cloud.clearRequests();
    EXPECT_EQ(syncNow().report->toString(), QStringLiteral("SyncReport(pushed: 0/0, pulled: 0)"));
    ASSERT_EQ(passCalls().size(), 1) << "nothing is pushed twice";
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products"))
                  .at(0)
                  .queryValue(QStringLiteral("updated_since")),
              QStringLiteral("2026-02-03T08:00:00.000000Z"))
        << "the pull starts at the newest product";
}

// A refusal is an answer about one sale, not a lost link. The pass therefore goes on to the next
// sale, the cash movements and the pull, and ends idle.
TEST_F(SyncPassTest, ARefusedSaleStaysPendingWhileTheNextIsPushed)
{
    const OrderRow refused = storeSale(1.0);
    const OrderRow next = storeSale(2.0);
    const QString cash = storeCashMovement(5.0);
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"),
                    CloudReply::json(422, Json{{"message", "The total is invalid."}}));

    SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::idle);
    // With two sales and one refusal the report reads 1/1, not 1/2: a refused sale enters neither
    // figure, and its pending_push status is what brings it back in the next pass.
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 1/1, pulled: 0)")) << "refused: uncounted";
    EXPECT_EQ(statusOf("orders", refused.uuid), QStringLiteral("pending_push"));
    EXPECT_EQ(statusOf("orders", next.uuid), QStringLiteral("synced"));
    EXPECT_EQ(statusOf("cash_movements", cash), QStringLiteral("synced"));

    state = syncNow();
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 1/1, pulled: 0)")) << "tried again";
    EXPECT_EQ(statusOf("orders", refused.uuid), QStringLiteral("synced"));
}

// A dropped connection while pushing a sale ends the whole pass, unlike a refusal. What was done
// before it stays done, so the customer remains synced, while both sales and the cash movement
// wait for the next pass.
TEST_F(SyncPassTest, ALostLinkAtASaleEndsThePassBeforeCashMovementsAndThePull)
{
    runTask(database->setCursor(QStringLiteral("products"), QStringLiteral("2026-01-15T00:00:00.000000Z"),
                                clock.now()));
    const QString customer = storeCustomer(QStringLiteral("Omar"));
    const OrderRow first = storeSale(1.0);
    const OrderRow second = storeSale(2.0);
    const QString cash = storeCashMovement(5.0);
    // Qt sends a request once more when the connection drops: drop every try.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"), CloudReply::dropped(), -1);

    const SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::offline);
    ASSERT_TRUE(state.message);
    EXPECT_FALSE(state.message->isEmpty());
    // No pass has succeeded in this container yet, so there is no earlier report to keep. After a
    // success, a failing pass goes on showing the last good report.
    EXPECT_EQ(state.report, std::nullopt);
    EXPECT_EQ(statusOf("customers", customer), QStringLiteral("synced"));
    EXPECT_EQ(statusOf("orders", first.uuid), QStringLiteral("pending_push"));
    EXPECT_EQ(statusOf("orders", second.uuid), QStringLiteral("pending_push"));
    EXPECT_EQ(statusOf("cash_movements", cash), QStringLiteral("pending_push"));
    for (const QString& call : passCalls()) {
        EXPECT_FALSE(call.contains(QStringLiteral("cash-movements")) || call.contains(QStringLiteral("products")))
            << call.toStdString();
    }
    // The exact number of tries is left open because Qt may repeat a dropped request by itself.
    // One or more shows that the pass did reach the sales.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline")).size() >= 1);
    EXPECT_EQ(productsCursor().cursor, QStringLiteral("2026-01-15T00:00:00.000000Z"));
}

// The same dropped connection that ends a pass at a sale is tolerated at a customer: the customer
// stays pending, the sale is still pushed and the phase is idle, so the failure does not show in
// the state.
TEST_F(SyncPassTest, AFailingCustomerPushDoesNotHoldTheSalesBack)
{
    const QString customer = storeCustomer(QStringLiteral("Lina"));
    const OrderRow sale = storeSale();
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("sync/customers"), CloudReply::dropped(), -1);

    const SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::idle);
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 1/1, pulled: 0)"));
    EXPECT_EQ(statusOf("customers", customer), QStringLiteral("pending_push"));
    EXPECT_EQ(statusOf("orders", sale.uuid), QStringLiteral("synced"));
}

// During a pull the page number moves but the cursor does not. If updated_since advanced between
// pages, the cloud's list would shrink while the page number grew, and products would be skipped.
TEST_F(SyncPassTest, ThreePagesShareTheCursorAndTheNewestTimeIsKeptOnce)
{
    runTask(database->setCursor(QStringLiteral("products"), QStringLiteral("2026-01-15T00:00:00.000000Z"),
                                clock.now()));
    seedProducts(250);
    // Read as no date: stored and counted, but it never moves the cursor.
    sync_state::products(cloud.state())
        .push_back(Json{{"id", 999}, {"uuid", "prod-odd"}, {"name", "Odd"}, {"updated_at", "soon"}});

    const SyncEngineState state = syncNow();
    ASSERT_EQ(state.phase, SyncPhase::idle) << state.toString().toStdString();
    // The 250 seeded products and the odd one make 251, which at 100 per page gives pages of 100,
    // 100 and 51, hence three requests.
    EXPECT_EQ(state.report->pull.pulled, 251);
    const auto pulls = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products"));
    ASSERT_EQ(pulls.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pulls[i].queryValue(QStringLiteral("page")), QString::number(i + 1));
        EXPECT_EQ(pulls[i].queryValue(QStringLiteral("updated_since")), QStringLiteral("2026-01-15T00:00:00.000000Z"))
            << "the stored cursor goes with every page";
    }
    // The newest readable time among all the pages. The odd item's "soon" is passed over here,
    // though its row is stored and counted like the others.
    EXPECT_EQ(productsCursor().cursor, QStringLiteral("2026-02-27T08:00:00.000000Z"));
    EXPECT_TRUE(runTask(container->read(productRepositoryProvider)->getByUuid(QStringLiteral("prod-odd"))));
}

TEST_F(SyncPassTest, APullThatDoesNotMoveOnFailsAndKeepsTheCursor)
{
    runTask(database->setCursor(QStringLiteral("products"), QStringLiteral("2026-01-15T00:00:00.000000Z"),
                                clock.now()));
    seedProducts(1);
    // The reply claims to be page 1 of 3 whichever page is asked for. The first request accepts it
    // and sees more pages to come; the second asks for page 2, gets page 1 again and stops, since
    // going on could loop without end.
    const Json stuck{{"data", Json::array({Json{{"id", 5}, {"uuid", "prod-5"}, {"name", "Five"},
                                                {"updated_at", "2026-03-01T00:00:00.000000Z"}}})},
                     {"pagination", {{"current_page", 1}, {"last_page", 3}}}};
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"), CloudReply::json(200, stuck), 2);

    const SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::error);
    EXPECT_EQ(state.message, QStringLiteral("Product sync stopped: the cloud sent page 1 after page 1"));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).size(), 2);
    // The product dated 2026-03-01 did arrive on page 1, yet the cursor stays in January. Moving
    // it before the last page is in would make the next pull leave out products that were never
    // fetched.
    EXPECT_EQ(productsCursor().cursor, QStringLiteral("2026-01-15T00:00:00.000000Z"));
}

TEST_F(SyncPassTest, APageIsStoredWholeOrNotAtAllAndTheNextPullBringsItAgain)
{
    runTask(database->setCursor(QStringLiteral("products"), QStringLiteral("2026-01-15T00:00:00.000000Z"),
                                clock.now()));
    seedProducts(250);
    // Page 2 of 3 holds an item the till cannot store.
    Json& broken = sync_state::products(cloud.state())[149];
    broken["name"] = 42;
    const auto storedCount = [&] {
        return files.query(fileName(), QStringLiteral("SELECT COUNT(*) FROM \"products\"")).at(0).at(0);
    };

    SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::error);
    EXPECT_EQ(storedCount(), sql::SqlValue(qint64(100))) << "page 1 is in; nothing of page 2";
    // prod-101 comes before the broken item on the same page, so its absence shows that the page
    // was rolled back and not merely cut short at the bad product.
    EXPECT_EQ(statusOf("products", QStringLiteral("prod-101")), QStringLiteral("<none>"));
    EXPECT_EQ(productsCursor().cursor, QStringLiteral("2026-01-15T00:00:00.000000Z"));

    broken["name"] = "Product 150";
    cloud.clearRequests();
    state = syncNow();
    ASSERT_EQ(state.phase, SyncPhase::idle) << state.toString().toStdString();
    // Products 1 to 100 are pulled a second time and counted again, but the table ends with 250
    // rows, so storing a known product replaces its row and adds none. This is what makes
    // repeating a pull from the old cursor harmless.
    EXPECT_EQ(state.report->pull.pulled, 250) << "from the old cursor: page 1 again, then the rest";
    EXPECT_EQ(storedCount(), sql::SqlValue(qint64(250)));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).size(), 3);
}

// Walks through three kinds of failure after one good pass: a server error, a missing token and an
// unreachable cloud. The good pass has to come first, because its time and report are what the
// next two failures are compared with.
TEST_F(SyncPassTest, FailuresEndInTheirPhaseAndKeepTheLastSuccess)
{
    const SyncEngineState good = syncNow();
    ASSERT_EQ(good.phase, SyncPhase::idle);

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::error);
    EXPECT_EQ(state.message, QStringLiteral("Server Error"));
    EXPECT_EQ(state.lastSynced, good.lastSynced);
    EXPECT_EQ(state.report, good.report);

    container->notifier(authTokenProvider)->clear();
    state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::unauthorized) << "the stand-in answers 401 without a token";
    EXPECT_EQ(state.lastSynced, good.lastSynced);
    EXPECT_FALSE(cloud.lastRequest()->header("Authorization").has_value());

    // A cloud that cannot be reached: nothing listens on the port.
    makeContainer(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(test::closedPort()));
    state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::offline);
    ASSERT_TRUE(state.message);
    EXPECT_FALSE(state.message->isEmpty());
}

// What decides between retrying and finishing a sale is whether the reply is JSON, not the status
// code alone, as both replies here are 200. A text page may come from something between till and
// cloud, so it counts as offline and the sale is kept.
TEST_F(SyncPassTest, ATextReplyLeavesTheSalePendingButAnyJsonReplyIsAnAnswer)
{
    const OrderRow sale = storeSale();
    const QString cash = storeCashMovement(3.0);
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"),
                    CloudReply::text(200, "<html><body>Sign in to the guest Wi-Fi</body></html>", "text/html"));

    SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::offline);
    EXPECT_EQ(state.message, QStringLiteral("The server's reply was not JSON"));
    EXPECT_EQ(statusOf("orders", sale.uuid), QStringLiteral("pending_push"));
    EXPECT_EQ(statusOf("cash_movements", cash), QStringLiteral("pending_push")) << "the pass stopped at the sale";

    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"), CloudReply::json(200, Json(7)));
    state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::idle);
    // The sale was answered but gave no usable result, so it counts in the second figure only:
    // 0/1. It is marked synced without a server id, and so it is not sent again.
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 0/1, pulled: 0)")) << "a bare number: skipped";
    const auto stored = runTask(orders()->getByUuid(sale.uuid));
    EXPECT_EQ(stored->syncStatus, SyncStatus::synced);
    EXPECT_EQ(stored->serverId, std::nullopt);
    EXPECT_EQ(statusOf("cash_movements", cash), QStringLiteral("synced"));
}

TEST_F(SyncPassTest, AProductSwitchedOffInTheBackOfficeIsInactiveAfterThePull)
{
    const auto products = container->read(productApiProvider);
    const Json created = runTask(products->create(Json{{"name", {{"en", "Tea"}}}, {"price", 3}, {"is_active", true}}));
    const qint64 id = created.at("id").get<qint64>();
    const QString uuid = QString::fromStdString(created.at("uuid").get<std::string>());
    ASSERT_EQ(syncNow().phase, SyncPhase::idle);
    const auto repository = container->read(productRepositoryProvider);
    ASSERT_TRUE(runTask(repository->getByUuid(uuid)));
    EXPECT_TRUE(runTask(repository->getByUuid(uuid))->isActive);

    // The product starts active, so false and then true makes each update a real change. Both
    // directions have to come through the pull, and neither may set deletedAt, which would mean
    // removal and not inactivity.
    for (const bool active : {false, true}) {
        runTask(products->update(id, Json{{"name", {{"en", "Tea"}}}, {"price", 3}, {"is_active", active}}));
        ASSERT_EQ(syncNow().phase, SyncPhase::idle);
        const auto product = runTask(repository->getByUuid(uuid));
        EXPECT_EQ(product->isActive, active);
        EXPECT_EQ(product->deletedAt, std::nullopt) << "an inactive product stays listed";
    }
}

TEST_F(SyncPassTest, PendingCountFollowsSalesOnly)
{
    // Declared before the subscription, because the callback writes to it by reference and locals
    // are destroyed in reverse order. Values without data, such as a loading state, are skipped,
    // so the list holds real counts only.
    std::vector<qint64> counts;
    auto subscription = container->listen(pendingPushCountProvider,
                                          [&](const auto&, const state::AsyncValue<qint64>& next) {
                                              if (auto value = next.dataOrNull())
                                                  counts.push_back(*value);
                                          });
    ASSERT_TRUE(test::waitUntil([&] { return !counts.empty(); }));
    EXPECT_EQ(counts.back(), 0);

    storeSale();
    ASSERT_TRUE(test::waitUntil([&] { return counts.back() == 1; }));
    // The customer and the cash movement are stored between two sales. If either were counted, the
    // list would hold an extra step or go past 2, and the comparison with 0, 1, 2 would fail.
    storeCustomer(QStringLiteral("Sam"));
    storeCashMovement(4.0);
    storeSale();
    ASSERT_TRUE(test::waitUntil([&] { return counts.back() == 2; }));
    EXPECT_EQ(counts, (std::vector<qint64>{0, 1, 2})) << "customers and cash movements are not counted";

    syncNow();
    ASSERT_TRUE(test::waitUntil([&] { return counts.back() == 0; }));
}

}  // namespace
