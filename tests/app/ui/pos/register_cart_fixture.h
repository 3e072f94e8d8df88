#pragma once

#include <vector>

#include "app/ui/pos/register_screen_fixture.h"
#include "cloud/account_endpoints.h"
#include "cloud/cart_endpoints.h"
#include "data/pos/held_carts.h"
#include "data/sync/auth_token.h"
#include "data/user_permissions.h"
#include "ui/pos/action_button.h"
#include "ui/pos/cart_line_row.h"
#include "ui/pos/line_editor.h"
#include "ui/pos/order_panel.h"
#include "ui/pos/totals_panel.h"

namespace tillora::test {

// The register screen with lines in its cart: what the cashier sees of them
// on the order side, and the cloud cart they reach.
class RegisterCartTest : public RegisterScreenTest {
protected:
    TotalsPanel* totals() const { return screen->totalsPanel(); }
    OrderPanel* orderPanel() const { return totals()->orderPanel(); }
    std::vector<CartLineRow*> rows() const { return orderPanel()->rows(); }
    CartLineRow* rowOf(qint64 productId) const
    {
        for (CartLineRow* row : rows()) {
            if (jsonMember(jsonMember(row->line(), "item"), "id") == productId)
                return row;
        }
        return nullptr;
    }
    // Signs the owner in (every right) in place of the demo cashier; before openScreen.
    void signInAsOwner()
    {
        container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kOwnerToken));
    }
    // Waits until the signed-in user's permissions are known.
    void permissionsKnown()
    {
        (void)container->read(userPermissionsProvider);
        ASSERT_TRUE(waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
    }
    // Rings a product up through the controller (the menu's own tap is the
    // menu panel's test) and lets it reach the cloud cart.
    void ringUp(qint64 productId, qint64 qty = 1, std::optional<Json> options = std::nullopt)
    {
        runTask(controller()->addItem(productId, qty, std::move(options)));
        QApplication::processEvents();
        sent();
    }
    // Lets the unsent lines go and waits for the cloud's cart.
    void sent()
    {
        clock.advance(std::chrono::milliseconds(300));
        ASSERT_TRUE(waitUntil([&] {
            if (state().cartUpdating)
                return false;
            for (const Json& line : state().items()) {
                if (jsonMember(line, "optimistic") == Json(true))
                    return false;
            }
            return true;
        }));
        QApplication::processEvents();
    }
    // The cloud cart's line requests since the last clearRequests, "METHOD path body".
    QStringList lineCalls() const
    {
        QStringList calls;
        for (const cloud::CloudRequest& request : cloud.requests()) {
            if (!request.path.contains(QLatin1String("/cart/")) || !request.path.contains(QLatin1String("/items")))
                continue;
            calls << request.method + QLatin1Char(' ') + QString::fromUtf8(request.body);
        }
        return calls;
    }
    // Holds the cart with the hold button and waits for the register's new cart.
    void holdCart()
    {
        const QString before = controller()->cartToken();
        const std::size_t held = container->read(heldCartsProvider).size();
        tap(totals()->holdButton());
        ASSERT_TRUE(waitUntil([&] {
            return container->read(heldCartsProvider).size() == held + 1 && controller()->cartToken() != before &&
                   !container->read(posControllerProvider).isLoading();
        }));
        sent();
    }
    LineEditor* openEditor(CartLineRow* row)
    {
        EXPECT_TRUE(row);
        if (!row)
            return nullptr;
        tap(row->textColumn());
        EXPECT_TRUE(waitUntil([&] { return qobject_cast<LineEditor*>(host->topPanel()) != nullptr; }));
        return qobject_cast<LineEditor*>(host->topPanel());
    }
    bool editorOpen() const { return qobject_cast<LineEditor*>(host->topPanel()) != nullptr; }
};

}  // namespace tillora::test
