/*
 * Converts shortcut sets to and from the JSON of one settings file. Loading yields either a set
 * with at least one binding or nothing, so a caller never has to handle an empty set.
 */
#include "data/shortcuts/shortcut_store.h"

#include "data/remote/page.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

std::optional<ShortcutSet> ShortcutStore::load() const
{
    const auto json = file_.readJson();
    if (!json || !json->is_object())
        return std::nullopt;
    try {
        ShortcutSet set{readShortcutList(presentValue(*json, "shortcuts")), std::nullopt};
        // An empty list counts as no set at all, even when the file has a change time.
        if (set.bindings.empty())
            return std::nullopt;
        if (const Json* updatedAt = presentValue(*json, "updated_at"))
            set.updatedAt = plainText(*updatedAt);
        return set;
    } catch (const ReplyShapeError&) {
        // A value of the wrong shape, in the list or in the change time, discards the whole set.
        return std::nullopt;
    }
}

Json ShortcutStore::encode(const std::vector<ShortcutBinding>& bindings, const std::optional<QString>& updatedAt)
{
    Json list = Json::array();
    for (const auto& binding : bindings)
        list.push_back(binding.toJson());
    Json object = Json::object();
    if (updatedAt)
        object["updated_at"] = toUtf8(*updatedAt);
    object["shortcuts"] = std::move(list);
    return object;
}

void ShortcutStore::save(const std::vector<ShortcutBinding>& bindings, const std::optional<QString>& updatedAt) const
{
    (void)file_.writeJson(encode(bindings, updatedAt));
}

}  // namespace tillora
