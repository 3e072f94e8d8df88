#pragma once

#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

QCoro::Task<Json> loadAvailableBranches(state::Ref ref);

// The restaurant's branches, a JSON array of the objects the till
// configuration lists ("id", "name", "currency"); loaded again for every new
// token, empty when the reply has none. A failed call is the error state.
inline const state::FutureProvider<Json> availableBranchesProvider(
    &loadAvailableBranches, {.name = "availableBranchesProvider", .autoDispose = true});

}  // namespace tillora
