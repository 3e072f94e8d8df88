// How the register writes amounts it computed itself, and how a cart line's
// options read back: as text on the row and as the choice Undo rings up.
#include "ui/pos/register_money.h"

#include <gtest/gtest.h>

#include "data/l10n/app_localizations.h"
#include "ui/pos/cart_line_options.h"

namespace tillora {
namespace {

TEST(RegisterMoneyTest, GroupsTheWholePartAndDropsTrailingZeros)
{
    // The flag puts the symbol after the amount when true, as in 1.23 €; the default style writes
    // no symbol.
    const MoneyStyle before{QStringLiteral("SAR"), false};
    const MoneyStyle after{QStringLiteral("\u20AC"), true};
    const MoneyStyle bare;
    struct Case {
        double amount;
        int precision;
        const MoneyStyle* style;
        const char* money;
        const char* plain;
    };
    // Rounding comes before grouping and trimming: 999.999 at precision 2 becomes 1,000, and
    // -0.001 becomes 0 without its sign. 2.5 and 0.125 are exact in binary, so they are true ties,
    // and both round up, to 3 and 0.13.
    const Case cases[] = {
        {1234.5, 2, &bare, "1,234.5", "1234.5"},
        {12, 2, &bare, "12", "12"},
        {12.5, 2, &before, "SAR 12.5", "12.5"},
        {1234567, 2, &before, "SAR 1,234,567", "1234567"},
        {120, 0, &bare, "120", "120"},
        {2.5, 0, &bare, "3", "3"},
        {0.125, 2, &bare, "0.13", "0.13"},
        {1.2345, 2, &after, "1.23 \u20AC", "1.23"},
        {999.999, 2, &bare, "1,000", "1000"},
        {-1234.5, 2, &bare, "-1,234.5", "-1234.5"},
        {-0.001, 2, &bare, "0", "0"},
        {100, 3, &bare, "100", "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registerMoneyText(c.amount, c.precision, *c.style), QString::fromUtf8(c.money)) << c.amount;
        // The plain form rounds alike but carries no grouping or symbol.
        EXPECT_EQ(registerPlainNumber(c.amount, c.precision), QString::fromUtf8(c.plain)) << c.amount;
    }
}

TEST(CartLineOptionsTest, OptionLinesNameEachOptionWithItsLabels)
{
    const AppLocalizations english(QStringLiteral("en"));
    const AppLocalizations arabic(QStringLiteral("ar"));
    // Option 11 has an empty name, so its label stands alone; 12 has no values and 13 is no
    // object, so neither makes a line. In 14 the name and label are themselves JSON text keyed by
    // language, and the entries without a label, 7 and the one with only an id, are passed over.
    const Json options = Json::parse(R"({
        "10": {"id": 10, "name": "Milk", "values": [{"id": 1, "label": "Oat"}, {"id": 2, "label": "Soy"}]},
        "11": {"name": "", "values": [{"id": 3, "label": "Extra hot"}]},
        "12": {"name": "Size", "values": []},
        "13": "not a map",
        "14": {"name": "{\"en\":\"Syrup\",\"ar\":\"شراب\"}", "values": [{"label": "{\"en\":\"Vanilla\",\"ar\":\"فانيليا\"}"}, 7, {"id": 9}]}
    })");
    EXPECT_EQ(itemOptionLines(options, english),
              QStringList({QStringLiteral("Milk: Oat, Soy"), QStringLiteral("Extra hot"), QStringLiteral("Syrup: Vanilla")}));
    EXPECT_EQ(itemOptionLines(options, arabic).last(), QStringLiteral("شراب: فانيليا"));
    EXPECT_TRUE(itemOptionLines(Json::array(), english).isEmpty());
    EXPECT_TRUE(itemOptionLines(Json(), english).isEmpty());
}

TEST(CartLineOptionsTest, TheChoiceKeepsOneIdOrTheListAndFallsBackToTheKey)
{
    struct Case {
        const char* options;
        const char* choice;  // empty: none
    };
    // One id is stored bare and several as a list. The key is the option's own id when it has one,
    // so k with id 7 gives 7, else the map key, as with 5. Values without an id are dropped, and
    // when none is left there is no choice rather than an empty object.
    const Case cases[] = {
        {R"({"100": {"id": 100, "values": [{"id": 1002, "label": "Large"}]}})", R"({"100": 1002})"},
        {R"({"5": {"values": [{"id": 1}, {"id": 2}]}})", R"({"5": [1, 2]})"},
        {R"({"k": {"id": "7", "values": [{"label": "no id"}, {"id": 3}]}})", R"({"7": 3})"},
        {R"({"k": {"id": 7, "values": [{"label": "no id"}]}, "j": 4})", ""},
        {R"({})", ""},
        {R"([1, 2])", ""},
    };
    for (const Case& c : cases) {
        const std::optional<Json> choice = selectedOptionValues(Json::parse(c.options));
        if (std::string(c.choice).empty())
            EXPECT_FALSE(choice) << c.options;
        else
            EXPECT_EQ(choice, Json::parse(c.choice)) << c.options;
    }
}

}  // namespace
}  // namespace tillora
