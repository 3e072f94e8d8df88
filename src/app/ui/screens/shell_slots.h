#pragma once

#include <functional>
#include <optional>

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QWidget;

namespace tillora {

// What the shell hosts of subsystems built elsewhere, each behind its own
// slot. The root builds the shell with defaultShellSlots(), where each
// subsystem plugs its piece in; tests pass their own. A slot left unset
// takes no room (widgets) or does the least (actions), as noted per slot.
struct ShellSlots {
    // Follows a value: calls back at once with the current value and after
    // every change, until the subscription goes.
    template <class T>
    using Watch = std::function<state::Subscription(state::Container&, std::function<void(T)>)>;

    // The menu filter of the signed-in user's permission state (see
    // navPermissionFilter). Unset: the empty set, as while nothing is known.
    Watch<std::optional<QSet<QString>>> permissions;
    // The number of products in conflict. Unset: 0.
    Watch<int> conflictCount;

    // Wraps the page of an entry whose key is "admin.pos.index" in the
    // cash-session gate, which shows the session screen instead while the
    // register is online with no open session. Unset: the page itself.
    std::function<QWidget*(state::Container&, QWidget* page)> sessionGate;

    // App-bar widgets, in their places among the shell's own actions.
    std::function<QWidget*(state::Container&)> sessionIndicator;  // only on "admin.pos.index" pages
    std::function<QWidget*(state::Container&)> connectivityChip;
    std::function<QWidget*(state::Container&)> notificationBell;
    // Under the app bar, and above the page.
    std::function<QWidget*(state::Container&)> syncStatusBar;
    std::function<QWidget*(state::Container&)> updateBanner;

    // Runs the update check when it is due; started once after the shell's
    // first frame and not awaited. Unset: no check.
    std::function<QCoro::Task<>(state::Container&)> checkUpdateIfDue;

    // The call relay's settings dialog. Unset: the action does nothing.
    std::function<OverlayPanel*(state::Container&)> callRelaySettingsDialog;

    // The register's cart token. Unset: none.
    std::function<std::optional<QString>(state::Container&)> cartToken;
    // Starts the customer display process; true once it started. Unset: false.
    std::function<QCoro::Task<bool>(std::optional<QString> cartToken, QString language,
                                    std::optional<QString> restaurantCode)>
        openCustomerDisplayWindow;
    // The customer display as a page inside the till window, without its
    // button that opens a separate window. Unset: the shared page of what
    // this build does not have yet.
    std::function<QWidget*(state::Container&, std::optional<QString> cartToken)> customerDisplayScreen;
};

// The slots of this build, as the subsystems have filled them in.
ShellSlots defaultShellSlots();

}  // namespace tillora
