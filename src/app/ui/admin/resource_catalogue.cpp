/*
 * Describes the back office's resources as data: for each one its path, title and icon, how a
 * listed row is turned into text, and which fields its form edits. Small helpers build the readers
 * and the fields that recur, and `made` freezes each finished definition into a shared constant
 * object. Relation fields point at other resources by path, so "branches" in a field must match
 * the path of the branches entry. Most definitions come as one list, built anew on each call,
 * while categories and suppliers are single objects with an accessor each.
 */
#include "ui/admin/resource_catalogue.h"

#include "data/admin/row_text.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Row readers of one key, for the table below.
RowText str(const char* key)
{
    // Captures the pointer, not a copy of the text, and uses it later, whenever a row is read. The
    // key must therefore outlive the definition, which the string literals passed in this table
    // do.
    return [key](const Json& row) { return fstr(row, key); };
}
// For entries that `fnested` turns into text, such as a row's "branch", "ingredient" or "type". As
// with `str`, the key must be a literal or live as long as the reader.
RowText nested(const char* key)
{
    return [key](const Json& row) { return fnested(row, key); };
}
// For entries that hold a money value, such as an ingredient's "cost_per_unit". It only makes the
// text for the list; the form reads the amount of the same entry through a `read` function of its
// own.
RowText money(const char* key)
{
    return [key](const Json& row) { return fmoney(row, key); };
}

// Fields that many resources share, as the catalogue writes them.
FieldDef text(const char* key, const char* label)
{
    // Names no type, default or reader, so FieldDef's own initial values apply. A field that needs
    // any of these is written out in full in the table, as the customer's phone country is with
    // its default "US".
    return {.key = key, .label = label};
}
// Carries no default. Fields that need one spell it out, such as the promotion's "multiplier" with
// 2. Inside a repeater the type also decides the conversion: an extra price typed as "1.5" goes
// out as the number 1.5.
FieldDef number(const char* key, const char* label)
{
    return {.key = key, .label = label, .type = FieldType::number};
}
// A yes/no field without a default of its own. Use `activeField` or a written-out definition when
// a new record should have one, as the tax's "is_global" does with true.
FieldDef toggle(const char* key, const char* label)
{
    return {.key = key, .label = label, .type = FieldType::boolean};
}
// The name as a map of languages. Customers, users and suppliers use `text("name", "Name")`
// instead, because theirs is a single string; swapping the two would change the shape of the value
// that is edited under "name".
FieldDef nameField()
{
    return FieldDef::translatable("name", "Name");
}
// Differs from `toggle` in its default of true. Many forms share it, so a change to the key or the
// default here reaches all of them.
FieldDef activeField()
{
    return {.key = "is_active", .label = "Active", .type = FieldType::boolean, .defaultValue = true};
}
// The key and the reader look at different places: the value is edited under "branch_id" but read
// from the nested object, so a row with {"branch": {"id": 4}} gives 4. The third argument is the
// path of the resource whose records are offered.
FieldDef branchField()
{
    return FieldDef::relationTo("branch_id", "Branch", "branches", readInside("branch", "id"));
}
// Takes the id from the nested object or, failing that, from the flat entry, so both
// {"loyalty_program": {"id": 3}} and {"loyalty_program_id": 3} give 3. The tier, reward and
// promotion forms share it.
FieldDef programField()
{
    return FieldDef::relationTo("loyalty_program_id", "Program", "loyalty-programs",
                                readFirstOf(readInside("loyalty_program", "id"), readEntry("loyalty_program_id")));
}
// The key is a parameter because the resources differ: vouchers and discounts keep percent or
// fixed under "type", whereas a reward uses "type" for its kind and so needs "value_type".
FieldDef valueTypeField(const char* key)
{
    // Each pair is the label shown, then the value stored. The last argument is a stored value
    // too, not a label, and has to match one of the pairs.
    return FieldDef::select(key, "Value type", {{"Percent", "percent"}, {"Fixed amount", "fixed"}}, "percent");
}

// Moves the definition into a shared object that is constant from then on, so one definition can
// be held in several places without any holder changing it for the others. Copying the reference,
// as building the list below does, copies a pointer and not the fields.
ResourceDefRef made(ResourceDef definition)
{
    return std::make_shared<const ResourceDef>(std::move(definition));
}

}  // namespace

// Each call makes new objects, so references from two calls differ even for the same resource; the
// path is what stays equal. Categories and suppliers are not in the list and have to be asked for
// separately. Stock movements, gift cards and currency rates define no fields and also turn
// `canDelete` off; the other entries have fields and leave `canDelete` at its initial value.
std::vector<ResourceDefRef> menuResources()
{
    // Members must be named in the order their struct declares them, or the code does not compile;
    // those left out keep their initial values. A `read` function is given where a value does not
    // sit in the row under the field's own key: a role's "display_name" is read from "name", and a
    // printer's dotted "options.paper_size" from "paper_size" inside "options". The two money
    // fields, the ingredient's cost and the branch's cash threshold, read the "amount" inside
    // their entry. Both password fields are marked `createOnly` and `obscure`, the print agent's
    // API key only `obscure`.
    return {
        made({.path = "menus",
              .title = "Menus",
              .icon = glyphs::restaurantMenu,
              .rowTitle = _t,
              .subtitle = nested("branch"),
              .trailing = _active,
              .fields = {nameField(), branchField(), activeField()}}),
        made({.path = "options",
              .title = "Options",
              .icon = glyphs::tune,
              .rowTitle = _t,
              .fields = {nameField(), branchField(),
                         FieldDef::select("type", "Type",
                                          {{"Select", "select"},
                                           {"Multiple select", "multiple_select"},
                                           {"Checkbox", "checkbox"},
                                           {"Radio", "radio"},
                                           {"Text", "text"},
                                           {"Textarea", "textarea"},
                                           {"Date", "date"},
                                           {"Time", "time"}},
                                          "select"),
                         toggle("is_required", "Required"),
                         FieldDef::repeater({
                             FieldDef::translatable("label", "Label"),
                             number("price", "Extra price"),
                             FieldDef::select("price_type", "Price type", {{"Fixed", "fixed"}, {"Percent", "percent"}},
                                              "fixed"),
                         })}}),
        made({.path = "units",
              .title = "Units",
              .icon = glyphs::straighten,
              .rowTitle = _t,
              .subtitle = str("symbol"),
              .trailing = trailingText(nested("type")),
              .fields = {nameField(), FieldDef::translatable("symbol", "Symbol"),
                         FieldDef::select("type", "Type",
                                          {{"Custom", "custom"}, {"Mass", "mass"}, {"Volume", "volume"}, {"Count", "count"}},
                                          "custom")}}),
        made({.path = "taxes",
              .title = "Taxes",
              .icon = glyphs::percent,
              .rowTitle = _t,
              .subtitle = [](const Json& row) { return fstr(row, "rate") + QStringLiteral("% · ") + fstr(row, "code"); },
              .trailing = _active,
              .fields = {nameField(), text("code", "Code"),
                         FieldDef::select("type", "Type", {{"Exclusive", "exclusive"}, {"Inclusive", "inclusive"}},
                                          "exclusive"),
                         number("rate", "Rate (%)"), toggle("compound", "Compound"),
                         {.key = "is_global", .label = "Global (all branches)", .type = FieldType::boolean, .defaultValue = true},
                         activeField()}}),
        made({.path = "ingredients",
              .title = "Ingredients",
              .icon = glyphs::kitchen,
              .rowTitle = _t,
              .subtitle =
                  [](const Json& row) {
                      // A stock of "12" and the unit "kg" give "Stock: 12 kg". The separating
                      // space is added whatever the unit is. The unit's name comes from
                      // "unit_name" in the row itself, while the form below edits the unit through
                      // "unit_id".
                      return QStringLiteral("Stock: ") + fstr(row, "current_stock") + u' ' + fstr(row, "unit_name");
                  },
              .trailing = trailingText(money("cost_per_unit")),
              .fields = {nameField(), branchField(),
                         FieldDef::relationTo("unit_id", "Unit", "units", readEntry("unit_id")),
                         // The cloud lists the cost as a money value; the form edits its amount.
                         {.key = "cost_per_unit",
                          .label = "Cost per unit",
                          .type = FieldType::number,
                          .read = readInside("cost_per_unit", "amount")},
                         number("alert_quantity", "Alert quantity"),
                         toggle("is_returnable", "Returnable")}}),
        made({.path = "stock-movements",
              .title = "Stock movements",
              .icon = glyphs::swapVert,
              .rowTitle = nested("ingredient"),
              .subtitle = nested("type"),
              .trailing = trailingText(str("quantity")),
              .canDelete = false}),
        made({.path = "customers",
              .title = "Customers",
              .icon = glyphs::people,
              .rowTitle = _t,
              .subtitle = [](const Json& row) { return joinPresent({fstr(row, "phone"), fstr(row, "email")}); },
              .fields = {text("name", "Name"),
                         FieldDef::select("customer_type", "Type",
                                          {{"Regular", "regular"}, {"VIP", "vip"}, {"Corporate", "corporate"}}, "regular"),
                         {.key = "phone_country_iso_code", .label = "Phone country (ISO)", .defaultValue = "US"},
                         text("phone", "Phone"), activeField()}}),
        made({.path = "loyalty-programs",
              .title = "Loyalty programs",
              .icon = glyphs::loyalty,
              .rowTitle = _t,
              .fields = {nameField(), number("earning_rate", "Earning rate"), number("redemption_rate", "Redemption rate"),
                         number("min_redeem_points", "Min redeem points"), activeField()}}),
        made({.path = "loyalty-tiers",
              .title = "Loyalty tiers",
              .icon = glyphs::militaryTech,
              .rowTitle = _t,
              .fields = {nameField(), programField(), number("min_spend", "Min spend"), number("multiplier", "Multiplier"),
                         activeField()}}),
        made({.path = "loyalty-rewards",
              .title = "Loyalty rewards",
              .icon = glyphs::redeem,
              .rowTitle = _t,
              .fields = {nameField(), FieldDef::translatable("description", "Description"), programField(),
                         FieldDef::select("type", "Type",
                                          {{"Discount", "discount"},
                                           {"Voucher code", "voucher_code"},
                                           {"Free item", "free_item"},
                                           {"Tier upgrade", "tier_upgrade"}},
                                          "discount"),
                         valueTypeField("value_type"), number("value", "Value"), number("points_cost", "Points cost"),
                         activeField()}}),
        made({.path = "loyalty-promotions",
              .title = "Loyalty promotions",
              .icon = glyphs::campaign,
              .rowTitle = _t,
              .fields = {nameField(), programField(),
                         FieldDef::select("type", "Type",
                                          {{"Multiplier", "multiplier"},
                                           {"Bonus points", "bonus_points"},
                                           {"Category boost", "category_boost"},
                                           {"New member", "new_member"}},
                                          "multiplier"),
                         {.key = "multiplier", .label = "Multiplier", .type = FieldType::number, .defaultValue = 2},
                         activeField()}}),
        made({.path = "gift-cards",
              .title = "Gift cards",
              .icon = glyphs::cardGiftcard,
              .rowTitle = _t,
              .canDelete = false}),
        made({.path = "gift-card-batches",
              .title = "Gift card batches",
              .icon = glyphs::style,
              .rowTitle = _t,
              .fields = {nameField(), number("quantity", "Quantity"), number("value", "Value")}}),
        made({.path = "vouchers",
              .title = "Vouchers",
              .icon = glyphs::confirmationNumber,
              .rowTitle = _t,
              .subtitle = str("value_text"),
              .trailing = _active,
              .fields = {nameField(), text("code", "Code"), valueTypeField("type"), number("value", "Value"),
                         activeField()}}),
        made({.path = "discounts",
              .title = "Discounts",
              .icon = glyphs::localOffer,
              .rowTitle = _t,
              .subtitle = str("value_text"),
              .trailing = _active,
              .fields = {nameField(), valueTypeField("type"), number("value", "Value"), activeField()}}),
        made({.path = "users",
              .title = "Users",
              .icon = glyphs::manageAccounts,
              .rowTitle = _t,
              .subtitle = [](const Json& row) { return joinPresent({fstr(row, "username"), fnested(row, "role")}); },
              .trailing = _active,
              .fields = {text("name", "Name"), text("username", "Username"), text("email", "Email"),
                         {.key = "password", .label = "Password", .createOnly = true, .obscure = true},
                         {.key = "password_confirmation", .label = "Confirm password", .createOnly = true, .obscure = true},
                         FieldDef::select("gender", "Gender", {{"Male", "male"}, {"Female", "female"}}, "male"),
                         branchField(),
                         // The key is "role" itself: the chosen role's id is sent under "role".
                         FieldDef::relationTo("role", "Role", "roles", readInside("role", "id")), activeField()}}),
        made({.path = "roles",
              .title = "Roles",
              .icon = glyphs::adminPanelSettings,
              .rowTitle = _t,
              .fields = {{.key = "display_name",
                          .label = "Display name",
                          .type = FieldType::translatable,
                          .read = readEntry("name")}}}),
        made({.path = "branches",
              .title = "Branches",
              .icon = glyphs::store,
              .rowTitle = _t,
              .subtitle = [](const Json& row) { return joinPresent({fstr(row, "city"), fstr(row, "phone")}); },
              .trailing = _active,
              .fields = {nameField(), text("legal_name", "Legal name"), text("vat_tin", "VAT / TIN"),
                         text("registration_number", "Registration number"), text("address_line1", "Address line 1"),
                         text("phone", "Phone"), text("email", "Email"),
                         text("country_code", "Country code (ISO-2, e.g. JO)"),
                         text("timezone", "Timezone (e.g. Asia/Amman)"), text("currency", "Currency (ISO, e.g. JOD)"),
                         {.key = "cash_difference_threshold",
                          .label = "Cash difference threshold",
                          .type = FieldType::number,
                          .defaultValue = 0,
                          .read = readInside("cash_difference_threshold", "amount")},
                         FieldDef::multiselect("order_types", "Order types",
                                               {{"Dine in", "dine_in"},
                                                {"Takeaway", "takeaway"},
                                                {"Pick up", "pick_up"},
                                                {"Drive thru", "drive_thru"},
                                                {"Pre-order", "pre_order"},
                                                {"Catering", "catering"}}),
                         FieldDef::multiselect("payment_methods", "Payment methods",
                                               {{"Cash", "cash"},
                                                {"Card", "card"},
                                                {"Bank transfer", "bank_transfer"},
                                                {"Mobile wallet", "mobile_wallet"},
                                                {"Gift card", "gift_card"}}),
                         activeField()}}),
        made({.path = "floors",
              .title = "Floors",
              .icon = glyphs::layers,
              .rowTitle = _t,
              .fields = {nameField(), branchField(), activeField()}}),
        made({.path = "zones",
              .title = "Zones",
              .icon = glyphs::gridView,
              .rowTitle = _t,
              .fields = {nameField(), branchField(),
                         FieldDef::relationTo("floor_id", "Floor", "floors", readInside("floor", "id")), activeField()}}),
        made({.path = "tables",
              .title = "Tables",
              .icon = glyphs::tableRestaurant,
              .rowTitle = _t,
              .fields = {nameField(), branchField(),
                         FieldDef::relationTo("floor_id", "Floor", "floors", readInside("floor", "id")),
                         FieldDef::relationTo("zone_id", "Zone", "zones", readInside("zone", "id")),
                         number("capacity", "Capacity"),
                         FieldDef::select("shape", "Shape",
                                          {{"Square", "square"}, {"Circle", "circle"}, {"Rectangle", "rectangle"}}, "square"),
                         activeField()}}),
        made({.path = "currency-rates",
              .title = "Currency rates",
              .icon = glyphs::currencyExchange,
              .rowTitle = str("currency_name"),
              .subtitle = str("currency"),
              .trailing = trailingText(str("rate")),
              .canDelete = false}),
        // The cloud's printer records; the till's own printer list is elsewhere.
        made({.path = "printers",
              .title = "Printers (back office)",
              .icon = glyphs::localPrintshop,
              .rowTitle = _t,
              .fields = {nameField(), branchField(),
                         {.key = "options.printvane_id",
                          .label = "Printvane ID",
                          .read = readInside("options", "printvane_id")},
                         {.key = "options.paper_size",
                          .label = "Paper size",
                          .type = FieldType::select,
                          .options = {{"80mm", "80mm"}, {"58mm", "58mm"}},
                          .defaultValue = "80mm",
                          .read = readInside("options", "paper_size")},
                         activeField()}}),
        made({.path = "print-agents",
              .title = "Print agents",
              .icon = glyphs::settingsInputComponent,
              .rowTitle = _t,
              .fields = {nameField(), branchField(), {.key = "api_key", .label = "API key", .obscure = true},
                         text("host", "Host"), number("port", "Port"), activeField()}}),
    };
}

// Unlike the list above, this returns the same object on every call, so callers may compare or
// keep the reference. Its menu field has two sources in the way of `programField`: the nested
// menu's id, else the plain "menu_id".
const ResourceDefRef& categoriesResource()
{
    // Built on the first call and kept until the program ends. The language makes this
    // initialisation happen once, even if several threads arrive together.
    static const ResourceDefRef categories = made(
        {.path = "categories",
         .title = "Categories",
         .icon = glyphs::category,
         .rowTitle = nameTitle,
         .fields = {nameField(),
                    FieldDef::relationTo("menu_id", "Menu", "menus",
                                         readFirstOf(readInside("menu", "id"), readEntry("menu_id"))),
                    text("slug", "Slug"), activeField()}});
    return categories;
}

// One shared object too, made on first use. A supplier's name is plain text and not a language
// map, and the branch is the only other thing its form edits.
const ResourceDefRef& suppliersResource()
{
    static const ResourceDefRef suppliers = made({.path = "suppliers",
                                                  .title = "Suppliers",
                                                  .icon = glyphs::localShipping,
                                                  .rowTitle = nameTitle,
                                                  .fields = {text("name", "Name"), branchField()}});
    // Returning a reference is sound because the static outlives the call; a caller that copies it
    // only adds another owner of the same definition.
    return suppliers;
}

}  // namespace tillora
