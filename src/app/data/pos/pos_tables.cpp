/*
 * Loads the table plan from the cloud or the cache, as the offline flag selects, and builds the
 * provider for a single table's detail. The flag is a provider of its own, so other register
 * changes do not load the plan again.
 */
#include "data/pos/pos_tables.h"

#include <optional>

#include "async/detached_task.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/api_client_provider.h"

namespace tillora::detail {

namespace {

// Watches nothing, so a change elsewhere does not fetch a loaded table again.
QCoro::Task<Json> loadTableDetail(state::Ref ref, qint64 tableId)
{
    const PosApi api(ref.read(apiClientProvider));
    auto fetch = api.tableDetail(tableId);
    co_return co_await std::move(fetch);
}

}  // namespace

bool readPosOffline(state::Ref& ref)
{
    const PosState* pos = ref.watch(posControllerProvider).valueOrNull();
    return pos && pos->offline;
}

QCoro::Task<Json> loadPosTables(state::Ref ref)
{
    if (ref.watch(posOfflineProvider)) {
        auto load = PosCacheStore().loadTables();
        std::optional<Json> cached = co_await std::move(load);
        co_return cached ? std::move(*cached) : Json::object();
    }
    const PosApi api(ref.read(apiClientProvider));
    // Read, not watched: each cart change makes a new register state, and watching it would fetch
    // the plan every time.
    const PosState* pos = ref.read(posControllerProvider).valueOrNull();
    // With no register loaded, or no whole number under "branch_id", the request goes out without
    // a branch.
    const std::optional<qint64> branch = pos ? cloudWholeNumber(presentValue(*pos->config, "branch_id")) : std::nullopt;
    auto fetch = api.tablesViewer(branch);
    Json tables = co_await std::move(fetch);
    // Kept for offline use; a plan that can't be written is fetched again next time.
    runDetached(PosCacheStore().saveTables(tables), QStringLiteral("pos-tables-cache"));
    co_return tables;
}

state::FutureProvider<Json> tableDetailFor(const qint64& tableId)
{
    // tableId is bound here as the load's second argument; the holder supplies ref.
    return state::FutureProvider<Json>(&loadTableDetail, tableId, {.name = "tableDetailProvider", .autoDispose = true});
}

}  // namespace tillora::detail
