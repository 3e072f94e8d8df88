/*
 * Maps sales to the "orders" table, the parent of order_items and payments, whose rows point at an
 * order's uuid and are deleted with it. A full row describes one sale, and a companion carries the
 * columns of a write. The table object joins both to the SQL names and also serves for printing
 * and hashing. Totals and customer details are plain stored values that nothing here recalculates
 * or looks up.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "data/local/sync_status.h"
#include "sql/sql_table.h"

namespace tillora {

// One sale recorded at this till.
struct OrderRow {
    // The key that order lines and payments refer to, so it must stay the same once they exist.
    QString uuid;
    std::optional<qint64> serverId;
    std::optional<QString> referenceNo;
    // A new row holds a null string here and in status and currency. The SQL defaults 'dine_in',
    // 'completed' and 'USD' apply only when an insert leaves the column out, not when a row is
    // built in memory.
    QString type;
    QString status;
    QString currency;
    // The amounts are independent doubles: changing one does not update the others, so a writer
    // has to keep them consistent.
    double subtotal = 0.0;
    double discount = 0.0;
    double taxTotal = 0.0;
    double total = 0.0;
    QDateTime orderDate;
    std::optional<qint64> branchId;
    std::optional<QString> registerCheckout;
    std::optional<qint64> customerId;
    // The customer is held three ways, by number, by uuid and by name, and each may be missing.
    // None is a foreign key, so the database accepts an order whose customer is not in the
    // customers table and keeps the order when that customer is deleted.
    std::optional<QString> customerUuid;
    std::optional<QString> customerName;
    QDateTime updatedAtLocal;
    SyncStatus syncStatus = SyncStatus::synced;
    // Optional, so empty means no deletion time is recorded. Filling it in keeps the row, and with
    // it the order's lines and payments.
    std::optional<QDateTime> deletedAt;

    // The amounts are compared exactly, without tolerance: 0.1 + 0.2 and 0.3 are different totals
    // as doubles.
    bool operator==(const OrderRow&) const = default;
    QString toString() const;
};

// Has the same member names as OrderRow, but wraps each in a Field so that a write can name only
// some columns. A new column needs a member here, one in the row and an entry in the table below.
struct OrdersCompanion {
    sql::Field<QString> uuid;
    sql::Field<std::optional<qint64>> serverId;
    sql::Field<std::optional<QString>> referenceNo;
    sql::Field<QString> type;
    sql::Field<QString> status;
    sql::Field<QString> currency;
    sql::Field<double> subtotal;
    sql::Field<double> discount;
    sql::Field<double> taxTotal;
    sql::Field<double> total;
    sql::Field<QDateTime> orderDate;
    sql::Field<std::optional<qint64>> branchId;
    sql::Field<std::optional<QString>> registerCheckout;
    sql::Field<std::optional<qint64>> customerId;
    sql::Field<std::optional<QString>> customerUuid;
    sql::Field<std::optional<QString>> customerName;
    sql::Field<QDateTime> updatedAtLocal;
    sql::Field<SyncStatus> syncStatus;
    sql::Field<std::optional<QDateTime>> deletedAt;
};

// `sync_status` has no default, so an order inserted without it fails on its
// NOT NULL constraint; it is not a required field of the record.
inline const auto ordersTable = sql::makeTable<OrderRow, OrdersCompanion>(
    "orders", "OrderRow", "PRIMARY KEY (\"uuid\")",
    sql::column("uuid", "uuid", &OrderRow::uuid, &OrdersCompanion::uuid),
    sql::column("server_id", "serverId", &OrderRow::serverId, &OrdersCompanion::serverId),
    sql::column("reference_no", "referenceNo", &OrderRow::referenceNo, &OrdersCompanion::referenceNo),
    sql::column("type", "type", &OrderRow::type, &OrdersCompanion::type, {.defaultSql = "'dine_in'"}),
    sql::column("status", "status", &OrderRow::status, &OrdersCompanion::status, {.defaultSql = "'completed'"}),
    sql::column("currency", "currency", &OrderRow::currency, &OrdersCompanion::currency,
                {.defaultSql = "'USD'", .exactLength = 3}),
    sql::column("subtotal", "subtotal", &OrderRow::subtotal, &OrdersCompanion::subtotal, {.defaultSql = "0.0"}),
    sql::column("discount", "discount", &OrderRow::discount, &OrdersCompanion::discount, {.defaultSql = "0.0"}),
    sql::column("tax_total", "taxTotal", &OrderRow::taxTotal, &OrdersCompanion::taxTotal, {.defaultSql = "0.0"}),
    sql::column("total", "total", &OrderRow::total, &OrdersCompanion::total, {.defaultSql = "0.0"}),
    sql::column("order_date", "orderDate", &OrderRow::orderDate, &OrdersCompanion::orderDate),
    sql::column("branch_id", "branchId", &OrderRow::branchId, &OrdersCompanion::branchId),
    sql::column("register_checkout", "registerCheckout", &OrderRow::registerCheckout,
                &OrdersCompanion::registerCheckout),
    sql::column("customer_id", "customerId", &OrderRow::customerId, &OrdersCompanion::customerId),
    sql::column("customer_uuid", "customerUuid", &OrderRow::customerUuid, &OrdersCompanion::customerUuid),
    sql::column("customer_name", "customerName", &OrderRow::customerName, &OrdersCompanion::customerName),
    sql::column("updated_at_local", "updatedAtLocal", &OrderRow::updatedAtLocal, &OrdersCompanion::updatedAtLocal),
    sql::column("sync_status", "syncStatus", &OrderRow::syncStatus, &OrdersCompanion::syncStatus,
                {.notRequired = true}),
    sql::column("deleted_at", "deletedAt", &OrderRow::deletedAt, &OrdersCompanion::deletedAt));

// Inline because the definition sits in a header that several source files may include.
inline QString OrderRow::toString() const
{
    return ordersTable.describe(*this);
}
inline std::size_t qHash(const OrderRow& row, std::size_t seed = 0)
{
    return ordersTable.hash(row) ^ seed;
}

}  // namespace tillora
