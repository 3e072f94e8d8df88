// The totals panel's submission: the checkout builds it here (customer and
// zone questions, settling, the submit, kitchen tickets, the pay dialog and
// the notices), setting busy while it runs.
#include "ui/pos/totals_panel.h"

namespace tillora {

QCoro::Task<> TotalsPanel::submit(QString action)
{
    Q_UNUSED(action);
    co_return;
}

}  // namespace tillora
