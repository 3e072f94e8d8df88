#include "ui/screens/shell_slots.h"

#include "data/user_permissions.h"
#include "ui/admin/nav_permission_filter.h"

namespace tillora {

ShellSlots defaultShellSlots()
{
    ShellSlots parts;
    parts.permissions = [](state::Container& container, std::function<void(std::optional<QSet<QString>>)> changed) {
        return container.listen(
            userPermissionsProvider,
            [changed](const auto&, const state::AsyncValue<PermissionState>& value) {
                changed(navPermissionFilter(value));
            },
            true);
    };
    return parts;
}

}  // namespace tillora
