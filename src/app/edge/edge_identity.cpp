/*
 * Holds the edge's lasting identity and the time helpers that its device records use as well. An
 * identity is read from its file and checked by fromJson; when that gives nothing, a random one is
 * minted, written and returned.
 */
#include "edge/edge_identity.h"

#include "async/clock.h"
#include "crypto/crypto.h"
#include "data/diagnostics.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"
#include "time/iso_date_time.h"

namespace tillora {

std::optional<QDateTime> edgeTimeFromJson(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    auto parsed = parseIsoDateTime(fromUtf8(value.get<std::string>()));
    if (!parsed)
        return std::nullopt;
    // One zone for every time read: 12:00 at +02:00 comes out as 10:00 UTC.
    return parsed->toUTC();
}

QDateTime edgeNow()
{
    return Clock::current().now().toUTC();
}

std::optional<EdgeIdentity> EdgeIdentity::fromJson(const Json& value)
{
    const Json& id = jsonMember(value, "edge_id");
    if (!id.is_string() || id.get<std::string>().empty())
        return std::nullopt;
    auto createdAt = edgeTimeFromJson(jsonMember(value, "created_at"));
    if (!createdAt)
        return std::nullopt;
    EdgeIdentity identity{fromUtf8(id.get<std::string>()), *createdAt, std::nullopt};
    // Optional, unlike the two above: a missing or non-integer branch_id leaves it empty and the
    // identity still counts.
    if (const Json& branch = jsonMember(value, "branch_id"); branch.is_number_integer())
        identity.branchId = branch.get<qint64>();
    return identity;
}

Json EdgeIdentity::toJson() const
{
    return Json{{"edge_id", toUtf8(edgeId)}, {"created_at", toUtf8(utcIsoText(createdAt))}};
}

EdgeIdentity EdgeIdentity::loadOrCreate()
{
    const QString path = EdgePaths::identityFile();
    const auto file = EdgeJsonFile::read(path);
    if (file.exists) {
        // A file without a value and one whose value fromJson refuses both fall through to
        // minting, which replaces the file.
        if (auto identity = file.value ? fromJson(*file.value) : std::nullopt)
            return *identity;
        Diagnostics::note(QStringLiteral("edge: identity file unreadable — minting a new identity"));
    }
    EdgeIdentity identity{QStringLiteral("edge_") + QString::fromLatin1(secureRandomBytes(16).toHex()), edgeNow(),
                          std::nullopt};
    // Written before it is returned: if this throws, no caller holds an id that the next start
    // would not find.
    writeEdgeJsonFile(path, identity.toJson());
    Diagnostics::note(QStringLiteral("edge: identity created ") + identity.edgeId);
    return identity;
}

}  // namespace tillora
