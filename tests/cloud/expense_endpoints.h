#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The back office's expenses (registerExpenseEndpoints):
//   GET  accounting/expenses            a page (per_page 15 unless asked, at most
//                                        100) filtered by filters[search] (reference,
//                                        category, supplier or notes, any case) and
//                                        filters[payment_status];
//   GET  accounting/expenses/form/meta  the choice lists;
//   GET  accounting/expenses/{id}       the expense with its "payments";
//   POST accounting/expenses            a new expense (201, the record);
//   POST accounting/expenses/{id}/payments  a payment (201, the updated expense).
// Both POSTs refuse bad fields with 422 and an "errors" object. Rows and
// records carry money values in their branch's style: branch 1 with the code
// after the number ("1,250.00 SAR"), branch 2 with a symbol before it and no
// currency ("$1,250.00"). A delay or a failure is a test's script.
namespace expense_state {

// Every expense as stored, newest first; seeded on first use with 35
// expenses over the three payment states (two pages of 30).
Json& expenses(CloudState& state);
// The form meta, seeded on first use; a test may take lists out of it.
Json& meta(CloudState& state);
// The stored expense with `id`, or nullptr.
Json* find(CloudState& state, qint64 id);
// A money value of `amount` in the style of `branchId`.
Json money(double amount, qint64 branchId);

}  // namespace expense_state

}  // namespace tillora::cloud
