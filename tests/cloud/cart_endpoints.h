#pragma once

#include <string>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The cloud carts, one per cart token, under data["carts"]: each with its
// "lines" (id, product_id, qty, options, note, is_takeaway,
// price_override), "order_type", "branch_id", "customer_id", "zone_id",
// "discount_id" and "voucher".
namespace cart_state {

// The cart of a token as every cart call answers it, priced from the menu
// and its branch's settings; an empty cart for a token not seen before.
Json cartView(CloudState& state, const std::string& token);
// The configuration read for a token says which branch its cart sells for.
void bindBranch(CloudState& state, const std::string& token, qint64 branchId);

}  // namespace cart_state

}  // namespace tillora::cloud
