#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace tillora {

enum class SyncPhase { idle, syncing, offline, unauthorized, error };

// The member's name ("idle"); toString gives "SyncPhase.idle".
QString syncPhaseName(SyncPhase phase);
QString toString(SyncPhase phase);

// The order push of one pass: orders whose reply carried "created" true, and
// those the cloud accepted without it. Failed orders are in neither.
struct PushResult {
    qint64 pushed = 0;
    qint64 skipped = 0;
    friend bool operator==(const PushResult&, const PushResult&) = default;
};

struct PullResult {
    qint64 pulled = 0;
    friend bool operator==(const PullResult&, const PullResult&) = default;
};

struct SyncReport {
    PushResult push;
    PullResult pull;

    QString toString() const;
    friend bool operator==(const SyncReport&, const SyncReport&) = default;
};

// The application-wide sync state.
struct SyncEngineState {
    SyncPhase phase = SyncPhase::idle;
    std::optional<QDateTime> lastSynced;  // local time the last successful pass ended
    std::optional<SyncReport> report;     // of the last successful pass
    std::optional<QString> message;       // why the last pass failed

    // Same lastSynced and report; the message is none unless given.
    SyncEngineState copyWith(SyncPhase newPhase, std::optional<QString> newMessage = std::nullopt) const;
    QString toString() const;
    friend bool operator==(const SyncEngineState&, const SyncEngineState&) = default;
};

}  // namespace tillora
