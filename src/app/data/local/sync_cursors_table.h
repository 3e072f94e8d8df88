/*
 * Maps rows of sync_cursors to a plain row struct and a companion whose fields are wrapped in
 * sql::Field. One table object ties both to the column names and also supplies a row's text and
 * hash. Equality compares the members directly, so a new field belongs in both structs and in the
 * column list to keep these in step.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "sql/sql_table.h"

namespace tillora {

// A stored position of a sync feed, or another small value kept per database
// ("register_number_device").
struct SyncCursor {
    QString resource;
    std::optional<QString> cursor;
    std::optional<QDateTime> lastSyncedAt;

    bool operator==(const SyncCursor&) const = default;
    QString toString() const;
};

struct SyncCursorsCompanion {
    sql::Field<QString> resource;
    sql::Field<std::optional<QString>> cursor;
    sql::Field<std::optional<QDateTime>> lastSyncedAt;
};

// With resource as the primary key, each resource has at most one row.
inline const auto syncCursorsTable = sql::makeTable<SyncCursor, SyncCursorsCompanion>(
    "sync_cursors", "SyncCursor", "PRIMARY KEY (\"resource\")",
    sql::column("resource", "resource", &SyncCursor::resource, &SyncCursorsCompanion::resource),
    sql::column("cursor", "cursor", &SyncCursor::cursor, &SyncCursorsCompanion::cursor),
    sql::column("last_synced_at", "lastSyncedAt", &SyncCursor::lastSyncedAt, &SyncCursorsCompanion::lastSyncedAt));

// Defined down here because the body needs syncCursorsTable, which in turn needs the complete
// struct.
inline QString SyncCursor::toString() const
{
    return syncCursorsTable.describe(*this);
}
inline std::size_t qHash(const SyncCursor& row, std::size_t seed = 0)
{
    return syncCursorsTable.hash(row) ^ seed;
}

}  // namespace tillora
