// The register's viewer reads: configuration, menu and table plan, and the
// photo files the menu points at.
#include "cloud/register_viewer_endpoints.h"

#include <QCryptographicHash>

#include "cloud/cart_endpoints.h"
#include "cloud/cloud_endpoints.h"
#include "cloud/order_endpoints.h"
#include "cloud/png_image.h"
#include "cloud/register_endpoints.h"

namespace tillora::cloud {

namespace viewer_state {

namespace {

// Answers what a till's screen loads: the branch configuration, the menu, the table plan and
// pictures. Settings, menu and tables live in the "viewer" object of CloudState, which viewer()
// fills with demo data on first use; carts, orders and registers come from their own state
// functions. Replies are shaped on copies, so full photo URLs and tables marked occupied are not
// stored. The configuration request does write, as it binds the token's cart to the branch before
// reading that cart. The table plan looks up open orders anew on each request.
Json defaultStatuses()
{
    return Json::array({{{"id", "available"}, {"name", "Available"}, {"color", "#178252"}},
                        {{"id", "occupied"}, {"name", "Occupied"}, {"color", "#D03B3B"}},
                        {{"id", "reserved"}, {"name", "Reserved"}, {"color", "#F5A800"}},
                        {{"id", "cleaning"}, {"name", "Cleaning"}, {"color", "#3E4766"}},
                        {{"id", "merged"}, {"name", "Merged"}, {"color", "#3D4EF5"}}});
}

// Gives the seeded tables a whole status object, so tablePlan has nothing to expand for them. An
// id outside the list gives null.
Json defaultStatus(const std::string& id)
{
    for (const auto& status : defaultStatuses()) {
        if (status["id"] == id)
            return status;
    }
    return nullptr;
}

Json orderTypes()
{
    return Json::array({{{"id", "takeaway"}, {"name", "Takeaway"}},
                        {{"id", "dine_in"}, {"name", "Dine-In"}},
                        {{"id", "pick_up"}, {"name", "Pick-up"}},
                        {{"id", "delivery"}, {"name", "Delivery"}}});
}

// Downtown sells in dollars with every kind of tax; Harbour in dinars with
// three decimals and a single inclusive tax.
Json seededBranchSettings()
{
    // Keyed by branch id as text, since JSON object keys are strings; branchSettings builds the
    // same key. Values of one kind differ in shape: a rate is 10 or "5", a fee is 5 or an object
    // with an amount, and a discount has "type" and "value" or "discount_type" and "amount". A
    // reader has to accept each form.
    return Json{
        {"1",
         {{"currency", "USD"},
          {"currency_precision", 2},
          {"settlement_precision", 2},
          {"taxes", Json::array({{{"id", 1}, {"name", "VAT"}, {"rate", 10}, {"type", "exclusive"}, {"compound", false},
                                  {"order_types", Json::array()}},
                                 {{"id", 2}, {"name", "City levy"}, {"rate", "5"}, {"type", "inclusive"},
                                  {"compound", false}, {"order_types", Json::array({"dine_in"})}},
                                 {{"id", 3}, {"name", "Service"}, {"rate", 2.5}, {"type", "exclusive"},
                                  {"compound", true}, {"order_types", Json::array({"dine_in"})}}})},
          {"discounts", Json::array({{{"id", 1}, {"name", "Staff 10%"}, {"type", "percent"}, {"value", 10}},
                                     {{"id", 2}, {"name", "Two off"}, {"type", "fixed"}, {"value", 2}}})},
          {"delivery_zones", Json::array({{{"id", 1}, {"name", "Old Quarter"}, {"fee", {{"amount", 3.0}}}, {"branch_id", 1}},
                                          {{"id", 2}, {"name", "Riverside"}, {"fee", 5}, {"branch_id", 1}},
                                          {{"id", 3}, {"name", "Docks"}, {"fee", 4}, {"branch_id", 2}}})},
          {"money_examples",
           {{"en", Json::array({"$1,234,567.89", "-$1,234,567.89"})}, {"ar", Json::array({"1,234,567.89 $", "-1,234,567.89 $"})}}},
          {"order_types", orderTypes()},
          {"waiters", Json::array({{{"id", 7}, {"name", "Sami"}}, {{"id", 8}, {"name", "Lina"}}})}}},
        {"2",
         {{"currency", "JOD"},
          {"currency_precision", 3},
          {"taxes", Json::array({{{"id", 4}, {"name", "Sales tax"}, {"rate", 16}, {"type", "inclusive"},
                                  {"compound", false}, {"order_types", Json::array()}}})},
          {"discounts", Json::array({{{"id", 3}, {"name", "Harbour friends"}, {"discount_type", "percentage"}, {"amount", 5}}})},
          {"delivery_zones", Json::array({{{"id", 3}, {"name", "Docks"}, {"fee", 4}, {"branch_id", 2}}})},
          {"money_examples", {{"en", Json::array({"1,234.567 JOD"})}}},
          {"order_types", Json::array({{{"id", "dine_in"}, {"name", "Dine-In"}}, {{"id", "takeaway"}, {"name", "Takeaway"}}})},
          {"waiters", Json::array({{{"id", 9}, {"name", "Omar"}}})}}},
    };
}

// Two products use this option, so ids 100, 1001 and 1002 occur under both and are not unique
// across the menu. One price is a bare number, the other an object.
Json sizeOption()
{
    return {{"id", 100},
            {"name", "Size"},
            {"is_required", true},
            {"values", Json::array({{{"id", 1001}, {"label", "Regular"}, {"price", 0}},
                                    {{"id", 1002}, {"label", "Large"}, {"price", {{"amount", 1.5}, {"formatted", "$1.50"}}}}})}};
}

}  // namespace

Json& viewer(CloudState& state)
{
    auto& area = state.data["viewer"];
    // An object set by a test is taken as it is, without filling in absent keys. Readers therefore
    // use value() with a default or ask contains() first.
    if (!area.is_object()) {
        // Rows refer to each other by id. Product 4 is in category 12, two levels below category
        // 10, so it is reached only by following the nested "items"; it also has "selling_price"
        // in place of "price" and a name that is itself JSON text. Lemonade's thumbnail is the one
        // photo() answers with 404.
        area = Json{
            {"menu_id", 1},
            {"customers", Json::array({{{"id", 1}, {"name", "Walk-in Guest"}},
                                       {{"id", 2}, {"name", "Rana Haddad"}, {"phone", "0790000001"},
                                        {"address", "12 Olive Street"}, {"delivery_zone_id", 1}}})},
            {"categories",
             Json::array({{{"id", 10},
                           {"name", "Burgers"},
                           {"logo", "/photos/burgers.png"},
                           {"items", Json::array({{{"id", 11},
                                                   {"name", "Veggie"},
                                                   {"logo", "/photos/veggie.png"},
                                                   {"items", Json::array({{{"id", 12}, {"name", "Vegan"}, {"logo", ""}}})}}})}},
                          {{"id", 20}, {"name", "Drinks"}, {"logo", ""}}})},
            {"products",
             Json::array({{{"id", 1},
                           {"name", "Classic Burger"},
                           {"category_ids", Json::array({10})},
                           {"price", 9.5},
                           {"thumbnail", "/photos/classic.jpg"},
                           {"options", Json::array({sizeOption(),
                                                    {{"id", 101},
                                                     {"name", "Extras"},
                                                     {"values", Json::array({{{"id", 1011}, {"label", "Cheese"}, {"price", 1}},
                                                                             {{"id", 1012}, {"label", "Double patty"},
                                                                              {"price", 20}, {"price_type", "percent"}}})}}})},
                           {"taxes", Json::array()}},
                          {{"id", 2},
                           {"name", "Lemonade"},
                           {"category_ids", Json::array({20})},
                           {"price", 3.0},
                           {"thumbnail", "/photos/missing.png"},
                           {"options", Json::array({sizeOption()})}},
                          {{"id", 3}, {"name", "Water"}, {"category_ids", Json::array({20})}, {"price", 1.0}, {"thumbnail", nullptr}},
                          {{"id", 4},
                           {"name", R"({"en":"Falafel Wrap","ar":"لفافة فلافل"})"},
                           {"category_ids", Json::array({12})},
                           {"selling_price", {{"amount", 4.25}, {"formatted", "$4.25"}, {"currency", "USD"}, {"precision", 2}}},
                           {"thumbnail", nullptr}}})},
            {"table_statuses", defaultStatuses()},
            {"tables", Json::array({{{"id", 1},
                                     {"name", "T1"},
                                     {"branch_id", 1},
                                     {"status", defaultStatus("available")},
                                     {"floor", {{"id", 1}, {"name", "Ground"}}},
                                     {"zone", {{"id", 1}, {"name", "Hall"}}},
                                     {"capacity", 4},
                                     {"shape", "square"}},
                                    {{"id", 2},
                                     {"name", "H1"},
                                     {"branch_id", 2},
                                     {"status", defaultStatus("available")},
                                     {"floor", {{"id", 2}, {"name", "Deck"}}},
                                     {"capacity", 2},
                                     {"shape", "circle"}}})},
            {"branch_settings", seededBranchSettings()},
        };
    }
    return area;
}

Json branchSettings(CloudState& state, qint64 branchId)
{
    auto& area = viewer(state);
    // When a test's own viewer object has no settings, the demo ones step in. The result is a
    // copy, so callers can't change the stored settings through it.
    const Json settings = area.contains("branch_settings") ? area["branch_settings"] : seededBranchSettings();
    const std::string key = std::to_string(branchId);
    if (settings.contains(key))
        return settings[key];
    // A branch without settings borrows those of branch 1: asking the demo for branch 3 gives the
    // dollar set. The built-in set is the last resort when "1" is absent too.
    return settings.contains("1") ? settings["1"] : seededBranchSettings()["1"];
}

// Null means not found, also when the state has no product list at all. A hit is returned as a
// copy of the row.
Json product(CloudState& state, qint64 productId)
{
    auto& area = viewer(state);
    if (!area.contains("products"))
        return nullptr;
    for (const auto& entry : area["products"]) {
        if (entry.value("id", Json()) == productId)
            return entry;
    }
    return nullptr;
}

Json tables(CloudState& state, std::optional<qint64> branchId)
{
    Json list = Json::array();
    for (const auto& table : viewer(state).value("tables", Json::array())) {
        // Without a branch every table is kept. With one, each table row must have a "branch_id",
        // because a lookup on a const row can't add a missing key.
        if (!branchId || table["branch_id"] == *branchId)
            list.push_back(table);
    }
    return list;
}

// Searches the list in the state, so a test's own names and colours apply, unlike defaultStatus,
// which knows just the built-in ones.
Json tableStatus(CloudState& state, const std::string& id)
{
    for (const auto& status : viewer(state).value("table_statuses", Json::array())) {
        if (status.value("id", Json()) == id)
            return status;
    }
    // An unlisted id still gets an object of the usual form: "vip" gives id and name "vip" with an
    // empty colour. tablePlan can thus read an "id" from the result in either case.
    return Json{{"id", id}, {"name", id}, {"color", ""}};
}

Json openOrderAt(CloudState& state, const Json& row)
{
    // An order given on the table row itself wins over the order list, whatever its status.
    if (const Json& own = jsonMember(row, "order"); !own.is_null())
        return own;
    for (const auto& order : order_state::orders(state)) {
        const Json& table = jsonMember(order, "table");
        const std::string status = toUtf8(jsonText(jsonMember(jsonMember(order, "status"), "id")));
        // Only these three statuses free the table. If several open orders share one table, the
        // first in the list is returned.
        const bool open = status != "completed" && status != "cancelled" && status != "refunded";
        if (open && table.is_object() && table.value("id", Json()) == row.value("id", Json()))
            return order;
    }
    return nullptr;
}

Json tablePlan(CloudState& state, std::optional<qint64> branchId)
{
    Json rows = Json::array();
    // Each row is a copy, so the changes below leave the stored table alone. Once its order is
    // finished, the next plan shows the stored status again.
    for (Json row : tables(state, branchId)) {
        // Has to come before the test on the status id below, which needs an object: a bare
        // "available" becomes its full entry here.
        if (row.value("status", Json()).is_string())
            row["status"] = tableStatus(state, row["status"].get<std::string>());
        const Json order = openOrderAt(state, row);
        if (order.is_object()) {
            // The plan lists an order as the order lists do; a row's own
            // (a test's) is shown as given.
            row["order"] = jsonMember(row, "order").is_null() ? order_state::listRow(order) : order;
            // Only an available table turns occupied. A reserved, cleaning or merged one keeps its
            // status even with an open order.
            if (jsonText(jsonMember(row["status"], "id")) == QLatin1String("available"))
                row["status"] = tableStatus(state, "occupied");
        }
        // A value the row brings is kept. Otherwise the flag follows from "current_merge" being
        // something other than null.
        if (!row.contains("has_merged"))
            row["has_merged"] = !jsonMember(row, "current_merge").is_null();
        rows.push_back(std::move(row));
    }
    return Json{{"tables", rows}, {"filters", {{"statuses", viewer(state).value("table_statuses", Json::array())}}}};
}

}  // namespace viewer_state

namespace {

// The menu's photo URLs point back at this cloud.
std::string originOf(const CloudRequest& request)
{
    // The Host header includes any port the client used, so the photo links lead back to the same
    // server. Without the header the loopback address is used, with no port.
    return "http://" + request.header("Host").value_or(QStringLiteral("127.0.0.1")).toStdString();
}

// A missing id and one that is not a number both give no value. configuration then takes branch 1,
// and the table plan shows all branches.
std::optional<qint64> branchOf(const CloudRequest& request)
{
    bool ok = false;
    const auto id = request.queryValue(QStringLiteral("branch_id")).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::string branchName(CloudState& state, qint64 branchId)
{
    for (const auto& branch : state.data.value("branches", Json::array())) {
        // value() with a string default throws when the stored name has another type, so a
        // branch's name must be a plain string here. An unknown branch gives an empty name.
        if (branch.value("id", Json()) == branchId)
            return branch.value("name", std::string());
    }
    return {};
}

// The branch's configuration as the register reads it: its register and the
// session open on it, its cart, and its settings.
CloudReply configuration(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    auto& area = viewer_state::viewer(call.state);
    const qint64 branchId = branchOf(call.request).value_or(1);
    const std::string token = call.param(QStringLiteral("token")).toStdString();
    // Goes before cartView below, so the cart in the reply is read after it was tied to this
    // branch.
    cart_state::bindBranch(call.state, token, branchId);
    const Json registerId = register_state::registerOfBranch(call.state, branchId);
    // A branch without a register gives null, on which get<qint64>() would throw. Register id and
    // session id are then both null in the reply.
    const auto session =
        registerId.is_number_integer() ? register_state::openSessionOn(call.state, registerId.get<qint64>()) : std::nullopt;
    Json reply{{"branch_id", branchId},
               {"branch", {{"id", branchId}, {"name", branchName(call.state, branchId)}}},
               {"menu_id", area.value("menu_id", Json())},
               {"register_id", registerId},
               {"session_id", session ? (*session)["id"] : Json()},
               {"cart", cart_state::cartView(call.state, token)},
               {"branches", call.state.data.value("branches", Json::array())},
               {"customers", area.value("customers", Json::array())}};
    // Kept in a variable because items() only refers to the object it walks; a temporary would be
    // gone during the loop.
    const Json settings = viewer_state::branchSettings(call.state, branchId);
    // Settings land beside the other keys, so one named like an earlier key, "customers" for
    // instance, would replace it. For branch 2 of the demo this adds the currency JOD to a reply
    // with register 2 and a null session.
    for (const auto& [key, value] : settings.items())
        reply[key] = value;
    return CloudReply::json(200, reply);
}

CloudReply menuItems(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    auto& area = viewer_state::viewer(call.state);
    // The menu id is compared as JSON text, so the demo's 1 matches the path part "1".
    if (call.param(QStringLiteral("menuId")).toStdString() != area["menu_id"].dump())
        return CloudReply::json(404, Json{{"message", "Menu not found."}});
    const std::string origin = originOf(call.request);
    // A lambda can't call itself by name, so it receives itself as self, and the return type is
    // written out because that call comes before any return statement. entries is taken by value,
    // which keeps the stored paths relative; editing them in place would add the origin again on
    // each request.
    auto absolute = [&origin](Json entries, const char* key, auto& self) -> Json {
        for (auto& entry : entries) {
            // Null and empty paths stay as they are, since a prefix would turn "" into a link to
            // the bare origin.
            if (entry.contains(key) && entry[key].is_string() && !entry[key].get<std::string>().empty())
                entry[key] = origin + entry[key].get<std::string>();
            // Reaches pictures at any depth: the logo of Burgers is handled above, that of Veggie
            // inside it through this call.
            if (entry.contains("items"))
                entry["items"] = self(entry["items"], key, self);
        }
        return entries;
    };
    return CloudReply::json(200, Json{{"categories", absolute(area.value("categories", Json::array()), "logo", absolute)},
                                      {"products", absolute(area.value("products", Json::array()), "thumbnail", absolute)}});
}

CloudReply tables(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return CloudReply::json(200, viewer_state::tablePlan(call.state, branchOf(call.request)));
}

// Every name is a picture of its own (two colours taken from the name),
// except "missing.png" (404) and "broken.png", for which the photo server
// answers an error page.
CloudReply photo(CloudCall& call)
{
    const QString name = call.param(QStringLiteral("name"));
    if (name == QStringLiteral("missing.png"))
        return CloudReply::json(404, Json{{"message", "Not found."}});
    // The body is HTML and not a picture, so a client has to go by the status or content type
    // before it decodes anything.
    if (name == QStringLiteral("broken.png"))
        return CloudReply::text(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    // The hash turns a name into steady bytes, so one name gives the same picture on each request.
    // Of SHA-1's 20 bytes, 0 to 2 make the first colour and 3 to 5 the second.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    auto colour = [&digest](int at) { return Rgb{quint8(digest[at]), quint8(digest[at + 1]), quint8(digest[at + 2])}; };
    return CloudReply::text(200, pngImage(64, 48, colour(0), colour(3)), "image/png");
}

}  // namespace

// The names in braces must stay the same as the keys that the handlers read with call.param.
void registerRegisterViewerEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"), configuration);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/menu-items/{menuId}"), menuItems);
    routes.api(QStringLiteral("GET"), QStringLiteral("tables/viewer"), tables);
    // The path matches the menu's "/photos/…" entries, which menuItems turns into links by putting
    // only the origin in front.
    routes.add(QStringLiteral("GET"), QStringLiteral("/photos/{name}"), photo);
}

}  // namespace tillora::cloud
