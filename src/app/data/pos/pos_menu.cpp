/*
 * Loads the register menu from the cloud or from the cache. The load watches a small source value
 * instead of the whole register state, so a change of cart alone does not start it again.
 */
#include "data/pos/pos_menu.h"

#include "data/pos/pos_api.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/sync/api_client_provider.h"
#include "data/tenant_store.h"

namespace tillora::detail {

PosMenuSource readPosMenuSource(state::Ref& ref)
{
    const PosState* state = ref.watch(posControllerProvider).valueOrNull();
    if (!state)
        return {};
    return PosMenuSource{state->config, state->offline};
}

QCoro::Task<Json> loadPosMenu(state::Ref ref)
{
    const PosMenuSource source = ref.watch(posMenuSourceProvider);
    if (!source.configuration)
        co_return Json::object();
    if (source.offline) {
        auto load = PosCacheStore().loadMenu();
        std::optional<Json> cached = co_await std::move(load);
        co_return cached ? std::move(*cached) : Json::object();
    }
    const qint64 menuId = menuIdOf(*source.configuration).value_or(1);
    const PosApi api(ref.watch(apiClientProvider));
    const QString token = ref.notifier(posControllerProvider)->cartToken();
    auto fetch = api.menuItems(token, menuId);
    Json menu = co_await std::move(fetch);
    // The holder can go away during the fetch; ref must not be read after that, so the menu is
    // returned without being cached.
    if (!ref.mounted())
        co_return menu;
    auto keep = PosCacheStore().saveMenu(menu, menuId, ref.read(tenantSlugProvider));
    // The write is awaited, so watchers get the menu only once it has finished.
    co_await std::move(keep);
    co_return menu;
}

}  // namespace tillora::detail
