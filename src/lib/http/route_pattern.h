#pragma once

#include <map>
#include <optional>

#include <QString>
#include <QStringList>

namespace tillora {

// The values a matched pattern gives, by placeholder name.
using RouteParams = std::map<QString, QString>;

// A path pattern such as "/api/v1/orders/{id}/lines". Paths are compared as
// sent: no escape is decoded and no "." segment or doubled "/" is folded
// before matching, so a path means what the client wrote.
// - A plain segment matches exactly that text.
// - "{name}" matches one non-empty segment; its value is percent-decoded
//   (UTF-8), so "a%2Fb" gives "a/b".
// - "{name*}", as the last segment only, matches the rest of the path, even
//   nothing: "/staff/{rest*}" matches "/staff", "/staff/" and "/staff/a/b".
//   Its value is the rest as sent, without the leading "/" and not decoded,
//   since its slashes still separate segments.
class RoutePattern {
public:
    explicit RoutePattern(const QString& pattern);

    std::optional<RouteParams> match(const QString& path) const;
    const QString& text() const { return text_; }

private:
    QString text_;
    QStringList segments_;
    QString tailName_;  // empty: no "{name*}" tail
};

}  // namespace tillora
