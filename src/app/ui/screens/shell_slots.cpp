/*
 * Plugs each subsystem into the shell through a small lambda that builds a widget, starts an
 * action or follows a provider. The state container arrives as an argument on each call, so no
 * lambda holds on to one and the same slots can serve different containers. The two watching slots
 * turn provider state into plain values before they call back, which keeps provider types out of
 * the shell.
 */
#include "ui/screens/shell_slots.h"

#include "data/pos/customer_display_window.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/repository_providers.h"
#include "data/updates/update_manager.h"
#include "data/user_permissions.h"
#include "ui/admin/nav_permission_filter.h"
#include "ui/screens/customer_display_screen.h"
#include "ui/widgets/call_relay_settings.h"
#include "ui/widgets/connectivity_chip.h"
#include "ui/widgets/notification_bell.h"
#include "ui/widgets/pos_session_gate.h"
#include "ui/widgets/pos_session_indicator.h"
#include "ui/widgets/sync_status_bar.h"
#include "ui/widgets/update_banner.h"

namespace tillora {

// Every slot is filled here, so the behaviour ShellSlots describes for an unset slot does not
// arise with this set.
ShellSlots defaultShellSlots()
{
    ShellSlots parts;
    // The whole AsyncValue goes to navPermissionFilter, not just its data, so loading and failed
    // states are mapped to a filter there too. The closing `true` of listen covers the first call
    // with the current value that Watch promises.
    parts.permissions = [](state::Container& container, std::function<void(std::optional<QSet<QString>>)> changed) {
        return container.listen(
            userPermissionsProvider,
            [changed](const auto&, const state::AsyncValue<PermissionState>& value) {
                changed(navPermissionFilter(value));
            },
            true);
    };
    parts.conflictCount = [](state::Container& container, std::function<void(int)> changed) {
        return container.listen(
            productConflictsProvider,
            [changed](const auto&, const state::AsyncValue<std::vector<Product>>& value) {
                const std::vector<Product>* conflicts = value.valueOrNull();
                // With no list to hand the count is 0, so the callback gets a number in every
                // state; a list of three products gives 3.
                changed(conflicts ? int(conflicts->size()) : 0);
            },
            true);
    };
    // The page is handed to the gate, and the caller must place the returned gate in the layout
    // instead of the page.
    parts.sessionGate = [](state::Container& container, QWidget* page) -> QWidget* {
        return new PosSessionGate(container, page);
    };
    parts.sessionIndicator = [](state::Container& container) -> QWidget* {
        return new PosSessionIndicator(container);
    };
    parts.connectivityChip = [](state::Container& container) -> QWidget* { return new ConnectivityChip(container); };
    parts.notificationBell = [](state::Container& container) -> QWidget* { return new NotificationBell(container); };
    parts.syncStatusBar = [](state::Container& container) -> QWidget* { return new SyncStatusBar(container); };
    parts.updateBanner = [](state::Container& container) -> QWidget* { return new UpdateBanner(container); };
    parts.checkUpdateIfDue = [](state::Container& container) -> QCoro::Task<> {
        return container.notifier(updateManagerProvider)->checkIfDue();
    };
    parts.callRelaySettingsDialog = [](state::Container&) -> OverlayPanel* { return new CallRelaySettingsDialog; };
    parts.cartToken = [](state::Container& container) -> std::optional<QString> {
        return container.notifier(posControllerProvider)->cartToken();
    };
    parts.openCustomerDisplayWindow = [](std::optional<QString> cartToken, QString language,
                                         std::optional<QString> restaurantCode) {
        return openCustomerDisplayWindow(std::move(cartToken), std::move(language), std::move(restaurantCode));
    };
    parts.customerDisplayScreen = [](state::Container& container, std::optional<QString> cartToken) -> QWidget* {
        return new CustomerDisplayScreen(container, std::move(cartToken), false);
    };
    return parts;
}

}  // namespace tillora
