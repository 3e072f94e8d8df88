/*
 * Turns a notification's JSON into an AppNotification and sorts notification types into categories
 * by prefix, from which the icon name follows. The text fields share one lookup with a fallback
 * into "data", while the id is read on its own. A type that matches no prefix, an empty one
 * included, ends as other with the bell icon.
 */
#include "data/notifications/app_notification.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace tillora {

namespace {

// Prefixes must be in lower case, since categoryOf compares them with the lowered type.
struct CategoryRule {
    NotificationCategory category;
    std::initializer_list<const char*> prefixes;
};

// Tried in this order: "pos_order_created" is pos, not orders, because a
// type must start with "order" to be an order.
const std::array<CategoryRule, 6>& categoryRules()
{
    static const std::array<CategoryRule, 6> rules{{
        {NotificationCategory::billing, {"subscription", "billing", "invoice", "plan_", "trial", "renewal"}},
        {NotificationCategory::orders, {"order"}},
        {NotificationCategory::pos, {"pos_", "kitchen", "table_", "stock_", "inventory", "gift_card", "loyalty"}},
        {NotificationCategory::delivery, {"delivery", "driver", "external_courier"}},
        {NotificationCategory::staff, {"employee", "employment", "payroll", "payslip", "leave_", "overtime", "attendance"}},
        {NotificationCategory::account, {"account_", "profile_", "password_", "new_device", "suspicious", "export_"}},
    }};
    return rules;
}

// The value under `key`, at the top level or else inside "data"; null when
// neither has one.
Json lookUp(const Json& json, const char* key)
{
    if (json.is_object()) {
        // A null here counts as absent, so {"title": null, "data": {"title": "Hi"}} still gives
        // "Hi".
        if (auto found = json.find(key); found != json.end() && !found->is_null())
            return *found;
        if (auto nested = json.find("data"); nested != json.end() && nested->is_object()) {
            if (auto inner = nested->find(key); inner != nested->end() && !inner->is_null())
                return *inner;
        }
    }
    return nullptr;
}

QString textOf(const Json& json, const char* key)
{
    return jsonText(lookUp(json, key)).trimmed();
}

}  // namespace

// The first matching rule wins. "Table_Call" is lowered to "table_call" and becomes pos, while
// "reorder" starts with none of the prefixes and becomes other.
NotificationCategory categoryOf(const QString& type)
{
    const QString lowered = type.toLower();
    for (const CategoryRule& rule : categoryRules()) {
        for (const char* prefix : rule.prefixes) {
            if (lowered.startsWith(QLatin1String(prefix)))
                return rule.category;
        }
    }
    return NotificationCategory::other;
}

QString notificationIconName(NotificationCategory category)
{
    switch (category) {
    case NotificationCategory::billing:
        return QStringLiteral("premium");
    case NotificationCategory::orders:
        return QStringLiteral("receipt-long");
    case NotificationCategory::pos:
        return QStringLiteral("point-of-sale");
    case NotificationCategory::delivery:
        return QStringLiteral("delivery");
    case NotificationCategory::staff:
        return QStringLiteral("badge");
    case NotificationCategory::account:
        return QStringLiteral("person");
    case NotificationCategory::other:
        break;
    }
    return QStringLiteral("bell");
}

AppNotification AppNotification::fromJson(const Json& json)
{
    AppNotification notification;
    if (json.is_object()) {
        // An id found only inside "data" is not taken; the notification's id then stays empty.
        if (auto id = json.find("id"); id != json.end() && !id->is_null())
            notification.id = jsonText(*id);
    }
    notification.type = textOf(json, "type");
    notification.title = textOf(json, "title");
    notification.content = textOf(json, "content");
    // Only the presence of text counts: read_at is not parsed as a date.
    notification.read = !textOf(json, "read_at").isEmpty();
    const QString human = textOf(json, "created_at_human");
    // The result may be either form, so it is text to show and not a key to sort by.
    notification.time = human.isEmpty() ? textOf(json, "created_at") : human;
    return notification;
}

}  // namespace tillora
