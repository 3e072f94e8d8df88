#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "edge/edge_server.h"
#include "json/json.h"

namespace tillora {

// One cached copy of a resource the tablets read from the edge.
struct EdgeSnapshot {
    QString resource;
    qint64 branchId = 0;
    QDateTime fetchedAt;  // UTC
    // The "body" of the cloud's reply, as received.
    Json data;
    // Never set by a fetch; one found in a file is kept and served.
    std::optional<QString> version;

    // From the file's form: an object with text "resource", an integer
    // "branch_id" and a "fetched_at" that parses; nothing otherwise.
    static std::optional<EdgeSnapshot> tryParse(const Json& value);
    // {resource, branch_id, fetched_at, version (when set), data}.
    Json toJson() const;
    // {resource, branch_id, fetched_at, age_seconds, version (when set), data}.
    Json toWireJson(const QDateTime& now) const;
    // now minus fetched_at, in milliseconds.
    qint64 ageAt(const QDateTime& now) const;
};

// The snapshot files, "snapshot_" + resource + ".json" in the edge folder;
// nothing is held in memory between requests.
class EdgeSnapshotStore {
public:
    // "tables", "printers", "products", "categories", "menu", "waiters", in
    // the order a refresh fetches them.
    static const QStringList& resources();
    static bool isKnown(const QString& resource);

    // The stored snapshot of the resource for the branch. Nothing when there
    // is none, the file doesn't read (with a note) or it is another branch's
    // (with a note; the file stays). Never throws.
    static std::optional<EdgeSnapshot> load(const QString& resource, qint64 branchId);
    // Writes the resource's file atomically and durably, replacing it.
    // Throws FileError when it cannot be written.
    static void save(const EdgeSnapshot& snapshot);
};

// GET /edge/v1/snapshot/<resource>: the stored snapshot with its age now.
EdgeRoute edgeSnapshotRoute();

}  // namespace tillora
