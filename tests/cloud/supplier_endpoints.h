#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The suppliers area: "suppliers/{id}" with its money summary,
// "suppliers/{id}/transactions" (its purchases, filtered by
// "filters[payment_status]") and "purchases/{id}/payments". The list itself,
// with "filters[search]", and creating, changing and deleting suppliers are
// the generic collection's, over the same records.
namespace supplier_state {

// 33 suppliers (two pages of 30), in every contact form the list reads.
// Fresh Farms (1) holds one purchase of each kind: draft, cancelled, unpaid,
// partly paid, paid, one without a reference and one of a receiving status
// the till does not know; its money comes with and without a converted part
// and as a plain money object. Harbour Fish Co. (2) has no summary; Grain
// House (3) has 32 paid purchases, two pages. Payments are kept per purchase.
void seed(CloudState& state);

// A supplier's purchases as stored (each with "supplier_id"), for tests to read.
Json& purchases(CloudState& state);

}  // namespace supplier_state

}  // namespace tillora::cloud
