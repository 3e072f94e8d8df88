/*
 * Checks the cart arithmetic the register uses when it works without the cloud. An engine is made
 * from menu, taxes and settings, lines and order-wide values are set on it, and build() turns them
 * into the cart as JSON. Expected amounts come from a table worked out by hand, and further tests
 * cover the key order, edits by line id, money texts by language and input of the wrong kind. No
 * network, clock or event loop is involved, and the engines are made anew inside the tests, so
 * nothing carries over between them.
 */
#include <gtest/gtest.h>

#include "data/pos/offline_cart_engine.h"

using namespace tillora;

namespace {

// Prices, taxes and options of the cases below; every total is worked out
// by hand beside its case.
constexpr auto menu = R"([
  {"id": 1, "name": "Tea", "selling_price": 10, "taxes": [{"id": 1, "name": "VAT", "rate": 10}]},
  {"id": 2, "name": "Cake", "price": 10, "taxes": [{"id": 2, "rate": 10, "type": "inclusive"}]},
  {"id": 3, "name": "Plate", "selling_price": 100,
   "taxes": [{"id": 3, "rate": 10, "compound": true}, {"id": 4, "rate": 10}]},
  {"id": 4, "name": "Platter", "selling_price": 100,
   "taxes": [{"id": 3, "rate": 10, "compound": 1}, {"id": 5, "rate": 10, "compound": true}]},
  {"id": 5, "name": "Juice", "selling_price": {"amount": 50}},
  {"id": 6, "name": "Burger", "selling_price": 110, "taxes": [{"id": 9, "rate": 10, "type": "inclusive"}]},
  {"id": 7, "name": "Pizza", "price": {"amount": 20}, "options": [
     {"id": 10, "name": "Size", "values": [{"id": 100, "label": "Large", "price": 10, "price_type": "percent"},
                                          {"id": 101, "label": "Small", "price": {"amount": -2}}]},
     {"id": "11", "name": "Extra", "values": [{"id": "110", "label": "Cheese", "price": "1.5"},
                                             {"id": 111, "label": "Olives", "price": 5, "price_type": "percentage"}]}]},
  {"id": 8, "name": "Soup", "selling_price": 10, "taxes": [{"id": 12, "rate": 10, "order_types": ["dine_in"]}]},
  {"id": 9, "name": "Water"},
  {"id": 11, "name": "Fries", "selling_price": 110},
  {"id": 12, "name": "Wrap", "selling_price": 110, "taxes": [{"id": 9, "rate": 30, "type": "inclusive"},
                                                             {"id": 9, "rate": 10, "type": "inclusive"}]}
])";

// Product 9 has no price on the menu, so its local price of 3 is used. Product 5 has 50 on the
// menu and 999 locally, so a total built on 999 would show that the wrong source won.
OfflineCartEngine makeEngine(const char* taxes = "[]", const char* orderType = "takeaway",
                             const char* examples = "null")
{
    return OfflineCartEngine({.basePrices = {{9, 3.0}, {5, 999.0}},
                              .productUuids = {{1, QStringLiteral("uuid-tea")}},
                              .menuProducts = Json::parse(menu),
                              .taxes = Json::parse(taxes),
                              .orderType = QString::fromUtf8(orderType),
                              .currency = QStringLiteral("SAR"),
                              .precision = 2,
                              .moneyExamples = Json::parse(examples),
                              .languageCode = QStringLiteral("en"),
                              .settlementPrecision = std::nullopt});
}

// at() throws when the key is missing, so an absent amount fails the test instead of reading as 0.
double amountOf(const Json& money)
{
    return money.at("amount").get<double>();
}

// Returns keys in the order the object holds them. The expected lists are not alphabetical, so the
// tests depend on a JSON type that keeps insertion order.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// One call of addItem. The options are JSON text that maps an option id to the chosen value id.
struct Add {
    qint64 productId;
    const char* options = "{}";
    qint64 qty = 1;
};

// Expected amounts of one cart line. The unit price is for one piece without tax; the tax and the
// total are for the whole quantity. Tea at 10 with 10 % tax, twice, is {10, 2, 22}.
struct Line {
    double unitPrice;
    double taxTotal;
    double total;
};

// One cart and the amounts expected of it. Taxes, discount and zone are JSON text, where "null"
// means none, and the text in why names the case when a check fails.
struct CartCase {
    const char* why;
    const char* taxes;
    const char* orderType;
    std::vector<Add> adds;
    const char* discount;
    const char* zone;
    // Expected.
    std::vector<Line> lines;
    // The sum of the line totals, so it includes the product taxes. An inclusive order tax is
    // taken out of the lines first: a gross line of 110 counts as 100 here.
    double subTotal;
    // One entry for each order tax that applies, in order. A tax filtered out by order type has no
    // entry, but an inclusive tax already charged on the lines keeps one of 0.
    std::vector<double> orderTaxes;
    // 0 stands for no charge at all, and the cart's list of charges is then expected to be empty.
    double fee;
    // The value after the cap: 80 fixed or 150 % on a cart of 50 both give 50. It is 0 when the
    // case has no discount.
    double discountValue;
    // Subtotal plus order taxes plus fee minus discount. The taxed delivery gives 50 + 5.5 + 5 =
    // 60.5, where the tax is 10 % of 55.
    double total;
};

const char* const serviceTax = R"([{"id": 20, "name": "Service", "rate": 10}])";
const char* const includedOrderTax = R"([{"id": 21, "name": "VAT", "rate": 10, "type": "inclusive"}])";

// Compound taxes build on the price and on earlier compounds: two of 10 % on 100 give 10 and then
// 10 % of 110, which is 11. Beside a plain tax of 10 % a single compound still gives 10. A tax
// with the same id on product and order is charged once: a burger at 110 holds 100 + 10, so the
// order entry is 0. With fries beside it, which lack that tax, the order entry is the fries' 10,
// and the total is 110 + 100 + 10 = 220.
const CartCase cartCases[] = {
    {"exclusive product tax, qty 2", "[]", "takeaway", {{1, "{}", 2}}, "null", "null",
     {{10, 2, 22}}, 22, {}, 0, 0, 22},
    {"inclusive product tax: 20 / 1.1", "[]", "takeaway", {{2, "{}", 2}}, "null", "null",
     {{10 / 1.1, 20 - 20 / 1.1, 20}}, 20, {}, 0, 0, 20},
    {"compound listed first is computed last: 10 + 10", "[]", "takeaway", {{3}}, "null", "null",
     {{100, 20, 120}}, 120, {}, 0, 0, 120},
    {"two compounds: 10 + 11", "[]", "takeaway", {{4}}, "null", "null",
     {{100, 21, 121}}, 121, {}, 0, 0, 121},
    {"exclusive order tax on the line", serviceTax, "takeaway", {{5}}, "null", "null",
     {{50, 0, 50}}, 50, {5}, 0, 0, 55},
    {"inclusive order tax: 110 gives 100 + 10", includedOrderTax, "takeaway", {{11}}, "null", "null",
     {{100, 0, 100}}, 100, {10}, 0, 0, 110},
    {"order-type filters leave both taxes out",
     R"([{"id": 22, "rate": 10, "order_types": ["delivery"]}])", "takeaway", {{8}}, "null", "null",
     {{10, 0, 10}}, 10, {}, 0, 0, 10},
    {"order-type filters keep the dine-in taxes: 5 % of 11",
     R"([{"id": 22, "rate": 10, "order_types": ["delivery"]}, {"id": 23, "rate": 5, "order_types": ["dine_in"]}])",
     "dine_in", {{8}}, "null", "null", {{10, 1, 11}}, 11, {0.55}, 0, 0, 11.55},
    {"percent-priced option on the base price: 20 + 2 + 1.5", "[]", "takeaway",
     {{7, R"({"10": 100, "11": "110"})", 2}}, "null", "null", {{23.5, 0, 47}}, 47, {}, 0, 0, 47},
    {"percentage price and a negative amount: 20 - 2 + 1", "[]", "takeaway",
     {{7, R"({"10": "101", "11": 111})"}}, "null", "null", {{19, 0, 19}}, 19, {}, 0, 0, 19},
    {"option pairs that match nothing", "[]", "takeaway",
     {{7, R"({"99": 100, "10": 999, "11": ["110"]})"}}, "null", "null", {{20, 0, 20}}, 20, {}, 0, 0, 20},
    {"no menu price: the local product's", "[]", "takeaway", {{9, "{}", 3}}, "null", "null",
     {{3, 0, 9}}, 9, {}, 0, 0, 9},
    {"product on no menu and no local price", "[]", "takeaway", {{404}}, "null", "null",
     {{0, 0, 0}}, 0, {}, 0, 0, 0},
    {"percent discount 10 of 50", "[]", "takeaway", {{5}}, R"({"id": 1, "name": "Ten", "type": "percentage", "value": 10})",
     "null", {{50, 0, 50}}, 50, {}, 0, 5, 45},
    {"fixed discount 80 capped at 50", "[]", "takeaway", {{5}}, R"({"id": 2, "type": "fixed", "value": 80})", "null",
     {{50, 0, 50}}, 50, {}, 0, 50, 0},
    {"percent discount 150 capped at 50", "[]", "takeaway", {{5}}, R"({"id": 3, "type": "percent", "value": 150})",
     "null", {{50, 0, 50}}, 50, {}, 0, 50, 0},
    {"discount_type and amount", "[]", "takeaway", {{5}}, R"({"id": 4, "discount_type": "FIXED", "amount": 7})", "null",
     {{50, 0, 50}}, 50, {}, 0, 7, 43},
    {"discount on the subtotal with the inclusive order tax: 10 % of 110", includedOrderTax, "takeaway", {{11}},
     R"({"id": 5, "type": "PERCENT", "value": 10})", "null", {{100, 0, 100}}, 100, {10}, 0, 11, 99},
    {"delivery fee as a number, taxed with the order", serviceTax, "delivery", {{5}}, "null",
     R"({"id": 1, "name": "North", "fee": 5})", {{50, 0, 50}}, 50, {5.5}, 5, 0, 60.5},
    {"delivery fee as an object", "[]", "delivery", {{5}}, "null", R"({"id": 2, "fee": {"amount": 5}})",
     {{50, 0, 50}}, 50, {}, 5, 0, 55},
    {"delivery fee as text is no fee", "[]", "delivery", {{5}}, "null", R"({"id": 3, "fee": "5.00"})",
     {{50, 0, 50}}, 50, {}, 0, 0, 50},
    {"shared inclusive tax charged once: total is the gross", R"([{"id": 9, "rate": 10, "type": "inclusive"}])",
     "takeaway", {{6}}, "null", "null", {{100, 10, 110}}, 110, {0}, 0, 0, 110},
    {"shared inclusive tax beside a line without it", R"([{"id": 9, "rate": 10, "type": "inclusive"}])", "takeaway",
     {{6}, {11}}, "null", "null", {{100, 10, 110}, {100, 0, 100}}, 210, {10}, 0, 0, 220},
    {"one inclusive id twice on a product: the later rate, once", "[]", "takeaway", {{12}}, "null", "null",
     {{100, 10, 110}}, 110, {}, 0, 0, 110},
    {"one inclusive id twice on the order: one entry", R"([{"id": 21, "rate": 10, "type": "inclusive"},
                                                           {"id": 21, "rate": 10, "type": "inclusive"}])",
     "takeaway", {{11}}, "null", "null", {{100, 0, 100}}, 100, {10}, 0, 0, 110},
    {"exclusive order tax leaves the inclusive line tax out: 10 % of (11 + 10 / 1.1)", serviceTax, "takeaway",
     {{1}, {2}}, "null", "null", {{10, 1, 11}, {10 / 1.1, 10 - 10 / 1.1, 10}}, 21, {1.1 + 1 / 1.1}, 0, 0,
     22.1 + 1 / 1.1},
    {"empty cart: taxes on the fee, fixed discount capped at 0",
     R"([{"id": 20, "rate": 10}, {"id": 21, "rate": 10, "type": "inclusive"}])", "delivery", {},
     R"({"id": 6, "type": "fixed", "value": 5})", R"({"id": 4, "fee": 10})", {}, 0, {1, 0}, 10, 0, 11},
};

TEST(OfflineCartEngineTest, CartsComputedByHand)
{
    for (const CartCase& c : cartCases) {
        SCOPED_TRACE(c.why);
        // A new engine for each case, so that no line, discount or zone is left from the one
        // before.
        OfflineCartEngine engine = makeEngine(c.taxes, c.orderType);
        for (const Add& add : c.adds)
            engine.addItem(add.productId, Json::parse(add.options), add.qty);
        engine.setDiscount(Json::parse(c.discount));
        engine.setDeliveryZone(Json::parse(c.zone));
        const Json cart = engine.build();

        const Json& items = cart.at("items");
        // Fatal on purpose: with fewer items than expected, the indexing below would read past the
        // end.
        ASSERT_EQ(items.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            // The amounts are unrounded doubles, such as 10 / 1.1, so they are compared within a
            // tiny tolerance and not for equality.
            EXPECT_NEAR(amountOf(items[i].at("unitPrice")), c.lines[i].unitPrice, 1e-9);
            EXPECT_NEAR(amountOf(items[i].at("taxTotal")), c.lines[i].taxTotal, 1e-9);
            EXPECT_NEAR(amountOf(items[i].at("total")), c.lines[i].total, 1e-9);
        }
        EXPECT_NEAR(amountOf(cart.at("subTotal")), c.subTotal, 1e-9);
        ASSERT_EQ(cart.at("taxes").size(), c.orderTaxes.size());
        for (std::size_t i = 0; i < c.orderTaxes.size(); ++i)
            EXPECT_NEAR(amountOf(cart.at("taxes")[i].at("amount")), c.orderTaxes[i], 1e-9) << "order tax " << i;
        EXPECT_NEAR(amountOf(cart.at("chargesTotal")), c.fee, 1e-9);
        EXPECT_EQ(cart.at("charges").size(), c.fee > 0 ? 1u : 0u);
        // Without a discount the cart holds null there. The other branch then makes sure the case
        // expected none, so a discount that got lost cannot pass unnoticed.
        if (cart.at("discount").is_object())
            EXPECT_NEAR(amountOf(cart.at("discount").at("value")), c.discountValue, 1e-9);
        else
            EXPECT_EQ(c.discountValue, 0);
        EXPECT_NEAR(amountOf(cart.at("total")), c.total, 1e-9);
    }
}

TEST(OfflineCartEngineTest, KeysOfTheCartAndItsLinesInOrder)
{
    OfflineCartEngine engine = makeEngine(serviceTax, "delivery");
    // addItem gives no id when it adds nothing. With a quantity of 2 there is one, so it can be
    // dereferenced.
    const QString lineId = *engine.addItem(7, Json::parse(R"({"10": 100})"), 2);
    engine.setNote(lineId, QStringLiteral("no onions"));
    engine.setPriceOverride(lineId, 18);
    // The "extra" key is there to be dropped: the cart shows just id, name and value.
    engine.setDiscount(Json::parse(R"({"id": 1, "name": "Ten", "type": "percent", "value": 10, "extra": true})"));
    engine.setDeliveryZone(Json::parse(R"({"id": 1, "fee": 4})"));
    engine.setCustomer(Json::parse(R"({"id": 5, "name": "Mona", "phone": "055"})"));
    const Json cart = engine.build();

    EXPECT_EQ(keysOf(cart), (std::vector<std::string>{"items", "subTotal", "total", "taxes", "charges",
                                                      "chargesTotal", "discount", "customer"}));
    const Json& line = cart["items"][0];
    EXPECT_EQ(keysOf(line), (std::vector<std::string>{"id", "qty", "item", "unitPrice", "taxTotal", "total",
                                                      "is_price_overridden", "original_price", "options", "note",
                                                      "is_takeaway"}));
    EXPECT_EQ(keysOf(line["unitPrice"]), (std::vector<std::string>{"formatted", "amount", "precision", "currency"}));
    EXPECT_EQ(line["id"], toUtf8(lineId));
    EXPECT_EQ(line["item"].dump(), R"({"id":7,"name":"Pizza"})");
    // The chosen option is written under its option id with the labels of its values; the ids and
    // prices of the values are left out.
    EXPECT_EQ(line["options"].dump(), R"({"10":{"name":"Size","values":[{"label":"Large"}]}})");
    EXPECT_EQ(line["note"], "no onions");
    EXPECT_EQ(line["is_price_overridden"], true);
    EXPECT_EQ(line["is_takeaway"], false);
    // The option's 10 % is taken of the menu price of 20 and not of the override. 10 % of 18 would
    // be 1.8 and the unit price 19.8.
    EXPECT_EQ(line["unitPrice"].dump(), R"({"formatted":"SAR 20","amount":20.0,"precision":2,"currency":"SAR"})")
        << "override 18 plus the option's 2";
    // The price without the override, option included: 20 + 2.
    EXPECT_EQ(line["original_price"].dump(), R"({"formatted":"SAR 22","amount":22.0,"precision":2,"currency":"SAR"})");
    // Quantity and product id must stay whole numbers in the JSON, unlike amounts, which are
    // written as 40.0 or 4.0.
    EXPECT_TRUE(line["qty"].is_number_integer());
    EXPECT_TRUE(line["item"]["id"].is_number_integer());
    // The tax covers lines and fee, 10 % of 40 + 4. The text drops the trailing zero that a
    // precision of 2 would allow, while the amount stays a number.
    EXPECT_EQ(cart["taxes"][0].dump(),
              R"({"id":20,"name":"Service","amount":{"formatted":"SAR 4.4","amount":4.4,"precision":2,"currency":"SAR"}})");
    EXPECT_EQ(cart["charges"].dump(),
              R"([{"id":"delivery","name":"Delivery","amount":{"formatted":"SAR 4","amount":4.0,"precision":2,"currency":"SAR"}}])");
    // The discount's value is worked out on the 40 of the lines without the fee, which gives 4.
    EXPECT_EQ(keysOf(cart["discount"]), (std::vector<std::string>{"id", "name", "value"}));
    EXPECT_EQ(cart["discount"]["id"], 1);
    EXPECT_EQ(cart["customer"].dump(), R"({"id":5,"name":"Mona","phone":"055"})");

    // 40 + 4 fee + 4.4 tax − 4 discount.
    EXPECT_NEAR(amountOf(cart["total"]), 44.4, 1e-9);
    EXPECT_EQ(engine.build(), cart) << "building changes nothing";

    // Each setter takes its own empty value to clear: an empty text for the note, nullopt for the
    // price and a JSON null for discount and customer.
    engine.setNote(lineId, QString());
    engine.setPriceOverride(lineId, std::nullopt);
    engine.setDiscount(Json());
    engine.setCustomer(Json());
    const Json plain = engine.build();
    EXPECT_FALSE(plain["items"][0].contains("note")) << "an empty note clears it";
    EXPECT_EQ(plain["items"][0]["is_price_overridden"], false);
    EXPECT_TRUE(plain["discount"].is_null());
    EXPECT_TRUE(plain["customer"].is_null());
    // The zone was not cleared, so its fee stays while the rest goes.
    EXPECT_EQ(plain["chargesTotal"]["amount"], 4.0);
}

TEST(OfflineCartEngineTest, LinesAreNeverMergedAndChangeByTheirId)
{
    OfflineCartEngine engine = makeEngine();
    EXPECT_TRUE(engine.isEmpty());
    // The ids are kept to address the lines later, since positions shift when a line is removed.
    const QString first = *engine.addItem(1);
    const QString second = *engine.addItem(1);
    const QString third = *engine.addItem(5, Json::object(), 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(engine.lines().size(), 3u) << "the same product twice makes two lines";
    EXPECT_EQ(engine.lines()[0].productUuid, QStringLiteral("uuid-tea"));
    // Product 5 has no entry among the uuids, so its line carries none.
    EXPECT_FALSE(engine.lines()[2].productUuid);
    EXPECT_EQ(engine.addItem(1, Json::object(), 0), std::nullopt) << "a quantity below 1 adds nothing";

    engine.setQty(second, 4);
    EXPECT_EQ(engine.lines()[1].qty, 4);
    // An id that matches no line is ignored. The line count and ids checked further down would
    // show a line added or changed by mistake.
    engine.setQty(QStringLiteral("no-such-line"), 9);
    engine.setTakeaway(third, true);
    EXPECT_EQ(engine.build()["items"][2]["is_takeaway"], true);

    engine.setQty(first, 0);
    ASSERT_EQ(engine.lines().size(), 2u) << "quantity 0 removes the line";
    EXPECT_EQ(engine.lines()[0].id, second);
    engine.remove(third);
    ASSERT_EQ(engine.lines().size(), 1u);
    // A negative quantity removes the line just as 0 does, so no line can be left with a quantity
    // below 1.
    engine.setQty(second, -1);
    EXPECT_TRUE(engine.isEmpty());

    // Fills every order-wide value before clearing, so the checks below prove that clear() reset
    // them and not that they were empty from the start.
    engine.addItem(5);
    engine.setOrderType(QStringLiteral("delivery"));
    engine.setDiscount(Json::parse(R"({"id": 1, "value": 1})"));
    engine.setDeliveryZone(Json::parse(R"({"id": 1, "fee": 3})"));
    engine.setCustomer(Json::parse(R"({"id": 2})"));
    engine.clear();
    EXPECT_TRUE(engine.isEmpty());
    EXPECT_TRUE(engine.discount().is_null());
    EXPECT_TRUE(engine.deliveryZone().is_null());
    EXPECT_TRUE(engine.customer().is_null());
    EXPECT_EQ(engine.orderType(), u"delivery") << "the order type stays";
    // With the zone gone there is no fee either, so the total is 0 although the order type is
    // still delivery.
    EXPECT_EQ(engine.build()["total"]["amount"], 0.0);
}

TEST(OfflineCartEngineTest, MoneyTextsAndNamesFollowTheLanguage)
{
    // The texts are samples of how money looks in a language. The engine takes the place of the
    // currency and the separators from them, so the English sample puts a comma into 1,320 and the
    // Arabic one puts the currency last.
    OfflineCartEngine engine =
        makeEngine("[]", "takeaway", R"({"en": ["SAR 1,234.50", "-SAR 1,234.50"], "ar": ["1.234,50 ر.س"]})");
    const auto line = engine.addItem(7, Json::parse(R"({"10": 100})"), 60);  // 22 × 60
    EXPECT_EQ(engine.build()["total"]["formatted"], "SAR 1,320");
    engine.setPriceOverride(*line, 0.0049);  // (0.0049 + 2) × 60 = 120.294
    // One piece costs 2.0049, shown as 2 after rounding to two places. The total comes from the
    // unrounded price: 60 × 2 would be 120, but 120.29 is shown.
    EXPECT_EQ(engine.build()["items"][0]["unitPrice"]["formatted"], "SAR 2");
    EXPECT_EQ(engine.build()["total"]["formatted"], "SAR 120.29");
    EXPECT_NEAR(amountOf(engine.build()["total"]), 120.294, 1e-9) << "the amount stays unrounded";

    // Nothing is stored as finished text, so a change of language shows in the next build without
    // touching the lines.
    engine.setLanguageCode(QStringLiteral("ar"));
    EXPECT_EQ(engine.build()["total"]["formatted"], "120,29 ر.س") << "rebuilt in the new language";

    OfflineCartEngine named(
        {.menuProducts = Json::parse(R"([{"id": 1, "name": {"en": "Tea", "ar": "شاي"}, "selling_price": 4}])"),
         .languageCode = QStringLiteral("ar")});
    named.addItem(1);
    EXPECT_EQ(named.build()["items"][0]["item"]["name"], "شاي");
    // The name has no French text, and the English one is used instead.
    named.setLanguageCode(QStringLiteral("fr"));
    EXPECT_EQ(named.build()["items"][0]["item"]["name"], "Tea");
    // The line holds the whole set of names as JSON text. If it kept only the Arabic name, the
    // change of language above could not find the English one.
    EXPECT_EQ(named.lines()[0].name, QStringLiteral(R"({"en":"Tea","ar":"شاي"})")) << "the line keeps every name";
    EXPECT_EQ(named.build()["total"]["formatted"], "4") << "no currency and no examples";
}

// Values of the wrong kind count as absent; every state still builds a cart.
TEST(OfflineCartEngineTest, ValuesOfTheWrongKindGiveACart)
{
    // Ids written as "1" or 2.0 still match the products 1 and 2, while "two" matches nothing.
    // Entries that are not objects are passed over, and so are options and taxes of the wrong
    // shape.
    OfflineCartEngine engine({
        .basePrices = {{3, 7.0}},
        .menuProducts = Json::parse(R"([
            {"id": "1", "name": 5, "selling_price": "12.5"},
            {"id": "two", "selling_price": 99},
            {"id": 2.0, "selling_price": "abc", "price": {"amount": "8"}},
            {"id": 3, "selling_price": {"amount": "x"}, "price": [1], "options": {"id": 1},
             "taxes": [{"id": "x", "rate": "ten"}, {"id": [1], "rate": 10, "type": "inclusive"}]},
            "not a product", null
        ])"),
        .taxes = Json::parse(R"([{"id": {"a": 1}, "name": ["VAT"], "rate": 10, "order_types": [1, null]}])"),
        .orderType = QStringLiteral("takeaway"),
    });
    engine.addItem(1);
    engine.addItem(2);
    engine.addItem(3, Json::parse(R"({"1": 1})"));
    // A list is not a choice of options, so this line is priced like a plain one and has no
    // options key.
    engine.addItem(3, Json::parse("[1, 2]"));
    // Neither the value nor the amount can be read. The discount stays on the cart with its id and
    // a value of 0; it is not dropped.
    engine.setDiscount(Json::parse(R"({"id": "d", "type": 5, "value": "ten", "amount": [3]})"));
    // A numeric text inside an object reads as 2, whereas the table above expects a bare text fee
    // to count as none. The name 7 becomes the text "7".
    engine.setDeliveryZone(Json::parse(R"({"fee": {"amount": "2"}, "name": 7})"));
    engine.setCustomer(Json::parse("42"));

    Json cart;
    // Fatal, because without a cart the checks that follow would have nothing to look at.
    ASSERT_NO_THROW(cart = engine.build());
    const Json& items = cart["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]["item"].dump(), R"({"id":1,"name":"5"})") << "ids and prices as numeric texts read";
    EXPECT_EQ(items[0]["total"]["amount"], 12.5);
    EXPECT_EQ(items[1]["total"]["amount"], 8.0) << "an unreadable selling price falls back to the price";
    EXPECT_EQ(items[2]["total"]["amount"], 7.0) << "then to the local product";
    // Two rules stand on product 3. The first has the rate "ten" and adds 0; the second takes 10 %
    // out of 7, leaving 7 / 1.1 as the net price and the rest as tax.
    EXPECT_NEAR(amountOf(items[2]["taxTotal"]), 7 - 7 / 1.1, 1e-9)
        << "an unreadable rate is 0; a rule whose id does not read still counts";
    EXPECT_FALSE(items[3].contains("options"));
    EXPECT_EQ(cart["taxes"].size(), 0u) << "the order tax is for other order types";
    EXPECT_EQ(cart["discount"]["id"], "d");
    EXPECT_TRUE(cart["discount"]["name"].is_null());
    EXPECT_EQ(cart["discount"]["value"]["amount"], 0.0) << "no readable value";
    EXPECT_EQ(cart["charges"][0]["name"], "7");
    EXPECT_EQ(cart["chargesTotal"]["amount"], 2.0);
    EXPECT_TRUE(cart["customer"].is_null());
    // The four line totals and the fee of 2 make 36.5. The inclusive tax is already inside the 7
    // of the last two lines, so it adds nothing.
    EXPECT_NEAR(amountOf(cart["total"]), 12.5 + 8 + 7 + 7 + 2, 1e-9);

    // Here the menu is an object and the taxes a number, so both count as empty. The product then
    // has no price from either source, and its line is still built, at 0.
    OfflineCartEngine shapeless({.menuProducts = Json::parse(R"({"products": []})"), .taxes = Json::parse("7")});
    shapeless.addItem(1, Json::parse("null"));
    ASSERT_NO_THROW(cart = shapeless.build());
    EXPECT_EQ(cart["items"][0]["total"]["amount"], 0.0);
}

}  // namespace
