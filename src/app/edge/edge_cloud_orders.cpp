/*
 * Turns a queued order or round into a JSON post to the cloud and the cloud's reply into one of
 * four outcomes: confirmed, rejected, blocked or unavailable. push() picks path and payload by
 * whether the order is a round, sends it and hands the answer to judged(). Failures to send and
 * unexpected exceptions end as unavailable, so the caller has one result type to act on.
 */
#include "edge/edge_cloud_orders.h"

#include "data/diagnostics.h"
#include "http/url_path.h"

namespace tillora {

namespace {

QList<std::pair<QByteArray, QByteArray>> edgeHeaders(const EdgeBranchConfig& config)
{
    return {{"Accept", "application/json"},
            {"X-Tillora-Client", "edge"},
            {"X-Tenant", config.tenantSlug.toUtf8()},
            {"X-Edge-Token", config.edgeToken.value_or(QString()).toUtf8()}};
}

Json itemsOf(const EdgeOrder& order)
{
    Json lines = Json::array();
    for (const EdgeOrderItem& item : order.items)
        lines.push_back(item.toJson());
    return lines;
}

EdgePushResult unavailable(std::optional<int> status = std::nullopt, std::optional<QString> message = std::nullopt)
{
    EdgePushResult result;
    result.outcome = EdgePushOutcome::unavailable;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// Sorts by status. For example, 201 with a body confirms, 422 rejects, 403 blocks, and 302, 429 or
// 500 fall through to unavailable.
EdgePushResult judged(const EdgeOrder& order, const EdgeCloudAnswer& answer)
{
    const int status = answer.status;
    const QString uuid = order.uuid;
    EdgePushResult result;
    result.status = status;
    result.message = answer.message;
    if (status == 200 || status == 201) {
        const Json& body = jsonMember(answer.data, "body");
        // Without a body there is nothing to confirm the order by, so a 200 ends as unavailable
        // too, and without a status in the result.
        if (!body.is_object()) {
            Diagnostics::note(QStringLiteral("edge: order ") + uuid + QStringLiteral(" pushed but the response had no body"));
            return unavailable();
        }
        result.outcome = EdgePushOutcome::confirmed;
        result.message.reset();
        // Each of the three fields is taken only when it has the expected type; a missing one
        // leaves the order confirmed all the same.
        if (const Json& id = jsonMember(body, "order_id"); id.is_number_integer())
            result.cloudOrderId = id.get<qint64>();
        if (const Json& reference = jsonMember(body, "reference_no"); reference.is_string())
            result.referenceNo = fromUtf8(reference.get<std::string>());
        if (const Json& total = jsonMember(body, "total"); total.is_object())
            result.total = total;
        return result;
    }
    // A 409 refuses a round for good, while a plain order answered with 409 goes on to the last
    // line and stays unavailable.
    if (status == 400 || status == 422 || (status == 409 && order.isRound())) {
        Diagnostics::note(QStringLiteral("edge: order %1 refused by the cloud (%2)").arg(uuid).arg(status));
        result.outcome = EdgePushOutcome::rejected;
        return result;
    }
    if (status == 401 || status == 403 || status == 404) {
        Diagnostics::note(QStringLiteral("edge: order %1 blocked by the installation (%2)").arg(uuid).arg(status));
        result.outcome = EdgePushOutcome::blocked;
        return result;
    }
    Diagnostics::note(QStringLiteral("edge: order %1 push failed with %2 — keeping it").arg(uuid).arg(status));
    return unavailable(status, answer.message);
}

}  // namespace

// The client is built from the stored config_, not from the moved-from parameter, so config_ has
// to stay declared before client_.
EdgeCloudOrders::EdgeCloudOrders(EdgeBranchConfig config, EdgeCloudClient::Limits limits)
    : config_(std::move(config)),
      client_(std::make_unique<EdgeCloudClient>(config_.cloudBaseUrl(), edgeHeaders(config_), limits))
{
}

Json EdgeCloudOrders::body(const EdgeOrder& order) const
{
    Json json{{"uuid", toUtf8(order.uuid)}};
    if (config_.registerId)
        json["register_id"] = *config_.registerId;
    json["type"] = toUtf8(order.type);
    json["submit_action"] = toUtf8(order.submitAction);
    json["placed_at"] = edgeTimeText(order.placedAt);
    // Leaves the key out when there is no value, instead of sending null; a guest count of 0 is a
    // value and is sent.
    const auto put = [&json](const char* key, const std::optional<qint64>& value) {
        if (value)
            json[key] = *value;
    };
    put("table_id", order.tableId);
    put("waiter_id", order.waiterId);
    put("acting_user_id", order.actingUserId);
    put("guest_count", order.guestCount);
    if (order.notes)
        json["notes"] = toUtf8(*order.notes);
    json["items"] = itemsOf(order);
    return json;
}

Json EdgeCloudOrders::roundBody(const EdgeOrder& order) const
{
    Json json{{"round_uuid", toUtf8(order.uuid)}};
    // Unlike in body(), the key is there even without a table, as null.
    json["table_id"] = order.tableId ? Json(*order.tableId) : Json(nullptr);
    if (order.waiterId)
        json["waiter_id"] = *order.waiterId;
    if (order.actingUserId)
        json["acting_user_id"] = *order.actingUserId;
    json["items"] = itemsOf(order);
    return json;
}

QString EdgeCloudOrders::roundPath(const QString& parentUuid)
{
    // The parent is encoded because it is data: a "/" in it would otherwise split into two path
    // segments.
    return QStringLiteral("/edge/orders/") + encodePathSegment(parentUuid) + QStringLiteral("/rounds");
}

void EdgeCloudOrders::close()
{
    client_->close();
}

// Takes the order by value, since the coroutine still reads it after the wait, when a caller's
// object might be gone.
QCoro::Task<EdgePushResult> EdgeCloudOrders::push(EdgeOrder order)
{
    try {
        const bool round = order.isRound();
        // The parent is dereferenced on the word of isRound() alone, so a round must have one.
        const QString path = round ? roundPath(*order.parentUuid) : QStringLiteral("/edge/orders");
        Json payload = round ? roundBody(order) : body(order);
        const EdgeCloudAnswer answer = co_await client_->send("POST", path, std::move(payload));
        co_return judged(order, answer);
    } catch (const EdgeCloudUnreached& unreached) {
        Diagnostics::note(QStringLiteral("edge: order %1 push unavailable (%2)").arg(order.uuid, unreached.kind()));
        co_return unavailable(std::nullopt, unreached.kind());
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-order-push"));
        co_return unavailable();
    }
}

}  // namespace tillora
