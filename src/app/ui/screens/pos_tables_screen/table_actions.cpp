/*
 * Turns one table's JSON into the actions its buttons offer, their English labels and the tables
 * an order can move to. The functions keep no state and change nothing; what they allow follows
 * from the status id and a few members of the JSON.
 */
#include "ui/screens/pos_tables_screen/table_actions.h"

#include "ui/screens/pos_tables_screen/table_status.h"

namespace tillora::tables {

QString waiterName(const Json& table)
{
    return jsonText(jsonMember(jsonMember(table, "waiter"), "name"));
}

// Each test stands alone, and the order of the tests is the order of the result. Without
// allow_split, an occupied, unmerged table with an order gives waiter, moveOrder and merge; a
// reserved, unmerged one gives waiter, cancelReservation and merge.
std::vector<TableAction> tableActionsFor(const Json& table)
{
    const QString status = statusId(table);
    const bool merged = !jsonMember(table, "current_merge").is_null();
    const bool hasOrder = jsonMember(table, "order").is_object();
    const auto is = [&status](const char* id) { return status == QLatin1String(id); };

    std::vector<TableAction> actions;
    if (is("cleaning"))
        actions.push_back(TableAction::markClean);
    if (!merged && (is("available") || is("occupied") || is("reserved")))
        actions.push_back(TableAction::waiter);
    if (hasOrder && !merged && is("occupied"))
        actions.push_back(TableAction::moveOrder);
    if (is("available"))
        actions.push_back(TableAction::reserve);
    if (is("reserved"))
        actions.push_back(TableAction::cancelReservation);
    // The merge data and the status can each rule this out on their own.
    if (!merged && !is("cleaning") && !is("merged"))
        actions.push_back(TableAction::merge);
    // Split depends on this flag alone, whatever the status, and a missing flag leaves it out.
    if (jsonMember(table, "allow_split") == Json(true))
        actions.push_back(TableAction::split);
    return actions;
}

QString tableActionLabel(TableAction action, const Json& table)
{
    switch (action) {
    case TableAction::markClean:
        return QStringLiteral("Mark clean");
    case TableAction::waiter:
        return waiterName(table).isEmpty() ? QStringLiteral("Assign waiter") : QStringLiteral("Change waiter");
    case TableAction::moveOrder:
        return QStringLiteral("Move order");
    case TableAction::reserve:
        return QStringLiteral("Reserve table");
    case TableAction::cancelReservation:
        return QStringLiteral("Cancel reservation");
    case TableAction::merge:
        return QStringLiteral("Merge table");
    case TableAction::split:
        return QStringLiteral("Split table");
    }
    return {};
}

// A plan without a tables array gives an empty list, not an error.
std::vector<Json> moveTargets(const Json& plan, qint64 tableId)
{
    std::vector<Json> targets;
    const Json& rows = jsonMember(plan, "tables");
    if (!rows.is_array())
        return targets;
    for (const Json& row : rows) {
        if (statusId(row) == QLatin1String("available") && idOf(jsonMember(row, "id")) != tableId)
            targets.push_back(row);
    }
    return targets;
}

}  // namespace tillora::tables
