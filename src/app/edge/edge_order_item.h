#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// One line of an edge order.
struct EdgeOrderItem {
    qint64 productId = 0;
    qint64 qty = 1;
    // May be empty; an empty note is kept but not written.
    std::optional<QString> note;
    bool isTakeaway = false;
    // Option id (as text) to the chosen value or values, as received.
    Json options = Json::object();

    // Line `index` of a request or a stored order; throws EdgeOrderInvalid
    // with the field "items.<index>[.<key>]".
    static EdgeOrderItem parse(const Json& value, int index);
    // product_id, qty, then note (when not empty), is_takeaway (when true),
    // options (when not empty).
    Json toJson() const;

    friend bool operator==(const EdgeOrderItem&, const EdgeOrderItem&) = default;
};

// A whole number as JSON writes one: no fraction, no exponent, not quoted.
// Nothing for any other value.
std::optional<qint64> edgeJsonInteger(const Json& value);

}  // namespace tillora
