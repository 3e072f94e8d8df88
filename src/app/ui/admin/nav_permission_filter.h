#pragma once

#include <optional>

#include <QSet>
#include <QString>

#include "data/permission_state.h"
#include "state/state.h"

namespace tillora {

// The filter the menu table is passed through for a permission state: a set
// of keys gives that set; every permission gives none (nothing filtered);
// no set, and a state still being computed or computed anew, or failed,
// give the empty set, so nothing that needs a permission is offered.
std::optional<QSet<QString>> navPermissionFilter(const state::AsyncValue<PermissionState>& permissions);
std::optional<QSet<QString>> navPermissionFilter(const PermissionState& permissions);

}  // namespace tillora
