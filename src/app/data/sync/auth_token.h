#pragma once

#include <optional>

#include <QString>

#include "state/state.h"

namespace tillora {

// The signed-in user's bearer token, in memory only: nobody is signed in at
// start, and this holder never reads the token from disk.
class AuthToken : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(state::Ref& ref) override;

    // The cashier's name lives and dies with the token; no token, no name.
    void set(std::optional<QString> token, std::optional<QString> cashierName = std::nullopt);
    void clear();

    // Stores a new name for the user who holds `token`, without notifying
    // watchers. A reply that arrives after a change of user is dropped.
    bool updateCashierName(const std::optional<QString>& token, const QString& name);

    // Readers take it when they need it; changing it notifies nobody.
    const std::optional<QString>& cashierName() const { return cashierName_; }

private:
    std::optional<QString> cashierName_;
};

inline const state::NotifierProvider<AuthToken> authTokenProvider({}, {.name = "authTokenProvider"});

}  // namespace tillora
