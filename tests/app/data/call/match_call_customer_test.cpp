#include <gtest/gtest.h>

#include "data/call/match_call_customer.h"

using namespace tillora;

namespace {

Json customer(qint64 id, const char* name, Json phone)
{
    return Json{{"id", id}, {"name", name}, {"phone", std::move(phone)}};
}

}  // namespace

TEST(MatchCallCustomerTest, TheLastNineDigitsThenTheNameFirstInListOrder)
{
    const Json customers = Json::array({
        Json("not a customer"),
        customer(1, "Short Number", "12345678"),
        customer(2, "Omar Haddad", "07701234567"),
        customer(3, "Same Number Later", "+964 770 123 4567"),
        customer(4, "  Layla Nasser ", "0790000000"),
        customer(5, "0790000000", Json()),
        customer(6, "Number As Number", 7912345678),
        Json{{"id", 7}, {"name", "No Phone"}},
        customer(8, "layla nasser", "0711111111"),
    });
    struct Case {
        const char* caller;
        std::optional<qint64> id;
    };
    const Case cases[] = {
        {"+964 770 123 4567", 2},        // country prefix, spaces: the same last 9 digits
        {"07701234567", 2},
        {"770-123-4567", 2},
        {"00964770123456", std::nullopt},  // another last nine
        {"12345678", std::nullopt},      // 8 digits: no phone match, no such name
        {"345678", std::nullopt},
        {"+1 (791) 234-5678", 6},        // a phone stored as a JSON number
        {"0790000000", 4},               // the phone wins over a customer named so
        {"LAYLA NASSER", 4},             // name: case and spaces ignored, first wins
        {"  no phone  ", 7},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Nobody", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = matchCallCustomer(customers, QString::fromUtf8(c.caller));
        ASSERT_EQ(found.has_value(), c.id.has_value()) << c.caller;
        if (found)
            EXPECT_EQ((*found)["id"], *c.id) << c.caller;
    }
    EXPECT_EQ(matchCallCustomer(Json::array(), QStringLiteral("07701234567")), std::nullopt);
    EXPECT_EQ(matchCallCustomer(Json(), QStringLiteral("07701234567")), std::nullopt);
}
