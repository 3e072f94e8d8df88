#pragma once

#include <memory>

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

class ApiClient;

// The till's client for the restaurant's settings: one settings tab with its
// option lists, writing a tab back, and the flat app settings. Failures of the
// REST client pass through unchanged.
class SettingsApi {
public:
    explicit SettingsApi(std::shared_ptr<ApiClient> client);

    // GET "settings/<tab>": {"settings": …, "meta": …}; not an object gives {}.
    QCoro::Task<Json> section(QString tab) const;
    // PUT "settings/<tab>/update" with the whole object; not an object gives {}.
    QCoro::Task<Json> updateSection(QString tab, Json values) const;
    // GET "app/settings"; not an object gives {}.
    QCoro::Task<Json> appSettings() const;

    // An object as it is, anything else as a new empty object.
    static Json asMap(Json value);

private:
    std::shared_ptr<ApiClient> client_;
};

namespace detail {
std::shared_ptr<SettingsApi> buildSettingsApi(state::Ref& ref);
QCoro::Task<Json> loadAppSettings(state::Ref ref);
}  // namespace detail

// A SettingsApi over the current REST client, new with every new client.
inline const state::Provider<std::shared_ptr<SettingsApi>> settingsApiProvider(&detail::buildSettingsApi,
                                                                              {.name = "settingsApiProvider"});

// The restaurant's app settings object, loaded on first read and again when
// the REST client changes or the holder is invalidated; kept for the life of
// the application. A failed load leaves the error state. Readers that take the
// current value should use dataOrNull: nothing is known while a load runs.
inline const state::FutureProvider<Json> appSettingsProvider(&detail::loadAppSettings, {.name = "appSettingsProvider"});

}  // namespace tillora
