/*
 * Builds the update objects from the provider graph: the address feeds the repository, and both
 * feed the service.
 */
#include "data/updates/update_providers.h"

#include "data/central_api.h"
#include "data/updates/http_update_repository.h"

namespace tillora::detail {

QString readCentralApiBaseUrl(state::Ref&)
{
    return centralApiBaseUrl();
}

std::shared_ptr<UpdateRepository> buildUpdateRepository(state::Ref& ref)
{
    return std::make_shared<HttpUpdateRepository>(ref.watch(centralApiBaseUrlProvider));
}

std::shared_ptr<UpdateService> buildUpdateService(state::Ref& ref)
{
    // Both watch the same address provider, so the address tested for being local is the one
    // asked.
    return std::make_shared<UpdateService>(ref.watch(updateRepositoryProvider), ref.watch(centralApiBaseUrlProvider));
}

}  // namespace tillora::detail
