/*
 * Maps a sync status to a tone, label and icon, and hands them to the chip base class once, at
 * construction.
 */
#include "ui/widgets/sync_badge.h"

#include "ui/localization.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

struct BadgeLook {
    TiloTone tone;
    const char* label;
    const char* icon;
};

BadgeLook lookOf(SyncStatus status)
{
    switch (status) {
    case SyncStatus::synced:
        return {TiloTone::success, "Synced", "cloud-done"};
    case SyncStatus::pendingPush:
        return {TiloTone::warning, "Pending", "cloud-upload"};
    case SyncStatus::conflict:
        break;
    }
    // Conflict is also the result for a value that matches no case.
    return {TiloTone::error, "Conflict", "error"};
}

}  // namespace

// The base is built before status_, so lookOf must read the parameter.
SyncBadge::SyncBadge(SyncStatus status, QWidget* parent)
    : TiloStatusChip(l10nOf(parent).t(QString::fromLatin1(lookOf(status).label)), lookOf(status).tone,
                     assetIcon(QString::fromLatin1(lookOf(status).icon)), parent),
      status_(status)
{
    setObjectName(QStringLiteral("sync_badge"));
}

}  // namespace tillora
