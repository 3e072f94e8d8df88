/*
 * Stores customers made at the till and follows them until the cloud has accepted them. create
 * writes a row marked pending under a fresh UUID; getPendingPush finds it until markPushed sets it
 * to synced, and buildPushPayload turns the row into the body sent in between. Reading and marking
 * pending rows go through the shared helpers of pending_rows.h, while watchAll reads the same
 * table live.
 */
#include "data/repositories/customer_repository.h"

#include <QUuid>

#include "async/clock.h"
#include "data/repositories/pending_rows.h"

namespace tillora {

QCoro::Task<CustomerRow> CustomerRepository::create(QString name, std::optional<QString> phone,
                                                    std::optional<QString> phoneCountryIsoCode,
                                                    std::optional<QString> address) const
{
    const CustomersCompanion row{.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 .name = name,
                                 .phone = phone,
                                 .phoneCountryIsoCode = phoneCountryIsoCode,
                                 .address = address,
                                 .updatedAtLocal = Clock::current().now(),
                                 .syncStatus = SyncStatus::pendingPush};
    // The local copy keeps the database alive across the wait even if the repository is destroyed
    // meanwhile; row can be captured by reference because it lives in the coroutine frame.
    auto database = database_;
    co_return co_await database->sql().run([&](sql::SqlSession& s) { return customersTable.insertReturning(s, row); });
}

sql::SqlWatch CustomerRepository::watchAll(std::function<void(std::vector<CustomerRow>)> onData,
                                           std::function<void(std::exception_ptr)> onError) const
{
    return database_->sql().watch<std::vector<CustomerRow>>(
        [](sql::SqlSession& s) { return customersTable.select(s, QStringLiteral("WHERE \"deleted_at\" IS NULL")); },
        std::move(onData), std::move(onError));
}

QCoro::Task<std::vector<CustomerRow>> CustomerRepository::getPendingPush() const
{
    return pendingRows(database_, customersTable, "updated_at_local");
}

Json CustomerRepository::buildPushPayload(const CustomerRow& row)
{
    Json body = Json::object();
    body["uuid"] = toUtf8(row.uuid);
    body["name"] = toUtf8(row.name);
    // An unset optional leaves its key out of the body, so a customer without a phone has no
    // "phone" key rather than a null one.
    if (row.phone)
        body["phone"] = toUtf8(*row.phone);
    if (row.phoneCountryIsoCode)
        body["phone_country_iso_code"] = toUtf8(*row.phoneCountryIsoCode);
    if (row.address)
        body["address"] = toUtf8(*row.address);
    body["customer_type"] = "regular";
    body["is_active"] = true;
    return body;
}

QCoro::Task<> CustomerRepository::markPushed(QString uuid, std::optional<qint64> serverId) const
{
    return markRowPushed<CustomersCompanion>(database_, customersTable, std::move(uuid), serverId);
}

}  // namespace tillora
