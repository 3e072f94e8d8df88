#pragma once

#include <memory>
#include <optional>

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include "cloud/cloud_reply.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_routes.h"
#include "cloud/cloud_state.h"

namespace tillora {
class HttpServer;
}

namespace tillora::cloud {

// The restaurants' cloud as the tests meet it: an HTTP server on 127.0.0.1
// with the endpoints of cloud_endpoints.cpp, in-memory state for two
// restaurants (the demo one and a second), a record of the requests and
// replies scripted per test. Like the real cloud, every route of the
// restaurant API serves the restaurant the request names in "X-Tenant" (or,
// without that header, the first label of its host) and answers 404 when it
// names none it knows; scripted replies stand in for routes, so they answer
// whatever the request names.
class StandinCloud {
public:
    struct Options {
        quint16 port = 0;  // 0: any free port
        QHostAddress address = QHostAddress::LocalHost;
        bool tls = false;  // HTTPS with a certificate made at start
        // The requests kept for requests(); the oldest go first. A cloud run
        // for hours by hand must not grow without end.
        qsizetype keptRequests = 10000;
        // Serves only the maker's central API (central_endpoints.h) instead
        // of the restaurants: no restaurant check, no restaurant routes.
        bool central = false;
    };
    // The central API on 127.0.0.2, any free port: the till treats
    // 127.0.0.1 and "localhost" as a build without a central address.
    static Options centralApi();

    StandinCloud();
    explicit StandinCloud(Options options);
    ~StandinCloud();
    StandinCloud(const StandinCloud&) = delete;
    StandinCloud& operator=(const StandinCloud&) = delete;

    // Starts listening; false (with errorString) when the port cannot be bound.
    bool start();
    QString errorString() const;
    quint16 port() const;
    // "http://127.0.0.1:port" (https with tls).
    QString origin() const;
    // The restaurant API base the till is given: origin + "/api/v1".
    QString apiBaseUrl() const;
    // The certificate presented over TLS, for a client to trust.
    QSslCertificate certificate() const;

    CloudRoutes& routes();
    // The demo restaurant's state, and any restaurant's by its code.
    CloudState& state();
    CloudState& state(const QString& restaurantCode);

    // Answers the next `times` requests of `method` to `path` (the path as
    // sent, without query; "{name}" stands for any one segment, as in a
    // route) with `reply` instead of the route; times < 0 means every such
    // request from now on. Scripts are used in order.
    void script(const QString& method, const QString& path, CloudReply reply, int times = 1);
    // As script, for a path under the restaurant API ("orders" is "/api/v1/orders").
    void scriptApi(const QString& method, const QString& path, CloudReply reply, int times = 1);

    QList<CloudRequest> requests() const;
    QList<CloudRequest> requestsTo(const QString& method, const QString& path) const;
    std::optional<CloudRequest> lastRequest() const;
    void clearRequests();

    struct Core;  // opaque; shared with replies still in flight

private:
    Options options_;
    std::shared_ptr<Core> core_;
    std::unique_ptr<HttpServer> server_;
};

}  // namespace tillora::cloud
