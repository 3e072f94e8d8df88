/*
 * Maps the till's customers to the "customers" table, keyed by uuid. The table object links the
 * full row and the partial companion to the same columns, and the row's text and hash are worked
 * out from it.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "data/local/sync_status.h"
#include "sql/sql_table.h"

namespace tillora {

// A customer made at this till.
struct CustomerRow {
    QString uuid;
    // Empty while no server id is known, so the uuid is what identifies a customer at the till.
    std::optional<qint64> serverId;
    QString name;
    std::optional<QString> phone;
    // Separate from phone and just as optional: the table does not require the two to be present
    // together.
    std::optional<QString> phoneCountryIsoCode;
    std::optional<QString> address;
    QDateTime updatedAtLocal;
    SyncStatus syncStatus = SyncStatus::synced;
    std::optional<QDateTime> deletedAt;

    // An empty optional equals only another empty one, so a missing phone and a phone of "" make
    // two rows unequal.
    bool operator==(const CustomerRow&) const = default;
    QString toString() const;
};

// The values of one write. A field left out of an insert falls back to the column's SQL default,
// and no column of this table declares one.
struct CustomersCompanion {
    sql::Field<QString> uuid;
    sql::Field<std::optional<qint64>> serverId;
    sql::Field<QString> name;
    sql::Field<std::optional<QString>> phone;
    sql::Field<std::optional<QString>> phoneCountryIsoCode;
    sql::Field<std::optional<QString>> address;
    sql::Field<QDateTime> updatedAtLocal;
    sql::Field<SyncStatus> syncStatus;
    sql::Field<std::optional<QDateTime>> deletedAt;
};

// sync_status is marked notRequired yet has no default, as in the orders table, so an insert still
// has to supply it.
inline const auto customersTable = sql::makeTable<CustomerRow, CustomersCompanion>(
    "customers", "CustomerRow", "PRIMARY KEY (\"uuid\")",
    sql::column("uuid", "uuid", &CustomerRow::uuid, &CustomersCompanion::uuid),
    sql::column("server_id", "serverId", &CustomerRow::serverId, &CustomersCompanion::serverId),
    sql::column("name", "name", &CustomerRow::name, &CustomersCompanion::name),
    sql::column("phone", "phone", &CustomerRow::phone, &CustomersCompanion::phone),
    sql::column("phone_country_iso_code", "phoneCountryIsoCode", &CustomerRow::phoneCountryIsoCode,
                &CustomersCompanion::phoneCountryIsoCode),
    sql::column("address", "address", &CustomerRow::address, &CustomersCompanion::address),
    sql::column("updated_at_local", "updatedAtLocal", &CustomerRow::updatedAtLocal,
                &CustomersCompanion::updatedAtLocal),
    sql::column("sync_status", "syncStatus", &CustomerRow::syncStatus, &CustomersCompanion::syncStatus,
                {.notRequired = true}),
    sql::column("deleted_at", "deletedAt", &CustomerRow::deletedAt, &CustomersCompanion::deletedAt));

inline QString CustomerRow::toString() const
{
    return customersTable.describe(*this);
}
// The seed is mixed in by XOR, so the default seed of 0 returns the table's hash unchanged.
inline std::size_t qHash(const CustomerRow& row, std::size_t seed = 0)
{
    return customersTable.hash(row) ^ seed;
}

}  // namespace tillora
