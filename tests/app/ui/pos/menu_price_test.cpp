/*
 * Checks menuPrice with a table of product JSON, register state and language, each row giving the
 * exact text expected. The states differ in being online or offline and in their currency, money
 * examples and total precision. Rows point to these shared states, and a null pointer means no
 * state at all.
 */
#include "ui/pos/menu_price.h"

#include <gtest/gtest.h>

#include "data/pos/pos_state.h"

namespace tillora {
namespace {

PosState registerState(bool offline, Json config, Json cart = Json::object())
{
    PosState state;
    state.offline = offline;
    state.config = PosState::share(std::move(config));
    state.cart = PosState::share(std::move(cart));
    return state;
}

TEST(MenuPriceTest, TheCloudsTextOnlineTheTillsOwnTextOffline)
{
    const Json examples = {{"en", Json::array({"$1,234,567.89"})}, {"ar", Json::array({"1,234,567.89 $"})}};
    const PosState sar = registerState(false, {{"currency", "SAR"}});
    const PosState offline = registerState(true, {{"currency", "USD"}, {"money_examples", examples}},
                                           {{"total", {{"precision", 3}}}});
    const PosState offlineBare = registerState(true, {{"currency", "SAR"}});
    struct Case {
        const char* product;
        const PosState* state;
        const char* language;
        const char* text;
    };
    // Online, selling_price goes before price, and a price given as text or left out reads as
    // 0.00. Offline the amount is written anew: 1.2345 at precision 3 gives $1.234, and the
    // cloud's $1.23 serves when there is no amount.
    const Case cases[] = {
        {R"({"price": 12.5})", &sar, "en", "SAR 12.50"},
        {R"({"price": 12.5})", nullptr, "en", "12.50"},
        {R"({"selling_price": {"amount": 4, "formatted": "SAR 4.00"}, "price": 9})", &sar, "en", "SAR 4.00"},
        {R"({"price": {"amount": 4}})", &sar, "en", ""},
        {R"({"price": "12"})", &sar, "en", "SAR 0.00"},
        {R"({})", &sar, "en", "SAR 0.00"},
        {R"({"price": 12.5})", &offline, "en", "$12.5"},
        {R"({"price": 12.5})", &offline, "ar", "12.5 $"},
        {R"({"price": {"amount": 1.2345, "formatted": "$1.23"}})", &offline, "en", "$1.234"},
        {R"({"price": {"formatted": "$1.23"}})", &offline, "en", "$1.23"},
        {R"({"price": 7})", &offlineBare, "en", "SAR 7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuPrice(Json::parse(c.product), c.state, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text))
            << c.product << " " << c.language;
    }
}

}  // namespace
}  // namespace tillora
