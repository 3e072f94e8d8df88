#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>

#include "http/http_request.h"
#include "http/route_pattern.h"

namespace tillora {

// Routes by method and path pattern (see RoutePattern) to whatever the owner
// keeps per route: a handler function, a tag. Routes are tried in the order
// they were added and the first match wins. The method is compared exactly;
// "*" matches any. No match is the owner's 404, shaped as its clients expect.
template <class Route>
class HttpRouter {
public:
    struct Match {
        const Route* route;
        RouteParams params;
    };

    void add(const QString& method, const QString& pattern, Route route)
    {
        entries_.append({method, RoutePattern(pattern), std::move(route)});
    }

    std::optional<Match> find(const QString& method, const QString& path) const
    {
        for (const auto& entry : entries_) {
            if (entry.method != method && entry.method != QLatin1String("*"))
                continue;
            if (auto params = entry.pattern.match(path))
                return Match{&entry.route, std::move(*params)};
        }
        return std::nullopt;
    }

    // The request's method and its path without the query.
    std::optional<Match> find(const HttpRequest& request) const
    {
        return find(QString::fromLatin1(request.method), QString::fromLatin1(request.path()));
    }

private:
    struct Entry {
        QString method;
        RoutePattern pattern;
        Route route;
    };
    QList<Entry> entries_;
};

}  // namespace tillora
