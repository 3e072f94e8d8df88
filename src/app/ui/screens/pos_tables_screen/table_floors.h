#pragma once

#include <vector>

#include <QString>

#include "json/json.h"

namespace tillora::tables {

// The tables of one floor, in the order the plan lists them.
struct FloorGroup {
    QString name;
    std::vector<Json> tables;
};

// The name of the group of tables that have no floor; shown as it stands,
// in every language.
inline constexpr const char* kNoFloorGroup = "Floor";

// The plan's `tables` (objects only; none when absent).
std::vector<Json> planTables(const Json& reply);
// The plan's `filters.statuses` (objects only; none when absent).
std::vector<Json> planStatuses(const Json& reply);
// The tables grouped by floor name: floors in the order their first table
// comes, tables in reply order inside their floor; nothing is sorted.
std::vector<FloorGroup> floorGroups(const std::vector<Json>& tables);

}  // namespace tillora::tables
