// The whole back-office menu in the shell as the root builds it: the
// signed-in user's role comes from the stand-in cloud, every entry opens its
// own screen, and what a role may see is exactly what its keys allow.
#include "ui/screens/shell.h"

#include <functional>

#include <gtest/gtest.h>

#include <QLabel>

#include "app/ui/admin/form_fixture.h"
#include "data/branch_store.h"
#include "data/pos/customer_display_feed.h"
#include "data/updates/update_providers.h"
#include "ui/admin/catalog/catalog_screen.h"
#include "ui/admin/categories/categories_screen.h"
#include "ui/admin/dashboard_screen.h"
#include "ui/admin/expenses/expenses_screen.h"
#include "ui/admin/resource_list_screen.h"
#include "ui/admin/suppliers/suppliers_screen.h"
#include "ui/screens/about_screen.h"
#include "ui/screens/backup_screen.h"
#include "ui/screens/conflicts_screen.h"
#include "ui/screens/customer_display_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/not_available_screen.h"
#include "ui/screens/pos_orders_screen/orders_view.h"
#include "ui/screens/pos_screen.h"
#include "ui/screens/printer_settings_screen.h"
#include "ui/screens/receipt_designer_screen.h"
#include "ui/screens/shell_side_nav.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/pos_session_gate.h"

// Readable failures for the menus compared here.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tillora {
namespace {

class ShellPagesTest : public test::FormFixture {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        return {
            initialSelectedBranchProvider.overrideWithValue(qint64(1)),
            // The display page and the update check stay off the network.
            customerDisplayApiBaseProvider.overrideWithValue(QString()),
            centralApiBaseUrlProvider.overrideWithValue(QString()),
        };
    }
    void TearDown() override
    {
        // The shell is the host's page and is destroyed with it, so the pointer is only dropped
        // here and never deleted.
        shell = nullptr;
        FormFixture::TearDown();
    }

    // The shell with the slots of this build, as the root makes it.
    Shell* openShell()
    {
        host->resize(1280, 860);
        shell = new Shell(*container);
        host->setPage(shell);
        // Taken before any event is processed, so it holds the menu of a shell that cannot have
        // received its rights yet. Below processEvents() an early answer could already have
        // changed it.
        atStart = navLabels();
        QApplication::processEvents();
        return shell;
    }
    QStringList navLabels() const
    {
        QStringList labels;
        for (NavTile* tile : shell->sideNav()->tiles())
            labels << tile->entry()->label;
        return labels;
    }
    // The entries the home page's tiles open, by label.
    QStringList homeTiles() const
    {
        // On another page a marker text is returned instead of a crash on a null pointer, and the
        // comparison in the test then prints it.
        auto* home = qobject_cast<HomeScreen*>(shell->page());
        if (!home)
            return {QStringLiteral("(not home)")};
        QStringList titles;
        for (HomeTileCard* tile : home->tiles())
            titles << tile->entry()->label;
        return titles;
    }
    void tapNav(const QString& label)
    {
        NavTile* tile = shell->sideNav()->tileFor(label);
        // An ASSERT leaves this helper only, not the test that called it: a missing tile is
        // recorded as a failure and the test goes on with the page it had.
        ASSERT_TRUE(tile) << label.toStdString();
        tile->click();
        QApplication::processEvents();
    }
    // The arrived rights are shown: the menu is more than while they load.
    bool settled(int entries) const { return navLabels().size() == entries; }

    // Owned by the host. Once another page is set this pointer must be replaced or reset before a
    // helper is used again.
    Shell* shell = nullptr;
    QStringList atStart;  // the menu as the shell first drew it
};

// Gives a check that holds when the page itself is a Screen. A Screen inside a wrapper does not
// pass, which is why the pages behind the session gate have a check of their own.
template <class Screen>
std::function<bool(QWidget*)> isA()
{
    return [](QWidget* page) { return qobject_cast<Screen*>(page) != nullptr; };
}

// Many entries share the one ResourceListScreen class, so the class alone would not show that the
// right list opened; the path of its resource does. The check keeps the bare pointer, so `path`
// must outlive it, as the string literals in the table do.
std::function<bool(QWidget*)> genericList(const char* path)
{
    return [path](QWidget* page) {
        auto* list = qobject_cast<ResourceListScreen*>(page);
        return list && list->resource()->path == QLatin1String(path);
    };
}

// Behind the cash-session gate: the register is closed here, so the gate
// shows its session screen and keeps the page underneath.
template <class Screen>
std::function<bool(QWidget*)> gated()
{
    // Both halves are needed: the gate has to be the page, and a Screen has to exist below it.
    // findChild searches at every depth, so it does not matter how deep the gate keeps the page.
    return [](QWidget* page) { return qobject_cast<PosSessionGate*>(page) && page->findChild<Screen*>(); };
}

// One shell goes through all 39 entries of the owner's menu. Each is tapped twice: the first tap
// checks the selection, the page's type and the title, the second that the very same widget is
// still shown.
TEST_F(ShellPagesTest, EveryEntryOpensItsOwnScreenAndKeepsItWhileSelected)
{
    signInOwner();
    openShell();
    // The menu starts with the entries that need no key and grows when the rights arrive. Without
    // this wait tapNav() would find no tile for rows such as Register.
    ASSERT_TRUE(test::waitUntil([&] { return settled(39); }));

    // An array keeps the rows in the order they are written, and that order is compared with the
    // menu below. A new menu entry therefore needs a row here, in its place, and a new count
    // wherever 39 is expected.
    const std::pair<const char*, std::function<bool(QWidget*)>> pages[] = {
        {"Home", isA<HomeScreen>()},
        {"Register", gated<PosScreen>()},
        {"Orders", isA<OrdersView>()},
        {"Products", isA<CatalogScreen>()},
        {"Categories", isA<CategoriesScreen>()},
        {"Menus", genericList("menus")},
        {"Options", genericList("options")},
        {"Units", genericList("units")},
        {"Taxes", genericList("taxes")},
        {"Ingredients", genericList("ingredients")},
        {"Stock movements", genericList("stock-movements")},
        {"Suppliers", isA<suppliers::SuppliersScreen>()},
        {"Expenses", isA<expenses::ExpensesScreen>()},
        {"Customers", genericList("customers")},
        {"Loyalty programs", genericList("loyalty-programs")},
        {"Loyalty tiers", genericList("loyalty-tiers")},
        {"Loyalty rewards", genericList("loyalty-rewards")},
        {"Loyalty promotions", genericList("loyalty-promotions")},
        {"Gift cards", genericList("gift-cards")},
        {"Gift card batches", genericList("gift-card-batches")},
        {"Vouchers", genericList("vouchers")},
        {"Discounts", genericList("discounts")},
        {"Users", genericList("users")},
        {"Roles", genericList("roles")},
        {"Branches", genericList("branches")},
        {"Floors", genericList("floors")},
        {"Zones", genericList("zones")},
        {"Tables", genericList("tables")},
        {"Currency rates", genericList("currency-rates")},
        {"Printers (back office)", genericList("printers")},
        {"Print agents", genericList("print-agents")},
        {"Dashboard", isA<DashboardScreen>()},
        {"Printer setup", isA<PrinterSettingsScreen>()},
        {"Receipt design", isA<ReceiptDesignerScreen>()},
        {"Backup", isA<BackupScreen>()},
        {"Customer display", gated<CustomerDisplayScreen>()},
        {"Settings", isA<SettingsScreen>()},
        {"About", isA<AboutScreen>()},
        {"Conflicts", isA<ConflictsScreen>()},
    };
    QStringList expected;
    for (const auto& [label, is] : pages)
        expected << QString::fromLatin1(label);
    EXPECT_EQ(navLabels(), expected) << "the table test names every entry, in menu order";

    // Collected over the loop and checked once after it, so that a failure lists all the entries
    // concerned and not just the first.
    QStringList placeholders;
    for (const auto& [label, is] : pages) {
        const QString name = QString::fromLatin1(label);
        tapNav(name);
        ASSERT_EQ(shell->selected()->label, name);
        QWidget* page = shell->page();
        ASSERT_TRUE(page) << label;
        EXPECT_TRUE(is(page)) << label << " opened " << page->metaObject()->className();
        // A placeholder can also sit inside a wrapper such as the session gate, so the page's
        // children are searched as well as the page.
        if (qobject_cast<NotAvailableScreen*>(page) || page->findChild<NotAvailableScreen*>())
            placeholders << name;
        EXPECT_EQ(host->findChild<QLabel*>(QStringLiteral("shell_title"))->text(), QStringLiteral("· ") + name);
        // The selected entry again keeps the page and what it holds.
        tapNav(name);
        EXPECT_EQ(shell->page(), page) << label;
    }
    EXPECT_TRUE(placeholders.isEmpty()) << "no entry opens the page of what the build lacks: "
                                        << placeholders.join(u',').toStdString();
}

TEST_F(ShellPagesTest, ARoleSeesExactlyTheEntriesAndHomeTilesItsKeysAllow)
{
    struct Case {
        const char* what;
        std::optional<QStringList> keys;  // none: the owner, a super admin
        // Left empty for the owner, whose menu is checked by its length of 39 and not by its
        // labels.
        QStringList entries;
        QStringList tiles;
    };
    // The spelling of a key counts. admin.stock_movements.index opens Stock movements, but the
    // same key with a hyphen opens nothing. admin.dashboards.show opens Dashboard although it is
    // not an index key, while admin.dashboards with nothing after it does not.
    const Case cases[] = {
        {"owner", std::nullopt, {}, {"Register", "Orders", "Products", "Categories", "Customers", "Printer setup",
                                     "Settings", "About"}},
        {"cashier",
         QStringList{"admin.pos.index", "admin.orders.index", "admin.orders.create", "admin.customers.index",
                     "admin.cash_sessions.create"},
         {"Home", "Register", "Orders", "Customers", "Customer display", "About"},
         {"Register", "Orders", "Customers", "About"}},
        {"no keys", QStringList{}, {"Home", "About"}, {"About"}},
        {"settings", QStringList{"admin.settings.edit"}, {"Home", "Receipt design", "Backup", "Settings", "About"},
         {"Settings", "About"}},
        {"catalog", QStringList{"admin.products.index", "admin.products.edit", "admin.categories.index"},
         {"Home", "Products", "Categories", "About", "Conflicts"}, {"Products", "Categories", "About"}},
        {"printers", QStringList{"admin.printers.index"}, {"Home", "Printers (back office)", "Printer setup", "About"},
         {"Printer setup", "About"}},
        {"dashboard by prefix", QStringList{"admin.dashboards.show"}, {"Home", "Dashboard", "About"}, {"About"}},
        {"stock movements", QStringList{"admin.stock_movements.index", "admin.suppliers.index", "admin.expenses.index"},
         {"Home", "Stock movements", "Suppliers", "Expenses", "About"}, {"About"}},
        {"hyphen kept", QStringList{"admin.stock-movements.index", "admin.dashboards"}, {"Home", "About"}, {"About"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->setPage(new QWidget);  // the last case's shell goes with its container
        shell = nullptr;
        // Nothing of the previous role may reach the next one, so the container is made anew.
        // Sign-in and shell come after it, because both have to work on the new container.
        makeContainer(cloud.apiBaseUrl());
        signInWith(c.keys);
        openShell();
        // While the rights load, only what needs no key.
        EXPECT_EQ(atStart, (QStringList{"Home", "About"}));
        const int count = c.keys ? int(c.entries.size()) : 39;
        // A menu of two entries looks the same before and after the rights arrive, so its length
        // proves nothing and the rights themselves are awaited. In the other cases the length is
        // enough: the cashier's menu grows from 2 to 6.
        if (count != 2)
            ASSERT_TRUE(test::waitUntil([&] { return settled(count); }));
        else
            ASSERT_TRUE(test::waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
        if (c.keys)
            EXPECT_EQ(navLabels(), c.entries);
        EXPECT_EQ(homeTiles(), c.tiles);
    }
}

// The two keys give 7 entries: Home, Register, Receipt design, Backup, Customer display, Settings
// and About. Without the settings key 4 are left and the selected one is gone, so the shell has to
// choose a page by itself.
TEST_F(ShellPagesTest, ARoleThatLosesTheSelectedEntryIsTakenHome)
{
    signInWith(QStringList{"admin.settings.edit", "admin.pos.index"});
    openShell();
    ASSERT_TRUE(test::waitUntil([&] { return settled(7); }));
    tapNav(QStringLiteral("Settings"));
    ASSERT_TRUE(qobject_cast<SettingsScreen*>(shell->page()));

    grantCashier({QStringLiteral("admin.pos.index")});
    ASSERT_TRUE(test::waitUntil([&] { return settled(4); }));
    EXPECT_EQ(navLabels(), (QStringList{"Home", "Register", "Customer display", "About"}));
    EXPECT_EQ(shell->selected()->label, QStringLiteral("Home"));
    EXPECT_TRUE(qobject_cast<HomeScreen*>(shell->page()));
}

// The whole menu, in a window tall enough for all of it: full, then
// collapsed to the rail, in both languages.
TEST_F(ShellPagesTest, Screenshots)
{
    signInOwner();
    openShell();
    ASSERT_TRUE(test::waitUntil([&] { return settled(39); }));
    host->resize(1280, 2320);
    for (const char* language : {"en", "ar"}) {
        // A new language is a new client, so the rights load again.
        setLanguage(QString::fromLatin1(language));
        ASSERT_TRUE(test::waitUntil([&] { return settled(39); }));
        tapNav(QStringLiteral("Dashboard"));  // on Home a collapsed menu would hide
        // The menu keeps its state from one language to the next, and the previous round ends
        // collapsed. Toggling without this check could swap the full picture and the rail.
        if (shell->isCollapsed())
            shell->toggleCollapsed();
        // The width is animated, so the picture and the tile checks wait until it has reached its
        // target.
        ASSERT_TRUE(test::waitUntil([&] { return shell->navWidth() == shell->navTargetWidth(); }));
        for (NavTile* tile : shell->sideNav()->tiles())
            EXPECT_FALSE(tile->isCompact()) << tile->entry()->label.toStdString();
        // Kept as the measure for the rail, which has to be less than half as wide.
        const int full = shell->navWidth();
        shoot(QStringLiteral("back_office_menu_%1_wide").arg(QLatin1String(language)));

        shell->toggleCollapsed();
        ASSERT_TRUE(test::waitUntil([&] { return shell->navWidth() == shell->navTargetWidth(); }));
        EXPECT_LT(shell->navWidth(), full / 2);
        EXPECT_EQ(shell->sideNav()->tiles().size(), 39u);
        for (NavTile* tile : shell->sideNav()->tiles())
            EXPECT_TRUE(tile->isCompact()) << tile->entry()->label.toStdString();
        shoot(QStringLiteral("back_office_menu_%1_rail").arg(QLatin1String(language)));
    }
    // Arabic is the last language of the loop, so the window ends mirrored.
    EXPECT_EQ(host->layoutDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace tillora
