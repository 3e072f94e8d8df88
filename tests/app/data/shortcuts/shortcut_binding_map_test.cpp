/*
 * Checks the default shortcut set and how ShortcutBindingMap::set() treats actions it already
 * holds and new ones. Order is part of the map's contract here: entries() is compared as a
 * sequence.
 */
#include <gtest/gtest.h>

#include "data/shortcuts/shortcut_binding_map.h"

using namespace tillora;

namespace {

TEST(ShortcutBindingMapTest, TheDefaultsAreTheSixRegisterBindingsWithTheirModifiers)
{
    const ShortcutBindingMap bindings = defaultShortcutBindings();
    // Comparing with a vector fixes the order as well as the content.
    const std::vector<std::pair<QString, KeyCombination>> expected{
        {"payment.open", {.key = Qt::Key_F12}},   {"drawer.open", {.key = Qt::Key_F10}},
        {"receipt.print", {.key = Qt::Key_F9}},   {"tables.open", {.key = Qt::Key_F4}},
        {"customer.add", {.key = Qt::Key_F3}},    {"kitchen.send", {.key = Qt::Key_K, .ctrl = true}},
    };
    EXPECT_EQ(bindings.entries(), expected) << "in this order, Ctrl alone on kitchen.send";
    // An action without a binding is answered with a null pointer, so callers must test before
    // reading.
    EXPECT_EQ(bindings.find("orders.open"), nullptr);
}

TEST(ShortcutBindingMapTest, ALaterBindingOfTheSameActionReplacesItInPlace)
{
    ShortcutBindingMap bindings = defaultShortcutBindings();
    // drawer.open keeps index 1 and the size stays 6, with the new combination replacing the old
    // one completely. An action not yet held, such as orders.open below, goes to the end.
    bindings.set("drawer.open", {.key = Qt::Key_D, .ctrl = true, .shift = true});
    EXPECT_EQ(bindings.entries().size(), 6u);
    EXPECT_EQ(bindings.entries()[1].first, QStringLiteral("drawer.open"));
    EXPECT_EQ(bindings.entries()[1].second, (KeyCombination{.key = Qt::Key_D, .ctrl = true, .shift = true}));
    bindings.set("orders.open", {.key = Qt::Key_F6});
    EXPECT_EQ(bindings.entries().back().first, QStringLiteral("orders.open"));
    EXPECT_NE(bindings, defaultShortcutBindings());
}

}  // namespace
