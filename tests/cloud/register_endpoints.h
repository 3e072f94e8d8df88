#pragma once

#include <optional>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// What the register endpoints keep in the cloud's state, for tests to seed
// and inspect: the restaurant's registers and cash sessions, under
// data["registers"] and data["pos_sessions"]. The demo has a register for
// each branch and a spare one that belongs to none; Downtown's register has
// an open session, Harbour's has none.
namespace register_state {

// Register rows: "id", "name", "code", "is_active" and the branch either as
// "branch_id" or as a "branch" object (the spare one has neither).
Json& registers(CloudState& state);
// Sessions: "id", "status" ("open" or "closed"), "branch_id",
// "pos_register_id", "pos_register", "opening_float", "notes", "opened_at",
// "opened_by", "previous_session"; a closed one also the close's figures
// ("expected_cash", "declared_cash", "cash_over_short", …, "closed_at").
Json& sessions(CloudState& state);

// Cash movements as the drawer's routes took them: "id", "direction",
// "reason", "amount", "pos_register_id", "pos_session_id", "reference",
// "notes", "recorded_by".
Json& cashMovements(CloudState& state);

// Cash a close left in a register's drawer for its next session, one entry
// per register: "pos_register_id", "session_id", "amount" (money). Opening
// the register's next session without a float of its own takes it over.
Json& carryForwards(CloudState& state);

// The id of the first register that belongs to the branch; null when none.
Json registerOfBranch(CloudState& state, qint64 branchId);
// The open session on a register, or nothing.
std::optional<Json> openSessionOn(CloudState& state, qint64 registerId);

}  // namespace register_state

}  // namespace tillora::cloud
