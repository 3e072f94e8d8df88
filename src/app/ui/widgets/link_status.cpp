/*
 * Reduces the work-offline switch, the connectivity value and the sync phase to one link state
 * with its look. The order of the tests is the priority, as each match returns at once.
 */
#include "ui/widgets/link_status.h"

namespace tillora {

LinkStatus LinkStatus::of(const AppLocalizations& l10n, bool manualOffline, std::optional<bool> online,
                          SyncPhase phase)
{
    // Titles and details are read as UTF-8 because "Connecting…" holds a non-ASCII character;
    // Latin-1 would split it and change the translation key.
    const auto make = [&](Link link, const char* icon, TiloTone tone, const char* title, const char* detail) {
        return LinkStatus{link, QString::fromLatin1(icon), tone, l10n.t(QString::fromUtf8(title)),
                          l10n.t(QString::fromUtf8(detail))};
    };
    if (manualOffline)
        return make(Link::manualOffline, "cloud-off", TiloTone::info, "Working offline",
                    "You chose to work without syncing");
    if (phase == SyncPhase::unauthorized)
        return make(Link::signedOut, "lock", TiloTone::error, "Signed out", "Sign in again to sync");
    // Must come before the dereference below. With no value yet, even phase syncing gives
    // connecting.
    if (!online)
        return make(Link::connecting, "cloud-sync", TiloTone::info, "Connecting…", "Checking your internet connection");
    if (!*online)
        return make(Link::offline, "cloud-off", TiloTone::warning, "Offline", "You can keep working offline");
    if (phase == SyncPhase::syncing)
        return make(Link::syncing, "sync", TiloTone::info, "Syncing…", "Updating your data with the cloud");
    if (phase == SyncPhase::offline)
        return make(Link::unstable, "cloud-sync", TiloTone::info, "Connecting…",
                    "The connection is not stable right now");
    // A failed pass (phase error) still reads as connected; the panel tells the failure.
    return make(Link::online, "cloud-done", TiloTone::success, "Connected", "Internet connection is available");
}

// signedOut does not count: online false with phase unauthorized becomes signedOut, so this
// returns false.
bool LinkStatus::isDisconnected() const
{
    return link == Link::offline || link == Link::connecting || link == Link::unstable || link == Link::manualOffline;
}

}  // namespace tillora
