#pragma once

#include <optional>

#include <QString>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// Which screen the till shows, from the shared state alone.
enum class RootPage { tenantPicker, login, lock, waiting, branchPicker, firstDownload, shell };

// "tenantPicker", "login", ...
QString rootPageName(RootPage page);

struct RootRoute {
    RootPage page = RootPage::waiting;
    // firstDownload and shell: the branch the till works for, none when the
    // restaurant has no branch to choose.
    std::optional<qint64> branchId;
    // branchPicker: the branches to choose from, as the cloud sent them.
    Json branches;

    QString toString() const;
    friend bool operator==(const RootRoute&, const RootRoute&) = default;
};

// First match wins: no restaurant code → restaurant picker; no token →
// sign-in; locked → lock screen; then the branch gate (a saved branch, else
// the branch list: waiting while it loads, the picker for two or more, no
// branch for fewer or when it fails) and the download gate (waiting while
// the marker is read, the first download while it is missing, else the
// shell; a marker that can't be read counts as done). Recomputed whenever one
// of those holders changes; the branch list is only watched while no branch
// is saved.
RootRoute buildRootRoute(state::Ref& ref);

inline const state::Provider<RootRoute> rootRouteProvider(&buildRootRoute, {.name = "rootRouteProvider"});

}  // namespace tillora
