/*
 * Maps the payments of a sale to the "payments" table. Several rows may share one orderUuid, so a
 * sale can be split over tenders, and they are deleted together with the order.
 */
#pragma once

#include <QString>

#include "sql/sql_table.h"

namespace tillora {

// One tender of a sale.
struct PaymentRow {
    QString uuid;
    QString orderUuid;
    QString method;
    double amount = 0.0;
    // Kept per payment, apart from the order's own currency; nothing here makes the two agree.
    QString currency;

    bool operator==(const PaymentRow&) const = default;
    QString toString() const;
};

struct PaymentsCompanion {
    sql::Field<QString> uuid;
    sql::Field<QString> orderUuid;
    sql::Field<QString> method;
    sql::Field<double> amount;
    sql::Field<QString> currency;
};

// An insert without a method is stored as 'cash' and one without a currency as 'USD', which fits
// the declared length of 3. The order must be inserted first, since order_uuid refers to it.
inline const auto paymentsTable = sql::makeTable<PaymentRow, PaymentsCompanion>(
    "payments", "PaymentRow", "PRIMARY KEY (\"uuid\")",
    sql::column("uuid", "uuid", &PaymentRow::uuid, &PaymentsCompanion::uuid),
    sql::column("order_uuid", "orderUuid", &PaymentRow::orderUuid, &PaymentsCompanion::orderUuid,
                {.references = "orders (uuid) ON DELETE CASCADE"}),
    sql::column("method", "method", &PaymentRow::method, &PaymentsCompanion::method, {.defaultSql = "'cash'"}),
    sql::column("amount", "amount", &PaymentRow::amount, &PaymentsCompanion::amount, {.defaultSql = "0.0"}),
    sql::column("currency", "currency", &PaymentRow::currency, &PaymentsCompanion::currency,
                {.defaultSql = "'USD'", .exactLength = 3}));

inline QString PaymentRow::toString() const
{
    return paymentsTable.describe(*this);
}
// Takes the columns from paymentsTable, so it needs no change when a column is added.
inline std::size_t qHash(const PaymentRow& row, std::size_t seed = 0)
{
    return paymentsTable.hash(row) ^ seed;
}

}  // namespace tillora
