#pragma once

#include <QString>

#include "state/state.h"

namespace tillora {

// The rule every role gives tenantBaseUrlProvider: "" while no restaurant
// code is set, else the restaurant's API root; it follows the code.
QString tenantBaseUrlRule(state::Ref& ref);

// tenantBaseUrlProvider given that rule, for a role's container.
state::Override tenantBaseUrlOverride();

}  // namespace tillora
