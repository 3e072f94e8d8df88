#pragma once

#include <optional>

#include <QString>

#include "data/local/orders_table.h"
#include "data/pos/offline_register.h"
#include "json/json.h"

namespace tillora {

// The checkout snapshot a sale stored offline carries: what the cloud needs
// to make the order (register, session, lines as chosen) and what a receipt
// needs that the rows don't hold ("receipt"). Nothing when the row has none
// or its text is not a JSON object.
std::optional<Json> offlineCheckoutSnapshot(const OrderRow& row);

// An amount of a stored sale as the register wrote it when it sold: the
// snapshot's precision and money examples, else the register settings'.
QString offlineOrderMoney(const OrderRow& row, const OfflineRegisterSettings& settings, double amount,
                          const QString& languageCode);

}  // namespace tillora
