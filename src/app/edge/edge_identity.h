#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "json/json.h"

namespace tillora {

// This edge computer's name towards the tablets (pairing payload, claim,
// device and branch replies) and its certificate's common name; made once
// and kept in identity.json.
struct EdgeIdentity {
    // "edge_" + 32 lower-case hexadecimal digits.
    QString edgeId;
    QDateTime createdAt;  // UTC
    // Kept when the file holds an integer; never written, used nowhere.
    std::optional<qint64> branchId;

    // The identity in identity.json, or a new one written there when the file
    // is missing or breaks the rules (the latter with a note). Throws
    // FileError when a new identity cannot be written.
    static EdgeIdentity loadOrCreate();

    // From the file's JSON: an object with a non-empty text `edge_id` and a
    // `created_at` that parses; nothing otherwise.
    static std::optional<EdgeIdentity> fromJson(const Json& value);
    // {edge_id, created_at}, as a new identity is written.
    Json toJson() const;

    friend bool operator==(const EdgeIdentity&, const EdgeIdentity&) = default;
};

// A time from any edge file as UTC: a text naming a zone is that instant, one
// without a zone is local time. Nothing when the text is not ISO-8601.
std::optional<QDateTime> edgeTimeFromJson(const Json& value);

// The current time in UTC, from the injectable clock.
QDateTime edgeNow();

}  // namespace tillora
