#pragma once

#include "state/state.h"

namespace tillora {

namespace detail {
int readCurrencyPrecision(state::Ref& ref);
}

// The number of decimals of money across the app: the app settings'
// "currency_precision" when it is a number (cut to its whole part, 0 to 20),
// else the register cart's own ("total", then "subTotal"), else 2.
inline const state::Provider<int> currencyPrecisionProvider(detail::readCurrencyPrecision,
                                                            {.name = "currencyPrecisionProvider"});

}  // namespace tillora
