#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QScrollArea>

#include "data/pos/pos_order_lists.h"
#include "json/json.h"

class QHBoxLayout;
class QPushButton;

namespace tillora {

namespace order_filter {
// The order types found in the last answers of the active and upcoming
// lists (in that order; a forbidden or missing answer gives none), each id
// once (its first object), the selected type added when none has it, sorted
// dine-in, takeaway, delivery, pick-up, then the rest by id.
std::vector<Json> typesInData(const OrderTab* active, const OrderTab* upcoming, const std::optional<Json>& selected);
// The orders of `orders` of the selected type, in their order; all without one.
std::vector<Json> filtered(const std::vector<Json>& orders, const std::optional<Json>& selected);
}  // namespace order_filter

// The row of order-type chips that filters every tab: "All", then one chip
// per type. Takes no room without types. Tapping a type selects it, tapping
// the selected one again or "All" clears the filter.
class TypeFilterBar : public QScrollArea {
    Q_OBJECT
public:
    explicit TypeFilterBar(std::function<void(std::optional<Json>)> onSelect, QWidget* parent = nullptr);

    void setTypes(const std::vector<Json>& types, const std::optional<Json>& selected);

    // The chips as shown, "All" first.
    std::vector<QPushButton*> chips() const { return chips_; }
    QStringList chipLabels() const;

    QSize sizeHint() const override;

private:
    std::function<void(std::optional<Json>)> onSelect_;
    QWidget* row_;
    QHBoxLayout* layout_;
    std::vector<QPushButton*> chips_;
};

}  // namespace tillora
