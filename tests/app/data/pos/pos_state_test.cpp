/*
 * Checks how the register reads money, carts and cart lines out of loosely shaped JSON, and how
 * one register state is derived from another. MoneyMap, CartMap and CartLine wrap a JSON value and
 * answer with an empty or default value where a part is missing or has the wrong type. PosState
 * holds the configuration and the cart as shared JSON and offers the same cart readings. Its
 * copyWith and withSession return a new state and leave the one they are called on unchanged. The
 * cart and state tests both build their data with cartWith, so a change to its totals or customer
 * affects both.
 */
#include <gtest/gtest.h>

#include "data/pos/cart_map.h"
#include "data/pos/money_map.h"
#include "data/pos/pos_state.h"

using namespace tillora;

namespace {

// The total has precision 3 and the subtotal 2, so a test can tell whose precision was read.
// Charges are an empty list and the discount is null, which gives the readers an empty and a null
// part beside the filled ones.
Json cartWith(Json items)
{
    return Json{{"items", std::move(items)},
                {"subTotal", {{"formatted", "USD 5.00"}, {"amount", 5.0}, {"precision", 2}, {"currency", "USD"}}},
                {"total", {{"formatted", "USD 5.50"}, {"amount", 5.5}, {"precision", 3}, {"currency", "USD"}}},
                {"taxes", {{{"id", 1}, {"name", "VAT"}, {"amount", {{"amount", 0.5}}}}}},
                {"charges", Json::array()},
                {"discount", nullptr},
                {"customer", {{"id", 2}, {"name", "Rana"}}}};
}

TEST(MoneyMapTest, ReadsMoneyValuesAndMakesTheRegistersOwn)
{
    // A precision of nullopt means that none could be read, which is also the outcome for the
    // negative value -1. Numbers written as text are accepted, so "2.5" gives 2.5, while "many"
    // gives 0.
    struct Case {
        const char* label;
        Json value;
        double amount;
        std::optional<int> precision;
        const char* currency;
        const char* formatted;
    } cases[] = {
        {"whole", {{"formatted", "JOD 1.250"}, {"amount", 1.25}, {"precision", 3}, {"currency", "JOD"}}, 1.25, 3, "JOD",
         "JOD 1.250"},
        {"amount as text, precision as text", {{"amount", "2.5"}, {"precision", "1"}}, 2.5, 1, "", ""},
        {"missing", nullptr, 0, std::nullopt, "", ""},
        {"not an object", "USD 3.00", 0, std::nullopt, "", ""},
        {"unreadable parts", {{"amount", "many"}, {"precision", -1}, {"currency", 4}, {"formatted", 3}}, 0, std::nullopt,
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const MoneyMap money(c.value);
        EXPECT_EQ(money.amount(), c.amount);
        EXPECT_EQ(money.precision(), c.precision);
        // Without a readable precision the fallback is 2 decimals.
        EXPECT_EQ(money.precisionOr(), c.precision.value_or(2));
        EXPECT_EQ(money.currency(), QString::fromUtf8(c.currency));
        EXPECT_EQ(money.formatted(), QString::fromUtf8(c.formatted));
    }

    // Comparing the dumped text also fixes the order of the keys. With an empty currency the
    // formatted text has no leading space, and the whole number 7 is still written as the
    // floating-point 7.0.
    EXPECT_EQ(MoneyMap::make(12.5, "USD", 2).dump(),
              R"({"formatted":"USD 12.50","amount":12.5,"precision":2,"currency":"USD"})");
    EXPECT_EQ(MoneyMap::make(7, "", 3).dump(), R"({"formatted":"7.000","amount":7.0,"precision":3,"currency":""})");
}

TEST(CartMapTest, ReadsTheCartShapeWithMissingPartsEmpty)
{
    // The four entries are a full line, a line with a number as its id and a fractional quantity,
    // a line with an id alone, and a bare number. The last one still counts as an entry in items
    // but adds nothing to the item count.
    const Json cart = cartWith(Json::array({{{"id", "L1"}, {"qty", 2}, {"item", {{"id", 5}, {"name", "Burger"}}}},
                                            {{"id", 9}, {"qty", 3.7}, {"note", ""}, {"is_takeaway", true}},
                                            {{"id", "L3"}},
                                            7}));
    const CartMap map(cart);
    EXPECT_EQ(map.items().size(), 4u);
    EXPECT_EQ(map.itemCount(), 5) << "2 + 3 (cut) + 0 (no qty) + 0 (not a line)";
    EXPECT_EQ(map.fmt("total"), QStringLiteral("USD 5.50"));
    EXPECT_EQ(map.fmt("chargesTotal"), QString()) << "missing";
    EXPECT_EQ(map.total().precision(), 3);
    EXPECT_EQ(map.taxes().size(), 1u);
    EXPECT_TRUE(map.charges().empty());
    // Optional parts come back as pointers, and nullptr stands both for a JSON null, as here, and
    // for an absent key, as with the customer of the empty cart below.
    EXPECT_EQ(map.discount(), nullptr) << "null";
    ASSERT_NE(map.customer(), nullptr);
    EXPECT_EQ((*map.customer())["name"], "Rana");

    const CartLine first(map.items()[0]);
    EXPECT_EQ(first.id(), QStringLiteral("L1"));
    // The product id comes from the nested item, not from the line's own id, which is L1.
    EXPECT_EQ(first.productId(), 5);
    EXPECT_EQ(first.name(), QStringLiteral("Burger"));
    EXPECT_FALSE(first.note());
    EXPECT_TRUE(first.actions().empty());
    EXPECT_TRUE(first.options().is_null());
    const CartLine second(map.items()[1]);
    EXPECT_EQ(second.id(), QStringLiteral("9")) << "a number id read as text";
    EXPECT_EQ(second.qty(), 3);
    EXPECT_FALSE(second.note()) << "an empty note is none";
    EXPECT_TRUE(second.isTakeaway());
    EXPECT_FALSE(second.isOptimistic());

    const Json empty = Json::object();
    const CartMap none(empty);
    EXPECT_TRUE(none.items().empty());
    EXPECT_FALSE(none.hasLines());
    EXPECT_EQ(none.itemCount(), 0);
    EXPECT_EQ(none.fmt("total"), QString());
    EXPECT_EQ(none.customer(), nullptr);
    // An array where a cart object belongs reads as a cart without items and does not throw.
    const Json notACart = Json::array();
    EXPECT_TRUE(CartMap(notACart).items().empty());
}

TEST(PosStateTest, CopyWithClearsTheErrorUnlessGivenAndWithSessionKeepsIt)
{
    PosState state;
    // The order types mix objects with a plain text, and the waiters are a text instead of a list,
    // so that configList has something to drop in the checks further down.
    state.config = PosState::share(Json{{"branch_id", 1},
                                        {"order_types", {{{"id", "dine_in"}}, "takeaway", {{"id", "delivery"}}}},
                                        {"waiters", "none"}});
    state.cart = PosState::share(cartWith(Json::array({{{"id", "L1"}, {"qty", 2}}, {{"id", "L2"}, {"qty", 3}}})));
    state.error = QStringLiteral("The cart changed.");
    state.registerId = 4;

    // The shared pointers are compared, not the JSON behind them, so equality means that both
    // states hold the very same cart.
    const PosState same = state.copyWith();
    EXPECT_FALSE(same.error) << "a copy made without an error has none";
    EXPECT_EQ(same.cart, state.cart) << "the cart is shared, not copied";
    EXPECT_EQ(same.config, state.config);
    EXPECT_EQ(same.registerId, 4);

    const PosState failed = state.copyWith({.cartUpdating = true, .error = QStringLiteral("Out of stock")});
    EXPECT_EQ(failed.error, QStringLiteral("Out of stock"));
    EXPECT_TRUE(failed.cartUpdating);
    EXPECT_EQ(failed.cart, state.cart);
    EXPECT_FALSE(state.cartUpdating) << "the original is unchanged";

    // When an error and clearError are given together, clearError wins. The new cart belongs to
    // this copy only: the state it came from still counts 2 + 3 = 5 items.
    const PosState cleared = failed.copyWith({.cart = Json{{"items", Json::array()}}, .error = QStringLiteral("x"),
                                              .clearError = true});
    EXPECT_FALSE(cleared.error);
    EXPECT_TRUE(cleared.cartUpdating);
    EXPECT_EQ(cleared.itemCount(), 0);
    EXPECT_EQ(failed.itemCount(), 5);

    // Starts from the state with an error and a running cart update, so that there is something to
    // carry over. The ids keep their JSON type: the register stays the text "7" and the session
    // the number 12.
    const PosState opened = failed.withSession("7", 12);
    EXPECT_EQ(opened.registerId, "7");
    EXPECT_EQ(opened.sessionId, 12);
    EXPECT_TRUE(opened.sessionKnown);
    EXPECT_EQ(opened.error, QStringLiteral("Out of stock")) << "withSession keeps the error";
    EXPECT_TRUE(opened.cartUpdating);

    EXPECT_EQ(state.fmt("subTotal"), QStringLiteral("USD 5.00"));
    EXPECT_EQ(state.fmt("total"), QStringLiteral("USD 5.50"));
    EXPECT_EQ(state.taxes().size(), 1u);
    EXPECT_EQ(state.discount(), nullptr);
    ASSERT_NE(state.customer(), nullptr);
    EXPECT_EQ(state.configList("order_types"), (Json::array({{{"id", "dine_in"}}, {{"id", "delivery"}}})))
        << "objects only";
    EXPECT_TRUE(state.configList("waiters").empty()) << "not a list";
    EXPECT_TRUE(state.configList("discounts").empty()) << "absent";

    // A default state already points to an empty configuration object, so it can be read before
    // any build without a null check.
    const PosState fresh;
    EXPECT_TRUE(fresh.config->is_object());
    EXPECT_TRUE(fresh.items().empty());
    EXPECT_EQ(fresh.fmt("total"), QString());
    EXPECT_TRUE(fresh.registerId.is_null());
    EXPECT_FALSE(fresh.sessionKnown);
}

}  // namespace
