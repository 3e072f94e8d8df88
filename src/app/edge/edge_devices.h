#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "json/json.h"

namespace tillora {

// One paired tablet.
struct EdgeDevice {
    // "dev_" + 16 lower-case hexadecimal digits.
    QString deviceId;
    // As the tablet sent it, trimmed; "Plattiq device" when that was empty.
    QString name;
    // SHA-256 of the device token (EdgeDeviceStore::hashToken); the token
    // itself is never kept.
    QString tokenHash;
    QDateTime pairedAt;  // UTC
    std::optional<QDateTime> revokedAt;

    bool isRevoked() const { return revokedAt.has_value(); }

    // {device_id, name, token_hash, paired_at, revoked_at (when set)}.
    Json toJson() const;
    // {device_id, name, paired_at, revoked}: the only form a tablet sees.
    Json toPublicJson() const;
    // An element of devices.json: an object whose `device_id` and
    // `token_hash` are text and whose `paired_at` parses; nothing otherwise.
    static std::optional<EdgeDevice> fromJson(const Json& value);

    friend bool operator==(const EdgeDevice&, const EdgeDevice&) = default;
};

// A device just paired, with its token in the clear: the claim's reply is
// the only place the token ever goes.
struct PairedDevice {
    EdgeDevice device;
    QString token;
};

// The paired tablets in pairing order, kept in devices.json and written back
// whole after every change. Used from the event loop only.
class EdgeDeviceStore {
public:
    EdgeDeviceStore() = default;
    explicit EdgeDeviceStore(QList<EdgeDevice> devices) : devices_(std::move(devices)) {}

    // The devices of devices.json: none for a missing file or one that is not
    // an array (an unreadable one with a note); elements that don't read as
    // devices are left out. The file is not rewritten here.
    static EdgeDeviceStore load();

    const QList<EdgeDevice>& devices() const { return devices_; }

    // Pairs a new device under `name` (trimmed; "Plattiq device" when empty)
    // with a fresh token and writes the file. Throws FileError when the file
    // cannot be written, and then keeps nothing of the device.
    PairedDevice add(const QString& name);

    // The device whose token this is, when it is not revoked. Hashes are
    // compared in constant time; the first device with an equal hash decides.
    std::optional<EdgeDevice> authenticate(const QString& token) const;

    // 64 lower-case hexadecimal digits of SHA-256 over the token's UTF-8.
    static QString hashToken(const QString& token);
    // 32 secure random bytes as Base64url with padding (44 characters).
    static QString mintToken();
    // 16 lower-case hexadecimal digits from 8 secure random bytes.
    static QString randomHex();

private:
    QList<EdgeDevice> devices_;
};

inline constexpr const char* kDefaultEdgeDeviceName = "Plattiq device";

}  // namespace tillora
