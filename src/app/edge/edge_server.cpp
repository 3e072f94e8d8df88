/*
 * Runs the tablets' HTTPS server and decides what each request may reach. A request is matched
 * against an ordered rule table; the open routes answer at once, and the rest pass the device
 * check, the path check and the branch check, in that order. What remains is answered here or
 * handed to a route supplied at construction, and its reply is written in one common JSON form.
 * Handlers are static coroutines with a guarded pointer to the server: they copy what they need
 * before a route starts, because the server may be gone when it finishes.
 */
#include "edge/edge_server.h"

#include <stdexcept>

#include <QHostAddress>

#include "data/diagnostics.h"
#include "edge/edge_json_file.h"
#include "http/url_path.h"

namespace tillora {

namespace {

constexpr QByteArrayView kStaffPrefix = "/edge/v1/staff";

// The closing slash is part of the prefix, so "/edge/v1/snapshot" alone is refused.
bool isSnapshotPath(QByteArrayView path)
{
    return path.startsWith("/edge/v1/snapshot/");
}

// Tests only the two ends of the path; what lies between is left to the route.
bool isActiveOrderPath(QByteArrayView path)
{
    return path.startsWith("/edge/v1/tables/") && path.endsWith("/active-order");
}

// Statuses not listed, 500 among them, become "internal".
const char* refusalCode(int status)
{
    switch (status) {
    case 400: return "bad_request";
    case 408: return "request_timeout";
    case 413: return "body_too_large";
    case 414: return "uri_too_long";
    case 431: return "headers_too_large";
    case 501: return "not_implemented";
    case 503: return "busy";
    case 505: return "http_version_not_supported";
    default: return "internal";
    }
}

// Orders and their rounds are small JSON; nothing a tablet sends comes near.
constexpr qint64 kMaxEdgeBodyBytes = 1024 * 1024;

}  // namespace

EdgeReply EdgeReply::error(int status, const char* code)
{
    return EdgeReply{status, Json{{"error", code}}};
}

// Only stores its parts and fills the rule table; no port is opened until start(). A rule's second
// value asks for a configured branch, and its third is a further path test.
EdgeServer::EdgeServer(EdgeIdentity identity, EdgeDeviceStore& devices, EdgePairing& pairing, EdgeTls tls, int port,
                       std::optional<EdgeBranchConfig> branch, EdgeRoutes routes, QObject* parent)
    : QObject(parent),
      identity_(std::move(identity)),
      devices_(devices),
      pairing_(pairing),
      tls_(std::move(tls)),
      port_(port),
      branch_(std::move(branch)),
      routes_(std::move(routes))
{
    // In this order; the first match decides. The two open routes come first.
    router_.add(QStringLiteral("GET"), QStringLiteral("/edge/v1/health"), {Rule::health});
    router_.add(QStringLiteral("POST"), QStringLiteral("/edge/v1/pair/claim"), {Rule::claim});
    router_.add(QStringLiteral("GET"), QStringLiteral("/edge/v1/device/me"), {Rule::deviceMe});
    router_.add(QStringLiteral("GET"), QStringLiteral("/edge/v1/branch"), {Rule::branch, true});
    router_.add(QStringLiteral("GET"), QStringLiteral("/edge/v1/snapshot/{rest*}"),
                {Rule::snapshot, true, &isSnapshotPath});
    router_.add(QStringLiteral("POST"), QStringLiteral("/edge/v1/refresh"), {Rule::refresh, true});
    // Needs no branch, so the self-check also works on an edge that is not configured yet.
    router_.add(QStringLiteral("POST"), QStringLiteral("/edge/v1/diagnostics/raster"), {Rule::raster});
    router_.add(QStringLiteral("GET"), QStringLiteral("/edge/v1/tables/{rest*}"),
                {Rule::activeOrder, true, &isActiveOrderPath});
    // "*" accepts any method here; telling methods apart is the route's task.
    router_.add(QStringLiteral("*"), QStringLiteral("/edge/v1/staff/{rest*}"), {Rule::staff, true});
    router_.add(QStringLiteral("*"), QStringLiteral("/edge/v1/orders/{rest*}"), {Rule::orders, true});
    router_.add(QStringLiteral("*"), QStringLiteral("/edge/v1/queue/{rest*}"), {Rule::queue, true});
}

EdgeServer::~EdgeServer() = default;

// The refusal hook gives replies made below the routes the same JSON form as the others.
HttpServerOptions EdgeServer::serverOptions()
{
    HttpServerOptions options;
    options.oneAtATime = true;
    options.limits.maxBodyBytes = kMaxEdgeBodyBytes;
    options.refusal = &EdgeServer::refusal;
    return options;
}

HttpResponse EdgeServer::refusal(int status)
{
    return write(status, Json{{"error", refusalCode(status)}});
}

// The server is kept only once it listens, so a failed start leaves nothing bound and may be tried
// again.
void EdgeServer::start()
{
    if (server_)
        return;
    // Checked before the cast to 16 bits below, which would turn 65536 into 0 and let the system
    // pick a port.
    if (port_ < 0 || port_ > 65535)
        throw std::runtime_error("edge: port " + std::to_string(port_) + " is out of range");
    const QSslConfiguration context = tls_.securityContext();
    auto server = std::make_unique<HttpServer>(
        [this](HttpRequest request) { return handle(QPointer<EdgeServer>(this), std::move(request)); },
        serverOptions());
    server->setErrorSink([](const QString& text) { Diagnostics::record(text, std::nullopt, QStringLiteral("edge-request")); });
    if (!server->listenSecure(context, QHostAddress::AnyIPv4, static_cast<quint16>(port_)))
        throw std::runtime_error(QStringLiteral("edge: could not listen on 0.0.0.0:%1: %2")
                                     .arg(port_)
                                     .arg(server->errorString())
                                     .toStdString());
    server_ = std::move(server);
    Diagnostics::note(QStringLiteral("edge: listening on %1:%2 (https)")
                          .arg(server_->address().toString())
                          .arg(server_->port()));
}

// Asks the listening server, since the configured port may be 0 and then differs from the one
// bound.
std::optional<int> EdgeServer::boundPort() const
{
    if (!server_ || !server_->isListening())
        return std::nullopt;
    return server_->port();
}

Json EdgeServer::health()
{
    return Json{{"service", "tillora-edge"}, {"status", "ok"}, {"api", "edge/v1"},
                {"protocol", 1},             {"version", "1.0.0"}, {"build", 14}};
}

QDateTime EdgeServer::now()
{
    return edgeNow();
}

std::optional<Json> EdgeServer::readJson(const HttpRequest& request)
{
    if (request.body.isEmpty())
        return std::nullopt;
    // The parser checks that strings are well-formed UTF-8; outside strings
    // any byte above ASCII is not JSON.
    auto value = parseJson(request.body);
    // Valid JSON that is an array, a string or a number counts as no body.
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

HttpResponse EdgeServer::write(int status, const Json& body)
{
    HttpResponse response = HttpResponse::json(status, edgeJsonText(body));
    response.headers.set("cache-control", "no-store");
    return response;
}

std::optional<EdgeDevice> EdgeServer::authenticate(const HttpRequest& request) const
{
    const auto header = request.headers.value("authorization");
    if (!header || !header->startsWith("Bearer "))
        return std::nullopt;
    // Skips the 7 characters of "Bearer ", so "Bearer abc" looks up "abc". The match is
    // case-sensitive.
    return devices_.authenticate(QString::fromUtf8(header->mid(7)));
}

// Returns a copy the caller can keep without the server. Staff is absent because its route has
// another type; it and the rules answered directly give an empty route.
EdgeRoute EdgeServer::routeFor(Rule rule) const
{
    switch (rule) {
    case Rule::snapshot: return routes_.snapshot;
    case Rule::refresh: return routes_.refresh;
    case Rule::raster: return routes_.raster;
    case Rule::activeOrder: return routes_.activeOrder;
    case Rule::orders: return routes_.orders;
    case Rule::queue: return routes_.queue;
    default: return {};
    }
}

QCoro::Task<HttpResponse> EdgeServer::handle(QPointer<EdgeServer> server, HttpRequest request)
{
    if (!server)
        co_return write(EdgeReply::error(500, "internal"));
    auto match = server->router_.find(request);
    const RuleEntry* entry = match ? match->route : nullptr;
    if (entry && entry->rule == Rule::health)
        co_return write(200, health());
    if (entry && entry->rule == Rule::claim)
        co_return server->claim(request);

    // The device check precedes the 404, so an unknown path without a valid token answers 401.
    const auto device = server->authenticate(request);
    if (!device)
        co_return write(EdgeReply::error(401, "unauthorized"));
    // A path that fails its rule's further test is treated like one that matched no rule.
    if (!entry || (entry->accepts && !entry->accepts(request.path())))
        co_return write(EdgeReply::error(404, "not_found"));
    if (entry->needsBranch && !server->branch_)
        co_return write(EdgeReply::error(409, "not_configured"));

    switch (entry->rule) {
    case Rule::deviceMe:
        co_return write(200, Json{{"device", device->toPublicJson()}, {"edge_id", toUtf8(server->identity_.edgeId)}});
    case Rule::branch:
        co_return write(200,
                        Json{{"branch", server->branch_->toPublicJson()}, {"edge_id", toUtf8(server->identity_.edgeId)}});
    case Rule::staff: {
        auto staff = handleStaff(server, std::move(request), *device);
        co_return co_await std::move(staff);
    }
    default:
        break;
    }

    // A route of another piece: held here, since the server is not touched
    // again once the route has started.
    const EdgeRoute route = server->routeFor(entry->rule);
    if (!route)
        co_return write(EdgeReply::error(404, "not_found"));
    // The match's parameters are moved out here, the last use of the lookup before the route runs.
    EdgeRouteRequest routed{std::move(request), *device, server->branch_, std::move(match->params)};
    auto routeTask = route(std::move(routed));
    const EdgeReply reply = co_await std::move(routeTask);
    co_return write(reply);
}

// Redeems the code first and adds the device second; a failure in the second step puts the code
// back and passes the error on.
HttpResponse EdgeServer::claim(const HttpRequest& request)
{
    const auto body = readJson(request);
    if (!body)
        return write(EdgeReply::error(400, "invalid_body"));
    // Read before redeeming, because the catch below needs the code to reinstate it.
    const auto offered = pairing_.current();
    if (!pairing_.redeem(jsonText(jsonMember(*body, "code"))))
        return write(EdgeReply::error(403, "invalid_code"));
    PairedDevice paired;
    try {
        paired = devices_.add(jsonText(jsonMember(*body, "device_name")));
    } catch (...) {
        // Nothing was paired: the tablet may claim again with the same code.
        pairing_.reinstate(*offered);
        throw;
    }
    return write(200, Json{{"device_id", toUtf8(paired.device.deviceId)},
                           {"name", toUtf8(paired.device.name)},
                           {"token", toUtf8(paired.token)},
                           {"edge_id", toUtf8(identity_.edgeId)}});
}

// Builds the staff call from the request. The caller has already checked the device and that a
// branch is set, so the branch is read here without a test.
QCoro::Task<HttpResponse> EdgeServer::handleStaff(QPointer<EdgeServer> server, HttpRequest request, EdgeDevice device)
{
    EdgeStaffCall call;
    call.method = QString::fromLatin1(request.method);
    if (request.method == "POST")
        call.body = readJson(request);
    // Doubled and trailing slashes after the prefix give the same segments as
    // the plain path.
    const QByteArray rest = request.path().mid(kStaffPrefix.size());
    // Splitting before decoding keeps an escaped slash from separating segments.
    // "/edge/v1/staff//a%20b/" leaves "//a%20b/", whose pieces are two empty ones, "a%20b" and an
    // empty one; the result is the single segment "a b".
    const QList<QByteArray> pieces = rest.split('/');
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty())
            continue;
        auto segment = decodePathSegment(piece);
        // A malformed escape names no resource; it is the client's fault,
        // not the edge's.
        if (!segment)
            co_return write(EdgeReply::error(404, "not_found"));
        call.segments.append(std::move(*segment));
    }
    // Without the header the session stays unset, which the route can tell from an empty one.
    if (const auto session = request.headers.value("X-Staff-Session"))
        call.staffSession = QString::fromUtf8(*session);
    call.device = std::move(device);
    call.branch = *server->branch_;
    // Copied into this frame so that the route's function object lives until its reply, even if
    // the server goes first.
    const EdgeStaffRoute route = server->routes_.staff;
    if (!route)
        co_return write(EdgeReply::error(404, "not_found"));
    auto staffTask = route(std::move(call));
    const EdgeReply reply = co_await std::move(staffTask);
    co_return write(reply);
}

}  // namespace tillora
