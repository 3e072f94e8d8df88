/*
 * Reads and writes a single order line. parse checks a line from a request or a stored record and
 * throws with a field path naming the line and key, and toJson writes a form that parse accepts
 * again. edgeJsonInteger is the integer rule shared with the order code.
 */
#include "edge/edge_order_item.h"

#include "edge/edge_order_invalid.h"

namespace tillora {

namespace {

constexpr qint64 kMaxQty = 9999;
// Counted in UTF-16 units. This limit and kMaxQty are repeated by hand in the error texts below.
constexpr qsizetype kMaxNoteLength = 1000;

}  // namespace

// The parser holds non-negative integers as unsigned, so one above the signed range must be caught
// before the conversion: 9223372036854775807 passes and 9223372036854775808 gives nothing.
std::optional<qint64> edgeJsonInteger(const Json& value)
{
    // The parser keeps 2.0 and 2e0 as reals, so only digits reach here.
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                   ? std::nullopt
                   : std::optional<qint64>(value.get<qint64>());
    return std::nullopt;
}

EdgeOrderItem EdgeOrderItem::parse(const Json& value, int index)
{
    const QString field = QStringLiteral("items.%1").arg(index);
    if (!value.is_object())
        throw EdgeOrderInvalid(field, QStringLiteral("must be an object"));
    EdgeOrderItem item;
    const auto productId = edgeJsonInteger(jsonMember(value, "product_id"));
    if (!productId || *productId <= 0)
        throw EdgeOrderInvalid(field + QStringLiteral(".product_id"), QStringLiteral("must be a positive integer"));
    item.productId = *productId;
    const auto qty = edgeJsonInteger(jsonMember(value, "qty"));
    // A missing qty is an error; the struct's default of 1 does not stand in for it.
    if (!qty || *qty < 1 || *qty > kMaxQty)
        throw EdgeOrderInvalid(field + QStringLiteral(".qty"), QStringLiteral("must be between 1 and 9999"));
    item.qty = *qty;
    const Json& note = jsonMember(value, "note");
    if (!note.is_null()) {
        if (!note.is_string())
            throw EdgeOrderInvalid(field + QStringLiteral(".note"), QStringLiteral("must be a string"));
        QString text = fromUtf8(note.get<std::string>());
        if (text.size() > kMaxNoteLength)
            throw EdgeOrderInvalid(field + QStringLiteral(".note"), QStringLiteral("must be at most 1000 characters"));
        item.note = std::move(text);
    }
    // Only the outer shape is checked; the ids and chosen values inside are kept as they came.
    const Json& options = jsonMember(value, "options");
    if (!options.is_null()) {
        if (!options.is_object())
            throw EdgeOrderInvalid(field + QStringLiteral(".options"),
                                   QStringLiteral("must be an object of option id to chosen values"));
        item.options = options;
    }
    // The one lenient key: anything but a JSON true, such as 1 or "true", counts as false and
    // raises no error.
    const Json& takeaway = jsonMember(value, "is_takeaway");
    item.isTakeaway = takeaway.is_boolean() && takeaway.get<bool>();
    return item;
}

Json EdgeOrderItem::toJson() const
{
    Json json{{"product_id", productId}, {"qty", qty}};
    // An empty note therefore reads back as no note, and the two compare as unequal.
    if (note && !note->isEmpty())
        json["note"] = toUtf8(*note);
    if (isTakeaway)
        json["is_takeaway"] = true;
    if (!options.empty())
        json["options"] = options;
    return json;
}

}  // namespace tillora
