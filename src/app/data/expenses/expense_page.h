#pragma once

#include <optional>
#include <string>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/remote/page.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora::expenses {

// Rows a page of the expenses list holds.
inline constexpr int kExpensePageSize = 30;

// Which page of the expenses list: the page, the search (kept trimmed, ""
// for none) and the payment-status filter ("unpaid", "partially_paid",
// "paid", or none for all).
struct ExpensesPageKey {
    ExpensesPageKey(qint64 page = 1, const QString& search = {}, std::optional<QString> status = std::nullopt);

    qint64 page;
    QString search;
    std::optional<QString> status;

    bool operator==(const ExpensesPageKey& other) const;
    bool operator<(const ExpensesPageKey& other) const;
};

// "2, pasta, unpaid": how a key reads in its holder's name.
std::string familyKeyText(const ExpensesPageKey& key);

namespace detail {
state::FutureProvider<Page<Json>> expensesPageFor(const ExpensesPageKey& key);
}

// One page of expense rows per key. A member loads with GET
// "accounting/expenses" and "page", "per_page" 30, "filters[search]" (when
// not empty) and "filters[payment_status]" (when set), in that order, and is
// let go as soon as no screen watches it: a page shown again loads afresh.
inline const state::Family<ExpensesPageKey, state::FutureProvider<Page<Json>>> expensesPageProvider(
    detail::expensesPageFor);

// Invalidates every page of the list alive in the container: after an
// expense is created or a payment recorded.
void invalidateExpensePages(state::Container& container);

}  // namespace tillora::expenses
