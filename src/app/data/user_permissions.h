#pragma once

#include <qcoro/qcorotask.h>

#include "data/permission_state.h"
#include "state/state.h"

namespace tillora {

QCoro::Task<PermissionState> loadUserPermissions(state::Ref ref);

// The permission state of the signed-in user, from "accounts/me", else from
// the lock account's cache. Never fails. Recomputed when the REST client, the
// token, the restaurant, the identifier or the lock account changes; read it
// through currentPermissions, which gives no set while that runs.
inline const state::FutureProvider<PermissionState> userPermissionsProvider(&loadUserPermissions,
                                                                            {.name = "userPermissionsProvider"});

// The holder's value as screens take it: no set while a computation runs, so
// the previous user's rights are never shown meanwhile.
PermissionState currentPermissions(const state::AsyncValue<PermissionState>& value);

}  // namespace tillora
