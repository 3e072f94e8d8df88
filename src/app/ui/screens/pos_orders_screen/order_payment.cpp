#include "ui/screens/pos_orders_screen/order_payment.h"

namespace tillora {

// The register's pay dialog comes with the checkout; until then nothing is
// keyed, as when the dialog is dismissed.
QCoro::Task<std::optional<RecordPayment>> askOrderPayment(state::Container&, QWidget*, QString)
{
    co_return std::nullopt;
}

}  // namespace tillora
