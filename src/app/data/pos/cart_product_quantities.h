#pragma once

#include <map>

#include <QtGlobal>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// How many of each product the cart holds: product id → quantity, summed
// over the cart's lines (one product with different options is several
// lines). A line whose item id is not a whole number counts for nothing; a
// quantity is cut to its whole part, absent is 0.
std::map<qint64, qint64> cartProductQuantities(const Json& cart);

namespace detail {
std::map<qint64, qint64> readCartProductQuantities(state::Ref& ref);
state::Provider<qint64> cartProductQuantityFor(const qint64& productId);
}  // namespace detail

// The quantities of the register's cart as it is shown; recomputed with
// every cart, disposed when no product tile reads it.
inline const state::Provider<std::map<qint64, qint64>> cartProductQuantitiesProvider(
    detail::readCartProductQuantities, {.name = "cartProductQuantities", .autoDispose = true});

// One product's quantity in that map (0 when absent). A tile watches only
// its own member, so a change of another product's count tells it nothing.
inline const state::Family<qint64, state::Provider<qint64>> cartProductQuantityProvider(
    detail::cartProductQuantityFor);

}  // namespace tillora
