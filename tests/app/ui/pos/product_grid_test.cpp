/*
 * Checks the two size rules of the product grid, columns from width and text scale, and tile
 * height from text scale and pictures, against tables of expected results.
 */
#include "ui/pos/product_grid.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

TEST(ProductGridTest, ColumnsFollowTheWidthAndTheTextScaleWithinOneToFour)
{
    struct Case {
        double width;
        double scale;
        int columns;
    };
    // Widths 441 and 442 pin the step from two columns to three at scale 1.0.
    const Case cases[] = {
        {600, 1.0, 4},  {290, 1.0, 1}, {600, 1.5, 2}, {600, 2.5, 2}, {100, 1.0, 1},
        {1200, 1.0, 4}, {441, 1.0, 2}, {442, 1.0, 3}, {600, 0.5, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(productGridColumns(c.width, c.scale), c.columns) << c.width << " at " << c.scale;
}

TEST(ProductGridTest, TilesGrowWithTheTextUpToTwiceTheirHeight)
{
    struct Case {
        double scale;
        bool pictures;
        int height;
    };
    // At 2.5 the growth stops at double, 118 to 236; 0.8 does not shrink it.
    const Case cases[] = {{1.0, false, 118}, {1.0, true, 184}, {2.5, false, 236}, {2.5, true, 368},
                          {0.8, false, 118}, {1.5, true, 276}};
    for (const Case& c : cases)
        EXPECT_EQ(productTileHeight(c.scale, c.pictures), c.height) << c.scale << " " << c.pictures;
}

}  // namespace
}  // namespace tillora
