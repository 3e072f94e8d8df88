/*
 * Keeps the records of paired tablets and finds the device a presented token belongs to. Pairing
 * mints a random token, puts its digest in the record and hands the clear token back to the
 * caller. Authentication hashes the offered token the same way and looks for an equal digest in
 * the list in memory, without reading the file again. The list is filled by load and grows in add,
 * which writes the file first.
 */
#include "edge/edge_devices.h"

#include "crypto/crypto.h"
#include "data/diagnostics.h"
#include "edge/edge_identity.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"
#include "time/iso_date_time.h"

namespace tillora {

Json EdgeDevice::toJson() const
{
    Json json{{"device_id", toUtf8(deviceId)},
              {"name", toUtf8(name)},
              {"token_hash", toUtf8(tokenHash)},
              {"paired_at", toUtf8(utcIsoText(pairedAt))}};
    if (revokedAt)
        json["revoked_at"] = toUtf8(utcIsoText(*revokedAt));
    return json;
}

Json EdgeDevice::toPublicJson() const
{
    // The hash stays out of this form, and a revocation shows as a flag without its time.
    return Json{{"device_id", toUtf8(deviceId)},
                {"name", toUtf8(name)},
                {"paired_at", toUtf8(utcIsoText(pairedAt))},
                {"revoked", isRevoked()}};
}

std::optional<EdgeDevice> EdgeDevice::fromJson(const Json& value)
{
    const Json& id = jsonMember(value, "device_id");
    const Json& hash = jsonMember(value, "token_hash");
    const auto pairedAt = edgeTimeFromJson(jsonMember(value, "paired_at"));
    // These three decide whether the record counts; an unfit name does not reject it.
    if (!id.is_string() || !hash.is_string() || !pairedAt)
        return std::nullopt;
    return EdgeDevice{fromUtf8(id.get<std::string>()), jsonText(jsonMember(value, "name")),
                      fromUtf8(hash.get<std::string>()), *pairedAt, edgeTimeFromJson(jsonMember(value, "revoked_at"))};
}

EdgeDeviceStore EdgeDeviceStore::load()
{
    const auto file = EdgeJsonFile::read(EdgePaths::devicesFile());
    if (!file.exists)
        return {};
    if (!file.value) {
        Diagnostics::note(QStringLiteral("edge: devices file unreadable — treating as no paired devices"));
        return {};
    }
    QList<EdgeDevice> devices;
    if (file.value->is_array()) {
        // File order is kept, so the list stays in pairing order. The next add writes the file
        // from this list, and an element skipped here is gone from it then.
        for (const auto& element : *file.value) {
            if (auto device = EdgeDevice::fromJson(element))
                devices.append(std::move(*device));
        }
    }
    return EdgeDeviceStore(std::move(devices));
}

PairedDevice EdgeDeviceStore::add(const QString& name)
{
    const QString token = mintToken();
    const QString trimmed = name.trimmed();
    // The record gets the hash, while the clear token leaves through the return value. A name of "
    // Bar 2 " is kept as "Bar 2"; one of blanks alone trims to empty and takes the default.
    EdgeDevice device{QStringLiteral("dev_") + randomHex(),
                      trimmed.isEmpty() ? QString::fromLatin1(kDefaultEdgeDeviceName) : trimmed, hashToken(token),
                      edgeNow(), std::nullopt};
    Json file = Json::array();
    for (const auto& known : devices_)
        file.push_back(known.toJson());
    file.push_back(device.toJson());
    // Written before the device joins the list: a device whose record is not
    // on disk would be paired only until the next start, and its tablet would
    // never learn its token anyway.
    writeEdgeJsonFile(EdgePaths::devicesFile(), file);
    devices_.append(device);
    Diagnostics::note(QStringLiteral("edge: device paired ") + device.deviceId);
    // The note and the list have used the device by now, so the local one can be moved out.
    return {std::move(device), token};
}

std::optional<EdgeDevice> EdgeDeviceStore::authenticate(const QString& token) const
{
    // An empty text has a well-formed digest too, so it is turned away before hashing.
    if (token.isEmpty())
        return std::nullopt;
    const QByteArray offered = hashToken(token).toLatin1();
    for (const auto& device : devices_) {
        const QByteArray stored = device.tokenHash.toUtf8();
        // The offered digest is 64 characters long; a stored one of another length cannot match.
        if (stored.size() != offered.size())
            continue;
        if (constantTimeEquals(stored, offered)) {
            if (device.isRevoked())
                return std::nullopt;
            return device;
        }
    }
    return std::nullopt;
}

QString EdgeDeviceStore::hashToken(const QString& token)
{
    // The digest covers the token's text, not the 32 bytes it encodes, so a token sent back
    // without its "=" padding would not match.
    return QString::fromLatin1(sha256Hex(token.toUtf8()));
}

QString EdgeDeviceStore::mintToken()
{
    return QString::fromLatin1(secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding));
}

QString EdgeDeviceStore::randomHex()
{
    return QString::fromLatin1(secureRandomBytes(8).toHex());
}

}  // namespace tillora
