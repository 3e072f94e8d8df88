/*
 * Translates sync states to and from their stored text by scanning one small table that both
 * directions share. A state added to the enum therefore needs its pair there, or it is written as
 * "synced".
 */
#include "data/local/sync_status.h"

#include <array>
#include <utility>

namespace tillora {

namespace {

constexpr std::array<std::pair<SyncStatus, const char*>, 3> wireTexts{{
    {SyncStatus::synced, "synced"},
    {SyncStatus::pendingPush, "pending_push"},
    {SyncStatus::conflict, "conflict"},
}};

}  // namespace

QString toWire(SyncStatus status)
{
    for (const auto& [member, text] : wireTexts) {
        if (member == status)
            return QLatin1String(text);
    }
    return QStringLiteral("synced");
}

SyncStatus syncStatusFromWire(const QString& text)
{
    for (const auto& [member, wire] : wireTexts) {
        if (text == QLatin1String(wire))
            return member;
    }
    return SyncStatus::synced;
}

// Compares the raw bytes, so no QString has to be built for the text.
SyncStatus syncStatusFromWire(QByteArrayView utf8)
{
    for (const auto& [member, wire] : wireTexts) {
        if (utf8 == QByteArrayView(wire))
            return member;
    }
    return SyncStatus::synced;
}

}  // namespace tillora
