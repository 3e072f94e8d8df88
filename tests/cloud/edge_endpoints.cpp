// Orders and rounds that edge servers push with their branch's edge
// credential. Pushes come at least once; each uuid is kept once and a repeat
// answers what the first got.
#include "cloud/edge_endpoints.h"

#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

bool edgeTokenAccepted(CloudCall& call)
{
    const std::string expected = call.state.data.value("edge_token", std::string(kDemoEdgeToken));
    const auto sent = call.request.header("X-Edge-Token");
    return sent && !sent->isEmpty() && toUtf8(*sent) == expected;
}

CloudReply refusedEdge()
{
    return CloudReply::json(401, Json{{"message", "Unknown edge credential."}});
}

Json answerFor(const Json& held)
{
    return Json{{"body",
                 {{"order_id", held["order_id"]},
                  {"reference_no", held["reference_no"]},
                  {"total", {{"amount", held["order_id"].get<qint64>() * 100}, {"currency", "SAR"}}}}}};
}

// Keeps `key` of the body once under `collection`; the answer of the first.
CloudReply keepOnce(CloudCall& call, const char* collection, const char* key)
{
    const Json body = call.body();
    const Json& uuid = jsonMember(body, key);
    if (!uuid.is_string() || uuid.get<std::string>().empty())
        return CloudReply::json(422, Json{{"message", std::string("The ") + key + " is missing."}});
    Json& held = call.state.data[collection];
    if (!held.is_object())
        held = Json::object();
    const std::string id = uuid.get<std::string>();
    if (held.contains(id))
        return CloudReply::json(200, answerFor(held[id]));
    const qint64 orderId = call.state.nextId(collection);
    held[id] = Json{{"request", body}, {"order_id", orderId}, {"reference_no", "E-" + std::to_string(orderId)}};
    return CloudReply::json(201, answerFor(held[id]));
}

CloudReply pushOrder(CloudCall& call)
{
    if (!edgeTokenAccepted(call))
        return refusedEdge();
    return keepOnce(call, "edge_orders", "uuid");
}

CloudReply pushRound(CloudCall& call)
{
    if (!edgeTokenAccepted(call))
        return refusedEdge();
    return keepOnce(call, "edge_rounds", "round_uuid");
}

}  // namespace

const Json& edgeOrdersHeld(const CloudState& state)
{
    return jsonMember(state.data, "edge_orders");
}

const Json& edgeRoundsHeld(const CloudState& state)
{
    return jsonMember(state.data, "edge_rounds");
}

void registerEdgeEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("POST"), QStringLiteral("edge/orders"), pushOrder);
    routes.api(QStringLiteral("POST"), QStringLiteral("edge/orders/{parent}/rounds"), pushRound);
}

}  // namespace tillora::cloud
