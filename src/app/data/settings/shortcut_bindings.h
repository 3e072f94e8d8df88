#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <qnamespace.h>

#include "state/state.h"

namespace tillora {

// A trigger key with the modifiers that must be down with it.
struct KeyCombination {
    Qt::Key key = Qt::Key_unknown;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const KeyCombination&) const = default;
};

// Register action id → its key combination, at most one per action, in the
// order the bindings came.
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

namespace detail {
ShortcutBindingMap readShortcutBindings(state::Ref& ref);
}

// The register's key bindings. Until the shortcut store adopts a set of the
// restaurant's, the defaults.
inline const state::Provider<ShortcutBindingMap> shortcutBindingsProvider(detail::readShortcutBindings,
                                                                          {.name = "shortcutBindingsProvider"});

}  // namespace tillora
