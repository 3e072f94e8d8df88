/*
 * Merges products pulled from the cloud into the local table and settles the conflicts this can
 * raise. A pulled page is checked item by item before its transaction opens, then each item is
 * matched to a local row and becomes an insert, an overwrite, a deletion mark or a conflict. A
 * conflict keeps the till's values in the row and, for a newer edit, the cloud item as text in
 * conflictData. resolveKeepServer later applies that text, while resolveKeepLocal drops it and
 * queues the row for pushing.
 */
#include "data/repositories/product_repository.h"

#include <cmath>

#include <QUuid>

#include "async/clock.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

std::optional<Product> firstProduct(sql::SqlSession& s, const QString& clause, const sql::SqlValue& value)
{
    auto rows = productsTable.select(s, clause, {value});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Both lookups run for every pulled item: their texts are made once.
std::optional<Product> productWithServerId(sql::SqlSession& s, qint64 id)
{
    static const QString clause = QStringLiteral("WHERE \"server_id\" = ? LIMIT 1");
    return firstProduct(s, clause, id);
}

std::optional<Product> productWithUuid(sql::SqlSession& s, const QString& uuid)
{
    static const QString clause = QStringLiteral("WHERE \"uuid\" = ? LIMIT 1");
    return firstProduct(s, clause, uuid);
}

qint64 updateProduct(sql::SqlSession& s, const ProductsCompanion& update, const QString& uuid)
{
    return productsTable.update(s, update, QStringLiteral("\"uuid\" = ?"), {uuid});
}

// What upsertFromServer reads of an item, every kind checked up front.
struct CloudProduct {
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QDateTime> updatedAt;
    const Json* deletedAt = nullptr;
};

// The result keeps a pointer into item for deleted_at, so the item must stay alive and unchanged
// for as long as the result is used.
CloudProduct readCloudProduct(const Json& item)
{
    return CloudProduct{optionalWholeNumber(item, "id"), optionalText(item, "uuid"),
                        cloudDate(presentValue(item, "updated_at")), presentValue(item, "deleted_at")};
}

// Whether the cloud marks the product active, read as the product editor
// reads it: only the boolean false is inactive. Absent or null says nothing,
// so an overwrite keeps what the row has.
sql::Field<bool> cloudActive(const Json& item)
{
    const Json* active = presentValue(item, "is_active");
    if (!active)
        return sql::Field<bool>::absent();
    // Values of another kind, such as 0 or the text "false", therefore count as active.
    return !(active->is_boolean() && !active->get<bool>());
}

// One cloud item, applied inside the caller's unit of work.
void applyCloudProduct(sql::SqlSession& s, const Json& item, const CloudProduct& cloud, const QDateTime& now)
{
    // The cloud's id is tried first, and the uuid serves as fallback, for instance for a row that
    // has no server id yet. The updates below then store the id, so later pulls match on it
    // directly.
    std::optional<Product> local;
    if (cloud.id)
        local = productWithServerId(s, *cloud.id);
    if (!local && cloud.uuid)
        local = productWithUuid(s, *cloud.uuid);

    // Deletions are handled before the name is read, so a deleted item need not carry one. A
    // product the till does not have needs no row just to be marked deleted.
    if (cloud.deletedAt) {
        if (!local)
            return;
        // A row with unpushed changes becomes a conflict instead of synced, so the cloud's
        // deletion does not silently settle it. The row itself stays in the table with deleted_at
        // set.
        updateProduct(s,
                      ProductsCompanion{.serverId = cloud.id ? cloud.id : local->serverId,
                                        .updatedAt = cloud.updatedAt,
                                        .syncStatus = local->syncStatus == SyncStatus::pendingPush
                                                          ? SyncStatus::conflict
                                                          : SyncStatus::synced,
                                        .deletedAt = cloudDate(cloud.deletedAt)},
                      local->uuid);
        return;
    }

    // A new row has no earlier values to fall back on, so a missing price becomes 0.0 and a
    // missing is_active becomes true. An item without a uuid gets a fresh one, since rows are
    // updated by uuid.
    if (!local) {
        const QString name = requiredText(item, "name");
        const auto sku = optionalText(item, "sku");
        const auto thumbnail = optionalText(item, "thumbnail");
        const auto active = cloudActive(item);
        productsTable.insert(
            s, ProductsCompanion{.uuid = cloud.uuid ? *cloud.uuid : QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 .serverId = cloud.id,
                                 .name = name,
                                 .sku = sku,
                                 .price = cloudDouble(presentValue(item, "price")).value_or(0.0),
                                 .isActive = active.isPresent() ? active.value() : true,
                                 .thumbnailUrl = thumbnail,
                                 .createdAt = cloudDate(presentValue(item, "created_at")),
                                 .updatedAt = cloud.updatedAt,
                                 .updatedAtLocal = now,
                                 .syncStatus = SyncStatus::synced});
        return;
    }

    // Both times must be known and the cloud's strictly later: 10:05 against a stored 10:00 is
    // newer, while equal times or a missing one are not.
    const bool newer = cloud.updatedAt && local->updatedAt && *cloud.updatedAt > *local->updatedAt;
    const auto serverId = cloud.id ? cloud.id : local->serverId;
    // Name, price and the other product values are left alone here, so the till's edit survives
    // until someone chooses. The whole item is kept as text for resolveKeepServer.
    if (local->syncStatus == SyncStatus::pendingPush && newer) {
        updateProduct(s,
                      ProductsCompanion{.serverId = serverId,
                                        .syncStatus = SyncStatus::conflict,
                                        .conflictData = std::optional<QString>(fromUtf8(item.dump()))},
                      local->uuid);
        return;
    }
    // An overwrite treats missing keys differently: price and is_active keep what the row has,
    // while sku and thumbnail are cleared. A price sent as the text "12.50" is read as 12.5. The
    // empty conflictData removes any item left from an earlier conflict.
    const QString name = requiredText(item, "name");
    const auto sku = optionalText(item, "sku");
    const auto thumbnail = optionalText(item, "thumbnail");
    updateProduct(s,
                  ProductsCompanion{.serverId = serverId,
                                    .name = name,
                                    .sku = sku,
                                    .price = cloudDouble(presentValue(item, "price")).value_or(local->price),
                                    .isActive = cloudActive(item),
                                    .thumbnailUrl = thumbnail,
                                    .updatedAt = cloud.updatedAt,
                                    .syncStatus = SyncStatus::synced,
                                    .conflictData = std::optional<QString>()},
                  local->uuid);
}

}  // namespace

QCoro::Task<> ProductRepository::upsertFromServer(Json item) const
{
    // A single item takes the same path as a page, so both follow the same rules. push_back moves
    // the item in, where an initializer list would copy it.
    std::vector<Json> one;
    one.push_back(std::move(item));
    co_await upsertPageFromServer(std::move(one));
}

QCoro::Task<> ProductRepository::upsertPageFromServer(std::vector<Json> items) const
{
    // Reading all items first means that a wrong kind in the last one throws before the first is
    // applied. The entries point into items, which lives in the coroutine frame until the
    // transaction has finished.
    std::vector<CloudProduct> cloud;
    cloud.reserve(items.size());
    for (const Json& item : items)
        cloud.push_back(readCloudProduct(item));
    const QDateTime now = Clock::current().now();
    auto database = database_;
    co_await database->sql().transaction([&](sql::SqlSession& s) {
        // Items apply in list order, and a later one for the same product sees what the earlier
        // one wrote. A throw midway, such as for a missing name, undoes the whole page.
        for (std::size_t i = 0; i < items.size(); ++i)
            applyCloudProduct(s, items[i], cloud[i], now);
    });
}

QCoro::Task<std::optional<Product>> ProductRepository::getByUuid(QString uuid) const
{
    auto database = database_;
    // Deleted products are found here too, unlike in watchAll.
    co_return co_await database->sql().run([&](sql::SqlSession& s) { return productWithUuid(s, uuid); });
}

sql::SqlWatch ProductRepository::watchAll(std::function<void(std::vector<Product>)> onData,
                                          std::function<void(std::exception_ptr)> onError) const
{
    return database_->sql().watch<std::vector<Product>>(
        [](sql::SqlSession& s) { return productsTable.select(s, QStringLiteral("WHERE \"deleted_at\" IS NULL")); },
        std::move(onData), std::move(onError));
}

sql::SqlWatch ProductRepository::watchConflicts(std::function<void(std::vector<Product>)> onData,
                                                std::function<void(std::exception_ptr)> onError) const
{
    // There is no filter on deleted_at, because a product the cloud deleted while it had unpushed
    // changes is a conflict as well and has to show up.
    return database_->sql().watch<std::vector<Product>>(
        [](sql::SqlSession& s) { return productsTable.select(s, QStringLiteral("WHERE \"sync_status\" = 'conflict'")); },
        std::move(onData), std::move(onError));
}

QCoro::Task<> ProductRepository::resolveKeepServer(QString uuid) const
{
    auto database = database_;
    co_await database->sql().run([&](sql::SqlSession& s) {
        const auto product = productWithUuid(s, uuid);
        // Nothing happens for an unknown product, for one no longer in conflict or for one without
        // a stored cloud item, so a repeated call does no harm to a settled row.
        if (!product || product->syncStatus != SyncStatus::conflict || !product->conflictData)
            return;
        const auto stored = parseJson(product->conflictData->toUtf8());
        if (!stored || !stored->is_object())
            throw CloudValueError(QStringLiteral("the stored cloud item is not a JSON object"));
        const Json& item = *stored;
        // The name is optional here because the item was stored as a conflict before its name was
        // checked; the row's own name fills the gap.
        const auto name = optionalText(item, "name");
        const auto sku = optionalText(item, "sku");
        std::optional<qint64> serverId = product->serverId;
        if (const Json* id = presentValue(item, "id")) {
            if (!id->is_number())
                throw CloudValueError(QStringLiteral("\"id\" is not a number"));
            // A real id is cut toward zero, so 2.9 gives 2.
            serverId = id->is_number_integer() ? id->get<qint64>() : static_cast<qint64>(std::trunc(id->get<double>()));
        }
        const auto updatedAt = cloudDate(presentValue(item, "updated_at"));
        // The cloud's deletion state is taken over as well: an item without deleted_at clears the
        // mark on the row. A missing price or update time keeps the row's value, but a missing sku
        // clears it.
        updateProduct(s,
                      ProductsCompanion{.serverId = serverId,
                                        .name = name.value_or(product->name),
                                        .sku = sku,
                                        .price = cloudDouble(presentValue(item, "price")).value_or(product->price),
                                        .isActive = cloudActive(item),
                                        .updatedAt = updatedAt ? updatedAt : product->updatedAt,
                                        .syncStatus = SyncStatus::synced,
                                        .deletedAt = cloudDate(presentValue(item, "deleted_at")),
                                        .conflictData = std::optional<QString>()},
                      uuid);
    });
}

QCoro::Task<> ProductRepository::resolveKeepLocal(QString uuid) const
{
    const QDateTime now = Clock::current().now();
    auto database = database_;
    co_await database->sql().run([&](sql::SqlSession& s) {
        // The status test sits in the statement itself, so a row that is not in conflict is left
        // untouched without being read first. A matching row keeps its product values and returns
        // to the pending state with a new local change time.
        productsTable.update(s,
                             ProductsCompanion{.updatedAtLocal = now,
                                               .syncStatus = SyncStatus::pendingPush,
                                               .conflictData = std::optional<QString>()},
                             QStringLiteral("\"uuid\" = ? AND \"sync_status\" = 'conflict'"), {uuid});
    });
}

}  // namespace tillora
