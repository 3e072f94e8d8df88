#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"

namespace tillora {

class ApiClient;

// The register's REST calls over the shared client. A reply that is not a
// JSON object reads as the empty object.
class PosApi {
public:
    explicit PosApi(std::shared_ptr<ApiClient> client);

    // GET pos/viewer/{token}/configuration, with branch_id when given.
    QCoro::Task<Json> configuration(QString viewerToken, std::optional<qint64> branchId = std::nullopt) const;
    // GET pos/viewer/{token}/menu-items/{menuId}.
    QCoro::Task<Json> menuItems(QString viewerToken, qint64 menuId) const;
    // GET tables/viewer, with branch_id when given.
    QCoro::Task<Json> tablesViewer(std::optional<qint64> branchId = std::nullopt) const;

private:
    std::shared_ptr<ApiClient> client_;
};

// The object a read hands back: the reply when it is an object, else {}.
Json objectOrEmpty(Json reply);

// configuration "menu_id" as a whole number; nothing when absent or null.
// Throws std::invalid_argument when it is there but not a number.
std::optional<qint64> menuIdOf(const Json& configuration);

}  // namespace tillora
