/*
 * Splits a pattern at "/" once, in the constructor, and later compares paths with the stored
 * pieces one segment at a time. The constructor takes a tail placeholder off the list and keeps
 * its name apart. match() then has plain text and single-segment placeholders to walk, and joins
 * whatever is left over as the tail.
 */
#include "http/route_pattern.h"

#include <stdexcept>

#include <QUrl>

namespace tillora {

namespace {
bool isPlaceholder(const QString& segment)
{
    return segment.size() > 2 && segment.startsWith(u'{') && segment.endsWith(u'}');
}
}  // namespace

RoutePattern::RoutePattern(const QString& pattern) : text_(pattern), segments_(pattern.split(u'/'))
{
    for (qsizetype i = 0; i < segments_.size(); ++i) {
        const QString& segment = segments_[i];
        if (!isPlaceholder(segment) || !segment.endsWith(QLatin1String("*}")))
            continue;
        // A tail anywhere but last would make matching ambiguous.
        if (i != segments_.size() - 1 || segment.size() < 4)
            throw std::invalid_argument("route pattern: \"{name*}\" must be the last segment: " +
                                        pattern.toStdString());
        tailName_ = segment.mid(1, segment.size() - 3);
        segments_.removeLast();
    }
}

std::optional<RouteParams> RoutePattern::match(const QString& path) const
{
    const QStringList segments = path.split(u'/');
    const bool hasTail = !tailName_.isEmpty();
    // With a tail the path may have extra segments but not fewer; otherwise the counts must be
    // equal. Either way segments[i] below stays in range. "/a/{id}" splits into "", "a" and
    // "{id}", so "/a/7/", with four pieces, does not match.
    if (hasTail ? segments.size() < segments_.size() : segments.size() != segments_.size())
        return std::nullopt;
    RouteParams params;
    for (qsizetype i = 0; i < segments_.size(); ++i) {
        const QString& want = segments_[i];
        if (isPlaceholder(want)) {
            if (segments[i].isEmpty())
                return std::nullopt;
            params[want.mid(1, want.size() - 2)] = QUrl::fromPercentEncoding(segments[i].toUtf8());
        } else if (want != segments[i]) {
            return std::nullopt;
        }
    }
    if (hasTail)
        params[tailName_] = segments.mid(segments_.size()).join(u'/');
    return params;
}

}  // namespace tillora
