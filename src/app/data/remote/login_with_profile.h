#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

namespace tillora {

class ApiClient;

// What a password sign-in gives: the bearer token and the cashier's name.
struct LoginProfile {
    QString token;  // never empty
    std::optional<QString> cashierName;
};

// POST "/auth/login" with {"identifier", "password"}. The token is the
// reply's "token", or only when that is absent or null its "access_token"; a
// missing or empty token fails with ApiException(http, "Login succeeded but no
// token in response") carrying the reply as body, a token that is not text
// with a type failure. The cashier's name is "user" → "name" when it is text.
QCoro::Task<LoginProfile> loginWithProfile(const ApiClient& client, QString identifier, QString password);

}  // namespace tillora
