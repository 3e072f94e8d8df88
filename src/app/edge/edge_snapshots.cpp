/*
 * Keeps the last cloud data for a fixed set of resources, one JSON file each, and serves it to the
 * tablets. A request passes the name check in serveSnapshot, then load reads and parses the file
 * and compares its branch, and toWireJson adds the age. What save writes through toJson is what
 * tryParse reads back, so the member names in both must stay the same.
 */
#include "edge/edge_snapshots.h"

#include "data/diagnostics.h"
#include "edge/edge_identity.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"
#include "files/durable_file.h"
#include "files/file_error.h"
#include "folder_sync.h"
#include "time/iso_date_time.h"

namespace tillora {

std::optional<EdgeSnapshot> EdgeSnapshot::tryParse(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json& resource = jsonMember(value, "resource");
    const Json& branch = jsonMember(value, "branch_id");
    const auto fetchedAt = edgeTimeFromJson(jsonMember(value, "fetched_at"));
    if (!resource.is_string() || !branch.is_number_integer() || !fetchedAt)
        return std::nullopt;
    EdgeSnapshot snapshot{fromUtf8(resource.get<std::string>()), branch.get<qint64>(), *fetchedAt,
                          jsonMember(value, "data"), std::nullopt};
    // A version that isn't text is dropped; it doesn't cost the whole snapshot.
    if (const Json& version = jsonMember(value, "version"); version.is_string())
        snapshot.version = fromUtf8(version.get<std::string>());
    return snapshot;
}

Json EdgeSnapshot::toJson() const
{
    Json json = {{"resource", toUtf8(resource)},
                 {"branch_id", branchId},
                 {"fetched_at", toUtf8(utcIsoText(fetchedAt))}};
    if (version)
        json["version"] = toUtf8(*version);
    json["data"] = data;
    return json;
}

Json EdgeSnapshot::toWireJson(const QDateTime& now) const
{
    Json json = {{"resource", toUtf8(resource)},
                 {"branch_id", branchId},
                 {"fetched_at", toUtf8(utcIsoText(fetchedAt))},
                 // Whole seconds, cut toward zero.
                 {"age_seconds", ageAt(now) / 1000}};
    if (version)
        json["version"] = toUtf8(*version);
    json["data"] = data;
    return json;
}

qint64 EdgeSnapshot::ageAt(const QDateTime& now) const
{
    // Negative when fetchedAt lies after now, as when the clock was set back: -1500 ms is served
    // as an age_seconds of -1.
    return fetchedAt.msecsTo(now);
}

const QStringList& EdgeSnapshotStore::resources()
{
    static const QStringList names{QStringLiteral("tables"),     QStringLiteral("printers"),
                                   QStringLiteral("products"),   QStringLiteral("categories"),
                                   QStringLiteral("menu"),       QStringLiteral("waiters")};
    return names;
}

bool EdgeSnapshotStore::isKnown(const QString& resource)
{
    // An exact, case-sensitive match: "Tables" is unknown.
    return resources().contains(resource);
}

std::optional<EdgeSnapshot> EdgeSnapshotStore::load(const QString& resource, qint64 branchId)
{
    const auto unreadable = [&] {
        Diagnostics::note(QStringLiteral("edge: ") + resource + QStringLiteral(" snapshot unreadable — treating as absent"));
        return std::nullopt;
    };
    EdgeJsonFile file;
    try {
        file = EdgeJsonFile::read(EdgePaths::snapshotFile(resource));
    } catch (const FileError&) {
        // The edge folder itself is out of reach.
        return unreadable();
    }
    // A missing file is an ordinary state and leaves no note, unlike one that is there but can't
    // be used.
    if (!file.exists)
        return std::nullopt;
    auto snapshot = file.value ? EdgeSnapshot::tryParse(*file.value) : std::nullopt;
    if (!snapshot)
        return unreadable();
    // The file name carries no branch, so after a change of branch the old file is still found
    // here. Without this check its tables or menu would be served as this branch's own, until a
    // save replaces it.
    if (snapshot->branchId != branchId) {
        Diagnostics::note(QStringLiteral("edge: discarding ") + resource + QStringLiteral(" snapshot from another branch"));
        return std::nullopt;
    }
    return snapshot;
}

void EdgeSnapshotStore::save(const EdgeSnapshot& snapshot)
{
    const QString path = EdgePaths::snapshotFile(snapshot.resource);
    // As the order files: a refresh answered as done keeps its files
    // through a power cut.
    if (!writeFileDurably(path, edgeJsonText(snapshot.toJson()), &platform::syncFolder))
        throw FileError(path, QStringLiteral("could not be written"));
}

namespace {

QCoro::Task<EdgeReply> serveSnapshot(EdgeRouteRequest request)
{
    // The rest of the path as sent: a further "/" or an escape is no name.
    const QString resource = request.params[QStringLiteral("rest")];
    // Must come before load, which builds a file name from the resource: "tables/x" stops here and
    // touches no file.
    if (!EdgeSnapshotStore::isKnown(resource))
        co_return EdgeReply::error(404, "unknown_resource");
    const auto snapshot = EdgeSnapshotStore::load(resource, request.branch->branchId);
    if (!snapshot) {
        // The same status as an unknown name but another error code, so a tablet can tell "not
        // fetched yet or not usable" from "no such resource".
        EdgeReply reply = EdgeReply::error(404, "no_snapshot");
        reply.body["resource"] = toUtf8(resource);
        co_return reply;
    }
    co_return EdgeReply{200, snapshot->toWireJson(EdgeServer::now())};
}

}  // namespace

EdgeRoute edgeSnapshotRoute()
{
    // A plain function is enough: the store's methods are static and each request reads the file
    // afresh, so the route carries no state.
    return &serveSnapshot;
}

}  // namespace tillora
