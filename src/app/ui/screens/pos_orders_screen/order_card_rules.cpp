/*
 * Turns an order's JSON into what the screen shows and offers: allowed actions, colours, labels
 * and glyphs. The functions keep no state and change nothing, so the same order and language give
 * the same result. Some permissions are read from the order's own flags, while paying and marking
 * as served are worked out here from status ids; controlsFor brings both kinds together for the
 * card.
 */
#include "ui/screens/pos_orders_screen/order_card_rules.h"

#include <QStringList>

#include "data/l10n/app_localizations.h"
#include "ui/formatting.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora::order_card {

namespace {

// Reads two levels deep: "status" and "id" give the text of order.status.id.
QString memberText(const Json& order, const char* object, const char* key)
{
    return jsonText(jsonMember(jsonMember(order, object), key));
}

}  // namespace

QString typeId(const Json& order)
{
    return memberText(order, "type", "id");
}

bool flag(const Json& order, const char* key)
{
    const Json& value = jsonMember(order, key);
    // Only a JSON true counts; the number 1 or the text "true" leaves the action off.
    return value.is_boolean() && value.get<bool>();
}

// A paid order is never payable. An unpaid dine_in order becomes payable once its next status is
// completed, so one whose next status is ready is refused, while an unpaid takeaway order can be
// paid at any stage.
bool payAllowed(const Json& order)
{
    if (memberText(order, "payment_status", "id") == QLatin1String("paid"))
        return false;
    if (typeId(order) == QLatin1String("dine_in"))
        return memberText(order, "next_status", "id") == QLatin1String("completed");
    return true;
}

bool markServedAllowed(const Json& order)
{
    // Any other status, including a missing one, gives false.
    const QString status = memberText(order, "status", "id");
    return status == QLatin1String("confirmed") || status == QLatin1String("preparing") ||
           status == QLatin1String("ready");
}

QString nextStatusName(const Json& order, const AppLocalizations& l10n, const QString& fallback)
{
    const Json& name = jsonMember(jsonMember(order, "next_status"), "name");
    // The cloud's own name is shown as it comes.
    return name.is_null() ? l10n.t(fallback) : jsonText(name);
}

OrderControls controlsFor(const Json& order, const AppLocalizations& l10n)
{
    OrderControls controls;
    controls.edit = flag(order, "allow_edit");
    controls.cancel = flag(order, "allow_cancel");
    controls.refund = flag(order, "allow_refund");
    controls.markServed = markServedAllowed(order);
    controls.pay = payAllowed(order);
    const Json& next = jsonMember(order, "next_status");
    // The flag alone is not enough: without a next status there is nothing to move to, and label
    // and glyph stay unset.
    controls.status = flag(order, "allow_update_status") && !next.is_null();
    if (controls.status) {
        // A next status named Ready gives "Mark Ready" in English; one without a name gives "Mark
        // Next".
        controls.statusLabel = l10n.t(QStringLiteral("Mark")) + u' ' + nextStatusName(order, l10n, QStringLiteral("Next"));
        // Only the presence of an icon matters here; its value is not used.
        controls.statusGlyph = jsonMember(next, "icon").is_null() ? glyphs::check : glyphs::arrowForward;
    }
    return controls;
}

QColor colorOf(const Json& value, QRgb fallback)
{
    return hexColor(value).value_or(colors::color(fallback));
}

QColor typeColor(const Json& order)
{
    return colorOf(jsonMember(jsonMember(order, "type"), "color"), colors::primary);
}

QString subtitle(const Json& order, const AppLocalizations& l10n)
{
    // Empty parts are left out, so no separator stands alone. Walk-in at table 4 with a time of
    // 12:30 and no date gives "Walk-in · Table 4 · 12:30".
    QStringList parts;
    if (const QString customer = customerText(jsonText(jsonMember(order, "customer_name")), l10n); !customer.isEmpty())
        parts << customer;
    if (const QString table = memberText(order, "table", "name"); !table.isEmpty())
        parts << l10n.t(QStringLiteral("Table")) + u' ' + table;
    QStringList when;
    for (const char* key : {"date", "time"}) {
        if (const QString text = jsonText(jsonMember(order, key)); !text.isEmpty())
            when << text;
    }
    if (!when.isEmpty())
        parts << when.join(QStringLiteral(" \u00B7 "));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString customerText(const QString& name, const AppLocalizations& l10n)
{
    // A person's name is shown as sent, even one that reads like a text of
    // the till; only the cloud's walk-in placeholders are translated.
    const QString trimmed = name.trimmed();
    // Spaces around the name and its case are ignored, so " walk-in " matches too. The whole text
    // must match: "Walk-in Bob" stays as sent.
    if (trimmed.compare(QLatin1String("Walk-in"), Qt::CaseInsensitive) == 0)
        return l10n.t(QStringLiteral("Walk-in"));
    if (trimmed.compare(QLatin1String("Walk-in customer"), Qt::CaseInsensitive) == 0)
        return l10n.t(QStringLiteral("Walk-in customer"));
    return name;
}

QString numberText(const Json& order)
{
    const QString number = jsonText(jsonMember(order, "order_number"));
    // 27 becomes "#27"; without a number the result is empty, not a lone "#", so callers can test
    // for it.
    return number.isEmpty() ? QString() : u'#' + number;
}

char16_t typeGlyph(const QString& typeId)
{
    if (typeId == QLatin1String("dine_in"))
        return glyphs::restaurant;
    if (typeId == QLatin1String("takeaway"))
        return glyphs::shoppingBag;
    if (typeId == QLatin1String("delivery"))
        return glyphs::deliveryDining;
    if (typeId == QLatin1String("pick_up"))
        return glyphs::storefront;
    // An unknown or empty type still gets a glyph.
    return glyphs::receipt;
}

}  // namespace tillora::order_card
