// The staff API's table and merge routes.
#include "edge/edge_staff_api.h"

namespace tillora {

// Turns calls on tables and merges into cloud operations. tables() tells the floor list, a single
// table and an action on a table apart by one, two or three path segments, and hands a merge on to
// merge(), which adds the register and session of the branch's open till. merges() serves the
// split of an existing merge. Ids in the path answer 404 when they are no positive integer, values
// in the body 422, and in both cases the cloud operation is not called.
QCoro::Task<EdgeReply> EdgeStaffApi::tables(QString method, QStringList segments, Json body, EdgeStaffSession session)
{
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    if (segments.size() == 1) {
        if (!get)
            co_return notFound();
        auto routed = forward(session, &EdgeCloudStaff::tables);
        co_return co_await std::move(routed);
    }
    // Reading the second segment relies on the list never being empty, since only a length of one
    // has been ruled out above.
    const auto table = positiveInt(segments[1]);
    if (!table || segments.size() > 3)
        co_return notFound();
    if (segments.size() == 2) {
        if (!get)
            co_return notFound();
        auto routed = forward(session, &EdgeCloudStaff::table, *table);
        co_return co_await std::move(routed);
    }
    const QString action = segments[2];
    if (post && action == QLatin1String("make-available")) {
        auto routed = forward(session, &EdgeCloudStaff::makeTableAvailable, *table);
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("reserve")) {
        auto routed = forward(session, &EdgeCloudStaff::reserveTable, *table);
        co_return co_await std::move(routed);
    }
    if (get && action == QLatin1String("merge-meta")) {
        auto routed = forward(session, &EdgeCloudStaff::mergeMeta, *table);
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("transfer")) {
        const auto target = positiveInt(jsonMember(body, "target_table_id"));
        if (!target)
            co_return invalid("target_table_id", "must be a table id");
        auto routed = forward(session, &EdgeCloudStaff::transferTable, *table, *target);
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("assign-waiter")) {
        // Absent and null mean different things here: {"waiter_id": null} goes on as no waiter,
        // while {} is refused so that a forgotten member cannot unassign anyone. The check also
        // ensures that the lookup below finds an existing member.
        if (!body.contains("waiter_id"))
            co_return invalid("waiter_id", "must be present (null to unassign)");
        const Json& given = body["waiter_id"];
        std::optional<qint64> waiter;
        if (!given.is_null()) {
            waiter = positiveInt(given);
            if (!waiter)
                co_return invalid("waiter_id", "must be a user id or null");
        }
        auto routed = forward(session, &EdgeCloudStaff::assignWaiter, *table, waiter);
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("merge")) {
        auto merging = merge(*table, std::move(body), std::move(session));
        co_return co_await std::move(merging);
    }
    co_return notFound();
}

QCoro::Task<EdgeReply> EdgeStaffApi::merge(qint64 table, Json body, EdgeStaffSession session)
{
    // Every check before the till is read: a bad body costs no cloud call.
    const Json& given = jsonMember(body, "table_ids");
    QList<qint64> tableIds;
    if (given.is_array()) {
        for (const Json& element : given) {
            const auto id = positiveInt(element);
            if (!id) {
                // One bad element voids the whole list. For [4, "x", 9] the 4 is appended, "x"
                // clears the list and stops the loop, and the empty list is refused below, just as
                // [] or a value that is no array is.
                tableIds.clear();
                break;
            }
            tableIds.append(*id);
        }
    }
    if (tableIds.isEmpty() || tableIds.size() != qsizetype(given.size()))
        co_return invalid("table_ids", "must be a non-empty list of table ids");
    const QString type = jsonText(jsonMember(body, "type"));
    if (type.isEmpty())
        co_return invalid("type", "must be a merge type");
    auto resolving = resolveTill();
    const auto till = co_await std::move(resolving);
    if (!till)
        co_return EdgeReply::error(409, "no_open_session");
    // The table, register and session ids share one type, so the compiler would not notice a swap.
    auto routed = forward(session, &EdgeCloudStaff::mergeTables, table, till->registerId, till->sessionId,
                          std::move(tableIds), type);
    co_return co_await std::move(routed);
}

QCoro::Task<EdgeReply> EdgeStaffApi::merges(QString method, QStringList segments, EdgeStaffSession session)
{
    // The one route here is POST merges/<id>/split, so the length is tested first and the segments
    // below can be read freely.
    if (segments.size() != 3 || method != QLatin1String("POST") || segments[2] != QLatin1String("split"))
        co_return notFound();
    const auto merge = positiveInt(segments[1]);
    if (!merge)
        co_return notFound();
    auto routed = forward(session, &EdgeCloudStaff::splitMerge, *merge);
    co_return co_await std::move(routed);
}

}  // namespace tillora
