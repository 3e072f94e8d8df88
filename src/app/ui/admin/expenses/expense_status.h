#pragma once

#include <QColor>

#include "json/json.h"

class QWidget;

namespace tillora {
class AppLocalizations;
class TiloStatusChip;
}  // namespace tillora

namespace tillora::expenses {

// The colour of the expense's "payment_status": green paid, amber partially
// paid, red for anything else.
QColor _payStatusColor(const Json& expense);

// The expense's payment status as a pill: its label in its colour.
TiloStatusChip* paymentStatusChip(const Json& expense, const AppLocalizations& l10n, QWidget* parent = nullptr);

}  // namespace tillora::expenses
