#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "data/local/customers_table.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

namespace detail {
QCoro::Task<Json> loadCachedCustomers(state::Ref ref);
void watchLocalCustomers(state::Ref& ref, state::StreamSink<std::vector<CustomerRow>> sink);
}  // namespace detail

// The customers of the register configuration cached on this till (a JSON
// list; empty when the cache or its "customers" is missing or not a list).
// Read afresh whenever someone starts watching it again.
inline const state::FutureProvider<Json> cachedCustomersProvider(
    &detail::loadCachedCustomers, {.name = "cachedCustomersProvider", .autoDispose = true});

// Every customer in the local database that is not deleted, in the store's
// order, again after every change to the customers.
inline const state::StreamProvider<std::vector<CustomerRow>> localCustomersProvider(
    detail::watchLocalCustomers, {.name = "localCustomersProvider", .autoDispose = true});

}  // namespace tillora
