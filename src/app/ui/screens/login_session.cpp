/*
 * Turns a user name and password into a token and an optional cashier name, and starts the sync
 * that follows. requestLogin() takes the shared REST client from the container and passes it to
 * loginWithProfile(), which posts the credentials and checks the reply. A reply without a usable
 * token ends in an exception, so a returned profile has a token that is not empty.
 */
#include "ui/screens/login_session.h"

#include <stdexcept>

#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"

// The app settings come from the accounts area; until a build has them the
// header shows the built-in symbol.
#include "async/detached_task.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/sync_controller.h"

namespace tillora {

QCoro::Task<LoginProfile> loginWithProfile(const ApiClient& client, QString identifier, QString password)
{
    Json body = Json::object();
    body["identifier"] = identifier.toStdString();
    body["password"] = password.toStdString();
    const Json reply = unwrapReply(co_await client.send("POST", QStringLiteral("auth/login"), body));
    // Stays null when the reply is not an object or has neither key. For {"token": null,
    // "access_token": "abc"} the result is "abc", but {"token": "", "access_token": "abc"} fails
    // below, since an empty text is not null and blocks the fallback.
    Json token;
    if (reply.is_object()) {
        const auto it = reply.find("token");
        if (it != reply.end() && !it->is_null())
            token = *it;
        else if (const auto access = reply.find("access_token"); access != reply.end())
            token = *access;
    }
    // The type is checked before get<std::string>(), which would otherwise throw the JSON
    // library's own type error.
    if (!token.is_null() && !token.is_string())
        throw std::runtime_error("the sign-in reply's token is not text");
    if (token.is_null() || token.get<std::string>().empty())
        throw ApiException(ApiErrorKind::http, QStringLiteral("Login succeeded but no token in response"), std::nullopt,
            reply);
    LoginProfile profile{QString::fromStdString(token.get<std::string>()), std::nullopt};
    // The name is optional: a missing user or a name that is not text leaves cashierName unset,
    // and the sign-in still succeeds.
    if (const auto user = reply.find("user"); user != reply.end() && user->is_object()) {
        if (const auto name = user->find("name"); name != user->end() && name->is_string())
            profile.cashierName = QString::fromStdString(name->get<std::string>());
    }
    co_return profile;
}

QCoro::Task<LoginProfile> requestLogin(state::Container& container, QString identifier, QString password)
{
    // The local shared pointer keeps the client alive while the inner coroutine, which holds only
    // a reference to it, is suspended.
    const std::shared_ptr<ApiClient> client = container.read(apiClientProvider);
    co_return co_await loginWithProfile(*client, std::move(identifier), std::move(password));
}

void startFirstSync(state::Container& container)
{
    runDetached(container.notifier(syncControllerProvider)->syncNow(), QStringLiteral("sign-in-sync"));
}

const Json* appSettingsOf(state::Container& container)
{
    Q_UNUSED(container);
    return nullptr;
}

void watchAppSettings(state::Container& container, std::vector<state::Subscription>& subscriptions,
    std::function<void()> changed)
{
    Q_UNUSED(container);
    Q_UNUSED(subscriptions);
    Q_UNUSED(changed);
}

}  // namespace tillora
