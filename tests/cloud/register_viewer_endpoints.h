#pragma once

#include <optional>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// What the register's viewer reads serve, for tests to seed and inspect and
// for the cart to price from. Everything lives under data["viewer"]:
// "menu_id", "customers", "categories" (nested through "items"),
// "products" (with "options" and their "values"), "tables", and
// "branch_settings" (branch id as text → that branch's currency, taxes,
// discounts, delivery zones, money examples, order types and waiters).
namespace viewer_state {

Json& viewer(CloudState& state);
// The settings of one branch; a branch without settings of its own gets
// Downtown's.
Json branchSettings(CloudState& state, qint64 branchId);
// The menu product with that id, or null.
Json product(CloudState& state, qint64 productId);
// The table plan's rows of one branch, or of every branch.
Json tables(CloudState& state, std::optional<qint64> branchId);

}  // namespace viewer_state

}  // namespace tillora::cloud
