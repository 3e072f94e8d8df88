#pragma once

#include <optional>
#include <string>

#include <QString>

#include "data/remote/page.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora::suppliers {

// Rows a page of suppliers or of a supplier's purchases holds.
inline constexpr int kSupplierPageSize = 30;

// A page of the suppliers list: from 1, and the search trimmed ("" for none).
struct SupplierListQuery {
    SupplierListQuery(qint64 page = 1, const QString& search = {});

    qint64 page;
    QString search;

    bool operator==(const SupplierListQuery& other) const = default;
    bool operator<(const SupplierListQuery& other) const;
};
std::string familyKeyText(const SupplierListQuery& query);

// A page of one supplier's purchases, all of them or of one payment status
// ("unpaid", "partially_paid", "paid").
struct SupplierTransactionsQuery {
    qint64 page = 1;
    std::optional<QString> paymentStatus;
    qint64 supplierId = 0;

    bool operator==(const SupplierTransactionsQuery& other) const = default;
    bool operator<(const SupplierTransactionsQuery& other) const;
};
std::string familyKeyText(const SupplierTransactionsQuery& query);

namespace detail {
state::FutureProvider<Page<Json>> suppliersPageFor(const SupplierListQuery& query);
state::FutureProvider<Json> supplierDetailFor(const qint64& id);
state::FutureProvider<Page<Json>> supplierTransactionsFor(const SupplierTransactionsQuery& query);
}  // namespace detail

// Each member is dropped as soon as no screen watches it, so a query watched
// again later loads afresh. All load through the client of apiClientProvider.

// GET "suppliers" with "page", "per_page" 30 and "filters[search]" (only when
// the search is not empty), in that order.
inline const state::Family<SupplierListQuery, state::FutureProvider<Page<Json>>> suppliersPageProvider(
    detail::suppliersPageFor);

// GET "suppliers/<id>": the reply object, {} for a reply of another kind.
inline const state::Family<qint64, state::FutureProvider<Json>> supplierDetailProvider(detail::supplierDetailFor);

// GET "suppliers/<id>/transactions" with "page", "per_page" 30 and
// "filters[payment_status]" (only when set), in that order.
inline const state::Family<SupplierTransactionsQuery, state::FutureProvider<Page<Json>>>
    supplierTransactionsProvider(detail::supplierTransactionsFor);

// Every member of the family alive in `container` loads again (the watched
// ones at once).
void invalidateSupplierPages(state::Container& container);
void invalidateSupplierTransactions(state::Container& container);

}  // namespace tillora::suppliers
