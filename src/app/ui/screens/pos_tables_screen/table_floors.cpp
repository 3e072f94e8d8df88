/*
 * Turns a plan reply into plain lists of JSON objects and gathers tables under their floor names.
 * planTables and planStatuses share one filter that drops entries which are not objects, so the
 * list from planTables suits floorGroups. The results are copies that outlive the reply.
 */
#include "ui/screens/pos_tables_screen/table_floors.h"

#include <algorithm>

#include "ui/screens/pos_tables_screen/table_status.h"

namespace tillora::tables {

namespace {

std::vector<Json> objectsOf(const Json& list)
{
    std::vector<Json> objects;
    if (!list.is_array())
        return objects;
    for (const Json& entry : list) {
        if (entry.is_object())
            objects.push_back(entry);
    }
    return objects;
}

}  // namespace

std::vector<Json> planTables(const Json& reply)
{
    return objectsOf(jsonMember(reply, "tables"));
}

std::vector<Json> planStatuses(const Json& reply)
{
    return objectsOf(jsonMember(jsonMember(reply, "filters"), "statuses"));
}

std::vector<FloorGroup> floorGroups(const std::vector<Json>& tables)
{
    std::vector<FloorGroup> groups;
    for (const Json& table : tables) {
        QString name = placeName(jsonMember(table, "floor"));
        // A floor really called "Floor" shares this group.
        if (name.isEmpty())
            name = QString::fromLatin1(kNoFloorGroup);
        // Searching the vector keeps first-seen order: floors B, A, B give B with two tables, then
        // A.
        auto group = std::find_if(groups.begin(), groups.end(), [&name](const FloorGroup& g) { return g.name == name; });
        if (group == groups.end())
            group = groups.insert(groups.end(), FloorGroup{name, {}});
        group->tables.push_back(table);
    }
    return groups;
}

}  // namespace tillora::tables
