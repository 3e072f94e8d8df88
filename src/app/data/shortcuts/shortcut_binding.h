#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "json/json.h"

namespace tillora {

// One binding as the cloud sends it and the cache keeps it. The key name is
// kept as received; it is read as a key only when a set is adopted.
struct ShortcutBinding {
    QString actionId;
    QString key;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    bool enabled = true;
    std::optional<QString> updatedAt;  // the cloud's change time, opaque

    // Nothing for a value that is not an object, or whose "action_id" or
    // "key" is missing, null or blank. Any value reads as text; the flags are
    // set only by the boolean true, and only the boolean false disables.
    static std::optional<ShortcutBinding> fromJson(const Json& value);
    // "action_id", "key", "ctrl", "alt", "shift", "meta", "enabled", then
    // "updated_at" when the binding has one.
    Json toJson() const;

    bool operator==(const ShortcutBinding&) const = default;
};

// The bindings of a list as `fromJson` reads them, dropping the elements
// that read as nothing. Missing (null) is the empty list; a value that is
// not a list throws ReplyShapeError.
std::vector<ShortcutBinding> readShortcutList(const Json* list);

}  // namespace tillora
