#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "data/shortcuts/key_combination.h"

namespace tillora {

// Register action id → its key combination, at most one per action, in the
// order the actions were first bound.
class ShortcutBindingMap {
public:
    ShortcutBindingMap() = default;
    explicit ShortcutBindingMap(std::vector<std::pair<QString, KeyCombination>> entries);

    // A later binding of the same action replaces the earlier one in place.
    void set(const QString& actionId, KeyCombination combination);
    const KeyCombination* find(const QString& actionId) const;
    const std::vector<std::pair<QString, KeyCombination>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    bool operator==(const ShortcutBindingMap&) const = default;

private:
    std::vector<std::pair<QString, KeyCombination>> entries_;
};

// The bindings in force before any are adopted: "payment.open" F12,
// "drawer.open" F10, "receipt.print" F9, "tables.open" F4, "customer.add" F3,
// "kitchen.send" Ctrl+K.
ShortcutBindingMap defaultShortcutBindings();

}  // namespace tillora
