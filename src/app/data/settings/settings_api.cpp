/*
 * Builds the path of a settings request, awaits the REST client and passes the reply through
 * asMap, so callers can index the result as an object. A failed request skips that step, as its
 * exception leaves through the co_await. The functions in detail watch the client provider, which
 * ties the API object and the loaded app settings to the current client.
 */
#include "data/settings/settings_api.h"

#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "http/url_path.h"

namespace tillora {

namespace {

UrlPath tabPath(const QString& tab)
{
    UrlPath path(QStringLiteral("settings"));
    path.segment(tab);
    return path;
}

}  // namespace

SettingsApi::SettingsApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

Json SettingsApi::asMap(Json value)
{
    return value.is_object() ? std::move(value) : Json::object();
}

QCoro::Task<Json> SettingsApi::section(QString tab) const
{
    // The copy lives in the coroutine frame, so the client outlasts the wait even if this object
    // is destroyed meanwhile.
    const auto client = client_;
    co_return asMap(co_await client->get(tabPath(tab).text()));
}

QCoro::Task<Json> SettingsApi::updateSection(QString tab, Json values) const
{
    const auto client = client_;
    co_return asMap(co_await client->putPath(tabPath(tab).fixed(QStringLiteral("update")).text(), std::move(values)));
}

QCoro::Task<Json> SettingsApi::appSettings() const
{
    const auto client = client_;
    co_return asMap(co_await client->get(QStringLiteral("app/settings")));
}

namespace detail {

std::shared_ptr<SettingsApi> buildSettingsApi(state::Ref& ref)
{
    return std::make_shared<SettingsApi>(ref.watch(apiClientProvider));
}

QCoro::Task<Json> loadAppSettings(state::Ref ref)
{
    const SettingsApi api(ref.watch(apiClientProvider));
    co_return co_await api.appSettings();
}

}  // namespace detail

}  // namespace tillora
