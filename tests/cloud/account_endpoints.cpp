// Sign-in and sign-out, the signed-in user with their role's permission
// keys, and the flat app settings.
#include "cloud/account_endpoints.h"

#include <algorithm>

#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

// Works byte by byte. The cast is needed because std::tolower is undefined for negative values,
// which a plain char can hold for bytes beyond ASCII.
std::string lowered(std::string text)
{
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// {name, permissions} of the user's role.
Json roleOf(CloudState& state, const Json& user)
{
    // A user without a role, or with one missing from the state, gets an empty permission list
    // instead of an error. The super admin's list is empty too: that role is recognised by its
    // name in holdsPermission(), not by its keys.
    const std::string roleName = user.value("role", std::string());
    Json role{{"name", roleName}, {"permissions", Json::array()}};
    const Json& roles = jsonMember(state.data, "roles");
    if (roles.is_object() && roles.contains(roleName))
        role["permissions"] = roles[roleName];
    return role;
}

// Answers 422 for missing fields, 401 when no user matches, and otherwise the user's fixed token
// with a short profile. No new token is made, so signing in again gives back the same one.
CloudReply login(CloudCall& call)
{
    const Json body = call.body();
    // A missing identifier or one that is not a string counts as empty, so it ends in the 422
    // below rather than in a type error.
    const std::string identifier = body.value("identifier", Json()).is_string() ? body["identifier"].get<std::string>() : "";
    const Json password = body.value("password", Json());
    if (identifier.empty() || !password.is_string() || password.get<std::string>().empty()) {
        Json errors = Json::object();
        // Both fields are checked before answering, so one reply can carry both errors.
        if (identifier.empty())
            errors["identifier"] = Json::array({"The identifier field is required."});
        if (!password.is_string() || password.get<std::string>().empty())
            errors["password"] = Json::array({"The password field is required."});
        return CloudReply::json(422, Json{{"message", "The given data was invalid."}, {"errors", errors}});
    }
    for (const auto& user : call.state.data["users"]) {
        // Username and email match in any case, the password only exactly: "OWNER" finds the user
        // "owner". A user without an email cannot match through it, because the identifier is not
        // empty here.
        const bool named = lowered(user.value("username", std::string())) == lowered(identifier)
                           || lowered(user.value("email", std::string())) == lowered(identifier);
        if (named && user.value("password", std::string()) == password.get<std::string>()) {
            // A fresh sign-in brings a token signed out before back. (Looked
            // up, not added: a new key would move the users under `user`.)
            if (const auto revoked = call.state.data.find("revoked_tokens"); revoked != call.state.data.end())
                revoked->erase(std::remove(revoked->begin(), revoked->end(), user["token"]), revoked->end());
            // The branch is passed on only for users who have one: the waiters do, the owner does
            // not.
            Json signedIn{{"id", user["id"]}, {"name", user["name"]}};
            if (user.contains("branch_id"))
                signedIn["branch_id"] = user["branch_id"];
            signedIn["role"] = roleOf(call.state, user);
            return CloudReply::json(200, Json{{"body", {{"token", user["token"]}, {"user", signedIn}}}});
        }
    }
    return CloudReply::json(401, Json{{"message", "These credentials do not match our records."}});
}

// The token stops working until its user signs in again.
CloudReply logout(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    // The list is made at the first sign-out; until then the key reads as null. login() removes
    // the token from it again.
    auto& revoked = call.state.data["revoked_tokens"];
    if (!revoked.is_array())
        revoked = Json::array();
    revoked.push_back((*user)["token"]);
    return CloudReply::json(200, Json{{"message", "Logged out."}});
}

// Unlike the sign-in reply this one carries the email and no branch.
CloudReply me(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    return CloudReply::json(200, Json{{"body",
                                       {{"id", (*user)["id"]},
                                        {"name", (*user)["name"]},
                                        {"email", user->value("email", std::string())},
                                        {"role", roleOf(call.state, *user)}}}});
}

// Needs no signed-in user, and answers an empty object when nothing was seeded.
CloudReply appSettings(CloudCall& call)
{
    return CloudReply::json(200, Json{{"body", call.state.data.value("app_settings", Json::object())}});
}

}  // namespace

void seedAccounts(Json& data)
{
    data["users"].push_back({{"id", 2},
                             {"name", "Olive Owner"},
                             {"username", demo::kOwnerUsername},
                             {"email", demo::kOwnerEmail},
                             {"password", demo::kOwnerPassword},
                             {"token", demo::kOwnerToken},
                             {"role", "super_admin"}});
    // Assigns all roles at once, while the owner above is appended to the users already there. So
    // seedWaiters() has to run after this, or its "waiter" role would be lost.
    data["roles"] = {
        {"cashier", Json::array({"admin.pos.index", "admin.orders.index", "admin.orders.create",
                                 "admin.customers.index", "admin.cash_sessions.create"})},
        {"super_admin", Json::array()},
    };
    data["app_settings"] = {{"app_name", "Demo Bistro"},
                            {"currency_precision", 2},
                            {"logo", "/logo.svg"},
                            {"logo_data_base64", ""}};
}

void seedWaiters(CloudState& state)
{
    // Adds one role beside the existing ones. Its keys let a waiter update orders and take
    // payments, but not create orders.
    state.data["roles"]["waiter"] = Json::array({"admin.tables.index", "admin.tables.update", "admin.orders.index",
                                                 "admin.orders.update", "admin.payments.create"});
    const auto waiter = [](qint64 id, const char* name, const char* username, const char* password,
                           const char* token, qint64 branch) {
        return Json{{"id", id},         {"name", name},   {"username", username},  {"password", password},
                    {"token", token},   {"role", "waiter"}, {"branch_id", branch}, {"is_active", true}};
    };
    state.data["users"].push_back(
        waiter(demo::kWaiterId, "Lina Waiter", demo::kWaiterUsername, demo::kWaiterPassword, demo::kWaiterToken, 1));
    state.data["users"].push_back(waiter(demo::kHarbourWaiterId, "Omar Waiter", demo::kHarbourWaiterUsername,
                                         demo::kHarbourWaiterPassword, demo::kHarbourWaiterToken, 2));
}

bool holdsPermission(const CloudState& state, const Json& user, const char* permission)
{
    const std::string role = user.value("role", std::string());
    // Has to come before the lookup, since the list seeded for this role is empty and would refuse
    // everything.
    if (role == "super_admin")
        return true;
    const Json& keys = jsonMember(jsonMember(state.data, "roles"), role.c_str());
    // A cashier holds "admin.orders.create" but not "admin.payments.create". A role without a list
    // of keys holds none.
    return keys.is_array() && std::find(keys.begin(), keys.end(), Json(permission)) != keys.end();
}

void registerAccountEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("POST"), QStringLiteral("auth/login"), login);
    routes.api(QStringLiteral("POST"), QStringLiteral("auth/logout"), logout);
    routes.api(QStringLiteral("GET"), QStringLiteral("accounts/me"), me);
    routes.api(QStringLiteral("GET"), QStringLiteral("app/settings"), appSettings);
}

}  // namespace tillora::cloud
