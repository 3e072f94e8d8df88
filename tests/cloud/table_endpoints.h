#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The table plan's actions (tables/viewer/{table}/…) over the plan's rows
// (viewer_state::tables): detail, free, reserve, transfer, waiter, merge
// meta, merge and split. A row's "status" is an id ("available",
// "occupied", "reserved", "cleaning", "merged") or a status object; the
// actions write objects. A merged row carries "current_merge" {id,
// members}, "has_merged" and "allow_split"; the members other than the main
// table are "merged" until the split. The detail answers the open order
// seated there (the row's own, else the order store's, as the lists show
// it). The merges themselves sit under data["table_merges"].
namespace table_state {

// The plan's row with that id, or nothing. Valid until a row is added.
Json* find(CloudState& state, qint64 tableId);
Json& merges(CloudState& state);
// The merge types the merge meta offers.
Json mergeTypes();
// The status object {id, name, color} the actions give a table.
Json statusObject(const std::string& id);

}  // namespace table_state

}  // namespace tillora::cloud
