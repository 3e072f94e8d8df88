/*
 * Checks how cart lines add up to a quantity for each product id. A cart of the wrong shape gives
 * an empty map.
 */
#include "data/pos/cart_product_quantities.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(CartProductQuantitiesTest, LinesOfOneProductAddUpAndUnreadableLinesCountForNothing)
{
    struct Case {
        const char* cart;
        std::map<qint64, qint64> quantities;
    };
    // The text "7" is read as an id but 7.0 is not, so the second cart gives 2, cut from 2.9. A
    // known id with a missing or text quantity still gets an entry, at 0.
    const Case cases[] = {
        {R"({"items": [{"item": {"id": 7}, "qty": 2}, {"item": {"id": 7}, "qty": 3}, {"item": {"id": 8}, "qty": 1}]})",
         {{7, 5}, {8, 1}}},
        {R"({"items": [{"item": {"id": "7"}, "qty": 2.9}, {"item": {"id": 7.0}, "qty": 1}]})", {{7, 2}}},
        {R"({"items": [{"item": {"id": "seven"}, "qty": 2}, {"item": {}, "qty": 2}, {"qty": 4}]})", {}},
        {R"({"items": [{"item": {"id": 9}}, {"item": {"id": 9}, "qty": "2"}]})", {{9, 0}}},
        {R"({"items": "none"})", {}},
        {R"({})", {}},
        {R"([])", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cartProductQuantities(Json::parse(c.cart)), c.quantities) << c.cart;
}

}  // namespace
}  // namespace tillora
