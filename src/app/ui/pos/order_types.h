#pragma once

#include <vector>

#include <QString>

namespace tillora {

struct PosState;

// One of the seven order types the register knows: its id, its English
// label (translated when shown) and its icon.
struct OrderTypeEntry {
    QString value;
    QString label;
    char16_t glyph;

    bool operator==(const OrderTypeEntry&) const = default;
};

// The seven, in the register's order: takeaway, dine-in, pick-up, delivery,
// drive-thru, pre-order, catering.
const std::vector<OrderTypeEntry>& orderTypeTable();

// The order types the register offers: those the configuration's
// "order_types" names (each entry's "id" as text), in its order, ids the
// register does not know skipped; all seven when it names none.
std::vector<OrderTypeEntry> enabledOrderTypes(const PosState& state);

// The English label of an order type; "Takeaway" for an unknown id.
QString orderTypeLabel(const QString& value);

}  // namespace tillora
