#include <gtest/gtest.h>

#include "qr/qr_code.h"

using namespace tillora;

TEST(QrCodeTest, TakesTheSmallestVersionThatHoldsTheBytesAtLevelH)
{
    // Level H in byte mode: version 1 (21 modules) holds 7 bytes, version 2
    // (25) holds 14, version 40 (177) holds 1273.
    struct Case {
        qsizetype bytes;
        int width;
    };
    const Case cases[] = {{1, 21}, {7, 21}, {8, 25}, {14, 25}, {15, 29}, {1273, 177}};
    for (const auto& c : cases) {
        const auto symbol = encodeQrBytesLevelH(QByteArray(c.bytes, 'a'));
        ASSERT_TRUE(symbol) << c.bytes;
        EXPECT_EQ(symbol->width, c.width) << c.bytes;
        EXPECT_EQ(symbol->modules.size(), static_cast<size_t>(c.width * c.width));
    }
    EXPECT_FALSE(encodeQrBytesLevelH(QByteArray(1274, 'a'))) << "too long for any version";
}

TEST(QrCodeTest, FinderPatternsSitInThreeCorners)
{
    const auto symbol = encodeQrBytesLevelH("{\"v\":1}");
    ASSERT_TRUE(symbol);
    const int last = symbol->width - 1;
    // Each finder's outer ring is dark, with a light ring inside it.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{0, last - 6}, std::pair{last - 6, 0}}) {
        EXPECT_TRUE(symbol->isDark(row, column));
        EXPECT_TRUE(symbol->isDark(row + 6, column + 6));
        EXPECT_FALSE(symbol->isDark(row + 1, column + 1));
        EXPECT_TRUE(symbol->isDark(row + 3, column + 3));
    }
}
