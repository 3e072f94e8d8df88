/*
 * Checks how the admin menu is built as sections of shared, constant entries and how it is
 * narrowed to the permission keys a user holds. Small hand-made menus test the filter's rules, the
 * real table is then filtered with chosen key sets, and the last test turns a permission state
 * into the set the filter takes. In that type no value means no filtering at all, while an empty
 * set leaves just the entries that need no key. Menus are mostly compared as one line of text, so
 * order, titles and labels are checked together.
 */
#include "ui/admin/nav_section.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "data/permission_state.h"
#include "ui/admin/nav_permission_filter.h"
#include "ui/admin/nav_sections.h"

namespace tillora {
namespace {

// Makes a new object on each call, without an icon or a builder, which the filter does not need. A
// test that checks identity has to keep the returned reference, as a second call with the same
// label gives another entry.
NavItemRef item(const char* label, std::optional<QString> permission = std::nullopt)
{
    return std::make_shared<const NavItem>(NavItem{QString::fromLatin1(label), 0, {}, false, std::move(permission)});
}

// "Title: label, label | Title: label" for comparing a whole menu at once.
QString shape(const NavSections& sections)
{
    QStringList parts;
    for (const NavSection& section : *sections) {
        QStringList labels;
        for (const NavItemRef& entry : section.items)
            labels << entry->label;
        parts << section.title + QStringLiteral(": ") + labels.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" | "));
}

int entryCount(const NavSections& sections)
{
    int count = 0;
    for (const NavSection& section : *sections)
        count += int(section.items.size());
    return count;
}

// A set has no order and drops duplicates, so the order in which a test names its keys cannot
// affect what the filter returns.
QSet<QString> keys(std::initializer_list<const char*> list)
{
    QSet<QString> set;
    for (const char* key : list)
        set.insert(QString::fromLatin1(key));
    return set;
}

TEST(FilterNavSectionsTest, NoSetGivesTheVeryListAndAnEmptySetOnlyWhatNeedsNoKey)
{
    const auto open = item("Open");
    const auto sections = std::make_shared<const std::vector<NavSection>>(std::vector<NavSection>{
        {QStringLiteral("A"), {open, item("Keyed", QStringLiteral("admin.a.index"))}},
        {QStringLiteral("B"), {item("Only keyed", QStringLiteral("admin.b.index"))}},
    });
    // Both sides are shared pointers, so this asks for the same list object back and not for an
    // equal copy.
    EXPECT_EQ(filterNavSections(sections, std::nullopt), sections);

    const NavSections none = filterNavSections(sections, QSet<QString>());
    EXPECT_NE(none, sections);
    EXPECT_EQ(shape(none), QStringLiteral("A: Open"));
    EXPECT_EQ(none->front().items.front(), open);  // the same object, so a selection stays selected
    EXPECT_EQ(shape(sections), QStringLiteral("A: Open, Keyed | B: Only keyed"));  // input untouched
}

TEST(FilterNavSectionsTest, KeysMatchExactlyOrByATrailingDotPrefix)
{
    // A permission that ends in a dot has to be the beginning of a held key, and any other has to
    // equal one in full. The dot takes part in the comparison: admin.dashboards. passes with
    // admin.dashboards.index, but not with admin.dashboards, where the dot is lacking, nor with
    // admin.dashboardsx.index, where an x stands in its place.
    struct Case {
        const char* permission;
        std::initializer_list<const char*> held;
        bool passes;
    };
    const Case cases[] = {
        {"admin.dashboards.", {"admin.dashboards.index"}, true},
        {"admin.dashboards.", {"admin.dashboards"}, false},
        {"admin.dashboards.", {"admin.dashboardsx.index"}, false},
        {"admin.dashboards.", {"Admin.Dashboards.index"}, false},  // a prefix is case-sensitive too
        {"admin.dashboards.", {"x.admin.dashboards.index"}, false}, // and must begin the held key
        {"admin.dashboards.", {"admin.orders.index", "admin.dashboards.show"}, true},
        {"admin.stock_movements.index", {"admin.stock_movements.index"}, true},
        {"admin.stock_movements.index", {"admin.stock-movements.index"}, false},
        {"admin.orders.index", {"Admin.Orders.Index"}, false},
        {"admin.orders.index", {"admin.orders.index.extra"}, false},  // no prefix rule without the dot
        {"admin.orders.index", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(navPermissionPasses(QString::fromLatin1(c.permission), keys(c.held)), c.passes) << c.permission;
    }
    // An entry without a permission passes even when no key is held.
    EXPECT_TRUE(navPermissionPasses(std::nullopt, {}));
}

TEST(FilterNavSectionsTest, KeepsOrderAndDropsSectionsLeftEmpty)
{
    const auto sections = std::make_shared<const std::vector<NavSection>>(std::vector<NavSection>{
        {QStringLiteral("A"), {item("a1", QStringLiteral("k.1")), item("a2", QStringLiteral("k.2")), item("a3", QStringLiteral("k.3"))}},
        {QStringLiteral("B"), {item("b1", QStringLiteral("k.4"))}},
        {QStringLiteral("C"), {item("c1", QStringLiteral("k.1"))}},
    });
    // The keys are named as k.3 and then k.1, yet a1 stays before a3, because the order comes from
    // the menu. k.1 opens an entry in both A and C, and B goes with its only entry, as k.4 is not
    // held.
    EXPECT_EQ(shape(filterNavSections(sections, keys({"k.3", "k.1"}))), QStringLiteral("A: a1, a3 | C: c1"));
}

TEST(NavSectionsTest, ElevenSectionsInOrderWithEveryEntryAndItsKey)
{
    const NavSections table = navSections();
    QStringList titles;
    for (const NavSection& section : *table)
        titles << section.title;
    // The order matters to the checks by position further down, where index 1 is Sell and index 10
    // is Sync.
    EXPECT_EQ(titles, (QStringList{"Home", "Sell", "Catalog", "Inventory", "Finance", "Customers & loyalty", "Admin",
                                   "Insights", "This device", "Settings", "Sync"}));
    // The same total is expected in two later tests, so adding or removing an entry means changing
    // all three.
    EXPECT_EQ(entryCount(table), 39);

    QSet<QString> labels;
    for (const NavSection& section : *table) {
        for (const NavItemRef& entry : section.items) {
            // Labels have to be unique over the whole menu, not just within a section, since
            // navItemFor is given nothing but the label.
            EXPECT_FALSE(labels.contains(entry->label)) << entry->label.toStdString();
            labels.insert(entry->label);
            EXPECT_NE(entry->icon, 0) << entry->label.toStdString();
            EXPECT_TRUE(bool(entry->builder)) << entry->label.toStdString();
            EXPECT_EQ(entry->isHome, entry->label == QLatin1String("Home"));
            // These two are the entries without a key, and so what a user without any permission
            // still sees.
            const bool open = entry->label == QLatin1String("Home") || entry->label == QLatin1String("About");
            EXPECT_EQ(!entry->permission, open) << entry->label.toStdString();
        }
    }
    EXPECT_EQ(shape(table).section(QStringLiteral(" | "), 0, 0), QStringLiteral("Home: Home"));

    // A sample of the table. Some keys open more than one entry, as admin.printers.index does for
    // Printers (back office) and Printer setup. Dashboard has the key with a trailing dot, so any
    // held key that begins with it is enough.
    const std::pair<const char*, const char*> keyed[] = {
        {"Register", "admin.pos.index"},
        {"Orders", "admin.orders.index"},
        {"Products", "admin.products.index"},
        {"Categories", "admin.categories.index"},
        {"Customers", "admin.customers.index"},
        {"Stock movements", "admin.stock_movements.index"},
        {"Gift card batches", "admin.gift_card_batches.index"},
        {"Printers (back office)", "admin.printers.index"},
        {"Printer setup", "admin.printers.index"},
        {"Dashboard", "admin.dashboards."},
        {"Customer display", "admin.pos.index"},
        {"Receipt design", "admin.settings.edit"},
        {"Settings", "admin.settings.edit"},
        {"Conflicts", "admin.products.edit"},
    };
    for (const auto& [label, key] : keyed) {
        const NavItemRef entry = navItemFor(table, QString::fromLatin1(label));
        // Stops the test before a missing entry is dereferenced.
        ASSERT_TRUE(entry) << label;
        EXPECT_EQ(entry->permission, QString::fromLatin1(key)) << label;
    }
    EXPECT_EQ(table->at(1).items.front()->label, QStringLiteral("Register"));
    EXPECT_EQ(table->at(10).items.size(), 1u);
    EXPECT_NE(navSections(), table);  // built anew each time
}

TEST(NavSectionsTest, WhatSomeKeySetsShow)
{
    const NavSections table = navSections();
    EXPECT_EQ(entryCount(filterNavSections(table, std::nullopt)), 39);
    // Settings stays with About alone, because its other entries ask for a key.
    EXPECT_EQ(shape(filterNavSections(table, QSet<QString>())), QStringLiteral("Home: Home | Settings: About"));
    EXPECT_EQ(shape(filterNavSections(table, keys({"admin.dashboards.index"}))),
              QStringLiteral("Home: Home | Insights: Dashboard | Settings: About"));
    EXPECT_EQ(shape(filterNavSections(table, keys({"admin.printers.index"}))),
              QStringLiteral("Home: Home | Admin: Printers (back office) | This device: Printer setup | Settings: About"));
    EXPECT_EQ(shape(filterNavSections(table, keys({"admin.stock_movements.index"}))),
              QStringLiteral("Home: Home | Inventory: Stock movements | Settings: About"));
    // With a hyphen in place of the underscore the key opens nothing beyond what is open to
    // everyone.
    EXPECT_EQ(shape(filterNavSections(table, keys({"admin.stock-movements.index"}))),
              QStringLiteral("Home: Home | Settings: About"));
}

TEST(NavSectionsTest, FilteredEntriesAreTheTablesOwnObjects)
{
    // One table serves both the filter and the lookup, since another call to navSections() would
    // give a different list.
    const NavSections table = navSections();
    const NavSections filtered =
        filterNavSections(table, keys({"admin.pos.index", "admin.menus.index", "admin.printers.index"}));
    EXPECT_EQ(shape(filtered), QStringLiteral("Home: Home | Sell: Register | Catalog: Menus | Admin: Printers (back office) "
                                              "| This device: Printer setup, Customer display | Settings: About"));
    for (const NavSection& section : *filtered) {
        for (const NavItemRef& entry : section.items)
            EXPECT_TRUE(navSectionsContain(table, entry)) << entry->label.toStdString();
    }
    EXPECT_EQ(entryCount(table), 39) << "the table itself is not changed";
}

TEST(NavPermissionFilterTest, KeysEveryPermissionAndNothingKnown)
{
    using state::AsyncValue;
    // Everything becomes no set, which the filter takes as the full menu. No permissions, an empty
    // list of keys and a state still loading all become the empty set, so while nothing is known
    // the menu shows Home and About.
    const PermissionState cashier = PermissionState::ofKeys({QStringLiteral("admin.pos.index")});
    EXPECT_EQ(navPermissionFilter(AsyncValue<PermissionState>::data(cashier)), keys({"admin.pos.index"}));
    EXPECT_EQ(navPermissionFilter(AsyncValue<PermissionState>::data(PermissionState::everything())), std::nullopt);
    EXPECT_EQ(navPermissionFilter(AsyncValue<PermissionState>::data(PermissionState::none())), QSet<QString>());
    EXPECT_EQ(navPermissionFilter(AsyncValue<PermissionState>::loading()), QSet<QString>());
    EXPECT_EQ(navPermissionFilter(AsyncValue<PermissionState>::data(PermissionState::ofKeys({}))), QSet<QString>());
    // Computed anew: what was known before is not offered meanwhile.
    const auto reloading = AsyncValue<PermissionState>::data(PermissionState::everything()).reloading();
    // The earlier state allowed everything, so passing it on here would give no set and show the
    // full menu during the reload.
    EXPECT_EQ(navPermissionFilter(reloading), QSet<QString>());
}

}  // namespace
}  // namespace tillora
