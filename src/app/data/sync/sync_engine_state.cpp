/*
 * Turns sync phases, reports and states into text, and derives a new state from an old one.
 */
#include "data/sync/sync_engine_state.h"

namespace tillora {

QString syncPhaseName(SyncPhase phase)
{
    switch (phase) {
    case SyncPhase::idle:
        return QStringLiteral("idle");
    case SyncPhase::syncing:
        return QStringLiteral("syncing");
    case SyncPhase::offline:
        return QStringLiteral("offline");
    case SyncPhase::unauthorized:
        return QStringLiteral("unauthorized");
    case SyncPhase::error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, which gives a null text.
    return {};
}

QString toString(SyncPhase phase)
{
    return QStringLiteral("SyncPhase.") + syncPhaseName(phase);
}

QString SyncReport::toString() const
{
    // The second number is the sum of both push counts: 3 pushed, 2 skipped and 40 pulled read
    // "SyncReport(pushed: 3/5, pulled: 40)".
    return QStringLiteral("SyncReport(pushed: %1/%2, pulled: %3)")
        .arg(push.pushed)
        .arg(push.pushed + push.skipped)
        .arg(pull.pulled);
}

SyncEngineState SyncEngineState::copyWith(SyncPhase newPhase, std::optional<QString> newMessage) const
{
    // The old message is dropped, not carried over, so a failure text does not outlive the phase
    // it belonged to.
    return SyncEngineState{newPhase, lastSynced, report, std::move(newMessage)};
}

QString SyncEngineState::toString() const
{
    const QString synced = lastSynced ? lastSynced->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                      : QStringLiteral("null");
    // Without a message the text ends in ", )".
    return QStringLiteral("SyncEngineState(") + syncPhaseName(phase) + QStringLiteral(", lastSynced: ") + synced
        + QStringLiteral(", ") + message.value_or(QString()) + QStringLiteral(")");
}

}  // namespace tillora
