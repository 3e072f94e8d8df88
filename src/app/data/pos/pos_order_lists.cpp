#include "data/pos/pos_order_lists.h"

#include <chrono>
#include <memory>
#include <optional>

#include "async/clock.h"
#include "data/branch_store.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/remote/api_exception.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/sync/sync_controller.h"

namespace tillora::detail {

namespace {

using namespace std::chrono_literals;

// A tab with orders stays loaded this long after it loaded, so going back to
// it shows them at once.
constexpr auto kKeepLoaded = 15s;

enum class OrderList { active, upcoming, completed };

// The selected branch (watched), else the register configuration's, read
// once. A register that was never built has no configuration to read.
std::optional<qint64> branchOfLists(state::Ref& ref)
{
    if (const std::optional<qint64> branch = ref.watch(selectedBranchProvider))
        return branch;
    if (!ref.container().exists(posControllerProvider))
        return std::nullopt;
    const PosState* pos = ref.read(posControllerProvider).valueOrNull();
    return pos ? cloudWholeNumber(presentValue(*pos->config, "branch_id")) : std::nullopt;
}

// The lists are the cloud's: with work offline on or the link down they
// fail at once, and load again when either changes.
void requireConnection(state::Ref& ref)
{
    const bool workOffline = ref.watch(manualOfflineProvider);
    const bool* online = ref.watch(connectivityStreamProvider).valueOrNull();
    if (workOffline || (online && !*online))
        throw ApiException(ApiErrorKind::network, QStringLiteral("Offline"));
}

QCoro::Task<std::vector<Json>> connectedOrders(state::Ref ref, OrderList list)
{
    ref.watch(authTokenProvider);
    const PosApi api(ref.watch(apiClientProvider));
    const std::optional<qint64> branch = branchOfLists(ref);
    requireConnection(ref);

    // A pass that pushed orders changes the lists; one after a load that
    // failed for the network may find the link back.
    auto failedForNetwork = std::make_shared<bool>(false);
    ref.listen(syncControllerProvider,
               [failedForNetwork, ref](const SyncEngineState* previous, const SyncEngineState& next) {
                   if (!next.lastSynced || (previous && previous->lastSynced == next.lastSynced))
                       return;
                   const qint64 pushed = next.report ? next.report->push.pushed + next.report->push.skipped : 0;
                   if ((*failedForNetwork || pushed > 0) && ref.mounted())
                       ref.invalidateSelf();
               });

    try {
        QCoro::Task<std::vector<Json>> loading = list == OrderList::active     ? api.activeOrders(branch)
                                                 : list == OrderList::upcoming ? api.upcomingOrders(branch)
                                                                               : api.completedOrders(branch);
        co_return co_await std::move(loading);
    } catch (const ApiException& failure) {
        *failedForNetwork = failure.kind() == ApiErrorKind::network;
        throw;
    }
}

QCoro::Task<OrderTab> orderTab(state::Ref ref, OrderList list)
{
    auto keepTimer = std::make_shared<Timer>();
    ref.onDispose([keepTimer] { keepTimer->stop(); });
    try {
        auto loading = connectedOrders(ref, list);
        std::vector<Json> orders = co_await std::move(loading);
        if (ref.mounted() && !orders.empty()) {
            auto hold = std::make_shared<state::KeepAliveLink>(ref.keepAlive());
            keepTimer->start(kKeepLoaded, [hold] { hold->close(); });
        }
        co_return OrderTab{false, std::move(orders)};
    } catch (const ApiException& failure) {
        if (failure.statusCode() != 403)
            throw;
    }
    co_return OrderTab{true, {}};
}

}  // namespace

QCoro::Task<OrderTab> loadActiveOrders(state::Ref ref)
{
    return orderTab(std::move(ref), OrderList::active);
}

QCoro::Task<OrderTab> loadUpcomingOrders(state::Ref ref)
{
    return orderTab(std::move(ref), OrderList::upcoming);
}

QCoro::Task<std::vector<Json>> loadCompletedOrders(state::Ref ref)
{
    return connectedOrders(std::move(ref), OrderList::completed);
}

}  // namespace tillora::detail
