#pragma once

#include "state/state.h"

namespace tillora {

namespace detail {
bool readCanStartNewSale(state::Ref& ref);
}  // namespace detail

// Whether the register may start a new sale: the update decision's
// `allows`, false only while a mandatory update's grace period has run out;
// true otherwise, also before any check.
inline const state::Provider<bool> canStartNewSaleProvider(detail::readCanStartNewSale,
                                                           {.name = "canStartNewSaleProvider"});

}  // namespace tillora
