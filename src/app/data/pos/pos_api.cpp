/*
 * Turns the register's actions into REST calls on one shared client and reshapes what comes back.
 * A method builds its path from fixed words and encoded data segments, puts options into a query
 * or body, and hands both to the client. The client's task is then returned as it is, or wrapped
 * in a small coroutine that pulls an object, list, page or id out of the reply. The shared client
 * is the only state, so calls are independent of each other. Only resolving and opening a session
 * wait for replies inside the method, and opening may chain a listing, a register's creation and
 * the opening itself.
 */
#include "data/pos/pos_api.h"

#include <cmath>

#include "data/remote/page.h"
#include "data/repositories/cloud_values.h"
#include "http/url_path.h"

namespace tillora {

namespace {

// With no branch the key is left out altogether instead of being sent as null: branch 3 gives
// {"branch_id": 3}, no branch gives {}.
Json branchQuery(std::optional<qint64> branchId)
{
    Json query = Json::object();
    if (branchId)
        query["branch_id"] = *branchId;
    return query;
}

// Literal words go in through fixed() or the constructor and data through segment(), which encodes
// it, so a slash inside a token cannot add a path level. Keep to that split when adding a route.
UrlPath cartPath(const QString& token)
{
    UrlPath path(QStringLiteral("cart"));
    path.segment(token);
    return path;
}

// Token "abc" and line "7" give cart/abc/items/7, the address shared by the quantity, price, note,
// takeaway and removal calls.
UrlPath cartItemPath(const QString& token, const QString& itemId)
{
    UrlPath path = cartPath(token);
    path.fixed(QStringLiteral("items")).segment(itemId);
    return path;
}

// The base for one table's detail and its actions: table 5 gives tables/viewer/5, and a split
// appends "split" to that.
UrlPath tablePath(const ApiId& tableId)
{
    UrlPath path(QStringLiteral("tables/viewer"));
    path.segment(tableId.text);
    return path;
}

// For routes that name the order directly after "orders". Submitting, updating and editing put the
// cart token in that place, so they build their paths themselves.
UrlPath orderPath(const ApiId& orderId)
{
    UrlPath path(QStringLiteral("orders"));
    path.segment(orderId.text);
    return path;
}

// Reads and closing of one known session start here. Opening and the current-session lookup use
// fixed paths, as no session id is known yet.
UrlPath sessionPath(const ApiId& sessionId)
{
    UrlPath path(QStringLiteral("pos/sessions"));
    path.segment(sessionId.text);
    return path;
}

// The list under `key`, else under `fallback`; a key whose value is not a
// list gives the empty list.
std::vector<Json> listFrom(const Json& reply, const char* key, const char* fallback = nullptr)
{
    if (!reply.is_object())
        return {};
    auto found = reply.find(key);
    // The fallback is tried only when the first key is absent. With "orders" and "data",
    // {"orders": null, "data": [1]} gives the empty list, because "orders" was found.
    if (found == reply.end() && fallback)
        found = reply.find(fallback);
    if (found == reply.end() || !found->is_array())
        return {};
    // Copies the elements, so the result stays valid after the reply it came from is gone.
    return std::vector<Json>(found->begin(), found->end());
}

// The body of a refund or a cancellation.
Json reasonBody(const Json& reasonId, const Json& registerId, const QString& note,
                const std::optional<QString>& refundPaymentMethod)
{
    // Both ids are always in the body, even when their value is null; the other two keys appear
    // only when there is something to send.
    Json body{{"reason_id", reasonId}, {"register_id", registerId}};
    if (!note.isEmpty())
        body["note"] = toUtf8(note);
    if (refundPaymentMethod)
        body["refund_payment_method"] = toUtf8(*refundPaymentMethod);
    return body;
}

// A register row's branch: "branch_id", else the "id" of its "branch"
// object; null when it names none.
Json branchOfRegister(const Json& row)
{
    // "branch_id" wins over the nested object when a row carries both.
    if (const Json* id = presentValue(row, "branch_id"))
        return *id;
    if (const Json* branch = presentValue(row, "branch"); branch && branch->is_object()) {
        if (const Json* id = presentValue(*branch, "id"))
            return *id;
    }
    return nullptr;
}

// The readers of a reply's parts, each owning the call it waits for.
QCoro::Task<Json> objectOf(QCoro::Task<Json> call)
{
    // The call is a by-value parameter and so lives in this coroutine's frame. A reference would
    // dangle once the calling method has returned and its temporary task is destroyed.
    Json reply = co_await std::move(call);
    co_return reply.is_object() ? std::move(reply) : Json::object();
}

// Turns a call with a reply into one without. It still waits for the reply, so a failed request
// throws to whoever awaits the result instead of passing unnoticed.
QCoro::Task<> dropReply(QCoro::Task<Json> call)
{
    const Json reply = co_await std::move(call);
    (void)reply;
}

// The keys are kept as bare pointers and read after the wait, so they must outlive the request;
// string literals, as passed in this file, do.
QCoro::Task<std::vector<Json>> listOf(QCoro::Task<Json> call, const char* key, const char* fallback = nullptr)
{
    const Json reply = co_await std::move(call);
    co_return listFrom(reply, key, fallback);
}

// Hands over the items of the one page that was asked for. No further page is fetched, so the
// caller's "per_page" bounds the result.
QCoro::Task<std::vector<Json>> itemsOf(QCoro::Task<Page<Json>> call)
{
    Page<Json> page = co_await std::move(call);
    co_return std::move(page.items);
}

// Filters after the page has arrived. The type is taken by value because it is read after the
// wait, when the caller's string may be gone.
QCoro::Task<std::vector<Json>> reasonsOfType(QCoro::Task<Page<Json>> call, QString type)
{
    Page<Json> page = co_await std::move(call);
    std::vector<Json> kept;
    for (auto& reason : page.items) {
        // For type "refund", both {"type": "refund"} and {"type": {"id": "refund"}} are kept; a
        // reason without a type is dropped.
        const Json* kind = presentValue(reason, "type");
        if (kind && kind->is_object())
            kind = presentValue(*kind, "id");
        // The comparison must come before the move, since kind points into the reason that is
        // moved away.
        if (kind && plainText(*kind) == type)
            kept.push_back(std::move(reason));
    }
    co_return kept;
}

// The "id" of the reply's "session" object; null when there is none.
QCoro::Task<Json> sessionIdOf(QCoro::Task<Json> call)
{
    // The reply stays in a local until the end because the pointers below look into it; the id is
    // copied out before it goes.
    const Json reply = co_await std::move(call);
    const Json* session = presentValue(reply, "session");
    if (!session || !session->is_object())
        co_return Json();
    const Json* id = presentValue(*session, "id");
    co_return id ? *id : Json();
}

}  // namespace

// The same rule as objectOf, for a reply already in hand instead of a call still running.
Json objectOrEmpty(Json reply)
{
    return reply.is_object() ? std::move(reply) : Json::object();
}

std::optional<qint64> menuIdOf(const Json& configuration)
{
    auto found = configuration.find("menu_id");
    if (found == configuration.end() || found->is_null())
        return std::nullopt;
    // The text "12" is refused too: only a JSON number passes, unlike the ids read by apiIdOf.
    if (!found->is_number())
        throw ReplyShapeError("the configuration's menu_id is not a number");
    // A fraction is cut toward zero, so 12.0 and 12.9 both give 12.
    if (found->is_number_float())
        return static_cast<qint64>(std::trunc(found->get<double>()));
    return found->get<qint64>();
}

ApiId apiIdOf(const Json& id)
{
    if (id.is_number_float()) {
        const double value = id.get<double>();
        // The limit lies just under 2^63 (about 9.22e18), so the cast cannot overflow. 12.0 passes
        // and becomes 12; 12.5, an infinity or a NaN falls through to the plain text below.
        if (std::trunc(value) == value && std::fabs(value) < 9.2e18)
            return ApiId(static_cast<qint64>(value));
    }
    return ApiId(plainText(id));
}

PosApi::PosApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

// The client's calls take their path and body at once and hold what they
// need themselves, so the calls that hand the reply back as it is are plain
// functions; the others pass through one of the readers above.

QCoro::Task<Json> PosApi::getCart(QString token) const
{
    // A read goes through objectOf, so callers can look up keys without checking the reply's kind.
    // The cart changes below return the client's reply unchecked.
    return objectOf(client_->get(cartPath(token).text()));
}

QCoro::Task<Json> PosApi::addItem(QString token, qint64 productId, qint64 qty, std::optional<Json> options) const
{
    Json body{{"product_id", productId}, {"qty", qty}};
    // Options that are absent, empty or not an object leave the key out, so the body then holds
    // just the product and quantity.
    if (options && options->is_object() && !options->empty())
        body["options"] = std::move(*options);
    return client_->post(cartPath(token).fixed(QStringLiteral("items")).text(), std::move(body));
}

QCoro::Task<Json> PosApi::setItemQty(QString token, QString itemId, qint64 qty) const
{
    return client_->putPath(cartItemPath(token, itemId).text(), Json{{"qty", qty}});
}

QCoro::Task<Json> PosApi::removeItem(QString token, QString itemId) const
{
    return client_->deleteReturning(cartItemPath(token, itemId).text());
}

QCoro::Task<Json> PosApi::setOrderType(QString token, QString type) const
{
    // The order type travels in the path and no body is sent; customer, delivery zone and discount
    // work the same way.
    return client_->post(cartPath(token).fixed(QStringLiteral("order-types")).segment(type).text());
}

QCoro::Task<Json> PosApi::addCustomer(QString token, ApiId customerId) const
{
    return client_->post(cartPath(token).fixed(QStringLiteral("customers")).segment(customerId.text).text());
}

QCoro::Task<Json> PosApi::removeCustomer(QString token) const
{
    // The path names no customer, so the cart's token alone decides what is removed.
    return client_->deleteReturning(cartPath(token).fixed(QStringLiteral("customers")).text());
}

QCoro::Task<Json> PosApi::setDeliveryZone(QString token, ApiId zoneId) const
{
    return client_->post(cartPath(token).fixed(QStringLiteral("delivery-zones")).segment(zoneId.text).text());
}

QCoro::Task<Json> PosApi::applyDiscount(QString token, ApiId discountId) const
{
    return client_->post(cartPath(token).fixed(QStringLiteral("discounts")).segment(discountId.text).text());
}

QCoro::Task<Json> PosApi::removeDiscount(QString token) const
{
    return client_->deleteReturning(cartPath(token).fixed(QStringLiteral("discounts")).text());
}

QCoro::Task<Json> PosApi::applyVoucher(QString token, QString code) const
{
    // The voucher code goes in the body, whereas a discount is named by its id in the path.
    return client_->post(cartPath(token).fixed(QStringLiteral("vouchers")).text(), Json{{"code", toUtf8(code)}});
}

QCoro::Task<Json> PosApi::setItemPrice(QString token, QString itemId, std::optional<double> price) const
{
    // The key is always sent, as null when there is no price. A price of 0 is still a price and
    // goes as 0, so a free line differs from a cleared override.
    const Json value = price ? Json(*price) : Json(nullptr);
    return client_->putPath(cartItemPath(token, itemId).text(), Json{{"price_override", value}});
}

QCoro::Task<Json> PosApi::setItemNote(QString token, QString itemId, std::optional<QString> note) const
{
    // Only a note of length zero becomes null; the text is not trimmed here, so a note of spaces
    // is sent as it stands.
    const Json value = note && !note->isEmpty() ? Json(toUtf8(*note)) : Json(nullptr);
    return client_->putPath(cartItemPath(token, itemId).text(), Json{{"note", value}});
}

QCoro::Task<Json> PosApi::setItemTakeaway(QString token, QString itemId, bool isTakeaway) const
{
    return client_->putPath(cartItemPath(token, itemId).text(), Json{{"is_takeaway", isTakeaway}});
}

QCoro::Task<Json> PosApi::clearCart(QString token) const
{
    return client_->deleteReturning(cartPath(token).fixed(QStringLiteral("clear")).text());
}

QCoro::Task<Json> PosApi::configuration(QString viewerToken, std::optional<qint64> branchId) const
{
    // The chained path is a temporary that lives to the end of this statement, which is enough
    // because the client takes the text at once.
    return objectOf(client_->get(
        UrlPath(QStringLiteral("pos/viewer")).segment(viewerToken).fixed(QStringLiteral("configuration")).text(),
        branchQuery(branchId)));
}

QCoro::Task<Json> PosApi::menuItems(QString viewerToken, qint64 menuId) const
{
    // The menu id is a plain number here; menuIdOf reads it out of a configuration reply.
    return objectOf(client_->get(UrlPath(QStringLiteral("pos/viewer"))
                                     .segment(viewerToken)
                                     .fixed(QStringLiteral("menu-items"))
                                     .segment(menuId)
                                     .text()));
}

QCoro::Task<Json> PosApi::tablesViewer(std::optional<qint64> branchId) const
{
    return objectOf(client_->get(QStringLiteral("tables/viewer"), branchQuery(branchId)));
}

QCoro::Task<Json> PosApi::tableDetail(ApiId tableId) const
{
    return objectOf(client_->get(tablePath(tableId).text()));
}

QCoro::Task<> PosApi::splitTable(ApiId tableId) const
{
    return dropReply(client_->post(tablePath(tableId).fixed(QStringLiteral("split")).text()));
}

QCoro::Task<> PosApi::makeTableAvailable(ApiId tableId) const
{
    return dropReply(client_->patch(tablePath(tableId).fixed(QStringLiteral("make-available")).text()));
}

QCoro::Task<> PosApi::reserveTable(ApiId tableId) const
{
    return dropReply(client_->patch(tablePath(tableId).fixed(QStringLiteral("reserve")).text()));
}

QCoro::Task<> PosApi::transferTable(ApiId tableId, Json targetTableId) const
{
    // The target keeps the JSON kind it came with, number or text, while the table in the path is
    // always text. The waiter's id below is passed the same way.
    return dropReply(client_->post(tablePath(tableId).fixed(QStringLiteral("transfer")).text(),
                                   Json{{"target_table_id", std::move(targetTableId)}}));
}

QCoro::Task<> PosApi::assignTableWaiter(ApiId tableId, Json waiterId) const
{
    return dropReply(client_->patch(tablePath(tableId).fixed(QStringLiteral("assign-waiter")).text(),
                                    Json{{"waiter_id", std::move(waiterId)}}));
}

QCoro::Task<> PosApi::mergeTable(ApiId tableId, Json body) const
{
    return dropReply(client_->post(tablePath(tableId).fixed(QStringLiteral("merge")).text(), std::move(body)));
}

QCoro::Task<Json> PosApi::getMergeMeta(ApiId tableId) const
{
    return objectOf(client_->get(tablePath(tableId).fixed(QStringLiteral("merge")).fixed(QStringLiteral("meta")).text()));
}

QCoro::Task<Json> PosApi::submitOrder(QString token, Json body) const
{
    // The segment after "orders" is the cart token, not an order id as in orderPath.
    return client_->post(UrlPath(QStringLiteral("orders")).segment(token).text(), std::move(body));
}

QCoro::Task<Json> PosApi::updateOrder(QString token, ApiId orderId, Json body) const
{
    // Token first, then order: token "abc" and order 9 give orders/abc/9/update. Editing uses the
    // same order of segments.
    return client_->putPath(
        UrlPath(QStringLiteral("orders")).segment(token).segment(orderId.text).fixed(QStringLiteral("update")).text(),
        std::move(body));
}

QCoro::Task<Json> PosApi::addOrderRound(ApiId orderId, Json body) const
{
    // A round is addressed by the order alone; no cart token is involved.
    return client_->post(orderPath(orderId).fixed(QStringLiteral("rounds")).text(), std::move(body));
}

QCoro::Task<Json> PosApi::editOrder(QString token, ApiId orderId) const
{
    return objectOf(client_->get(
        UrlPath(QStringLiteral("orders")).segment(token).segment(orderId.text).fixed(QStringLiteral("edit")).text()));
}

QCoro::Task<Json> PosApi::showOrder(ApiId orderId) const
{
    return objectOf(client_->get(orderPath(orderId).fixed(QStringLiteral("show")).text()));
}

QCoro::Task<Json> PosApi::refundOrder(ApiId orderId, Json reasonId, Json registerId, QString note,
                                      std::optional<QString> refundPaymentMethod) const
{
    // Refund and cancellation share one body and differ only in the last path segment, so a change
    // to reasonBody affects both.
    return client_->post(orderPath(orderId).fixed(QStringLiteral("refund")).text(),
                         reasonBody(reasonId, registerId, note, refundPaymentMethod));
}

QCoro::Task<Json> PosApi::cancelOrder(ApiId orderId, Json reasonId, Json registerId, QString note,
                                      std::optional<QString> refundPaymentMethod) const
{
    return client_->post(orderPath(orderId).fixed(QStringLiteral("cancel")).text(),
                         reasonBody(reasonId, registerId, note, refundPaymentMethod));
}

QCoro::Task<Json> PosApi::moveToNextStatus(ApiId orderId) const
{
    return client_->patch(orderPath(orderId).fixed(QStringLiteral("move-to-next-status")).text());
}

QCoro::Task<Json> PosApi::markServed(ApiId orderId) const
{
    return client_->patch(orderPath(orderId).fixed(QStringLiteral("mark-served")).text());
}

QCoro::Task<Json> PosApi::storePayment(ApiId orderId, Json payments, QString paymentMode, Json registerId,
                                       Json sessionId, bool withPrint, std::optional<double> customerGivenAmount,
                                       std::optional<double> changeReturn) const
{
    // Register and session are always sent, as null when the caller has none.
    Json body{{"payments", std::move(payments)},
              {"payment_mode", toUtf8(paymentMode)},
              {"register_id", std::move(registerId)},
              {"session_id", std::move(sessionId)},
              {"with_print", withPrint}};
    // Tests whether an amount was given, not whether it is zero: change of 0 is sent as 0, and no
    // amount leaves the key out.
    if (customerGivenAmount)
        body["customer_given_amount"] = *customerGivenAmount;
    if (changeReturn)
        body["change_return"] = *changeReturn;
    return client_->post(orderPath(orderId).fixed(QStringLiteral("payments")).text(), std::move(body));
}

QCoro::Task<Json> PosApi::paymentMeta(ApiId orderId) const
{
    return objectOf(client_->get(orderPath(orderId).fixed(QStringLiteral("payments")).fixed(QStringLiteral("meta")).text()));
}

QCoro::Task<std::vector<Json>> PosApi::activeOrders(std::optional<qint64> branchId) const
{
    Json query = branchQuery(branchId);
    // Set whether or not a branch is given, so this query is never empty.
    query["include_dine_in"] = 1;
    return listOf(client_->get(QStringLiteral("orders/active"), std::move(query)), "orders", "data");
}

QCoro::Task<std::vector<Json>> PosApi::upcomingOrders(std::optional<qint64> branchId) const
{
    return listOf(client_->get(QStringLiteral("orders/upcoming"), branchQuery(branchId)), "orders", "data");
}

QCoro::Task<std::vector<Json>> PosApi::completedOrders(std::optional<qint64> branchId) const
{
    // Here the branch belongs inside "filters", not at the top level as for active and upcoming
    // orders: branch 3 gives {"filters": {"status": "completed", "branch_id": 3}}.
    Json filters{{"status", "completed"}};
    if (branchId)
        filters["branch_id"] = *branchId;
    return listOf(client_->get(QStringLiteral("orders"), Json{{"filters", std::move(filters)}}), "orders", "data");
}

QCoro::Task<std::vector<Json>> PosApi::reserveOrderNumbers(qint64 branchId, Json registerId, QString deviceId) const
{
    Json body{{"branch_id", branchId}, {"register_id", std::move(registerId)}, {"device_id", toUtf8(deviceId)}};
    // There is no fallback key, so a reply without "ranges" reads as no numbers reserved, not as
    // an error.
    return listOf(client_->post(QStringLiteral("orders/offline-numbers"), std::move(body)), "ranges");
}

QCoro::Task<Json> PosApi::createCustomer(QString name, QString phone, QString phoneCountryIsoCode, QString address,
                                         std::optional<Json> deliveryZoneId) const
{
    // These three are sent even when empty; the address counts as given only if something is left
    // after trimming.
    Json body{{"name", toUtf8(name)}, {"phone", toUtf8(phone)}, {"phone_country_iso_code", toUtf8(phoneCountryIsoCode)}};
    if (const QString trimmed = address.trimmed(); !trimmed.isEmpty())
        body["address"] = toUtf8(trimmed);
    if (deliveryZoneId)
        body["delivery_zone_id"] = std::move(*deliveryZoneId);
    body["customer_type"] = "regular";
    body["is_active"] = true;
    return client_->create(QStringLiteral("customers"), std::move(body));
}

QCoro::Task<std::vector<Json>> PosApi::searchCustomers(QString term) const
{
    // Asks for at most 20 matches, and only that page is read.
    Json query{{"filters", {{"search", toUtf8(term)}}}, {"per_page", 20}};
    return itemsOf(client_->list(QStringLiteral("customers"), std::move(query)));
}

QCoro::Task<std::vector<Json>> PosApi::reasons(QString type) const
{
    // The type is not part of the request: one page of up to 100 reasons of all types is fetched
    // and then filtered by reasonsOfType.
    return reasonsOfType(client_->list(QStringLiteral("reasons"), Json{{"per_page", 100}}), std::move(type));
}

QCoro::Task<Json> PosApi::cashMovement(QString direction, QString reason, double amount, Json registerId,
                                       QString reference, QString notes) const
{
    // The register's key is "pos_register_id" here and when opening a session, but "register_id"
    // for payments, refunds and the current-session lookup. The two are not interchangeable
    // between the bodies.
    Json body{{"direction", toUtf8(direction)},
              {"reason", toUtf8(reason)},
              {"amount", amount},
              {"pos_register_id", std::move(registerId)}};
    if (!reference.isEmpty())
        body["reference"] = toUtf8(reference);
    if (!notes.isEmpty())
        body["notes"] = toUtf8(notes);
    return client_->post(QStringLiteral("pos/cash-movements"), std::move(body));
}

QCoro::Task<Json> PosApi::branchDetail(ApiId branchId) const
{
    return objectOf(client_->get(UrlPath(QStringLiteral("branches")).segment(branchId.text).text()));
}

QCoro::Task<std::vector<Json>> PosApi::registers() const
{
    // No branch filter is sent, so openSessionExplicit has to sort out other branches' registers
    // itself.
    return itemsOf(client_->list(QStringLiteral("pos/registers")));
}

QCoro::Task<Json> PosApi::createRegister(Json body) const
{
    return client_->create(QStringLiteral("pos/registers"), std::move(body));
}

QCoro::Task<Json> PosApi::openSession(qint64 branchId, Json registerId, std::optional<double> openingFloat,
                                      QString notes) const
{
    Json body{{"branch_id", branchId}, {"pos_register_id", std::move(registerId)}};
    // An opening float of 0 is sent; only an absent one leaves the key out.
    if (openingFloat)
        body["opening_float"] = *openingFloat;
    if (const QString trimmed = notes.trimmed(); !trimmed.isEmpty())
        body["notes"] = toUtf8(trimmed);
    return client_->post(QStringLiteral("pos/sessions/open"), std::move(body));
}

QCoro::Task<Json> PosApi::currentSession(qint64 registerId, std::optional<qint64> branchId) const
{
    Json query{{"register_id", registerId}};
    if (branchId)
        query["branch_id"] = *branchId;
    // Reduces the reply to the session's id, which is what resolveSession needs; sessionShow reads
    // the whole session.
    return sessionIdOf(client_->get(QStringLiteral("pos/sessions/current"), std::move(query)));
}

QCoro::Task<std::vector<Json>> PosApi::openSessionsFor(Json registerId) const
{
    // Status and register both sit inside "filters", while the page size stays beside it.
    Json query{{"filters", {{"status", "open"}, {"pos_register_id", std::move(registerId)}}}, {"per_page", 5}};
    return itemsOf(client_->list(QStringLiteral("pos/sessions"), std::move(query)));
}

QCoro::Task<Json> PosApi::sessionShow(ApiId sessionId) const
{
    return objectOf(client_->get(sessionPath(sessionId).text()));
}

QCoro::Task<Json> PosApi::closingPreview(ApiId sessionId) const
{
    return objectOf(client_->get(sessionPath(sessionId).fixed(QStringLiteral("closing-preview")).text()));
}

QCoro::Task<Json> PosApi::closeSession(ApiId sessionId, double declaredCash, std::optional<double> carryForward,
                                       std::optional<QString> discrepancyReason) const
{
    Json body{{"declared_cash", declaredCash}};
    if (carryForward)
        body["carry_forward_amount"] = *carryForward;
    // An absent reason and one of only spaces end the same way, with no key in the body.
    if (discrepancyReason) {
        if (const QString trimmed = discrepancyReason->trimmed(); !trimmed.isEmpty())
            body["discrepancy_reason"] = toUtf8(trimmed);
    }
    return client_->putPath(sessionPath(sessionId).fixed(QStringLiteral("close")).text(), std::move(body));
}

QCoro::Task<Json> PosApi::sessionFormMeta(std::optional<qint64> branchId) const
{
    return objectOf(client_->get(QStringLiteral("pos/sessions/form/meta"), branchQuery(branchId)));
}

std::vector<Json> PosApi::pendingCarryForward(const Json& formMeta)
{
    // Makes no request: it reads a reply that sessionFormMeta has already fetched, and a missing
    // list reads as empty.
    return listFrom(formMeta, "pending_carry_forward");
}

QCoro::Task<RegisterSession> PosApi::resolveSession(Json configuration, std::optional<qint64> branchId) const
{
    // Points into the configuration, which this coroutine owns as a by-value parameter.
    const Json* configured = presentValue(configuration, "register_id");
    const std::optional<qint64> registerId = cloudNumberTruncated(configured);
    if (!registerId)
        co_return RegisterSession{};
    // The lookup needs a whole number, but the result keeps the cloud's own form: a register given
    // as the text "7" is looked up as 7 and returned as "7".
    Json asGiven = *configured;
    // A local copy that shares the client, so nothing after the wait depends on this object still
    // being alive.
    const PosApi api(client_);
    auto lookup = api.currentSession(*registerId, branchId);
    Json sessionId = co_await std::move(lookup);
    // With a register but no open session, the register is filled in and the session is null,
    // unlike the early return, where both are null.
    co_return RegisterSession{std::move(asGiven), std::move(sessionId)};
}

QCoro::Task<RegisterSession> PosApi::openSessionExplicit(qint64 branchId, QString notes,
                                                         std::optional<double> openingFloat,
                                                         std::optional<Json> registerId) const
{
    const PosApi api(client_);
    // A register given as JSON null counts as not given and starts the search below.
    Json chosen = registerId ? *registerId : Json();
    if (chosen.is_null()) {
        // Only a register of this branch, or one that belongs to no branch:
        // a session on another branch's register would book that branch's cash.
        auto listing = api.registers();
        const std::vector<Json> rows = co_await std::move(listing);
        // Branch ids are compared as text because a row may carry them as number or text; 3 and
        // 3.0 both read as "3".
        const QString branchText = QString::number(branchId);
        for (const Json& row : rows) {
            const Json branch = branchOfRegister(row);
            // A row with no branch passes this test. The first passing row with an id is taken,
            // whether it is the branch's own or belongs to none, so the listing's order decides.
            if (!branch.is_null() && apiIdOf(branch).text != branchText)
                continue;
            if (const Json* id = presentValue(row, "id")) {
                chosen = *id;
                break;
            }
        }
    }
    if (chosen.is_null()) {
        // Reached when no listed register fits. The name is an object keyed by language, and
        // "branch_id" ties the new register to this branch.
        Json body{{"name", {{"en", "Register 1"}}},
                  {"branch_id", branchId},
                  {"code", "REG-1"},
                  {"is_active", true},
                  {"note", "Auto-created by Tillora"}};
        auto creation = api.createRegister(std::move(body));
        const Json created = co_await std::move(creation);
        if (const Json* id = presentValue(created, "id"))
            chosen = *id;
    }
    // Stops before the opening request, so no session is asked for without a register. It is
    // reached when the reply to the creation carries no id.
    if (chosen.is_null())
        throw ReplyShapeError("the cloud gave no register to open the session on");
    // The register is passed as a copy, since it is also part of the result below.
    auto opening = api.openSession(branchId, chosen, openingFloat, notes);
    const Json opened = co_await std::move(opening);
    Json sessionId;
    // The id is looked for in three places and the first found wins: {"id": 41, "session_id": 9}
    // gives 41, and {"session": {"id": 41}} gives 41 too.
    if (const Json* id = presentValue(opened, "id"))
        sessionId = *id;
    else if (const Json* inner = presentValue(opened, "session_id"))
        sessionId = *inner;
    else if (const Json* session = presentValue(opened, "session"); session && session->is_object()) {
        if (const Json* nested = presentValue(*session, "id"))
            sessionId = *nested;
    }
    // By now the opening request itself has succeeded, since a failed one throws at the wait
    // above. This error therefore means the session's id is unknown, not that the cloud refused to
    // open one.
    if (sessionId.is_null())
        throw ReplyShapeError("the cloud's reply to opening a session names no session");
    co_return RegisterSession{std::move(chosen), std::move(sessionId)};
}

}  // namespace tillora
