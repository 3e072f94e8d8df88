#pragma once

#include <optional>

#include <QString>

#include "data/l10n/app_localizations.h"
#include "data/sync/sync_engine_state.h"
#include "ui/widgets/tilo_tone.h"

namespace tillora {

// How the till stands with the cloud, in the order the chip decides it.
enum class Link { connecting, unstable, online, syncing, offline, manualOffline, signedOut };

// One decided link state with its look; title and detail come translated.
struct LinkStatus {
    Link link = Link::connecting;
    QString icon;  // asset name
    TiloTone tone = TiloTone::info;
    QString title;
    QString detail;

    // The first matching row wins: the work-offline switch over everything,
    // a refused sign-in over the link. `online` is nothing until the link is
    // known (or when its stream failed).
    static LinkStatus of(const AppLocalizations& l10n, bool manualOffline, std::optional<bool> online,
                         SyncPhase phase);

    // Links in which the panel reassures that sales stay on the device.
    bool isDisconnected() const;
};

// Everything the chip and the panel are drawn from.
struct ConnectionInputs {
    bool manualOffline = false;
    std::optional<bool> online;
    SyncEngineState sync;
    qint64 pending = 0;  // sales waiting to be pushed

    LinkStatus status(const AppLocalizations& l10n) const
    {
        return LinkStatus::of(l10n, manualOffline, online, sync.phase);
    }
    bool operator==(const ConnectionInputs&) const = default;
};

}  // namespace tillora
