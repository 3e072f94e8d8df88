#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

class ApiClient;

// Refreshes the offline caches (configuration, menu, photos, table plan) for
// the current restaurant and branch; the sync controller runs it after every
// successful pass.
class OfflinePrefetch {
public:
    OfflinePrefetch(std::shared_ptr<ApiClient> client, std::optional<QString> restaurantCode,
                    std::optional<qint64> branchId);

    // Each step on its own; a failure of the configuration or menu skips the
    // photos but not the tables. Never fails.
    QCoro::Task<> warm() const;

private:
    std::shared_ptr<ApiClient> client_;
    std::optional<QString> restaurantCode_;
    std::optional<qint64> branchId_;
};

namespace detail {
std::shared_ptr<OfflinePrefetch> buildOfflinePrefetch(state::Ref& ref);
}

inline const state::Provider<std::shared_ptr<OfflinePrefetch>> offlinePrefetchProvider(
    detail::buildOfflinePrefetch, {.name = "offlinePrefetchProvider"});

}  // namespace tillora
