#pragma once

#include "state/state.h"

namespace tillora {

namespace detail {
void watchPendingPushCount(state::Ref& ref, state::StreamSink<qint64> sink);
}

// How many sales wait to be pushed (pending, not deleted), again after
// every change to the orders. Pending customers and cash movements are not
// counted.
inline const state::StreamProvider<qint64> pendingPushCountProvider(detail::watchPendingPushCount,
                                                                    {.name = "pendingPushCountProvider"});

}  // namespace tillora
