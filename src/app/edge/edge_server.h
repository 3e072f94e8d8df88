#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "edge/edge_branch_config.h"
#include "edge/edge_devices.h"
#include "edge/edge_identity.h"
#include "edge/edge_pairing.h"
#include "edge/edge_tls.h"
#include "http/http_router.h"
#include "http/http_server.h"
#include "json/json.h"

namespace tillora {

// A reply of the edge: a status and one JSON object. Errors are
// {"error": snake_case code, …}.
struct EdgeReply {
    int status = 200;
    Json body = Json::object();

    static EdgeReply error(int status, const char* code);
};

// What a route behind the device check is handed.
struct EdgeRouteRequest {
    HttpRequest request;
    EdgeDevice device;
    // Set for every route that needs the branch (all of them but the raster
    // self-check), which the server checks before calling the route.
    std::optional<EdgeBranchConfig> branch;
    RouteParams params;
};
using EdgeRoute = std::function<QCoro::Task<EdgeReply>(EdgeRouteRequest)>;

// A call of the staff API: the body (POST only; nothing when empty or not a
// JSON object), the device, the method, the path's segments after
// "/edge/v1/staff" (empty ones dropped, each percent-decoded) and the single
// "X-Staff-Session" header.
struct EdgeStaffCall {
    std::optional<Json> body;
    EdgeDevice device;
    QString method;
    QStringList segments;
    std::optional<QString> staffSession;
    EdgeBranchConfig branch;
};
using EdgeStaffRoute = std::function<QCoro::Task<EdgeReply>(EdgeStaffCall)>;

// The routes that the edge's other pieces serve. One left empty answers 404
// {"error": "not_found"} (after the device check, and after the branch check
// where the route needs a branch).
struct EdgeRoutes {
    EdgeRoute snapshot;     // GET /edge/v1/snapshot/…
    EdgeRoute refresh;      // POST /edge/v1/refresh
    EdgeRoute raster;       // POST /edge/v1/diagnostics/raster (works unconfigured)
    EdgeRoute activeOrder;  // GET /edge/v1/tables/…/active-order
    EdgeStaffRoute staff;   // any method, /edge/v1/staff and below
    EdgeRoute orders;       // any method, /edge/v1/orders and below
    EdgeRoute queue;        // any method, /edge/v1/queue and below
};

// The edge's HTTPS JSON server for the tablets: on every local IPv4 address,
// with the edge's own certificate, one request at a time across all
// connections. Health and the pairing claim are open; every other path needs
// a paired device's token ("Authorization: Bearer <token>"). Paths are
// compared as sent, methods exactly.
class EdgeServer : public QObject {
    Q_OBJECT
public:
    // `devices` and `pairing` are shared with the window and must outlive
    // the server.
    EdgeServer(EdgeIdentity identity, EdgeDeviceStore& devices, EdgePairing& pairing, EdgeTls tls, int port,
               std::optional<EdgeBranchConfig> branch, EdgeRoutes routes = {}, QObject* parent = nullptr);
    ~EdgeServer() override;

    // Binds 0.0.0.0 on the port (0: the system picks one) and serves, with
    // the note "edge: listening on 0.0.0.0:<port> (https)". Does nothing once
    // bound. Throws std::runtime_error when the port is taken or out of
    // range, or the key or certificate is unusable.
    void start();
    // The port listened on; nothing before a successful start.
    std::optional<int> boundPort() const;

    const EdgeIdentity& identity() const { return identity_; }
    const std::optional<EdgeBranchConfig>& branch() const { return branch_; }
    const EdgeTls& tls() const { return tls_; }
    int port() const { return port_; }

    // {service, status, api, protocol, version, build}.
    static Json health();
    // The current time in UTC; the routes take their clock from it.
    static QDateTime now();
    // The body as a JSON object: nothing when it is empty, not UTF-8, not
    // JSON or not an object.
    static std::optional<Json> readJson(const HttpRequest& request);
    // The one reply form: the status, JSON with "cache-control: no-store".
    static HttpResponse write(int status, const Json& body);
    static HttpResponse write(const EdgeReply& reply) { return write(reply.status, reply.body); }
    // The paired, active device of the request's single "authorization"
    // header ("Bearer " and the token, as sent). Throws DuplicateHeaderError
    // when the header came twice.
    std::optional<EdgeDevice> authenticate(const HttpRequest& request) const;

    // How the edge serves: one request at a time, its own refusals.
    static HttpServerOptions serverOptions();
    // The layer's own replies in the edge's form: 400 "bad_request", 408
    // "request_timeout", 413 "body_too_large", 414 "uri_too_long", 431
    // "headers_too_large", 500 "internal", 501 "not_implemented", 503
    // "busy", 505 "http_version_not_supported".
    static HttpResponse refusal(int status);

private:
    enum class Rule { health, claim, deviceMe, branch, snapshot, refresh, raster, activeOrder, staff, orders, queue };
    struct RuleEntry {
        Rule rule;
        bool needsBranch = false;
        // A further test of the raw path; a path it refuses can match no later
        // rule, so it gets the last rule's 404.
        bool (*accepts)(QByteArrayView path) = nullptr;
    };

    static QCoro::Task<HttpResponse> handle(QPointer<EdgeServer> server, HttpRequest request);
    HttpResponse claim(const HttpRequest& request);
    static QCoro::Task<HttpResponse> handleStaff(QPointer<EdgeServer> server, HttpRequest request, EdgeDevice device);
    EdgeRoute routeFor(Rule rule) const;

    EdgeIdentity identity_;
    EdgeDeviceStore& devices_;
    EdgePairing& pairing_;
    EdgeTls tls_;
    int port_;
    std::optional<EdgeBranchConfig> branch_;
    EdgeRoutes routes_;
    HttpRouter<RuleEntry> router_;
    std::unique_ptr<HttpServer> server_;
};

}  // namespace tillora
