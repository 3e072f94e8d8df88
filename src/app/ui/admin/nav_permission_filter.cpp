/*
 * Turns a permission state into the key set filterNavSections takes; the asynchronous form is
 * first reduced to a plain state by currentPermissions.
 */
#include "ui/admin/nav_permission_filter.h"

#include "data/user_permissions.h"

namespace tillora {

std::optional<QSet<QString>> navPermissionFilter(const state::AsyncValue<PermissionState>& permissions)
{
    return navPermissionFilter(currentPermissions(permissions));
}

std::optional<QSet<QString>> navPermissionFilter(const PermissionState& permissions)
{
    switch (permissions.form()) {
    case PermissionState::Form::everything:
        return std::nullopt;
    case PermissionState::Form::keys:
        return QSet<QString>(permissions.keys().begin(), permissions.keys().end());
    case PermissionState::Form::none:
        // Ends in the empty set, the opposite of nullopt: only entries without a permission pass.
        break;
    }
    return QSet<QString>();
}

}  // namespace tillora
