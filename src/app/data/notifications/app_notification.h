#pragma once

#include <QString>

#include "json/json.h"

namespace tillora {

// The kinds of notification the cloud sends, told apart by the type's prefix.
enum class NotificationCategory { billing, orders, pos, delivery, staff, account, other };

// The category of a notification type (compared lower-cased, by prefix).
NotificationCategory categoryOf(const QString& type);

// The icon's asset name for a category.
QString notificationIconName(NotificationCategory category);

// One entry of the signed-in user's notification feed.
struct AppNotification {
    QString id;  // as the cloud gave it; "" when it has none
    QString type;
    QString title;
    QString content;
    bool read = false;
    QString time;  // the cloud's human form when it sends one

    // Texts are read at the top level first, then inside "data" (where the
    // cloud puts them for some kinds), trimmed; "" when found nowhere.
    static AppNotification fromJson(const Json& json);

    NotificationCategory category() const { return categoryOf(type); }
    QString icon() const { return notificationIconName(category()); }

    bool operator==(const AppNotification&) const = default;
};

}  // namespace tillora
