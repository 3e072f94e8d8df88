/*
 * Checks how configured taxes become rules for one order type and how those rules turn into money.
 * JSON goes through OfflineTax::forOrder, which filters, orders and de-duplicates; the resulting
 * list feeds calculate for the amount of each rule, or netOfIncludedTax to take included tax out
 * of a gross. The helpers reduce rule and amount lists to plain vectors, so an expectation can
 * state a whole result in one comparison.
 */
#include <gtest/gtest.h>

#include "data/pos/offline_tax.h"

using namespace tillora;

namespace {

std::vector<OfflineTax> rulesOf(const char* taxes, const char* orderType = "takeaway")
{
    return OfflineTax::forOrder(Json::parse(taxes), QString::fromUtf8(orderType));
}

std::vector<double> amountsOf(const std::vector<OfflineTaxAmount>& amounts)
{
    std::vector<double> values;
    for (const OfflineTaxAmount& amount : amounts)
        values.push_back(amount.amount);
    return values;
}

// A rule without an id shows up as -1, so it still takes its place in the compared list.
std::vector<qint64> idsOf(const std::vector<OfflineTax>& rules)
{
    std::vector<qint64> ids;
    for (const OfflineTax& rule : rules)
        ids.push_back(rule.id.value_or(-1));
    return ids;
}

TEST(OfflineTaxTest, RuleReadFromItsObject)
{
    // The rate is a percentage in the JSON and a fraction in the rule: "15" becomes 0.15. The
    // index is the position the caller passes in.
    const OfflineTax rule = OfflineTax::fromJson(
        Json::parse(R"({"id": "7", "name": "VAT", "rate": "15", "type": "inclusive", "compound": 1,
                        "order_types": ["dine_in", "delivery"]})"),
        3);
    EXPECT_EQ(rule.index, 3);
    EXPECT_EQ(rule.id, 7) << "a numeric text reads";
    EXPECT_EQ(rule.name, u"VAT");
    EXPECT_DOUBLE_EQ(rule.rate, 0.15);
    EXPECT_TRUE(rule.inclusive);
    EXPECT_TRUE(rule.compound);
    EXPECT_EQ(rule.orderTypes, (QStringList{QStringLiteral("dine_in"), QStringLiteral("delivery")}));

    // Fields of the wrong form fall back to a neutral value instead of throwing: "Inclusive" with
    // a capital is not "inclusive", and "yes" does not set the compound flag.
    const OfflineTax odd = OfflineTax::fromJson(
        Json::parse(R"({"id": "seven", "rate": "ten", "type": "Inclusive", "compound": "yes", "order_types": "all"})"), 0);
    EXPECT_FALSE(odd.id) << "an id that does not read is absent";
    EXPECT_EQ(odd.name, u"");
    EXPECT_EQ(odd.rate, 0);
    EXPECT_FALSE(odd.inclusive);
    EXPECT_FALSE(odd.compound);
    EXPECT_TRUE(odd.orderTypes.isEmpty()) << "a filter that is not a list filters nothing";
    EXPECT_FALSE(OfflineTax::fromJson(Json::parse(R"({"id": 7.5})"), 0).id) << "a fraction is no id";
}

TEST(OfflineTaxTest, KeptRulesForAnOrderTypeInTheirOrder)
{
    EXPECT_TRUE(rulesOf(R"({"id": 1, "rate": 10})").empty()) << "not a list";
    EXPECT_TRUE(rulesOf("null").empty());

    // Skipping 5 and "x" gives the ids 1 to 5 the indexes 0 to 4. For takeaway the filter drops 2,
    // leaving plain 3 and 5, then compound 1 and 4; the number 1 counts as a set compound flag.
    const char* taxes = R"([{"id": 1, "rate": 10, "compound": true}, 5, "x",
                            {"id": 2, "rate": 10, "order_types": ["delivery"]},
                            {"id": 3, "rate": 10, "order_types": ["takeaway", "dine_in"]},
                            {"id": 4, "rate": 10, "compound": 1}, {"id": 5, "rate": 10}])";
    EXPECT_EQ(idsOf(rulesOf(taxes, "takeaway")), (std::vector<qint64>{3, 5, 1, 4}))
        << "non-compound first, then compound, each in configured order; entries that are not objects skipped";
    EXPECT_EQ(idsOf(rulesOf(taxes, "delivery")), (std::vector<qint64>{2, 5, 1, 4}));
    const auto kept = rulesOf(taxes, "takeaway");
    EXPECT_EQ(kept[0].index, 2) << "position among the object entries";

    // For takeaway the 20 % rule is out, and of the inclusive rules with id 6 the compound 10 %
    // one replaces the 30 % one. The exclusive rule with the same id is left alone. The result is
    // exclusive 10 %, the two 5 % rules, then the compound.
    const char* shared = R"([{"id": 6, "rate": 30, "type": "inclusive"}, {"id": 6, "rate": 10},
                             {"id": 6, "rate": 20, "type": "inclusive", "order_types": ["delivery"]},
                             {"id": 6, "rate": 10, "type": "inclusive", "compound": true},
                             {"rate": 5, "type": "inclusive"}, {"rate": 5, "type": "inclusive"}])";
    const auto takeaway = rulesOf(shared, "takeaway");
    ASSERT_EQ(takeaway.size(), 4u) << "of one inclusive id the last kept rule stays; rules without an id all stay";
    EXPECT_FALSE(takeaway[0].inclusive);
    EXPECT_EQ(takeaway[3].rate, 0.1);
    EXPECT_EQ(rulesOf(shared, "delivery").size(), 4u);
}

TEST(OfflineTaxTest, AmountsOnANetOf100)
{
    struct Case {
        const char* why;
        const char* taxes;
        double inclusiveBase;
        std::vector<double> amounts;
    };
    // A compound rule's base is raised by earlier compound amounts, not by plain ones. With 10 %
    // compound, 5 % plain and 20 % compound on 100, the plain rule gives 5, the first compound 10
    // % of 100 = 10 and the second 20 % of 110 = 22.
    const Case cases[] = {
        {"one exclusive", R"([{"rate": 10}])", 100, {10}},
        {"non-compound and compound", R"([{"rate": 10}, {"rate": 10, "compound": true}])", 100, {10, 10}},
        {"compound listed first is still last", R"([{"rate": 10, "compound": true}, {"rate": 10}])", 100, {10, 10}},
        {"two compounds", R"([{"rate": 10, "compound": true}, {"rate": 10, "compound": true}])", 100, {10, 11}},
        {"compound then plain: plain first",
         R"([{"rate": 10, "compound": true}, {"rate": 5}, {"rate": 20, "compound": true}])", 100, {5, 10, 22}},
        {"inclusive on its own base, never raising", R"([{"rate": 10, "type": "inclusive", "compound": true},
                                                         {"rate": 10, "compound": true}, {"rate": 10, "compound": true}])",
         50, {5, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto amounts = amountsOf(OfflineTax::calculate(rulesOf(c.taxes), 100, c.inclusiveBase));
        ASSERT_EQ(amounts.size(), c.amounts.size());
        for (std::size_t i = 0; i < amounts.size(); ++i)
            EXPECT_NEAR(amounts[i], c.amounts[i], 1e-9) << "rule " << i;
    }
}

TEST(OfflineTaxTest, NetBeforeInclusiveRules)
{
    struct Case {
        const char* why;
        const char* taxes;
        double net;  // of a gross of 110
    };
    // Included rates are summed and divided out once: 5 % and 5 % give 110 / 1.10 = 100. If the
    // replaced 30 % still counted alone, the net would be 84.62. At -100 % the divisor would be 0,
    // so the gross comes back unchanged.
    const Case cases[] = {
        {"no inclusive rule", R"([{"id": 1, "rate": 10}])", 110},
        {"one inclusive", R"([{"id": 1, "rate": 10, "type": "inclusive"}])", 100},
        {"the same id twice counts once",
         R"([{"id": 1, "rate": 10, "type": "inclusive"}, {"id": 1, "rate": 10, "type": "inclusive"}])", 100},
        {"a later rate of the same id replaces",
         R"([{"id": 1, "rate": 30, "type": "inclusive"}, {"id": 1, "rate": 10, "type": "inclusive"}])", 100},
        {"two ids add", R"([{"id": 1, "rate": 5, "type": "inclusive"}, {"id": 2, "rate": 5, "type": "inclusive"}])", 100},
        {"rules without an id are apart",
         R"([{"rate": 5, "type": "inclusive"}, {"id": "x", "rate": 5, "type": "inclusive"}])", 100},
        {"rates of -100 % leave the gross", R"([{"id": 1, "rate": -100, "type": "inclusive"}])", 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(OfflineTax::netOfIncludedTax(rulesOf(c.taxes), 110), c.net, 1e-9);
    }
}

}  // namespace
