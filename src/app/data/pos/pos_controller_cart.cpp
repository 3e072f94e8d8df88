// The register's cart online: the overlay of unsent lines, the one serial
// chain of cloud cart calls, the drain that sends the unsent work, and the
// merged view the register shows.
#include <algorithm>
#include <chrono>
#include <vector>

#include <QStringList>

#include "async/detached_task.h"
#include "data/pos/money_map.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

using namespace std::chrono_literals;

// Adds that follow each other within this time share one drain, because scheduleFlush restarts the
// wait on each one.
constexpr auto kFlushDelay = 250ms;

// Equal options give equal keys: the keys sorted, each with its value's text.
QString optionsKey(const Json& options)
{
    // Options that are not an object and an empty object both give the empty key, so an unsent
    // line without options joins the group of one holding {}.
    if (!options.is_object() || options.empty())
        return {};
    QStringList parts;
    for (const auto& [key, value] : options.items())
        parts << fromUtf8(key) + u'=' + plainText(value);
    // Sorting makes the key independent of the order in which options were chosen: {"b":1,"a":2}
    // and {"a":2,"b":1} both become "a=2,b=1".
    parts.sort();
    return parts.join(u',');
}

// Cloud line id → quantity, for the lines whose "id" is text.
std::vector<std::pair<QString, qint64>> serverQuantities(const Json& cart)
{
    // A cart of an unexpected shape gives an empty list, not an error. A line whose quantity is
    // missing or unreadable is kept with 0.
    std::vector<std::pair<QString, qint64>> quantities;
    const Json* items = cart.is_object() ? presentValue(cart, "items") : nullptr;
    if (!items || !items->is_array())
        return quantities;
    for (const Json& line : *items) {
        const Json* id = line.is_object() ? presentValue(line, "id") : nullptr;
        if (!id || !id->is_string())
            continue;
        quantities.emplace_back(fromUtf8(id->get<std::string>()),
                                cloudNumberTruncated(presentValue(line, "qty")).value_or(0));
    }
    return quantities;
}

// An unknown line counts as 0, which lets addPendingGroup treat a newly created cloud line as one
// that grew from nothing.
qint64 quantityOf(const std::vector<std::pair<QString, qint64>>& quantities, const QString& id)
{
    for (const auto& [lineId, qty] : quantities) {
        if (lineId == id)
            return qty;
    }
    return 0;
}

double amountOf(const Json& cart, const char* key)
{
    // A missing amount counts as 0.0, so mergedCart can add both carts without asking whether
    // either has the key.
    const Json* value = cart.is_object() ? presentValue(cart, key) : nullptr;
    return value ? MoneyMap(*value).amount() : 0.0;
}

// A present value, or the empty text.
Json orEmptyText(const Json* value)
{
    return value ? *value : Json("");
}

}  // namespace

// The chain and its steps.

QCoro::Task<> PosController::runCall(CartCall call, Refusal refusal)
{
    auto self = shared_from_this();
    // The token is taken when the call is queued, not when its turn comes. If the cart is replaced
    // in between, runCallStep sees the difference and drops the call instead of applying it to the
    // new cart.
    const QString token = cartToken_;
    SerialChain::Step step = [self, token, call = std::move(call), refusal] {
        return self->runCallStep(token, call, refusal);
    };
    auto queued = cartChain_.append(std::move(step));
    co_await ChainStep::wait(std::move(queued));
}

// Runs as one step of the chain. The token is compared before sending and again after the wait,
// since the cart can be replaced while the request is out; a late reply or refusal for the old
// cart is then discarded without a word.
QCoro::Task<> PosController::runCallStep(QString token, CartCall call, Refusal refusal)
{
    auto self = shared_from_this();
    if (token != cartToken_ || !current())
        co_return;
    std::optional<QString> refused;
    std::exception_ptr thrown;
    try {
        const PosApi cloud = api();
        auto sent = call(cloud, token);
        Json reply = co_await std::move(sent);
        if (token != self->cartToken_)
            co_return;
        // The reply is taken as the whole new cart, so it also ends any staleness left by a failed
        // drain.
        self->serverCart_ = std::move(reply);
        self->cartStale_ = false;
        self->publish();
    } catch (const ApiException& failure) {
        if (token != self->cartToken_)
            co_return;
        refused = humanError(failure);
        if (refusal == Refusal::thrown)
            thrown = std::current_exception();
    }
    // The refusal is published before it is rethrown, so the state already holds the message when
    // the caller's handler runs. Callers that did not ask for Refusal::thrown learn of it from the
    // state alone.
    if (refused)
        self->publish(refused);
    if (thrown)
        std::rethrow_exception(thrown);
}

// Sends the unsent lines first, so that the call acts on a cloud cart that already holds them. A
// refusal during the drain does not stop the call: drain handles it and flushFully throws for it
// only when forSale is set.
QCoro::Task<> PosController::flushThenRun(CartCall call, Refusal refusal)
{
    auto self = shared_from_this();
    if (isOffline())
        co_return;
    auto flushing = flushFully();
    co_await std::move(flushing);
    auto sent = self->runCall(std::move(call), refusal);
    co_await std::move(sent);
}

void PosController::scheduleFlush()
{
    std::weak_ptr<PosController> weak = weak_from_this();
    // Stopping before starting restarts the countdown: adds at 0, 100 and 200 ms lead to one flush
    // at about 450 ms. The timer holds only a weak pointer, so a waiting flush does not keep the
    // controller alive.
    flushTimer_.stop();
    flushTimer_.start(kFlushDelay, [weak] {
        if (auto self = weak.lock())
            runDetached(ChainStep::wait(self->flush()), QStringLiteral("pos-cart-flush"));
    });
}

// Callers share one drain: while one is queued or running, its step is returned and no second one
// is queued. Work added in the meantime is not missed, because the drain looks for more after
// every request. A chain step must not wait on this, as it would be waiting for a turn behind
// itself.
std::shared_ptr<ChainStep> PosController::flush()
{
    if (!activeFlush_) {
        auto self = shared_from_this();
        const QString token = cartToken_;
        SerialChain::Step step = [self, token] { return self->drainStep(token); };
        activeFlush_ = cartChain_.append(std::move(step));
    }
    return activeFlush_;
}

QCoro::Task<> PosController::drainStep(QString token)
{
    auto self = shared_from_this();
    std::exception_ptr escaped;
    try {
        auto draining = drain(token);
        co_await std::move(draining);
    } catch (...) {
        // Passed on below, once the flush is marked as ended.
        escaped = std::current_exception();
    }
    // Cleared on success and failure alike. If it stayed set, flush would keep returning the
    // finished step, no new drain would start and the loop in flushFully would not end.
    self->activeFlush_.reset();
    if (escaped)
        std::rethrow_exception(escaped);
}

// Sends one quantity or one group of lines per turn until nothing is unsent or the cart is
// replaced. It runs inside a chain step, so its requests cannot overlap with the other queued cart
// calls.
QCoro::Task<> PosController::drain(QString token)
{
    auto self = shared_from_this();
    // This drain takes whatever the timer was waiting to send.
    flushTimer_.stop();
    // Works on the overlay found here, even if a build replaces it meanwhile.
    const std::shared_ptr<OfflineCartEngine> overlay = overlayEngine_;
    if (!overlay || token != cartToken_)
        co_return;
    // Both stores are looked at again on each turn, so lines and quantities entered while a
    // request was out go with this same drain.
    while (token == self->cartToken_ && (!overlay->isEmpty() || !self->pendingQuantities_.empty())) {
        std::optional<ApiException> failed;
        try {
            // A stale cart is read again before anything is sent, because addPendingGroup finds
            // its cloud line by comparing quantities before and after. An outdated "before" would
            // point to the wrong line or to none.
            if (self->cartStale_) {
                auto reading = self->readServerCart(token);
                co_await std::move(reading);
                if (token != self->cartToken_)
                    co_return;
            }
            if (self->pendingQuantities_.empty()) {
                auto sending = self->addPendingGroup(token, overlay);
                co_await std::move(sending);
            } else {
                // Quantities go before new lines, the oldest first.
                const QString id = self->pendingQuantities_.begin()->first;
                // Copied before the wait, so the reply can be checked against what was really
                // sent. If 3 was sent and the cashier sets 5 meanwhile, the entry holds 5, does
                // not match, stays, and goes out on a later turn.
                const qint64 qty = self->pendingQuantities_.begin()->second;
                const PosApi cloud = self->api();
                // Zero or less becomes a removal; this is how removeItem, which only sets the
                // quantity to 0, reaches the cloud.
                auto sent = qty <= 0 ? cloud.removeItem(token, id) : cloud.setItemQty(token, id, qty);
                Json reply = co_await std::move(sent);
                if (token != self->cartToken_)
                    co_return;
                // Stored before the pending entry is erased, so the merged view goes from the
                // pending quantity straight to the cloud's own line.
                self->serverCart_ = std::move(reply);
                // A quantity set meanwhile stays for a later turn.
                if (auto still = self->pendingQuantities_.find(id);
                    still != self->pendingQuantities_.end() && still->second == qty)
                    self->pendingQuantities_.erase(still);
            }
            if (token == self->cartToken_)
                self->publish();
        } catch (const ApiException& failure) {
            // Only kept here and handled below, because the recovery has to wait for a request and
            // C++ does not allow co_await inside a catch block.
            failed = failure;
        }
        if (!failed)
            continue;
        if (token != self->cartToken_)
            co_return;
        // Unsent work is never retried: the cashier sees what the cloud kept.
        ++self->failureCount_;
        // Outlives this drain, so a sale started later still learns that lines were dropped in the
        // background. flushFully clears it when it reports the failure to a sale.
        self->unseenDrainFailure_ = true;
        overlay->clear();
        self->pendingQuantities_.clear();
        // The request may have failed after the cloud acted on it, so the copy held here can no
        // longer be relied on. A successful read below clears the flag.
        self->cartStale_ = true;
        try {
            auto reading = self->readServerCart(token);
            co_await std::move(reading);
        } catch (const ApiException&) {
            // Still stale: the next call or settle reads it again.
        }
        // Published even if the read failed, so the dropped lines leave the view together with the
        // message that explains it. The loop then ends unless new work arrived during the read.
        if (token == self->cartToken_)
            self->publish(humanError(*failed));
    }
}

// Takes the oldest unsent line and every other one with the same product and equal options, and
// sends them as a single add. Lines of 2 and 1 become one request for 3. Afterwards it records
// which cloud line took them in, so later edits by the old ids still find it.
QCoro::Task<> PosController::addPendingGroup(QString token, std::shared_ptr<OfflineCartEngine> overlay)
{
    auto self = shared_from_this();
    // The cashier may have removed the last unsent line during a re-read.
    if (overlay->isEmpty())
        co_return;
    // A copy, because the cashier can change or remove the overlay's line while the request is
    // out.
    const OfflineLine first = overlay->lines().front();
    const QString key = optionsKey(first.options);
    QStringList ids;
    qint64 qty = 0;
    for (const OfflineLine& line : overlay->lines()) {
        if (line.productId == first.productId && optionsKey(line.options) == key) {
            ids << line.id;
            qty += line.qty;
        }
    }
    // Must be taken before sending: the reply replaces serverCart_, and the growth of each line
    // can be found only against the earlier quantities. With no cart yet, every line starts from
    // 0.
    const auto before = serverQuantities(serverCart_ ? *serverCart_ : Json::object());
    // Empty options are sent as absent ones, as addItem does when there is no overlay.
    std::optional<Json> options;
    if (first.options.is_object() && !first.options.empty())
        options = first.options;

    const PosApi cloud = api();
    auto sent = cloud.addItem(token, first.productId, qty, options);
    Json reply = co_await std::move(sent);
    if (token != self->cartToken_)
        co_return;
    self->serverCart_ = std::move(reply);
    const auto after = serverQuantities(*self->serverCart_);

    // The cloud line that grew by exactly what was sent is the group's.
    std::vector<QString> grown;
    // With A at 2 before and 3 sent, a reply with A at 5 and an unchanged B at 1 picks A, since 5
    // - 2 = 3. A line the cloud has just created counts from 0.
    for (const auto& [id, now] : after) {
        if (now - quantityOf(before, id) == qty)
            grown.push_back(id);
    }
    // With no match or several, the group's cloud line is unknown and nothing is recorded. The
    // lines still leave the overlay below, because the cloud's reply now stands for them.
    if (grown.size() == 1) {
        const QString& target = grown.front();
        for (const QString& id : ids)
            self->lineServerIds_[id] = target;
        // The cashier may have changed the group's lines while the request was out.
        auto pending = self->pendingQuantities_.find(target);
        // Starts from what the cloud line should hold without this group: a quantity the cashier
        // set on it during the request, or else its quantity before the add. The group's lines are
        // then added as they stand now.
        qint64 wanted = pending != self->pendingQuantities_.end() ? pending->second : quantityOf(before, target);
        for (const OfflineLine& line : overlay->lines()) {
            if (ids.contains(line.id))
                wanted += line.qty;
        }
        // Compares the wish with what the cloud now has. With 2 before and 3 sent, the cloud holds
        // 5. If the cashier raised the unsent line to 5 meanwhile, 2 + 5 = 7 is wanted and queued.
        // If the line was removed, 2 is wanted, which takes the add back.
        if (wanted == quantityOf(after, target)) {
            if (pending != self->pendingQuantities_.end())
                self->pendingQuantities_.erase(pending);
        } else {
            self->pendingQuantities_[target] = wanted;
        }
    }
    // Removed by id, so lines added during the request stay for a later turn. It comes after the
    // mapping, so there is no moment at which a line is neither pending nor mapped.
    for (const QString& id : ids)
        overlay->remove(id);
}

// Calls the cloud directly instead of queueing, so it belongs inside a step that already has its
// turn on the chain, as in drain and refetchStep. It does not publish, and failures go to the
// caller.
QCoro::Task<> PosController::readServerCart(QString token)
{
    auto self = shared_from_this();
    const PosApi cloud = api();
    auto reading = cloud.getCart(token);
    Json reply = co_await std::move(reading);
    if (token != self->cartToken_)
        co_return;
    // The cart may come wrapped under "cart" or as the reply itself; both forms are accepted.
    const Json* inner = presentValue(reply, "cart");
    self->serverCart_ = inner && inner->is_object() ? *inner : std::move(reply);
    self->cartStale_ = false;
}

// Goes through the chain so that an older read cannot overwrite the cart returned by a later call.
// A chain step must not wait on it: the read could not start until that step had ended.
QCoro::Task<> PosController::refetchCart()
{
    auto self = shared_from_this();
    const QString token = cartToken_;
    SerialChain::Step step = [self, token] { return self->refetchStep(token); };
    auto queued = cartChain_.append(std::move(step));
    co_await ChainStep::wait(std::move(queued));
}

QCoro::Task<> PosController::refetchStep(QString token)
{
    auto self = shared_from_this();
    // Checked when the turn comes, since the cart, the state or the connection may have changed
    // while the read was queued.
    if (token != cartToken_ || !current() || isOffline())
        co_return;
    try {
        auto reading = readServerCart(token);
        co_await std::move(reading);
    } catch (const ApiException&) {
        // The cart shown stays.
        co_return;
    }
    if (token == self->cartToken_)
        self->publish();
}

// Waits until nothing is unsent. In plain use a refused drain is left to the message it published.
// For a sale it is stricter: it waits for queued calls, reads a stale cart again, and throws if
// work was dropped or the cart is still stale.
QCoro::Task<> PosController::flushFully(bool forSale)
{
    auto self = shared_from_this();
    // A difference at the end shows that a drain failed during this wait; unseenDrainFailure_
    // covers those that failed before it.
    const int failuresBefore = failureCount_;
    if (forSale) {
        // Cart calls already queued have to finish first, as they can still change what is being
        // sold.
        auto queued = ChainStep::settle(cartChain_.tail());
        co_await std::move(queued);
    }
    // Looks again after each drain, because the cashier can add a line while the last one is
    // ending. A running drain is waited for even when nothing is left unsent, as it may not have
    // finished its last steps.
    while (true) {
        const bool unsent = self->overlayEngine_ &&
                            (!self->overlayEngine_->isEmpty() || !self->pendingQuantities_.empty());
        // Without an overlay nothing drains: waiting would never end.
        if (!self->activeFlush_ && !unsent)
            break;
        auto running = ChainStep::wait(self->flush());
        co_await std::move(running);
    }
    if (forSale && self->cartStale_) {
        auto reading = self->refetchCart();
        co_await std::move(reading);
    }
    if (!forSale)
        co_return;
    const bool failedMeanwhile = self->failureCount_ != failuresBefore || self->unseenDrainFailure_;
    if (!self->cartStale_ && !failedMeanwhile)
        co_return;
    // The failure is reported once. If the cashier tries again and nothing else fails, the sale
    // goes through, while a cart that is still stale refuses it again.
    self->unseenDrainFailure_ = false;
    // Prefers the message already in the state, so the cashier sees the same reason in both
    // places.
    const PosState* state = self->current();
    const QString shown = state && state->error ? *state->error
                                                : QStringLiteral("The cart changed. Check it before retrying.");
    throw ApiException(ApiErrorKind::http, shown);
}

// The view and the overlay.

Json PosController::mergedCart() const
{
    const Json server = serverCart_ && serverCart_->is_object() ? *serverCart_ : Json::object();
    // With nothing unsent the cloud's cart is returned as it is, with its own totals and without
    // the added marks.
    const bool unsentLines = overlayEngine_ && !overlayEngine_->isEmpty();
    if (!unsentLines && pendingQuantities_.empty())
        return server;
    const Json overlay = unsentLines ? overlayEngine_->build() : Json::object();

    Json items = Json::array();
    if (const Json* lines = presentValue(server, "items"); lines && lines->is_array()) {
        for (const Json& line : *lines) {
            const Json* id = line.is_object() ? presentValue(line, "id") : nullptr;
            const auto pending = id ? pendingQuantities_.find(plainText(*id)) : pendingQuantities_.end();
            if (pending == pendingQuantities_.end()) {
                items.push_back(line);
            } else if (pending->second > 0) {
                // A changed line shows the new quantity at once and is marked as waiting: 3 with 5
                // pending shows 5. A pending quantity of 0 or less leaves the line out, so a
                // removal is visible before the cloud confirms it.
                Json changed = line;
                changed["qty"] = pending->second;
                changed["quantity_pending"] = true;
                items.push_back(std::move(changed));
            }
        }
    }
    if (const Json* lines = presentValue(overlay, "items"); lines && lines->is_array()) {
        for (Json line : *lines) {
            // Marks the lines the cloud has not confirmed; they come after the cloud's own lines.
            line["optimistic"] = true;
            items.push_back(std::move(line));
        }
    }

    const Json* configuration = current() ? current()->config.get() : nullptr;
    auto money = [&server](const char* key) -> std::optional<MoneyMap> {
        if (const Json* value = presentValue(server, key); value && value->is_object())
            return MoneyMap(*value);
        return std::nullopt;
    };
    // Taken from the cloud's total, then its subtotal, then the configuration. The later sources
    // matter for a cart that has no amounts yet; if none has a currency, it stays empty.
    QString currency;
    if (auto total = money("total"); total && !total->currency().isEmpty())
        currency = total->currency();
    else if (auto subTotal = money("subTotal"); subTotal && !subTotal->currency().isEmpty())
        currency = subTotal->currency();
    else if (const Json* configured = configuration ? presentValue(*configuration, "currency") : nullptr)
        currency = plainText(*configured);
    // Used when neither the cloud's total nor the configuration gives a precision.
    int precision = 2;
    if (auto total = money("total"); total && total->precision())
        precision = *total->precision();
    else if (auto configured = configuration ? cloudWholeNumber(presentValue(*configuration, "currency_precision"))
                                             : std::nullopt)
        precision = int(*configured);

    Json view = server;
    view["items"] = std::move(items);
    // A cloud total of 12.50 and unsent lines of 4.00 give 16.50. A pending quantity changes its
    // line above but not these sums, which follow once the cloud's reply replaces serverCart_.
    auto summed = [&](const char* key) {
        return MoneyMap::make(amountOf(server, key) + amountOf(overlay, key), currency, precision);
    };
    view["subTotal"] = summed("subTotal");
    view["total"] = summed("total");
    return view;
}

// Empties the overlay but keeps the engine, so later adds still go through it. It publishes
// nothing itself; clearCart relies on the call it queues next for that.
void PosController::resetOverlay()
{
    flushTimer_.stop();
    if (overlayEngine_)
        overlayEngine_->clear();
    pendingQuantities_.clear();
    lineServerIds_.clear();
    cartStale_ = false;
    // The dropped work was not the cashier's to check: a new cart begins.
    unseenDrainFailure_ = false;
}

// A line counts as pending even while its request is out, until addPendingGroup takes it from the
// overlay. Edits made in that time therefore go to the overlay and are settled when the reply
// comes.
bool PosController::isPending(const QString& lineId) const
{
    if (!overlayEngine_)
        return false;
    const auto& lines = overlayEngine_->lines();
    return std::any_of(lines.begin(), lines.end(), [&lineId](const OfflineLine& line) { return line.id == lineId; });
}

QString PosController::serverId(const QString& lineId) const
{
    const auto mapped = lineServerIds_.find(lineId);
    // An id without a mapping is returned unchanged, which is right for lines that came from the
    // cloud and already carry its id.
    return mapped != lineServerIds_.end() ? mapped->second : lineId;
}

// The operations.

QCoro::Task<> PosController::addItem(qint64 productId, qint64 qty, std::optional<Json> options)
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline([&](OfflineCartEngine& engine) { engine.addItem(productId, options.value_or(Json::object()), qty); });
        co_return;
    }
    // Without an overlay the add is an ordinary queued call, and the caller waits for the cloud's
    // answer.
    if (!overlayEngine_) {
        if (options && options->is_object() && options->empty())
            options.reset();
        CartCall call = [productId, qty, options](const PosApi& cloud, const QString& token) {
            return cloud.addItem(token, productId, qty, options);
        };
        auto sent = runCall(std::move(call));
        co_await std::move(sent);
        co_return;
    }
    // With an overlay the line shows at once and the method ends before anything is sent. A
    // refusal comes later, through the message drain publishes.
    overlayEngine_->addItem(productId, options.value_or(Json::object()), qty);
    publish();
    scheduleFlush();
}

QCoro::Task<> PosController::setQty(QString lineId, qint64 qty)
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline([&](OfflineCartEngine& engine) { engine.setQty(lineId, qty); });
        co_return;
    }
    // An unsent line is changed in the overlay and waits for the timer. A cloud line goes to
    // pendingQuantities_ and is flushed without delay, and the caller waits for that.
    if (isPending(lineId)) {
        overlayEngine_->setQty(lineId, qty);
        publish();
        scheduleFlush();
        co_return;
    }
    // The register may still use the id the line had before it was sent, so it is translated
    // first. A newer quantity replaces the older one, so values set while a request is out are not
    // sent one by one.
    pendingQuantities_[serverId(lineId)] = qty;
    publish();
    auto flushing = ChainStep::wait(flush());
    co_await std::move(flushing);
}

QCoro::Task<> PosController::removeItem(QString lineId)
{
    return setQty(std::move(lineId), 0);
}

// Takes the same edit in two forms, one for the overlay engine and one for the cloud, and picks by
// where the line is now.
QCoro::Task<> PosController::editLine(QString lineId, LocalEdit local, CloudEdit cloud)
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline(local);
        co_return;
    }
    if (isPending(lineId)) {
        // The local edit only updates the view: addPendingGroup sends product, quantity and
        // options, not a price, note or takeaway mark. The line is therefore sent first, and the
        // edit follows as a call on the cloud line it became.
        local(*overlayEngine_);
        publish();
        auto flushing = flushFully();
        co_await std::move(flushing);
        // Sent only when the line's cloud line is known.
        const auto mapped = self->lineServerIds_.find(lineId);
        // There is no mapping if the line was removed, its drain failed, or its cloud line could
        // not be told apart.
        if (mapped == self->lineServerIds_.end())
            co_return;
        CartCall call = [cloud, target = mapped->second](const PosApi& api, const QString& token) {
            return cloud(api, token, target);
        };
        auto sent = self->runCall(std::move(call));
        co_await std::move(sent);
        co_return;
    }
    // The cloud line is looked up when the call runs.
    std::weak_ptr<PosController> weak = weak_from_this();
    // The line may have received its cloud id from a step that ran earlier in the chain, so
    // looking it up when queueing could give an outdated id.
    CartCall call = [weak, cloud, lineId](const PosApi& api, const QString& token) {
        auto owner = weak.lock();
        return cloud(api, token, owner ? owner->serverId(lineId) : lineId);
    };
    auto sent = runCall(std::move(call));
    co_await std::move(sent);
}

QCoro::Task<> PosController::setItemPrice(QString lineId, std::optional<double> price)
{
    // Both edits copy what they need, since they can run long after this method has returned. No
    // self is held here: editLine is the coroutine and takes its own.
    LocalEdit local = [lineId, price](OfflineCartEngine& overlay) { overlay.setPriceOverride(lineId, price); };
    CloudEdit cloud = [price](const PosApi& api, const QString& token, const QString& id) {
        return api.setItemPrice(token, id, price);
    };
    return editLine(std::move(lineId), std::move(local), std::move(cloud));
}

QCoro::Task<> PosController::setItemNote(QString lineId, std::optional<QString> note)
{
    // An absent note is passed on as absent, not as an empty text.
    LocalEdit local = [lineId, note](OfflineCartEngine& overlay) { overlay.setNote(lineId, note); };
    CloudEdit cloud = [note](const PosApi& api, const QString& token, const QString& id) {
        return api.setItemNote(token, id, note);
    };
    return editLine(std::move(lineId), std::move(local), std::move(cloud));
}

QCoro::Task<> PosController::setItemTakeaway(QString lineId, bool isTakeaway)
{
    LocalEdit local = [lineId, isTakeaway](OfflineCartEngine& overlay) { overlay.setTakeaway(lineId, isTakeaway); };
    CloudEdit cloud = [isTakeaway](const PosApi& api, const QString& token, const QString& id) {
        return api.setItemTakeaway(token, id, isTakeaway);
    };
    return editLine(std::move(lineId), std::move(local), std::move(cloud));
}

QCoro::Task<> PosController::setOrderType(QString type)
{
    auto self = shared_from_this();
    if (isOffline()) {
        // Kept on the controller as well as in the engine, and applyDeliveryDefault runs after the
        // engine has the new type.
        orderType_ = type;
        applyOffline([&](OfflineCartEngine& engine) {
            engine.setOrderType(type);
            applyDeliveryDefault(engine);
        });
        co_return;
    }
    // Remembered for the way back, because the new type takes effect here before the cloud has
    // agreed to it.
    const QString previous = orderType_;
    orderType_ = type;
    // Unsent lines added from now on are priced for the new type.
    if (overlayEngine_)
        overlayEngine_->setOrderType(type);
    CartCall call = [type](const PosApi& api, const QString& token) { return api.setOrderType(token, type); };
    try {
        // Lines still unsent reach the cloud before the type changes. The refusal has to be
        // thrown, or the handler below would not run and the till would keep a type the cloud
        // refused.
        auto sent = flushThenRun(std::move(call), Refusal::thrown);
        co_await std::move(sent);
    } catch (const ApiException&) {
        // The cloud cart kept its type: so does the till, unless another
        // change came meanwhile.
        if (self->orderType_ == type) {
            self->orderType_ = previous;
            if (self->overlayEngine_)
                self->overlayEngine_->setOrderType(previous);
        }
        // Passed on after the till is set back, so the caller also learns that the change failed.
        throw;
    }
}

QCoro::Task<> PosController::setDeliveryZone(qint64 zoneId)
{
    auto self = shared_from_this();
    if (isOffline()) {
        // Offline the engine gets the whole zone from the stored configuration; online the id is
        // enough.
        Json zone = configEntry("delivery_zones", zoneId);
        applyOffline([&zone](OfflineCartEngine& engine) { engine.setDeliveryZone(std::move(zone)); });
        co_return;
    }
    auto sent = flushThenRun(
        [zoneId](const PosApi& api, const QString& token) { return api.setDeliveryZone(token, zoneId); });
    co_await std::move(sent);
}

QCoro::Task<> PosController::addCustomer(qint64 customerId)
{
    auto self = shared_from_this();
    if (isOffline()) {
        Json customer = configEntry("customers", customerId);
        applyOffline([&customer](OfflineCartEngine& engine) { engine.setCustomer(std::move(customer)); });
        co_return;
    }
    CartCall call = [customerId](const PosApi& api, const QString& token) {
        return api.addCustomer(token, customerId);
    };
    // A refusal is both published and thrown here. Callers that only need it shown go through
    // attachShowingRefusal.
    auto sent = flushThenRun(std::move(call), Refusal::thrown);
    co_await std::move(sent);
}

// For callers that must carry on after a refusal, such as createCustomer, which still has the new
// customer to return.
QCoro::Task<> PosController::attachShowingRefusal(qint64 customerId)
{
    auto self = shared_from_this();
    try {
        auto attaching = addCustomer(customerId);
        co_await std::move(attaching);
    } catch (const ApiException&) {
        // Already the state's error, which the register shows.
    }
}

QCoro::Task<> PosController::addCustomerFrom(Json customer)
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline([&](OfflineCartEngine& engine) {
            // Offline the record is used as given, and anything but an object clears the customer.
            engine.setCustomer(customer.is_object() ? customer : Json());
            applyDeliveryDefault(engine);
        });
        co_return;
    }
    const Json* id = customer.is_object() ? presentValue(customer, "id") : nullptr;
    // Online only the id is sent, so a record without a numeric one, or with a negative one, ends
    // here without a message.
    if (!id || !id->is_number())
        co_return;
    const std::optional<qint64> whole = cloudNumberTruncated(id);
    if (!whole || *whole < 0)
        co_return;
    auto attaching = attachShowingRefusal(*whole);
    co_await std::move(attaching);
}

// Puts the entry at the head of the configured customers and drops an older one with the same id:
// 7 put into 4, 7, 9 gives 7, 4, 9. Entries without an id are kept.
void PosController::putCustomerFirst(Json entry)
{
    const PosState* state = current();
    if (!state)
        return;
    const std::optional<qint64> id = cloudNumberTruncated(presentValue(entry, "id"));
    Json customers = Json::array({entry});
    if (const Json* known = presentValue(*state->config, "customers"); known && known->is_array()) {
        for (const Json& other : *known) {
            const Json* otherId = other.is_object() ? presentValue(other, "id") : nullptr;
            if (!otherId || cloudNumberTruncated(otherId) != id)
                customers.push_back(other);
        }
    }
    // Changed in a copy and shared anew, so a state that still holds the earlier configuration
    // does not change underneath its reader.
    Json configuration = state->config->is_object() ? *state->config : Json::object();
    configuration["customers"] = std::move(customers);
    PosState next = *state;
    next.config = PosState::share(std::move(configuration));
    setPosState(std::move(next));
}

QCoro::Task<> PosController::attachExistingCustomer(Json customer)
{
    auto self = shared_from_this();
    const std::optional<qint64> id =
        customer.is_object() ? cloudNumberTruncated(presentValue(customer, "id")) : std::nullopt;
    if (!id || *id < 0)
        co_return;
    // The national form is preferred, with the general phone field as the second choice.
    const Json* phone = presentValue(customer, "national_phone");
    if (!phone)
        phone = presentValue(customer, "phone");
    Json entry{{"id", *id},
               {"name", orEmptyText(presentValue(customer, "name"))},
               {"phone", orEmptyText(phone)},
               {"address", orEmptyText(presentValue(customer, "address"))}};
    if (const Json* zone = presentValue(customer, "delivery_zone_id"))
        entry["delivery_zone_id"] = *zone;
    // Listed before the attach, so the customer stays in the configuration even if the cloud
    // refuses to put it on the cart.
    putCustomerFirst(std::move(entry));
    auto attaching = attachShowingRefusal(*id);
    co_await std::move(attaching);
}

QCoro::Task<Json> PosController::createCustomer(QString name, QString phone, QString phoneCountryIsoCode,
                                                QString address, std::optional<Json> deliveryZoneId)
{
    auto self = shared_from_this();
    if (isOffline()) {
        auto stored = createCustomerOffline(std::move(name), std::move(phone), std::move(phoneCountryIsoCode),
                                            std::move(address));
        co_return co_await std::move(stored);
    }
    const PosApi cloud = api();
    // Sent outside the chain, since it creates a customer and does not touch the cart; only the
    // attach below is queued. If the creation itself fails, the exception goes to the caller.
    auto creating = cloud.createCustomer(name, phone, phoneCountryIsoCode, address, deliveryZoneId);
    Json reply = co_await std::move(creating);
    const std::optional<qint64> id = reply.is_object() ? cloudNumberTruncated(presentValue(reply, "id")) : std::nullopt;
    // Without an id there is nothing to attach, and without a state no list to extend, but the
    // caller still gets the reply.
    if (!id || !self->current())
        co_return reply;
    const Json* storedPhone = presentValue(reply, "national_phone");
    if (!storedPhone)
        storedPhone = presentValue(reply, "phone");
    const Json* zone = presentValue(reply, "delivery_zone_id");
    const Json* storedName = presentValue(reply, "name");
    const Json* storedAddress = presentValue(reply, "address");
    // What the cloud stored wins over what was typed; the typed values fill in only where the
    // reply leaves a field out.
    Json entry{{"id", *id},
               {"name", storedName ? *storedName : Json(toUtf8(name))},
               {"phone", storedPhone ? *storedPhone : Json(toUtf8(phone))},
               {"address", storedAddress ? *storedAddress : Json(toUtf8(address))},
               {"delivery_zone_id", zone ? *zone : deliveryZoneId.value_or(Json())}};
    self->putCustomerFirst(std::move(entry));
    auto attaching = self->attachShowingRefusal(*id);
    co_await std::move(attaching);
    co_return reply;
}

QCoro::Task<> PosController::removeCustomer()
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline([this](OfflineCartEngine& engine) {
            // The customer is cleared first, so applyDeliveryDefault works on a cart without one.
            engine.setCustomer(Json());
            applyDeliveryDefault(engine);
        });
        co_return;
    }
    auto sent = flushThenRun([](const PosApi& api, const QString& token) { return api.removeCustomer(token); });
    co_await std::move(sent);
}

QCoro::Task<> PosController::applyDiscount(qint64 discountId)
{
    auto self = shared_from_this();
    if (isOffline()) {
        Json discount = configEntry("discounts", discountId);
        applyOffline([&discount](OfflineCartEngine& engine) { engine.setDiscount(std::move(discount)); });
        co_return;
    }
    // Unsent lines go first, so the cloud applies the discount to a cart that includes them.
    auto sent = flushThenRun(
        [discountId](const PosApi& api, const QString& token) { return api.applyDiscount(token, discountId); });
    co_await std::move(sent);
}

QCoro::Task<> PosController::removeDiscount()
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline([](OfflineCartEngine& engine) { engine.setDiscount(Json()); });
        co_return;
    }
    CartCall call = [](const PosApi& api, const QString& token) { return api.removeDiscount(token); };
    // Queued without a flush: the removal does not depend on the unsent lines, which stay in the
    // overlay and in the merged view.
    auto sent = runCall(std::move(call));
    co_await std::move(sent);
}

QCoro::Task<> PosController::applyVoucher(QString code)
{
    auto self = shared_from_this();
    if (isOffline()) {
        // The cart stays as it is; only the cloud knows its vouchers.
        if (const PosState* state = current())
            setPosState(state->copyWith({.error = QStringLiteral("Vouchers need an internet connection")}));
        co_return;
    }
    auto sent =
        flushThenRun([code](const PosApi& api, const QString& token) { return api.applyVoucher(token, code); });
    co_await std::move(sent);
}

QCoro::Task<> PosController::clearCart()
{
    auto self = shared_from_this();
    if (isOffline()) {
        applyOffline([](OfflineCartEngine& engine) { engine.clear(); });
        co_return;
    }
    // Done before the clear is queued, so a drain still waiting on the chain finds nothing to
    // send.
    resetOverlay();
    CartCall call = [](const PosApi& api, const QString& token) { return api.clearCart(token); };
    auto sent = runCall(std::move(call));
    co_await std::move(sent);
}

QCoro::Task<> PosController::refreshCart()
{
    auto self = shared_from_this();
    const PosState* state = current();
    if (state && !state->offline) {
        // Numbers are warmed only online, and only when branch, register and session are all
        // known. The cart is read again either way.
        const std::optional<qint64> branchId = cloudWholeNumber(presentValue(*state->config, "branch_id"));
        if (branchId && !state->registerId.is_null() && !state->sessionId.is_null())
            warmNumberPool(*branchId, state->registerId);
    }
    auto reading = refetchCart();
    co_await std::move(reading);
}

QCoro::Task<std::optional<PosState>> PosController::settleForSale()
{
    auto self = shared_from_this();
    // Compared after the wait: if the cart was replaced meanwhile, the caller gets nothing rather
    // than the state of another cart. Dropped or unconfirmed work arrives as the exception from
    // flushFully.
    const QString token = cartToken_;
    if (!isOffline()) {
        auto flushing = flushFully(true);
        co_await std::move(flushing);
    }
    if (token != self->cartToken_)
        co_return std::nullopt;
    const PosState* state = self->current();
    // Returned as a copy, so later publishes do not change what the sale works with.
    co_return state ? std::optional<PosState>(*state) : std::nullopt;
}

}  // namespace tillora
