#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/notifications/app_notification.h"
#include "data/remote/api_client.h"
#include "state/state.h"

namespace tillora {

// The unread count of the user's notifications as the cloud counts them
// (billing ones included).
struct NotificationSummary {
    qint64 unreadCount = 0;
};

// The cloud's unread count at the last full recount and the visible unread
// count found then. While the cloud's count stays the same the recount is
// skipped; the memo compares counts only.
class UnreadMemo {
public:
    void remember(qint64 cloudCount, qint64 visibleCount);
    std::optional<qint64> cloudCount() const { return cloudCount_; }
    qint64 visibleCount() const { return visibleCount_; }

private:
    std::optional<qint64> cloudCount_;
    qint64 visibleCount_ = 0;
};

// The notification calls of the restaurant API.
class NotificationsApi {
public:
    explicit NotificationsApi(ApiClient client);

    // Only the first page is read.
    QCoro::Task<std::vector<AppNotification>> list(qint64 perPage = 30, QString status = QStringLiteral("all")) const;
    QCoro::Task<NotificationSummary> summary() const;
    QCoro::Task<> markRead(QString id) const;
    // The cloud marks every notification of the user read, unseen billing ones too.
    QCoro::Task<> markAllRead() const;

private:
    ApiClient client_;
};

// The list without billing notifications unless the user may see them.
std::vector<AppNotification> visibleNotifications(std::vector<AppNotification> list, bool canSeeBilling);

// The unread count the bell shows. Without the billing right it looks at the
// first 50 unread notifications, so such a user sees at most 50.
QCoro::Task<qint64> visibleUnreadCount(std::shared_ptr<const NotificationsApi> api, bool canSeeBilling,
                                       std::shared_ptr<UnreadMemo> memo);

namespace detail {
std::shared_ptr<const NotificationsApi> buildNotificationsApi(state::Ref& ref);
bool canSeeBillingNotifications(state::Ref& ref);
QCoro::Task<std::vector<AppNotification>> loadNotificationFeed(state::Ref ref);
void watchUnreadNotifications(state::Ref& ref, state::StreamSink<qint64> sink);

// Feeds `sink` with the visible unread count: one round at once, then each
// round 45 s after the previous one ended. A round is skipped while the link
// is down or working offline is on, and a failed round emits nothing.
void pollUnreadCount(state::Ref& ref, state::StreamSink<qint64> sink, std::shared_ptr<const NotificationsApi> api,
                     bool canSeeBilling);
}  // namespace detail

// The notification calls over the current REST client.
inline const state::Provider<std::shared_ptr<const NotificationsApi>> notificationsApiProvider(
    detail::buildNotificationsApi, {.name = "notificationsApiProvider"});

// Billing notifications are for those who may edit the settings; while the
// permissions are still loading there is no set, so none are shown.
inline const state::Provider<bool> canSeeBillingNotificationsProvider(detail::canSeeBillingNotifications,
                                                                      {.name = "canSeeBillingNotificationsProvider"});

// What the dialog lists: loaded afresh each time the dialog opens.
inline const state::FutureProvider<std::vector<AppNotification>> notificationFeedProvider(
    detail::loadNotificationFeed, {.name = "notificationFeedProvider", .autoDispose = true});

// The bell's count, polled while the bell is shown; it starts afresh (new
// memo, a round at once) when invalidated or when the client or the billing
// right changes.
inline const state::StreamProvider<qint64> unreadNotificationsProvider(
    detail::watchUnreadNotifications, {.name = "unreadNotificationsProvider", .autoDispose = true});

}  // namespace tillora
