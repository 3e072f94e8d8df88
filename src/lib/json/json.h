#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace tillora {

// Keys stay in the order received and integers stay apart from reals; the
// cloud's page rules and the push bodies rely on both.
using Json = nlohmann::ordered_json;

inline std::string toUtf8(const QString& text)
{
    return text.toStdString();
}

inline QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Parses UTF-8 JSON; std::nullopt when the bytes are not JSON.
std::optional<Json> parseJson(const QByteArray& bytes);

// The member `key` of an object; null when the value is not an object or
// has no such member. The reference stays valid while `object` does.
const Json& jsonMember(const Json& object, const char* key);

// A JSON value as the till shows it: a string's own text, other values in
// their compact JSON form, null as the empty text.
QString jsonText(const Json& value);

}  // namespace tillora
