// Selling without the cloud on real database files: the register state the
// caches give, the cart on the offline engine, and the sale stored for the
// sync engine, which pushes it once when the link returns.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/data/sync/sync_pass_fixture.h"
#include "async/detached_task.h"
#include "data/branch_store.h"
#include "data/local/sync_status.h"
#include "data/locale_store.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/offline_checkout.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/auth_token.h"
#include "data/sync/manual_offline.h"
#include "support/json_fixture.h"
#include "support/test_source.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace std::chrono_literals;
using tillora::test::runTask;
using tillora::test::waitUntil;

namespace {

// Makes four members of the controller public for the checks and adds no behaviour, so what runs
// is PosController itself.
class OfflineController : public PosController {
public:
    using PosController::cartToken_;
    using PosController::heldLines_;
    using PosController::offlineEngine_;
    using PosController::overlayEngine_;
};

// Read from the test source tree, so the name is relative to the offline_sale fixtures.
Json fixture(const QString& name)
{
    return test::readJsonFile(test::testSourcePath(QStringLiteral("app/data/pos/fixtures/offline_sale/") + name));
}

// Currency, precision and register id stay fixed while branch, session and tenant vary, because
// those three decide whether the settings fit and whether cash may be taken. Register 3 has to
// match the range in reserveNumbers.
OfflineRegisterSettings registerSettings(std::optional<qint64> branch, std::optional<qint64> session,
                                         std::optional<QString> tenant = QStringLiteral("demo"))
{
    OfflineRegisterSettings settings;
    settings.currency = QStringLiteral("BHD");
    settings.precision = 3;
    settings.branchId = branch;
    settings.tenantSlug = std::move(tenant);
    settings.registerId = 3;
    settings.sessionId = session;
    return settings;
}

// Sums of prices carry binary noise; the fixtures hold them to 9 decimals.
Json rounded(Json value)
{
    // Whole floats become integers as well, so 4.0 turns into 4. This matters where two values are
    // compared as dumped text, in which 4.0 and 4 differ. A sum such as 0.30000000000000004
    // becomes 0.3.
    if (value.is_number_float()) {
        const double kept = std::round(value.get<double>() * 1e9) / 1e9;
        return kept == std::floor(kept) ? Json(qint64(kept)) : Json(kept);
    }
    // The value is the function's own copy, so members can be replaced in place, down through
    // nested arrays and objects.
    if (value.is_structured()) {
        for (auto& member : value)
            member = rounded(member);
    }
    return value;
}

// A test first writes the caches, then builds the register, then works on it through the small
// helpers. The order matters: the register takes its configuration, menu and settings from the
// caches when it is built, so a later seedCaches needs another buildOffline to show.
class OfflineSellingTest : public test::SyncPassTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        // The base overrides are kept and the controller is added to them. The cast in
        // controller() is valid just because of this replacement.
        auto overrides = SyncPassTest::extraOverrides();
        overrides.push_back(posControllerProvider.overrideWith([] { return std::make_shared<OfflineController>(); }));
        return overrides;
    }
    void SetUp() override
    {
        SyncPassTest::SetUp();
        container->notifier(authTokenProvider)
            ->set(QString::fromLatin1(demo::kCashierToken), QStringLiteral("  Sara K. "));
        // The local products price what the menu leaves open and give the uuids.
        auto products = container->read(productRepositoryProvider);
        // The ids are the ones the tests pass to add(), so a stored line can be traced back to its
        // product uuid.
        for (const char* product : {R"({"id": 1, "uuid": "prod-tea", "name": "Tea", "price": 2.345})",
                                    R"({"id": 7, "uuid": "prod-pizza", "name": "Pizza", "price": 4})",
                                    R"({"id": 9, "uuid": "prod-water", "name": "Water", "price": 0.25})"})
            runTask(products->upsertFromServer(Json::parse(product)));
    }

    // The caches as the last online run left them.
    void seedCaches(Json configuration = fixture(QStringLiteral("configuration.json")),
                    std::optional<QString> configTenant = QStringLiteral("demo"),
                    qint64 menuId = 7, std::optional<QString> menuTenant = QStringLiteral("demo"),
                    OfflineRegisterSettings settings = registerSettings(1, 9))
    {
        // The default arguments agree with one another: restaurant demo, menu 7, branch 1 and
        // session 9. A test changes one of them to make that cache a misfit. The default
        // configuration is read anew for each call, so moving it away here harms no later call.
        runTask(PosCacheStore().saveConfig(std::move(configuration), configTenant));
        runTask(PosCacheStore().saveMenu(fixture(QStringLiteral("menu.json")), menuId, menuTenant));
        RegisterCacheStore().save(settings);
    }
    // Orders numbers for register 3 of branch 1, valid for the day.
    void reserveNumbers()
    {
        // The range opens an hour before the test clock's present and closes a day after it, so a
        // sale made now falls inside. Its first serial is 7, which the sale test sees as order
        // number 07.
        const QString from = utcIsoText(clock.now().addSecs(-3600));
        const QString until = utcIsoText(clock.now().addDays(1));
        runTask(orders()->cacheNumberRanges(Json::array({Json{{"id", "range-1"},
                                                              {"branch_id", 1},
                                                              {"register_id", 3},
                                                              {"from", toUtf8(from)},
                                                              {"until", toUtf8(until)},
                                                              {"first_serial", 7},
                                                              {"last_serial", 50}}})));
    }
    // Working offline, the register built (again) for the branch (none: no
    // branch chosen) from the caches as they are now.
    void buildOffline(std::optional<qint64> branch = 1)
    {
        // The switch is a toggle, so a second call within one test would turn manual offline off
        // again without this check.
        if (!container->read(manualOfflineProvider))
            container->notifier(manualOfflineProvider)->toggle();
        if (branch)
            container->notifier(selectedBranchProvider)->select(*branch);
        else
            container->notifier(selectedBranchProvider)->clear();
        // Done after the branch is chosen, so that the read in settle() builds the register for
        // that branch and not for the one before.
        container->invalidate(posControllerProvider);
        settle();
    }
    // The first read starts the build and the rest waits for it. A failed ASSERT leaves just this
    // helper and not the calling test, which would then go on to use a state that may not exist.
    void settle()
    {
        (void)container->read(posControllerProvider);
        ASSERT_TRUE(waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
        ASSERT_TRUE(container->read(posControllerProvider).hasValue());
    }
    std::shared_ptr<OfflineController> controller()
    {
        // The static cast is unchecked and depends on the override that makes an
        // OfflineController.
        return std::static_pointer_cast<OfflineController>(container->notifier(posControllerProvider));
    }
    // Needs a register that has a value, which settle() makes sure of; otherwise this would
    // dereference null. Tests that need an older cart or line after a change take a copy first.
    const PosState& state() { return *container->read(posControllerProvider).dataOrNull(); }
    std::vector<OrderRow> storedOrders()
    {
        // Reads the table directly, so what is checked is what reached the database and not what
        // the controller reports.
        return runTask(database->sql().run(
            [](sql::SqlSession& s) { return ordersTable.select(s, QString(), {}); }));
    }
    // Gives the reference of the stored sale, or nothing when no sale was made, as with an empty
    // cart or a second press. A refusal is not turned into nothing: the exception passes through
    // to the test.
    std::optional<QString> submit(const char* action, const char* type = "takeaway", std::optional<qint64> table = {})
    {
        auto result = runTask(controller()->submit(QString::fromLatin1(action), QString::fromLatin1(type),
                                                   QStringLiteral("ring twice"), {}, false, table));
        return result ? std::optional<QString>(result->reference) : std::nullopt;
    }
    void add(qint64 product, qint64 qty = 1, Json options = Json::object())
    {
        runTask(controller()->addItem(product, qty, std::move(options)));
    }
    // Ids are looked up by position in the cart shown at that moment, so removing a line shifts
    // the ones after it.
    QString lineId(std::size_t index) { return plainText(state().items()[index]["id"]); }
};

TEST_F(OfflineSellingTest, TheCachesCountOnlyWhenTheyAreThisRestaurantsBranchsAndMenus)
{
    // The defaults describe caches that fit together, and a case names just what differs. Two
    // outcomes are kept apart: usable is about the configuration and the menu, registerKnown about
    // the register settings.
    struct Case {
        const char* name;
        std::optional<QString> configTenant = QStringLiteral("demo");
        qint64 configBranch = 1;
        bool taxesListed = true;
        qint64 menuId = 7;
        std::optional<QString> menuTenant = QStringLiteral("demo");
        bool menuCached = true;
        OfflineRegisterSettings settings = registerSettings(1, 9);
        std::optional<qint64> selected = 1;
        bool usable = true;
        bool registerKnown = true;
    };
    const std::vector<Case> cases = {
        {.name = "all of one restaurant, branch and menu"},
        {.name = "no branch chosen: the cached one stands", .selected = std::nullopt},
        {.name = "configuration of another restaurant", .configTenant = QStringLiteral("cedar"), .usable = false},
        {.name = "configuration of another branch", .configBranch = 2, .usable = false},
        {.name = "configuration whose taxes are no list", .taxesListed = false, .usable = false},
        {.name = "menu of another menu id", .menuId = 8, .usable = false},
        {.name = "menu of another restaurant", .menuTenant = QStringLiteral("cedar"), .usable = false},
        {.name = "no menu cached", .menuCached = false, .usable = false},
        {.name = "register settings of another branch", .settings = registerSettings(2, 9), .registerKnown = false},
        {.name = "register settings of another restaurant",
         .settings = registerSettings(1, 9, QStringLiteral("cedar")),
         .registerKnown = false},
        {.name = "register settings of no branch", .settings = registerSettings(std::nullopt, 9), .registerKnown = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json configuration = fixture(QStringLiteral("configuration.json"));
        configuration["branch_id"] = c.configBranch;
        if (!c.taxesListed)
            configuration["taxes"] = Json::object();
        seedCaches(configuration, c.configTenant, c.menuId, c.menuTenant, c.settings);
        // Removed after seeding, because seedCaches writes a menu every time and the rounds share
        // one folder.
        if (!c.menuCached)
            QFile::remove(folder.filePath(QLatin1String(PosCacheStore::menuFile)));
        // Forgets the requests of earlier rounds, so that the check below speaks of this build
        // alone.
        cloud.clearRequests();
        buildOffline(c.selected);

        EXPECT_TRUE(state().offline);
        EXPECT_FALSE(state().sessionKnown);
        EXPECT_FALSE(state().cartUpdating);
        EXPECT_TRUE(cloud.requests().isEmpty()) << "working offline asks the cloud nothing";
        // An engine exists even when the caches do not fit; what is missing then is the
        // configuration.
        ASSERT_TRUE(controller()->offlineEngine_);
        EXPECT_FALSE(controller()->overlayEngine_);
        if (c.usable) {
            EXPECT_EQ((*state().config)["menu_id"], 7);
            // The register settings hold BHD, so the blank and the small letters show that the
            // engine's currency is not taken from them and is kept as it was given.
            EXPECT_EQ(controller()->offlineEngine_->currency(), QStringLiteral(" bhd"));
            add(1);
            EXPECT_EQ(state().items().size(), 1u) << "the cached menu prices the line";
        } else {
            EXPECT_EQ(*state().config, Json::object()) << "the simple offline panel";
        }
        // Fitting settings are not enough by themselves. With the configuration of another
        // restaurant they still name branch 1 and session 9, yet register and session stay null.
        const bool registerKnown = c.usable && c.registerKnown;
        EXPECT_EQ(state().registerId, registerKnown ? Json(3) : Json());
        EXPECT_EQ(state().sessionId, registerKnown ? Json(9) : Json());
    }
}

TEST_F(OfflineSellingTest, EveryCartOperationChangesTheEngineAndShowsItsCart)
{
    seedCaches();
    buildOffline();
    add(1, 2);
    add(7, 1, Json{{"10", 100}});
    EXPECT_EQ(state().items().size(), 2u);

    // Lines are addressed by id, and the id is read again from the shown cart before each change.
    runTask(controller()->setQty(lineId(0), 3));
    runTask(controller()->setItemPrice(lineId(0), 2.0));
    runTask(controller()->setItemNote(lineId(0), QStringLiteral("no sugar")));
    runTask(controller()->setItemTakeaway(lineId(1), true));
    // A copy, so the checks do not depend on the state staying as it is.
    const Json tea = state().items()[0];
    EXPECT_EQ(tea["qty"], 3);
    EXPECT_EQ(tea["is_price_overridden"], true);
    EXPECT_EQ(tea["note"], "no sugar");
    EXPECT_EQ(state().items()[1]["is_takeaway"], true);

    runTask(controller()->applyDiscount(5));
    EXPECT_EQ(jsonMember(*state().cart, "discount")["name"], "Happy hour");
    runTask(controller()->removeDiscount());
    EXPECT_EQ(jsonMember(*state().cart, "discount"), Json());
    // The cart has no discount at this point, so this shows that an unknown id adds none.
    runTask(controller()->applyDiscount(99));
    EXPECT_EQ(jsonMember(*state().cart, "discount"), Json()) << "no such discount: none";

    // The voucher is turned down through the state's error and not by an exception, and the lines
    // are left as they were.
    runTask(controller()->applyVoucher(QStringLiteral("SAVE5")));
    EXPECT_EQ(state().error, QStringLiteral("Vouchers need an internet connection"));
    EXPECT_EQ(state().items().size(), 2u);
    runTask(controller()->removeItem(lineId(1)));
    EXPECT_EQ(state().items().size(), 1u);
    EXPECT_FALSE(state().error) << "the next change clears the error";

    runTask(controller()->refreshCart());
    runTask(controller()->clearCart());
    EXPECT_FALSE(state().cartMap().hasLines());
    // The requests were not cleared in this test, so this covers the build and every operation
    // above, the voucher and the refresh included.
    EXPECT_TRUE(cloud.requests().isEmpty());
}

TEST_F(OfflineSellingTest, TheDeliveryZoneFollowsTheOrderTypeAndTheCustomer)
{
    struct Case {
        const char* name;
        Json customer;  // null: none attached
        const char* orderType;
        Json zone;      // the chosen zone's id, null for none
        double fee;
    };
    // The zone is picked in steps. A customer's zone counts if it belongs to the branch, so 2 is
    // taken and 6 is not. Without a customer zone the branch's two zones leave the choice open. An
    // order that is no delivery gets no zone and no fee, whatever the customer has.
    const std::vector<Case> cases = {
        {"a customer's zone", Json{{"id", 12}, {"name", "Mona"}, {"delivery_zone_id", 2}}, "delivery", 2, 1.25},
        {"a customer's zone of another branch", Json{{"id", 15}, {"delivery_zone_id", 6}}, "delivery", nullptr, 0},
        {"no customer zone, two in the branch", Json{{"id", 14}, {"name", "Omar"}}, "delivery", nullptr, 0},
        {"a customer's zone, not a delivery", Json{{"id", 12}, {"delivery_zone_id", 2}}, "takeaway", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded and built again for each case, so that a zone or customer of the last round
        // cannot decide this one.
        seedCaches();
        buildOffline();
        add(1);
        // The order type is set before the customer, so it is the attaching of the customer that
        // has to settle the zone.
        runTask(controller()->setOrderType(QString::fromLatin1(c.orderType)));
        runTask(controller()->addCustomerFrom(c.customer));
        EXPECT_EQ(jsonMember(controller()->offlineEngine_->deliveryZone(), "id"), c.zone);
        EXPECT_DOUBLE_EQ(controller()->offlineEngine_->deliveryFee(), c.fee);
        runTask(controller()->removeCustomer());
        // No customer may show as a null pointer or as a JSON null; both count as none here.
        EXPECT_EQ(state().customer() ? *state().customer() : Json(), Json());
    }

    // One zone left in the branch: it is the default without a customer zone.
    Json configuration = fixture(QStringLiteral("configuration.json"));
    // Removes the second entry of the list. Zone 6 of the other branch is still listed, so the
    // default comes from counting the branch's own zones and not the whole list.
    configuration["delivery_zones"].erase(1);
    seedCaches(configuration);
    buildOffline();
    add(1);
    runTask(controller()->setOrderType(QStringLiteral("delivery")));
    EXPECT_EQ(jsonMember(controller()->offlineEngine_->deliveryZone(), "id"), 2);
    const Json charges = (*state().cart)["charges"];
    // Ends the test unless there is exactly one charge, because the next line reads the first
    // element.
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0]["amount"]["amount"], 1.25);
    // Zone 6 was passed over as a customer's zone above, but a choice by hand is not held to the
    // branch.
    runTask(controller()->setDeliveryZone(6));
    EXPECT_EQ(jsonMember(controller()->offlineEngine_->deliveryZone(), "name"), "Elsewhere")
        << "chosen by hand from the configuration";
}

TEST_F(OfflineSellingTest, ASaleIsStoredWithItsLinesTenderAndCheckoutSnapshot)
{
    seedCaches();
    // Without a reserved range the sale would be stored with no order number, as the local
    // customer's test shows.
    reserveNumbers();
    buildOffline();
    // Three kinds of line go into one sale: a plain one, one with options and one whose price is
    // then set by hand.
    add(1, 2);
    add(7, 1, Json{{"10", 100}, {"11", 110}});
    add(9, 3);
    runTask(controller()->setItemNote(lineId(0), QStringLiteral("no sugar")));
    runTask(controller()->setItemTakeaway(lineId(1), true));
    runTask(controller()->setItemPrice(lineId(2), 0.3));
    runTask(controller()->applyDiscount(4));
    runTask(controller()->addCustomer(12));
    runTask(controller()->setOrderType(QStringLiteral("delivery")));
    // Copied before the sale, because a stored sale empties the cart.
    const Json cart = *state().cart;

    const auto reference = submit("pay_and_fire", "delivery");
    ASSERT_TRUE(reference);
    const std::vector<OrderRow> stored = storedOrders();
    ASSERT_EQ(stored.size(), 1u);
    const OrderRow& row = stored.front();
    // Until there is a real reference the sale goes by its uuid: the first eight characters in
    // capitals after OFFLINE-.
    EXPECT_EQ(*reference, QStringLiteral("OFFLINE-") + row.uuid.left(8).toUpper()) << "no reference yet";
    EXPECT_EQ(controller()->offlineOrderUuid(), row.uuid);
    EXPECT_EQ(controller()->orderNumber(), QStringLiteral("07")) << "the range's next serial";

    const Json expected = fixture(QStringLiteral("expected.json"));
    // The row is brought into the fixture's form, with null for an absent value, so that a
    // customer id missing from the row shows up as a difference.
    Json order{{"type", toUtf8(row.type)},
               {"status", toUtf8(row.status)},
               {"currency", toUtf8(row.currency)},
               {"branch_id", row.branchId ? Json(*row.branchId) : Json()},
               {"customer_id", row.customerId ? Json(*row.customerId) : Json()},
               {"customer_uuid", row.customerUuid ? Json(toUtf8(*row.customerUuid)) : Json()},
               {"customer_name", row.customerName ? Json(toUtf8(*row.customerName)) : Json()},
               {"subtotal", row.subtotal},
               {"discount", row.discount},
               {"tax_total", row.taxTotal},
               {"total", row.total},
               {"sync_status", toUtf8(toWire(row.syncStatus))}};
    EXPECT_EQ(rounded(order), expected["order"]) << order.dump(2);
    // Items are compared as a list, so their order counts as well as their values.
    Json items = Json::array();
    for (const OrderItemRow& item : runTask(orders()->itemsOf(row.uuid)))
        items.push_back(Json{{"product_uuid", item.productUuid ? Json(toUtf8(*item.productUuid)) : Json()},
                             {"name", item.name ? Json(toUtf8(*item.name)) : Json()},
                             {"quantity", item.quantity},
                             {"unit_price", item.unitPrice},
                             {"tax", item.tax}});
    EXPECT_EQ(rounded(items), expected["items"]) << items.dump(2);
    Json payments = Json::array();
    for (const PaymentRow& payment : runTask(orders()->paymentsOf(row.uuid)))
        payments.push_back(Json{{"method", toUtf8(payment.method)},
                                {"amount", payment.amount},
                                {"currency", toUtf8(payment.currency)}});
    EXPECT_EQ(rounded(payments), expected["payments"]) << payments.dump(2);
    const std::optional<Json> snapshot = offlineCheckoutSnapshot(row);
    // The snapshot is optional, and the comparison below dereferences it.
    ASSERT_TRUE(snapshot);
    // Just the actual side is rounded, so the fixture has to hold its numbers in that form
    // already: at most 9 decimals, and whole numbers without a fraction.
    EXPECT_EQ(rounded(*snapshot).dump(2), expected["snapshot"].dump(2)) << "every key, in order";

    EXPECT_DOUBLE_EQ(cart["total"]["amount"].get<double>(), 12.9299) << "shown unrounded";
    // Compared exactly, so the amount must be rounded before it is stored and not merely when it
    // is shown: 12.9299 becomes 12.93.
    EXPECT_EQ(row.total, 12.93) << "stored and tendered at the settlement precision";
    // The text is not padded to the three decimals of the settings, so 12.93 stays 12.93.
    EXPECT_EQ(offlineOrderMoney(row, registerSettings(1, 9), row.total, QStringLiteral("ar")),
              QString::fromUtf8("12.93 د.ب"));
    EXPECT_FALSE(state().cartMap().hasLines()) << "the next sale starts empty";
    // The lines go with the sale, but the order type stays for the next one.
    EXPECT_EQ(controller()->offlineEngine_->orderType(), QStringLiteral("delivery"));
}

TEST_F(OfflineSellingTest, ALocalCustomerGoesByItsUuidAndName)
{
    seedCaches();
    buildOffline();
    add(1);
    // Cleared before the customer is created, so the last check covers both the creation and the
    // sale.
    cloud.clearRequests();
    const Json entry = runTask(controller()->createCustomer(QStringLiteral("Huda"), QStringLiteral("3311 2233"),
                                                            QStringLiteral("BH"), QStringLiteral("Block 3")));
    // A negative id marks a customer created here, which cannot collide with the positive ids of
    // the configuration's customers used in these tests.
    ASSERT_LT(entry["id"].get<qint64>(), 0) << "known only on this till";
    EXPECT_EQ((*state().config)["customers"][0], entry) << "first among the register's customers";
    EXPECT_EQ(*state().customer(), entry);

    ASSERT_TRUE(submit("send_to_kitchen"));
    const OrderRow row = storedOrders().front();
    // The order is tied to the customer by uuid, since the negative id means nothing outside this
    // till.
    EXPECT_EQ(row.customerUuid, plainText(entry["uuid"]));
    EXPECT_EQ(row.customerName, QStringLiteral("Huda"));
    EXPECT_EQ(row.customerId, std::nullopt) << "the placeholder id is never sent";
    EXPECT_EQ(row.status, QStringLiteral("confirmed"));
    // Sending to the kitchen confirms the order without paying it, so there is no payment row to
    // expect.
    EXPECT_TRUE(runTask(orders()->paymentsOf(row.uuid)).empty()) << "no tender before payment";
    EXPECT_EQ(controller()->orderNumber(), std::nullopt) << "no number range reserved";
    EXPECT_TRUE(cloud.requests().isEmpty()) << "working offline, no sync pass starts";
}

TEST_F(OfflineSellingTest, WithoutARegisterOrASessionNothingIsStored)
{
    // refused holds the expected message, or nothing where the sale should be stored. A missing
    // session stops a payment but neither the kitchen nor a held order, while settings of another
    // branch leave no known register and stop the kitchen too.
    struct Case {
        const char* name;
        OfflineRegisterSettings settings;
        const char* action;
        const char* language;
        std::optional<QString> refused;
    };
    const QString english = QStringLiteral("Connect and open a shift before taking cash offline.");
    const std::vector<Case> cases = {
        {"kitchen without a session", registerSettings(1, std::nullopt), "send_to_kitchen", "en", std::nullopt},
        {"held without a session", registerSettings(1, std::nullopt), "hold_order", "en", std::nullopt},
        {"paid without a session", registerSettings(1, std::nullopt), "pay_and_fire", "en", english},
        {"paid without a session, in Arabic", registerSettings(1, std::nullopt), "pay_and_fire", "ar",
         QString::fromUtf8("اتصل بالخادم وافتح وردية قبل تسجيل دفعة نقدية دون اتصال.")},
        {"kitchen on another branch's register", registerSettings(2, 9), "send_to_kitchen", "en", english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the register is built, since the refusal is worded in the language of the
        // till.
        container->notifier(localeProvider)->setLanguage(QString::fromLatin1(c.language));
        seedCaches(fixture(QStringLiteral("configuration.json")), QStringLiteral("demo"), 7, QStringLiteral("demo"),
                   c.settings);
        buildOffline();
        add(1);
        // The rounds share one database, so stored orders are counted from here and not from zero.
        const std::size_t before = storedOrders().size();
        if (c.refused) {
            // Caught by hand because the message and the kind are checked, not just the type. An
            // exception of another type is not caught and fails the test.
            try {
                (void)submit(c.action);
                // Reached when submit returns instead of refusing.
                ADD_FAILURE() << "stored";
            } catch (const ApiException& refusal) {
                EXPECT_EQ(refusal.message(), *c.refused);
                EXPECT_EQ(refusal.kind(), ApiErrorKind::http);
            }
            EXPECT_EQ(storedOrders().size(), before);
            EXPECT_EQ(state().items().size(), 1u) << "the cart stays";
            continue;
        }
        ASSERT_TRUE(submit(c.action));
        ASSERT_EQ(storedOrders().size(), before + 1);
        // Found by the uuid the controller reports, because orders of earlier rounds are in the
        // table too.
        const OrderRow row = *runTask(orders()->getByUuid(*controller()->offlineOrderUuid()));
        const Json snapshot = *offlineCheckoutSnapshot(row);
        // The missing session is stored as null and does not keep the order from being confirmed.
        EXPECT_EQ(snapshot["session_id"], Json());
        EXPECT_EQ(snapshot["submit_action"], c.action);
        EXPECT_EQ(row.status, QStringLiteral("confirmed"));
    }

    // An empty cart stores nothing and says nothing, even where a sale would
    // be refused.
    runTask(controller()->clearCart());
    const std::size_t before = storedOrders().size();
    // The register is still the one of the last case, which refuses sales. Getting nothing back
    // and no exception shows that the empty cart is noticed before the register is checked.
    EXPECT_EQ(submit("pay_and_fire"), std::nullopt);
    EXPECT_EQ(storedOrders().size(), before);
}

TEST_F(OfflineSellingTest, APressWhileTheSaleIsWrittenIsNoSecondSaleAndLinesRungUpMeanwhileStay)
{
    seedCaches();
    buildOffline();
    add(1, 2);
    // The outer optional says whether the submit has ended, the inner one whether it made a sale.
    std::optional<std::optional<SubmitResult>> first;
    // Captures nothing and takes what it needs as parameters, because a coroutine copies its
    // parameters into its frame but not a lambda's captures. The shared pointer keeps the
    // controller alive while the sale is written.
    auto run = [](std::shared_ptr<OfflineController> controller,
                  std::optional<std::optional<SubmitResult>>* outcome) -> QCoro::Task<> {
        auto submitting =
            controller->submit(QStringLiteral("send_to_kitchen"), QStringLiteral("takeaway"), QString());
        *outcome = co_await std::move(submitting);
    };
    // Started without waiting, so the test can act while the sale is still under way.
    runDetached(run(controller(), &first), QStringLiteral("test"));
    ASSERT_FALSE(first) << "the sale is being written";
    add(9);
    // Nothing comes back although the cart has lines, because the first submit has not ended yet.
    EXPECT_EQ(submit("send_to_kitchen"), std::nullopt) << "the second press";
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
    // Ending is not enough; the first press must also have made a sale.
    ASSERT_TRUE(*first);
    ASSERT_EQ(storedOrders().size(), 1u);
    // The tea alone, as one item: the sale holds the lines of the moment it was submitted.
    EXPECT_EQ(runTask(orders()->itemsOf(storedOrders().front().uuid)).size(), 1u);
    ASSERT_EQ(state().items().size(), 1u) << "the line rung up meanwhile is the next sale's";
    EXPECT_EQ(state().items()[0]["item"]["id"], 9);
    // Once the first sale has ended a press counts again, and the line left over becomes a second
    // order.
    ASSERT_TRUE(submit("send_to_kitchen"));
    EXPECT_EQ(storedOrders().size(), 2u);
}

TEST_F(OfflineSellingTest, AFailingDatabaseFailsTheSaleAndKeepsTheLines)
{
    seedCaches();
    buildOffline();
    add(1, 2);
    add(9);
    // Without the table the tender cannot be written. The sale below has to be a paid one, since a
    // kitchen order writes no payment.
    runTask(database->sql().run([](sql::SqlSession& s) { s.execute(QStringLiteral("DROP TABLE \"payments\"")); }));
    EXPECT_ANY_THROW((void)submit("pay_and_fire"));
    // Order and tender are stored together or not at all, so the failed payment must leave no
    // order row behind.
    EXPECT_TRUE(storedOrders().empty()) << "the order went with its tender";
    EXPECT_EQ(state().items().size(), 2u) << "the sale can be tried again";
    // The engine is checked besides the shown cart, because a line lost in one of them would make
    // the next try differ from what is on the screen.
    EXPECT_EQ(controller()->offlineEngine_->lines().size(), 2u);
}

TEST_F(OfflineSellingTest, ALanguageChangeWritesTheCartAgainInTheNewLanguage)
{
    seedCaches();
    buildOffline();
    add(1, 2);
    const QString lineBefore = lineId(0);
    EXPECT_EQ(state().items()[0]["item"]["name"], "Tea");
    EXPECT_EQ(state().fmt("total"), QStringLiteral("BHD 5.675"));
    container->notifier(localeProvider)->setLanguage(QStringLiteral("ar"));
    // The cart is written again some time after the language changes, so the test waits for the
    // new name and checks the rest afterwards.
    ASSERT_TRUE(waitUntil([&] { return state().items()[0]["item"]["name"] == "شاي"; }));
    EXPECT_EQ(state().fmt("total"), QString::fromUtf8("5.675 د.ب"));
    // Ids must survive the change, since later operations address the lines by them.
    EXPECT_EQ(lineId(0), lineBefore) << "the same lines, not a rebuild";
    EXPECT_FALSE(container->read(posControllerProvider).isLoading());
}

TEST_F(OfflineSellingTest, TheSaleIsPushedOnceWhenTheLinkReturns)
{
    seedCaches();
    // The link is down: the register goes offline on its own and the push
    // the sale asks for fails.
    // (A read that finds the connection closed may be sent again: every one is.)
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"), CloudReply::dropped(), -1);
    // Scripted without the -1 used above, so that the push of a later pass gets through.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/register-offline"), CloudReply::dropped());
    // Manual offline is left off, unlike in buildOffline, because the sale has to ask for a sync
    // pass here.
    container->notifier(selectedBranchProvider)->select(1);
    settle();
    ASSERT_TRUE(state().offline);
    add(1);
    ASSERT_TRUE(submit("pay_and_fire"));
    const QString uuid = storedOrders().front().uuid;
    ASSERT_TRUE(waitUntil([&] { return container->read(syncControllerProvider).phase == SyncPhase::offline; }))
        << "the sale asked for a pass, which found no link";
    // A failed push leaves the order waiting, which is what lets the next pass find it.
    EXPECT_EQ(statusOf("orders", uuid), QStringLiteral("pending_push"));

    EXPECT_EQ(syncNow().phase, SyncPhase::idle) << "the link is back";
    EXPECT_EQ(statusOf("orders", uuid), QStringLiteral("synced"));
    // One more pass with nothing left to push, to show that a synced order is not sent again.
    EXPECT_EQ(syncNow().phase, SyncPhase::idle);
    // Counted by uuid in what the cloud holds, so a second copy of the same order would show as 2.
    qsizetype pushed = 0;
    for (const auto& order : sync_state::orders(cloud.state()))
        pushed += order.value("uuid", std::string()) == uuid.toStdString();
    EXPECT_EQ(pushed, 1);
    // The last request is taken, because the dropped attempt went to the same address.
    const Json sent = Json::parse(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline"))
                                      .back()
                                      .body.toStdString());
    EXPECT_FALSE(sent.contains("receipt")) << "the receipt part stays on the till";
    EXPECT_EQ(sent["register_id"], 3);
}

TEST_F(OfflineSellingTest, ASaleStoredWhileAPassRunsIsPushedByTheNextPass)
{
    seedCaches();
    // (A read that finds the connection closed may be sent again: every one is.)
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"), CloudReply::dropped(), -1);
    container->notifier(selectedBranchProvider)->select(1);
    settle();
    ASSERT_TRUE(state().offline);

    // A pass that has pushed the orders it found and now waits on the pull
    // (which fails in the end, so that only the next pass refreshes the
    // caches and the test can wait for that refresh to end).
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"), CloudReply::json(500, {}).after(5s));
    // Detached, because the pass cannot end before the clock is moved on below.
    runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test"));
    // Once the products request is seen, the pass is beyond its push of orders, so a sale stored
    // from here on is too late for it.
    ASSERT_TRUE(waitUntil([&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).isEmpty(); }));
    add(1);
    ASSERT_TRUE(submit("send_to_kitchen"));
    const QString uuid = storedOrders().front().uuid;
    // The running pass has not picked the sale up, so the push found at the end belongs to a later
    // one.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline")).isEmpty());

    // Gone from here on, so a tables file found later must have been written after this point.
    QFile::remove(folder.filePath(QLatin1String(PosCacheStore::tablesFile)));
    // Releases the delayed reply, which lets the running pass fail and the next one begin.
    clock.advance(5s);
    ASSERT_TRUE(waitUntil([&] { return statusOf("orders", uuid) == QStringLiteral("synced"); }))
        << "the pass after the running one pushes it";
    ASSERT_TRUE(waitUntil([&] { return container->read(syncControllerProvider).phase == SyncPhase::idle; }));
    waitForCacheRefresh();
    // One request in all: the sale was neither missed nor pushed by both passes.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline")).size(), 1);
}

}  // namespace
