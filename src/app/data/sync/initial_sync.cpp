/*
 * Fetches what a till needs to work offline, one step after another, and saves it through the
 * caches and the sync service. The configuration comes first because it names the menu, and the
 * menu in turn supplies the photo addresses. An error in those steps or in the products ends the
 * run, while photo and table errors are recorded and passed over.
 */
#include "data/sync/initial_sync.h"

#include <QUuid>

#include "data/pos/photo_cache.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_cache_store.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/sync_service.h"
#include "data/tenant_store.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

// Takes its arguments by value: they live in the coroutine's frame, so the task doesn't depend on
// the InitialSync that started it.
QCoro::Task<> download(std::shared_ptr<ApiClient> client, std::shared_ptr<SyncService> sync,
                       std::optional<QString> restaurantCode, std::optional<qint64> branchId,
                       InitialSync::Progress onProgress)
{
    auto report = [&onProgress](double fraction, const char* step) {
        if (onProgress)
            onProgress(DownloadProgress{fraction, QString::fromLatin1(step)});
    };
    const PosApi api(client);
    const PosCacheStore cache;
    // One viewer token for the configuration and the menu.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);

    report(0.03, "step_configuration");
    const Json configuration = co_await api.configuration(token, branchId);
    co_await cache.saveConfig(configuration, restaurantCode);

    report(0.15, "step_menu");
    Json menu = Json::object();
    // Without a menu id no menu is saved, and the photo step works from the empty object.
    if (auto menuId = menuIdOf(configuration)) {
        menu = co_await api.menuItems(token, *menuId);
        co_await cache.saveMenu(menu, *menuId, restaurantCode);
    }

    report(0.30, "step_products");
    co_await sync->pullProducts();

    report(0.55, "step_photos");
    try {
        // Named, not temporaries of the co_await: they must outlive the downloads.
        PhotoCache photos;
        // Maps the photo count onto the span from 0.55 to 0.95: 50 of 200 gives 0.55 + 0.4 * 0.25
        // = 0.65. A total of 0 goes straight to 0.95, which avoids dividing by zero.
        PhotoCache::Progress photoProgress = [&report](qint64 done, qint64 total) {
            if (total == 0)
                report(0.95, "step_photos");
            else
                report(0.55 + 0.4 * static_cast<double>(done) / static_cast<double>(total), "step_photos");
        };
        co_await photos.warm(PhotoCache::photoUrlsFromMenu(menu), std::move(photoProgress));
    } catch (...) {
        // Photos come again with the next cache refresh.
        recordUnexpected(std::current_exception(), QStringLiteral("first-download:photos"));
    }

    report(0.97, "step_tables");
    try {
        const Json tables = co_await api.tablesViewer(branchId);
        co_await cache.saveTables(tables);
    } catch (...) {
        // The table plan is refreshed after every successful sync pass.
        recordUnexpected(std::current_exception(), QStringLiteral("first-download:tables"));
    }

    // Reached even when photos or tables failed, but not after an error in a required step.
    report(1.0, "download_complete");
}

}  // namespace

InitialSync::InitialSync(std::shared_ptr<ApiClient> client, std::shared_ptr<SyncService> sync,
                         std::optional<QString> restaurantCode)
    : client_(std::move(client)), sync_(std::move(sync)), restaurantCode_(std::move(restaurantCode))
{
}

QCoro::Task<> InitialSync::run(std::optional<qint64> branchId, Progress onProgress) const
{
    return download(client_, sync_, restaurantCode_, branchId, std::move(onProgress));
}

namespace detail {

std::shared_ptr<InitialSync> buildInitialSync(state::Ref& ref)
{
    return std::make_shared<InitialSync>(ref.watch(apiClientProvider), ref.watch(syncServiceProvider),
                                         ref.watch(tenantSlugProvider));
}

}  // namespace detail

}  // namespace tillora
