#pragma once

#include <vector>

#include <QString>

#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/pos/offline_register.h"

namespace tillora {

class AppLocalizations;

// The texts of a sale stored on this till that waits to be pushed.
namespace queued_ticket {

// "Order" and the reserved order number of its checkout, else its reference
// (or "OFFLINE-" and the start of its uuid).
QString title(const OrderRow& row, const AppLocalizations& l10n);
// The title shows a reserved number (so the detail names the reference too).
bool hasReservedNumber(const OrderRow& row);
// "Dine-In", "Takeaway", "Delivery", "Pick-up" translated; another type as stored.
QString typeLabel(const QString& type, const AppLocalizations& l10n);
// 2.0 as "2", 1.5 as "1.5".
QString quantityText(double quantity);
// The type, the customer (when named) and the time, joined by " · ".
QString subtitle(const OrderRow& row, const AppLocalizations& l10n);
// "2× Burger, 1× Cola".
QString linesSummary(const std::vector<OrderItemRow>& items, const AppLocalizations& l10n);

}  // namespace queued_ticket

}  // namespace tillora
