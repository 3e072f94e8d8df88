#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "data/settings_file.h"
#include "data/shortcuts/shortcut_binding.h"

namespace tillora {

// A set of bindings with the cloud's change time of the set, when known.
struct ShortcutSet {
    std::vector<ShortcutBinding> bindings;
    std::optional<QString> updatedAt;

    bool operator==(const ShortcutSet&) const = default;
};

// The last set adopted from the cloud, kept in "tillora_shortcuts.json" as
// one compact object: "updated_at" (only when known), then "shortcuts".
class ShortcutStore {
public:
    static constexpr auto kFileName = "tillora_shortcuts.json";

    // Nothing for a missing, unreadable or malformed file, one whose
    // "shortcuts" is not a list, or one with no binding left to read.
    std::optional<ShortcutSet> load() const;
    // Replaces the file whole; a failed write is dropped (the set stays in
    // force for this run).
    void save(const std::vector<ShortcutBinding>& bindings, const std::optional<QString>& updatedAt) const;

    // The file's contents for a set.
    static Json encode(const std::vector<ShortcutBinding>& bindings, const std::optional<QString>& updatedAt);

private:
    SettingsFile file_{QString::fromLatin1(kFileName)};
};

}  // namespace tillora
