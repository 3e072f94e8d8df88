#include "ui/screens/login_session.h"

#include <stdexcept>

#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"

// The REST client holder, the sync controller and the app settings come from
// the sync and accounts areas; until a build has them the sign-in says so.
#if __has_include("data/sync/api_client_provider.h")
#include "data/sync/api_client_provider.h"
#define TILLORA_HAS_API_CLIENT_HOLDER 1
#endif
#if __has_include("data/sync/sync_controller.h")
#include "async/detached_task.h"
#include "data/sync/sync_controller.h"
#define TILLORA_HAS_SYNC_CONTROLLER 1
#endif

namespace tillora {

QCoro::Task<LoginProfile> loginWithProfile(const ApiClient& client, QString identifier, QString password)
{
    Json body = Json::object();
    body["identifier"] = identifier.toStdString();
    body["password"] = password.toStdString();
    const Json reply = co_await client.send("POST", QStringLiteral("auth/login"), body);
    Json token;
    if (reply.is_object()) {
        const auto it = reply.find("token");
        if (it != reply.end() && !it->is_null())
            token = *it;
        else if (const auto access = reply.find("access_token"); access != reply.end())
            token = *access;
    }
    if (!token.is_null() && !token.is_string())
        throw std::runtime_error("the sign-in reply's token is not text");
    if (token.is_null() || token.get<std::string>().empty())
        throw ApiException(ApiErrorKind::http, QStringLiteral("Login succeeded but no token in response"), std::nullopt,
            reply);
    LoginProfile profile{QString::fromStdString(token.get<std::string>()), std::nullopt};
    if (const auto user = reply.find("user"); user != reply.end() && user->is_object()) {
        if (const auto name = user->find("name"); name != user->end() && name->is_string())
            profile.cashierName = QString::fromStdString(name->get<std::string>());
    }
    co_return profile;
}

QCoro::Task<LoginProfile> requestLogin(state::Container& container, QString identifier, QString password)
{
#ifdef TILLORA_HAS_API_CLIENT_HOLDER
    const std::shared_ptr<ApiClient> client = container.read(apiClientProvider);
    co_return co_await loginWithProfile(*client, std::move(identifier), std::move(password));
#else
    Q_UNUSED(container);
    Q_UNUSED(identifier);
    Q_UNUSED(password);
    throw std::logic_error("this build has no REST client holder");
    co_return LoginProfile{};
#endif
}

void startFirstSync(state::Container& container)
{
#ifdef TILLORA_HAS_SYNC_CONTROLLER
    runDetached(container.notifier(syncControllerProvider)->syncNow(), QStringLiteral("sign-in-sync"));
#else
    Q_UNUSED(container);
#endif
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
