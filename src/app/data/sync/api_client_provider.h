#pragma once

#include <memory>

#include <QString>

#include "state/state.h"

namespace tillora {

class ApiClient;

namespace detail {
QString unsetTenantBaseUrl(state::Ref& ref);
std::shared_ptr<ApiClient> buildApiClient(state::Ref& ref);
}  // namespace detail

// The restaurant's API root. The start-up always overrides it with the root
// computed for the restaurant code; reading it before then fails.
inline const state::Provider<QString> tenantBaseUrlProvider(detail::unsetTenantBaseUrl,
                                                           {.name = "tenantBaseUrlProvider", .autoDispose = true});

// The one REST client for the current restaurant and language. It reads the
// token on every request, so signing in or out needs no new client; a change
// of base URL, language or restaurant builds a new one.
inline const state::Provider<std::shared_ptr<ApiClient>> apiClientProvider(detail::buildApiClient,
                                                                          {.name = "apiClientProvider"});

}  // namespace tillora
