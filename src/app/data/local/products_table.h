/*
 * Maps products to the "products" table, which mirrors the cloud's catalogue at the till. Besides
 * the product's own data, a row carries its sync state: the server id, local and other timestamps,
 * a status and optional conflict text. The table object ties these to their columns and supplies
 * the printing and hashing of rows.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "data/local/sync_status.h"
#include "sql/sql_table.h"

namespace tillora {

// The till's mirror of one cloud product.
struct Product {
    QString uuid;
    std::optional<qint64> serverId;
    QString name;
    std::optional<QString> sku;
    double price = 0.0;
    // True here and 1 in SQL, so a product counts as active unless a writer says otherwise,
    // whichever way it is made.
    bool isActive = true;
    std::optional<QString> thumbnailUrl;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    // Required, unlike createdAt and updatedAt, which may be missing. It is separate from
    // updatedAt, and writing one does not change the other.
    QDateTime updatedAtLocal;
    SyncStatus syncStatus = SyncStatus::synced;
    std::optional<QDateTime> deletedAt;
    // Free text as far as the table is concerned: it is stored without being parsed, and empty
    // when there is nothing to keep.
    std::optional<QString> conflictData;

    // Covers the sync members too, so a change of syncStatus alone makes two copies of a product
    // unequal.
    bool operator==(const Product&) const = default;
    QString toString() const;
};

// For the nullable columns a write can clear the value by setting the field to an empty optional;
// leaving the field out does not ask for that.
struct ProductsCompanion {
    sql::Field<QString> uuid;
    sql::Field<std::optional<qint64>> serverId;
    sql::Field<QString> name;
    sql::Field<std::optional<QString>> sku;
    sql::Field<double> price;
    sql::Field<bool> isActive;
    sql::Field<std::optional<QString>> thumbnailUrl;
    sql::Field<std::optional<QDateTime>> createdAt;
    sql::Field<std::optional<QDateTime>> updatedAt;
    sql::Field<QDateTime> updatedAtLocal;
    sql::Field<SyncStatus> syncStatus;
    sql::Field<std::optional<QDateTime>> deletedAt;
    sql::Field<std::optional<QString>> conflictData;
};

// Only uuid is a key: neither server_id nor sku is declared unique here, so the table itself does
// not stop two products from sharing one. Files that already exist keep the columns they were
// created with, so a change to this list also needs a step in AppDatabase::migration() and a
// higher schemaVersion.
inline const auto productsTable = sql::makeTable<Product, ProductsCompanion>(
    "products", "Product", "PRIMARY KEY (\"uuid\")",
    sql::column("uuid", "uuid", &Product::uuid, &ProductsCompanion::uuid),
    sql::column("server_id", "serverId", &Product::serverId, &ProductsCompanion::serverId),
    sql::column("name", "name", &Product::name, &ProductsCompanion::name),
    sql::column("sku", "sku", &Product::sku, &ProductsCompanion::sku),
    sql::column("price", "price", &Product::price, &ProductsCompanion::price, {.defaultSql = "0.0"}),
    sql::column("is_active", "isActive", &Product::isActive, &ProductsCompanion::isActive, {.defaultSql = "1"}),
    sql::column("thumbnail_url", "thumbnailUrl", &Product::thumbnailUrl, &ProductsCompanion::thumbnailUrl),
    sql::column("created_at", "createdAt", &Product::createdAt, &ProductsCompanion::createdAt),
    sql::column("updated_at", "updatedAt", &Product::updatedAt, &ProductsCompanion::updatedAt),
    sql::column("updated_at_local", "updatedAtLocal", &Product::updatedAtLocal, &ProductsCompanion::updatedAtLocal),
    sql::column("sync_status", "syncStatus", &Product::syncStatus, &ProductsCompanion::syncStatus,
                {.notRequired = true}),
    sql::column("deleted_at", "deletedAt", &Product::deletedAt, &ProductsCompanion::deletedAt),
    sql::column("conflict_data", "conflictData", &Product::conflictData, &ProductsCompanion::conflictData));

// Comes after productsTable because it calls it; the struct can only declare it.
inline QString Product::toString() const
{
    return productsTable.describe(*this);
}
inline std::size_t qHash(const Product& row, std::size_t seed = 0)
{
    return productsTable.hash(row) ^ seed;
}

}  // namespace tillora
