// The demo restaurant's back-office records. Rows refer to each other by
// "<name>_id" (the endpoints show the related record as an object); names
// the cloud keeps in both languages are {"en", "ar"} objects.
#include "cloud/resource_endpoints.h"

#include <algorithm>

#include "cloud/printer_store.h"
#include "cloud/sync_endpoints.h"

namespace tillora::cloud {

namespace {

Json both(const std::string& english, const std::string& arabic)
{
    return Json{{"en", english}, {"ar", arabic}};
}

// The text in "formatted" comes from the caller and is not worked out from the amount, so the two
// have to be kept in step by hand: money(0.8, "JOD 0.800"). Three decimals match the precision
// given here.
Json money(double amount, const char* formatted)
{
    return Json{{"amount", amount}, {"currency", "JOD"}, {"precision", 3}, {"formatted", formatted}};
}

// Clears the collection at this path and gives back a reference to the stored array, so a caller
// can either assign a literal to it or push rows one at a time. Keep the result by reference: rows
// pushed onto a copy would never reach the data.
Json& generic(Json& data, const char* path)
{
    auto& all = data["resources"];
    // Indexing a missing member leaves null, which becomes an object here. An object already there
    // is kept, so the collections seeded earlier survive.
    if (!all.is_object())
        all = Json::object();
    return all[path] = Json::array();
}

// Counters start past the seeded ids, so new records (and the sync pushes
// of customers) never reuse one.
void countPast(Json& data, const std::string& counter, const Json& records)
{
    // With no usable id the highest stays 0, and a fresh counter then starts at 1.
    qint64 highest = 0;
    for (const auto& record : records) {
        // The record is const, so "id" may be read only once contains() has said it is there.
        // Records without an integer id are passed over.
        if (record.contains("id") && record["id"].is_number_integer())
            highest = std::max(highest, record["id"].get<qint64>());
    }
    auto& counters = data["_next_ids"];
    if (!counters.is_object())
        counters = Json::object();
    // A counter is raised but never lowered: customers 1 to 3 make it 4, while one that already
    // stood at 10 stays at 10.
    counters[counter] = std::max(counters.value(counter, qint64(1)), highest + 1);
}

// Works on branches and users that are already in the data: it fills them out rather than creating
// them, then adds one user, the role records and the customers. These live outside
// data["resources"], so their counters are set here and not by the loop in seedResources.
void seedBranchesAndPeople(Json& data)
{
    // Matched to the branches by position, not by id, so the order of the rows matters. The second
    // set has no address line, phone or email.
    const Json details[] = {
        {{"legal_name", "Demo Bistro Downtown LLC"},
         {"vat_tin", "JO-100200"},
         {"registration_number", "REG-1"},
         {"address_line1", "12 Rainbow Street"},
         {"city", "Amman"},
         {"phone", "+962 6 555 0101"},
         {"email", "downtown@demo.test"},
         {"country_code", "JO"},
         {"timezone", "Asia/Amman"},
         {"currency", "JOD"},
         {"cash_difference_threshold", money(5, "JOD 5.000")},
         {"order_types", Json::array({"dine_in", "takeaway", "pick_up"})},
         {"payment_methods", Json::array({"cash", "card"})},
         {"is_active", true}},
        // Seller details left blank in the back office read as missing.
        {{"legal_name", "Demo Bistro Harbour LLC"},
         {"vat_tin", ""},
         {"registration_number", "  "},
         {"city", "Aqaba"},
         {"country_code", "JO"},
         {"timezone", "Asia/Amman"},
         {"currency", "JOD"},
         {"cash_difference_threshold", money(0, "JOD 0.000")},
         {"order_types", Json::array({"takeaway"})},
         {"payment_methods", Json::array({"cash"})},
         {"is_active", false}},
    };
    auto& branches = data["branches"];
    // Stops at the shorter of the two lists, so a missing or shorter branch list is harmless and
    // further branches stay as they are. update() merges, overwriting members of the same name and
    // keeping the others.
    for (size_t i = 0; i < branches.size() && i < std::size(details); ++i)
        branches[i].update(details[i]);

    // Every user already present becomes active and goes to branch 1. A user with no role counts
    // as not being a super admin.
    for (auto& user : data["users"]) {
        user["gender"] = user.value("role", std::string()) == "super_admin" ? "female" : "male";
        user["branch_id"] = 1;
        user["is_active"] = true;
    }
    // Added after the loop, which would otherwise move this user to branch 1 and make the account
    // active.
    data["users"].push_back({{"id", 3},
                             {"name", "Sami Waiter"},
                             {"username", "waiter"},
                             {"email", "waiter@demo.test"},
                             {"password", "waiter-pass"},
                             {"token", "demo-waiter-token"},
                             {"role", "cashier"},
                             {"gender", "male"},
                             {"branch_id", 2},
                             {"is_active", false}});

    // Keyed by the role name that a user's "role" holds, with the numeric id inside the record.
    auto& roles = data["role_records"];
    roles = Json::object();
    roles["cashier"] = {{"id", 1}, {"display_name", both("Cashier", "كاشير")}};
    roles["super_admin"] = {{"id", 2}, {"display_name", both("Super admin", "مدير عام")}};
    // Ids 1 and 2 are taken above. This is a plain assignment, so unlike countPast it would also
    // lower a counter that stood higher.
    data["_next_ids"]["roles"] = 3;

    auto& customers = sync_state::customers(data);
    // Replaces whatever customers were there. The second has no email and the third no phone, so a
    // reader meets absent members as well as filled ones.
    customers = Json::array({
        {{"id", 1},
         {"uuid", "5b1d7c9e-0f6a-4e59-9d0e-1c1a2b3c4d01"},
         {"name", "Layla Haddad"},
         {"customer_type", "vip"},
         {"phone_country_iso_code", "JO"},
         {"phone", "+962 79 000 0001"},
         {"email", "layla@example.test"},
         {"is_active", true}},
        {{"id", 2},
         {"uuid", "5b1d7c9e-0f6a-4e59-9d0e-1c1a2b3c4d02"},
         {"name", "Omar Khalil"},
         {"customer_type", "regular"},
         {"phone_country_iso_code", "JO"},
         {"phone", "+962 79 000 0002"},
         {"is_active", true}},
        {{"id", 3},
         {"uuid", "5b1d7c9e-0f6a-4e59-9d0e-1c1a2b3c4d03"},
         {"name", "Harbour Events"},
         {"customer_type", "corporate"},
         {"phone_country_iso_code", "JO"},
         {"email", "events@example.test"},
         {"is_active", false}},
    });

    // Has to come after the rows are in place, since the counters are read off the ids they hold.
    countPast(data, "branches", data["branches"]);
    countPast(data, "users", data["users"]);
    countPast(data, "customers", customers);
}

// The rows point at each other by plain numbers that nothing checks: categories at menus,
// ingredients at units, stock movements at ingredients. Renumbering one collection means changing
// the rows that refer to it.
void seedCatalogue(Json& data)
{
    generic(data, "menus") = Json::array({
        {{"id", 1}, {"name", both("Main menu", "القائمة الرئيسية")}, {"branch_id", 1}, {"is_active", true}},
        {{"id", 2}, {"name", both("Harbour brunch", "فطور الميناء")}, {"branch_id", 2}, {"is_active", false}},
    });
    // Value ids run on across the options (1 and 2 under the first, 3 under the second) instead of
    // starting again. The list with a single value spells out Json::array, because one element in
    // bare braces can be taken for the element itself.
    generic(data, "options") = Json::array({
        {{"id", 1},
         {"name", both("Size", "الحجم")},
         {"branch_id", 1},
         {"type", "select"},
         {"is_required", true},
         {"values", {{{"id", 1}, {"label", both("Small", "صغير")}, {"price", 0}, {"price_type", "fixed"}},
                     {{"id", 2}, {"label", both("Large", "كبير")}, {"price", 1.5}, {"price_type", "fixed"}}}}},
        {{"id", 2},
         {"name", both("Extras", "إضافات")},
         {"branch_id", 1},
         {"type", "checkbox"},
         {"is_required", false},
         {"values", Json::array({{{"id", 3}, {"label", both("Extra shot", "جرعة إضافية")}, {"price", 10}, {"price_type", "percent"}}})}},
    });
    // The type is an object whose id is a text, unlike the numeric ids of the records themselves.
    generic(data, "units") = Json::array({
        {{"id", 1}, {"name", both("Kilogram", "كيلوغرام")}, {"symbol", both("kg", "كغ")}, {"type", {{"id", "mass"}, {"name", "Mass"}}}},
        {{"id", 2}, {"name", both("Litre", "لتر")}, {"symbol", both("l", "ل")}, {"type", {{"id", "volume"}, {"name", "Volume"}}}},
        {{"id", 3}, {"name", both("Piece", "قطعة")}, {"symbol", both("pc", "قطعة")}, {"type", {{"id", "count"}, {"name", "Count"}}}},
    });
    // The two rows differ in every flag, and one rate is whole (16) while the other has a fraction
    // (7.5), so both number kinds are read.
    generic(data, "taxes") = Json::array({
        {{"id", 1},
         {"name", both("Sales tax", "ضريبة المبيعات")},
         {"code", "VAT"},
         {"type", "exclusive"},
         {"rate", 16},
         {"compound", false},
         {"is_global", true},
         {"is_active", true}},
        {{"id", 2},
         {"name", both("Service", "خدمة")},
         {"code", ""},
         {"type", "inclusive"},
         {"rate", 7.5},
         {"compound", true},
         {"is_global", false},
         {"is_active", false}},
    });
    // "unit_name" repeats the English symbol of the unit that "unit_id" names and must change with
    // it. The second cost is written out instead of using money(), so it has no currency or
    // precision and its formatted text is null.
    generic(data, "ingredients") = Json::array({
        {{"id", 1},
         {"name", both("Flour", "طحين")},
         {"branch_id", 1},
         {"unit_id", 1},
         {"unit_name", "kg"},
         {"current_stock", 42.5},
         {"cost_per_unit", money(0.8, "JOD 0.800")},
         {"alert_quantity", 10},
         {"is_returnable", false}},
        {{"id", 2},
         {"name", both("Milk", "حليب")},
         {"branch_id", 1},
         {"unit_id", 2},
         {"unit_name", "l"},
         {"current_stock", 12},
         {"cost_per_unit", {{"amount", 1.2}, {"formatted", nullptr}}},
         {"alert_quantity", 4},
         {"is_returnable", true}},
    });
    // Quantities carry a sign: the purchase adds 25, the waste takes 2 away. The stock of an
    // ingredient is not summed from these rows; flour shows 42.5 with a single movement of 25.
    generic(data, "stock-movements") = Json::array({
        {{"id", 1}, {"ingredient_id", 1}, {"type", {{"id", "purchase"}, {"name", "Purchase"}}}, {"quantity", 25}},
        {{"id", 2}, {"ingredient_id", 2}, {"type", {{"id", "waste"}, {"name", "Waste"}}}, {"quantity", -2}},
    });
    generic(data, "categories") = Json::array({
        {{"id", 1}, {"name", both("Hot drinks", "مشروبات ساخنة")}, {"menu_id", 1}, {"slug", "hot-drinks"}, {"is_active", true}},
        {{"id", 2}, {"name", both("Desserts", "حلويات")}, {"menu_id", 1}, {"slug", "desserts"}, {"is_active", true}},
        {{"id", 3}, {"name", both("Brunch", "فطور")}, {"menu_id", 2}, {"slug", "brunch"}, {"is_active", false}},
    });
    // Supplier names are plain texts, not objects with two languages.
    generic(data, "suppliers") = Json::array({
        {{"id", 1}, {"name", "Fresh Farms"}, {"branch_id", 1}},
        {{"id", 2}, {"name", "Harbour Fish Co."}, {"branch_id", 2}},
    });
}

// Tiers, rewards and promotions all refer to program 1, the only one seeded, so its id must stay
// as it is.
void seedLoyalty(Json& data)
{
    generic(data, "loyalty-programs") = Json::array({
        {{"id", 1},
         {"name", both("Demo rewards", "مكافآت ديمو")},
         {"earning_rate", 1},
         {"redemption_rate", 0.05},
         {"min_redeem_points", 100},
         {"is_active", true}},
    });
    // The second tier has its multiplier present but null, which is not the same to a reader as a
    // missing member or a number like 1.25.
    generic(data, "loyalty-tiers") = Json::array({
        {{"id", 1}, {"name", both("Silver", "فضي")}, {"loyalty_program_id", 1}, {"min_spend", 100}, {"multiplier", 1.25}, {"is_active", true}},
        {{"id", 2}, {"name", both("Gold", "ذهبي")}, {"loyalty_program_id", 1}, {"min_spend", 500}, {"multiplier", nullptr}, {"is_active", true}},
    });
    generic(data, "loyalty-rewards") = Json::array({
        {{"id", 1},
         {"name", both("Free coffee", "قهوة مجانية")},
         {"description", both("One hot drink", "مشروب ساخن واحد")},
         {"loyalty_program_id", 1},
         {"type", "free_item"},
         {"value_type", "fixed"},
         {"value", 3},
         {"points_cost", 150},
         {"is_active", true}},
    });
    generic(data, "loyalty-promotions") = Json::array({
        {{"id", 1},
         {"name", both("Double points weekend", "نقاط مضاعفة")},
         {"loyalty_program_id", 1},
         {"type", "multiplier"},
         {"multiplier", 2},
         {"is_active", true}},
    });
    // An empty card still carries a whole money object with amount 0, not null.
    generic(data, "gift-cards") = Json::array({
        {{"id", 1}, {"code", "GC-1001"}, {"balance", money(25, "JOD 25.000")}},
        {{"id", 2}, {"code", "GC-1002"}, {"balance", money(0, "JOD 0.000")}},
    });
    // The value is a bare number here, whereas the balance of a gift card is a money object.
    generic(data, "gift-card-batches") = Json::array({
        {{"id", 1}, {"name", both("Eid batch", "دفعة العيد")}, {"quantity", 50}, {"value", 20}},
    });
    generic(data, "vouchers") = Json::array({
        {{"id", 1},
         {"name", both("Welcome 10", "ترحيب ١٠")},
         {"code", "WELCOME10"},
         {"type", "percent"},
         {"value", 10},
         {"value_text", "10%"},
         {"is_active", true}},
    });
    // "value_text" is written by hand from type and value: 50 with "percent" reads "50%", 2 with
    // "fixed" reads "JOD 2.000".
    generic(data, "discounts") = Json::array({
        {{"id", 1}, {"name", both("Staff meal", "وجبة الموظفين")}, {"type", "percent"}, {"value", 50}, {"value_text", "50%"}, {"is_active", true}},
        {{"id", 2}, {"name", both("Two off", "خصم اثنين")}, {"type", "fixed"}, {"value", 2}, {"value_text", "JOD 2.000"}, {"is_active", false}},
    });
}

// Printers go to the printer store rather than data["resources"], so this function also sets their
// counter; the other collections here are counted by seedResources.
void seedPremises(Json& data)
{
    // More than a page of 30 each.
    auto& floors = generic(data, "floors");
    for (int id = 1; id <= 32; ++id) {
        // Odd floors belong to branch 1 and even ones to branch 2, sixteen each. Floor 32 is the
        // only inactive one and comes on the second page.
        floors.push_back({{"id", id},
                          {"name", both("Floor " + std::to_string(id), "الطابق " + std::to_string(id))},
                          {"branch_id", id % 2 == 1 ? 1 : 2},
                          {"is_active", id != 32}});
    }
    auto& zones = generic(data, "zones");
    for (int id = 1; id <= 35; ++id) {
        // The floor wraps round after 32 so that it always names a seeded one: zone 32 is on floor
        // 32, zone 33 on floor 1 and zone 35 on floor 3.
        zones.push_back({{"id", id},
                         {"name", both("Zone " + std::to_string(id), "المنطقة " + std::to_string(id))},
                         {"branch_id", 1},
                         {"floor_id", (id - 1) % 32 + 1},
                         {"is_active", true}});
    }
    auto& tables = generic(data, "tables");
    for (int id = 1; id <= 6; ++id) {
        // Tables 1 to 3 are round with two seats in zone 1; tables 4 to 6 are square with four
        // seats in zone 2.
        tables.push_back({{"id", id},
                          {"name", both("T" + std::to_string(id), "ط" + std::to_string(id))},
                          {"branch_id", 1},
                          {"floor_id", 1},
                          {"zone_id", id <= 3 ? 1 : 2},
                          {"capacity", id <= 3 ? 2 : 4},
                          {"shape", id <= 3 ? "circle" : "square"},
                          {"is_active", true}});
    }
    generic(data, "currency-rates") = Json::array({
        {{"id", 1}, {"currency_name", "US Dollar"}, {"currency", "USD"}, {"rate", 0.709}},
        {{"id", 2}, {"currency_name", "Euro"}, {"currency", "EUR"}, {"rate", 0.77}},
    });
    printer_state::printers(data) = Json::array({
        {{"id", 1},
         {"name", both("Kitchen", "المطبخ")},
         {"branch_id", 1},
         {"options", {{"printvane_id", "pv-001"}, {"paper_size", "80mm"}}},
         {"is_active", true}},
        {{"id", 2},
         {"name", both("Bar", "البار")},
         {"branch_id", 2},
         {"options", {{"printvane_id", "pv-002"}, {"paper_size", "58mm"}}},
         {"is_active", false}},
    });
    // Must follow the assignment above, or the counter would be taken from the printers that were
    // there before.
    countPast(data, "printers", printer_state::printers(data));
    generic(data, "print-agents") = Json::array({
        {{"id", 1},
         {"name", both("Front desk agent", "وكيل الاستقبال")},
         {"branch_id", 1},
         {"api_key", "agent-key-1"},
         {"host", "192.168.1.20"},
         {"port", 9100},
         {"is_active", true}},
    });
}

}  // namespace

// Expects the restaurant's own branches and users in the data already. Running it again starts the
// generic collections afresh but would add the extra user a second time.
void seedResources(Json& data)
{
    seedBranchesAndPeople(data);
    seedCatalogue(data);
    seedLoyalty(data);
    seedPremises(data);
    // Each counter bears the name of its collection path: zones reach id 35, so "zones" becomes
    // 36. countPast writes only under "_next_ids", so the collections being walked do not change.
    for (const auto& [path, records] : data["resources"].items())
        countPast(data, path, records);
}

}  // namespace tillora::cloud
