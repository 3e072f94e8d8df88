/*
 * Fetches the configuration, the menu with its photos and the table plan, and stores them for use
 * without a link. The steps run one after another in a free coroutine: the configuration names the
 * menu to fetch, and the menu lists the photos. Errors are caught and recorded per group of steps,
 * with the tables forming a group of their own.
 */
#include "data/pos/offline_prefetch.h"

#include <QUuid>

#include "data/branch_store.h"
#include "data/pos/photo_cache.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_cache_store.h"
#include "data/sync/api_client_provider.h"
#include "data/tenant_store.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

QCoro::Task<> warmCaches(std::shared_ptr<ApiClient> client, std::optional<QString> restaurantCode,
                         std::optional<qint64> branchId)
{
    const PosApi api(client);
    const PosCacheStore cache;
    try {
        // A throw-away cart token: the viewer calls need one.
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Json configuration = co_await api.configuration(token, branchId);
        // Saved before the menu is asked for, so a menu call that fails still leaves the new
        // configuration stored.
        co_await cache.saveConfig(configuration, restaurantCode);
        // Without a menu id the stored menu and photos are left as they are.
        if (auto menuId = menuIdOf(configuration)) {
            const Json menu = co_await api.menuItems(token, *menuId);
            co_await cache.saveMenu(menu, *menuId, restaurantCode);
            PhotoCache photos;
            co_await photos.warm(PhotoCache::photoUrlsFromMenu(menu));
        }
    } catch (...) {
        // Without the link the caches keep their last copy.
        recordUnexpected(std::current_exception(), QStringLiteral("prefetch:menu"));
    }
    try {
        // Asked without a branch: the plan of the whole restaurant.
        const Json tables = co_await api.tablesViewer();
        co_await cache.saveTables(tables);
    } catch (...) {
        // As above.
        recordUnexpected(std::current_exception(), QStringLiteral("prefetch:tables"));
    }
}

}  // namespace

OfflinePrefetch::OfflinePrefetch(std::shared_ptr<ApiClient> client, std::optional<QString> restaurantCode,
                                 std::optional<qint64> branchId)
    : client_(std::move(client)), restaurantCode_(std::move(restaurantCode)), branchId_(branchId)
{
}

QCoro::Task<> OfflinePrefetch::warm() const
{
    // Passes copies of the members, so the task does not depend on this object staying alive.
    return warmCaches(client_, restaurantCode_, branchId_);
}

namespace detail {

std::shared_ptr<OfflinePrefetch> buildOfflinePrefetch(state::Ref& ref)
{
    return std::make_shared<OfflinePrefetch>(ref.watch(apiClientProvider), ref.watch(tenantSlugProvider),
                                             ref.watch(selectedBranchProvider));
}

}  // namespace detail

}  // namespace tillora
