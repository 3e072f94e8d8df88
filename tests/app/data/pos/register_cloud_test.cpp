// The stand-in cloud's register routes as the till meets them: the cart, the
// configuration per branch, the menu, registers and sessions.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/register_endpoints.h"
#include "data/pos/cart_map.h"
#include "data/pos/pos_api.h"
#include "data/remote/api_client.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

// Wraps a list call so that it fits a table of calls returning one Json. The task is taken by
// value and moved into the await, so the coroutine owns it while it runs; an exception from the
// call passes through the await to whoever runs the wrapper.
QCoro::Task<Json> itemsAsJson(QCoro::Task<std::vector<Json>> call)
{
    const std::vector<Json> items = co_await std::move(call);
    co_return Json(items);
}

class RegisterCloudTest : public test::CloudClientTest {
protected:
    PosApi posApi() { return PosApi(api()); }
    // Returns a reference into the cart passed in, so it must not be kept once that cart is
    // assigned again. The const lookup adds nothing for a missing index, which is why the tests
    // assert the number of items before reading a line.
    static const Json& line(const Json& cart, std::size_t index) { return cart["items"][index]; }
};

TEST_F(RegisterCloudTest, TheCartAnswersEveryCallWithTheWholeCartAndMergesIdenticalLines)
{
    auto pos = posApi();
    const QString token = QStringLiteral("cart-a");
    Json cart = test::runTask(pos.addItem(token, 1, 2, Json{{"100", 1002}, {"101", 1011}}));
    cart = test::runTask(pos.addItem(token, 1, 1, Json{{"101", 1011}, {"100", 1002}}));
    ASSERT_EQ(cart["items"].size(), 1u) << "the same options in another order join the line";
    EXPECT_EQ(line(cart, 0)["qty"], 3);
    // 9.50 + 1.50 (large) + 1.00 (cheese) a unit.
    EXPECT_EQ(line(cart, 0)["unitPrice"]["amount"], 12.0);
    EXPECT_EQ(line(cart, 0)["total"]["formatted"], "USD 36.00");
    EXPECT_EQ(line(cart, 0)["options"]["100"]["values"][0]["label"], "Large");

    // Value 1001 adds nothing to the 9.50 base price, so this line comes to 9.50. With the merged
    // line at 36.00 and two of product 3 at 1.00 each, the subtotal is 47.50 and the count is 3 +
    // 1 + 2 = 6.
    cart = test::runTask(pos.addItem(token, 1, 1, Json{{"100", 1001}}));
    cart = test::runTask(pos.addItem(token, 3, 2));
    ASSERT_EQ(cart["items"].size(), 3u) << "other options, another product: lines of their own";
    // The line's id is taken from the answer and not made up here. It has to go on naming the same
    // line through the edits of quantity, price, note and takeaway below, until the line is
    // removed.
    const QString water = CartLine(line(cart, 2)).id();
    EXPECT_EQ(CartMap(cart).itemCount(), 6);
    EXPECT_EQ(cart["subTotal"]["amount"], 36.0 + 9.5 + 2.0);
    // 47.5 * 1.1 is 52.25, but 1.1 has no exact binary form, so this comparison allows for
    // rounding. The subtotal is made of halves and whole numbers, which are exact, and can be
    // compared directly.
    EXPECT_DOUBLE_EQ(cart["total"]["amount"].get<double>(), 47.5 * 1.1) << "the exclusive VAT on takeaway";

    cart = test::runTask(pos.setItemQty(token, water, 5));
    EXPECT_EQ(line(cart, 2)["qty"], 5);
    // The new unit price applies to the quantity set just before: 5 at 0.50 make 2.50.
    cart = test::runTask(pos.setItemPrice(token, water, 0.5));
    EXPECT_EQ(line(cart, 2)["total"]["amount"], 2.5);
    EXPECT_EQ(line(cart, 2)["is_price_overridden"], true);
    cart = test::runTask(pos.setItemNote(token, water, QStringLiteral("No ice")));
    EXPECT_EQ(line(cart, 2)["note"], "No ice");
    cart = test::runTask(pos.setItemTakeaway(token, water, true));
    EXPECT_EQ(line(cart, 2)["is_takeaway"], true);
    cart = test::runTask(pos.removeItem(token, water));
    EXPECT_EQ(cart["items"].size(), 2u);

    cart = test::runTask(pos.setOrderType(token, "delivery"));
    cart = test::runTask(pos.setDeliveryZone(token, 1));
    EXPECT_EQ(cart["charges"][0]["id"], "delivery");
    EXPECT_EQ(cart["chargesTotal"]["amount"], 3.0);
    cart = test::runTask(pos.addCustomer(token, 2));
    EXPECT_EQ(cart["customer"]["name"], "Rana Haddad");
    cart = test::runTask(pos.applyDiscount(token, 2));
    EXPECT_EQ(cart["discount"]["value"]["amount"], 2.0);
    // The voucher goes in while discount 2 is still on the cart and takes its place, since the
    // cart has a single discount field. One removeDiscount afterwards is enough to bring that
    // field back to null.
    cart = test::runTask(pos.applyVoucher(token, "SAVE5"));
    EXPECT_EQ(cart["discount"]["name"], "SAVE5");
    cart = test::runTask(pos.removeDiscount(token));
    EXPECT_TRUE(cart["discount"].is_null());
    cart = test::runTask(pos.removeCustomer(token));
    EXPECT_TRUE(cart["customer"].is_null());
    cart = test::runTask(pos.getCart(token));
    EXPECT_EQ(cart["items"].size(), 2u);
    cart = test::runTask(pos.clearCart(token));
    EXPECT_TRUE(cart["items"].empty());
    EXPECT_EQ(cart["total"]["formatted"], "USD 0.00");

    // Refusals come with the fields they are about.
    struct Refusal {
        const char* label;
        // Held as a function so that the request is made inside the try below, one row at a time,
        // and not while the table is being built.
        std::function<QCoro::Task<Json>()> call;
        int status;
    } refusals[] = {
        {"an unknown product", [&] { return pos.addItem(token, 99, 1); }, 422},
        {"no quantity", [&] { return pos.addItem(token, 1, 0); }, 422},
        {"an unknown line", [&] { return pos.setItemQty(token, "L404", 2); }, 404},
        {"an unknown order type", [&] { return pos.setOrderType(token, "teleport"); }, 422},
        {"an unknown voucher", [&] { return pos.applyVoucher(token, "FREE"); }, 422},
        {"an unknown customer", [&] { return pos.addCustomer(token, 77); }, 404},
    };
    for (const auto& refusal : refusals) {
        try {
            // Reaching the next statement means the call was accepted. ADD_FAILURE does not end
            // the test, so the remaining rows still run and the label tells which one went wrong.
            test::runTask(refusal.call());
            ADD_FAILURE() << refusal.label;
        } catch (const ApiException& error) {
            EXPECT_EQ(error.statusCode(), refusal.status) << refusal.label;
            if (refusal.status == 422)
                EXPECT_TRUE(error.body()->contains("errors")) << refusal.label;
        }
    }
}

TEST_F(RegisterCloudTest, TheConfigurationIsPerBranchAndTheMenuNested)
{
    auto pos = posApi();
    const Json downtown = test::runTask(pos.configuration("cart-b", 1));
    EXPECT_EQ(downtown["branch"], (Json{{"id", 1}, {"name", "Downtown"}}));
    EXPECT_EQ(downtown["register_id"], 1);
    EXPECT_EQ(downtown["session_id"], 1);
    EXPECT_EQ(downtown["currency"], "USD");
    // Collects each tax as its type, with "+compound" added where that flag is set. Being a set,
    // it ignores order and repeats: several plain exclusive taxes count once, but an unexpected
    // kind still fails the comparison.
    std::set<std::string> kinds;
    for (const auto& tax : downtown["taxes"])
        kinds.insert(tax["type"].get<std::string>() + (tax["compound"].get<bool>() ? "+compound" : ""));
    EXPECT_EQ(kinds, (std::set<std::string>{"exclusive", "inclusive", "exclusive+compound"}));
    for (const char* key : {"discounts", "delivery_zones", "order_types", "waiters", "customers", "branches"})
        EXPECT_FALSE(downtown[key].empty()) << key;
    EXPECT_TRUE(downtown["money_examples"].contains("ar"));
    EXPECT_EQ(downtown["cart"]["items"], Json::array()) << "a whole, empty cart";

    const Json harbour = test::runTask(pos.configuration("cart-c", 2));
    EXPECT_EQ(harbour["register_id"], 2);
    EXPECT_TRUE(harbour["session_id"].is_null());
    EXPECT_EQ(harbour["currency_precision"], 3);
    // addItem names no branch. The JOD amount with three decimals therefore depends on the
    // configuration call above, which tied "cart-c" to branch 2; without that step first, the
    // expectation has nothing to rest on.
    auto added = pos.addItem("cart-c", 3, 1);
    EXPECT_EQ(test::runTask(std::move(added))["total"]["formatted"], "JOD 1.000")
        << "the cart prices in its configuration's branch";

    const Json menu = test::runTask(pos.menuItems("cart-b", 1));
    EXPECT_EQ(menu["categories"][0]["items"][0]["items"][0]["name"], "Vegan") << "three levels deep";
    // Only the start of the logo's address is compared, because what follows the colon is the port
    // of the local server.
    EXPECT_TRUE(menu["categories"][0]["logo"].get<std::string>().starts_with("http://127.0.0.1:"));
    EXPECT_EQ(menu["products"][0]["options"][1]["values"][1]["price_type"], "percent");
}

TEST_F(RegisterCloudTest, RegistersAndSessions)
{
    auto pos = posApi();
    const auto registers = test::runTask(pos.registers());
    ASSERT_EQ(registers.size(), 3u);
    // A register that has a branch carries it as a nested object in place of a bare branch_id. The
    // third register belongs to no branch and has neither key.
    EXPECT_TRUE(registers[1].contains("branch") && !registers[1].contains("branch_id"));
    EXPECT_FALSE(registers[2].contains("branch") || registers[2].contains("branch_id"));

    // The answer is the bare session id, or null when the register has no open session. Register 2
    // starts without one, which the steps below rely on: the session opened there has to be the
    // only one listed.
    EXPECT_EQ(test::runTask(pos.currentSession(1, 1)), 1);
    EXPECT_TRUE(test::runTask(pos.currentSession(2)).is_null());
    const Json opened = test::runTask(pos.openSession(2, 2, 25.0, QStringLiteral("Evening")));
    EXPECT_EQ(opened["pos_register_id"], 2);
    EXPECT_EQ(opened["opened_by"]["name"], "Mina Cashier");
    EXPECT_EQ(test::runTask(pos.currentSession(2)), opened["id"]);
    const auto openOnTwo = test::runTask(pos.openSessionsFor(2));
    ASSERT_EQ(openOnTwo.size(), 1u);
    EXPECT_EQ(openOnTwo[0]["id"], opened["id"]);
    EXPECT_EQ(test::runTask(pos.sessionShow(opened["id"].get<qint64>()))["notes"], "Evening");
    try {
        // The evening session is still open at this point, so a second one on register 2 is a
        // conflict, answered with 409 and not with the 422 of a bad field.
        test::runTask(pos.openSession(2, 2));
        ADD_FAILURE() << "one open session per register";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.statusCode(), 409);
    }
    // Three registers exist already, so the new one gets id 4. Branch 2 then has registers 2 and
    // 4, and the lookup, made straight on the cloud's state, must go on giving 2.
    const Json created = test::runTask(pos.createRegister(Json{{"name", {{"en", "Bar"}}}, {"branch_id", 2}}));
    EXPECT_EQ(created["id"], 4);
    EXPECT_EQ(register_state::registerOfBranch(cloud.state(), 2), 2) << "the first of the branch";
}

TEST_F(RegisterCloudTest, EveryRegisterRouteRefusesAMissingToken)
{
    // Signs the till out before the first call, so that each request below goes out without a
    // token.
    container->notifier(authTokenProvider)->clear();
    auto pos = posApi();
    // The arguments matter little, as the token is refused before they count: "L1" names a line in
    // a cart that was never filled, yet the expected answer is still unauthorized and not an
    // unknown line. Calls that return lists go through itemsAsJson to share the table's type.
    std::vector<std::function<QCoro::Task<Json>()>> reads{
        [&] { return pos.getCart("t"); },
        [&] { return pos.addItem("t", 1, 1); },
        [&] { return pos.setItemQty("t", "L1", 1); },
        [&] { return pos.removeItem("t", "L1"); },
        [&] { return pos.setOrderType("t", "dine_in"); },
        [&] { return pos.addCustomer("t", 1); },
        [&] { return pos.removeCustomer("t"); },
        [&] { return pos.setDeliveryZone("t", 1); },
        [&] { return pos.applyDiscount("t", 1); },
        [&] { return pos.removeDiscount("t"); },
        [&] { return pos.applyVoucher("t", "SAVE5"); },
        [&] { return pos.clearCart("t"); },
        [&] { return pos.configuration("t"); },
        [&] { return pos.menuItems("t", 1); },
        [&] { return pos.tablesViewer(); },
        [&] { return pos.createRegister(Json{{"name", "R"}, {"branch_id", 1}}); },
        [&] { return pos.openSession(1, 3); },
        [&] { return pos.currentSession(1); },
        [&] { return pos.sessionShow(1); },
        [&] { return itemsAsJson(pos.registers()); },
        [&] { return itemsAsJson(pos.openSessionsFor(1)); },
    };
    for (std::size_t i = 0; i < reads.size(); ++i) {
        try {
            test::runTask(reads[i]());
            // The calls have no labels, so a failure names its position in the table, counted from
            // 0.
            ADD_FAILURE() << "call " << i << " went through without a token";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.kind(), ApiErrorKind::unauthorized) << "call " << i;
        }
    }
}

}  // namespace
