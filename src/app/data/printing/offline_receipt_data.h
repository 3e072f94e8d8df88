#pragma once

#include <stdexcept>
#include <vector>

#include <QString>

#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/local/payments_table.h"
#include "data/pos/offline_register.h"
#include "json/json.h"

namespace tillora {

// A stored sale whose rows can't give a receipt: a snapshot that is not a
// JSON object, or a "receipt" in it with a value of the wrong kind.
class OfflineReceiptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The receipt order map of a sale stored only on this till, so the one
// receipt builder prints it like a cloud order: the reference (or
// "OFFLINE-" and the start of its uuid), "offline" true (no QR code), the
// reserved order number, the local date and time to the minute, the type's
// English label, cashier, customer and branch names, the lines, taxes,
// charges, discount, subtotal, total and payments, every amount a ready money
// text in the sale's currency. No seller, invoice, table or line details:
// the rows don't hold them. Throws OfflineReceiptError.
Json buildOfflineOrderMap(const OrderRow& row, const std::vector<OrderItemRow>& items,
                          const std::vector<PaymentRow>& payments, const OfflineRegisterSettings& settings,
                          const QString& lang);

// The name of a stored sale: its reference, or (none or empty) "OFFLINE-"
// and the first 8 characters of its uuid in capitals.
QString offlineOrderReference(const OrderRow& row);

// The English label of a stored order type ("take_away" → "Takeaway"); a
// type it does not know comes back as stored.
QString offlineOrderTypeLabel(const QString& type);

}  // namespace tillora
