/*
 * Pins down how hexColor turns text and JSON values into colours, including odd spellings that it
 * accepts and those it turns down.
 */
#include <gtest/gtest.h>

#include "ui/formatting.h"

using namespace tillora;

TEST(HexColorTest, ReadsTheCloudsColourTexts)
{
    // Six digits gain a full alpha of FF, while other lengths are read as a plain number:
    // "#1234567" becomes 01234567, with alpha 01. Only the low 32 bits count, so "#123456789A"
    // keeps 3456789A and -1 becomes FFFFFFFF. Seventeen digits exceed 64 bits and give nothing.
    struct Case {
        const char* text;
        std::optional<QRgb> expected;
    } cases[] = {
        {"#3D4EF5", 0xFF3D4EF5},
        {"3d4ef5", 0xFF3D4EF5},
        {"80FF0000", 0x80FF0000},
        {"#80FF0000", 0x80FF0000},
        {" #abc ", 0x00000ABC},
        {"  #178252\n", 0xFF178252},
        {"ff#D03B3B", 0xFFD03B3B},  // the first "#" goes wherever it stands; 8 digits remain
        {"#1234567", 0x01234567},
        {"#123456789A", 0x3456789A},
        {"-1", 0xFFFFFFFF},
        {"+FF", 0x000000FF},
        {"red", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"##123456", std::nullopt},
        {"#12 34 56", std::nullopt},
        {"0x123456", std::nullopt},
        {"#12345G", std::nullopt},
        {"11112222333344445", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto colour = hexColor(QString::fromUtf8(c.text));
        // Asserted first, because the value is compared only when both sides have one.
        ASSERT_EQ(colour.has_value(), c.expected.has_value()) << c.text;
        if (colour) {
            EXPECT_EQ(colour->rgba(), *c.expected) << c.text;
            EXPECT_EQ(colour->spec(), QColor::Rgb);
        }
    }
}

TEST(HexColorTest, OnlyJsonTextIsAColour)
{
    EXPECT_EQ(hexColor(Json("#3D4EF5"))->rgba(), 0xFF3D4EF5u);
    // A JSON number is turned down even though its digits would read as hex text.
    EXPECT_FALSE(hexColor(Json(3215)));
    EXPECT_FALSE(hexColor(Json()));
    EXPECT_FALSE(hexColor(Json::object()));
}
