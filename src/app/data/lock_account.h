#pragma once

#include <QString>

#include "state/state.h"

namespace tillora {

// The lock account key: (restaurant code or "default") + ":" + (signed-in
// identifier or "default"). Names the lock-PIN and permission-cache files.
QString lockAccountKey(const std::optional<QString>& restaurantCode, const std::optional<QString>& identifier);

QString buildLockAccount(state::Ref& ref);

inline const state::Provider<QString> lockAccountProvider(&buildLockAccount, {.name = "lockAccountProvider"});

}  // namespace tillora
