/*
 * Derives the API root from the chosen restaurant code and the URL template.
 */
#include "data/tenant_base_url.h"

#include "data/sync/api_client_provider.h"
#include "data/tenant_slug.h"
#include "data/tenant_store.h"

namespace tillora {

QString detail::readTenantUrlTemplate(state::Ref&)
{
    return tenantUrlTemplate();
}

QString tenantBaseUrlRule(state::Ref& ref)
{
    const auto code = ref.watch(tenantSlugProvider);
    // Both values are watched, so a change of either runs the rule again.
    return code ? tenantUrlFor(*code, ref.watch(tenantUrlTemplateProvider)) : QString();
}

state::Override tenantBaseUrlOverride()
{
    return tenantBaseUrlProvider.overrideWith(&tenantBaseUrlRule);
}

}  // namespace tillora
