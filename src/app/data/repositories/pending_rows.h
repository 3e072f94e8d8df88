#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/app_database.h"
#include "data/local/sync_status.h"

namespace tillora {

// The rows of `table` still to push, oldest first by `orderColumn`.
template <class Table>
auto pendingRows(std::shared_ptr<AppDatabase> database, const Table& table, const char* orderColumn)
    -> QCoro::Task<decltype(table.readAll({}))>
{
    const QString clause =
        QStringLiteral("WHERE \"sync_status\" = 'pending_push' AND \"deleted_at\" IS NULL ORDER BY \"%1\" ASC, rowid ASC")
            .arg(QLatin1String(orderColumn));
    co_return co_await database->sql().run([&](sql::SqlSession& s) { return table.select(s, clause); });
}

// The cloud accepted the row: it is synced, and keeps the cloud's id when
// one came back (an omitted id leaves server_id as it is).
template <class Companion, class Table>
QCoro::Task<> markRowPushed(std::shared_ptr<AppDatabase> database, const Table& table, QString uuid,
                            std::optional<qint64> serverId)
{
    Companion update{.syncStatus = SyncStatus::synced};
    if (serverId)
        update.serverId = serverId;
    co_await database->sql().run(
        [&](sql::SqlSession& s) { table.update(s, update, QStringLiteral("\"uuid\" = ?"), {uuid}); });
}

}  // namespace tillora
