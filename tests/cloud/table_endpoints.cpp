// The table plan's actions, as the table detail and the edge's staff send
// them.
#include "cloud/table_endpoints.h"

#include "cloud/cloud_endpoints.h"
#include "cloud/order_endpoints.h"
#include "cloud/register_endpoints.h"
#include "cloud/register_viewer_endpoints.h"

namespace tillora::cloud {

namespace table_state {

// Returns a pointer into the plan's own array, so what an action writes through it changes the
// state itself. Ids are compared as numbers: a row whose id is the text "5" is not found by 5.
Json* find(CloudState& state, qint64 tableId)
{
    auto& rows = viewer_state::viewer(state)["tables"];
    if (!rows.is_array())
        return nullptr;
    for (auto& row : rows) {
        if (row.value("id", Json()) == tableId)
            return &row;
    }
    return nullptr;
}

// Creates the list on first use and replaces a value that is not an array, so callers can push or
// iterate without a check of their own.
Json& merges(CloudState& state)
{
    auto& list = state.data["table_merges"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// merge() takes its valid types from this list too, so an entry added here is both offered and
// accepted.
Json mergeTypes()
{
    return Json::array({{{"id", "join"}, {"name", "Join tables"}}, {{"id", "shared_bill"}, {"name", "Shared bill"}}});
}

}  // namespace table_state

namespace {

// Reduces both forms of a status to its id: "reserved" and {"id": "reserved"} both give
// "reserved".
std::string statusOf(const Json& row)
{
    const Json& status = jsonMember(row, "status");
    return toUtf8(jsonText(status.is_object() ? jsonMember(status, "id") : status));
}

CloudReply tableNotFound()
{
    return CloudReply::json(404, Json{{"message", "Table not found."}});
}

CloudReply refused(const std::string& message)
{
    return CloudReply::json(422, Json{{"message", message}});
}

// A missing or non-integer branch gives 0, so two rows without one count as being in the same
// branch.
qint64 branchOf(const Json& row)
{
    const Json& branch = jsonMember(row, "branch_id");
    return branch.is_number_integer() ? branch.get<qint64>() : 0;
}

// Wraps an action with the checks the table routes share: first the signed-in user, then the
// table. A caller who is not signed in gets the same answer whether or not the table exists, and
// the action can rely on a row that was found.
template <class F>
CloudRoute onTable(F answer)
{
    return [answer = std::move(answer)](CloudCall& call) -> CloudReply {
        if (!call.user())
            return CloudCall::unauthenticated();
        bool ok = false;
        // Text such as "abc" leaves ok false and ends as a 404, like an id that no row has.
        const qint64 id = call.param(QStringLiteral("table")).toLongLong(&ok);
        Json* row = ok ? table_state::find(call.state, id) : nullptr;
        if (!row)
            return tableNotFound();
        return answer(call, *row);
    };
}

CloudReply detail(CloudCall& call, Json& row)
{
    // The table as the plan shows it: status object, seated order, merge mark.
    Json table = row;
    const Json plan = viewer_state::tablePlan(call.state, branchOf(row));
    for (const auto& shown : plan["tables"]) {
        if (shown.value("id", Json()) == row.value("id", Json()))
            table = shown;
    }
    const Json waiters = viewer_state::branchSettings(call.state, branchOf(row)).value("waiters", Json::array());
    return CloudReply::json(200, Json{{"table", table}, {"meta", {{"waiters", waiters}}}});
}

CloudReply makeAvailable(CloudCall& call, Json& row)
{
    row["status"] = viewer_state::tableStatus(call.state, "available");
    return CloudReply::json(200, Json{{"message", "Table is available."}, {"table", row}});
}

CloudReply reserve(CloudCall& call, Json& row)
{
    if (statusOf(row) != "available")
        return refused("Only an available table can be reserved.");
    row["status"] = viewer_state::tableStatus(call.state, "reserved");
    return CloudReply::json(200, Json{{"message", "Table reserved."}, {"table", row}});
}

CloudReply mergeMeta(CloudCall& call, Json& row)
{
    Json tables = Json::array();
    for (const auto& other : viewer_state::tables(call.state, branchOf(row))) {
        // The current_merge test is needed besides the status: a main table keeps its own status
        // through a merge and may still read "available".
        if (other["id"] != row["id"] && statusOf(other) == "available" && jsonMember(other, "current_merge").is_null())
            tables.push_back(Json{{"id", other["id"]}, {"name", other.value("name", Json(""))}});
    }
    return CloudReply::json(200, Json{{"types", table_state::mergeTypes()}, {"tables", tables}});
}

// The seated order moves to the target table, which must be free.
CloudReply transfer(CloudCall& call, Json& row)
{
    // All checks come before the first write, so a refused move leaves both tables and the order
    // as they were.
    const Json target = call.body().value("target_table_id", Json());
    Json* to = target.is_number_integer() ? table_state::find(call.state, target.get<qint64>()) : nullptr;
    if (!to || branchOf(*to) != branchOf(row) || (*to)["id"] == row["id"])
        return CloudReply::invalid("target_table_id", "The selected target table id is invalid.");
    if (statusOf(*to) != "available")
        return refused("The target table is not available.");
    const Json seated = viewer_state::openOrderAt(call.state, row);
    if (seated.is_null())
        return refused("The table has no order to move.");
    // The order in the order list names its table, and the row may carry an "order" of its own.
    // Both have to follow the move, or the order would still point at the table it left.
    if (Json* order = order_state::find(call.state, toUtf8(jsonText(seated["id"])))) {
        (*order)["table"] = Json{{"id", (*to)["id"]}, {"name", to->value("name", Json(""))}};
    }
    // Copied before the erase below removes it. It is null when the row carries no order, and the
    // target then gets none.
    Json moved = row.value("order", Json());
    row.erase("order");
    row["status"] = viewer_state::tableStatus(call.state, "available");
    (*to)["status"] = viewer_state::tableStatus(call.state, "occupied");
    if (!moved.is_null())
        (*to)["order"] = moved;
    return CloudReply::json(200, Json{{"message", "Order moved."}});
}

CloudReply assignWaiter(CloudCall& call, Json& row)
{
    const Json body = call.body();
    // A missing key is an error while an explicit null takes the waiter away, so the two have to
    // be told apart before the value is read.
    if (!body.contains("waiter_id"))
        return CloudReply::invalid("waiter_id", "The waiter id field must be present.");
    const Json& waiterId = body["waiter_id"];
    if (waiterId.is_null()) {
        row["waiter"] = nullptr;
        return CloudReply::json(200, Json{{"message", "Waiter removed."}});
    }
    // Only a waiter from the settings of the table's own branch can be chosen, and the whole entry
    // is stored, not just its id.
    const Json waiters = viewer_state::branchSettings(call.state, branchOf(row)).value("waiters", Json::array());
    for (const auto& waiter : waiters) {
        if (waiter.value("id", Json()) == waiterId) {
            row["waiter"] = waiter;
            return CloudReply::json(200, Json{{"message", "Waiter assigned."}});
        }
    }
    return CloudReply::invalid("waiter_id", "The selected waiter id is invalid.");
}

// The id alone selects the session, which must then belong to the given register and be open. A
// session open on register 1 is refused when the request names register 2.
bool sessionOpen(CloudState& state, const Json& registerId, const Json& sessionId)
{
    for (const auto& session : register_state::sessions(state)) {
        if (session.value("id", Json()) == sessionId)
            return session.value("pos_register_id", Json()) == registerId && session.value("status", "") == "open";
    }
    return false;
}

// Joins the listed tables to the one in the path, which becomes the main table. The checks, down
// to the last listed id, are done before a merge id is taken and the rows are marked, so a refused
// request marks no table.
CloudReply merge(CloudCall& call, Json& row)
{
    const Json body = call.body();
    const Json& ids = body.value("table_ids", Json());
    if (!ids.is_array() || ids.empty())
        return CloudReply::invalid("table_ids", "The table ids field is required.");
    bool knownType = false;
    for (const auto& type : table_state::mergeTypes())
        knownType = knownType || type["id"] == body.value("type", Json());
    if (!knownType)
        return CloudReply::invalid("type", "The selected type is invalid.");
    if (body.value("branch_id", Json()) != branchOf(row))
        return CloudReply::invalid("branch_id", "The selected branch id is invalid.");
    if (!sessionOpen(call.state, body.value("register_id", Json()), body.value("session_id", Json())))
        return CloudReply::invalid("session_id", "No open session on this register has that id.");
    if (!jsonMember(row, "current_merge").is_null())
        return refused("The table is already merged.");
    // The pointers reach into the plan's array and hold because no row is added before they are
    // used. The main table goes in first, so it also leads the member list.
    QList<Json*> joining{&row};
    for (const auto& id : ids) {
        Json* other = id.is_number_integer() ? table_state::find(call.state, id.get<qint64>()) : nullptr;
        if (!other || branchOf(*other) != branchOf(row) || !jsonMember(*other, "current_merge").is_null()
            || (*other)["id"] == row["id"])
            return CloudReply::invalid("table_ids", "The selected table ids are invalid.");
        joining.append(other);
    }
    Json members = Json::array();
    for (Json* member : joining)
        members.push_back(Json{{"table", {{"id", (*member)["id"]}, {"name", member->value("name", Json(""))}}},
                               {"is_main", member == &row}});
    const Json created{{"id", call.state.nextId("table_merges")},
                       {"type", body["type"]},
                       {"main_table_id", row["id"]},
                       {"members", members},
                       {"register_id", body["register_id"]},
                       {"session_id", body["session_id"]}};
    // The main table keeps its status; the others show as merged into it.
    for (Json* member : joining) {
        (*member)["current_merge"] = Json{{"id", created["id"]}, {"members", members}};
        (*member)["allow_split"] = true;
        (*member)["has_merged"] = true;
        if (member != &row)
            (*member)["status"] = viewer_state::tableStatus(call.state, "merged");
    }
    table_state::merges(call.state).push_back(created);
    return CloudReply::json(201, Json{{"message", "Tables merged."}, {"merge", created}});
}

// The path names the merge, as the table detail's split does.
CloudReply split(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    auto& merges = table_state::merges(call.state);
    // Ids are compared as text, so the path's "7" matches a merge stored with the number 7.
    const std::string id = toUtf8(call.param(QStringLiteral("merge")));
    for (auto it = merges.begin(); it != merges.end(); ++it) {
        if (toUtf8(jsonText((*it)["id"])) != id)
            continue;
        for (const auto& member : (*it)["members"]) {
            if (Json* row = table_state::find(call.state, member["table"]["id"].get<qint64>())) {
                row->erase("current_merge");
                row->erase("allow_split");
                (*row)["has_merged"] = false;
                // Only the "merged" status is undone. A main table that was occupied before the
                // split stays occupied.
                if (statusOf(*row) == "merged")
                    (*row)["status"] = viewer_state::tableStatus(call.state, "available");
            }
        }
        // Erasing invalidates the iterator, so the loop has to be left at once.
        merges.erase(it);
        return CloudReply::json(200, Json{{"message", "Tables split."}});
    }
    return CloudReply::json(404, Json{{"message", "Merge not found."}});
}

}  // namespace

void registerTableEndpoints(CloudRoutes& routes)
{
    const QString table = QStringLiteral("tables/viewer/{table}");
    routes.api(QStringLiteral("GET"), table, onTable(detail));
    routes.api(QStringLiteral("PATCH"), table + QStringLiteral("/make-available"), onTable(makeAvailable));
    routes.api(QStringLiteral("PATCH"), table + QStringLiteral("/reserve"), onTable(reserve));
    routes.api(QStringLiteral("GET"), table + QStringLiteral("/merge/meta"), onTable(mergeMeta));
    routes.api(QStringLiteral("POST"), table + QStringLiteral("/transfer"), onTable(transfer));
    routes.api(QStringLiteral("PATCH"), table + QStringLiteral("/assign-waiter"), onTable(assignWaiter));
    routes.api(QStringLiteral("POST"), table + QStringLiteral("/merge"), onTable(merge));
    // The segment after viewer/ is a merge id here, not a table id. The route therefore goes
    // without onTable(), and split() checks the user itself.
    routes.api(QStringLiteral("POST"), QStringLiteral("tables/viewer/{merge}/split"), split);
}

}  // namespace tillora::cloud
