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

std::optional<Json> CloudRequest::json() const
{
    return parseJson(body);
}

}  // namespace tillora::cloud
