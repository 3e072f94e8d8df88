/*
 * Keeps the handlers by method and path pattern, finds the one for a request, and gives a handler
 * its path parameters, JSON body and signed-in user.
 */
#include "cloud/cloud_routes.h"

namespace tillora::cloud {

QString CloudCall::param(const QString& name) const
{
    const auto found = params.find(name);
    return found == params.end() ? QString() : found->second;
}

Json CloudCall::body() const
{
    auto parsed = request.json();
    return parsed ? *parsed : Json::object();
}

std::optional<Json> CloudCall::user() const
{
    const auto authorization = request.headers.values("Authorization");
    // Exactly one Authorization header is accepted. "Bearer " is seven characters, so mid(7) below
    // leaves the bare token.
    if (authorization.size() != 1 || !authorization.first().startsWith("Bearer "))
        return std::nullopt;
    return state.userForToken(QString::fromUtf8(authorization.first().mid(7)));
}

CloudReply CloudCall::unauthenticated()
{
    return CloudReply::json(401, Json{{"message", "Unauthenticated."}});
}

void CloudRoutes::api(const QString& method, const QString& pattern, CloudRoute route)
{
    add(method, QString::fromLatin1(kApiPrefix) + u'/' + pattern, std::move(route));
}

void CloudRoutes::add(const QString& method, const QString& pattern, CloudRoute route)
{
    router_.add(method, pattern, Entry{std::move(route)});
}

void CloudRoutes::apiByPathToken(const QString& method, const QString& pattern, CloudRoute route)
{
    router_.add(method, QString::fromLatin1(kApiPrefix) + u'/' + pattern, Entry{std::move(route), true});
}

std::optional<CloudRoutes::Match> CloudRoutes::find(const QString& method, const QString& path) const
{
    auto found = router_.find(method, path);
    if (!found)
        return std::nullopt;
    // The match points at the stored function instead of copying it, so it must not outlive this
    // object. The parameters belong to this one call and are moved out.
    return Match{&found->route->route, std::move(found->params), found->route->demoWhenUnnamed};
}

}  // namespace tillora::cloud
