#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora::expenses {

// One entry of a choice list: what is shown and what is sent.
struct Choice {
    QString label;
    QString value;
    // Our own English text, translated when shown; a server name is shown as it came.
    bool ownText = false;

    bool operator==(const Choice&) const = default;
};

// The choices of one meta list: every object gives its "id" as the value
// and its "name" (else its id) as the label, other items are skipped.
// Nothing at all for a missing list, a value that is not a list, or an
// empty list, so a caller can fall back to its defaults.
std::optional<std::vector<Choice>> _options(const Json& list);

// The payment sources: the list's choices when it yields any, else
// "Cashier drawer" ("cashier_drawer") and "Administration" ("administration").
std::vector<Choice> _sourceOptions(const Json& list);

// The payment statuses: the list's choices when it gives any, else Unpaid,
// Partially paid and Paid.
std::vector<Choice> _statusOptions(const Json& list);

QCoro::Task<Json> loadExpenseFormMeta(state::Ref ref);

// The choice lists of the expense form (GET "accounting/expenses/form/meta"),
// let go when no page watches them; a reply that is not an object is an
// empty meta.
inline const state::FutureProvider<Json> expenseFormMetaProvider(
    &loadExpenseFormMeta, {.name = "expenseFormMetaProvider", .autoDispose = true});

}  // namespace tillora::expenses
