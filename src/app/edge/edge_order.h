#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "edge/edge_order_item.h"
#include "edge/edge_order_sync_state.h"
#include "json/json.h"

namespace tillora {

// The changes copyWith may make; a member left empty keeps the old value.
struct EdgeOrderChanges {
    std::optional<std::vector<EdgeOrderItem>> items;
    std::optional<qint64> tableId;
    bool clearTable = false;
    std::optional<qint64> waiterId;
    std::optional<qint64> guestCount;
    std::optional<QString> notes;
    std::optional<QString> submitAction;
    std::optional<EdgeOrderSyncState> state;
    std::optional<qint64> revision;
    std::optional<qint64> attempts;
    std::optional<QDateTime> queuedAt;
    std::optional<qint64> cloudOrderId;
    std::optional<QString> referenceNo;
    std::optional<Json> serverTotal;
    std::optional<QDateTime> confirmedAt;
    std::optional<QString> lastError;
    std::optional<qint64> lastErrorStatus;
    // Removes last_error and last_error_status, whatever is given for them.
    bool clearError = false;
};

// An order or a round a tablet sent, kept until the cloud has it. A value:
// every change is a copy (copyWith), which the store then saves. Times are
// UTC.
struct EdgeOrder {
    QString uuid;
    qint64 branchId = 0;
    QString type;
    QString submitAction;
    QDateTime placedAt;
    std::vector<EdgeOrderItem> items;
    // A round only: the order it adds to.
    std::optional<QString> parentUuid;
    std::optional<qint64> tableId;
    std::optional<qint64> waiterId;
    std::optional<qint64> actingUserId;
    std::optional<qint64> guestCount;
    std::optional<QString> notes;
    EdgeOrderSyncState state = EdgeOrderSyncState::local;
    qint64 revision = 1;
    qint64 attempts = 0;
    std::optional<QDateTime> queuedAt;
    std::optional<qint64> cloudOrderId;
    std::optional<QString> referenceNo;
    std::optional<Json> serverTotal;
    std::optional<QDateTime> confirmedAt;
    std::optional<QString> lastError;
    std::optional<qint64> lastErrorStatus;

    // A new order from a tablet's request, in state local; throws
    // EdgeOrderInvalid at the first rule it breaks.
    static EdgeOrder fromRequest(const Json& json, qint64 branchId, const QDateTime& now, const QString& uuid,
                                 std::optional<qint64> actingUserId = std::nullopt);
    // A new round for `parentUuid`: always dine-in, sent to the kitchen,
    // placed now; throws EdgeOrderInvalid.
    static EdgeOrder roundFromRequest(const Json& json, std::optional<qint64> actingUserId, qint64 branchId,
                                      const QDateTime& now, const QString& parentUuid, const QString& uuid);
    // The order read back from its stored form; nothing when the record is
    // unreadable.
    static std::optional<EdgeOrder> tryParse(const Json& json);

    // uuid, branch, type, placed_at, parent and acting user never change.
    EdgeOrder copyWith(const EdgeOrderChanges& changes) const;

    // The stored form, keys in their fixed order.
    Json toJson() const;
    // The stored form followed by priced, server_confirmed, editable and
    // outstanding: what the tablets get.
    Json toWireJson() const;

    // Versions 1 to 5 of the RFC 4122 variant, in either letter case.
    static bool isValidUuid(const QString& text);
    // A new version 4 uuid from the secure random source, lower case.
    static QString mintUuid();

    bool isRound() const { return parentUuid.has_value(); }

    friend bool operator==(const EdgeOrder&, const EdgeOrder&) = default;
};

// The edge's form of a time: UTC ISO-8601 with milliseconds and "Z".
std::string edgeTimeText(const QDateTime& time);

}  // namespace tillora
