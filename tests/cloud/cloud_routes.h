#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "cloud/cloud_reply.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_state.h"
#include "http/http_router.h"

namespace tillora::cloud {

// What a route gets: the request, the values of the pattern's "{name}"
// segments (percent-decoded) and the cloud's state to read and change.
struct CloudCall {
    const CloudRequest& request;
    RouteParams params;
    CloudState& state;

    QString param(const QString& name) const;
    // The request body as JSON, or an empty object when it is none.
    Json body() const;
    // The signed-in user for the request's bearer token, or nothing.
    std::optional<Json> user() const;
    // 401 as the cloud answers it when the token is missing or unknown.
    static CloudReply unauthenticated();
};

using CloudRoute = std::function<CloudReply(CloudCall&)>;

// The endpoints the stand-in cloud answers, over the server layer's router:
// patterns are paths whose segments may be "{name}" placeholders; the first
// match in order wins.
class CloudRoutes {
public:
    // A path under the restaurant API ("auth/login" serves "/api/v1/auth/login").
    void api(const QString& method, const QString& pattern, CloudRoute route);
    // A full path ("/app/version/check").
    void add(const QString& method, const QString& pattern, CloudRoute route);
    // A path under the restaurant API whose own segments are the credential
    // (the customer display's cart token, sent with no restaurant header): a
    // request that names no restaurant, as one to a loopback address does,
    // is the demo restaurant's.
    void apiByPathToken(const QString& method, const QString& pattern, CloudRoute route);

    struct Match {
        const CloudRoute* route;
        RouteParams params;
        bool demoWhenUnnamed = false;
    };
    std::optional<Match> find(const QString& method, const QString& path) const;

private:
    struct Entry {
        CloudRoute route;
        bool demoWhenUnnamed = false;
    };
    HttpRouter<Entry> router_;
};

inline constexpr auto kApiPrefix = "/api/v1";

}  // namespace tillora::cloud
