/*
 * Checks that MoneyStyle::of takes the currency text and its side from a sample amount, and that
 * wrap puts a new number in the same place.
 */
#include <gtest/gtest.h>

#include "ui/money_style.h"

using namespace tillora;

TEST(MoneyStyleTest, LearnsTheCurrencySideFromTheCloudsExample)
{
    // The trimmed text before the number is tried as the currency, then the text after it. With
    // neither, or with no number at all, the fallback stands in front: "12.50" with USD gives USD
    // before.
    struct Case {
        std::optional<QString> example;
        const char* fallback;
        MoneyStyle expected;
    } cases[] = {
        {"IQD 1,500", "", {"IQD", false}},
        {"1,500 د.ع", "IQD", {"د.ع", true}},
        {"١٬٥٠٠٫٠٠ د.ع", "IQD", {"د.ع", true}},
        {"-5.00 $", "", {"$", true}},
        {"$12.50", "", {"$", false}},
        {"  $ -12.50  ", "", {"$", false}},
        {"12.50", "USD", {"USD", false}},
        {"", "", {"", false}},
        {std::nullopt, "IQD", {"IQD", false}},
        {"free", "IQD", {"IQD", false}},
        {"+3 €", "", {"€", true}},
        // A sign inside the prefix is not a prefix.
        {"-$5", "USD", {"USD", false}},
    };
    for (const auto& c : cases) {
        const auto style = MoneyStyle::of(c.example, QString::fromUtf8(c.fallback));
        EXPECT_EQ(style, c.expected) << c.example.value_or("(none)").toStdString() << " gave "
                                     << style.currency.toStdString() << (style.after ? " after" : " before");
    }
}

TEST(MoneyStyleTest, WrapsANumber)
{
    // The currency and the number are parted by one space; an empty currency adds none, so the
    // number comes back unchanged.
    EXPECT_EQ(MoneyStyle::of("1,500 د.ع", "").wrap("2,000"), "2,000 د.ع");
    EXPECT_EQ(MoneyStyle::of("IQD 1,500", "").wrap("2,000"), "IQD 2,000");
    EXPECT_EQ(MoneyStyle::of("", "").wrap("2,000"), "2,000");
}
