#pragma once

#include <QString>

#include "state/state.h"

namespace tillora {

namespace detail {
QString readTenantUrlTemplate(state::Ref& ref);
}

// The pattern of a restaurant's API root ("{tenant}" stands for its code):
// the build's setting.
inline const state::Provider<QString> tenantUrlTemplateProvider(detail::readTenantUrlTemplate,
                                                                {.name = "tenantUrlTemplateProvider"});

// The rule every role gives tenantBaseUrlProvider: "" while no restaurant
// code is set, else the restaurant's API root; it follows the code.
QString tenantBaseUrlRule(state::Ref& ref);

// tenantBaseUrlProvider given that rule, for a role's container.
state::Override tenantBaseUrlOverride();

}  // namespace tillora
