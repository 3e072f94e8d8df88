// The register's cart becoming an order: the submit under its idempotency
// key, edits of an existing order (an addition round or an update), and the
// carts parked meanwhile.
#include <set>

#include <QUuid>

#include "async/clock.h"
#include "data/expected_failure.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

// Gives a random UUID as text without braces. It serves both as a new cart token and as a
// submission key.
QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The first of the keys that is present, as text.
std::optional<QString> firstText(const Json& reply, std::initializer_list<const char*> keys)
{
    // The order of the keys sets their priority. For {"order_id", "id", "reference_no"}, a reply
    // with id 5 and reference_no "A-1" gives "5".
    for (const char* key : keys) {
        if (const Json* value = presentValue(reply, key))
            return plainText(*value);
    }
    return std::nullopt;
}

// A null pointer is accepted and gives false, so the result of presentValue can be passed in
// unchecked. Both the payment methods and the order must be there, otherwise submit asks for the
// meta separately.
bool isUsablePaymentMeta(const Json* meta)
{
    return meta && meta->is_object() && jsonMember(*meta, "payment_methods").is_array() &&
           jsonMember(*meta, "order").is_object();
}

// The parameters are taken by value so that they live in this coroutine's frame while the request
// is out. Only an ApiException is put into the result, and other exceptions reach whoever awaits.
QCoro::Task<PaymentMetaResult> fetchPaymentMeta(PosApi api, QString reference)
{
    PaymentMetaResult result;
    try {
        auto asking = api.paymentMeta(reference);
        result.meta = co_await std::move(asking);
    } catch (const ApiException& failure) {
        // Kept for the pay dialog; the order itself was made.
        result.failure = failure;
    }
    co_return result;
}

// A state of the same register and session showing another cart: no error,
// nothing updating, online, no edit.
PosState sameRegisterWith(const PosState& before, Json cart)
{
    // Fields not copied here fall back to PosState's defaults. A new field that must survive a
    // change of cart has to be added to this list.
    PosState next;
    next.config = before.config;
    next.registerId = before.registerId;
    next.sessionId = before.sessionId;
    next.sessionKnown = before.sessionKnown;
    next.cart = PosState::share(std::move(cart));
    return next;
}

}  // namespace

// Works out what an edit added since it began. nullopt means the change cannot go as an addition
// round, and submit then sends a full update. With a baseline of A at 2, a cart of A at 3 and B at
// 1 gives two items of quantity 1 each, while A at 1 gives nullopt.
std::optional<Json> PosController::roundItemsFromEditDiff(const std::map<QString, double>& baseline, const Json& cart)
{
    Json items = Json::array();
    std::set<QString> seen;
    const Json& lines = jsonMember(cart, "items");
    if (lines.is_array()) {
        for (const Json& line : lines) {
            const QString id = plainText(jsonMember(line, "id"));
            seen.insert(id);
            // A missing or unreadable quantity counts as 0, which for a line with a positive
            // baseline is a reduction and ends in nullopt.
            const qint64 qty = cloudNumberTruncated(presentValue(line, "qty")).value_or(0);
            const auto known = baseline.find(id);
            // A line the baseline does not know is new and starts from 0, so its whole quantity
            // counts as added.
            const qint64 base = known != baseline.end() ? qint64(known->second) : 0;
            // This stands before the quantity checks, so a line with actions rules out a round
            // even when its quantity has not changed.
            if (const Json& actions = jsonMember(line, "actions"); actions.is_array() && !actions.empty())
                return std::nullopt;
            if (qty < base)
                return std::nullopt;
            if (qty == base)
                continue;
            const auto productId = cloudNumberTruncated(presentValue(jsonMember(line, "item"), "id"));
            if (!productId)
                return std::nullopt;
            Json options = Json::object();
            if (const Json& chosen = jsonMember(line, "options"); chosen.is_object()) {
                for (const auto& [key, option] : chosen.items()) {
                    if (!option.is_object())
                        continue;
                    const auto optionId = cloudNumberTruncated(presentValue(option, "id"));
                    // One unreadable option or value id gives up the whole round. Leaving it out
                    // would send the kitchen a different item from the one in the cart.
                    if (!optionId)
                        return std::nullopt;
                    Json valueIds = Json::array();
                    if (const Json& values = jsonMember(option, "values"); values.is_array()) {
                        for (const Json& value : values) {
                            const auto valueId =
                                value.is_object() ? cloudNumberTruncated(presentValue(value, "id")) : std::nullopt;
                            if (!valueId)
                                return std::nullopt;
                            valueIds.push_back(*valueId);
                        }
                    }
                    // Options are keyed by their id as text. Option 4 with values 9 and 11 becomes
                    // "4": [9, 11].
                    options[std::to_string(*optionId)] = std::move(valueIds);
                }
            }
            // Only the difference is sent: a line that went from 2 to 5 goes out with quantity 3.
            Json item{{"product_id", *productId}, {"qty", qty - base}};
            if (!options.empty())
                item["options"] = std::move(options);
            if (const Json& note = jsonMember(line, "note"); note.is_string() && !note.get<std::string>().empty())
                item["note"] = note;
            if (jsonMember(line, "is_takeaway") == true)
                item["is_takeaway"] = true;
            items.push_back(std::move(item));
        }
    }
    // A baseline line that is gone from the cart was removed, and a round can only add.
    for (const auto& [id, qty] : baseline) {
        if (!seen.contains(id))
            return std::nullopt;
    }
    // With no quantity added there is no round to send, so an edit that changes something else
    // goes as an update.
    if (items.empty())
        return std::nullopt;
    return items;
}

// Offline, the order is stored by submitOffline. Online, it goes out as a new order, an addition
// round or an update. onCreated is called only online, when payment meta was asked for and the
// reply names an order.
QCoro::Task<std::optional<SubmitResult>> PosController::submit(QString action, QString orderType, QString notes,
                                                              OnCreated onCreated, bool includePaymentMeta,
                                                              std::optional<qint64> tableId)
{
    auto self = shared_from_this();
    // Cleared before anything else, so a submission that fails does not leave the previous order's
    // number behind.
    orderNumber_.reset();
    if (isOffline()) {
        auto storing = submitOffline(action, orderType, notes, tableId);
        const std::optional<QString> reference = co_await std::move(storing);
        if (!reference)
            co_return std::nullopt;
        co_return SubmitResult{.reference = *reference};
    }

    auto settling = settleForSale();
    const std::optional<PosState> state = co_await std::move(settling);
    if (!state)
        co_return std::nullopt;
    // This refers into the state held by the coroutine frame, so it stays valid across the awaits
    // even if the controller publishes a new state.
    const Json& configuration = *state->config;
    const std::optional<qint64> branch = cloudWholeNumber(presentValue(configuration, "branch_id"));
    const std::optional<qint64> menu = cloudWholeNumber(presentValue(configuration, "menu_id"));
    if (!branch || !menu)
        throw ApiException(ApiErrorKind::http,
                           QStringLiteral("The register's configuration names no branch or menu; reload the register."));
    // The configuration's ids stand in where the state has none. If both are null, the body
    // carries an empty string and not null.
    const Json registerId = !state->registerId.is_null() ? state->registerId : jsonMember(configuration, "register_id");
    const Json sessionId = !state->sessionId.is_null() ? state->sessionId : jsonMember(configuration, "session_id");
    // A null session stops the sale only when sessionKnown is set, meaning the absence is a known
    // fact. Otherwise the submission goes on with whatever the configuration holds.
    if (state->sessionId.is_null() && state->sessionKnown)
        throw self->noSessionError();

    // The key is made once and reused until a reply arrives. If the request throws, the reset
    // further down is not reached, so the next attempt repeats the same uuid and is not taken for
    // a second order.
    if (!self->submitUuid_)
        self->submitUuid_ = newKey();
    Json body{{"uuid", toUtf8(*self->submitUuid_)},
              {"submit_action", toUtf8(action)},
              {"type", toUtf8(orderType)},
              {"branch_id", *branch},
              {"menu_id", *menu},
              {"register_id", registerId.is_null() ? Json("") : registerId},
              {"session_id", sessionId.is_null() ? Json("") : sessionId}};
    if (includePaymentMeta)
        body["include_payment_meta"] = true;
    if (tableId)
        body["table_id"] = *tableId;
    if (!notes.isEmpty())
        body["notes"] = toUtf8(notes);

    const PosApi cloud = self->api();
    Json reply;
    // Without an edit order this is a new order. An edit that only adds goes as a round with its
    // own short body, and any other edit sends the full body as an update.
    if (state->editOrderId.is_null()) {
        auto sending = cloud.submitOrder(self->cartToken_, std::move(body));
        reply = co_await std::move(sending);
    } else if (auto items = roundItemsFromEditDiff(state->baselineQuantities.value_or(std::map<QString, double>()),
                                                   *state->cart)) {
        Json round{{"round_uuid", toUtf8(*self->submitUuid_)}, {"items", std::move(*items)}};
        auto sending = cloud.addOrderRound(apiIdOf(state->editOrderId), std::move(round));
        reply = co_await std::move(sending);
    } else {
        auto sending = cloud.updateOrder(self->cartToken_, apiIdOf(state->editOrderId), std::move(body));
        reply = co_await std::move(sending);
    }

    // The key is spent only now that the cloud has replied. The next submission makes a new one.
    self->submitUuid_.reset();
    self->orderNumber_ = firstText(reply, {"order_number"});
    const std::optional<QString> reference = firstText(reply, {"order_id", "id", "reference_no"});
    std::optional<PaymentMetaResult> paymentMeta;
    if (includePaymentMeta && reference) {
        if (const Json* given = presentValue(reply, "payment_meta"); isUsablePaymentMeta(given)) {
            paymentMeta = PaymentMetaResult{.meta = *given};
            if (onCreated)
                onCreated(*reference);
        } else {
            // Asked for now, so the pay dialog can open while it comes.
            auto asking = fetchPaymentMeta(cloud, *reference);
            if (onCreated)
                onCreated(*reference);
            paymentMeta = co_await std::move(asking);
        }
    }
    // The order exists by now, so the lists and the cart are loaded afresh, unless the register
    // was closed during the awaits.
    if (self->mounted()) {
        self->reloadOrderLists();
        self->rebuild();
    }
    // A reply without any reference gives nullopt although the request was sent and its key is
    // spent. nullopt therefore does not prove that nothing reached the cloud.
    if (!reference)
        co_return std::nullopt;
    co_return SubmitResult{.paymentMeta = std::move(paymentMeta), .reference = *reference};
}

// Loads an order into the register's cart and publishes a state in edit mode. The quantities at
// this moment become the baseline that submit compares with later. The reply is returned even when
// the register closed meanwhile and nothing was published.
QCoro::Task<Json> PosController::beginEdit(Json orderId)
{
    auto self = shared_from_this();
    if (!current())
        co_return Json::object();
    // Pending changes of the current cart are sent first, because the order is then loaded under
    // the same cart token.
    auto flushing = flushFully();
    co_await std::move(flushing);
    const PosApi cloud = self->api();
    auto reading = cloud.editOrder(self->cartToken_, apiIdOf(orderId));
    Json reply = co_await std::move(reading);
    // A build still out (a submission starts one) ends edit mode when it
    // lands, and its cart is this order's: the order would then go as a new
    // one. The edit waits for it and goes on top.
    if (!self->mounted())
        co_return reply;
    auto node = self->ref().container().nodeFor(posControllerProvider);
    // The test is repeated after each wait, since another build may have started by then. A
    // disposed node ends the loop.
    while (node->peek() && node->peek()->isLoading() && !node->isDisposed())
        co_await node->settled();
    const PosState* before = self->current();
    if (!before)
        co_return reply;

    const Json& loaded = jsonMember(reply, "cart");
    Json cart = loaded.is_object() ? loaded : Json::object();
    const Json* reference = presentValue(jsonMember(reply, "order"), "reference_no");
    std::map<QString, double> baseline;
    if (const Json& lines = jsonMember(cart, "items"); lines.is_array()) {
        for (const Json& line : lines) {
            const Json& qty = jsonMember(line, "qty");
            // A quantity that is not a number is kept as 0, so the line's whole quantity would
            // later count as added.
            baseline[plainText(jsonMember(line, "id"))] = qty.is_number() ? qty.get<double>() : 0.0;
        }
    }
    self->resetOverlay();
    // A copy is kept here because cart itself is moved into the new state below.
    self->serverCart_ = cart;
    // A key of the register's own cart is not the edit's.
    self->submitUuid_.reset();

    PosState editing = sameRegisterWith(*before, std::move(cart));
    editing.editOrderId = std::move(orderId);
    editing.editReferenceNo = reference ? std::optional<QString>(plainText(*reference)) : std::nullopt;
    editing.baselineQuantities = std::move(baseline);
    self->setPosState(std::move(editing));
    co_return reply;
}

// The edit's key is dropped so that the next order cannot go out under it. The rebuild then
// replaces the edit state.
void PosController::cancelEdit()
{
    submitUuid_.reset();
    rebuild();
}

// Parks the current cart and starts an empty one. false means nothing was parked and the cart is
// still the current one.
QCoro::Task<bool> PosController::hold(QString name, QString orderType, std::optional<Json> table)
{
    auto self = shared_from_this();
    const PosState* state = current();
    if (!state || !state->cartMap().hasLines())
        co_return false;
    if (!state->offline) {
        auto flushing = flushFully();
        co_await std::move(flushing);
        // The flush may have replaced the state, so it is read and checked again. A cart still
        // updating is not parked, as its count and total could be out of date.
        state = self->current();
        if (!state || state->offline || !state->cartMap().hasLines() || state->cartUpdating)
            co_return false;
    } else {
        if (!offlineEngine_)
            co_return false;
        // Lines, discount and customer are stored under the old token, so this must run before the
        // token is replaced below. resumeHeld finds them by that same token.
        heldLines_[cartToken_] = offlineEngine_->lines();
        heldDiscounts_[cartToken_] = offlineEngine_->discount();
        heldCustomers_[cartToken_] = offlineEngine_->customer();
    }
    self->ref().notifier(heldCartsProvider)
        ->add(HeldCart{.token = self->cartToken_,
                       .name = std::move(name),
                       .itemCount = state->itemCount(),
                       .total = state->fmt("total"),
                       .orderType = std::move(orderType),
                       .table = std::move(table),
                       .heldAt = Clock::current().now().toLocalTime()});
    // A new cart, and with it a new key: the parked cart keeps nothing of it.
    self->cartToken_ = newKey();
    self->submitUuid_.reset();
    self->rebuild();
    co_return true;
}

// Makes a held cart the current one. Offline, it comes from the maps hold filled, and online from
// the cloud by its token. In both cases it leaves the held list only after it has been restored.
QCoro::Task<> PosController::resumeHeld(HeldCart held)
{
    auto self = shared_from_this();
    const PosState* state = current();
    if (!state)
        co_return;
    if (state->offline) {
        if (!offlineEngine_)
            co_return;
        cartToken_ = held.token;
        submitUuid_.reset();
        const auto lines = heldLines_.find(held.token);
        // If nothing is stored for the token, the engine is emptied, so that the previous cart's
        // lines do not stay in the resumed one. Discount and customer follow the same rule.
        offlineEngine_->setLines(lines != heldLines_.end() ? lines->second : std::vector<OfflineLine>());
        const auto discount = heldDiscounts_.find(held.token);
        offlineEngine_->setDiscount(discount != heldDiscounts_.end() ? discount->second : Json());
        const auto customer = heldCustomers_.find(held.token);
        offlineEngine_->setCustomer(customer != heldCustomers_.end() ? customer->second : Json());
        // Erasing comes after the copies into the engine, since the iterators above are invalid
        // from here on.
        heldLines_.erase(held.token);
        heldDiscounts_.erase(held.token);
        heldCustomers_.erase(held.token);
        // The callback changes nothing because the engine was filled above. The call only sends
        // that content through the usual offline path.
        applyOffline([](OfflineCartEngine&) {});
        ref().notifier(heldCartsProvider)->remove(held.token);
        co_return;
    }

    // The current cart's unsent work goes to its own token first.
    auto flushing = flushFully();
    co_await std::move(flushing);
    // Remembered so that a failed read can put the register back on the cart it still shows.
    const QString previous = self->cartToken_;
    self->cartToken_ = held.token;
    Json reply;
    try {
        const PosApi cloud = self->api();
        auto reading = cloud.getCart(held.token);
        reply = co_await std::move(reading);
    } catch (const ApiException&) {
        // The register still shows the cart it had: it stays that cart's,
        // and the held one stays held.
        if (self->cartToken_ == held.token)
            self->cartToken_ = previous;
        throw;
    }
    // The token changed again during the read, so this reply belongs to a cart that is no longer
    // wanted and is dropped.
    if (self->cartToken_ != held.token)
        co_return;
    const PosState* before = self->current();
    if (!before)
        co_return;
    const Json& inner = jsonMember(reply, "cart");
    // The cart may come wrapped under "cart" or be the reply itself, and both forms are accepted.
    Json cart = inner.is_object() ? inner : std::move(reply);
    self->resetOverlay();
    self->serverCart_ = cart;
    self->submitUuid_.reset();
    self->setPosState(sameRegisterWith(*before, std::move(cart)));
    self->ref().notifier(heldCartsProvider)->remove(held.token);
}

// Offline, the stored parts are erased, and online the cloud is asked to clear the cart. A failure
// there is only recorded, so the caller sees no error.
QCoro::Task<> PosController::discardHeld(HeldCart held)
{
    auto self = shared_from_this();
    if (isOffline()) {
        heldLines_.erase(held.token);
        heldDiscounts_.erase(held.token);
        heldCustomers_.erase(held.token);
    } else {
        try {
            const PosApi cloud = api();
            auto clearing = cloud.clearCart(held.token);
            co_await std::move(clearing);
        } catch (...) {
            // The held cart goes from the list whatever the cloud says.
            recordUnexpected(std::current_exception(), QStringLiteral("pos-discard-held"));
        }
    }
    if (self->mounted())
        self->ref().notifier(heldCartsProvider)->remove(held.token);
}

}  // namespace tillora
