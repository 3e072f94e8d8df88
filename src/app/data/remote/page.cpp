/*
 * Turns a list reply into a page, first its items and then its numbers. What is missing gets a
 * default, while a value of the wrong type throws.
 */
#include "data/remote/page.h"

#include <cmath>
#include <string>

namespace tillora {

namespace {

// A present, non-null value under `key`, or nullptr.
const Json* presentValue(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

const Json* itemList(const Json& reply)
{
    if (reply.is_array())
        return &reply;
    if (!reply.is_object())
        return nullptr;
    // A null "data" counts as absent and "rows" is tried, but a "data" of another type throws
    // instead of moving on.
    for (const char* key : {"data", "rows"}) {
        if (const Json* taken = presentValue(reply, key)) {
            if (!taken->is_array())
                throw ReplyShapeError(std::string("list reply: \"") + key + "\" is not a list");
            return taken;
        }
    }
    // With {"count": 2, "items": [...]} this passes over the number and takes "items".
    for (const auto& [key, value] : reply.items()) {
        if (value.is_array())
            return &value;
    }
    // No list at all gives an empty page, not an error.
    return nullptr;
}

std::optional<qint64> pageNumber(const Json& pagination, const char* key)
{
    const Json* value = presentValue(pagination, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw ReplyShapeError(std::string("list reply: pagination \"") + key + "\" is not a number");
    // Fractions are cut toward zero: 2.9 gives 2.
    if (value->is_number_float())
        return static_cast<qint64>(std::trunc(value->get<double>()));
    return value->get<qint64>();
}

}  // namespace

Page<Json> readPage(const Json& reply)
{
    Page<Json> page;
    if (const Json* list = itemList(reply)) {
        page.items.reserve(list->size());
        for (const auto& item : *list) {
            if (!item.is_object())
                throw ReplyShapeError("list reply: an item is not an object");
            page.items.push_back(item);
        }
    }
    Json pagination = Json::object();
    if (reply.is_object()) {
        if (const Json* given = presentValue(reply, "pagination")) {
            if (!given->is_object())
                throw ReplyShapeError("list reply: \"pagination\" is not an object");
            pagination = *given;
        }
    }
    // The order matters, as each default uses what was read before: "current_page" 3 without
    // "last_page" makes 3 the last page too, and a missing total becomes the number of items on
    // this page.
    page.currentPage = pageNumber(pagination, "current_page").value_or(1);
    page.lastPage = pageNumber(pagination, "last_page").value_or(page.currentPage);
    page.total = pageNumber(pagination, "total").value_or(static_cast<qint64>(page.items.size()));
    return page;
}

}  // namespace tillora
