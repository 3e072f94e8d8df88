#pragma once

#include <optional>

#include <QString>

#include "state/state.h"

namespace tillora {

// The restaurant's web root for tracking links: its API base URL up to the
// first "/api/" after the start; the empty text without a restaurant code.
QString siteRootFor(const std::optional<QString>& restaurantCode);
QString siteRoot(state::Container& container);

}  // namespace tillora
