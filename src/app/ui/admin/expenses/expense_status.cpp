/*
 * Maps an expense's payment status to a colour and builds the pill that pairs it with the status
 * label.
 */
#include "ui/admin/expenses/expense_status.h"

#include "data/admin/value_text.h"
#include "data/expenses/expense_values.h"
#include "ui/admin/status_pill.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::expenses {

QColor _payStatusColor(const Json& expense)
{
    const Json& status = jsonMember(expense, "payment_status");
    // The qualifier reaches the lookup in the outer namespace; unqualified, the name would find
    // this file's function first.
    return tillora::_payStatusColor(status.is_string() ? valueText(status) : QString());
}

TiloStatusChip* paymentStatusChip(const Json& expense, const AppLocalizations& l10n, QWidget* parent)
{
    return statusChip(_payStatusLabel(expense, l10n), _payStatusColor(expense), parent);
}

}  // namespace tillora::expenses
