/*
 * Holds the fixed table of order types and the two lookups on it, one by the configured list and
 * one by a single id. Both compare ids exactly and hand out the labels untranslated.
 */
#include "ui/pos/order_types.h"

#include "data/pos/pos_state.h"
#include "data/repositories/cloud_values.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// Built once at the first call and not changed afterwards, so callers may keep the returned
// reference.
const std::vector<OrderTypeEntry>& orderTypeTable()
{
    static const std::vector<OrderTypeEntry> table{
        {QStringLiteral("takeaway"), QStringLiteral("Takeaway"), glyphs::takeoutDining},
        {QStringLiteral("dine_in"), QStringLiteral("Dine-In"), glyphs::restaurant},
        {QStringLiteral("pick_up"), QStringLiteral("Pick-up"), glyphs::shoppingBag},
        {QStringLiteral("delivery"), QStringLiteral("Delivery"), glyphs::deliveryDining},
        {QStringLiteral("drive_thru"), QStringLiteral("Drive-Thru"), glyphs::directionsCar},
        {QStringLiteral("pre_order"), QStringLiteral("Pre-Order"), glyphs::event},
        {QStringLiteral("catering"), QStringLiteral("Catering"), glyphs::groups},
    };
    return table;
}

std::vector<OrderTypeEntry> enabledOrderTypes(const PosState& state)
{
    const Json configured = state.configList("order_types");
    if (configured.empty())
        return orderTypeTable();
    std::vector<OrderTypeEntry> enabled;
    // An unknown id adds nothing: delivery, x, takeaway gives delivery and takeaway. A list of
    // nothing but unknown ids therefore gives an empty result, not the whole table.
    for (const Json& entry : configured) {
        const QString id = plainText(jsonMember(entry, "id"));
        for (const OrderTypeEntry& known : orderTypeTable()) {
            if (known.value == id)
                enabled.push_back(known);
        }
    }
    return enabled;
}

QString orderTypeLabel(const QString& value)
{
    for (const OrderTypeEntry& known : orderTypeTable()) {
        if (known.value == value)
            return known.label;
    }
    return QStringLiteral("Takeaway");
}

}  // namespace tillora
