#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// An order tab of the orders screen: the orders, or that the cloud does not
// let this user see them (403).
struct OrderTab {
    bool forbidden = false;
    std::vector<Json> orders;
    bool operator==(const OrderTab&) const = default;
};

namespace detail {
QCoro::Task<OrderTab> loadActiveOrders(state::Ref ref);
QCoro::Task<OrderTab> loadUpcomingOrders(state::Ref ref);
QCoro::Task<std::vector<Json>> loadCompletedOrders(state::Ref ref);
}  // namespace detail

// The order lists of the selected branch (else the register configuration's),
// loaded again for a new sign-in or branch. They fail at once with "Offline"
// (kind network, nothing sent) while working offline is on or the link is
// down, and load again when either changes; a list whose load failed for the
// network, or any list after a sync pass that pushed orders, loads again
// after the pass. Disposed when unwatched; the two tabs, when they hold an
// order, stay loaded 15 s after loading.
inline const state::FutureProvider<OrderTab> posActiveOrdersProvider(
    &detail::loadActiveOrders, {.name = "posActiveOrdersProvider", .autoDispose = true});
inline const state::FutureProvider<OrderTab> posUpcomingOrdersProvider(
    &detail::loadUpcomingOrders, {.name = "posUpcomingOrdersProvider", .autoDispose = true});
inline const state::FutureProvider<std::vector<Json>> posCompletedOrdersProvider(
    &detail::loadCompletedOrders, {.name = "posCompletedOrdersProvider", .autoDispose = true});

}  // namespace tillora
