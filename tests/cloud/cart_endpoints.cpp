// The cloud cart of the register, one per cart token. Every call answers the
// whole cart after it; an added line joins a line of the same product with
// the same options.
#include "cloud/cart_endpoints.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QString>

#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_money.h"
#include "cloud/customer_display_endpoints.h"
#include "cloud/register_viewer_endpoints.h"

namespace tillora::cloud {

namespace {

// The area is made on first use. Adding a key can move the values beside it, so references into
// other parts of the state should not be held across the first call.
Json& carts(CloudState& state)
{
    auto& area = state.data["carts"];
    if (!area.is_object())
        area = Json::object();
    return area;
}

// An unknown token is not an error: it gets a fresh takeaway cart of branch 1. The new cart has
// its slots present as null, which is what lets view() index them without checking. Because a new
// token adds a key, a reference to another cart may not outlive this call.
Json& cartOf(CloudState& state, const std::string& token)
{
    auto& cart = carts(state)[token];
    if (!cart.is_object()) {
        cart = Json{{"lines", Json::array()}, {"order_type", "takeaway"}, {"branch_id", 1},
                    {"customer_id", nullptr},  {"zone_id", nullptr},       {"discount_id", nullptr},
                    {"voucher", nullptr}};
    }
    return cart;
}

// Options as the cart compares them: the same ids and values in any order.
std::map<std::string, std::string> optionsKey(const Json& options)
{
    // The map sorts by option id, which makes the order sent irrelevant. dump() keeps the type, so
    // the value 2 and the text "2" count as different choices. Anything but an object gives an
    // empty key and so equals "no options".
    std::map<std::string, std::string> key;
    if (options.is_object()) {
        for (const auto& [id, value] : options.items())
            key[id] = value.dump();
    }
    return key;
}

// The entry of a list whose "id", as text, is `id`; a copy, since the lists
// are read out of the state by value.
std::optional<Json> findById(const Json& list, const std::string& id)
{
    // Settings that hold something other than a list are treated as having no entries.
    if (!list.is_array())
        return std::nullopt;
    for (const auto& entry : list) {
        if (entry.is_object() && entry.contains("id") &&
            (entry["id"].is_string() ? entry["id"].get<std::string>() : entry["id"].dump()) == id)
            return entry;
    }
    return std::nullopt;
}

// Numbers and texts compare alike: 7 and "7" both become "7". An empty slot becomes "null", which
// matches no entry with a real id, so callers can look up a slot without testing it first.
std::string idText(const Json& id)
{
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// The customers a cart can take: the register's list, then the restaurant's
// customer records (those made since, or pushed from a till) under ids the
// list does not use. Read only: a cart call holds references into the state.
Json knownCustomers(CloudState& state)
{
    // A copy, so the records appended below do not reach the state.
    Json customers = viewer_state::viewer(state).value("customers", Json::array());
    const Json records = state.data.value("sync", Json::object()).value("customers", Json::array());
    for (const Json& record : records) {
        // The register's entry wins over a record with the same id. The check runs against the
        // growing list, so a second record with an id already taken is dropped too.
        if (!findById(customers, idText(record.value("id", Json()))))
            customers.push_back(record);
    }
    return customers;
}

// A menu product's price: "selling_price", else "price".
double basePrice(const Json& product)
{
    return amountOf(product.value("selling_price", product.value("price", Json(0))));
}

// Prices one line from the menu as it is now; the cart itself stores only ids, quantity and the
// override. With a base of 10, one option at 2 and one at 50 percent, the unit price is 10 + 2 + 5
// = 17, and a quantity of 3 gives 51.
Json lineView(const Json& line, const Json& product, const CloudMoney& money)
{
    const double base = basePrice(product);
    double optionsTotal = 0;
    Json shown = Json::object();
    const Json chosen = line.value("options", Json::object());
    for (const auto& [optionId, valueId] : chosen.items()) {
        const auto option = findById(product.value("options", Json::array()), optionId);
        const auto value = option ? findById(option->value("values", Json::array()), idText(valueId)) : std::nullopt;
        // A choice the menu does not know is left out of the reply and adds nothing to the price.
        if (!value)
            continue;
        double price = amountOf(value->value("price", Json(0)));
        const std::string kind = value->value("price_type", std::string());
        // The percentage is of the base price, not of the sum so far, so the order of the options
        // does not change the result.
        if (kind == "percent" || kind == "percentage")
            price = price * base / 100;
        optionsTotal += price;
        shown[optionId] = Json{{"id", (*option)["id"]},
                               {"name", option->value("name", Json())},
                               {"values", Json::array({{{"id", (*value)["id"]}, {"label", value->value("label", Json())}}})}};
    }
    // The override replaces the base and the options together: with 12 in place of 17, three
    // pieces cost 36 while "original_price" stays 17. Zero is a number as well, so a free line
    // counts as overridden.
    const Json override = line.value("price_override", Json());
    const double unit = override.is_number() ? override.get<double>() : base + optionsTotal;
    const qint64 qty = line["qty"].get<qint64>();
    // Tax is worked out for the cart as a whole in view(), hence the zero on the line.
    Json view{{"id", line["id"]},
              {"qty", qty},
              {"item", {{"id", line["product_id"]}, {"name", product.value("name", Json(""))}}},
              {"unitPrice", money(unit)},
              {"taxTotal", money(0)},
              {"total", money(unit * double(qty))},
              {"original_price", money(base + optionsTotal)},
              {"is_price_overridden", override.is_number()}};
    if (!shown.empty())
        view["options"] = shown;
    view["note"] = line.value("note", Json());
    view["is_takeaway"] = line.value("is_takeaway", false);
    return view;
}

bool appliesTo(const Json& tax, const std::string& orderType)
{
    const Json types = tax.value("order_types", Json::array());
    // A tax without a list of order types, or with an empty one, applies to all of them.
    return !types.is_array() || types.empty() ||
           std::find(types.begin(), types.end(), Json(orderType)) != types.end();
}

// Works out the whole cart anew on each call, in a fixed order: lines, discount, delivery fee,
// taxes, total. Each step builds on the amounts before it, and no total is stored in the cart.
Json view(CloudState& state, const std::string& token)
{
    // The cart is the one reference held here; settings, products and customers are read as
    // copies. It must stay valid to the end, so nothing below may add a cart or a top-level key.
    Json& cart = cartOf(state, token);
    const Json settings = viewer_state::branchSettings(state, cart["branch_id"].get<qint64>());
    const CloudMoney money = CloudMoney::ofBranch(state, cart["branch_id"].get<qint64>());
    const std::string orderType = cart.value("order_type", std::string("takeaway"));

    Json items = Json::array();
    double subtotal = 0;
    for (const auto& line : cart["lines"]) {
        // A product that has left the menu keeps its line, with an empty name and no menu price.
        const Json product = viewer_state::product(state, line["product_id"].get<qint64>());
        Json shown = lineView(line, product.is_object() ? product : Json::object(), money);
        // Adds up the amounts as the lines show them, so the subtotal agrees with the lines.
        subtotal += shown["total"]["amount"].get<double>();
        items.push_back(std::move(shown));
    }

    Json discount = nullptr;
    double discountAmount = 0;
    // A discount rule goes before a voucher. applyDiscount() and applyVoucher() clear each other's
    // slot, so normally one of them is set at most.
    if (const auto rule = findById(settings.value("discounts", Json::array()), idText(cart["discount_id"]))) {
        const std::string kind = rule->value("type", rule->value("discount_type", std::string()));
        const double value = amountOf(rule->value("value", rule->value("amount", Json(0))));
        // Capped at the subtotal, so the goods never cost less than nothing: 30 off a subtotal of
        // 20 takes 20. Searching for "percent" also covers kinds such as "percentage"; other kinds
        // are fixed amounts.
        discountAmount = std::min(subtotal, kind.find("percent") != std::string::npos ? subtotal * value / 100 : value);
        discount = Json{{"id", (*rule)["id"]}, {"name", rule->value("name", Json())}, {"value", money(discountAmount)}};
    } else if (cart["voucher"].is_object()) {
        // The same cap: a voucher of 5 on a subtotal of 3 takes 3.
        discountAmount = std::min(subtotal, amountOf(cart["voucher"]["value"]));
        discount = Json{{"id", "voucher"}, {"name", cart["voucher"]["code"]}, {"value", money(discountAmount)}};
    }

    Json charges = Json::array();
    double fee = 0;
    // The zone stays in the cart when the order type changes, but its fee counts for delivery
    // only. Switching back to delivery brings the fee back. A fee of zero is not listed as a
    // charge.
    if (orderType == "delivery") {
        if (const auto zone = findById(settings.value("delivery_zones", Json::array()), idText(cart["zone_id"]))) {
            fee = amountOf(zone->value("fee", Json(0)));
            if (fee > 0)
                charges.push_back(Json{{"id", "delivery"}, {"name", zone->value("name", Json("Delivery"))}, {"amount", money(fee)}});
        }
    }

    // Exclusive taxes on what is due before them (compound ones on that plus
    // the taxes before them); inclusive ones are inside the prices.
    Json taxes = Json::array();
    // The discount lowers the taxed amount and the delivery fee raises it.
    const double taxable = subtotal - discountAmount + fee;
    double added = 0;
    std::vector<Json> rules;
    for (const auto& tax : settings.value("taxes", Json::array())) {
        if (tax.is_object() && appliesTo(tax, orderType))
            rules.push_back(tax);
    }
    // Compound taxes must come last because they build on `added`. The sort is stable, so within
    // each group the taxes keep the order of the settings.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const Json& a, const Json& b) { return !a.value("compound", false) && b.value("compound", false); });
    for (const auto& tax : rules) {
        // With a taxable amount of 18, an exclusive tax of 10 percent adds 1.80; a compound one of
        // 5 percent is then taken on 19.80 and adds 0.99, for a total of 20.79.
        const double rate = amountOf(tax.value("rate", Json(0))) / 100;
        double amount = 0;
        // Takes out the share already in the price: at 10 percent, 110 holds 110 - 110 / 1.1 = 10
        // of tax.
        if (tax.value("type", std::string()) == "inclusive")
            amount = taxable - taxable / (1 + rate);
        else
            amount = (tax.value("compound", false) ? taxable + added : taxable) * rate;
        // Inclusive taxes are listed but not added, or the customer would pay them twice. `added`
        // sums the plain amounts; money() is applied only to what is shown.
        if (tax.value("type", std::string()) != "inclusive")
            added += amount;
        taxes.push_back(Json{{"id", tax["id"]}, {"name", tax.value("name", Json())}, {"amount", money(amount)}});
    }

    // The cart holds just the id, so the reply carries the customer's current record, or null when
    // the id is no longer known.
    Json customer = nullptr;
    if (const auto found = findById(knownCustomers(state), idText(cart["customer_id"])))
        customer = *found;

    return Json{{"token", token},
                {"items", items},
                {"subTotal", money(subtotal)},
                {"total", money(taxable + added)},
                {"taxes", taxes},
                {"charges", charges},
                {"chargesTotal", money(fee)},
                {"discount", discount},
                {"customer", customer},
                {"order_type", orderType}};
}

// The common end of the cart calls that succeed. The customer display is told before the reply is
// built; a plain read goes through here as well.
CloudReply whole(CloudCall& call)
{
    const std::string token = call.param(QStringLiteral("token")).toStdString();
    customer_display::cartChanged(call.state, token);
    return CloudReply::json(200, view(call.state, token));
}

// Creates the cart if the token is new, so even a call that fails later can leave an empty cart
// behind.
Json& cart(CloudCall& call)
{
    return cartOf(call.state, call.param(QStringLiteral("token")).toStdString());
}

// The pointer leads into the cart's line array and holds only until a line is added or removed.
Json* lineOf(CloudCall& call)
{
    const std::string id = call.param(QStringLiteral("itemId")).toStdString();
    for (auto& line : cart(call)["lines"]) {
        if (line["id"] == id)
            return &line;
    }
    return nullptr;
}

CloudReply lineNotFound()
{
    return CloudReply::json(404, Json{{"message", "Cart item not found."}});
}

CloudReply getCart(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return whole(call);
}

// Checks the product and the quantity before touching the cart. Then it either raises the quantity
// of a matching line or appends a new one.
CloudReply addItem(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json body = call.body();
    const Json productId = body.value("product_id", Json());
    // The type is tested first, because the lookup needs an integer. A missing id reads as null
    // and is refused in the same way.
    if (!productId.is_number_integer() || viewer_state::product(call.state, productId.get<qint64>()).is_null())
        return CloudReply::invalid("product_id", "The selected product is invalid.");
    const Json qty = body.value("qty", Json());
    // Also refuses 2.0 and "2", since only JSON integers pass.
    if (!qty.is_number_integer() || qty.get<qint64>() < 1)
        return CloudReply::invalid("qty", "The qty must be at least 1.");
    const Json options = body.value("options", Json::object());
    auto& lines = cart(call)["lines"];
    for (auto& line : lines) {
        // Note, takeaway flag and price override are not compared. Adding 1 to a line of 2 with
        // the same product and options makes it 3, at that line's price.
        if (line["product_id"] == productId && optionsKey(line["options"]) == optionsKey(options)) {
            line["qty"] = line["qty"].get<qint64>() + qty.get<qint64>();
            return whole(call);
        }
    }
    lines.push_back(Json{{"id", "L" + std::to_string(call.state.nextId("cart_lines"))},
                         {"product_id", productId},
                         {"qty", qty},
                         {"options", options},
                         {"note", nullptr},
                         {"is_takeaway", false},
                         {"price_override", nullptr}});
    return whole(call);
}

// Changes only the fields present in the body; the others keep their values.
CloudReply updateItem(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json* line = lineOf(call);
    if (!line)
        return lineNotFound();
    const Json body = call.body();
    if (body.contains("qty")) {
        if (!body["qty"].is_number_integer() || body["qty"].get<qint64>() < 1)
            return CloudReply::invalid("qty", "The qty must be at least 1.");
        (*line)["qty"] = body["qty"];
    }
    if (body.contains("price_override")) {
        // null takes the override off.
        const Json& price = body["price_override"];
        // Zero is allowed and makes the line free; only negative numbers and other types are
        // refused.
        if (!price.is_null() && (!price.is_number() || price.get<double>() < 0))
            return CloudReply::invalid("price_override", "The price override must be a number of at least 0.");
        (*line)["price_override"] = body["price_override"];
    }
    if (body.contains("note"))
        (*line)["note"] = body["note"];
    // Only a real true sets the flag; null, numbers or texts clear it.
    if (body.contains("is_takeaway"))
        (*line)["is_takeaway"] = body["is_takeaway"].is_boolean() && body["is_takeaway"].get<bool>();
    return whole(call);
}

CloudReply removeItem(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    auto& lines = cart(call)["lines"];
    const std::string id = call.param(QStringLiteral("itemId")).toStdString();
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if ((*it)["id"] == id) {
            // Erasing makes the iterator unusable, so the loop must be left at once.
            lines.erase(it);
            return whole(call);
        }
    }
    return lineNotFound();
}

CloudReply setOrderType(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // The types a cart may take. The chosen one decides in view() whether the delivery fee counts
    // and which taxes apply.
    static const char* const known[] = {"takeaway", "dine_in",  "pick_up", "delivery",
                                        "drive_thru", "pre_order", "catering"};
    const std::string type = call.param(QStringLiteral("type")).toStdString();
    if (std::find(std::begin(known), std::end(known), type) == std::end(known))
        return CloudReply::invalid("type", "The selected order type is invalid.");
    cart(call)["order_type"] = type;
    return whole(call);
}

// Sets one of the cart's references to an entry of a configuration list.
CloudReply choose(CloudCall& call, const Json& list, const char* slot, const QString& param, const char* what)
{
    const auto entry = findById(list, call.param(param).toStdString());
    if (!entry)
        return CloudReply::json(404, Json{{"message", std::string(what) + " not found."}});
    // Stores the entry's own id rather than the text from the path, so a numeric id stays a number
    // in the cart.
    cart(call)[slot] = (*entry)["id"];
    return whole(call);
}

CloudReply addCustomer(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // The list is a copy, so choose() can write to the cart while reading it.
    return choose(call, knownCustomers(call.state), "customer_id", QStringLiteral("customerId"), "Customer");
}

CloudReply setDeliveryZone(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // Zones come from the cart's own branch, so one that belongs only to another branch is
    // answered with 404.
    const Json settings = viewer_state::branchSettings(call.state, cart(call)["branch_id"].get<qint64>());
    return choose(call, settings.value("delivery_zones", Json::array()), "zone_id", QStringLiteral("zoneId"),
                  "Delivery zone");
}

CloudReply applyDiscount(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json settings = viewer_state::branchSettings(call.state, cart(call)["branch_id"].get<qint64>());
    CloudReply reply = choose(call, settings.value("discounts", Json::array()), "discount_id",
                              QStringLiteral("discountId"), "Discount");
    // Only a successful choice drops the voucher; an unknown discount leaves the cart as it was.
    // The reply is built before this line and is still right, because view() puts the discount
    // before a voucher.
    if (reply.status == 200)
        cart(call)["voucher"] = nullptr;
    return reply;
}

// Empties the given slots and answers the cart. Clearing a slot that is already empty is fine.
CloudReply clearSlot(CloudCall& call, std::initializer_list<const char*> keys)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    for (const char* key : keys)
        cart(call)[key] = nullptr;
    return whole(call);
}

// The demo knows one voucher: "SAVE5", five off.
CloudReply applyVoucher(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const std::string code = call.body().value("code", std::string());
    if (code != "SAVE5")
        return CloudReply::invalid("code", "The voucher code is invalid.");
    cart(call)["voucher"] = Json{{"code", code}, {"value", 5}};
    // Needed for the voucher to count at all, since view() would go on using the discount.
    cart(call)["discount_id"] = nullptr;
    return whole(call);
}

// Order type and branch are kept, so the register goes on with the same kind of order under the
// same token.
CloudReply clearCart(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json& target = cart(call);
    target["lines"] = Json::array();
    for (const char* slot : {"customer_id", "zone_id", "discount_id", "voucher"})
        target[slot] = nullptr;
    return whole(call);
}

}  // namespace

namespace cart_state {

// Gives the same view as the endpoints, but without telling the customer display. A token not seen
// before gets its empty cart here too.
Json cartView(CloudState& state, const std::string& token)
{
    return view(state, token);
}

// The branch decides currency, taxes, discounts and delivery zones. Ids chosen earlier stay in the
// cart and are looked up in the new branch's settings from then on; those it does not have simply
// stop counting.
void bindBranch(CloudState& state, const std::string& token, qint64 branchId)
{
    cartOf(state, token)["branch_id"] = branchId;
    customer_display::cartChanged(state, token);
}

}  // namespace cart_state

// The names in braces must match those the handlers pass to call.param().
void registerCartEndpoints(CloudRoutes& routes)
{
    const QString cart = QStringLiteral("cart/{token}");
    routes.api(QStringLiteral("GET"), cart, getCart);
    routes.api(QStringLiteral("POST"), cart + QStringLiteral("/items"), addItem);
    routes.api(QStringLiteral("PUT"), cart + QStringLiteral("/items/{itemId}"), updateItem);
    routes.api(QStringLiteral("DELETE"), cart + QStringLiteral("/items/{itemId}"), removeItem);
    routes.api(QStringLiteral("POST"), cart + QStringLiteral("/order-types/{type}"), setOrderType);
    routes.api(QStringLiteral("POST"), cart + QStringLiteral("/customers/{customerId}"), addCustomer);
    routes.api(QStringLiteral("DELETE"), cart + QStringLiteral("/customers"),
               [](CloudCall& call) { return clearSlot(call, {"customer_id"}); });
    routes.api(QStringLiteral("POST"), cart + QStringLiteral("/delivery-zones/{zoneId}"), setDeliveryZone);
    routes.api(QStringLiteral("POST"), cart + QStringLiteral("/discounts/{discountId}"), applyDiscount);
    // Clears both slots, since either one can fill the "discount" of the reply.
    routes.api(QStringLiteral("DELETE"), cart + QStringLiteral("/discounts"),
               [](CloudCall& call) { return clearSlot(call, {"discount_id", "voucher"}); });
    routes.api(QStringLiteral("POST"), cart + QStringLiteral("/vouchers"), applyVoucher);
    routes.api(QStringLiteral("DELETE"), cart + QStringLiteral("/clear"), clearCart);
}

}  // namespace tillora::cloud
