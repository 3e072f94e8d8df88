/*
 * Answers the till's HTTP requests in tests from restaurants held in memory. A request is first
 * recorded, then offered to the scripted replies, and only if none takes it over does its route
 * run against the restaurant it names. The resulting reply may then be delayed, stalled or dropped
 * before it is sent. Routes, restaurants, scripts and the request log sit in one shared core,
 * which the server's handler and unfinished replies hold as well, so they can outlast the cloud
 * object. Scripts must be in place before the request they are meant for arrives.
 */
#include "cloud/standin_cloud.h"

#include <coroutine>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include <QHostAddress>

#include "async/clock.h"
#include "cloud/central_endpoints.h"
#include "cloud/cloud_endpoints.h"
#include "http/http_server.h"
#include "http/route_pattern.h"
#include "tls/self_signed_certificate.h"

namespace tillora::cloud {

struct StandinCloud::Core {
    // A path here is a route pattern, not just a literal path. A positive count is used up request
    // by request; zero or less keeps the script for good.
    struct Script {
        QString method;
        QString path;
        CloudReply reply;
        int times;
    };

    CloudRoutes routes;
    std::map<QString, CloudState> restaurants{
        {QString::fromLatin1(demo::kTenant), CloudState(CloudState::demoRestaurant())},
        {QString::fromLatin1(second::kTenant), CloudState(CloudState::secondRestaurant())},
    };
    // Zero keeps every request.
    qsizetype keptRequests = 0;
    bool central = false;
    QList<CloudRequest> requests;
    std::deque<Script> scripts;
    // Made by the first start with TLS and then kept, so stopping and starting again shows the
    // same certificate.
    std::optional<SelfSignedIdentity> identity;
    // Replies that stall, each resumed when the cloud stops: a reply left
    // waiting for ever would keep its frame (and this core) to the end.
    std::vector<std::coroutine_handle<>> stalled;

    // Awaiting this always suspends and leaves the handle in the core's list. Nothing but the
    // destructor of StandinCloud resumes it.
    struct Stall {
        Core& core;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { core.stalled.push_back(handle); }
        void await_resume() const {}
    };

    // The oldest matching script wins, so several for one path are played in the order they were
    // added. With times 2, the first request leaves 1 and the second brings it to 0 and removes
    // the script.
    std::optional<CloudReply> takeScript(const QString& method, const QString& path)
    {
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            if (it->method != method || !RoutePattern(it->path).match(path))
                continue;
            // Copied before the count is touched, as erasing the script destroys its reply.
            CloudReply reply = it->reply;
            if (it->times > 0 && --it->times == 0)
                scripts.erase(it);
            return reply;
        }
        return std::nullopt;
    }

    CloudState& demoState() { return restaurants.at(QString::fromLatin1(demo::kTenant)); }

    void record(CloudRequest request)
    {
        requests.append(std::move(request));
        // Drops the oldest first: with a limit of 3, the fourth request pushes out the first.
        while (keptRequests > 0 && requests.size() > keptRequests)
            requests.removeFirst();
    }

    // The restaurant a request names: its "X-Tenant", else the first label
    // of a host name ("demo.tillora.app"); an address names none.
    CloudState* restaurantOf(const CloudRequest& request, bool demoWhenUnnamed)
    {
        QString code;
        // A header that is present decides alone, even when blank: an empty code finds no
        // restaurant and does not fall back to the demo one.
        if (const auto tenant = request.header("X-Tenant")) {
            code = tenant->trimmed();
        } else {
            const QString host = request.header("Host").value_or(QString()).section(u':', 0, 0);
            if (host.contains(u'.') && QHostAddress(host).isNull())
                code = host.section(u'.', 0, 0).toLower();
            else if (demoWhenUnnamed)
                code = QString::fromLatin1(demo::kTenant);
        }
        auto found = restaurants.find(code);
        return found == restaurants.end() ? nullptr : &found->second;
    }

    CloudReply answer(const CloudRequest& request)
    {
        // The script is used up here even when it lets the route run. Such a script lends only its
        // delay, drop and stall; status, headers and body come from the route.
        auto scripted = takeScript(request.method, request.path);
        if (scripted && !scripted->runsRoute)
            return *scripted;
        CloudReply routed = route(request);
        if (scripted) {
            routed.delay = scripted->delay;
            routed.drop = scripted->drop;
            routed.stall = scripted->stall;
        }
        return routed;
    }

    CloudReply route(const CloudRequest& request)
    {
        const auto match = routes.find(request.method, request.path);
        if (!match)
            return CloudReply::json(404, Json{{"message", "Not found."}});
        // The one tenant check of every route of the restaurant API. Files
        // outside it (product photos) are the demo restaurant's.
        CloudState* restaurant = &demoState();
        // The central API has no restaurants to tell apart, so it skips the check. The added slash
        // keeps out paths that merely begin with the same letters as the prefix.
        if (!central && request.path.startsWith(QString::fromLatin1(kApiPrefix) + u'/')) {
            restaurant = restaurantOf(request, match->demoWhenUnnamed);
            if (!restaurant)
                return CloudReply::json(404, Json{{"message", "No restaurant with this code."}});
        }
        CloudCall call{request, match->params, *restaurant};
        return (*match->route)(call);
    }
};

namespace {

CloudRequest record(const HttpRequest& request)
{
    CloudRequest recorded;
    recorded.method = QString::fromLatin1(request.method);
    recorded.path = QString::fromLatin1(request.path());
    recorded.query = QString::fromLatin1(request.query());
    recorded.queryItems = request.queryItems();
    recorded.headers = request.headers;
    recorded.body = request.body;
    return recorded;
}

// The core is shared so a reply still waiting can finish after the cloud is gone.
QCoro::Task<HttpResponse> serveRequest(std::shared_ptr<StandinCloud::Core> core, HttpRequest request)
{
    CloudRequest recorded = record(request);
    // Logged before answering, so requests that fail, stall or lose their connection can still be
    // found by a test.
    core->record(recorded);
    CloudReply reply;
    try {
        reply = core->answer(recorded);
    } catch (const std::exception& error) {
        // An exception from a route becomes a reply with its message, so a test sees the cause and
        // the server keeps running.
        reply = CloudReply::json(500, Json{{"message", std::string("stand-in cloud: ") + error.what()}});
    }
    // A stall takes precedence over delay and drop. The 503 is reached only once the cloud is
    // being destroyed.
    if (reply.stall) {
        StandinCloud::Core::Stall stall{*core};
        co_await stall;
        co_return HttpResponse::empty(503);
    }
    // The route has already run by now, so its changes to the state are visible while the client
    // is still waiting.
    if (reply.delay.count() > 0)
        co_await sleepFor(reply.delay);
    HttpResponse response;
    response.status = reply.status;
    response.headers = reply.headers;
    response.body = reply.body;
    response.writeBody = reply.writeBody;
    response.dropConnection = reply.drop;
    co_return response;
}

}  // namespace

StandinCloud::StandinCloud() : StandinCloud(Options{}) {}

StandinCloud::StandinCloud(Options options) : options_(std::move(options)), core_(std::make_shared<Core>())
{
    core_->keptRequests = options_.keptRequests;
    core_->central = options_.central;
    if (options_.central)
        registerCentralEndpoints(core_->routes);
    else
        registerCloudEndpoints(core_->routes);
    // The handler captures the core and not this object, which a waiting reply may outlive.
    auto core = core_;
    server_ = std::make_unique<HttpServer>(
        [core](HttpRequest request) { return serveRequest(core, std::move(request)); });
}

StandinCloud::Options StandinCloud::centralApi()
{
    Options options;
    options.address = QHostAddress(QStringLiteral("127.0.0.2"));
    options.central = true;
    return options;
}

StandinCloud::~StandinCloud()
{
    // The server goes first, so that no new request can stall while the waiting ones are being
    // ended. The list is emptied before the handles are resumed, so each is resumed exactly once.
    server_.reset();
    // At once, not on a later turn of the event loop that may never come:
    // with the server gone, each ends without a reply.
    for (const auto handle : std::exchange(core_->stalled, {}))
        handle.resume();
}

bool StandinCloud::start()
{
    if (!options_.tls)
        return server_->listen(options_.address, options_.port);
    if (!core_->identity) {
        core_->identity = makeSelfSignedIdentity(QStringLiteral("Tillora stand-in cloud"),
                                                 {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    }
    return server_->listenSecure(core_->identity->serverConfiguration(), options_.address, options_.port);
}

QString StandinCloud::errorString() const
{
    return server_->errorString();
}

quint16 StandinCloud::port() const
{
    return server_->port();
}

QString StandinCloud::origin() const
{
    // A server listening on every interface reports an address no client can connect to, so
    // loopback takes its place. The port is the server's own, not the one in the options.
    const QHostAddress address = server_->address();
    const QString host = address.isNull() || address == QHostAddress::Any || address == QHostAddress::AnyIPv4
                             ? QStringLiteral("127.0.0.1")
                             : address.toString();
    return QStringLiteral("%1://%2:%3").arg(options_.tls ? "https" : "http", host).arg(port());
}

QString StandinCloud::apiBaseUrl() const
{
    return origin() + QString::fromLatin1(kApiPrefix);
}

QSslCertificate StandinCloud::certificate() const
{
    // A null certificate until the cloud has been started with TLS.
    return core_->identity ? core_->identity->certificate : QSslCertificate();
}

CloudRoutes& StandinCloud::routes()
{
    return core_->routes;
}

CloudState& StandinCloud::state()
{
    return core_->demoState();
}

CloudState& StandinCloud::state(const QString& restaurantCode)
{
    // An unknown code throws std::out_of_range; no restaurant is created.
    return core_->restaurants.at(restaurantCode);
}

void StandinCloud::script(const QString& method, const QString& path, CloudReply reply, int times)
{
    core_->scripts.push_back({method, path, std::move(reply), times});
}

void StandinCloud::scriptApi(const QString& method, const QString& path, CloudReply reply, int times)
{
    // Give the path without a leading slash, as in "pos/shortcuts"; the prefix and slash are added
    // here.
    script(method, QString::fromLatin1(kApiPrefix) + u'/' + path, std::move(reply), times);
}

QList<CloudRequest> StandinCloud::requests() const
{
    return core_->requests;
}

QList<CloudRequest> StandinCloud::requestsTo(const QString& method, const QString& path) const
{
    QList<CloudRequest> found;
    for (const auto& request : core_->requests) {
        // Compares the whole path letter for letter and without the query, unlike scripts, which
        // match patterns.
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

std::optional<CloudRequest> StandinCloud::lastRequest() const
{
    if (core_->requests.isEmpty())
        return std::nullopt;
    return core_->requests.last();
}

void StandinCloud::clearRequests()
{
    core_->requests.clear();
}

}  // namespace tillora::cloud
