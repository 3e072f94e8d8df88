#pragma once

#include <vector>

#include "data/local/orders_table.h"
#include "state/state.h"

namespace tillora {

namespace detail {
void watchQueuedOrders(state::Ref& ref, state::StreamSink<std::vector<OrderRow>> sink);
}

// The sales stored on this till that still wait for the cloud, newest first,
// again after every change to the orders.
inline const state::StreamProvider<std::vector<OrderRow>> queuedOrdersProvider(
    detail::watchQueuedOrders, {.name = "queuedOrdersProvider", .autoDispose = true});

}  // namespace tillora
