/*
 * Suspends the caller until the posControllerProvider node stops loading, then rethrows the error
 * if it ended in one.
 */
#include "ui/screens/pos_orders_screen/register_settled.h"

#include "data/pos/pos_controller.h"

namespace tillora {

QCoro::Task<> registerSettled(state::WeakContainer container)
{
    const state::Subscription holding = container->listen(posControllerProvider, [](const auto*, const auto&) {});
    auto node = container->nodeFor(posControllerProvider);
    // Checked again after each wait, because the container may be gone or the node loading anew.
    while (container && node->peek() && node->peek()->isLoading() && !node->isDisposed())
        co_await node->settled();
    if (!container)
        co_return;
    const auto& value = container->read(posControllerProvider);
    if (value.isError())
        std::rethrow_exception(value.error());
}

}  // namespace tillora
