#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The table plan's actions (tables/viewer/{table}/…) over the plan's rows
// (viewer_state::tables): detail, free, reserve, transfer, waiter, merge
// meta, merge and split. A row's "status" is an id ("available",
// "occupied", "reserved", "cleaning", "merged") or a status object; the
// actions write the plan's objects (viewer_state::tableStatus). A merged
// row carries "current_merge" {id, members}, "has_merged" and
// "allow_split"; the members other than the main table are "merged" until
// the split. The detail answers the row as the
// plan shows it (viewer_state::tablePlan) with the branch's waiters. The
// merges themselves sit under data["table_merges"].
namespace table_state {

// The plan's row with that id, or nothing. Valid until a row is added.
Json* find(CloudState& state, qint64 tableId);
Json& merges(CloudState& state);
// The merge types the merge meta offers.
Json mergeTypes();

}  // namespace table_state

}  // namespace tillora::cloud
