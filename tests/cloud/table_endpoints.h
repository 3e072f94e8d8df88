#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The table plan's actions (tables/viewer/{table}/…) over the plan's rows
// (viewer_state::tables): detail, free, reserve, transfer, waiter, merge
// meta, merge and split. A row's "status" is "available", "occupied" or
// "reserved"; a merged row carries "current_merge" {id, members}. The
// merges themselves sit under data["table_merges"].
namespace table_state {

// The plan's row with that id, or nothing. Valid until a row is added.
Json* find(CloudState& state, qint64 tableId);
Json& merges(CloudState& state);
// The merge types the merge meta offers.
Json mergeTypes();

}  // namespace table_state

}  // namespace tillora::cloud
