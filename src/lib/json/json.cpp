/*
 * Wraps JSON parsing and member lookup so that malformed input or a missing member comes back as
 * an empty or null value instead of an exception.
 */
#include "json/json.h"

namespace tillora {

std::optional<Json> parseJson(const QByteArray& bytes)
{
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

const Json& jsonMember(const Json& object, const char* key)
{
    // Static, so the reference returned for a missing member stays valid after the call.
    static const Json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

QString jsonText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return fromUtf8(value.get<std::string>());
    return fromUtf8(value.dump());
}

}  // namespace tillora
