#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/app_database.h"
#include "data/local/products_table.h"
#include "json/json.h"
#include "sql/sql_database.h"

namespace tillora {

// The mirror of the cloud's products: pulled items are applied in order, a
// page in one transaction, and a local change that meets a newer cloud
// version becomes a conflict.
class ProductRepository {
public:
    explicit ProductRepository(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

    // Applies one cloud item: insert, overwrite, deletion or conflict. A
    // value of the wrong kind throws CloudValueError before anything is
    // written.
    QCoro::Task<> upsertFromServer(Json item) const;
    // The items of one pulled page in order, in one transaction: a failure
    // (a value of the wrong kind included) writes none of them.
    QCoro::Task<> upsertPageFromServer(std::vector<Json> items) const;
    QCoro::Task<std::optional<Product>> getByUuid(QString uuid) const;

    // Every product not deleted by the cloud, unsorted.
    sql::SqlWatch watchAll(std::function<void(std::vector<Product>)> onData,
                           std::function<void(std::exception_ptr)> onError = {}) const;
    // Every product in conflict, deleted ones included.
    sql::SqlWatch watchConflicts(std::function<void(std::vector<Product>)> onData,
                                 std::function<void(std::exception_ptr)> onError = {}) const;

    // Settles a conflict with the cloud item stored with it.
    QCoro::Task<> resolveKeepServer(QString uuid) const;
    // Settles a conflict with the local values: the product is pending again.
    QCoro::Task<> resolveKeepLocal(QString uuid) const;

private:
    std::shared_ptr<AppDatabase> database_;
};

}  // namespace tillora
