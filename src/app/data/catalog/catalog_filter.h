#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "data/local/products_table.h"
#include "data/local/sync_status.h"

namespace tillora {

// Which products the catalog shows by their active flag.
enum class StatusFilter { all, active, inactive };

// The catalog's three filters, as the screen holds them while it is shown.
struct CatalogFilter {
    QString query;  // as typed
    StatusFilter status = StatusFilter::all;
    std::optional<SyncStatus> sync;

    // Any filter set: the query as typed (blanks count), a status, a sync state.
    bool isFiltered() const;
    // Whether `product` passes all three: the status, the sync state, and the
    // trimmed, lower-cased query found in the stored name (as stored: every
    // translation of a translations object) or else in the SKU.
    bool keeps(const Product& product) const;
};

// The places in `products` of those the filter keeps, in the table's order.
std::vector<int> applyCatalogFilter(const std::vector<Product>& products, const CatalogFilter& filter);

// The id the cloud knows a product by: its server id, else its local uuid.
QString cloudProductId(const Product& product);

}  // namespace tillora
