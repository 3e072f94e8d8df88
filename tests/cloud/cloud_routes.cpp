#include "cloud/cloud_routes.h"

#include <QUrl>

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
    entries_.append({method, pattern.split(u'/'), std::move(route)});
}

std::optional<CloudRoutes::Match> CloudRoutes::find(const QString& method, const QString& path) const
{
    const QStringList segments = path.split(u'/');
    for (const auto& entry : entries_) {
        if (entry.method != method || entry.segments.size() != segments.size())
            continue;
        Match match{&entry.route, {}};
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            const QString& want = entry.segments[i];
            if (want.startsWith(u'{') && want.endsWith(u'}') && !segments[i].isEmpty())
                match.params[want.mid(1, want.size() - 2)] = QUrl::fromPercentEncoding(segments[i].toUtf8());
            else
                matches = want == segments[i];
        }
        if (matches)
            return match;
    }
    return std::nullopt;
}

}  // namespace tillora::cloud
