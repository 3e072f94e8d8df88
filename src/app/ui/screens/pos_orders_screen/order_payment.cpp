#include "ui/screens/pos_orders_screen/order_payment.h"

#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "ui/receipt/print_receipt.h"
#include "ui/screens/pos_orders_screen/pay_dialog.h"
#include "ui/screens/pos_orders_screen/register_settled.h"

namespace tillora {

namespace {

// The tender on the order, then its receipt once when the switch was on
// (a receipt that does not print is the printing layer's to tell).
QCoro::Task<> payAndPrint(state::WeakContainer container, QString orderId, PaymentResult result)
{
    QCoro::Task<> settling = registerSettled(container);
    co_await std::move(settling);
    if (!container)
        co_return;
    auto controller = container->notifier(posControllerProvider);
    QCoro::Task<> paying = controller->payOrder(apiIdOf(Json(orderId.toStdString())), result.cashGiven, result.change,
                                                result.mode, result.payments, result.withPrint);
    co_await std::move(paying);
    if (!container || !result.withPrint)
        co_return;
    QCoro::Task<> printing = printReceiptOnce(container, Json(orderId.toStdString()));
    co_await std::move(printing);
}

}  // namespace

QCoro::Task<std::optional<RecordPayment>> askOrderPayment(state::Container& container, QWidget* context,
                                                          QString orderId)
{
    const state::WeakContainer weak = container.weak();
    QCoro::Task<std::optional<PaymentResult>> asking =
        showPayDialog(container, context, PayDialogOptions{.orderReference = orderId, .printByDefault = true});
    std::optional<PaymentResult> keyed = co_await std::move(asking);
    if (!keyed || !weak)
        co_return std::nullopt;
    RecordPayment record = [weak, orderId, paid = std::move(*keyed)] { return payAndPrint(weak, orderId, paid); };
    co_return record;
}

}  // namespace tillora
