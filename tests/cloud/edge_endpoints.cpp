// What edge servers ask of the cloud: the orders and rounds they push with
// their branch's edge credential (pushes come at least once; each uuid is
// kept once and a repeat answers what the first got), and their reads, in
// the edge's form {"body": …}: menu, waiters, open sessions and a table's
// active order with the edge credential, the table plan, printers, products
// and categories with a bearer token.
#include "cloud/edge_endpoints.h"

#include "cloud/cloud_endpoints.h"
#include "cloud/printer_store.h"
#include "cloud/register_endpoints.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/sync_endpoints.h"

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

// The branch the edge credential belongs to.
qint64 edgeBranch(CloudState& state)
{
    return state.data.value("edge_branch_id", qint64(1));
}

template <class F>
CloudRoute withEdgeToken(F answer)
{
    return [answer = std::move(answer)](CloudCall& call) -> CloudReply {
        if (!edgeTokenAccepted(call))
            return refusedEdge();
        return CloudReply::json(200, Json{{"body", answer(call)}});
    };
}

Json menu(CloudCall& call)
{
    Json& viewer = viewer_state::viewer(call.state);
    return Json{{"categories", viewer.value("categories", Json::array())},
                {"products", viewer.value("products", Json::array())}};
}

Json waiters(CloudCall& call)
{
    return Json{{"waiters", viewer_state::branchSettings(call.state, edgeBranch(call.state)).value("waiters", Json::array())}};
}

Json openSessions(CloudCall& call)
{
    Json open = Json::array();
    for (const auto& session : register_state::sessions(call.state)) {
        if (session.value("status", std::string()) != "open" || session.value("branch_id", Json()) != edgeBranch(call.state))
            continue;
        const Json& named = jsonMember(session, "pos_register");
        open.push_back(Json{{"session_id", session["id"]},
                            {"register_id", session["pos_register_id"]},
                            {"register_name", jsonMember(named, "name")}});
    }
    return Json{{"sessions", open}};
}

// The order a table row of the plan carries, when it has one.
CloudReply activeOrder(CloudCall& call)
{
    if (!edgeTokenAccepted(call))
        return refusedEdge();
    bool ok = false;
    const qint64 tableId = call.param(QStringLiteral("table")).toLongLong(&ok);
    for (const auto& table : viewer_state::tables(call.state, edgeBranch(call.state))) {
        if (!ok || table.value("id", Json()) != tableId)
            continue;
        const Json& order = jsonMember(table, "order");
        if (order.is_null())
            break;
        return CloudReply::json(200, Json{{"body", order}});
    }
    return CloudReply::json(404, Json{{"message", "The table has no active order."}});
}

std::optional<qint64> branchQuery(const CloudRequest& request)
{
    bool ok = false;
    const qint64 id = request.queryValue(QStringLiteral("branch_id")).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The bearer reads in the edge's form, for the branch of the query.
Json bearerBody(CloudCall& call, const std::string& resource)
{
    const auto branch = branchQuery(call.request);
    if (resource == "tables")
        return Json{{"tables", viewer_state::tables(call.state, branch)}};
    if (resource == "printers") {
        Json rows = Json::array();
        for (const auto& printer : printer_state::printers(call.state)) {
            const Json& owner = jsonMember(printer, "branch_id");
            if (!branch || owner.is_null() || owner == *branch)
                rows.push_back(printer);
        }
        return Json{{"printers", rows}};
    }
    if (resource == "products")
        return Json{{"products", sync_state::products(call.state)}};
    return Json{{"categories", viewer_state::viewer(call.state).value("categories", Json::array())}};
}

bool fromEdge(const CloudCall& call)
{
    return call.request.header("X-Tillora-Client") == QStringLiteral("edge");
}

}  // namespace

CloudRoute edgeReadOr(const char* resource, CloudRoute generic)
{
    return [resource = std::string(resource), generic = std::move(generic)](CloudCall& call) -> CloudReply {
        if (!fromEdge(call))
            return generic(call);
        if (!call.user())
            return CloudCall::unauthenticated();
        return CloudReply::json(200, Json{{"body", bearerBody(call, resource)}});
    };
}

namespace {

void registerEdgeReads(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("edge/menu"), withEdgeToken(menu));
    routes.api(QStringLiteral("GET"), QStringLiteral("edge/waiters"), withEdgeToken(waiters));
    routes.api(QStringLiteral("GET"), QStringLiteral("edge/sessions"), withEdgeToken(openSessions));
    routes.api(QStringLiteral("GET"), QStringLiteral("edge/tables/{table}/active-order"), activeOrder);
    // The table plan, printers and products are the back office's and the
    // sync's lists too: their registrations hand the edge's reads here
    // through edgeReadOr. Only an edge reads categories this way.
    routes.api(QStringLiteral("GET"), QStringLiteral("sync/categories"), edgeReadOr("categories", [](CloudCall&) {
                   return CloudReply::json(404, Json{{"message", "Not found."}});
               }));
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
    registerEdgeReads(routes);
}

}  // namespace tillora::cloud
