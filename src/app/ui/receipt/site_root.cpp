/*
 * Works out a restaurant's web root by cutting its API base URL, for a given code or for the one
 * in the container.
 */
#include "ui/receipt/site_root.h"

#include "data/tenant_slug.h"
#include "data/tenant_store.h"

namespace tillora {

QString siteRootFor(const std::optional<QString>& restaurantCode)
{
    if (!restaurantCode || restaurantCode->isEmpty())
        return {};
    const QString base = tenantUrlFor(*restaurantCode);
    const auto api = base.indexOf(QLatin1String("/api/"));
    // A match at position 20 keeps the first 20 characters; no match gives -1 and keeps the whole
    // URL.
    return api > 0 ? base.left(api) : base;
}

QString siteRoot(state::Container& container)
{
    return siteRootFor(container.read(tenantSlugProvider));
}

}  // namespace tillora
