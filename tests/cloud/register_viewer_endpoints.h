#pragma once

#include <optional>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// What the register's viewer reads serve, for tests to seed and inspect and
// for the cart to price from. Everything lives under data["viewer"]:
// "menu_id", "customers", "categories" (nested through "items"),
// "products" (with "options" and their "values"), "table_statuses",
// "tables" (rows with "id", "name", "branch_id", "status", "floor" and
// "zone" {id, name}, "capacity", "shape", and the merge and order keys of
// the table actions), and
// "branch_settings" (branch id as text → that branch's currency, taxes,
// discounts, delivery zones, money examples, order types and waiters).
namespace viewer_state {

Json& viewer(CloudState& state);
// The settings of one branch; a branch without settings of its own gets
// Downtown's.
Json branchSettings(CloudState& state, qint64 branchId);
// The menu product with that id, or null.
Json product(CloudState& state, qint64 productId);
// The table plan's rows of one branch, or of every branch, as stored.
Json tables(CloudState& state, std::optional<qint64> branchId);

// A table status as the plan sends it: the entry of "table_statuses" (the
// legend's list, seeded with available, occupied, reserved, cleaning and
// merged, each {id, name, color}) with that id, else {id, name = id,
// color ""}.
Json tableStatus(CloudState& state, const std::string& id);
// The open order seated at a table row: the row's own "order", else the
// order store's open order whose "table" is the row; null when none.
Json openOrderAt(CloudState& state, const Json& row);
// GET tables/viewer as the cloud answers it: the branch's rows, each with a
// status object (occupied while an open order sits on an available table),
// its open order as the order lists show it, and "has_merged" while it is
// part of a merge; and "filters" {"statuses"} for the legend.
Json tablePlan(CloudState& state, std::optional<qint64> branchId);

}  // namespace viewer_state

}  // namespace tillora::cloud
