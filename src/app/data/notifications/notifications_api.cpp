/*
 * Wraps the notification calls of the REST client and feeds the bell with an unread count. A
 * poller runs its rounds one after another: each fetches the visible count, passes it to the sink
 * and then arms the timer for the next. Without the billing right a count can take a second
 * request, which the memo kept for the polling run saves while the cloud's total is unchanged.
 */
#include "data/notifications/notifications_api.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/permission_state.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/user_permissions.h"
#include "http/url_path.h"
#include "data/expected_failure.h"

namespace tillora {

// Set as a pair, because the visible count only holds for the cloud total it was found with.
void UnreadMemo::remember(qint64 cloudCount, qint64 visibleCount)
{
    cloudCount_ = cloudCount;
    visibleCount_ = visibleCount;
}

NotificationsApi::NotificationsApi(ApiClient client) : client_(std::move(client)) {}

QCoro::Task<std::vector<AppNotification>> NotificationsApi::list(qint64 perPage, QString status) const
{
    // A copy in the coroutine's frame, so the call does not depend on this object still existing
    // when the reply arrives.
    const ApiClient client = client_;
    Json query = Json::object();
    query["status"] = toUtf8(status);
    query["per_page"] = perPage;
    const Page<Json> page = co_await client.list(QString::fromLatin1("notifications"), std::move(query));
    std::vector<AppNotification> items;
    items.reserve(page.items.size());
    for (const Json& item : page.items)
        items.push_back(AppNotification::fromJson(item));
    co_return items;
}

QCoro::Task<NotificationSummary> NotificationsApi::summary() const
{
    const ApiClient client = client_;
    const Json reply = co_await client.get(QString::fromLatin1("notifications/summary"));
    NotificationSummary summary;
    if (reply.is_object()) {
        // A count of 7 is taken as it is and 7.9 is cut to 7; a missing or non-numeric one leaves
        // the 0.
        const auto count = reply.find("unread_count");
        if (count != reply.end() && count->is_number_integer())
            summary.unreadCount = count->get<qint64>();
        else if (count != reply.end() && count->is_number_float())
            summary.unreadCount = static_cast<qint64>(std::trunc(count->get<double>()));
    }
    co_return summary;
}

QCoro::Task<> NotificationsApi::markRead(QString id) const
{
    const ApiClient client = client_;
    const QString path = UrlPath(QString::fromLatin1("notifications")).segment(id).fixed(QString::fromLatin1("read")).text();
    co_await client.patch(path, Json::object());
}

QCoro::Task<> NotificationsApi::markAllRead() const
{
    const ApiClient client = client_;
    co_await client.patch(QString::fromLatin1("notifications/read-all"), Json::object());
}

std::vector<AppNotification> visibleNotifications(std::vector<AppNotification> list, bool canSeeBilling)
{
    if (canSeeBilling)
        return list;
    std::vector<AppNotification> visible;
    visible.reserve(list.size());
    // The list is this function's own, so the entries kept are moved, in their old order.
    for (auto& notification : list) {
        if (notification.category() != NotificationCategory::billing)
            visible.push_back(std::move(notification));
    }
    return visible;
}

QCoro::Task<qint64> visibleUnreadCount(std::shared_ptr<const NotificationsApi> api, bool canSeeBilling,
                                       std::shared_ptr<UnreadMemo> memo)
{
    const NotificationSummary summary = co_await api->summary();
    if (canSeeBilling)
        co_return summary.unreadCount;
    // Nothing unread means nothing visible either, so neither the memo nor the list is needed.
    if (summary.unreadCount == 0)
        co_return 0;
    // An empty memo equals no count, so the first round recounts. With a cloud total of 5, two of
    // them billing, 3 is remembered and returned until a total other than 5 arrives.
    if (memo->cloudCount() == summary.unreadCount)
        co_return memo->visibleCount();
    const auto unread = co_await api->list(50, QString::fromLatin1("unread"));
    const auto visible = static_cast<qint64>(visibleNotifications(unread, false).size());
    // Reached only once the list has arrived; if that call throws, the memo keeps its older pair.
    memo->remember(summary.unreadCount, visible);
    co_return visible;
}

namespace {

constexpr auto kPollGap = std::chrono::seconds(45);

// One polling run: its rounds, its memo and the wait between rounds. It
// goes when the stream is disposed or restarted, and the wait with it.
class UnreadPoller : public std::enable_shared_from_this<UnreadPoller> {
public:
    UnreadPoller(state::Ref ref, state::StreamSink<qint64> sink, std::shared_ptr<const NotificationsApi> api,
                 bool canSeeBilling)
        : ref_(std::move(ref)), sink_(std::move(sink)), api_(std::move(api)), canSeeBilling_(canSeeBilling)
    {
    }

    // Needs a poller already owned by a shared_ptr, as shared_from_this throws otherwise.
    void startRound() { runDetached(round(shared_from_this()), QStringLiteral("notifications-poll")); }

    // Ends the wait only. A round already waiting for a reply stops at its own mounted check.
    void stop() { timer_.stop(); }

private:
    bool roundSkipped() const
    {
        // Read, not watched: a change of either counts from the next round on.
        const auto link = ref_.read(connectivityStreamProvider);
        // A link state not known yet counts as online; only a known false skips the round.
        if (const bool* online = link.valueOrNull(); online && !*online)
            return true;
        return ref_.read(manualOfflineProvider);
    }

    // Static, with self by value, so the frame keeps the poller alive across the await even when
    // the dispose hook has let go of it.
    static QCoro::Task<> round(std::shared_ptr<UnreadPoller> self)
    {
        if (!self->ref_.mounted())
            co_return;
        if (!self->roundSkipped()) {
            // Stays empty after a failure, which keeps that apart from a real count of 0.
            std::optional<qint64> count;
            try {
                count = co_await visibleUnreadCount(self->api_, self->canSeeBilling_, self->memo_);
            } catch (...) {
                // A failed round keeps the last count; the next round tries again.
                recordUnexpected(std::current_exception(), QStringLiteral("notifications:unread"));
            }
            // The ref may have been disposed during the await. Leaving here keeps the sink
            // untouched and arms no further timer.
            if (!self->ref_.mounted())
                co_return;
            if (count)
                self->sink_.add(*count);
        }
        // The timer belongs to the poller, so a shared pointer in its callback would make the
        // poller keep itself alive. Skipped and failed rounds get here too, so polling goes on.
        std::weak_ptr<UnreadPoller> weak = self;
        self->timer_.start(kPollGap, [weak] {
            if (auto poller = weak.lock())
                poller->startRound();
        });
    }

    state::Ref ref_;
    state::StreamSink<qint64> sink_;
    std::shared_ptr<const NotificationsApi> api_;
    bool canSeeBilling_;
    std::shared_ptr<UnreadMemo> memo_ = std::make_shared<UnreadMemo>();
    Timer timer_;
};

}  // namespace

namespace detail {

void pollUnreadCount(state::Ref& ref, state::StreamSink<qint64> sink, std::shared_ptr<const NotificationsApi> api,
                     bool canSeeBilling)
{
    auto poller = std::make_shared<UnreadPoller>(ref, std::move(sink), std::move(api), canSeeBilling);
    // This hook's shared pointer is what keeps the poller alive between rounds, when the timer's
    // callback holds only a weak one.
    ref.onDispose([poller] { poller->stop(); });
    poller->startRound();
}

std::shared_ptr<const NotificationsApi> buildNotificationsApi(state::Ref& ref)
{
    return std::make_shared<const NotificationsApi>(*ref.watch(apiClientProvider));
}

bool canSeeBillingNotifications(state::Ref& ref)
{
    return allowed(currentPermissions(ref.watch(userPermissionsProvider)), QStringLiteral("settings"),
                   QStringLiteral("edit"));
}

// The ref comes by value because the coroutine can outlast the caller's own; both providers are
// watched before the first wait.
QCoro::Task<std::vector<AppNotification>> loadNotificationFeed(state::Ref ref)
{
    const auto api = ref.watch(notificationsApiProvider);
    const bool canSeeBilling = ref.watch(canSeeBillingNotificationsProvider);
    co_return visibleNotifications(co_await api->list(), canSeeBilling);
}

void watchUnreadNotifications(state::Ref& ref, state::StreamSink<qint64> sink)
{
    pollUnreadCount(ref, std::move(sink), ref.watch(notificationsApiProvider),
                    ref.watch(canSeeBillingNotificationsProvider));
}

}  // namespace detail

}  // namespace tillora
