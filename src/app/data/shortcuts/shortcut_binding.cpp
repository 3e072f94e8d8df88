/*
 * Translates bindings between JSON and the struct, for cloud replies and the cache alike. Reading
 * is lenient about a single element, which is dropped when unusable, but strict about the list
 * itself, where a wrong type throws. Writing emits real booleans, so the flags survive a round
 * trip.
 */
#include "data/shortcuts/shortcut_binding.h"

#include "data/remote/page.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

std::optional<QString> textOf(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    if (!value)
        return std::nullopt;
    return plainText(*value);
}

// The type is tested before get<bool>, which throws on other types; 1 or the text "true" therefore
// counts as not set.
bool isTrue(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

std::optional<ShortcutBinding> ShortcutBinding::fromJson(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    // Falling back to an empty string lets one isEmpty test below cover both absent and blank
    // values.
    const QString actionId = textOf(value, "action_id").value_or(QString()).trimmed();
    const QString key = textOf(value, "key").value_or(QString()).trimmed();
    if (actionId.isEmpty() || key.isEmpty())
        return std::nullopt;
    // Unlike the modifiers, this flag defaults to on: absent, null, 0 or the text "false" all
    // leave the binding enabled.
    const Json* enabled = presentValue(value, "enabled");
    return ShortcutBinding{
        .actionId = actionId,
        .key = key,
        .ctrl = isTrue(value, "ctrl"),
        .alt = isTrue(value, "alt"),
        .shift = isTrue(value, "shift"),
        .meta = isTrue(value, "meta"),
        .enabled = !(enabled && enabled->is_boolean() && !enabled->get<bool>()),
        .updatedAt = textOf(value, "updated_at"),
    };
}

Json ShortcutBinding::toJson() const
{
    Json json{{"action_id", toUtf8(actionId)},
              {"key", toUtf8(key)},
              {"ctrl", ctrl},
              {"alt", alt},
              {"shift", shift},
              {"meta", meta},
              {"enabled", enabled}};
    // Left out when unset, so reading it back gives no time rather than an empty one.
    if (updatedAt)
        json["updated_at"] = toUtf8(*updatedAt);
    return json;
}

std::vector<ShortcutBinding> readShortcutList(const Json* list)
{
    std::vector<ShortcutBinding> bindings;
    if (!list || list->is_null())
        return bindings;
    // Throwing keeps a malformed reply apart from an empty list; the repository's refresh catches
    // it and logs it.
    if (!list->is_array())
        throw ReplyShapeError("\"shortcuts\" is not a list");
    for (const auto& element : *list) {
        if (auto binding = ShortcutBinding::fromJson(element))
            bindings.push_back(std::move(*binding));
    }
    return bindings;
}

}  // namespace tillora
