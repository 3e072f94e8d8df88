/*
 * Lookups on a received request that answer nothing, or a fallback, when a value is absent or
 * unreadable.
 */
#include "cloud/cloud_request.h"

namespace tillora::cloud {

std::optional<QString> CloudRequest::header(const QByteArray& name) const
{
    const auto value = headers.value(name);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

std::optional<QString> CloudRequest::queryValue(const QString& name) const
{
    for (const auto& [key, value] : queryItems) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

qint64 CloudRequest::queryNumber(const char* name, qint64 fallback) const
{
    bool ok = false;
    // An absent value becomes an empty string, which toLongLong refuses just as it does "abc", so
    // both end in the fallback.
    const auto value = queryValue(QString::fromLatin1(name)).value_or(QString()).toLongLong(&ok);
    return ok ? value : fallback;
}

std::optional<Json> CloudRequest::json() const
{
    return parseJson(body);
}

}  // namespace tillora::cloud
