/*
 * Exercises the customer and cash movement repositories against one test database: creating rows,
 * listing those still to be pushed, marking them pushed and building the JSON bodies sent to the
 * cloud. Full bodies are compared with stored fixtures, sparse ones by their list of keys. Time
 * comes from the fixture's clock, which moves only when a test sets it, so rows made in a row can
 * share a timestamp.
 */
#include <gtest/gtest.h>

#include "data/repositories/cash_movement_repository.h"
#include "data/repositories/customer_repository.h"
#include "repository_fixture.h"
#include "support/scoped_time_zone.h"

using namespace tillora;
using tillora::test::runTask;

namespace {

struct CustomerAndCashTest : ::testing::Test {
    // Must stay the first member: the repositories below are constructed from its database, and
    // members are initialised in the order they are declared.
    test::RepositoryFixture f;
    CustomerRepository customers{f.database};
    CashMovementRepository cash{f.database};
};

// A new row gets its uuid inside create(), so the stored text carries a placeholder that is filled
// in afterwards.
QString withUuid(const char* fixture, const QString& uuid)
{
    return test::fixtureText(QString::fromUtf8(fixture)).replace("{{uuid}}", uuid);
}

}  // namespace

TEST_F(CustomerAndCashTest, CustomerBodies)
{
    const auto full = runTask(customers.create("Rana", QStringLiteral("+961 3 123456"), QStringLiteral("LB"),
                                               QStringLiteral("Hamra St")));
    EXPECT_EQ(full.syncStatus, SyncStatus::pendingPush);
    EXPECT_EQ(full.updatedAtLocal, f.clock.now());
    EXPECT_EQ(test::pretty(CustomerRepository::buildPushPayload(full)),
              withUuid("sync_bodies/customer_full.json", full.uuid));
    const auto bare = runTask(customers.create("Sami", std::nullopt, std::nullopt, std::nullopt));
    const Json body = CustomerRepository::buildPushPayload(bare);
    // Comparing arrays pins the order of the keys as well as their names. Phone and the other
    // values left out at creation must be absent from the body, not sent as null.
    Json keys = Json::array();
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, Json::array({"uuid", "name", "customer_type", "is_active"}));
}

TEST_F(CustomerAndCashTest, CustomersArePendingInCreationOrderUntilPushed)
{
    const auto first = runTask(customers.create("A", std::nullopt, std::nullopt, std::nullopt));
    const auto second = runTask(customers.create("B", std::nullopt, std::nullopt, std::nullopt));
    auto pending = runTask(customers.getPendingPush());
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].uuid, first.uuid) << "same time: creation order";
    EXPECT_EQ(pending[1].uuid, second.uuid);

    std::vector<std::size_t> listed;
    // The callback writes into listed, which is declared first and so outlives the watch. Waiting
    // for the first delivery keeps the starting list apart from the updates caused by the pushes
    // below.
    auto watch = customers.watchAll([&](const auto& rows) { listed.push_back(rows.size()); });
    ASSERT_TRUE(test::waitUntil([&] { return listed.size() == 1; }));
    EXPECT_EQ(listed[0], 2u);

    // A push without a server id still counts as done: the row becomes synced and its serverId
    // stays empty. An unknown uuid is accepted without an error and adds no row.
    runTask(customers.markPushed(first.uuid, std::nullopt));
    runTask(customers.markPushed(second.uuid, qint64(90)));
    runTask(customers.markPushed(QStringLiteral("nobody"), qint64(1)));
    EXPECT_TRUE(runTask(customers.getPendingPush()).empty());
    auto rows = f.inDatabase([](sql::SqlSession& s) { return customersTable.select(s, "ORDER BY name"); });
    EXPECT_EQ(rows[0].serverId, std::nullopt);
    EXPECT_EQ(rows[0].syncStatus, SyncStatus::synced);
    EXPECT_EQ(rows[1].serverId, 90);
    ASSERT_TRUE(test::waitUntil([&] { return listed.size() >= 2; }));
    EXPECT_EQ(listed.back(), 2u) << "pushed customers stay listed";
}

TEST_F(CustomerAndCashTest, CashMovementCurrencyRule)
{
    // Spaces are trimmed and letters raised before the length is looked at. Codes that are not
    // three letters long then become USD instead of being cut, so "EURO" does not end up as "EUR";
    // "gbp" shows that other three-letter codes are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"  usd ", "USD"}, {"EURO", "USD"}, {"eu", "USD"}, {"", "USD"}, {"gbp", "GBP"}};
    for (const auto& [given, stored] : cases) {
        const auto row = runTask(cash.create("in", "float", 5, QString::fromUtf8(given), std::nullopt, std::nullopt,
                                             std::nullopt));
        EXPECT_EQ(row.currency, QLatin1String(stored)) << given;
    }
    // The database refuses other lengths before SQL, whoever writes.
    EXPECT_THROW(f.inDatabase([](sql::SqlSession& s) {
                     cashMovementsTable.update(s, CashMovementsCompanion{.currency = QStringLiteral("EURO")}, "1 = 1");
                 }),
                 sql::SqlValidationError);
}

TEST_F(CustomerAndCashTest, CashMovementBodies)
{
    // The sign in Etc zone names is reversed: GMT+7 is seven hours behind UTC, so 09:03:07.400
    // local is 16:03:07.400 UTC. The zone has to be in place before the local time below is turned
    // into an instant.
    tillora::test::ScopedTimeZone zone("Etc/GMT+7");
    f.clock.setNow(QDateTime(QDate(2025, 1, 5), QTime(9, 3, 7, 400), Qt::LocalTime));
    const auto full = runTask(cash.create("in", "float", 12, "usd", QStringLiteral("R1"),
                                          QStringLiteral("morning float"), qint64(5)));
    EXPECT_EQ(full.occurredAt, full.updatedAtLocal);
    EXPECT_EQ(test::pretty(CashMovementRepository::buildPushPayload(full)),
              withUuid("sync_bodies/cash_movement_full.json", full.uuid));
    const auto bare = runTask(cash.create("out", "change", 3.5, "USD", std::nullopt, std::nullopt, std::nullopt));
    const Json body = CashMovementRepository::buildPushPayload(bare);
    Json keys = Json::array();
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // The row holds USD, yet the body is expected to carry no currency key.
    EXPECT_EQ(keys, Json::array({"uuid", "direction", "reason", "amount", "occurred_at"}));
}

TEST_F(CustomerAndCashTest, CashMovementsComeOutByWhenTheyHappened)
{
    const auto later = runTask(cash.create("in", "a", 1, "USD", std::nullopt, std::nullopt, std::nullopt));
    // The movement created first is moved 60 seconds ahead, so creation order and time order
    // disagree and only sorting by occurredAt puts the second one in front.
    f.inDatabase([&](sql::SqlSession& s) {
        cashMovementsTable.update(s, CashMovementsCompanion{.occurredAt = f.clock.now().addSecs(60)}, "uuid = ?",
                                  {later.uuid});
    });
    const auto earlier = runTask(cash.create("in", "b", 1, "USD", std::nullopt, std::nullopt, std::nullopt));
    auto pending = runTask(cash.getPendingPush());
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].uuid, earlier.uuid);
    runTask(cash.markPushed(earlier.uuid, std::nullopt));
    pending = runTask(cash.getPendingPush());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].uuid, later.uuid);
}
