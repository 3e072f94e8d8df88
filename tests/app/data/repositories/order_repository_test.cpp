/*
 * Covers the life of a sale in the order repository: it is stored with its lines and tenders, may
 * take a serial from a cached range of offline numbers, waits as pending, is turned into a JSON
 * body and is at last marked pushed. The serial is written into the sale's checkout snapshot, so
 * the tests read it from there and follow the range's next serial separately. Ranges must be
 * cached before a sale can get a number. The helpers build sales and ranges that match by default,
 * so a test changes just the part it is about.
 */
#include <gtest/gtest.h>

#include "data/local/offline_number_ranges_table.h"
#include "data/local/sync_cursors_table.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/order_repository.h"
#include "repository_fixture.h"
#include "support/scoped_time_zone.h"

using namespace tillora;
using tillora::test::runTask;

namespace {

// The session id is text here on purpose: the pending-sales test looks it up both as the number 42
// and as the text "42".
Json checkoutFor(qint64 registerId)
{
    Json checkout = Json::object();
    checkout["register_id"] = registerId;
    checkout["session_id"] = "42";
    checkout["receipt"] = Json{{"precision", 2}};
    return checkout;
}

NewSale twoLineSale(qint64 registerId = 3)
{
    NewSale sale;
    sale.type = QStringLiteral("takeaway");
    sale.status = QStringLiteral("completed");
    sale.currency = QStringLiteral("USD");
    sale.branchId = 5;
    sale.taxTotal = 1.5;
    sale.total = 15.5;
    sale.lines = {NewSaleLine{QStringLiteral("p-1"), QStringLiteral("Tea"), 2, 5.0, 1.0},
                  NewSaleLine{std::nullopt, QStringLiteral("Cake"), 1, 3.0, 0.0}};
    sale.tenders = {NewSaleTender{QStringLiteral("cash"), 15.5, QStringLiteral("USD")}};
    sale.checkout = checkoutFor(registerId);
    return sale;
}

Json rangeRecord(const char* id, qint64 first, qint64 last, const char* from = "2026-03-07T00:00:00Z",
                 const char* until = "2026-03-08T00:00:00Z", qint64 registerId = 3, qint64 branchId = 5)
{
    return Json{{"id", id},     {"branch_id", branchId}, {"register_id", registerId}, {"from", from},
                {"until", until}, {"first_serial", first}, {"last_serial", last}};
}

// Works on its own copy of the record, so a valid range can be spoiled in one field without
// touching the source.
Json with(Json record, const char* key, Json value)
{
    record[key] = std::move(value);
    return record;
}

struct OrderRepositoryTest : ::testing::Test {
    test::RepositoryFixture f;
    OrderRepository repository{f.database};

    // The row needs a snapshot that parses. A sale that got no number has no such key, which comes
    // back as std::nullopt.
    std::optional<QString> reservedNumberOf(const OrderRow& row)
    {
        const Json snapshot = *parseJson(row.registerCheckout->toUtf8());
        if (!snapshot.contains("reserved_order_number"))
            return std::nullopt;
        return fromUtf8(snapshot["reserved_order_number"].get<std::string>());
    }
    qint64 count(const char* table)
    {
        // A table name cannot be bound as an SQL parameter, so it is put into the text; callers
        // pass fixed names only.
        return f.inDatabase([&](sql::SqlSession& s) {
            return std::get<qint64>(s.selectOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))->at(0));
        });
    }
    qint64 nextSerialOf(const char* id)
    {
        return f.inDatabase([&](sql::SqlSession& s) {
            return offlineNumberRangesTable.select(s, "WHERE id = ?", {QString::fromUtf8(id)}).at(0).nextSerial;
        });
    }
};

}  // namespace

TEST_F(OrderRepositoryTest, SaleIsStoredWholeWithItsTotalsAndClampedDiscount)
{
    auto sale = twoLineSale();
    // The cap is 14 + 1.5 = 15.5, so a discount of 20 is stored as 15.5. At the other end, -1 is
    // raised to 0 further down.
    sale.discount = 20.0;
    const OrderRow order = runTask(repository.createSale(sale));
    EXPECT_EQ(order.subtotal, 14.0);
    EXPECT_EQ(order.discount, 15.5) << "clamped to subtotal + tax total";
    EXPECT_EQ(order.taxTotal, 1.5);
    EXPECT_EQ(order.syncStatus, SyncStatus::pendingPush);
    EXPECT_EQ(order.orderDate, f.clock.now());
    EXPECT_EQ(order.updatedAtLocal, f.clock.now());
    EXPECT_EQ(order.branchId, 5);
    const auto items = runTask(repository.itemsOf(order.uuid));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].total, 11.0);
    EXPECT_EQ(items[0].productUuid, QStringLiteral("p-1"));
    EXPECT_EQ(items[1].total, 3.0);
    EXPECT_EQ(items[1].productUuid, std::nullopt);
    EXPECT_EQ(runTask(repository.paymentsOf(order.uuid)).size(), 1u);
    EXPECT_EQ(runTask(repository.getByUuid(order.uuid)), order);

    sale.discount = -1;
    EXPECT_EQ(runTask(repository.createSale(sale)).discount, 0.0);
    // A receipt object stays in the stored snapshot.
    EXPECT_TRUE(parseJson(order.registerCheckout->toUtf8())->contains("receipt"));
}

// Each sale here is refused at a different point, and the counts at the end show that none left a
// row behind. A serial taken by a failed sale must return to its range, or the numbering would
// have a gap; that is why the next good sale still gets 07.
TEST_F(OrderRepositoryTest, RefusedSaleStoresNothingAndKeepsItsSerial)
{
    runTask(repository.cacheNumberRanges(Json::array({rangeRecord("r", 7, 100)})));
    auto badCurrency = twoLineSale();
    badCurrency.currency = QStringLiteral("EURO");
    EXPECT_THROW(runTask(repository.createSale(badCurrency)), sql::SqlValidationError);
    // The tender is stored after the order and its lines, so this refusal comes when most of the
    // sale has been written. It passes only if those writes and the serial are undone together.
    auto badTender = twoLineSale();
    badTender.tenders[0].currency = QStringLiteral("EU");
    EXPECT_THROW(runTask(repository.createSale(badTender)), sql::SqlValidationError) << "the last insert fails";
    auto noRegister = twoLineSale();
    noRegister.checkout.erase("register_id");
    EXPECT_THROW(runTask(repository.createSale(noRegister)), CloudValueError);
    auto textRegister = twoLineSale();
    textRegister.checkout["register_id"] = "3";
    EXPECT_THROW(runTask(repository.createSale(textRegister)), CloudValueError);
    // Subtotal 14 plus a tax of -20 gives -6, an upper limit for the discount that lies below its
    // lower limit of 0.
    auto negative = twoLineSale();
    negative.taxTotal = -20;
    EXPECT_THROW(runTask(repository.createSale(negative)), std::invalid_argument);

    for (const char* table : {"orders", "order_items", "payments"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(nextSerialOf("r"), 7);
    EXPECT_EQ(reservedNumberOf(runTask(repository.createSale(twoLineSale()))), QStringLiteral("07"));
}

// The ranges that do not apply start at 1, below both usable ones. If the check of register,
// branch or time were dropped, the first sale would get 01 instead of 12.
TEST_F(OrderRepositoryTest, SerialChoice)
{
    // Ranges valid for register 3 of branch 5 on 7 March, and some that are not.
    runTask(repository.cacheNumberRanges(Json::array({
        rangeRecord("high", 40, 45),
        rangeRecord("low", 12, 12),
        rangeRecord("other-register", 1, 99, "2026-03-07T00:00:00Z", "2026-03-08T00:00:00Z", 4),
        rangeRecord("other-branch", 1, 99, "2026-03-07T00:00:00Z", "2026-03-08T00:00:00Z", 3, 6),
        rangeRecord("ends-now", 1, 99, "2026-03-06T00:00:00Z", "2026-03-07T09:05:03.250"),
    })));
    // The lowest next serial first; a range used up falls through to the next.
    EXPECT_EQ(reservedNumberOf(runTask(repository.createSale(twoLineSale()))), QStringLiteral("12"));
    EXPECT_EQ(reservedNumberOf(runTask(repository.createSale(twoLineSale()))), QStringLiteral("40"));
    // A range is used up when its next serial has passed its last one: "low" ends at 12 and now
    // stands at 13. Only the range that gave the number moves on.
    EXPECT_EQ(nextSerialOf("low"), 13);
    EXPECT_EQ(nextSerialOf("high"), 41);
    EXPECT_EQ(nextSerialOf("ends-now"), 1) << "until is exclusive";
    EXPECT_EQ(nextSerialOf("other-register"), 1);
    EXPECT_EQ(nextSerialOf("other-branch"), 1);

    // Another register: no range, the sale goes on without a number.
    const OrderRow unnumbered = runTask(repository.createSale(twoLineSale(9)));
    EXPECT_EQ(reservedNumberOf(unnumbered), std::nullopt);
    EXPECT_FALSE(parseJson(unnumbered.registerCheckout->toUtf8())->contains("order_number_reservation"));
    // A missing number does not stop the push; the body simply has no such key.
    const Json body = runTask(repository.buildPushPayload(unnumbered));
    EXPECT_FALSE(body.contains("reserved_order_number"));
}

TEST_F(OrderRepositoryTest, RangeStartingNowIsValidAndOffsetsCompareAsInstants)
{
    // "from" written with another offset than the clock's: equal instants.
    const QDateTime now = f.clock.now();
    // Milliseconds are kept because the start must equal the clock's instant exactly. Dropping
    // them would put it up to a second earlier, and the test would no longer show that the start
    // itself is included. As an example of the offset, 09:05:03.250 UTC is written as
    // 04:05:03.250-05:00.
    const QString fromText = now.toOffsetFromUtc(-5 * 3600).toString(Qt::ISODateWithMs);
    runTask(repository.cacheNumberRanges(
        Json::array({rangeRecord("starts-now", 3, 3, toUtf8(fromText).c_str(), "2026-03-08T00:00:00Z")})));
    EXPECT_EQ(reservedNumberOf(runTask(repository.createSale(twoLineSale()))), QStringLiteral("03"));
    EXPECT_EQ(reservedNumberOf(runTask(repository.createSale(twoLineSale()))), std::nullopt) << "used up";
}

TEST_F(OrderRepositoryTest, CachedRangesKeepTheirOwnNextSerialAndBadRepliesStoreNothing)
{
    const Json reply = Json::array({rangeRecord("a", 7, 9), rangeRecord("b", 20, 30)});
    runTask(repository.cacheNumberRanges(reply));
    runTask(repository.createSale(twoLineSale()));
    // The sale took 7 from range "a", leaving 8 as its next serial. Storing the same reply again
    // must keep that 8, since going back to 7 would hand out a number twice. An empty reply, sent
    // next, removes no range.
    runTask(repository.cacheNumberRanges(reply));
    EXPECT_EQ(nextSerialOf("a"), 8) << "the cloud's first serial never rewinds a stored range";
    EXPECT_EQ(count("offline_number_ranges"), 2);
    runTask(repository.cacheNumberRanges(Json::array()));

    // In the first three replies a good record comes before the bad one, so storing record by
    // record would leave "c" behind. Values of the wrong type are refused, not converted: an id of
    // 4 and a first serial of "1" both fail the reply.
    for (const Json& bad : {Json::array({rangeRecord("c", 1, 2), Json{{"id", "d"}}}),
                            Json::array({rangeRecord("c", 1, 2), rangeRecord("d", 1, 2, "not a date")}),
                            Json::array({rangeRecord("c", 1, 2), with(rangeRecord("d", 1, 2), "id", 4)}),
                            Json::array({with(rangeRecord("c", 1, 2), "first_serial", "1")})}) {
        EXPECT_THROW(runTask(repository.cacheNumberRanges(bad)), CloudValueError) << bad.dump();
    }
    EXPECT_EQ(count("offline_number_ranges"), 2);
}

// The first call makes the id and keeps it under a cursor key in the database; later calls return
// that stored value.
TEST_F(OrderRepositoryTest, DeviceIdIsMadeOnceAndKept)
{
    const QString first = runTask(repository.offlineNumberDevice());
    EXPECT_EQ(runTask(repository.offlineNumberDevice()), first);
    EXPECT_EQ(runTask(f.database->cursorFor("register_number_device")), first);
    EXPECT_EQ(first.size(), 36);
}

TEST_F(OrderRepositoryTest, SnapshotBodyByteForByte)
{
    // Etc/GMT-3 is three hours ahead of UTC, so 09:05:03.250 local is 06:05:03.250 UTC, inside the
    // cached range. The zone must be set before the clock, because the local time is read with it.
    tillora::test::ScopedTimeZone east("Etc/GMT-3");
    f.clock.setNow(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3, 250), Qt::LocalTime));
    runTask(repository.cacheNumberRanges(Json::array({rangeRecord("range-b", 7, 9)})));
    NewSale sale;
    sale.type = QStringLiteral("takeaway");
    sale.status = QStringLiteral("completed");
    sale.currency = QStringLiteral("USD");
    sale.branchId = 5;
    sale.customerUuid = QStringLiteral("cust-1");
    sale.customerName = QStringLiteral("Rana");
    sale.total = 12.5;
    sale.lines = {NewSaleLine{QStringLiteral("p-11"), QStringLiteral("Tea"), 2, 4.75, 0.0},
                  NewSaleLine{QStringLiteral("p-12"), QStringLiteral("Cake"), 1, 3.0, 0.0}};
    sale.tenders = {NewSaleTender{QStringLiteral("cash"), 12.5, QStringLiteral("USD")}};
    sale.checkout = *parseJson(R"({"register_id": 3, "session_id": "42", "submit_action": "pay_and_fire",
        "table_id": null, "waiter_id": null, "guest_count": null, "notes": "no onions", "delivery_zone_id": null,
        "discount_id": null, "items": [
          {"product_id": 11, "qty": 2, "note": null, "is_takeaway": false, "price_override": null},
          {"product_id": 12, "qty": 1, "note": "hot", "is_takeaway": true, "price_override": 3.0}],
        "receipt": {"cashier_name": "Maya", "precision": 2}})");
    // createSale adds the reserved number to a snapshot, and this copy shows that the addition
    // stays out of the caller's object.
    const Json callerCopy = sale.checkout;
    const OrderRow order = runTask(repository.createSale(sale));
    EXPECT_EQ(sale.checkout, callerCopy) << "the caller's snapshot is not changed";
    EXPECT_EQ(reservedNumberOf(order), QStringLiteral("07"));
    EXPECT_EQ(nextSerialOf("range-b"), 8);

    const auto payments = runTask(repository.paymentsOf(order.uuid));
    QString expected = test::fixtureText("order_push/snapshot.json");
    // The order and payment uuids are new on each run, so they are filled into the expected text.
    // Everything else has to match the fixture exactly, down to key order and number format.
    expected.replace("{{order}}", order.uuid).replace("{{payment0}}", payments.at(0).uuid);
    EXPECT_EQ(test::pretty(runTask(repository.buildPushPayload(order))), expected);
    // The stored copy still has its receipt.
    EXPECT_TRUE(parseJson(runTask(repository.getByUuid(order.uuid))->registerCheckout->toUtf8())->contains("receipt"));
}

TEST_F(OrderRepositoryTest, PlainBodyOfASaleStoredBeforeSnapshotsByteForByte)
{
    tillora::test::ScopedTimeZone east("Etc/GMT-3");
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 3, 250), Qt::LocalTime);
    // The rows are inserted directly, because createSale would store a snapshot with them. Without
    // one, the body has to be put together from the order, item and payment rows. The uuids are
    // fixed, so the fixture needs no placeholders, and "i1" goes in before "i0" so that insertion
    // order and uuid order differ.
    f.inDatabase([&](sql::SqlSession& s) {
        ordersTable.insert(s, OrdersCompanion{.uuid = QStringLiteral("old-sale"), .subtotal = 14.0, .total = 14.0,
                                              .orderDate = when, .branchId = qint64(5), .updatedAtLocal = when,
                                              .syncStatus = SyncStatus::pendingPush});
        orderItemsTable.insert(s, OrderItemsCompanion{.uuid = "i1", .orderUuid = "old-sale",
                                                      .productUuid = std::optional<QString>("p-1"), .quantity = 2.0,
                                                      .unitPrice = 5.0, .tax = 1.0, .total = 11.0});
        orderItemsTable.insert(s, OrderItemsCompanion{.uuid = "i0", .orderUuid = "old-sale", .quantity = 1.0,
                                                      .unitPrice = 3.0, .total = 3.0});
        paymentsTable.insert(s, PaymentsCompanion{.uuid = "t1", .orderUuid = "old-sale", .amount = 14.0});
    });
    const auto row = *runTask(repository.getByUuid("old-sale"));
    EXPECT_EQ(test::pretty(runTask(repository.buildPushPayload(row))), test::fixtureText("order_push/plain.json"));
}

TEST_F(OrderRepositoryTest, BrokenSnapshotsFailTheBody)
{
    const QDateTime now = f.clock.now();
    // The three snapshots fail at different depths: text that is not JSON, JSON that is not an
    // object, and an object whose reserved number is not made of digits. Each text also serves as
    // the uuid, which keeps the rows distinct.
    for (const char* snapshot : {"not json", "[1]", R"({"reserved_order_number": "7a"})"}) {
        const QString uuid = QString::fromUtf8(snapshot);
        f.inDatabase([&](sql::SqlSession& s) {
            ordersTable.insert(s, OrdersCompanion{.uuid = uuid, .orderDate = now, .registerCheckout = std::optional<QString>(uuid),
                                                  .updatedAtLocal = now, .syncStatus = SyncStatus::pendingPush});
        });
        EXPECT_THROW(runTask(repository.buildPushPayload(*runTask(repository.getByUuid(uuid)))), std::invalid_argument)
            << snapshot;
    }
}

TEST_F(OrderRepositoryTest, PendingListsAndMarkPushed)
{
    std::vector<qint64> counts;
    auto countWatch = repository.watchPendingPushCount([&](const qint64& n) { counts.push_back(n); });
    std::vector<std::vector<OrderRow>> lists;
    auto listWatch = repository.watchPendingPush([&](const auto& rows) { lists.push_back(rows); });
    ASSERT_TRUE(test::waitUntil([&] { return counts.size() == 1 && lists.size() == 1; }));

    const OrderRow first = runTask(repository.createSale(twoLineSale()));
    // One second apart, the two sales have a definite order in time: getPendingPush gives the
    // oldest first, while the watched list gives the newest first.
    f.clock.advance(std::chrono::seconds(1));
    const OrderRow second = runTask(repository.createSale(twoLineSale()));
    auto pending = runTask(repository.getPendingPush());
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].uuid, first.uuid);
    // Watches may report states in between, so the test waits for the latest delivery to hold both
    // sales and does not count deliveries.
    ASSERT_TRUE(test::waitUntil([&] { return !counts.empty() && counts.back() == 2 && lists.back().size() == 2; }));
    EXPECT_EQ(lists.back()[0].uuid, second.uuid) << "the stream lists newest first";

    EXPECT_TRUE(runTask(repository.hasPendingRegisterSales(Json(42))));
    EXPECT_TRUE(runTask(repository.hasPendingRegisterSales(Json("42"))));
    EXPECT_FALSE(runTask(repository.hasPendingRegisterSales(Json(43))));

    runTask(repository.markPushed(first.uuid, QStringLiteral("R-100"), std::nullopt));
    runTask(repository.markPushed(second.uuid, std::nullopt, qint64(77)));
    // An unknown uuid is ignored without an error.
    runTask(repository.markPushed(QStringLiteral("nobody"), QStringLiteral("x"), qint64(1)));
    const auto firstAfter = *runTask(repository.getByUuid(first.uuid));
    EXPECT_EQ(firstAfter.syncStatus, SyncStatus::synced);
    EXPECT_EQ(firstAfter.referenceNo, QStringLiteral("R-100"));
    EXPECT_EQ(firstAfter.serverId, std::nullopt) << "an omitted id leaves the column as it was";
    // The clock has moved on a second since the first sale, so this would fail if marking it
    // pushed stamped the row with the current time.
    EXPECT_EQ(firstAfter.updatedAtLocal, first.updatedAtLocal);
    // Marking a sale again with a new reference but no server id must keep the 77 stored earlier.
    runTask(repository.markPushed(second.uuid, QStringLiteral("R-101"), std::nullopt));
    EXPECT_EQ(runTask(repository.getByUuid(second.uuid))->serverId, 77);
    EXPECT_TRUE(runTask(repository.getPendingPush()).empty());
    // Sales already pushed no longer hold their register session as pending, even though the rows
    // remain.
    EXPECT_FALSE(runTask(repository.hasPendingRegisterSales(Json(42))));
    ASSERT_TRUE(test::waitUntil([&] { return counts.back() == 0; }));
}
