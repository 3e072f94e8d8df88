#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/products_table.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/offline_register.h"
#include "json/json.h"

namespace tillora {

class ProductRepository;

// What a cart engine is made from: the configuration where it says, else
// the register settings kept from the last online run; the menu's products;
// the local products' prices and uuids (by server id).
OfflineCartInputs offlineCartInputs(const Json& configuration, const Json& menu,
                                    const OfflineRegisterSettings& cached, const std::vector<Product>& products,
                                    QString orderType, QString languageCode);

// The local products (deleted ones left out) as their watch first gives
// them; the watch then stops.
QCoro::Task<std::vector<Product>> firstProductSnapshot(std::shared_ptr<ProductRepository> products);

}  // namespace tillora
