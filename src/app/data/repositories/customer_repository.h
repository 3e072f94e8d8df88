#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/app_database.h"
#include "data/local/customers_table.h"
#include "json/json.h"
#include "sql/sql_database.h"

namespace tillora {

// Customers made at the till while offline, pending until pushed.
class CustomerRepository {
public:
    explicit CustomerRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

    QCoro::Task<CustomerRow> create(QString name, std::optional<QString> phone,
                                    std::optional<QString> phoneCountryIsoCode, std::optional<QString> address) const;
    // Every customer not deleted, pushed and pending alike, unsorted.
    sql::SqlWatch watchAll(std::function<void(std::vector<CustomerRow>)> onData,
                           std::function<void(std::exception_ptr)> onError = {}) const;
    // Pending customers, oldest first.
    QCoro::Task<std::vector<CustomerRow>> getPendingPush() const;
    // The body for "/sync/customers".
    static Json buildPushPayload(const CustomerRow& row);
    QCoro::Task<> markPushed(QString uuid, std::optional<qint64> serverId) const;

private:
    std::shared_ptr<AppDatabase> database_;
};

}  // namespace tillora
