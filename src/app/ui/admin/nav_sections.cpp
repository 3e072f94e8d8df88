#include "ui/admin/nav_sections.h"

#include "data/permission_state.h"
#include "ui/screens/about_screen.h"
#include "ui/screens/conflicts_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/not_available_screen.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

NavItemRef entry(QString label, char16_t icon, std::function<QWidget*(state::Container&)> builder,
                 std::optional<QString> permission, bool isHome = false)
{
    return std::make_shared<const NavItem>(NavItem{std::move(label), icon, std::move(builder), isHome, std::move(permission)});
}

// An entry whose page is not part of this build yet: it opens the shared
// placeholder page under its own label.
NavItemRef pending(const QString& label, char16_t icon, const QString& permission)
{
    return entry(
        label, icon, [label](state::Container&) -> QWidget* { return new NotAvailableScreen(label); }, permission);
}

// The entry of a cloud resource listed by the generic list: its key is
// "admin." + the resource path with "-" as "_" + ".index".
NavItemRef resource(const QString& title, const QString& path, char16_t icon)
{
    return pending(title, icon, permissionKey(path, QStringLiteral("index")));
}

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

}  // namespace

NavSections navSections()
{
    auto home = entry(
        QStringLiteral("Home"), glyphs::home, [](state::Container&) -> QWidget* { return new HomeScreen(); },
        std::nullopt, true);
    auto about = entry(
        QStringLiteral("About"), glyphs::infoOutline,
        [](state::Container& container) -> QWidget* { return new AboutScreen(container); }, std::nullopt);

    return std::make_shared<const std::vector<NavSection>>(std::vector<NavSection>{
        {QStringLiteral("Home"), {home}},
        {QStringLiteral("Sell"),
         {
             pending(QStringLiteral("Register"), glyphs::pointOfSale, key("admin.pos.index")),
             pending(QStringLiteral("Orders"), glyphs::receiptLong, key("admin.orders.index")),
         }},
        {QStringLiteral("Catalog"),
         {
             pending(QStringLiteral("Products"), glyphs::inventory2, key("admin.products.index")),
             pending(QStringLiteral("Categories"), glyphs::category, key("admin.categories.index")),
             resource(QStringLiteral("Menus"), QStringLiteral("menus"), glyphs::restaurantMenu),
             resource(QStringLiteral("Options"), QStringLiteral("options"), glyphs::tune),
             resource(QStringLiteral("Units"), QStringLiteral("units"), glyphs::straighten),
             resource(QStringLiteral("Taxes"), QStringLiteral("taxes"), glyphs::percent),
         }},
        {QStringLiteral("Inventory"),
         {
             resource(QStringLiteral("Ingredients"), QStringLiteral("ingredients"), glyphs::kitchen),
             resource(QStringLiteral("Stock movements"), QStringLiteral("stock-movements"), glyphs::swapVert),
             pending(QStringLiteral("Suppliers"), glyphs::localShipping, key("admin.suppliers.index")),
         }},
        {QStringLiteral("Finance"),
         {
             pending(QStringLiteral("Expenses"), glyphs::payments, key("admin.expenses.index")),
         }},
        {QStringLiteral("Customers & loyalty"),
         {
             resource(QStringLiteral("Customers"), QStringLiteral("customers"), glyphs::people),
             resource(QStringLiteral("Loyalty programs"), QStringLiteral("loyalty-programs"), glyphs::loyalty),
             resource(QStringLiteral("Loyalty tiers"), QStringLiteral("loyalty-tiers"), glyphs::militaryTech),
             resource(QStringLiteral("Loyalty rewards"), QStringLiteral("loyalty-rewards"), glyphs::redeem),
             resource(QStringLiteral("Loyalty promotions"), QStringLiteral("loyalty-promotions"), glyphs::campaign),
             resource(QStringLiteral("Gift cards"), QStringLiteral("gift-cards"), glyphs::cardGiftcard),
             resource(QStringLiteral("Gift card batches"), QStringLiteral("gift-card-batches"), glyphs::style),
             resource(QStringLiteral("Vouchers"), QStringLiteral("vouchers"), glyphs::confirmationNumber),
             resource(QStringLiteral("Discounts"), QStringLiteral("discounts"), glyphs::localOffer),
         }},
        {QStringLiteral("Admin"),
         {
             resource(QStringLiteral("Users"), QStringLiteral("users"), glyphs::manageAccounts),
             resource(QStringLiteral("Roles"), QStringLiteral("roles"), glyphs::adminPanelSettings),
             resource(QStringLiteral("Branches"), QStringLiteral("branches"), glyphs::store),
             resource(QStringLiteral("Floors"), QStringLiteral("floors"), glyphs::layers),
             resource(QStringLiteral("Zones"), QStringLiteral("zones"), glyphs::gridView),
             resource(QStringLiteral("Tables"), QStringLiteral("tables"), glyphs::tableRestaurant),
             resource(QStringLiteral("Currency rates"), QStringLiteral("currency-rates"), glyphs::currencyExchange),
             resource(QStringLiteral("Printers (back office)"), QStringLiteral("printers"), glyphs::localPrintshop),
             resource(QStringLiteral("Print agents"), QStringLiteral("print-agents"), glyphs::settingsInputComponent),
         }},
        {QStringLiteral("Insights"),
         {
             pending(QStringLiteral("Dashboard"), glyphs::dashboard, key("admin.dashboards.")),
         }},
        {QStringLiteral("This device"),
         {
             pending(QStringLiteral("Printer setup"), glyphs::print, key("admin.printers.index")),
             pending(QStringLiteral("Receipt design"), glyphs::receipt, key("admin.settings.edit")),
             pending(QStringLiteral("Backup"), glyphs::backup, key("admin.settings.edit")),
             pending(QStringLiteral("Customer display"), glyphs::tv, key("admin.pos.index")),
         }},
        {QStringLiteral("Settings"),
         {
             pending(QStringLiteral("Settings"), glyphs::settings, key("admin.settings.edit")),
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
