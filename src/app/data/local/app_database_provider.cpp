#include "data/local/app_database_provider.h"

#include "async/detached_task.h"

namespace tillora {

std::shared_ptr<AppDatabase> buildAppDatabase(state::Ref& ref)
{
    auto database = std::make_shared<AppDatabase>(openConnection({.restaurantCode = ref.watch(tenantSlugProvider)}));
    ref.onDispose([database] { runDetached(database->close(), QStringLiteral("database close")); });
    return database;
}

}  // namespace tillora
