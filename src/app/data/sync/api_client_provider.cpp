/*
 * Builds the REST client from the base URL, language and restaurant code it watches, and gives it
 * a callback for the token instead of the token itself. Until start-up overrides the base URL,
 * building the client ends in the logic_error thrown here.
 */
#include "data/sync/api_client_provider.h"

#include <stdexcept>

#include "data/locale_store.h"
#include "data/remote/api_client.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"

namespace tillora {

namespace detail {

QString unsetTenantBaseUrl(state::Ref&)
{
    throw std::logic_error("Override tenantBaseUrlProvider with the tenant API root at app bootstrap");
}

std::shared_ptr<ApiClient> buildApiClient(state::Ref& ref)
{
    const QString baseUrl = ref.watch(tenantBaseUrlProvider);
    const QString language = ref.watch(localeProvider);
    const auto restaurantCode = ref.watch(tenantSlugProvider);
    // Read, not watched: a new token is used from the next request on.
    std::weak_ptr<AuthToken> token = ref.notifier(authTokenProvider);
    auto tokenReader = [token]() -> std::optional<QString> {
        auto holder = token.lock();
        // The weak pointer doesn't keep the holder alive, so a holder that is gone or unmounted
        // reads as no token.
        if (!holder || !holder->mounted())
            return std::nullopt;
        return holder->state();
    };
    return std::make_shared<ApiClient>(baseUrl, language, restaurantCode, tokenReader);
}

}  // namespace detail

}  // namespace tillora
