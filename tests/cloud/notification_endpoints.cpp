// The signed-in user's notification feed: the list (all or unread, first
// page only), the unread summary, and marking one or all read.
#include "cloud/notification_endpoints.h"

#include <algorithm>

#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

// Both marking routes stamp this fixed time, so their replies do not depend on the clock.
constexpr auto kReadAt = "2026-01-05 09:30:00";

// One array holds the notifications of every user, so each route here filters it with belongsTo.
// The reference leads into the state, which is how marking one as read lasts beyond the call.
Json& feed(CloudState& state)
{
    auto& all = state.data["notifications"];
    if (!all.is_array())
        all = Json::array();
    return all;
}

bool isUnread(const Json& notification)
{
    const auto readAt = notification.find("read_at");
    // A missing "read_at" and a null one both mean unread, so a test can add a notification
    // without the field.
    return readAt == notification.end() || readAt->is_null();
}

bool belongsTo(const Json& notification, const Json& user)
{
    // The ids are compared as JSON values, so the number 5 does not match the string "5". The user
    // must carry an "id".
    return notification.value("user_id", Json()) == user["id"];
}

// The notification as the cloud sends it: without the owner's id.
Json shown(Json notification)
{
    // The parameter is a copy, so the stored notification keeps its owner and can still be found
    // later.
    notification.erase("user_id");
    return notification;
}

CloudReply list(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    const QString status = call.request.queryValue(QStringLiteral("status")).value_or(QStringLiteral("all"));
    bool numeric = false;
    qint64 perPage = call.request.queryValue(QStringLiteral("per_page")).value_or(QString()).toLongLong(&numeric);
    // A page size that is missing, not a number, zero or negative becomes 15. This also keeps the
    // division below from dividing by zero.
    if (!numeric || perPage <= 0)
        perPage = 15;
    Json items = Json::array();
    qint64 total = 0;
    for (const auto& notification : feed(call.state)) {
        // Only the exact word "unread" narrows the list; any other status gives the whole feed of
        // the user.
        if (!belongsTo(notification, *user) || (status == u"unread" && !isUnread(notification)))
            continue;
        // Counting goes on after the page is full, because the total and the last page cover all
        // matches.
        ++total;
        if (qint64(items.size()) < perPage)
            items.push_back(shown(notification));
    }
    // The division rounds up: 31 matches at 15 a page give (31 + 14) / 15 = 3 pages. An empty feed
    // would give 0, so the result is raised to 1.
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    return CloudReply::json(200, Json{{"data", items},
                                      {"pagination",
                                       {{"current_page", 1}, {"last_page", lastPage}, {"per_page", perPage},
                                        {"total", total}}}});
}

CloudReply summary(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    qint64 unread = 0;
    for (const auto& notification : feed(call.state)) {
        if (belongsTo(notification, *user) && isUnread(notification))
            ++unread;
    }
    return CloudReply::json(200, Json{{"body", {{"unread_count", unread}}}});
}

CloudReply markRead(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    const std::string id = call.param(QStringLiteral("id")).toStdString();
    for (auto& notification : feed(call.state)) {
        // The stored id is turned into text because the path gives a string, so a numeric 7
        // matches "7". Another user's notification is answered with 404, the same as an unknown
        // id.
        if (belongsTo(notification, *user) && jsonText(notification["id"]).toStdString() == id) {
            // One that is already read keeps its time and is still answered with 200, so the
            // request can be repeated.
            if (isUnread(notification))
                notification["read_at"] = kReadAt;
            return CloudReply::json(200, Json{{"body", shown(notification)}});
        }
    }
    return CloudReply::json(404, Json{{"message", "Notification not found."}});
}

CloudReply markAllRead(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    // Only notifications that change are counted, so a second call straight after the first
    // reports 0.
    qint64 marked = 0;
    for (auto& notification : feed(call.state)) {
        if (belongsTo(notification, *user) && isUnread(notification)) {
            notification["read_at"] = kReadAt;
            ++marked;
        }
    }
    return CloudReply::json(200, Json{{"body", {{"marked", marked}}}});
}

}  // namespace

Json addNotification(CloudState& state, qint64 userId, Json notification)
{
    // An id the caller gives is kept without a check for duplicates. With two equal ids for one
    // user, markRead reaches only the earlier one.
    if (!notification.contains("id"))
        notification["id"] = state.nextId("notifications");
    // The owner is set from the argument, replacing any "user_id" already in the notification.
    notification["user_id"] = userId;
    feed(state).push_back(notification);
    return notification;
}

void registerNotificationEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("notifications"), list);
    routes.api(QStringLiteral("GET"), QStringLiteral("notifications/summary"), summary);
    // Before "{id}/read", so that "read-all" is never taken for an id.
    routes.api(QStringLiteral("PATCH"), QStringLiteral("notifications/read-all"), markAllRead);
    routes.api(QStringLiteral("PATCH"), QStringLiteral("notifications/{id}/read"), markRead);
}

}  // namespace tillora::cloud
