#pragma once

#include "state/state.h"

namespace tillora {

namespace detail {
// Until the update decision exists nothing holds a sale back.
inline bool noUpdateGate(state::Ref&)
{
    return true;
}
}  // namespace detail

// Whether the register may start a new sale: false only while a mandatory
// update's grace period has run out; true otherwise, also before any check.
inline const state::Provider<bool> canStartNewSaleProvider(detail::noUpdateGate, {.name = "canStartNewSaleProvider"});

}  // namespace tillora
