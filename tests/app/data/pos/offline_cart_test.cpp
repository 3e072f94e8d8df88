// The simple offline page's cart: lines by product uuid, the quantity rules
// and the total, and that each change publishes a new list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/local/products_table.h"
#include "data/pos/offline_cart.h"
#include "state/state.h"

using namespace tillora;

namespace {

// The name goes through fromUtf8 because one product's name is a JSON text with Arabic in it; the
// uuids are plain ASCII, so Latin-1 is enough for them.
Product product(const char* uuid, const char* name, double price)
{
    Product row;
    row.uuid = QString::fromLatin1(uuid);
    row.name = QString::fromUtf8(name);
    row.price = price;
    return row;
}

// "uuid×qty" of each line, in order.
std::string shape(const std::vector<OfflineCartLine>& lines)
{
    std::string text;
    // The blank goes before each line but the first, so an empty cart gives an empty text, and two
    // teas with one cake give "teax2 cakex1".
    for (const OfflineCartLine& line : lines)
        text += (text.empty() ? "" : " ") + line.productUuid.toStdString() + "x" + std::to_string(line.qty);
    return text;
}

}  // namespace

TEST(OfflineCartTest, LinesFollowTheCashiersStepsByProduct)
{
    state::Container container;
    const auto cart = container.notifier(offlineCartProvider);
    const Product tea = product("tea", R"({"en":"Tea","ar":"شاي"})", 2.5);
    const Product cake = product("cake", "Cake", 1.25);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* lines;
    };
    // All steps act on the same cart, so each expected text builds on the steps before it, and
    // moving or dropping one changes the later results. The cake added in the third step, for
    // instance, is still there when tea is set to 0, which is why that step expects "cakex1".
    const Step steps[] = {
        {"a first tap adds a line of 1", [&] { cart->addProduct(tea); }, "teax1"},
        {"the same product again raises it", [&] { cart->addProduct(tea); }, "teax2"},
        {"another product is appended", [&] { cart->addProduct(cake); }, "teax2 cakex1"},
        {"a quantity is set", [&] { cart->setQty("tea", 5); }, "teax5 cakex1"},
        {"an unknown uuid changes nothing", [&] { cart->setQty("bread", 3); }, "teax5 cakex1"},
        {"0 removes", [&] { cart->setQty("tea", 0); }, "cakex1"},
        {"below 0 removes too", [&] { cart->setQty("cake", -1); }, ""},
        {"lines come back in tap order", [&] { cart->addProduct(cake); cart->addProduct(tea); }, "cakex1 teax1"},
        {"remove takes the line", [&] { cart->remove("cake"); }, "teax1"},
        {"clear empties it", [&] { cart->clear(); }, ""},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shape(container.read(offlineCartProvider)), step.lines) << step.what;
    }
    // The steps end with an emptied cart, so this tea line is the only one and front() must find
    // it.
    cart->addProduct(tea);
    const OfflineCartLine& line = container.read(offlineCartProvider).front();
    EXPECT_EQ(line.name, tea.name) << "the name as stored, translations and all";
    EXPECT_EQ(line.price, 2.5);
}

TEST(OfflineCartTest, TheTotalIsPriceTimesQuantityAndEachChangeIsTold)
{
    state::Container container;
    const auto cart = container.notifier(offlineCartProvider);
    int told = 0;
    // The listener must not run at registration, which the false asks for: the count is expected
    // to be 3 after three adds, not 4.
    const state::Subscription listening =
        container.listen(offlineCartProvider, [&](const auto*, const auto&) { ++told; }, false);
    // The two products with uuid "a" are built separately and must still share one line, which
    // gives 2 × 2.5 + 1 × 1.25 = 6.25.
    cart->addProduct(product("a", "A", 2.5));
    cart->addProduct(product("a", "A", 2.5));
    cart->addProduct(product("b", "B", 1.25));
    EXPECT_EQ(told, 3);
    EXPECT_DOUBLE_EQ(offlineCartTotal(container.read(offlineCartProvider)), 6.25);
    EXPECT_DOUBLE_EQ(offlineCartTotal({}), 0.0);
    // Line "a" already stands at 2 from its two adds, so this call leaves the list equal to the
    // one before.
    cart->setQty("a", 2);
    EXPECT_EQ(told, 3) << "the same lines again tell nobody";
}
