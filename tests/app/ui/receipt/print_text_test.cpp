/*
 * Checks the helpers that ready text for the receipt: san cleans a single string, deepSan applies
 * the same cleaning throughout a Json tree, and amountPattern finds the number inside a money
 * text.
 */
#include <gtest/gtest.h>

#include "ui/receipt/print_text.h"

using namespace tillora;

namespace {

TEST(PrintTextTest, SanDeletesDirectionMarksAndPlainsSpecialSpaces)
{
    // Direction marks vanish without leaving a gap, while the narrow, thin and no-break spaces
    // turn into an ordinary space.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("12\u200F.50"), QStringLiteral("12.50")},
        {QStringLiteral("12.50\u202FSAR"), QStringLiteral("12.50 SAR")},
        {QStringLiteral("\u202Bطلب\u202C \u2066#12\u2069"), QStringLiteral("طلب #12")},
        {QStringLiteral("\uFEFFa\u00A0b\u2009c\u200Ed\u061Ce"), QStringLiteral("a b cde")},
        {QStringLiteral("\u202A\u202D\u202E\u2067\u2068x"), QStringLiteral("x")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ(san(raw), clean) << raw.toStdString();
}

TEST(PrintTextTest, DeepSanCleansEveryTextAndKeepsShapeOrderAndKeys)
{
    // The key z keeps its mark though its value loses one. Comparing dumps also pins member order,
    // z before a.
    const Json order = Json::parse(
        "{\"z\u200F\":\"a\u200Fb\",\"list\":[\"1\u00A02\",3,null,true,{\"k\":\"\u202Bv\u202C\"}],\"n\":2.5,\"a\":{}}");
    const Json clean = deepSan(order);
    EXPECT_EQ(clean.dump(), "{\"z\u200F\":\"ab\",\"list\":[\"1 2\",3,null,true,{\"k\":\"v\"}],\"n\":2.5,\"a\":{}}");
    EXPECT_EQ(deepSan(Json(7)), Json(7));
}

TEST(PrintTextTest, TheAmountPatternTakesTheNumberPart)
{
    // The minus sign stays outside the match, and a text without digits captures an empty string.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("SAR 1,234.50"), QStringLiteral("1,234.50")},
        {QStringLiteral("-12.00 ر.س"), QStringLiteral("12.00")},
        {QStringLiteral("٣٬٥٠٠٫٢٥ ر.س"), QStringLiteral("٣٬٥٠٠٫٢٥")},
        {QStringLiteral("free"), QString()},
    };
    for (const auto& [money, number] : cases)
        EXPECT_EQ(amountPattern().match(money).captured(0), number) << money.toStdString();
}

}  // namespace
