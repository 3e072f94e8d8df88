// Selling without the cloud: the register state from the caches, every cart
// change on the offline engine, and the sale stored on the till for the sync
// engine to push.
#include <algorithm>
#include <cmath>

#include "async/detached_task.h"
#include "data/branch_store.h"
#include "data/pos/local_customer_id.h"
#include "data/pos/money_map.h"
#include "data/pos/offline_checkout.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/auth_token.h"
#include "data/sync/manual_offline.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"

namespace tillora {

namespace {

// Without a restaurant code this is JSON null, so cachesUsable can compare the result directly
// with the "_cached_tenant" stamp of either cache.
Json codeValue(const std::optional<QString>& restaurantCode)
{
    return restaurantCode ? Json(toUtf8(*restaurantCode)) : Json();
}

// Two values that do not read as numbers are not the same: the left one must hold a number first,
// otherwise two empty readings would compare equal and a menu without its stamp would pass.
bool sameWholeNumber(const Json* a, const Json* b)
{
    const auto left = cloudWholeNumber(a);
    return left && left == cloudWholeNumber(b);
}

// The caches are one restaurant's, one branch's and one menu's, and the
// configuration can price a cart.
bool cachesUsable(const Json& configuration, const std::optional<Json>& menu,
                  const std::optional<QString>& restaurantCode, std::optional<qint64> branch)
{
    // An empty list passes, since a restaurant may charge no tax; a missing one means the
    // configuration cannot price a cart.
    const Json* taxes = presentValue(configuration, "taxes");
    if (!taxes || !taxes->is_array())
        return false;
    const Json tenant = codeValue(restaurantCode);
    if (jsonMember(configuration, "_cached_tenant") != tenant)
        return false;
    // With no branch selected, the cached configuration is taken whatever branch it names.
    if (branch && cloudWholeNumber(presentValue(configuration, "branch_id")) != branch)
        return false;
    if (!menu || jsonMember(*menu, "_cached_tenant") != tenant)
        return false;
    return sameWholeNumber(presentValue(*menu, "_cached_menu"), presentValue(configuration, "menu_id"));
}

// A missing amount counts as 0, so callers can add up optional parts of a cart without checking
// each.
double amountOf(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    return value ? MoneyMap(*value).amount() : 0.0;
}

// The total as it is settled: fixed to `digits` decimals and read back.
double settled(double amount, qint64 digits)
{
    // The clamp keeps an odd precision from asking for a negative or very long run of decimals.
    // With 2 digits, 12.3456 becomes the text "12.35" and then the number 12.35.
    return QString::number(amount, 'f', int(std::clamp<qint64>(digits, 0, 12))).toDouble();
}

// The object check lets an unset zone or discount, which is null, go straight to null in the
// snapshot.
Json idOrNull(const Json& object)
{
    const Json* id = object.is_object() ? presentValue(object, "id") : nullptr;
    return id ? *id : Json();
}

}  // namespace

// Reads both caches, decides whether they belong together, makes the engine and only then replaces
// the controller's own members. No wait lies between dropping the online cart and installing the
// offline engine, so other code cannot run while half of the change is made.
QCoro::Task<PosState> PosController::buildOffline(state::Ref ref)
{
    // Keeps the controller alive while this coroutine is suspended.
    auto self = shared_from_this();
    const std::optional<QString> restaurantCode = ref.read(tenantSlugProvider);
    const std::optional<qint64> branch = ref.read(selectedBranchProvider);
    auto readingConfig = PosCacheStore().loadConfig();
    std::optional<Json> cachedConfig = co_await std::move(readingConfig);
    stillCurrent(ref);
    auto readingMenu = PosCacheStore().loadMenu();
    std::optional<Json> menu = co_await std::move(readingMenu);
    stillCurrent(ref);
    const OfflineRegisterSettings settings = RegisterCacheStore().load();

    // A missing configuration becomes an empty object, which has no tax list and so fails
    // cachesUsable.
    Json configuration = cachedConfig.value_or(Json::object());
    PosState state;
    state.offline = true;
    if (cachesUsable(configuration, menu, restaurantCode, branch)) {
        // The caches can fit while the register settings belong to other books. The cart can then
        // be filled, but the ids are not taken over, and submitOffline refuses a sale whose
        // register id is null.
        if (settings.countsFor(restaurantCode, configuration)) {
            state.registerId = settings.registerId ? Json(*settings.registerId) : Json();
            state.sessionId = settings.sessionId ? Json(*settings.sessionId) : Json();
        }
    } else {
        // Both are dropped together, so the engine is not given a menu of one restaurant with the
        // taxes of another.
        configuration = Json::object();
        menu = Json::object();
    }
    auto making = self->makeEngine(configuration, std::move(menu));
    std::shared_ptr<OfflineCartEngine> engine = co_await std::move(making);
    stillCurrent(ref);

    // Nothing of the online cart runs on: its timer, unsent lines and drain go.
    self->resetOverlay();
    self->overlayEngine_.reset();
    self->serverCart_.reset();
    self->offlineEngine_ = engine;
    state.config = PosState::share(std::move(configuration));
    // The cart shown comes from the engine just installed, so the two agree from the start;
    // without an engine it is an empty object.
    state.cart = PosState::share(engine ? engine->build() : Json::object());
    co_return state;
}

// Cart changes run through here: the engine is changed first, then the whole cart is built again
// from it and published with any earlier error cleared. Without a state or an engine the change is
// not run at all. An empty change is a valid call and simply publishes the engine's present cart.
void PosController::applyOffline(const OfflineChange& change)
{
    const PosState* state = current();
    if (!state || !offlineEngine_)
        return;
    change(*offlineEngine_);
    setPosState(state->copyWith({.cart = offlineEngine_->build(), .clearError = true}));
}

void PosController::relabelOfflineCart(const QString& languageCode)
{
    applyOffline([&languageCode](OfflineCartEngine& engine) { engine.setLanguageCode(languageCode); });
}

// Gives a copy of the first entry of the configuration list `key` whose id is `id`, or null. An
// entry whose id does not read as a number cannot match.
Json PosController::configEntry(const char* key, qint64 id) const
{
    const PosState* state = current();
    const Json* list = state ? presentValue(*state->config, key) : nullptr;
    if (!list || !list->is_array())
        return Json();
    for (const Json& entry : *list) {
        if (entry.is_object() && cloudWholeNumber(presentValue(entry, "id")) == id)
            return entry;
    }
    return Json();
}

// Picks the zone in a fixed order: the customer's own zone if this branch serves it, else the sole
// zone of the branch, else none. It changes the engine without publishing, so it is meant to run
// inside a change that applyOffline builds afterwards.
void PosController::applyDeliveryDefault(OfflineCartEngine& engine) const
{
    // Cleared before any early return, so a zone from an earlier customer or order type does not
    // stay on the order.
    engine.setDeliveryZone(Json());
    const PosState* state = current();
    if (!state || engine.orderType() != u"delivery")
        return;
    const Json& configuration = *state->config;
    const Json* branchId = presentValue(configuration, "branch_id");
    std::vector<Json> zones;
    if (const Json* listed = presentValue(configuration, "delivery_zones"); listed && listed->is_array()) {
        for (const Json& zone : *listed) {
            if (!zone.is_object())
                continue;
            const Json* zoneBranch = presentValue(zone, "branch_id");
            // A zone without a branch serves every branch. One with a branch needs the
            // configuration's branch to be known and equal, compared as text.
            if (!zoneBranch || (branchId && plainText(*zoneBranch) == plainText(*branchId)))
                zones.push_back(zone);
        }
    }
    const Json& customer = engine.customer();
    if (const Json* wanted = customer.is_object() ? presentValue(customer, "delivery_zone_id") : nullptr) {
        for (const Json& zone : zones) {
            if (const Json* id = presentValue(zone, "id"); id && plainText(*id) == plainText(*wanted)) {
                engine.setDeliveryZone(zone);
                return;
            }
        }
        // The customer's zone is not served here. No other is put in its place, even when the
        // branch has just one.
        return;
    }
    // With two or more zones there is no default.
    if (zones.size() == 1)
        engine.setDeliveryZone(zones.front());
}

// Stores the customer on the till first, then shows it and puts it on the cart, and last asks for
// a sync. The arguments are taken by value because the coroutine can outlive the caller's strings.
QCoro::Task<Json> PosController::createCustomerOffline(QString name, QString phone, QString phoneCountryIsoCode,
                                                       QString address)
{
    auto self = shared_from_this();
    auto customers = ref().read(customerRepositoryProvider);
    auto storing = customers->create(name, phone, phoneCountryIsoCode, address);
    const CustomerRow row = co_await std::move(storing);
    // Negative: known only on this till until the cloud has it.
    Json entry{{"id", localCustomerId(row.uuid)},
               {"uuid", toUtf8(row.uuid)},
               {"name", toUtf8(row.name)},
               {"phone", toUtf8(row.phone.value_or(QString()))},
               {"address", toUtf8(row.address.value_or(QString()))}};
    // The state is looked up after the wait. When there is none, the customer is still stored and
    // returned; just the list and the cart are left alone.
    if (self->current()) {
        self->putCustomerFirst(entry);
        self->applyOffline([&entry](OfflineCartEngine& engine) { engine.setCustomer(entry); });
    }
    // As for a sale: working offline, the cloud is not asked.
    if (self->mounted() && !self->ref().read(manualOfflineProvider))
        runDetached(self->ref().notifier(syncControllerProvider)->syncNow(), QStringLiteral("pos-offline-customer"));
    co_return entry;
}

// Turns the engine's cart into a stored sale and returns the reference to show for it. Nothing is
// returned when there is nothing to sell or a sale is already being written. Everything the sale
// needs is copied out before the write, and the engine is emptied only after the write succeeded.
QCoro::Task<std::optional<QString>> PosController::submitOffline(QString action, QString orderType, QString notes,
                                                                 std::optional<qint64> tableId)
{
    auto self = shared_from_this();
    const PosState* state = current();
    const std::shared_ptr<OfflineCartEngine> engine = offlineEngine_;
    // The storing flag stops a second press from writing the same cart again while the first write
    // is waiting.
    if (!state || !engine || engine->isEmpty() || offlineSaleStoring_)
        co_return std::nullopt;
    const bool payNow = action == u"pay_and_fire";
    // Taking payment needs an open session as well as a register; any other action needs the
    // register alone. This throws before the cart is touched.
    if (state->registerId.is_null() || (payNow && state->sessionId.is_null()))
        throw offlineSessionError();

    // The cart shown is the engine's, built at its last change; it is built
    // again only for another order type.
    if (engine->orderType() != orderType)
        applyOffline([&orderType](OfflineCartEngine& changed) { changed.setOrderType(orderType); });
    // applyOffline may have published a new state, so the earlier pointer must not be used for the
    // cart below.
    state = current();
    // Holding the shared pointer keeps this cart alive for the references taken from it, even if a
    // newer one is published.
    const std::shared_ptr<const Json> shown = state->cart;
    const Json& cart = *shown;
    const Json& configuration = *state->config;

    // The settlement precision wins over the display precision: 1234.56 settled to 0 decimals is
    // sold as 1235. The same number goes into the sale's total and its cash tender, so the two
    // cannot differ by rounding.
    const double total = settled(amountOf(cart, "total"), engine->settlementPrecision().value_or(engine->precision()));
    double taxTotal = 0;
    if (const Json* taxes = presentValue(cart, "taxes"); taxes && taxes->is_array()) {
        for (const Json& tax : *taxes)
            taxTotal += tax.is_object() ? amountOf(tax, "amount") : 0.0;
    }
    const Json* discount = presentValue(cart, "discount");
    const double discountValue = discount && discount->is_object() ? amountOf(*discount, "value") : 0.0;
    const QString currency = engine->currency().trimmed().toUpper();

    const Json& customer = engine->customer();
    std::optional<QString> customerUuid;
    std::optional<QString> customerName;
    std::optional<qint64> customerId;
    if (customer.is_object()) {
        // A blank uuid counts as none, which leaves the numeric id below free to be used.
        if (const Json* uuid = presentValue(customer, "uuid"); uuid && !plainText(*uuid).isEmpty())
            customerUuid = plainText(*uuid);
        if (const Json* name = presentValue(customer, "name"); name && !plainText(*name).trimmed().isEmpty())
            customerName = plainText(*name).trimmed();
        // A customer made on this till has a placeholder id, never sent.
        if (const auto id = cloudNumberTruncated(presentValue(customer, "id")); !customerUuid && id && *id >= 1)
            customerId = id;
    }
    const QString cashier = ref().notifier(authTokenProvider)->cashierName().value_or(QString()).trimmed();

    std::vector<NewSaleLine> lines;
    Json snapshotItems = Json::array();
    const Json& cartLines = jsonMember(cart, "items");
    // Engine lines and cart items are matched by position, so the built cart must list its items
    // in the engine's order.
    for (std::size_t i = 0; i < engine->lines().size(); ++i) {
        const OfflineLine& line = engine->lines()[i];
        // A line without a cart item reads as an empty object: its price and tax are then 0 and
        // its name is the engine's own.
        const Json& built = cartLines.is_array() && i < cartLines.size() ? cartLines[i] : Json::object();
        const Json& item = jsonMember(built, "item");
        const Json* shownName = presentValue(item, "name");
        lines.push_back(NewSaleLine{.productUuid = line.productUuid.value_or(line.id),
                                    .name = shownName ? std::optional<QString>(plainText(*shownName)) : line.name,
                                    .quantity = double(line.qty),
                                    .unitPrice = amountOf(built, "unitPrice"),
                                    .tax = amountOf(built, "taxTotal")});
        // The snapshot records what was chosen, not what it cost; the one price in it is an
        // override. Empty options are left out, while a missing note or override is written as
        // null.
        Json chosen{{"product_id", line.productId}, {"qty", line.qty}};
        if (line.options.is_object() && !line.options.empty())
            chosen["options"] = line.options;
        chosen["note"] = line.note ? Json(toUtf8(*line.note)) : Json();
        chosen["is_takeaway"] = line.isTakeaway;
        chosen["price_override"] = line.priceOverride ? Json(*line.priceOverride) : Json();
        snapshotItems.push_back(std::move(chosen));
    }

    Json receipt = Json::object();
    if (!cashier.isEmpty())
        receipt["cashier_name"] = toUtf8(cashier);
    receipt["precision"] = engine->precision();
    receipt["money_examples"] = engine->moneyExamples();
    receipt["subtotal"] = amountOf(cart, "subTotal");
    receipt["taxes"] = jsonMember(cart, "taxes");
    receipt["charges"] = jsonMember(cart, "charges");

    // The zone and discount go in by id alone, and must be read here because the engine forgets
    // both after the sale.
    Json snapshot{{"register_id", state->registerId},
                  {"session_id", state->sessionId},
                  {"submit_action", toUtf8(action)},
                  {"table_id", tableId ? Json(*tableId) : Json()},
                  {"waiter_id", nullptr},
                  {"guest_count", nullptr},
                  {"notes", toUtf8(notes)},
                  {"delivery_zone_id", idOrNull(engine->deliveryZone())},
                  {"discount_id", idOrNull(engine->discount())},
                  {"items", std::move(snapshotItems)},
                  {"receipt", std::move(receipt)}};

    std::vector<NewSaleTender> tenders;
    // Offline the till only takes cash: it counts into the drawer.
    if (payNow)
        tenders.push_back(NewSaleTender{.method = QStringLiteral("cash"), .amount = total, .currency = currency});

    // An unpaid order is stored as "confirmed" with no tender. A branch id that does not read
    // becomes 0.
    NewSale sale{.type = orderType,
                 .status = payNow ? QStringLiteral("completed") : QStringLiteral("confirmed"),
                 .currency = currency,
                 .branchId = cloudNumberTruncated(presentValue(configuration, "branch_id")).value_or(0),
                 .customerId = customerId,
                 .customerUuid = customerUuid,
                 .customerName = customerName,
                 .discount = discountValue,
                 .taxTotal = taxTotal,
                 .total = total,
                 .lines = std::move(lines),
                 .tenders = std::move(tenders),
                 .checkout = std::move(snapshot)};
    // The ids are noted before the wait, because the engine's lines can change during the write.
    std::vector<QString> sold;
    for (const OfflineLine& line : engine->lines())
        sold.push_back(line.id);
    auto orders = ref().read(orderRepositoryProvider);
    auto storing = orders->createSale(std::move(sale));
    // Lowered again on both ways out of the wait; left raised, it would make every later submit
    // return nothing.
    offlineSaleStoring_ = true;
    std::optional<OrderRow> stored;
    try {
        stored = co_await std::move(storing);
    } catch (...) {
        // The lines stay in the engine: the sale can be tried again.
        self->offlineSaleStoring_ = false;
        throw;
    }
    self->offlineSaleStoring_ = false;
    const OrderRow& row = *stored;

    self->offlineOrderUuid_ = row.uuid;
    const std::optional<Json> snapshotStored = offlineCheckoutSnapshot(row);
    // The snapshot built above holds no such number, so it is looked for in the stored row. When
    // absent, the number of the previous sale is cleared.
    const Json* reserved = snapshotStored ? presentValue(*snapshotStored, "reserved_order_number") : nullptr;
    self->orderNumber_ = reserved ? std::optional<QString>(plainText(*reserved)) : std::nullopt;
    // What was sold goes; a line rung up while the sale was written stays.
    for (const QString& id : sold)
        engine->remove(id);
    // These belong to the order just sold and are cleared even when a newly rung line stays.
    engine->setDiscount(Json());
    engine->setDeliveryZone(Json());
    engine->setCustomer(Json());
    // The controller may have been given another engine during the write. The old one is emptied
    // all the same, but only the engine in use is published.
    if (engine == self->offlineEngine_)
        self->applyOffline([](OfflineCartEngine&) {});
    // The sale is already stored, so its reference is returned without waiting for the sync.
    if (self->mounted() && !self->ref().read(manualOfflineProvider))
        runDetached(self->ref().notifier(syncControllerProvider)->syncNow(), QStringLiteral("pos-offline-sale"));
    // Without a reference number, a uuid starting "3f2a9c1e" gives "OFFLINE-3F2A9C1E".
    co_return row.referenceNo ? *row.referenceNo : QStringLiteral("OFFLINE-") + row.uuid.left(8).toUpper();
}

}  // namespace tillora
