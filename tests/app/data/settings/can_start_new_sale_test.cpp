/*
 * Reads the new-sale permission from a fresh, unlistened container and expects it granted.
 */
#include <gtest/gtest.h>

#include "data/settings/can_start_new_sale.h"

using namespace tillora;

namespace {

TEST(CanStartNewSaleTest, BeforeAnyUpdateCheckNewSalesMayStart)
{
    state::Container container;
    EXPECT_TRUE(container.read(canStartNewSaleProvider));
}

}  // namespace
