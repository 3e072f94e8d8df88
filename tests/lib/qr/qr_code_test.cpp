/*
 * Encodes byte strings with encodeQrBytes and checks the symbol's size and module layout. One test
 * walks the byte counts on both sides of a version's limit; the other looks at single modules in
 * the corners through isDark.
 */
#include <gtest/gtest.h>

#include "qr/qr_code.h"

using namespace tillora;

TEST(QrCodeTest, TakesTheSmallestVersionThatHoldsTheBytesAtItsLevel)
{
    // Byte mode. Level H: version 1 (21 modules) holds 7 bytes, version 2
    // (25) holds 14, version 40 (177) holds 1273. Level L: 17, 32 and 2953.
    struct Case {
        QrLevel level;
        qsizetype bytes;
        int width;
    };
    // Each version adds 4 modules a side. At level H, 14 bytes still fit version 2 (25), while 15
    // need version 3, so 29.
    const Case cases[] = {{QrLevel::high, 1, 21},     {QrLevel::high, 7, 21},    {QrLevel::high, 8, 25},
                          {QrLevel::high, 14, 25},    {QrLevel::high, 15, 29},   {QrLevel::high, 1273, 177},
                          {QrLevel::low, 17, 21},     {QrLevel::low, 18, 25},    {QrLevel::low, 32, 25},
                          {QrLevel::low, 33, 29},     {QrLevel::low, 2953, 177}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(c.level) << ", " << c.bytes << " bytes");
        const auto symbol = encodeQrBytes(QByteArray(c.bytes, 'a'), c.level);
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->width, c.width);
        EXPECT_EQ(symbol->modules.size(), static_cast<size_t>(c.width * c.width));
    }
    EXPECT_FALSE(encodeQrBytes(QByteArray(1274, 'a'), QrLevel::high)) << "too long for any version";
    EXPECT_FALSE(encodeQrBytes(QByteArray(2954, 'a'), QrLevel::low)) << "too long for any version";
}

TEST(QrCodeTest, FinderPatternsSitInThreeCorners)
{
    const auto symbol = encodeQrBytes("{\"v\":1}", QrLevel::high);
    ASSERT_TRUE(symbol);
    // These 7 bytes fit version 1, so last is 20 and the far finders start at 14, covering modules
    // 14 to 20.
    const int last = symbol->width - 1;
    // Each finder's outer ring is dark, with a light ring inside it.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{0, last - 6}, std::pair{last - 6, 0}}) {
        EXPECT_TRUE(symbol->isDark(row, column));
        // The opposite corner of the same outer ring; offset 3 is the centre of the dark core.
        EXPECT_TRUE(symbol->isDark(row + 6, column + 6));
        EXPECT_FALSE(symbol->isDark(row + 1, column + 1));
        EXPECT_TRUE(symbol->isDark(row + 3, column + 3));
    }
}
