#include <functional>

#include <gtest/gtest.h>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/register_endpoints.h"
#include "data/pos/pos_api.h"
#include "data/remote/page.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

// Sends a call and lets its reply or refusal go: only the request matters.
template <class T>
QCoro::Task<> sent(QCoro::Task<T> call)
{
    // Only refusals are swallowed. Another kind of exception passes through to the test, so a call
    // that breaks for a different reason is still noticed.
    try {
        // The task is a by-value parameter, so it lives in this coroutine's frame until the reply
        // is in.
        co_await std::move(call);
    } catch (const ApiException&) {
        // Routes the stand-in does not serve answer 404.
    }
}

// One row of the table: how to make the call and exactly what must arrive at the cloud. send gets
// the PosApi as a parameter because the row is built before the object it will run against.
struct RecordedCall {
    const char* label;
    std::function<QCoro::Task<>(const PosApi&)> send;
    const char* line;  // method, path and query as sent
    const char* body;  // exact bytes; nullptr for none
};

class PosApiTest : public test::CloudClientTest {
protected:
    PosApi posApi() { return PosApi(api()); }
    // The question mark is added in any case, so a request without a query ends in "?" and the
    // rows below spell it that way. With no request recorded the text is empty and matches no row.
    QString lastLine() const
    {
        const auto request = cloud.lastRequest();
        return request ? request->method + u' ' + request->path + u'?' + request->query : QString();
    }
    // The requests since the last clear in order of arrival, for checks on a sequence of calls.
    QStringList lines() const
    {
        QStringList out;
        for (const auto& request : cloud.requests())
            out << request.method + u' ' + request.path + u'?' + request.query;
        return out;
    }
};

TEST_F(PosApiTest, EveryCallSendsItsMethodPathQueryAndBody)
{
    // An empty options object is left out of the body altogether, as the first addItem row shows.
    const Json noOptions = Json::object();
    // Bodies are compared as bytes, so key order counts: table_ids comes before branch_id because
    // it was put in first. The form of numbers counts too, 10.0 for a real and 1 for an integer.
    const Json mergeBody{{"table_ids", {5, 6}}, {"type", "merge"}, {"branch_id", 1}, {"register_id", 1}, {"session_id", 3}};
    const Json submitBody{{"uuid", "u1"}, {"submit_action", "send_to_kitchen"}};
    const Json payments = Json::array({{{"method", "cash"}, {"amount", 10.0}}});
    // Rules the rows share: POST and PATCH calls without fields send "{}", while GET and DELETE
    // send no body. References are escaped into one path segment, so "R 1/2" becomes R%201%2F2. An
    // absent address, zone, float or note of a session drops its key, and text of blanks counts as
    // absent; a cleared price or item note is sent as null instead.
    const RecordedCall calls[] = {
        // The cart. A line id or order reference with "/" or blanks stays one segment.
        {"getCart", [](const PosApi& a) { return sent(a.getCart("tok")); }, "GET /api/v1/cart/tok?", nullptr},
        {"addItem without options", [&](const PosApi& a) { return sent(a.addItem("tok", 5, 2, noOptions)); },
         "POST /api/v1/cart/tok/items?", R"({"product_id":5,"qty":2})"},
        {"addItem with options",
         [](const PosApi& a) { return sent(a.addItem("tok", 5, 1, Json{{"100", 1002}, {"101", 1011}})); },
         "POST /api/v1/cart/tok/items?", R"({"product_id":5,"qty":1,"options":{"100":1002,"101":1011}})"},
        {"setItemQty", [](const PosApi& a) { return sent(a.setItemQty("tok", "a/b c", 3)); },
         "PUT /api/v1/cart/tok/items/a%2Fb%20c?", R"({"qty":3})"},
        {"removeItem", [](const PosApi& a) { return sent(a.removeItem("tok", "a/b c")); },
         "DELETE /api/v1/cart/tok/items/a%2Fb%20c?", nullptr},
        {"setOrderType", [](const PosApi& a) { return sent(a.setOrderType("tok", "dine_in")); },
         "POST /api/v1/cart/tok/order-types/dine_in?", "{}"},
        {"addCustomer", [](const PosApi& a) { return sent(a.addCustomer("tok", 7)); },
         "POST /api/v1/cart/tok/customers/7?", "{}"},
        {"removeCustomer", [](const PosApi& a) { return sent(a.removeCustomer("tok")); },
         "DELETE /api/v1/cart/tok/customers?", nullptr},
        {"setDeliveryZone", [](const PosApi& a) { return sent(a.setDeliveryZone("tok", 2)); },
         "POST /api/v1/cart/tok/delivery-zones/2?", "{}"},
        {"applyDiscount", [](const PosApi& a) { return sent(a.applyDiscount("tok", 1)); },
         "POST /api/v1/cart/tok/discounts/1?", "{}"},
        {"removeDiscount", [](const PosApi& a) { return sent(a.removeDiscount("tok")); },
         "DELETE /api/v1/cart/tok/discounts?", nullptr},
        {"applyVoucher", [](const PosApi& a) { return sent(a.applyVoucher("tok", "SAVE5")); },
         "POST /api/v1/cart/tok/vouchers?", R"({"code":"SAVE5"})"},
        {"setItemPrice", [](const PosApi& a) { return sent(a.setItemPrice("tok", "L1", 7.5)); },
         "PUT /api/v1/cart/tok/items/L1?", R"({"price_override":7.5})"},
        {"setItemPrice cleared", [](const PosApi& a) { return sent(a.setItemPrice("tok", "L1", std::nullopt)); },
         "PUT /api/v1/cart/tok/items/L1?", R"({"price_override":null})"},
        {"setItemNote empty", [](const PosApi& a) { return sent(a.setItemNote("tok", "L1", QString())); },
         "PUT /api/v1/cart/tok/items/L1?", R"({"note":null})"},
        {"setItemNote", [](const PosApi& a) { return sent(a.setItemNote("tok", "L1", QStringLiteral("No onions"))); },
         "PUT /api/v1/cart/tok/items/L1?", R"({"note":"No onions"})"},
        {"setItemTakeaway", [](const PosApi& a) { return sent(a.setItemTakeaway("tok", "L1", true)); },
         "PUT /api/v1/cart/tok/items/L1?", R"({"is_takeaway":true})"},
        {"clearCart", [](const PosApi& a) { return sent(a.clearCart("tok")); }, "DELETE /api/v1/cart/tok/clear?",
         nullptr},
        // Configuration, menu and tables.
        {"configuration", [](const PosApi& a) { return sent(a.configuration("tok", 2)); },
         "GET /api/v1/pos/viewer/tok/configuration?branch_id=2", nullptr},
        {"menuItems", [](const PosApi& a) { return sent(a.menuItems("tok", 3)); },
         "GET /api/v1/pos/viewer/tok/menu-items/3?", nullptr},
        {"tablesViewer", [](const PosApi& a) { return sent(a.tablesViewer(2)); },
         "GET /api/v1/tables/viewer?branch_id=2", nullptr},
        {"tablesViewer without a branch", [](const PosApi& a) { return sent(a.tablesViewer()); },
         "GET /api/v1/tables/viewer?", nullptr},
        {"tableDetail", [](const PosApi& a) { return sent(a.tableDetail(4)); }, "GET /api/v1/tables/viewer/4?",
         nullptr},
        {"splitTable", [](const PosApi& a) { return sent(a.splitTable(4)); }, "POST /api/v1/tables/viewer/4/split?",
         "{}"},
        {"makeTableAvailable", [](const PosApi& a) { return sent(a.makeTableAvailable(4)); },
         "PATCH /api/v1/tables/viewer/4/make-available?", "{}"},
        {"reserveTable", [](const PosApi& a) { return sent(a.reserveTable(4)); },
         "PATCH /api/v1/tables/viewer/4/reserve?", "{}"},
        {"transferTable", [](const PosApi& a) { return sent(a.transferTable(4, 9)); },
         "POST /api/v1/tables/viewer/4/transfer?", R"({"target_table_id":9})"},
        {"assignTableWaiter", [](const PosApi& a) { return sent(a.assignTableWaiter(4, 7)); },
         "PATCH /api/v1/tables/viewer/4/assign-waiter?", R"({"waiter_id":7})"},
        {"mergeTable", [&](const PosApi& a) { return sent(a.mergeTable(4, mergeBody)); },
         "POST /api/v1/tables/viewer/4/merge?",
         R"({"table_ids":[5,6],"type":"merge","branch_id":1,"register_id":1,"session_id":3})"},
        {"getMergeMeta", [](const PosApi& a) { return sent(a.getMergeMeta(4)); },
         "GET /api/v1/tables/viewer/4/merge/meta?", nullptr},
        // Orders.
        {"submitOrder", [&](const PosApi& a) { return sent(a.submitOrder("tok", submitBody)); },
         "POST /api/v1/orders/tok?", R"({"uuid":"u1","submit_action":"send_to_kitchen"})"},
        {"updateOrder", [&](const PosApi& a) { return sent(a.updateOrder("tok", QStringLiteral("R 1/2"), submitBody)); },
         "PUT /api/v1/orders/tok/R%201%2F2/update?", R"({"uuid":"u1","submit_action":"send_to_kitchen"})"},
        {"addOrderRound",
         [](const PosApi& a) { return sent(a.addOrderRound(12, Json{{"round_uuid", "r1"}, {"items", Json::array()}})); },
         "POST /api/v1/orders/12/rounds?", R"({"round_uuid":"r1","items":[]})"},
        {"editOrder", [](const PosApi& a) { return sent(a.editOrder("tok", 12)); }, "GET /api/v1/orders/tok/12/edit?",
         nullptr},
        {"showOrder", [](const PosApi& a) { return sent(a.showOrder(QStringLiteral("R 1/2"))); },
         "GET /api/v1/orders/R%201%2F2/show?", nullptr},
        {"refundOrder, bare", [](const PosApi& a) { return sent(a.refundOrder(12, 3, 1, QString())); },
         "POST /api/v1/orders/12/refund?", R"({"reason_id":3,"register_id":1})"},
        {"refundOrder, with note and method",
         [](const PosApi& a) {
             // Note and payment method are optional keys; the bare row above shows that with an
             // empty note and no method neither is sent.
             return sent(a.refundOrder(12, 3, 1, QStringLiteral("Cold food"), QStringLiteral("cash")));
         },
         "POST /api/v1/orders/12/refund?",
         R"({"reason_id":3,"register_id":1,"note":"Cold food","refund_payment_method":"cash"})"},
        {"cancelOrder", [](const PosApi& a) { return sent(a.cancelOrder(12, 4, "1", QStringLiteral("Changed mind"))); },
         "POST /api/v1/orders/12/cancel?", R"({"reason_id":4,"register_id":"1","note":"Changed mind"})"},
        {"moveToNextStatus", [](const PosApi& a) { return sent(a.moveToNextStatus(12)); },
         "PATCH /api/v1/orders/12/move-to-next-status?", "{}"},
        {"markServed", [](const PosApi& a) { return sent(a.markServed(12)); }, "PATCH /api/v1/orders/12/mark-served?",
         "{}"},
        {"storePayment", [&](const PosApi& a) { return sent(a.storePayment(12, payments, "single", 1, 3, true)); },
         "POST /api/v1/orders/12/payments?",
         R"({"payments":[{"method":"cash","amount":10.0}],"payment_mode":"single","register_id":1,"session_id":3,"with_print":true})"},
        {"storePayment with cash given",
         [&](const PosApi& a) { return sent(a.storePayment(12, payments, "single", 1, nullptr, false, 20.0, 10.0)); },
         "POST /api/v1/orders/12/payments?",
         R"({"payments":[{"method":"cash","amount":10.0}],"payment_mode":"single","register_id":1,"session_id":null,"with_print":false,"customer_given_amount":20.0,"change_return":10.0})"},
        {"paymentMeta", [](const PosApi& a) { return sent(a.paymentMeta(12)); },
         "GET /api/v1/orders/12/payments/meta?", nullptr},
        {"activeOrders", [](const PosApi& a) { return sent(a.activeOrders(2)); },
         "GET /api/v1/orders/active?branch_id=2&include_dine_in=1", nullptr},
        {"activeOrders without a branch", [](const PosApi& a) { return sent(a.activeOrders()); },
         "GET /api/v1/orders/active?include_dine_in=1", nullptr},
        {"upcomingOrders", [](const PosApi& a) { return sent(a.upcomingOrders(2)); },
         "GET /api/v1/orders/upcoming?branch_id=2", nullptr},
        {"completedOrders", [](const PosApi& a) { return sent(a.completedOrders(2)); },
         "GET /api/v1/orders?filters%5Bstatus%5D=completed&filters%5Bbranch_id%5D=2", nullptr},
        {"reserveOrderNumbers", [](const PosApi& a) { return sent(a.reserveOrderNumbers(1, 1, "dev-1")); },
         "POST /api/v1/orders/offline-numbers?", R"({"branch_id":1,"register_id":1,"device_id":"dev-1"})"},
        // Customers, reasons, cash and branches.
        {"createCustomer",
         [](const PosApi& a) { return sent(a.createCustomer("Rana", "0790", "JO", QStringLiteral("  12 Olive St "), 2)); },
         "POST /api/v1/customers?",
         R"({"name":"Rana","phone":"0790","phone_country_iso_code":"JO","address":"12 Olive St","delivery_zone_id":2,"customer_type":"regular","is_active":true})"},
        {"createCustomer without address or zone",
         [](const PosApi& a) { return sent(a.createCustomer("Rana", "0790", "JO", QStringLiteral("   "))); },
         "POST /api/v1/customers?",
         R"({"name":"Rana","phone":"0790","phone_country_iso_code":"JO","customer_type":"regular","is_active":true})"},
        {"searchCustomers", [](const PosApi& a) { return sent(a.searchCustomers("ra na")); },
         "GET /api/v1/customers?filters%5Bsearch%5D=ra%20na&per_page=20", nullptr},
        {"reasons", [](const PosApi& a) { return sent(a.reasons("refund")); }, "GET /api/v1/reasons?per_page=100",
         nullptr},
        {"cashMovement", [](const PosApi& a) { return sent(a.cashMovement("in", "Float top-up", 50.0, 1)); },
         "POST /api/v1/pos/cash-movements?", R"({"direction":"in","reason":"Float top-up","amount":50.0,"pos_register_id":1})"},
        {"cashMovement with reference and notes",
         [](const PosApi& a) { return sent(a.cashMovement("out", "Supplier", 12.5, 1, "R-9", "Till 2")); },
         "POST /api/v1/pos/cash-movements?",
         R"({"direction":"out","reason":"Supplier","amount":12.5,"pos_register_id":1,"reference":"R-9","notes":"Till 2"})"},
        {"branchDetail", [](const PosApi& a) { return sent(a.branchDetail(2)); }, "GET /api/v1/branches/2?", nullptr},
        // Registers and cash sessions.
        {"registers", [](const PosApi& a) { return sent(a.registers()); }, "GET /api/v1/pos/registers?", nullptr},
        {"createRegister", [](const PosApi& a) { return sent(a.createRegister(Json{{"name", "R"}, {"branch_id", 1}})); },
         "POST /api/v1/pos/registers?", R"({"name":"R","branch_id":1})"},
        {"openSession", [](const PosApi& a) { return sent(a.openSession(1, 3, 100.0, QStringLiteral("  Morning "))); },
         "POST /api/v1/pos/sessions/open?",
         R"({"branch_id":1,"pos_register_id":3,"opening_float":100.0,"notes":"Morning"})"},
        {"openSession bare", [](const PosApi& a) { return sent(a.openSession(1, 3, std::nullopt, QStringLiteral(" "))); },
         "POST /api/v1/pos/sessions/open?", R"({"branch_id":1,"pos_register_id":3})"},
        {"currentSession", [](const PosApi& a) { return sent(a.currentSession(2, 1)); },
         "GET /api/v1/pos/sessions/current?register_id=2&branch_id=1", nullptr},
        {"openSessionsFor", [](const PosApi& a) { return sent(a.openSessionsFor(2)); },
         "GET /api/v1/pos/sessions?filters%5Bstatus%5D=open&filters%5Bpos_register_id%5D=2&per_page=5", nullptr},
        {"sessionShow", [](const PosApi& a) { return sent(a.sessionShow(3)); }, "GET /api/v1/pos/sessions/3?", nullptr},
        {"closingPreview", [](const PosApi& a) { return sent(a.closingPreview(3)); },
         "GET /api/v1/pos/sessions/3/closing-preview?", nullptr},
        {"closeSession", [](const PosApi& a) { return sent(a.closeSession(3, 250.0, 50.0, QStringLiteral("  short "))); },
         "PUT /api/v1/pos/sessions/3/close?",
         R"({"declared_cash":250.0,"carry_forward_amount":50.0,"discrepancy_reason":"short"})"},
        {"closeSession bare", [](const PosApi& a) { return sent(a.closeSession(3, 250.0, std::nullopt, QString())); },
         "PUT /api/v1/pos/sessions/3/close?", R"({"declared_cash":250.0})"},
        {"sessionFormMeta", [](const PosApi& a) { return sent(a.sessionFormMeta(1)); },
         "GET /api/v1/pos/sessions/form/meta?branch_id=1", nullptr},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.label);
        cloud.clearRequests();
        // The temporary PosApi lives until the end of this full expression, which is after runTask
        // has finished; the lambdas get only a reference to it.
        test::runTask(call.send(posApi()));
        // One request for each row: a call that looked something up first would leave a second one
        // here and fail.
        ASSERT_EQ(cloud.requests().size(), 1);
        EXPECT_EQ(lastLine(), QString::fromLatin1(call.line));
        // Rows with nullptr are compared with an empty byte array, so no body and an empty body
        // count as the same.
        EXPECT_EQ(cloud.lastRequest()->body, call.body ? QByteArray(call.body) : QByteArray());
    }
}

TEST_F(PosApiTest, RepliesAreHandedBackByKind)
{
    auto api = posApi();
    // object: a reply that is not an object reads as {}.
    cloud.scriptApi("GET", "cart/tok", CloudReply::json(200, Json::array({1, 2})));
    // The array [1, 2] is valid JSON of the wrong kind; the caller gets an empty object it can
    // still read keys from, not an error.
    EXPECT_EQ(test::runTask(api.getCart("tok")), Json::object());
    cloud.scriptApi("POST", "cart/tok/vouchers", CloudReply::json(200, Json("ok")));
    EXPECT_EQ(test::runTask(api.applyVoucher("tok", "X")), Json::object());

    // list: the named key, else the fallback; neither, or not a list, is empty.
    struct ListCase {
        Json reply;
        std::size_t size;
    } lists[] = {
        {Json{{"orders", {{{"id", 1}}}}, {"data", {{{"id", 2}}, {{"id", 3}}}}}, 1},
        {Json{{"data", {{{"id", 2}}, {{"id", 3}}}}}, 2},
        {Json{{"rows", {{{"id", 2}}}}}, 0},
        {Json{{"orders", "none"}, {"data", {{{"id", 2}}}}}, 0},
        {Json::array({{{"id", 1}}}), 0},
    };
    // The named key decides once it is present, even if its value is unusable: with orders as the
    // text "none" the fallback data is not read, so that row gives 0 and not 1. In the first row
    // both keys hold lists, and the single order wins over the two entries under data.
    for (const auto& c : lists) {
        cloud.scriptApi("GET", "orders", CloudReply::json(200, c.reply));
        EXPECT_EQ(test::runTask(api.completedOrders()).size(), c.size) << c.reply.dump();
    }
    cloud.scriptApi("POST", "orders/offline-numbers", CloudReply::json(200, Json{{"ranges", {{{"id", "r1"}}}}}));
    // The named key differs by call: here it is ranges.
    EXPECT_EQ(test::runTask(api.reserveOrderNumbers(1, 1, "d")), (std::vector<Json>{Json{{"id", "r1"}}}));

    // page items, and the reasons of one type (an object type by its id).
    cloud.scriptApi("GET", "reasons",
                    CloudReply::json(200, Json{{"data",
                                                {{{"id", 1}, {"type", "refund"}},
                                                 {{"id", 2}, {"type", {{"id", "refund"}, {"name", "Refund"}}}},
                                                 {{"id", 3}, {"type", "cancel"}},
                                                 {{"id", 4}}}}}));
    // The type is not part of the request, so the filtering happens after the page has arrived: 1
    // matches by its text, 2 by the id of its type object, 3 is of another type and 4 has none.
    const auto reasons = test::runTask(api.reasons("refund"));
    // Ends the test on a wrong count, since the lines below index both rows.
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_EQ(reasons[0]["id"], 1);
    EXPECT_EQ(reasons[1]["id"], 2);

    // The session open on a register: the "id" of "session", else nothing.
    struct SessionCase {
        Json reply;
        Json id;
    } sessions[] = {
        {Json{{"session", {{"id", 7}, {"status", "open"}}}}, 7},
        {Json{{"session", {{"id", "7"}}}}, "7"},
        {Json{{"session", nullptr}}, nullptr},
        {Json{{"id", 7}}, nullptr},
        {Json{{"session", {{"status", "open"}}}}, nullptr},
    };
    // The id comes back in the form it was sent, so 7 and "7" stay apart. An id outside session is
    // not taken: the reply with only a top-level id gives null.
    for (const auto& c : sessions) {
        cloud.scriptApi("GET", "pos/sessions/current", CloudReply::json(200, c.reply));
        EXPECT_EQ(test::runTask(api.currentSession(1)), c.id) << c.reply.dump();
    }

    // nothing: whatever comes back is dropped.
    cloud.scriptApi("POST", "tables/viewer/4/split", CloudReply::json(200, Json::array()));
    EXPECT_NO_THROW(test::runTask(api.splitTable(4)));

    // Works on a reply already at hand and sends nothing. A missing key gives an empty list, not
    // an error.
    EXPECT_EQ(PosApi::pendingCarryForward(Json{{"pending_carry_forward", {{{"amount", 5}}}}}).size(), 1u);
    EXPECT_TRUE(PosApi::pendingCarryForward(Json{{"meta", 1}}).empty());

    // Failures pass through as the client raised them.
    cloud.scriptApi("GET", "orders/5/show", CloudReply::json(403, Json{{"message", "Forbidden."}}));
    try {
        test::runTask(api.showOrder(5));
        FAIL() << "a refusal must fail the call";
    } catch (const ApiException& error) {
        // The status and the server's own message both reach the caller unchanged.
        EXPECT_EQ(error.statusCode(), 403);
        EXPECT_EQ(error.message(), QStringLiteral("Forbidden."));
    }
}

// resolveSession reads register_id from the configuration it is given and asks for that register's
// open session at the branch. The register is handed back even when it has no session; a value
// that does not read as an integer gives neither and sends nothing.
TEST_F(PosApiTest, ResolveSessionLooksUpTheConfiguredRegisterWhenItIsAnInteger)
{
    auto api = posApi();
    struct Case {
        const char* label;
        Json registerId;
        const char* lookup;  // the request sent, or nullptr for none
        // Null in both expected fields means that no usable register was configured; null in the
        // session alone means that the register has none open.
        Json expectedRegister;
        Json expectedSession;
    } cases[] = {
        {"a number", 1, "GET /api/v1/pos/sessions/current?register_id=1&branch_id=1", 1, 1},
        {"the text of an integer", "1", "GET /api/v1/pos/sessions/current?register_id=1&branch_id=1", "1", 1},
        {"a real", 2.0, "GET /api/v1/pos/sessions/current?register_id=2&branch_id=1", 2.0, nullptr},
        {"a register without a session", 2, "GET /api/v1/pos/sessions/current?register_id=2&branch_id=1", 2, nullptr},
        {"other text", "abc", nullptr, nullptr, nullptr},
        {"null", nullptr, nullptr, nullptr, nullptr},
        {"a list", Json::array({1}), nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        cloud.clearRequests();
        // The query carries the value as an integer, so 2.0 asks for register_id=2, while the
        // returned register keeps the configured form: the text "1" stays text.
        const auto found = test::runTask(api.resolveSession(Json{{"register_id", c.registerId}}, 1));
        // Json compares numbers by value, so 2 and 2.0 are equal here, but the text "1" does not
        // equal the number 1.
        EXPECT_EQ(found.registerId, c.expectedRegister);
        EXPECT_EQ(found.sessionId, c.expectedSession);
        if (c.lookup)
            EXPECT_EQ(lines(), QStringList{QString::fromLatin1(c.lookup)});
        else
            EXPECT_TRUE(cloud.requests().isEmpty());
    }
    cloud.clearRequests();
    // A configuration without the key behaves like one that holds null: no lookup is made.
    const auto missing = test::runTask(api.resolveSession(Json{{"menu_id", 1}}, 1));
    EXPECT_TRUE(missing.registerId.is_null());
    EXPECT_TRUE(cloud.requests().isEmpty());
}

// openSessionExplicit lists the registers, takes the first one not marked as another branch's, and
// creates one if none is left; then it opens the session there. A row may state its branch as
// branch_id, in number or text, or as a branch object with an id.
TEST_F(PosApiTest, OpenSessionExplicitNeverOpensOnAnotherBranchsRegister)
{
    auto api = posApi();
    const Json otherBranch{{"id", 20}, {"name", "Harbour"}, {"branch_id", 2}};
    const Json otherBranchAsObject{{"id", 23}, {"name", "Pier"}, {"branch", {{"id", 2}}}};
    const Json ownBranch{{"id", 21}, {"name", "Counter"}, {"branch", {{"id", 1}, {"name", "Downtown"}}}};
    const Json ownBranchAsText{{"id", 24}, {"name", "Kiosk"}, {"branch_id", "1"}};
    // A missing branch does not rule a register out, so this one is used when it is listed before
    // the branch's own.
    const Json noBranch{{"id", 22}, {"name", "Spare"}};
    struct Case {
        const char* label;
        Json registers;
        Json opened;  // the register the session goes on; null: a new one
    } cases[] = {
        {"the other branch's listed first", Json::array({otherBranch, otherBranchAsObject, ownBranch}), 21},
        {"an own row by text id", Json::array({otherBranch, ownBranchAsText}), 24},
        {"a row without a branch before the own one", Json::array({otherBranch, noBranch, ownBranch}), 22},
        {"only other branches", Json::array({otherBranch, otherBranchAsObject}), nullptr},
        {"no registers", Json::array(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row brings its own registers. The sessions are emptied as well, or those opened by
        // earlier rows would carry over into this one.
        register_state::registers(cloud.state()) = c.registers;
        register_state::sessions(cloud.state()) = Json::array();
        cloud.clearRequests();
        const auto opened = test::runTask(api.openSessionExplicit(1, QStringLiteral(" Morning shift "), 50.0));
        // The requests have a fixed order: list, create only if no register fits, then open, since
        // the open request needs the register's id.
        QStringList expected{QStringLiteral("GET /api/v1/pos/registers?")};
        if (c.opened.is_null())
            expected << QStringLiteral("POST /api/v1/pos/registers?");
        expected << QStringLiteral("POST /api/v1/pos/sessions/open?");
        // Stops the test on a mismatch, because the requests are read by position below.
        ASSERT_EQ(lines(), expected);
        const auto requests = cloud.requests();
        if (c.opened.is_null()) {
            // The register is made for the session's own branch, so branch_id is 1 even where the
            // listed ones belong to branch 2.
            EXPECT_EQ(requests[1].body,
                      QByteArray(R"({"name":{"en":"Register 1"},"branch_id":1,"code":"REG-1","is_active":true,"note":"Auto-created by Tillora"})"));
            // The cloud gives the new register its id, so the expected value is read from its
            // state and not written in the row.
            ASSERT_TRUE(opened.registerId.is_number_integer());
            const Json created = register_state::registers(cloud.state()).back();
            EXPECT_EQ(opened.registerId, created["id"]);
            EXPECT_EQ(created["branch_id"], 1);
        } else {
            EXPECT_EQ(opened.registerId, c.opened);
        }
        // The note is trimmed, so " Morning shift " arrives as "Morning shift". The expected
        // register is the one returned, which ties the reported register to the one the session
        // was really opened on.
        const Json body = *requests.last().json();
        EXPECT_EQ(body, (Json{{"branch_id", 1}, {"pos_register_id", opened.registerId}, {"opening_float", 50.0},
                              {"notes", "Morning shift"}}));
        EXPECT_EQ(opened.sessionId, register_state::sessions(cloud.state()).back()["id"]);
    }

    // A register given: no listing.
    cloud.clearRequests();
    register_state::registers(cloud.state()) = Json::array({ownBranch});
    // With the register passed in, opening is a single request. No float and an empty note leave
    // their keys out of the body.
    const auto given = test::runTask(api.openSessionExplicit(1, QString(), std::nullopt, Json(21)));
    EXPECT_EQ(given.registerId, 21);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("POST /api/v1/pos/sessions/open?")});
    EXPECT_EQ(cloud.lastRequest()->body, QByteArray(R"({"branch_id":1,"pos_register_id":21})"));
}

TEST_F(PosApiTest, OpenSessionExplicitReadsTheSessionFromEachReplyShape)
{
    auto api = posApi();
    // A top-level id goes before session_id, so the first row gives 5 and not 6. An id that is
    // null is passed over, which lets session_id 9 through in the last row. Ids inside a session
    // or body object are found too, and text such as "8" stays text.
    struct Case {
        Json reply;
        Json session;
    } cases[] = {
        {Json{{"id", 5}, {"session_id", 6}}, 5},
        {Json{{"session_id", 6}}, 6},
        {Json{{"session", {{"id", 7}}}}, 7},
        {Json{{"body", {{"id", "8"}}}}, "8"},
        {Json{{"id", nullptr}, {"session_id", 9}}, 9},
    };
    for (const auto& c : cases) {
        cloud.scriptApi("POST", "pos/sessions/open", CloudReply::json(201, c.reply));
        const auto opened = test::runTask(api.openSessionExplicit(1, QString(), std::nullopt, Json(1)));
        // The register comes from the argument, as none of these replies names one.
        EXPECT_EQ(opened.registerId, 1);
        EXPECT_EQ(opened.sessionId, c.session) << c.reply.dump();
    }

    // A 201 alone is not enough: without a session id the call throws ReplyShapeError, so the
    // caller does not get an opened session with a null id.
    for (const Json& reply : {Json::object(), Json{{"session", {{"status", "open"}}}}, Json::array()}) {
        cloud.scriptApi("POST", "pos/sessions/open", CloudReply::json(201, reply));
        EXPECT_THROW(test::runTask(api.openSessionExplicit(1, QString(), std::nullopt, Json(1))), ReplyShapeError)
            << reply.dump();
    }

    // A made register without an id opens nothing.
    register_state::registers(cloud.state()) = Json::array();
    // With no registers listed the call has to create one, and the scripted reply carries a name
    // but no id.
    cloud.scriptApi("POST", "pos/registers", CloudReply::json(201, Json{{"name", "R"}}));
    cloud.clearRequests();
    EXPECT_THROW(test::runTask(api.openSessionExplicit(1, QString())), ReplyShapeError);
    // The failure comes before the open request, so no session is started for a register whose id
    // is unknown.
    EXPECT_TRUE(cloud.requestsTo("POST", "/api/v1/pos/sessions/open").isEmpty());
}

}  // namespace
