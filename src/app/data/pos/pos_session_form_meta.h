#pragma once

#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

namespace detail {
Json readPosConfigBranchId(state::Ref& ref);
QCoro::Task<Json> loadPosSessionFormMeta(state::Ref ref);
}  // namespace detail

// The register configuration's "branch_id" as it stands (null when none or
// nothing loaded); only a change of it tells its watchers.
inline const state::Provider<Json> posConfigBranchIdProvider(detail::readPosConfigBranchId,
                                                             {.name = "posConfigBranchIdProvider", .autoDispose = true});

// The open-session form's registers and carried cash of the configuration's
// branch (asked for without a branch when it is no whole number). Loads again
// only when the branch changes; any failure is the empty object.
inline const state::FutureProvider<Json> posSessionFormMetaProvider(
    &detail::loadPosSessionFormMeta, {.name = "posSessionFormMetaProvider", .autoDispose = true});

}  // namespace tillora
