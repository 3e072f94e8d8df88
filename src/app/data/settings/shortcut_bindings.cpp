/*
 * Stores the bindings in a vector and finds an action by linear search, which keeps their order.
 * Both the constructor and later changes go through set, the one place that upholds a single entry
 * per action.
 */
#include "data/settings/shortcut_bindings.h"

#include <algorithm>

namespace tillora {

// Bindings a: F1, b: F2, a: F3 end up as a: F3, b: F2, since the repeat overwrites the first slot.
ShortcutBindingMap::ShortcutBindingMap(std::vector<std::pair<QString, KeyCombination>> entries)
{
    for (auto& [actionId, combination] : entries)
        set(actionId, combination);
}

void ShortcutBindingMap::set(const QString& actionId, KeyCombination combination)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&actionId](const auto& entry) { return entry.first == actionId; });
    if (found != entries_.end())
        found->second = combination;
    else
        entries_.emplace_back(actionId, combination);
}

// The pointer leads into the vector: a set that appends may reallocate and leave it dangling, so
// don't keep it across changes.
const KeyCombination* ShortcutBindingMap::find(const QString& actionId) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&actionId](const auto& entry) { return entry.first == actionId; });
    return found == entries_.end() ? nullptr : &found->second;
}

ShortcutBindingMap defaultShortcutBindings()
{
    return ShortcutBindingMap({
        {QStringLiteral("payment.open"), {.key = Qt::Key_F12}},
        {QStringLiteral("drawer.open"), {.key = Qt::Key_F10}},
        {QStringLiteral("receipt.print"), {.key = Qt::Key_F9}},
        {QStringLiteral("tables.open"), {.key = Qt::Key_F4}},
        {QStringLiteral("customer.add"), {.key = Qt::Key_F3}},
        {QStringLiteral("kitchen.send"), {.key = Qt::Key_K, .ctrl = true}},
    });
}

namespace detail {

// Nothing is watched here, so no other provider's change recomputes this value.
ShortcutBindingMap readShortcutBindings(state::Ref&)
{
    return defaultShortcutBindings();
}

}  // namespace detail

}  // namespace tillora
