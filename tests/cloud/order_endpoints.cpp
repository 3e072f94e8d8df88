// The orders the cloud keeps: one order, its payments and payment data, the
// three lists, refunds, cancellations and kitchen status moves; an order
// made from a cart by its token (once per "uuid"), its addition rounds (once
// per "round_uuid"), its update from an edited cart and its loading into one.
#include "cloud/order_endpoints.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QString>
#include <QUuid>

#include "async/clock.h"
#include "cloud/cart_endpoints.h"
#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_money.h"
#include "cloud/customer_display_endpoints.h"
#include "cloud/register_endpoints.h"
#include "cloud/register_viewer_endpoints.h"

namespace tillora::cloud {

namespace {

// Ids are matched as text throughout, so that an id stored as a number can equal the same id taken
// from a URL path.
std::string idText(const Json& id)
{
    return toUtf8(jsonText(id));
}

// One row of the fixed tables below. An empty color means the row has none, and namedObject then
// leaves the "color" key out instead of sending an empty string.
struct Named {
    const char* id;
    const char* name;
    const char* color;
};

// The ids here must stay in step with isFinal and nextStatus, which compare the same literals. A
// status missing from this table would still work, but would show its raw id as its name and have
// no color.
constexpr Named kStatuses[] = {
    {"pending", "Pending", "#9E9E9E"},     {"confirmed", "Confirmed", "#3D4EF5"}, {"preparing", "Preparing", "#F5A800"},
    {"ready", "Ready", "#187A4C"},         {"served", "Served", "#0E7C86"},       {"completed", "Completed", "#178252"},
    {"cancelled", "Cancelled", "#B42A2A"}, {"refunded", "Refunded", "#6A1B9A"},
};
constexpr Named kTypes[] = {
    {"takeaway", "Takeaway", "#3D4EF5"},
    {"dine_in", "Dine-In", "#187A4C"},
    {"pick_up", "Pick-up", "#F5A800"},
    {"delivery", "Delivery", "#B42A2A"},
};
// derive picks between the first three from the amounts; "refunded" is set by refundOrder and
// derive then leaves it alone.
constexpr Named kPaymentStatuses[] = {
    {"unpaid", "Unpaid", "#0E1030"},
    {"partially_paid", "Partially paid", "#F5A800"},
    {"paid", "Paid", "#178252"},
    {"refunded", "Refunded", "#6A1B9A"},
};
constexpr Named kPaymentMethods[] = {
    {"cash", "Cash", ""},
    {"card", "Card", ""},
    {"gift_card", "Gift card", ""},
};

// Expands an id to the object the replies carry. The table's size is deduced from the array, so
// each table can have its own length. An id that is not in the table is not an error: it comes
// back with the id standing in for the name and without a color.
template <size_t N>
Json namedObject(const Named (&table)[N], const std::string& id)
{
    for (const Named& entry : table) {
        if (id == entry.id) {
            Json object{{"id", entry.id}, {"name", entry.name}};
            if (*entry.color)
                object["color"] = entry.color;
            return object;
        }
    }
    return Json{{"id", id}, {"name", id}};
}

// "type": "dine_in" or {"id": "dine_in", …}: the id.
std::string idOf(const Json& value, const std::string& fallback)
{
    // Goes one level into the object and applies the same rules to its "id", so {"id": "dine_in"}
    // gives "dine_in", while an object with no "id" gives the fallback.
    if (value.is_object())
        return idOf(value.value("id", Json()), fallback);
    // An empty string counts as not given, so callers can pass "" as the fallback and test for it.
    // Numbers and null end at the fallback too.
    if (value.is_string() && !value.get<std::string>().empty())
        return value.get<std::string>();
    return fallback;
}

// A final order drops out of the active and upcoming lists, and derive turns off its editing and
// cancelling. A completed order can still be refunded, because derive decides that separately.
bool isFinal(const std::string& status)
{
    return status == "completed" || status == "cancelled" || status == "refunded";
}

// Follows the kitchen flow by one step. Final and unknown statuses have no row to start from and
// give an empty string, which callers read as "no next status".
std::string nextStatus(const std::string& status)
{
    static const std::pair<const char*, const char*> flow[] = {
        {"pending", "confirmed"}, {"confirmed", "preparing"}, {"preparing", "ready"},
        {"ready", "served"},      {"served", "completed"},
    };
    for (const auto& [from, to] : flow) {
        if (status == from)
            return to;
    }
    return {};
}

// Takes a plain number as well as a money object, since amountOf reads both, and gives back a
// money object in the currency and precision of `money`.
Json moneyIn(const CloudMoney& money, const Json& value)
{
    return money(amountOf(value));
}

// A line as the cloud keeps it, from what a test or the cart gave.
Json line(const CloudMoney& money, Json given)
{
    // The two spellings of the quantity are both accepted: "quantity" wins over "qty", and a line
    // with neither counts as 1.
    const double qty = given.contains("quantity") ? amountOf(given["quantity"]) : amountOf(given.value("qty", Json(1)));
    // The snake_case name is looked up first and the cart's camelCase name is its fallback; with
    // neither, the price is 0.
    const double unit = amountOf(given.value("unit_price", given.value("unitPrice", Json(0))));
    const Json tax = given.value("tax_total", given.value("taxTotal", Json(0)));
    // A given total is trusted as it stands, so it may differ from price times quantity. Otherwise
    // 3 at 2.50 gives 7.50, with the tax kept beside it and not added.
    const Json total = given.contains("total") ? given["total"] : Json(unit * qty);
    // Both "quantity" and "qty" are written, each falling back to the other, because readers
    // differ: listRow counts by "quantity" while editOrder reads "qty". A line given only {"qty":
    // 2} ends up with 2 under both.
    Json kept{{"id", given.value("id", Json())},
              {"product_id", given.value("product_id", Json())},
              {"name", given.value("name", Json(""))},
              {"quantity", given.contains("quantity") ? given["quantity"] : given.value("qty", Json(1))},
              {"qty", given.contains("qty") ? given["qty"] : given.value("quantity", Json(1))},
              {"unit_price", moneyIn(money, unit)},
              {"tax_total", moneyIn(money, tax)},
              {"total", moneyIn(money, total)},
              {"options", given.value("options", Json::array())},
              {"note", given.value("note", Json())},
              {"is_takeaway", given.value("is_takeaway", false)}};
    return kept;
}

// Adds up one money field over a list. Anything that is not an array sums to 0, and entries that
// are not objects or lack the key add nothing, so null taxes or charges are harmless.
double sumOf(const Json& list, const char* key)
{
    double sum = 0;
    if (list.is_array()) {
        for (const auto& entry : list) {
            if (entry.is_object())
                sum += amountOf(entry.value(key, Json(0)));
        }
    }
    return sum;
}

// Works on its own copy and rewrites just the "amount" of each entry, so names, rates and other
// keys pass through. A value that is not an array becomes an empty list.
Json moneyList(const CloudMoney& money, Json list)
{
    if (!list.is_array())
        return Json::array();
    for (auto& entry : list) {
        if (entry.is_object() && entry.contains("amount"))
            entry["amount"] = moneyIn(money, entry["amount"]);
    }
    return list;
}

// derive splits this text at the space to fill "date" and "time", so the format must keep exactly
// one space between the two parts.
std::string timeText(const QDateTime& time)
{
    return toUtf8(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// An unknown branch still gives an object with its id and an empty name, so an order can be made
// without any branches in the state.
Json branchObject(CloudState& state, qint64 branchId)
{
    for (const auto& branch : state.data.value("branches", Json::array())) {
        if (branch.value("id", Json()) == branchId)
            return Json{{"id", branchId}, {"name", branch.value("name", Json(""))}};
    }
    return Json{{"id", branchId}, {"name", ""}};
}

}  // namespace

namespace order_state {

// Creates the list on first use and returns the stored one, not a copy. References and pointers to
// its entries, such as those from find, stop being valid once addOrder appends to it.
Json& orders(CloudState& state)
{
    auto& list = state.data["cloud_orders"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// A path may name an order by id, reference number or order number. The list is searched from the
// oldest on and the first order matching any of the three wins. The pointer leads into the state,
// so changes through it are kept.
Json* find(CloudState& state, const std::string& reference)
{
    for (auto& order : orders(state)) {
        if (idText(order["id"]) == reference || idText(order.value("reference_no", Json())) == reference ||
            idText(order.value("order_number", Json())) == reference)
            return &order;
    }
    return nullptr;
}

// Gives submitOrder its once-per-uuid rule. The match is exact, and nullptr means that no order
// was made under this uuid yet.
Json* findByUuid(CloudState& state, const std::string& uuid)
{
    for (auto& order : orders(state)) {
        if (order.value("uuid", Json()) == uuid)
            return &order;
    }
    return nullptr;
}

// The money of an order's currency and precision.
CloudMoney moneyOf(const Json& order)
{
    // Before the total has been turned into a money object there is no precision to read, and 2 is
    // used.
    const Json& total = jsonMember(order, "total");
    return CloudMoney{order.value("currency", std::string()), total.is_object() ? total.value("precision", 2) : 2};
}

// Recomputes everything that follows from the order's status, total and payments. It must run
// after each change to one of these, or the amounts and allow_ flags that other endpoints rely on
// go stale. It can be run again on its own result, since idOf reads a status as bare id or as
// object.
void derive(Json& order)
{
    const CloudMoney money = moneyOf(order);
    double paid = 0;
    // Voided payments stay in the list but do not count. With a total of 20, a payment of 5 and a
    // voided one of 15, the paid amount is 5 and 15 is still due.
    for (const auto& payment : order["payments"]) {
        if (!payment.value("is_voided", false))
            paid += amountOf(payment.value("amount", Json(0)));
    }
    const double total = amountOf(order["total"]);
    // Clamped so that overpaying never shows a negative amount due: 25 paid on a total of 20
    // leaves 0 due and the order counts as paid.
    const double due = std::max(0.0, total - paid);
    const std::string status = idOf(order["status"], "confirmed");
    order["status"] = namedObject(kStatuses, status);
    order["paid_amount"] = money(paid);
    order["due_amount"] = money(due);
    order["grand_total"] = money(total);
    // The payments remain in the list after a refund, so working the status out from them again
    // would turn "refunded" back into "paid".
    if (idOf(order.value("payment_status", Json()), "") != "refunded")
        order["payment_status"] =
            namedObject(kPaymentStatuses, paid <= 0 ? "unpaid" : (due > 0 ? "partially_paid" : "paid"));
    // The last kitchen step and the final statuses give null here, and the same emptiness switches
    // allow_update_status off further down.
    const std::string next = nextStatus(status);
    order["next_status"] = next.empty() ? Json() : namedObject(kStatuses, next);
    order["allow_edit"] = !isFinal(status);
    order["allow_cancel"] = !isFinal(status);
    // Needs money that was actually taken, so an unpaid order can be cancelled but not refunded,
    // and an order already cancelled or refunded cannot be refunded again.
    order["allow_refund"] = paid > 0 && status != "cancelled" && status != "refunded";
    order["allow_update_status"] = !next.empty();
    const Json& customer = order.value("customer", Json());
    order["customer_name"] = customer.is_object() ? customer.value("name", Json("")) : Json("");
    // "2030-05-01 09:30:15" becomes the date "2030-05-01" and the time "09:30": the text before
    // the space, then the first five characters after it.
    const QString created = fromUtf8(order.value("created_at", std::string()));
    order["date"] = toUtf8(created.section(QLatin1Char(' '), 0, 0));
    order["time"] = toUtf8(created.section(QLatin1Char(' '), 1).left(5));
}

// Builds a whole order from whatever fields are given, fills the gaps and stores it. What it
// returns is a copy: later changes must go through find to reach the stored order.
Json addOrder(CloudState& state, Json fields)
{
    if (!fields.is_object())
        fields = Json::object();
    const qint64 id = state.nextId("orders");
    // Only a JSON integer is taken as the branch. A missing id, or one given as text, falls back
    // to branch 1.
    const qint64 branchId = fields.value("branch_id", Json()).is_number_integer() ? fields["branch_id"].get<qint64>() : 1;
    CloudMoney money = CloudMoney::ofBranch(state, branchId);
    // The branch supplies currency and precision; a given currency replaces the first and leaves
    // the precision as the branch has it.
    if (fields.value("currency", Json()).is_string())
        money.currency = fields["currency"].get<std::string>();

    // Lines are normalised first, because the subtotal below sums their "total", which a given
    // line may have left out.
    Json products = Json::array();
    for (const auto& given : fields.value("products", Json::array()))
        products.push_back(line(money, given));
    const Json taxes = moneyList(money, fields.value("taxes", Json::array()));
    const Json charges = moneyList(money, fields.value("charges", Json::array()));
    const double subtotal = fields.contains("subtotal") ? amountOf(fields["subtotal"]) : sumOf(products, "total");
    Json discount = fields.value("discount", Json());
    if (discount.is_object() && discount.contains("value"))
        discount["value"] = moneyIn(money, discount["value"]);
    // The discount's "value" is an amount to take off, not a percentage, and without a discount
    // object nothing is taken off.
    const double discountAmount = discount.is_object() ? amountOf(discount.value("value", Json(0))) : 0;
    // A given total wins over the sum. Otherwise a subtotal of 30 with a discount of 5, taxes of 2
    // and charges of 1 comes to 28.
    const double total = fields.contains("total") ? amountOf(fields["total"])
                                                  : subtotal - discountAmount + sumOf(taxes, "amount") + sumOf(charges, "amount");
    const std::string type = idOf(fields.value("type", Json()), "takeaway");
    // Id 7 becomes "ORD-1007" here and "007" as the order number below. The three digits are a
    // minimum width, so id 1234 stays "1234".
    const std::string reference = "ORD-" + std::to_string(1000 + id);
    const std::string number = QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')).toStdString();

    // The status goes in as a bare id and the nulls, empty texts and false flags are placeholders
    // for derive. They must be here before the loop below, since a key that already exists is not
    // overwritten by a caller's value.
    Json order{{"id", id},
               {"uuid", fields.value("uuid", toUtf8(QUuid::createUuid().toString(QUuid::WithoutBraces)))},
               {"reference_no", fields.value("reference_no", Json(reference))},
               {"order_number", fields.value("order_number", Json(number))},
               {"branch_id", branchId},
               {"branch", branchObject(state, branchId)},
               {"type", namedObject(kTypes, type)},
               {"status", idOf(fields.value("status", Json()), "confirmed")},
               {"payment_status", nullptr},
               {"next_status", nullptr},
               {"products", products},
               {"subtotal", money(subtotal)},
               {"taxes", taxes},
               {"charges", charges},
               {"discount", discount},
               {"total", money(total)},
               {"grand_total", nullptr},
               {"due_amount", nullptr},
               {"paid_amount", nullptr},
               {"payments", Json::array()},
               {"currency", money.currency},
               {"customer", fields.value("customer", Json())},
               {"customer_name", ""},
               {"table", fields.value("table", Json())},
               {"register_id", fields.value("register_id", Json())},
               {"session_id", fields.value("session_id", Json())},
               {"notes", fields.value("notes", Json())},
               {"scheduled_at", fields.value("scheduled_at", Json())},
               {"created_at", fields.value("created_at", timeText(Clock::current().now()))},
               {"date", ""},
               {"time", ""},
               {"allow_edit", false},
               {"allow_cancel", false},
               {"allow_refund", false},
               {"allow_update_status", false}};
    // Keys a test gave that the cloud does not fill in itself stay as given.
    for (const auto& [key, value] : fields.items()) {
        // This is how "cart_lines" and "submit_action" reach the order. Keys built above are
        // skipped, so a given "payments" or "allow_edit" has no effect.
        if (!order.contains(key))
            order[key] = value;
    }
    // Runs before the order is stored, so the stored order and the returned copy both carry the
    // finished amounts and flags.
    derive(order);
    orders(state).push_back(order);
    return order;
}

// Translates the cart view's names into those addOrder and line understand. Fields passed in win
// over the cart, so a caller can fix some values and take the rest from the cart; an empty object
// takes everything from it.
Json fieldsFromCart(const Json& cart, Json fields)
{
    if (!fields.is_object())
        fields = Json::object();
    Json products = Json::array();
    for (const auto& item : cart.value("items", Json::array())) {
        // The cart's own line total is passed along, so line keeps it and does not recompute it
        // from price and quantity, which could lose what the cart put into it.
        products.push_back(Json{{"product_id", item.value("product_id", Json())},
                                {"name", item.value("name", Json(""))},
                                {"qty", item.value("qty", Json(1))},
                                {"unit_price", item.value("unitPrice", Json(0))},
                                {"tax_total", item.value("taxTotal", Json(0))},
                                {"total", item.value("total", Json(0))},
                                {"options", item.value("options", Json::array())},
                                {"note", item.value("note", Json())},
                                {"is_takeaway", item.value("is_takeaway", false)}});
    }
    // Tests for the key and not its value: a field the caller set to null stays null and is not
    // filled from the cart.
    const auto keep = [&fields](const char* key, Json value) {
        if (!fields.contains(key))
            fields[key] = std::move(value);
    };
    keep("products", products);
    keep("subtotal", cart.value("subTotal", Json(0)));
    keep("taxes", cart.value("taxes", Json::array()));
    keep("charges", cart.value("charges", Json::array()));
    keep("discount", cart.value("discount", Json()));
    keep("total", cart.value("total", Json(0)));
    keep("customer", cart.value("customer", Json()));
    keep("type", cart.value("order_type", Json("takeaway")));
    return fields;
}

// Makes the short form used by the lists. Keys the order lacks appear as null, so every row has
// the same shape, and the lines shrink to a count and a joined text of names.
Json listRow(const Json& order)
{
    Json row = Json::object();
    for (const char* key : {"id", "uuid", "reference_no", "order_number", "branch_id", "type", "status", "next_status",
                            "payment_status", "total", "due_amount", "customer_name", "table", "date", "time",
                            "scheduled_at", "allow_edit", "allow_cancel", "allow_refund", "allow_update_status"})
        row[key] = order.value(key, Json());
    std::string names;
    qint64 count = 0;
    for (const auto& product : order.value("products", Json::array())) {
        // Counts pieces and not lines: 2 soups and 1 tea give a count of 3 and the names
        // "Soup,Tea". Each quantity is rounded before it is added, so 1.5 counts as 2.
        count += qint64(std::llround(amountOf(product.value("quantity", Json(1)))));
        if (!names.empty())
            names += ",";
        names += idText(product.value("name", Json("")));
    }
    row["products"] = Json{{"count", count}, {"names", names}};
    return row;
}

}  // namespace order_state

namespace {

// Fills in a default set the first time it is read, unless the state already holds an array of its
// own, even an empty one.
Json& reasonRows(CloudState& state)
{
    auto& list = state.data["reasons"];
    if (!list.is_array()) {
        // One type given as an object, as some clouds send it.
        list = Json::array({{{"id", 1}, {"type", "refund"}, {"name", "Customer complaint"}},
                            {{"id", 2}, {"type", "refund"}, {"name", "Wrong item"}},
                            {{"id", 3}, {"type", "cancellation"}, {"name", "Customer left"}},
                            {{"id", 4}, {"type", {{"id", "cancellation"}, {"name", "Cancellation"}}}, {"name", "Kitchen closed"}}});
    }
    return list;
}

// The id alone is not enough: a refund reason does not serve for a cancellation. idOf lets the
// type be plain text or an object, so reason 4 of the default set matches "cancellation" just like
// reason 3.
bool hasReason(CloudState& state, const Json& reasonId, const std::string& type)
{
    for (const auto& reason : reasonRows(state)) {
        if (idText(reason["id"]) == idText(reasonId) && idOf(reason.value("type", Json()), "") == type)
            return true;
    }
    return false;
}

CloudReply notFound()
{
    return CloudReply::json(404, Json{{"message", "Order not found."}});
}

// For requests that are well formed but that the order's current state rules out. Errors in a
// single field go through CloudReply::invalid, which names the field.
CloudReply refused(const std::string& message)
{
    return CloudReply::json(422, Json{{"message", message}});
}

// Runs `answer` on the order the path names, for a signed-in user.
template <class F>
CloudRoute onOrder(F answer)
{
    // The user is checked before the order is looked up, so a request without a user gets the same
    // answer whether or not the order exists. Handlers wrapped here need neither check and receive
    // the stored order itself, so their changes stay.
    return [answer = std::move(answer)](CloudCall& call) -> CloudReply {
        if (!call.user())
            return CloudCall::unauthenticated();
        Json* order = order_state::find(call.state, toUtf8(call.param(QStringLiteral("order"))));
        if (!order)
            return notFound();
        return answer(call, *order);
    };
}

// No parameter and one that is not a whole number both give no filter, so "branch_id=abc" lists
// the orders of all branches.
std::optional<qint64> branchFilter(const CloudRequest& request, const QString& name)
{
    const auto value = request.queryValue(name);
    bool ok = false;
    const qint64 branch = value.value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(branch) : std::nullopt;
}

// An empty filter lets every order through; with a filter set, an order without a branch id does
// not match.
bool inBranch(const Json& order, std::optional<qint64> branch)
{
    return !branch || order.value("branch_id", Json()) == *branch;
}

std::string statusOf(const Json& order)
{
    return idOf(order.value("status", Json()), "");
}

// A missing "scheduled_at" and a null one both mean the order is for now. Together with isFinal
// this splits the open orders between the active and the upcoming list.
bool scheduled(const Json& order)
{
    return !order.value("scheduled_at", Json()).is_null();
}

CloudReply activeOrders(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto branch = branchFilter(call.request, QStringLiteral("branch_id"));
    // Dine-in orders are left out unless the parameter is exactly "1"; "true" does not include
    // them.
    const bool dineIn = call.request.queryValue(QStringLiteral("include_dine_in")) == QStringLiteral("1");
    Json rows = Json::array();
    for (const auto& order : order_state::orders(call.state)) {
        if (inBranch(order, branch) && !isFinal(statusOf(order)) && !scheduled(order) &&
            (dineIn || idOf(order["type"], "") != "dine_in"))
            rows.push_back(order_state::listRow(order));
    }
    return CloudReply::json(200, Json{{"orders", rows}});
}

CloudReply upcomingOrders(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto branch = branchFilter(call.request, QStringLiteral("branch_id"));
    Json rows = Json::array();
    for (const auto& order : order_state::orders(call.state)) {
        // Unlike the active list, this one shows scheduled dine-in orders without being asked to.
        if (inBranch(order, branch) && !isFinal(statusOf(order)) && scheduled(order))
            rows.push_back(order_state::listRow(order));
    }
    return CloudReply::json(200, Json{{"orders", rows}});
}

CloudReply listOrders(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto branch = branchFilter(call.request, QStringLiteral("filters[branch_id]"));
    const auto status = call.request.queryValue(QStringLiteral("filters[status]"));
    Json rows = Json::array();
    for (const auto& order : order_state::orders(call.state)) {
        // The full list has no rule on final, scheduled or dine-in orders. The status filter must
        // equal the id, such as "ready", and a status nobody has gives an empty page.
        if (inBranch(order, branch) && (!status || statusOf(order) == toUtf8(*status)))
            rows.push_back(order_state::listRow(order));
    }
    return CloudReply::page(call.request, rows, 100);
}

CloudReply showOrder(CloudCall&, Json& order)
{
    return CloudReply::json(200, order);
}

// Serves its own route and is also called by orderAnswer, which embeds the body, so a change to
// this shape shows up in the submit and update replies as well.
CloudReply paymentMeta(CloudCall&, Json& order)
{
    Json methods = Json::array();
    for (const Named& method : kPaymentMethods)
        methods.push_back(Json{{"id", method.id}, {"name", method.name}});
    Json summary = Json::object();
    for (const char* key : {"id", "reference_no", "order_number", "currency", "subtotal", "total", "grand_total",
                            "paid_amount", "due_amount", "payment_status"})
        summary[key] = order.value(key, Json());
    return CloudReply::json(200, Json{{"payment_methods", methods}, {"order", summary}});
}

// The session that is open on the register, when `sessionId` names it.
bool sessionOpenOn(CloudState& state, const Json& registerId, const Json& sessionId)
{
    // The first session matching both ids settles the answer, so an open session of another
    // register does not count and a closed one gives false.
    for (const auto& session : register_state::sessions(state)) {
        if (idText(session["id"]) == idText(sessionId) && idText(session.value("pos_register_id", Json())) == idText(registerId))
            return session.value("status", "") == "open";
    }
    return false;
}

bool knownRegister(CloudState& state, const Json& registerId)
{
    // A request without a register id arrives here as null and is turned down before any
    // comparison.
    if (registerId.is_null() || idText(registerId).empty())
        return false;
    for (const auto& row : register_state::registers(state)) {
        if (idText(row["id"]) == idText(registerId))
            return true;
    }
    return false;
}

// Checks everything before it changes anything, so a refused request leaves the order as it was.
// Field errors come first, then the order's own state, and only then is one payment stored per
// tender, so a bill can be split over several methods.
CloudReply storePayment(CloudCall& call, Json& order)
{
    const Json body = call.body();
    const Json& tenders = body.value("payments", Json());
    if (!tenders.is_array() || tenders.empty())
        return CloudReply::invalid("payments", "The payments field is required.");
    for (const auto& tender : tenders) {
        // Only the presence of a method is required. One that is not in kPaymentMethods is
        // accepted and later stored with its id as its name.
        if (!tender.is_object() || idOf(tender.value("method", Json()), "").empty())
            return CloudReply::invalid("payments", "Every payment needs a method.");
        // The amount must be a JSON number: text such as "5" is refused, and so are 0 and negative
        // amounts.
        if (!tender.value("amount", Json()).is_number() || tender["amount"].get<double>() <= 0)
            return CloudReply::invalid("payments", "Every payment needs an amount above 0.");
    }
    const std::string mode = body.value("payment_mode", std::string());
    if (mode != "full" && mode != "partial")
        return CloudReply::invalid("payment_mode", "The payment mode must be full or partial.");
    const Json registerId = body.value("register_id", Json());
    if (!knownRegister(call.state, registerId))
        return CloudReply::invalid("register_id", "The selected register id is invalid.");
    if (!sessionOpenOn(call.state, registerId, body.value("session_id", Json())))
        return CloudReply::invalid("session_id", "No open session on this register has that id.");
    const std::string status = statusOf(order);
    if (status == "cancelled" || status == "refunded")
        return refused("This order can no longer take payments.");
    // Relies on derive having run after the last change. An order with a total of 0 also has
    // nothing due and takes no payment.
    if (amountOf(order["due_amount"]) <= 0)
        return refused("This order is already paid.");
    double offered = 0;
    for (const auto& tender : tenders)
        offered += tender["amount"].get<double>();
    // The small margin absorbs binary rounding: tenders of 0.1 and 0.7 add up to
    // 0.7999999999999999, which must still cover 0.8. In partial mode the sum may fall short, and
    // neither mode refuses more than is due.
    if (mode == "full" && offered + 1e-9 < amountOf(order["due_amount"]))
        return refused("The payments do not cover the amount due.");

    const CloudMoney money = order_state::moneyOf(order);
    for (const auto& tender : tenders) {
        // Each tender gets its own id, while mode, register, session, change and print choice
        // belong to the request and are repeated on every payment of it. "is_voided" starts as
        // false so that derive counts the payment.
        Json stored{{"id", call.state.nextId("payments")},
                    {"method", namedObject(kPaymentMethods, idOf(tender["method"], ""))},
                    {"amount", money(tender["amount"].get<double>())},
                    {"transaction_id", tender.value("transaction_id", Json())},
                    {"gift_card_code", tender.value("gift_card_code", Json())},
                    {"is_voided", false},
                    {"payment_mode", mode},
                    {"register_id", registerId},
                    {"session_id", body["session_id"]},
                    {"with_print", body.value("with_print", Json())},
                    {"customer_given_amount", body.value("customer_given_amount", Json())},
                    {"change_return", body.value("change_return", Json())},
                    {"created_at", timeText(Clock::current().now())}};
        order["payments"].push_back(std::move(stored));
    }
    // One call after all tenders are in is enough; it moves the payment status on to partially
    // paid or paid and may open the order for a refund.
    order_state::derive(order);
    return CloudReply::json(201, Json{{"message", "Payment recorded."}, {"order", order}});
}

// A refund or a cancellation: a reason of that type and a known register.
std::optional<CloudReply> badReversal(CloudCall& call, const Json& body, const std::string& reasonType)
{
    // The reason is checked first, so a request with both ids wrong hears about the reason. An
    // empty result means the caller may go on.
    if (!hasReason(call.state, body.value("reason_id", Json()), reasonType))
        return CloudReply::invalid("reason_id", "The selected reason id is invalid.");
    if (!knownRegister(call.state, body.value("register_id", Json())))
        return CloudReply::invalid("register_id", "The selected register id is invalid.");
    return std::nullopt;
}

// Call it only after badReversal has passed: the body is const, and reading a key from it with []
// requires that the key is there.
Json reversal(const Json& body)
{
    return Json{{"reason_id", body["reason_id"]},
                {"register_id", body["register_id"]},
                {"note", body.value("note", Json())},
                {"refund_payment_method", body.value("refund_payment_method", Json())},
                {"at", timeText(Clock::current().now())}};
}

CloudReply refundOrder(CloudCall& call, Json& order)
{
    const Json body = call.body();
    if (auto bad = badReversal(call, body, "refund"))
        return *bad;
    // Uses the flag derive left on the order, so the rule lives in one place. A second refund
    // stops here, because the first one turned the flag off.
    if (!order.value("allow_refund", false))
        return refused("This order cannot be refunded.");
    // The bare id is enough, since derive expands it. The payment status below must be set before
    // derive runs, as derive keeps "refunded" but would otherwise work out "paid" from the
    // payments.
    order["status"] = "refunded";
    order["payment_status"] = namedObject(kPaymentStatuses, "refunded");
    order["refund"] = reversal(body);
    order_state::derive(order);
    return CloudReply::json(200, Json{{"message", "Order refunded."}, {"order", order}});
}

CloudReply cancelOrder(CloudCall& call, Json& order)
{
    const Json body = call.body();
    if (auto bad = badReversal(call, body, "cancellation"))
        return *bad;
    // True for any order that is not final, including one already served or paid. A second
    // cancellation is refused because derive cleared the flag after the first.
    if (!order.value("allow_cancel", false))
        return refused("This order cannot be cancelled.");
    order["status"] = "cancelled";
    order["cancellation"] = reversal(body);
    order_state::derive(order);
    return CloudReply::json(200, Json{{"message", "Order cancelled."}, {"order", order}});
}

CloudReply moveToNextStatus(CloudCall&, Json& order)
{
    // Reads the flow itself and takes no body, so each call moves one step: "pending" needs five
    // calls to reach "completed", and a sixth is refused.
    const std::string next = nextStatus(statusOf(order));
    if (next.empty())
        return refused("This order has no next status.");
    order["status"] = next;
    order_state::derive(order);
    return CloudReply::json(200, Json{{"message", "Status updated."}, {"order", order}});
}

CloudReply markServed(CloudCall&, Json& order)
{
    const std::string status = statusOf(order);
    // Jumps over the remaining kitchen steps, so "confirmed" can become "served" at once. A
    // pending order has not been confirmed yet and is refused, as is one already served.
    if (status != "confirmed" && status != "preparing" && status != "ready")
        return refused("Only an order in the kitchen can be served.");
    order["status"] = "served";
    order_state::derive(order);
    return CloudReply::json(200, Json{{"message", "Order served."}, {"order", order}});
}

CloudReply listReasons(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // Sends refund and cancellation reasons together, with the type in either of its two forms, so
    // the client has to sort them.
    return CloudReply::page(call.request, reasonRows(call.state), 100);
}


// The register's cart as the cloud holds it under a token (cart_endpoints.cpp
// keeps it there): the lines as chosen, and the cart-wide slots.
Json& rawCart(CloudState& state, const std::string& token)
{
    // Returns the stored cart itself and not the view that cartView makes of it, so writing to the
    // result changes what the next view shows.
    Json& carts = state.data["carts"];
    if (!carts.is_object())
        carts = Json::object();
    (void)cart_state::cartView(state, token);  // makes it when the token is new
    return carts[token];
}

// Once ordered, the cart under the token starts again empty, and a customer
// display watching it shows the welcome page again.
void emptyCart(CloudState& state, const std::string& token)
{
    // Clears the lines and the cart-wide slots only; the order type and branch of the cart are
    // left as they are. The display is told last, so that it sees the emptied cart.
    Json& cart = rawCart(state, token);
    cart["lines"] = Json::array();
    for (const char* slot : {"customer_id", "zone_id", "discount_id", "voucher"})
        cart[slot] = nullptr;
    customer_display::cartChanged(state, token);
}

// What a submit, an update and a round answer: the order's ids and numbers,
// and its payment data when asked for.
CloudReply orderAnswer(CloudCall& call, Json& order, bool withPaymentMeta, int status = 200)
{
    Json reply{{"order_id", order["id"]},
               {"id", order["id"]},
               {"reference_no", order["reference_no"]},
               {"order_number", order["order_number"]}};
    // Takes the body of the payment data endpoint and parses it back, so both answers have one
    // source and cannot drift apart.
    if (withPaymentMeta)
        reply["payment_meta"] = Json::parse(paymentMeta(call, order).body.toStdString());
    return CloudReply::json(status, reply);
}

// The submit by cart token makes one order of the cart per "uuid": the same
// uuid again answers the order it made, whatever the cart holds now.
CloudReply submitOrder(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json body = call.body();
    const Json uuid = body.value("uuid", Json());
    if (!uuid.is_string() || uuid.get<std::string>().empty())
        return CloudReply::invalid("uuid", "The uuid field is required.");
    const bool withMeta = body.value("include_payment_meta", false) == true;
    // Must come before the cart is read. The first submit emptied the cart, so a repeated request
    // would otherwise be told that the cart is empty instead of getting its order. The repeat
    // answers 200, the first submit 201.
    if (Json* known = order_state::findByUuid(call.state, uuid.get<std::string>()))
        return orderAnswer(call, *known, withMeta);
    const std::string token = toUtf8(call.param(QStringLiteral("token")));
    const Json cart = cart_state::cartView(call.state, token);
    if (cart.value("items", Json::array()).empty())
        return CloudReply::invalid("cart", "The cart is empty.");
    // These win over the cart's values in fieldsFromCart, so the type comes from the request, or
    // is "takeaway", whatever the cart says. "cart_lines" keeps the lines as chosen, which lets
    // editOrder load them again with their options.
    Json fields{{"uuid", uuid},
                {"submit_action", body.value("submit_action", Json())},
                {"type", body.value("type", Json("takeaway"))},
                {"branch_id", body.value("branch_id", Json(1))},
                {"register_id", body.value("register_id", Json())},
                {"session_id", body.value("session_id", Json())},
                {"notes", body.value("notes", Json())},
                {"cart_lines", rawCart(call.state, token)["lines"]}};
    if (body.contains("table_id"))
        fields["table"] = Json{{"id", body["table_id"]}};
    Json order = order_state::addOrder(call.state, order_state::fieldsFromCart(cart, std::move(fields)));
    // Only after the order is stored, since both the order's fields and "cart_lines" are read from
    // this cart.
    emptyCart(call.state, token);
    // Looks the order up again because addOrder returned a copy; the answer is built from the
    // stored one.
    return orderAnswer(call, *order_state::find(call.state, idText(order["id"])), withMeta, 201);
}

// Sums the order's money again after its lines changed.
void retotal(Json& order)
{
    // Always sums the lines, unlike addOrder, which accepts a given total. Lines of 12 and 8 with
    // a discount of 5 and taxes of 1.50 give 16.50. Payments stay, so derive can turn a paid order
    // into a partially paid one: 20 paid and a new total of 26 leave 6 due.
    const CloudMoney money = order_state::moneyOf(order);
    const double subtotal = sumOf(order["products"], "total");
    const double discount = order["discount"].is_object() ? amountOf(order["discount"].value("value", Json(0))) : 0;
    order["subtotal"] = money(subtotal);
    order["total"] = money(subtotal - discount + sumOf(order["taxes"], "amount") + sumOf(order["charges"], "amount"));
    order_state::derive(order);
}

// Lines added to an order that went to the kitchen already: once per
// "round_uuid".
CloudReply addRound(CloudCall& call, Json& order)
{
    const Json body = call.body();
    const Json roundUuid = body.value("round_uuid", Json());
    if (!roundUuid.is_string() || roundUuid.get<std::string>().empty())
        return CloudReply::invalid("round_uuid", "The round uuid field is required.");
    Json& rounds = order["rounds"];
    if (!rounds.is_array())
        rounds = Json::array();
    // Checked before the items, so a repeated round gets the usual answer and adds nothing,
    // whatever items it carries.
    if (std::find(rounds.begin(), rounds.end(), roundUuid) != rounds.end())
        return orderAnswer(call, order, false);
    const Json items = body.value("items", Json());
    if (!items.is_array() || items.empty())
        return CloudReply::invalid("items", "The items field is required.");
    const CloudMoney money = order_state::moneyOf(order);
    // New lines gather here first, so an invalid item halfway through leaves the order's products
    // untouched and the round's uuid unrecorded; the same uuid can then be sent again with
    // corrected items.
    Json added = Json::array();
    for (const Json& item : items) {
        const Json productId = item.value("product_id", Json());
        const Json qty = item.value("qty", Json());
        // An id that is not an integer is treated like an unknown product: both leave null here
        // and get the same refusal.
        const Json product = productId.is_number_integer() ? viewer_state::product(call.state, productId.get<qint64>()) : Json();
        if (product.is_null())
            return CloudReply::invalid("items", "The selected product is invalid.");
        // A missing quantity is null and fails here, as do 0, 1.5 and the text "2".
        if (!qty.is_number_integer() || qty.get<qint64>() < 1)
            return CloudReply::invalid("items", "The qty must be at least 1.");
        // The price comes from the product and not from the request: its selling price if it has
        // one, else its price, else 0. Two at 4.50 make a line of 9.00.
        const double unit = amountOf(product.value("selling_price", product.value("price", Json(0))));
        added.push_back(line(money, Json{{"product_id", productId},
                                         {"name", product.value("name", Json(""))},
                                         {"qty", qty},
                                         {"unit_price", unit},
                                         {"total", unit * double(qty.get<qint64>())},
                                         {"note", item.value("note", Json())},
                                         {"is_takeaway", item.value("is_takeaway", false)}}));
    }
    for (Json& kept : added)
        order["products"].push_back(std::move(kept));
    // Recorded once the lines are in, which is what makes a repeat of this uuid stop at the check
    // above.
    rounds.push_back(roundUuid);
    retotal(order);
    return orderAnswer(call, order, false);
}

// The order made again from the cart the register edited it in.
CloudReply updateOrder(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json* order = order_state::find(call.state, toUtf8(call.param(QStringLiteral("order"))));
    if (!order)
        return notFound();
    const std::string token = toUtf8(call.param(QStringLiteral("token")));
    const Json cart = cart_state::cartView(call.state, token);
    if (cart.value("items", Json::array()).empty())
        return CloudReply::invalid("cart", "The cart is empty.");
    // Passing no fields of its own means every value comes from the cart, and it also guarantees
    // that the keys read below exist.
    const Json fields = order_state::fieldsFromCart(cart, Json::object());
    // The order's own currency and precision are kept, even though the lines now come from a cart.
    const CloudMoney money = order_state::moneyOf(*order);
    // The cart's lines replace the old ones entirely; they are not merged. Id, numbers, status and
    // payments stay, so this remains the same order with new contents.
    Json products = Json::array();
    for (const Json& given : fields["products"])
        products.push_back(line(money, given));
    (*order)["products"] = std::move(products);
    (*order)["taxes"] = moneyList(money, fields["taxes"]);
    (*order)["charges"] = moneyList(money, fields["charges"]);
    (*order)["discount"] = fields["discount"];
    (*order)["cart_lines"] = rawCart(call.state, token)["lines"];
    const Json body = call.body();
    // Notes left out of the request stay as they were, while an explicit null clears them.
    if (body.contains("notes"))
        (*order)["notes"] = body["notes"];
    // Needs the new lines, taxes, charges and discount in place. The cart is emptied after that,
    // because "cart_lines" was read from it above.
    retotal(*order);
    emptyCart(call.state, token);
    return orderAnswer(call, *order, body.value("include_payment_meta", false) == true);
}

// The order's lines put into the register's cart under its token, to edit.
CloudReply editOrder(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json* order = order_state::find(call.state, toUtf8(call.param(QStringLiteral("order"))));
    if (!order)
        return notFound();
    // An order submitted from a cart, or updated from one, carries the lines as they were chosen,
    // and these are loaded unchanged.
    Json lines = order->value("cart_lines", Json());
    // Orders added directly have no cart lines, so they are rebuilt from the products with new
    // line ids, empty options and no price override. The result is stored on the order, so opening
    // it again loads the same line ids.
    if (!lines.is_array()) {
        lines = Json::array();
        for (const Json& kept : (*order)["products"]) {
            lines.push_back(Json{{"id", "L" + std::to_string(call.state.nextId("cart_lines"))},
                                 {"product_id", kept.value("product_id", Json())},
                                 {"qty", kept.value("qty", Json(1))},
                                 {"options", Json::object()},
                                 {"note", kept.value("note", Json())},
                                 {"is_takeaway", kept.value("is_takeaway", false)},
                                 {"price_override", nullptr}});
        }
        (*order)["cart_lines"] = lines;
    }
    const std::string token = toUtf8(call.param(QStringLiteral("token")));
    Json& cart = rawCart(call.state, token);
    // Replaces whatever the cart held under this token. The order itself keeps its lines until
    // updateOrder writes the edited cart back.
    cart["lines"] = lines;
    // The order holds its type as an object, while the cart gets the bare id.
    cart["order_type"] = idOf((*order)["type"], "takeaway");
    cart["branch_id"] = order->value("branch_id", Json(1));
    customer_display::cartChanged(call.state, token);
    // The edit form names the order's table, when it has one.
    Json form = Json::object();
    // A missing or null table leaves "form" as an empty object, without a "table" key.
    if (order->value("table", Json()).is_object())
        form["table"] = (*order)["table"];
    return CloudReply::json(200, Json{{"order", *order}, {"cart", cart_state::cartView(call.state, token)}, {"form", form}});
}
}  // namespace

// Handlers wrapped in onOrder get their user check and order lookup from it; the others check the
// user themselves. In the paths, {order} is anything find accepts, and {token} names a cart.
void registerOrderEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("orders/active"), activeOrders);
    routes.api(QStringLiteral("GET"), QStringLiteral("orders/upcoming"), upcomingOrders);
    routes.api(QStringLiteral("GET"), QStringLiteral("orders"), listOrders);
    routes.api(QStringLiteral("GET"), QStringLiteral("orders/{order}/show"), onOrder(showOrder));
    routes.api(QStringLiteral("GET"), QStringLiteral("orders/{order}/payments/meta"), onOrder(paymentMeta));
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/{order}/payments"), onOrder(storePayment));
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/{order}/refund"), onOrder(refundOrder));
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/{order}/cancel"), onOrder(cancelOrder));
    routes.api(QStringLiteral("PATCH"), QStringLiteral("orders/{order}/move-to-next-status"), onOrder(moveToNextStatus));
    routes.api(QStringLiteral("PATCH"), QStringLiteral("orders/{order}/mark-served"), onOrder(markServed));
    routes.api(QStringLiteral("GET"), QStringLiteral("reasons"), listReasons);
    // The segment after "orders/" is a cart's token here, not an order: the order does not exist
    // until this call makes it.
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/{token}"), submitOrder);
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/{order}/rounds"), onOrder(addRound));
    routes.api(QStringLiteral("PUT"), QStringLiteral("orders/{token}/{order}/update"), updateOrder);
    routes.api(QStringLiteral("GET"), QStringLiteral("orders/{token}/{order}/edit"), editOrder);
}

}  // namespace tillora::cloud
