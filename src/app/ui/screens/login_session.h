#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

class ApiClient;

// What a password sign-in gives: the bearer token and the cashier's name.
struct LoginProfile {
    QString token;
    std::optional<QString> cashierName;
};

// POST "auth/login" with {"identifier", "password"}. The token is the
// reply's "token", or "access_token" only when "token" is absent or null; a
// missing or empty one fails with ApiException(http, "Login succeeded but no
// token in response"), a token that is not text with std::runtime_error.
QCoro::Task<LoginProfile> loginWithProfile(const ApiClient& client, QString identifier, QString password);

// The sign-in's request through the application's REST client.
QCoro::Task<LoginProfile> requestLogin(state::Container& container, QString identifier, QString password);

// Starts the first sync pass of the new session without waiting for it.
void startFirstSync(state::Container& container);

// The restaurant's app settings while known, else nothing.
const Json* appSettingsOf(state::Container& container);
// Calls `changed` after every change of the app settings.
void watchAppSettings(state::Container& container, std::vector<state::Subscription>& subscriptions,
    std::function<void()> changed);

}  // namespace tillora
