// The order routes beside the order store's own: a line's actions
// (remove, cancel, refund, served, complimentary), voided payments, the
// status and print options, and the print preview.
#include "cloud/account_endpoints.h"
#include "cloud/cloud_endpoints.h"
#include "cloud/order_endpoints.h"
#include "cloud/png_image.h"

namespace tillora::cloud {

namespace {

// A complimentary line needs this key; a super admin holds every key.
constexpr auto kComplimentaryPermission = "admin.orders.complimentary";

// Ids are compared as text throughout this code, since a stored id may be a number while the path
// always gives a string.
std::string textOf(const Json& value)
{
    return toUtf8(jsonText(value));
}

// Accepts a status stored as an object with an "id" as well as a bare value.
std::string statusOf(const Json& order)
{
    const Json& status = jsonMember(order, "status");
    return textOf(status.is_object() ? jsonMember(status, "id") : status);
}

// Guards removing and cancelling in lineAction. Refunds do not ask it, so a completed order that
// was paid can still be refunded.
bool isFinal(const Json& order)
{
    const std::string status = statusOf(order);
    return status == "completed" || status == "cancelled" || status == "refunded";
}

CloudReply refused(const std::string& message)
{
    return CloudReply::json(422, Json{{"message", message}});
}

// Both the choice list and the check in complimentary read this list, so a reason a test adds is
// offered and accepted at once. An empty array is kept and not seeded again.
Json& complimentaryReasons(CloudState& state)
{
    auto& list = state.data["complimentary_reasons"];
    if (!list.is_array())
        list = Json::array({{{"id", 5}, {"name", "Birthday treat"}}, {{"id", 6}, {"name", "Service recovery"}}});
    return list;
}

// Wraps a handler with the checks these routes share: the user first (401), then the order (404).
// The handler gets the stored order by reference, so what it changes stays in the state.
template <class F>
CloudRoute onOrder(F answer)
{
    return [answer = std::move(answer)](CloudCall& call) -> CloudReply {
        const auto user = call.user();
        if (!user)
            return CloudCall::unauthenticated();
        Json* order = order_state::find(call.state, toUtf8(call.param(QStringLiteral("order"))));
        if (!order)
            return CloudReply::json(404, Json{{"message", "Order not found."}});
        return answer(call, *user, *order);
    };
}

// The order's line (a "products" entry) whose id the path names.
template <class F>
CloudRoute onLine(F answer)
{
    // Built on onOrder, so the user and the order are already checked here. The line passed on
    // refers into the order's "products", so a handler that erases from that array must not touch
    // the line afterwards.
    return onOrder([answer = std::move(answer)](CloudCall& call, const Json& user, Json& order) -> CloudReply {
        const std::string id = toUtf8(call.param(QStringLiteral("line")));
        for (auto& line : order["products"]) {
            if (textOf(jsonMember(line, "id")) == id)
                return answer(call, user, order, line);
        }
        return CloudReply::json(404, Json{{"message", "Order line not found."}});
    });
}

double quantityOf(const Json& line)
{
    return amountOf(line.value("quantity", Json(0)));
}

// Takes `quantity` off a line (all of it when none), with the order's total.
void reduce(Json& order, Json& line, double quantity)
{
    // The order's own money style is taken first, so the rewritten amounts keep their format.
    const CloudMoney money = order_state::moneyOf(order);
    const double unit = amountOf(line["unit_price"]);
    // With 3 at 12.50 and 2 taken off, 1 is left: the line's total becomes 12.50, and the order's
    // subtotal and total each drop by 25.00.
    const double left = quantityOf(line) - quantity;
    line["quantity"] = left;
    // The quantity is stored under two keys, and both have to change together.
    line["qty"] = left;
    line["total"] = money(unit * left);
    order["subtotal"] = money(amountOf(order["subtotal"]) - unit * quantity);
    order["total"] = money(amountOf(order["total"]) - unit * quantity);
}

CloudReply lineAction(CloudCall& call, const Json&, Json& order, Json& line)
{
    const Json body = call.body();
    const std::string operation = body.value("operation", std::string());
    if (operation != "remove" && operation != "cancel" && operation != "refund")
        return CloudReply::invalid("operation", "The selected operation is invalid.");
    const Json& given = body.value("quantity", Json());
    // A missing or null quantity is allowed and means all that is available. Fractions, numbers
    // sent as text and values below 1 are refused.
    if (!given.is_null() && (!given.is_number_integer() || given.get<qint64>() < 1))
        return CloudReply::invalid("quantity", "The quantity must be at least 1.");
    // Units already refunded cannot be acted on again: with a quantity of 3 and 1 refunded, 2 are
    // available, so a request for 3 is refused.
    const double available = quantityOf(line) - amountOf(line.value("refunded_quantity", Json(0)));
    const double quantity = given.is_null() ? available : double(given.get<qint64>());
    if (quantity > available)
        return CloudReply::invalid("quantity", "The quantity may not be greater than the line's.");
    // A refund leaves the line's quantity and the order's totals as they are and only raises the
    // refunded count. Removing and cancelling lower the quantity and the totals through reduce.
    if (operation == "refund") {
        if (amountOf(order["paid_amount"]) <= 0)
            return refused("Only a paid line can be refunded.");
        line["refunded_quantity"] = amountOf(line.value("refunded_quantity", Json(0))) + quantity;
    } else {
        if (isFinal(order))
            return refused("This order can no longer change.");
        reduce(order, line, quantity);
        // A cancelled line stays in the order even at quantity 0, with the cancelled count as its
        // record. A removed line disappears once nothing is left of it; erasing it makes the line
        // reference invalid, so nothing below may use it.
        if (operation == "cancel")
            line["cancelled_quantity"] = amountOf(line.value("cancelled_quantity", Json(0))) + quantity;
        else if (quantityOf(line) <= 0)
            order["products"].erase(std::find(order["products"].begin(), order["products"].end(), line));
    }
    // Comes after the line and the totals have changed, so that it works on the final values and
    // the reply shows its result.
    order_state::derive(order);
    return CloudReply::json(200, Json{{"message", "Line updated."}, {"order", order}});
}

CloudReply serveLine(CloudCall&, const Json&, Json& order, Json& line)
{
    // Serving a line twice gives the same result. No amount changes, so nothing is derived again.
    line["is_served"] = true;
    return CloudReply::json(200, Json{{"message", "Line served."}, {"order", order}});
}

CloudReply complimentary(CloudCall& call, const Json& user, Json& order, Json& line)
{
    // The permission comes before the body is looked at, so a user without it gets 403 even when
    // the reason is wrong too.
    if (!holdsPermission(call.state, user, kComplimentaryPermission))
        return CloudReply::json(403, Json{{"message", "This action is unauthorized."}});
    const Json body = call.body();
    bool known = false;
    // Compared as JSON values: the number 5 matches a seeded reason, the text "5" does not. A
    // missing reason is null and matches neither seeded one.
    for (const auto& reason : complimentaryReasons(call.state))
        known = known || reason["id"] == body.value("reason_id", Json());
    if (!known)
        return CloudReply::invalid("reason_id", "The selected reason id is invalid.");
    // A repeat would replace the reason and note recorded the first time.
    if (line.value("is_complimentary", false))
        return refused("The line is already complimentary.");
    const CloudMoney money = order_state::moneyOf(order);
    // The line's total has to be read before it is set to zero below. A line of 30 in an order of
    // 100 leaves the order at 70 and the line at 0, while its quantity and unit price stay as they
    // were.
    const double value = amountOf(line["total"]);
    order["subtotal"] = money(amountOf(order["subtotal"]) - value);
    order["total"] = money(amountOf(order["total"]) - value);
    line["total"] = money(0);
    line["is_complimentary"] = true;
    line["complimentary"] = Json{{"reason_id", body["reason_id"]}, {"note", body.value("note", Json())}};
    order_state::derive(order);
    return CloudReply::json(200, Json{{"message", "Line is complimentary."}, {"order", order}});
}

CloudReply complimentaryMeta(CloudCall& call)
{
    // This route names no order, so it does not go through onOrder and checks the user itself.
    if (!call.user())
        return CloudCall::unauthenticated();
    return CloudReply::json(200, Json{{"reasons", complimentaryReasons(call.state)}});
}

CloudReply voidPayment(CloudCall& call, const Json&, Json& order)
{
    const std::string id = toUtf8(call.param(QStringLiteral("payment")));
    // An order without payments runs through the loop without a match and ends in the 404 below.
    for (auto& payment : order["payments"]) {
        if (textOf(payment["id"]) != id)
            continue;
        // Refusing a second void keeps the reason given with the first.
        if (payment.value("is_voided", false))
            return refused("The payment is already voided.");
        // The payment stays in the list and is only marked, so its id can still be found. A
        // request without a reason stores null.
        payment["is_voided"] = true;
        payment["void_reason"] = call.body().value("reason", Json());
        order_state::derive(order);
        return CloudReply::json(200, Json{{"message", "Payment voided."}, {"order", order}});
    }
    return CloudReply::json(404, Json{{"message", "Payment not found."}});
}

CloudReply statusMeta(CloudCall&, const Json&, Json& order)
{
    // These are the stored values as they stand; a field the order lacks is sent as null.
    return CloudReply::json(200, Json{{"status", order["status"]},
                                      {"next_status", order["next_status"]},
                                      {"allow_update_status", order["allow_update_status"]}});
}

// printMeta offers these kinds and printPreview accepts them, so a kind added here works in both.
constexpr const char* kPrintKinds[] = {"invoice", "receipt", "tax_invoice", "kitchen", "bill"};

// What the order can be printed as, with the cloud's print agent and the
// branch's tills beside it, as the till's print dialog reads them.
CloudReply printMeta(CloudCall& call, const Json&, Json& order)
{
    Json kinds = Json::array();
    for (const char* kind : kPrintKinds)
        kinds.push_back(kind);
    Json registers = Json::array();
    // Only the id and name of each register are passed on, not the whole stored record.
    for (const auto& row : jsonMember(call.state.data, "registers"))
        registers.push_back(Json{{"id", row.value("id", Json())}, {"name", row.value("name", Json(""))}});
    return CloudReply::json(200, Json{{"order_id", order["id"]},
                                      {"kinds", kinds},
                                      {"default_kind", "receipt"},
                                      {"agent", {{"id", "printvane-1"}, {"url", "http://10.0.0.5:7310"}, {"key", "agent-key"}}},
                                      {"registers", registers},
                                      {"branches", call.state.data.value("branches", Json::array())}});
}

CloudReply printPreview(CloudCall& call, const Json&, Json& order)
{
    const std::string kind = toUtf8(call.param(QStringLiteral("kind")));
    if (std::find_if(std::begin(kPrintKinds), std::end(kPrintKinds), [&](const char* k) { return kind == k; })
        == std::end(kPrintKinds))
        return CloudReply::json(404, Json{{"message", "Unknown print kind."}});
    // Both query values have to be present and exact; leaving one out is refused like a wrong one.
    if (call.request.queryValue(QStringLiteral("content_type")) != QStringLiteral("image")
        || call.request.queryValue(QStringLiteral("response_type")) != QStringLiteral("json"))
        return refused("Only an image preview as JSON is offered.");
    // The picture is the same for every order and kind; only the fields sent beside it differ.
    const QByteArray png = pngImage(48, 64, Rgb{255, 255, 255}, Rgb{20, 20, 20});
    return CloudReply::json(200, Json{{"body",
                                       {{"order_id", order["id"]},
                                        {"kind", kind},
                                        {"content_type", "image/png"},
                                        {"image", png.toBase64().toStdString()}}}});
}

}  // namespace

void registerOrderActionEndpoints(CloudRoutes& routes)
{
    // The names in braces must match those the handlers ask for with param: "order", "line",
    // "payment" and "kind".
    const QString order = QStringLiteral("orders/{order}");
    routes.api(QStringLiteral("GET"), QStringLiteral("orders/complimentary/meta"), complimentaryMeta);
    routes.api(QStringLiteral("GET"), order + QStringLiteral("/update-status/meta"), onOrder(statusMeta));
    routes.api(QStringLiteral("GET"), order + QStringLiteral("/print"), onOrder(printMeta));
    routes.api(QStringLiteral("GET"), order + QStringLiteral("/print/{kind}/preview"), onOrder(printPreview));
    routes.api(QStringLiteral("PATCH"), order + QStringLiteral("/payments/{payment}/void"), onOrder(voidPayment));
    // Routes with a line in the path go through onLine, so their handlers start with both the
    // order and the line found.
    routes.api(QStringLiteral("POST"), order + QStringLiteral("/lines/{line}/action"), onLine(lineAction));
    routes.api(QStringLiteral("PATCH"), order + QStringLiteral("/lines/{line}/serve"), onLine(serveLine));
    routes.api(QStringLiteral("POST"), order + QStringLiteral("/lines/{line}/complimentary"), onLine(complimentary));
}

}  // namespace tillora::cloud
