#pragma once

#include <optional>

#include <QString>

#include "data/pos/money_map.h"
#include "json/json.h"

namespace tillora {

// Reads one cart line: the cloud's lines and the offline engine's alike.
// A view: the line must outlive it.
class CartLine {
public:
    explicit CartLine(const Json& line) : line_(&line) {}
    CartLine(Json&&) = delete;

    const Json& json() const { return *line_; }
    // "id" as text: the cloud's line id, or the engine's local id.
    QString id() const;
    // "qty" as a whole number (a fraction cut); 0 when missing.
    qint64 qty() const;
    // The product: "item" "id" and "name".
    std::optional<qint64> productId() const;
    QString name() const;
    MoneyMap unitPrice() const { return money("unitPrice"); }
    MoneyMap taxTotal() const { return money("taxTotal"); }
    MoneyMap total() const { return money("total"); }
    MoneyMap originalPrice() const { return money("original_price"); }
    bool isPriceOverridden() const { return flag("is_price_overridden"); }
    bool isTakeaway() const { return flag("is_takeaway"); }
    // Still in the local overlay, not yet sent (only in the merged view).
    bool isOptimistic() const { return flag("optimistic"); }
    // A cloud line whose new quantity is not yet sent (only in the merged view).
    bool isQuantityPending() const { return flag("quantity_pending"); }
    // "options": option id → {"name", "values": [{"label"}]}; null when none.
    const Json& options() const;
    // "note"; nothing when absent, null or empty.
    std::optional<QString> note() const;
    // "actions" of a line of an existing order; empty when none.
    const Json& actions() const;

private:
    MoneyMap money(const char* key) const;
    bool flag(const char* key) const;
    const Json* line_;
};

// Reads a cart in the cloud's cart shape ("items", "subTotal", "total",
// "taxes", "charges", "chargesTotal", "discount", "customer"), which the
// offline engine builds too. Missing parts read as empty. A view: the cart
// must outlive it.
class CartMap {
public:
    explicit CartMap(const Json& cart) : cart_(&cart) {}
    CartMap(Json&&) = delete;

    // "items"; the empty list when absent.
    const Json& items() const { return listAt("items"); }
    bool hasLines() const { return !items().empty(); }
    // The sum of the lines' quantities.
    qint64 itemCount() const;
    MoneyMap subTotal() const { return money("subTotal"); }
    MoneyMap total() const { return money("total"); }
    MoneyMap chargesTotal() const { return money("chargesTotal"); }
    MoneyMap money(const char* key) const;
    // The "formatted" text of the money value under key; empty when there is none.
    QString fmt(const char* key) const { return money(key).formatted(); }
    // Order-level taxes and extra charges ("id", "name", "amount"); empty when absent.
    const Json& taxes() const { return listAt("taxes"); }
    const Json& charges() const { return listAt("charges"); }
    // The applied discount and the attached customer, when they are objects.
    const Json* discount() const { return objectAt("discount"); }
    const Json* customer() const { return objectAt("customer"); }

private:
    const Json& listAt(const char* key) const;
    const Json* objectAt(const char* key) const;
    const Json* cart_;
};

// The shared empty values the readers hand out for what is missing.
const Json& emptyJsonList();
const Json& nullJson();

}  // namespace tillora
