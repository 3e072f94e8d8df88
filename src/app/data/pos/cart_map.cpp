/*
 * Reads typed values out of cart JSON without copying the cart, replacing missing or wrongly typed
 * parts with empty ones. The readers look a member up with presentValue, check its type and fall
 * back to a shared empty value where they return a reference. CartMap hands out lists and objects
 * of the cart, and CartLine reads one element of "items".
 */
#include "data/pos/cart_map.h"

#include "data/repositories/cloud_values.h"

namespace tillora {

const Json& emptyJsonList()
{
    // A static, because callers get a reference: it must stay valid after the call, which a local
    // array would not.
    static const Json empty = Json::array();
    return empty;
}

const Json& nullJson()
{
    static const Json none;
    return none;
}

namespace {

const Json& listIn(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    // Both branches are lvalues of the same type, so the result refers to the cart's own list or
    // the shared empty one, never to a temporary.
    return value && value->is_array() ? *value : emptyJsonList();
}

}  // namespace

QString CartLine::id() const
{
    const Json* value = presentValue(*line_, "id");
    return value ? plainText(*value) : QString();
}

qint64 CartLine::qty() const
{
    return cloudNumberTruncated(presentValue(*line_, "qty")).value_or(0);
}

std::optional<qint64> CartLine::productId() const
{
    const Json* item = presentValue(*line_, "item");
    // A line without an "item" has no product id; the "id" itself must also pass cloudWholeNumber.
    return item ? cloudWholeNumber(presentValue(*item, "id")) : std::nullopt;
}

QString CartLine::name() const
{
    const Json* item = presentValue(*line_, "item");
    const Json* name = item ? presentValue(*item, "name") : nullptr;
    return name ? plainText(*name) : QString();
}

const Json& CartLine::options() const
{
    const Json* value = presentValue(*line_, "options");
    return value && value->is_object() ? *value : nullJson();
}

std::optional<QString> CartLine::note() const
{
    const Json* value = presentValue(*line_, "note");
    // The string check comes before get_ref, which throws on a value of another type.
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return fromUtf8(value->get<std::string>());
}

const Json& CartLine::actions() const
{
    return listIn(*line_, "actions");
}

MoneyMap CartLine::money(const char* key) const
{
    const Json* value = presentValue(*line_, key);
    return MoneyMap(value ? *value : nullJson());
}

bool CartLine::flag(const char* key) const
{
    const Json* value = presentValue(*line_, key);
    // Only a JSON true counts; a 1 or the text "true" reads as false.
    return value && value->is_boolean() && value->get<bool>();
}

qint64 CartMap::itemCount() const
{
    qint64 count = 0;
    // Each quantity is cut before it is added: 1.5 and 1.5 make 2, not 3.
    for (const Json& line : items())
        count += CartLine(line).qty();
    return count;
}

MoneyMap CartMap::money(const char* key) const
{
    const Json* value = presentValue(*cart_, key);
    return MoneyMap(value ? *value : nullJson());
}

const Json& CartMap::listAt(const char* key) const
{
    return listIn(*cart_, key);
}

const Json* CartMap::objectAt(const char* key) const
{
    const Json* value = presentValue(*cart_, key);
    return value && value->is_object() ? value : nullptr;
}

}  // namespace tillora
