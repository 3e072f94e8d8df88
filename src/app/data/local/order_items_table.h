/*
 * Maps the lines of a sale to the "order_items" table. A line belongs to its order through
 * orderUuid and goes away when the order's row is deleted. The amounts are stored as given:
 * nothing here derives total from quantity, unit price and tax.
 */
#pragma once

#include <optional>

#include <QString>

#include "sql/sql_table.h"

namespace tillora {

// One line of a sale.
struct OrderItemRow {
    QString uuid;
    QString orderUuid;
    // Not a foreign key, so a line may name a product that the products table lacks, and deleting
    // a product leaves its lines in place.
    std::optional<QString> productUuid;
    std::optional<QString> name;
    // Starts at 1.0 like the column's SQL default; the amounts below start at 0.0 on both sides.
    double quantity = 1.0;
    double unitPrice = 0.0;
    double tax = 0.0;
    double total = 0.0;

    bool operator==(const OrderItemRow&) const = default;
    QString toString() const;
};

struct OrderItemsCompanion {
    sql::Field<QString> uuid;
    sql::Field<QString> orderUuid;
    sql::Field<std::optional<QString>> productUuid;
    sql::Field<std::optional<QString>> name;
    sql::Field<double> quantity;
    sql::Field<double> unitPrice;
    sql::Field<double> tax;
    sql::Field<double> total;
};

// The order's row has to exist before its lines, or the reference fails. SQLite enforces this and
// the cascade only on connections with foreign keys switched on. Setting an order's deletedAt is
// an update, so it does not trigger the cascade.
inline const auto orderItemsTable = sql::makeTable<OrderItemRow, OrderItemsCompanion>(
    "order_items", "OrderItemRow", "PRIMARY KEY (\"uuid\")",
    sql::column("uuid", "uuid", &OrderItemRow::uuid, &OrderItemsCompanion::uuid),
    sql::column("order_uuid", "orderUuid", &OrderItemRow::orderUuid, &OrderItemsCompanion::orderUuid,
                {.references = "orders (uuid) ON DELETE CASCADE"}),
    sql::column("product_uuid", "productUuid", &OrderItemRow::productUuid, &OrderItemsCompanion::productUuid),
    sql::column("name", "name", &OrderItemRow::name, &OrderItemsCompanion::name),
    sql::column("quantity", "quantity", &OrderItemRow::quantity, &OrderItemsCompanion::quantity, {.defaultSql = "1.0"}),
    sql::column("unit_price", "unitPrice", &OrderItemRow::unitPrice, &OrderItemsCompanion::unitPrice,
                {.defaultSql = "0.0"}),
    sql::column("tax", "tax", &OrderItemRow::tax, &OrderItemsCompanion::tax, {.defaultSql = "0.0"}),
    sql::column("total", "total", &OrderItemRow::total, &OrderItemsCompanion::total, {.defaultSql = "0.0"}));

inline QString OrderItemRow::toString() const
{
    return orderItemsTable.describe(*this);
}
// Equal rows must give equal hashes for QHash to find them, so this and operator== have to cover
// matching members.
inline std::size_t qHash(const OrderItemRow& row, std::size_t seed = 0)
{
    return orderItemsTable.hash(row) ^ seed;
}

}  // namespace tillora
