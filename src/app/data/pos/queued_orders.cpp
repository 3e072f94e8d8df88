/*
 * Carries the order repository's watch of unsent orders into a stream provider, passing both rows
 * and errors to the sink until the holder is disposed.
 */
#include "data/pos/queued_orders.h"

#include "data/repositories/repository_providers.h"

namespace tillora::detail {

void watchQueuedOrders(state::Ref& ref, state::StreamSink<std::vector<OrderRow>> sink)
{
    auto orders = ref.watch(orderRepositoryProvider);
    auto watch = orders->watchPendingPush([sink](std::vector<OrderRow> rows) { sink.add(std::move(rows)); },
                                          [sink](std::exception_ptr error) { sink.addError(error); });
    // The capture also keeps the watch handle after this function returns.
    ref.onDispose([watch]() mutable { watch.cancel(); });
}

}  // namespace tillora::detail
