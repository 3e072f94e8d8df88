#pragma once

#include "cloud/cloud_state.h"
#include "json/json.h"

namespace tillora::cloud {

// The restaurant's settings tabs as the stand-in keeps them: one member per
// tab id ("general", "application", "currency", "kitchen", "logo", "mail"),
// each {"settings": …, "meta": …}, seeded on first use. Tests change them in
// place before the till reads them.
namespace settings_state {

Json& tabs(CloudState& state);
Json& tab(CloudState& state, const char* id);

// The seeded values a test compares against.
inline constexpr auto kMailPassword = "smtp-Pa55-0wl";
inline constexpr auto kFixerKey = "fixer-key-8812";

}  // namespace settings_state

}  // namespace tillora::cloud
