/*
 * Builds the back-office menu as one immutable table of sections, whose entries carry a label, an
 * icon, an optional permission and a function that makes the page. Pages with a screen of their
 * own are written out through entry(); the generic ones go through _res, which derives the entry
 * from a resource definition looked up by path. No page is constructed while the table is built: a
 * builder runs only when it is called with a container. The result is what filterNavSections,
 * navItemFor and navSectionsContain work on.
 */
#include "ui/admin/nav_sections.h"

#include <map>

#include "data/permission_state.h"
#include "ui/admin/catalog/catalog_screen.h"
#include "ui/admin/categories/categories_screen.h"
#include "ui/admin/dashboard_screen.h"
#include "ui/admin/expenses/expenses_screen.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_list_screen.h"
#include "ui/admin/suppliers/suppliers_screen.h"
#include "ui/screens/about_screen.h"
#include "ui/screens/backup_screen.h"
#include "ui/screens/conflicts_screen.h"
#include "ui/screens/customer_display_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/pos_orders_screen/pos_orders_screen.h"
#include "ui/screens/pos_screen.h"
#include "ui/screens/printer_settings_screen.h"
#include "ui/screens/receipt_designer_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The arguments are taken by value and moved into one shared, const item. Every holder of the
// returned pointer sees the same object, which is what makes comparing entries by pointer work. A
// permission of nullopt lets the entry through any filter.
NavItemRef entry(QString label, char16_t icon, std::function<QWidget*(state::Container&)> builder,
                 std::optional<QString> permission, bool isHome = false)
{
    return std::make_shared<const NavItem>(NavItem{std::move(label), icon, std::move(builder), isHome, std::move(permission)});
}

// The entry of a generic resource: its title, its icon and the key
// "admin." + its path with "-" as "_" + ".index"; its page is the generic list.
NavItemRef _res(const ResourceDefRef& resource)
{
    // The lambda copies the shared pointer, because the map in navSections is gone by the time a
    // page is built; the copy keeps the definition alive as long as the entry. The label is the
    // resource's title, so a title equal to an earlier label would keep this entry from being
    // found by navItemFor.
    return entry(
        resource->title, resource->icon,
        [resource](state::Container& container) -> QWidget* { return new ResourceListScreen(container, resource); },
        permissionKey(resource->path, QStringLiteral("index")));
}

// Reads the text as Latin-1, one character per byte, which fits the ASCII keys used here; other
// characters would come out wrong.
QString key(const char* text)
{
    return QString::fromLatin1(text);
}

}  // namespace

// Each call makes new entries, so navSectionsContain does not find an entry from one call in the
// table of another. Keep one result and share it.
NavSections navSections()
{
    // The table builds its twenty-four resources with it; entries find
    // theirs by path.
    std::map<QString, ResourceDefRef> resources;
    // emplace gets references, and the map's pair copies the path as its key before it moves the
    // pointer in, so the path can still be read at that point. If two resources had the same path,
    // the first would stay.
    for (ResourceDefRef& resource : menuResources())
        resources.emplace(resource->path, std::move(resource));

    // The one entry with isHome set. Like About it asks for no key, so an empty permission set
    // still leaves these two, in the sections Home and Settings, and drops the other nine
    // sections.
    auto home = entry(
        QStringLiteral("Home"), glyphs::home, [](state::Container&) -> QWidget* { return new HomeScreen(); },
        std::nullopt, true);
    auto about = entry(
        QStringLiteral("About"), glyphs::infoOutline,
        [](state::Container& container) -> QWidget* { return new AboutScreen(container); }, std::nullopt);

    // at() throws std::out_of_range for a path that menuResources did not give, so each path here
    // must match a resource exactly. The initializer lists copy sections and pointers, not the
    // entries behind them. Of the keys written out here only "admin.dashboards." is a prefix key.
    // A user holding just "admin.products.index" is left with Home, Products and About, but not
    // Conflicts, which asks for "admin.products.edit".
    return std::make_shared<const std::vector<NavSection>>(std::vector<NavSection>{
        {QStringLiteral("Home"), {home}},
        {QStringLiteral("Sell"),
         {
             entry(
                 QStringLiteral("Register"), glyphs::pointOfSale,
                 [](state::Container& container) -> QWidget* { return new PosScreen(container); },
                 key("admin.pos.index")),
             entry(QStringLiteral("Orders"), glyphs::receiptLong, makeOrdersPage, key("admin.orders.index")),
         }},
        {QStringLiteral("Catalog"),
         {
             entry(
                 QStringLiteral("Products"), glyphs::inventory2,
                 [](state::Container& container) -> QWidget* { return new CatalogScreen(container); },
                 key("admin.products.index")),
             entry(
                 QStringLiteral("Categories"), glyphs::category,
                 [](state::Container& container) -> QWidget* { return new CategoriesScreen(container); },
                 key("admin.categories.index")),
             _res(resources.at(QStringLiteral("menus"))),
             _res(resources.at(QStringLiteral("options"))),
             _res(resources.at(QStringLiteral("units"))),
             _res(resources.at(QStringLiteral("taxes"))),
         }},
        {QStringLiteral("Inventory"),
         {
             _res(resources.at(QStringLiteral("ingredients"))),
             _res(resources.at(QStringLiteral("stock-movements"))),
             entry(
                 QStringLiteral("Suppliers"), glyphs::localShipping,
                 [](state::Container& container) -> QWidget* { return new suppliers::SuppliersScreen(container); },
                 key("admin.suppliers.index")),
         }},
        {QStringLiteral("Finance"),
         {
             entry(
                 QStringLiteral("Expenses"), glyphs::payments,
                 [](state::Container& container) -> QWidget* { return new expenses::ExpensesScreen(container); },
                 key("admin.expenses.index")),
         }},
        {QStringLiteral("Customers & loyalty"),
         {
             _res(resources.at(QStringLiteral("customers"))),
             _res(resources.at(QStringLiteral("loyalty-programs"))),
             _res(resources.at(QStringLiteral("loyalty-tiers"))),
             _res(resources.at(QStringLiteral("loyalty-rewards"))),
             _res(resources.at(QStringLiteral("loyalty-promotions"))),
             _res(resources.at(QStringLiteral("gift-cards"))),
             _res(resources.at(QStringLiteral("gift-card-batches"))),
             _res(resources.at(QStringLiteral("vouchers"))),
             _res(resources.at(QStringLiteral("discounts"))),
         }},
        {QStringLiteral("Admin"),
         {
             _res(resources.at(QStringLiteral("users"))),
             _res(resources.at(QStringLiteral("roles"))),
             _res(resources.at(QStringLiteral("branches"))),
             _res(resources.at(QStringLiteral("floors"))),
             _res(resources.at(QStringLiteral("zones"))),
             _res(resources.at(QStringLiteral("tables"))),
             _res(resources.at(QStringLiteral("currency-rates"))),
             _res(resources.at(QStringLiteral("printers"))),
             _res(resources.at(QStringLiteral("print-agents"))),
         }},
        {QStringLiteral("Insights"),
         {
             entry(
                 QStringLiteral("Dashboard"), glyphs::dashboard,
                 [](state::Container& container) -> QWidget* { return new DashboardScreen(container); },
                 key("admin.dashboards.")),
         }},
        {QStringLiteral("This device"),
         {
             entry(
                 QStringLiteral("Printer setup"), glyphs::print,
                 [](state::Container& container) -> QWidget* { return new PrinterSettingsScreen(container); },
                 key("admin.printers.index")),
             entry(
                 QStringLiteral("Receipt design"), glyphs::receipt,
                 [](state::Container& container) -> QWidget* { return new ReceiptDesignerScreen(container); },
                 key("admin.settings.edit")),
             entry(
                 QStringLiteral("Backup"), glyphs::backup,
                 [](state::Container& container) -> QWidget* { return new BackupScreen(container); },
                 key("admin.settings.edit")),
             entry(
                 QStringLiteral("Customer display"), glyphs::tv,
                 [](state::Container& container) -> QWidget* {
                     // This entry shares the key "admin.pos.index" with Register, so a filter
                     // keeps or drops both together.
                     return new CustomerDisplayScreen(container, std::nullopt, true);
                 },
                 key("admin.pos.index")),
         }},
        {QStringLiteral("Settings"),
         {
             entry(
                 QStringLiteral("Settings"), glyphs::settings,
                 [](state::Container& container) -> QWidget* { return new SettingsScreen(container); },
                 key("admin.settings.edit")),
             about,
         }},
        {QStringLiteral("Sync"),
         {
             entry(
                 QStringLiteral("Conflicts"), glyphs::syncProblem,
                 [](state::Container& container) -> QWidget* { return new ConflictsScreen(container); },
                 key("admin.products.edit")),
         }},
    });
}

}  // namespace tillora
