#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/remote/api_client.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

// The back office's online product calls. No offline path: every call needs
// the link and fails with the client's ApiException without it. Replies that
// are not objects read as empty objects.
class ProductApi {
public:
    explicit ProductApi(std::shared_ptr<ApiClient> client);

    // `productId` here and below: the server id, or the local uuid of a product
    // without one; sent as one path segment.
    QCoro::Task<Json> show(ApiId productId) const;
    QCoro::Task<Json> create(Json body) const;
    QCoro::Task<Json> update(ApiId productId, Json body) const;
    QCoro::Task<Json> destroy(ApiId productId) const;
    QCoro::Task<Json> uploadMedia(QString filePath) const;
    QCoro::Task<Json> formMeta(qint64 menuId) const;
    // The "id" of the first menu of the first page (at most 50), or nothing.
    QCoro::Task<std::optional<qint64>> defaultMenuId() const;

private:
    std::shared_ptr<ApiClient> client_;
};

namespace detail {
std::shared_ptr<ProductApi> buildProductApi(state::Ref& ref);
}

inline const state::Provider<std::shared_ptr<ProductApi>> productApiProvider(detail::buildProductApi,
                                                                            {.name = "productApiProvider"});

}  // namespace tillora
