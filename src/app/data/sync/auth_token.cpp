/*
 * Keeps the token as the notifier's state and the cashier's name beside it.
 */
#include "data/sync/auth_token.h"

namespace tillora {

std::optional<QString> AuthToken::build(state::Ref&)
{
    return std::nullopt;
}

void AuthToken::set(std::optional<QString> token, std::optional<QString> cashierName)
{
    // Set before the state, so whoever setState notifies already finds the name that belongs to
    // the new token.
    cashierName_ = token ? std::move(cashierName) : std::nullopt;
    setState(std::move(token));
}

void AuthToken::clear()
{
    set(std::nullopt);
}

bool AuthToken::updateCashierName(const std::optional<QString>& token, const QString& name)
{
    if (!token || state() != token || name.isEmpty() || cashierName_ == name)
        return false;
    cashierName_ = name;
    return true;
}

}  // namespace tillora
