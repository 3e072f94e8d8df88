/*
 * Splits paying an existing order in two: the tender is asked for at once, and recorded when the
 * caller runs the function it gets back. That function starts payAndPrint(), which waits for the
 * register before it hands the payment to PosActions. Both coroutines test a weak container after
 * waiting, since it may be gone by then.
 */
#include "ui/screens/pos_orders_screen/order_payment.h"

#include "ui/pos/pos_actions.h"
#include "ui/screens/pos_orders_screen/pay_dialog.h"
#include "ui/screens/pos_orders_screen/register_settled.h"

namespace tillora {

namespace {

// The register's payment path, once the register's state is there (the
// shell's orders page may be the first to need it).
QCoro::Task<> payAndPrint(state::WeakContainer container, QString orderId, PaymentResult result)
{
    QCoro::Task<> settling = registerSettled(container);
    co_await std::move(settling);
    if (!container)
        co_return;
    QCoro::Task<> paying = PosActions(*container, nullptr).payAndPrint(std::move(orderId), std::move(result));
    co_await std::move(paying);
}

}  // namespace

QCoro::Task<std::optional<RecordPayment>> askOrderPayment(state::Container& container, QWidget* context,
                                                          QString orderId)
{
    // Taken before the wait: afterwards the `container` reference may dangle, and a reference
    // can't be tested.
    const state::WeakContainer weak = container.weak();
    QCoro::Task<std::optional<PaymentResult>> asking =
        showPayDialog(container, context, PayDialogOptions{.orderReference = orderId, .printByDefault = true});
    std::optional<PaymentResult> keyed = co_await std::move(asking);
    if (!keyed || !weak)
        co_return std::nullopt;
    // The lambda owns its values and passes copies on, so the task doesn't depend on the lambda
    // staying alive.
    RecordPayment record = [weak, orderId, paid = std::move(*keyed)] { return payAndPrint(weak, orderId, paid); };
    co_return record;
}

}  // namespace tillora
