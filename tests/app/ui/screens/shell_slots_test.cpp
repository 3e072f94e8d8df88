/*
 * Checks the default cart-token slot against the register's controller: it gives the controller's
 * token, a random UUID that survives a rebuild of the provider and differs in a new container. The
 * fixture hands `overrides` to the container through extraOverrides(), so a test fills it before
 * it calls makeContainer().
 */
#include <gtest/gtest.h>

#include <QUuid>

#include "app/data/sync/cloud_client_test.h"
#include "data/pos/pos_controller.h"
#include "support/run_task.h"
#include "ui/screens/shell_slots.h"

using namespace tillora;

namespace {

class TestCartController : public PosController {
public:
    TestCartController() { cartToken_ = QStringLiteral("cart-of-this-test"); }
};

class ShellSlotsTest : public test::CloudClientTest {
protected:
    std::vector<state::Override> extraOverrides() override { return overrides; }
    void settle()
    {
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
    }
    std::vector<state::Override> overrides;
};

TEST_F(ShellSlotsTest, TheCartTokenSlotFollowsTheRegisterController)
{
    const ShellSlots shellSlots = defaultShellSlots();
    ASSERT_TRUE(shellSlots.cartToken);
    const std::optional<QString> token = shellSlots.cartToken(*container);
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, container->notifier(posControllerProvider)->cartToken());
    // A UUID without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(token->size(), 36);
    EXPECT_EQ(QUuid::fromString(*token).version(), QUuid::Random);

    settle();
    // Rebuilds the controller's state inside the same container, unlike makeContainer() below,
    // which starts over.
    container->invalidate(posControllerProvider);
    settle();
    EXPECT_EQ(shellSlots.cartToken(*container), token) << "a rebuild keeps the cart";

    makeContainer(cloud.apiBaseUrl());
    EXPECT_NE(shellSlots.cartToken(*container), token) << "another run, another cart";
    settle();

    overrides = {posControllerProvider.overrideWith([] { return std::make_shared<TestCartController>(); })};
    makeContainer(cloud.apiBaseUrl());
    EXPECT_EQ(shellSlots.cartToken(*container), QStringLiteral("cart-of-this-test"));
    settle();
}

}  // namespace
