#pragma once

#include <chrono>
#include <memory>

#include <QApplication>
#include <QTest>

#include "app/data/pos/online_register_test.h"
#include "cloud/register_viewer_endpoints.h"
#include "data/locale_store.h"
#include "data/pos/pos_menu.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repository_providers.h"
#include "support/screenshot.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/menu_panel.h"
#include "ui/pos/product_tile.h"
#include "ui/screens/pos_screen.h"
#include "ui/theme.h"

namespace tillora::test {

// The register controller with the state setter open, so a test can put the
// register into a state this build reaches no other way (offline with its
// configuration, an order being edited).
class ScreenRegister : public PosController {
public:
    using PosController::setPosState;
};

// The register screen in a window against the stand-in's demo restaurant
// (branch 1), time on a manual clock.
class RegisterScreenTest : public OnlineRegisterTest<ScreenRegister> {
protected:
    void SetUp() override
    {
        applyTilloraTheme(*qApp);
        CloudClientTest::SetUp();
        host = std::make_unique<OverlayHost>();
        host->resize(1280, 800);
    }
    void TearDown() override
    {
        // A sync pass leaves the offline cache warm-up running (photo
        // downloads with timers on this test's clock); its last read is the
        // table plan.
        const auto reads = [&](const char* path) {
            return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + QLatin1String(path)).size();
        };
        if (reads("sync/products") > 0)
            waitUntil([&] { return reads("tables/viewer") >= reads("sync/products"); }, std::chrono::seconds(3));
        languageBinding.reset();
        host.reset();
        QApplication::processEvents();
        OnlineRegisterTest::TearDown();
    }

    // Builds the register for branch 1 and shows its screen in the window.
    PosScreen* openScreen()
    {
        container->notifier(selectedBranchProvider)->select(1);
        screen = new PosScreen(*container);
        host->setPage(screen);
        host->show();
        QApplication::setActiveWindow(host.get());
        EXPECT_TRUE(waitUntil([&] { return screen->view() != PosScreen::View::loading; }));
        return screen;
    }
    MenuPanel* menu() const { return screen->menuPanel(); }
    // Waits for the menu to be on the screen.
    void menuShown()
    {
        EXPECT_TRUE(waitUntil([&] {
            const auto& value = container->read(posMenuProvider);
            return value.isData() && !menu()->isMenuLoading();
        }));
        QApplication::processEvents();
    }
    const PosState& state() { return *container->read(posControllerProvider).valueOrNull(); }
    // Publishes the state the register has now, changed by `change`.
    template <class F>
    void publishChanged(F change)
    {
        PosState next = state();
        change(next);
        controller()->setPosState(std::move(next));
        QApplication::processEvents();
    }

    ProductTile* tile(qint64 productId) const
    {
        for (ProductTile* tile : menu()->builtTiles()) {
            if (tile->product().value("id", Json()) == productId)
                return tile;
        }
        return nullptr;
    }
    QStringList tileNames() const
    {
        QStringList names;
        for (ProductTile* tile : menu()->builtTiles())
            names << tile->nameText();
        return names;
    }
    // Clicks a widget in its middle as a finger would.
    static void tap(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QApplication::processEvents();
    }
    void setLanguage(const QString& code)
    {
        if (!languageBinding)
            languageBinding = std::make_unique<state::Subscription>(bindLanguage(*container, host.get()));
        container->notifier(localeProvider)->setLanguage(code);
        QApplication::processEvents();
    }
    void resizeWindow(int width, int height)
    {
        host->resize(width, height);
        QApplication::processEvents();
    }
    // Lets short looks (chip fades) end on the manual clock, then shoots.
    QString shoot(const QString& name)
    {
        clock.advance(std::chrono::milliseconds(300));
        QTest::qWait(150);
        return saveScreenshot(host.get(), name);
    }
    // A cash sale of one lemonade stored on this till, waiting to be pushed,
    // with `checkout` as its checkout snapshot.
    void storeSale(Json checkout = Json{{"register_id", 1}})
    {
        NewSale sale;
        sale.type = QStringLiteral("takeaway");
        sale.status = QStringLiteral("completed");
        sale.currency = QStringLiteral("USD");
        sale.branchId = 1;
        sale.total = 3.0;
        sale.lines = {NewSaleLine{std::nullopt, QStringLiteral("Lemonade"), 1, 3.0, 0.0}};
        sale.tenders = {NewSaleTender{QStringLiteral("cash"), 3.0, QStringLiteral("USD")}};
        sale.checkout = std::move(checkout);
        runTask(container->read(orderRepositoryProvider)->createSale(sale));
    }
    // Sets the demo restaurant's menu to `categories` and `products`.
    void serveMenu(Json categories, Json products)
    {
        Json& viewer = cloud::viewer_state::viewer(cloud.state());
        viewer["categories"] = std::move(categories);
        viewer["products"] = std::move(products);
    }

    std::unique_ptr<OverlayHost> host;
    std::unique_ptr<state::Subscription> languageBinding;
    PosScreen* screen = nullptr;
};

}  // namespace tillora::test
