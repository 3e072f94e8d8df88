/*
 * Passes the order repository's counts and errors on to the stream, and cancels the repository's
 * watch when the provider is disposed or rebuilt.
 */
#include "data/sync/pending_push_count.h"

#include "data/repositories/repository_providers.h"

namespace tillora::detail {

void watchPendingPushCount(state::Ref& ref, state::StreamSink<qint64> sink)
{
    auto orders = ref.watch(orderRepositoryProvider);
    auto watch = orders->watchPendingPushCount([sink](const qint64& count) { sink.add(count); },
                                               [sink](std::exception_ptr error) { sink.addError(error); });
    ref.onDispose([watch]() mutable { watch.cancel(); });
}

}  // namespace tillora::detail
