#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

class ApiClient;
class SyncService;

// Where the first download is: a fraction of the whole (0 to 1) and the
// localisation key of the step.
struct DownloadProgress {
    double fraction = 0;
    QString step;
    friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

// The first offline download of a restaurant and branch: configuration,
// menu, products, photos and table plan.
class InitialSync {
public:
    InitialSync(std::shared_ptr<ApiClient> client, std::shared_ptr<SyncService> sync,
                std::optional<QString> restaurantCode);

    using Progress = std::function<void(const DownloadProgress&)>;

    // Fails with the error of a required step (configuration, menu,
    // products); the photos and tables never fail it.
    QCoro::Task<> run(std::optional<qint64> branchId, Progress onProgress) const;

private:
    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<SyncService> sync_;
    std::optional<QString> restaurantCode_;
};

namespace detail {
std::shared_ptr<InitialSync> buildInitialSync(state::Ref& ref);
}

inline const state::Provider<std::shared_ptr<InitialSync>> initialSyncProvider(detail::buildInitialSync,
                                                                              {.name = "initialSyncProvider"});

}  // namespace tillora
