/*
 * Converts a saved account to and from JSON and makes changed copies of it. Both directions use
 * the same key strings, so a key renamed on one side only would make its field come back empty.
 */
#include "data/saved_user.h"

namespace tillora {

namespace {

QString textOf(const Json& json, const char* key)
{
    const auto found = json.find(key);
    return found == json.end() ? QString() : jsonText(*found);
}

}  // namespace

Json SavedUser::toJson() const
{
    Json json = Json::object();
    json["identifier"] = toUtf8(identifier);
    json["salt"] = toUtf8(salt);
    json["pin_hash"] = toUtf8(pinHash);
    json["enc_token"] = toUtf8(encToken);
    if (cashierName)
        json["cashier_name"] = toUtf8(*cashierName);
    return json;
}

SavedUser SavedUser::fromJson(const Json& json)
{
    SavedUser user;
    user.identifier = textOf(json, "identifier");
    user.salt = textOf(json, "salt");
    user.pinHash = textOf(json, "pin_hash");
    user.encToken = textOf(json, "enc_token");
    // The type test keeps get from throwing on a number or null; such a name stays unset, unlike
    // the four texts above, which go through jsonText.
    if (const auto name = json.find("cashier_name"); name != json.end() && name->is_string())
        user.cashierName = fromUtf8(name->get<std::string>());
    return user;
}

SavedUser SavedUser::withCashierName(std::optional<QString> name) const
{
    SavedUser copy = *this;
    copy.cashierName = std::move(name);
    return copy;
}

}  // namespace tillora
