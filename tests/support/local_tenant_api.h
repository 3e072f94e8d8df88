#pragma once

#include <QString>

#include "data/tenant_base_url.h"
#include "state/state.h"

namespace tillora::test {

// The restaurants' API roots on this machine, at `port` (one that nobody
// listens on refuses at once): a till started with a restaurant code asks
// there instead of looking the restaurant's host up on the network.
inline state::Override localTenantApi(quint16 port)
{
    return tenantUrlTemplateProvider.overrideWithValue(QStringLiteral("http://127.0.0.1:%1/{tenant}/api/v1").arg(port));
}

}  // namespace tillora::test
