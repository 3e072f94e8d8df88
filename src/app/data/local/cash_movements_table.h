/*
 * Maps cash movement records to the "cash_movements" table. The table object pairs each SQL column
 * with a member of the row struct, which holds a whole record, and with a member of the companion,
 * which holds the values for a write. Printing and hashing of rows go through the same table
 * object, so a column added there reaches them without further code.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "data/local/sync_status.h"
#include "sql/sql_table.h"

namespace tillora {

// Money put into or taken out of the drawer at this till.
struct CashMovementRow {
    QString uuid;
    std::optional<qint64> serverId;
    QString direction;
    QString reason;
    double amount = 0.0;
    QString currency;
    std::optional<QString> reference;
    std::optional<QString> notes;
    QDateTime occurredAt;
    std::optional<qint64> branchId;
    QDateTime updatedAtLocal;
    // A row built in memory starts as synced, while the column has no SQL default: an insert that
    // leaves the status out gets no such fallback.
    SyncStatus syncStatus = SyncStatus::synced;
    std::optional<QDateTime> deletedAt;

    // Compares member by member, bookkeeping included: two rows that differ only in updatedAtLocal
    // are unequal.
    bool operator==(const CashMovementRow&) const = default;
    QString toString() const;
};

// Field around std::optional keeps a column that is left out apart from one set to null; notes can
// be either.
struct CashMovementsCompanion {
    sql::Field<QString> uuid;
    sql::Field<std::optional<qint64>> serverId;
    sql::Field<QString> direction;
    sql::Field<QString> reason;
    sql::Field<double> amount;
    sql::Field<QString> currency;
    sql::Field<std::optional<QString>> reference;
    sql::Field<std::optional<QString>> notes;
    sql::Field<QDateTime> occurredAt;
    sql::Field<std::optional<qint64>> branchId;
    sql::Field<QDateTime> updatedAtLocal;
    sql::Field<SyncStatus> syncStatus;
    sql::Field<std::optional<QDateTime>> deletedAt;
};

// The member pointers alone tie a column to its data. Direction and reason are both QString, so
// swapping their pointers would still compile and store each under the other's name.
inline const auto cashMovementsTable = sql::makeTable<CashMovementRow, CashMovementsCompanion>(
    "cash_movements", "CashMovementRow", "PRIMARY KEY (\"uuid\")",
    sql::column("uuid", "uuid", &CashMovementRow::uuid, &CashMovementsCompanion::uuid),
    sql::column("server_id", "serverId", &CashMovementRow::serverId, &CashMovementsCompanion::serverId),
    sql::column("direction", "direction", &CashMovementRow::direction, &CashMovementsCompanion::direction),
    sql::column("reason", "reason", &CashMovementRow::reason, &CashMovementsCompanion::reason),
    sql::column("amount", "amount", &CashMovementRow::amount, &CashMovementsCompanion::amount, {.defaultSql = "0.0"}),
    sql::column("currency", "currency", &CashMovementRow::currency, &CashMovementsCompanion::currency,
                {.defaultSql = "'USD'", .exactLength = 3}),
    sql::column("reference", "reference", &CashMovementRow::reference, &CashMovementsCompanion::reference),
    sql::column("notes", "notes", &CashMovementRow::notes, &CashMovementsCompanion::notes),
    sql::column("occurred_at", "occurredAt", &CashMovementRow::occurredAt, &CashMovementsCompanion::occurredAt),
    sql::column("branch_id", "branchId", &CashMovementRow::branchId, &CashMovementsCompanion::branchId),
    sql::column("updated_at_local", "updatedAtLocal", &CashMovementRow::updatedAtLocal,
                &CashMovementsCompanion::updatedAtLocal),
    sql::column("sync_status", "syncStatus", &CashMovementRow::syncStatus, &CashMovementsCompanion::syncStatus,
                {.notRequired = true}),
    sql::column("deleted_at", "deletedAt", &CashMovementRow::deletedAt, &CashMovementsCompanion::deletedAt));

// Defined down here because it needs cashMovementsTable, which in turn needs the complete struct.
inline QString CashMovementRow::toString() const
{
    return cashMovementsTable.describe(*this);
}
// Found by QHash through argument-dependent lookup, so it has to stay in the namespace of the row
// type.
inline std::size_t qHash(const CashMovementRow& row, std::size_t seed = 0)
{
    return cashMovementsTable.hash(row) ^ seed;
}

}  // namespace tillora
