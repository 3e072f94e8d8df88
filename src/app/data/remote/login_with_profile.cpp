/*
 * Signs in with a password and reads the token and the cashier's name from the unwrapped reply.
 * The token is checked before the profile is built; the name may be missing.
 */
#include "data/remote/login_with_profile.h"

#include <stdexcept>

#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"

namespace tillora {

namespace {

// The result points into the object and lives no longer than it. A member that is null is still
// returned, so callers test for that.
const Json* memberOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

QCoro::Task<LoginProfile> loginWithProfile(const ApiClient& client, QString identifier, QString password)
{
    const Json body{{"identifier", toUtf8(identifier)}, {"password", toUtf8(password)}};
    const Json reply = unwrapReply(co_await client.send("POST", QStringLiteral("auth/login"), body));

    const Json* token = memberOf(reply, "token");
    // An empty "token" is not null, so it is not replaced: {"token": "", "access_token": "a"}
    // fails below.
    if (!token || token->is_null())
        token = memberOf(reply, "access_token");
    if (token && !token->is_null() && !token->is_string())
        throw std::runtime_error("the sign-in reply's token is not text");
    if (!token || token->is_null() || token->get<std::string>().empty())
        throw ApiException(ApiErrorKind::http, QStringLiteral("Login succeeded but no token in response"), std::nullopt,
                           reply);

    LoginProfile profile;
    profile.token = fromUtf8(token->get<std::string>());
    // A name of another type is passed over, and the sign-in still succeeds.
    if (const Json* user = memberOf(reply, "user"); user && user->is_object()) {
        if (const Json* name = memberOf(*user, "name"); name && name->is_string())
            profile.cashierName = fromUtf8(name->get<std::string>());
    }
    co_return profile;
}

}  // namespace tillora
