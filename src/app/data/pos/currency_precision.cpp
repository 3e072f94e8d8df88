/*
 * Picks the number of money decimals from the first source that has one: the app settings, then
 * the register's cart, then a fixed 2.
 */
#include "data/pos/currency_precision.h"

#include <cmath>

#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"
#include "data/settings/settings_api.h"

namespace tillora::detail {

int readCurrencyPrecision(state::Ref& ref)
{
    if (const Json* settings = ref.watch(appSettingsProvider).dataOrNull()) {
        const Json* precision = presentValue(*settings, "currency_precision");
        // Decimals as money texts take them (0 to 20); anything else says nothing.
        if (precision && precision->is_number()) {
            const double whole = std::trunc(precision->get<double>());
            // The range is checked after the cut, so 20.7 gives 20, while 21 is passed over and
            // the cart is asked.
            if (whole >= 0 && whole <= 20)
                return int(whole);
        }
    }
    if (const PosState* state = ref.watch(posControllerProvider).valueOrNull()) {
        const CartMap cart = state->cartMap();
        // This tests whether a precision is present, not its value, so a precision of 0 is
        // returned too.
        if (auto precision = cart.total().precision())
            return *precision;
        if (auto precision = cart.subTotal().precision())
            return *precision;
    }
    return 2;
}

}  // namespace tillora::detail
