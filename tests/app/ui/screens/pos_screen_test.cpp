// The register screen's frame against the stand-in over TCP: its states, the
// two layouts, the cart error notices and the offline banner.
#include "ui/screens/pos_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "data/local/app_database_provider.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/manual_offline.h"
#include "data/sync/pending_push_count.h"
#include "data/sync/sync_controller.h"
#include "ui/widgets/cached_photo.h"
#include "support/run_task.h"
#include "ui/pos/offline_banner.h"
#include "ui/pos/pos_shortcuts.h"
#include "ui/pos/totals_panel.h"
#include "ui/screens/pos_offline_panel.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// Adds the way into offline selling to the register fixture. Both helpers use fatal assertions,
// which leave just the helper itself: the calling test runs on after such a failure.
class PosScreenTest : public test::RegisterScreenTest {
protected:
    // Switches working offline on, as the app's switch does, and waits for
    // the register built from its caches to sell offline.
    void goOffline()
    {
        // This flips the setting rather than setting it, so goOffline() must be called while
        // working offline is off.
        container->notifier(manualOfflineProvider)->toggle();
        sellingOffline();
    }
    void sellingOffline()
    {
        // The controller's value and the visible page can change at different moments, so both are
        // waited for. isData() comes first because the value is dereferenced right after it. Tests
        // call this again after a language change, before they touch the menu.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& value = container->read(posControllerProvider);
            return value.isData() && value.valueOrNull()->offline && screen->view() == PosScreen::View::selling;
        }));
        menuShown();
    }
};

TEST_F(PosScreenTest, TheLayoutSplitsByTheSpaceItIsGiven)
{
    // One window size and the layout it must give. The column is checked for wide cases only, so
    // the narrow ones leave it at 0.
    struct Case {
        int width;
        int height;
        bool wide;
        int column;  // the totals column's width when wide
        bool tall;
    };
    // The sizes sit on both sides of each limit. Width 919 is narrow and 920 wide; the totals
    // column is 420 at 1439 and 456 from 1440; a wide layout is tall at height 680 but not at 679.
    // 919×800 shows that height alone does not make a narrow layout tall. Starting and ending
    // narrow moves the menu out of the totals panel and back on one screen.
    const Case cases[] = {
        {919, 800, false, 0, false}, {920, 800, true, 420, true},   {920, 679, true, 420, false},
        {1000, 680, true, 420, true}, {1439, 700, true, 420, true}, {1440, 700, true, 456, true},
        {1920, 1000, true, 456, true}, {400, 760, false, 0, false},
    };
    openScreen();
    ASSERT_EQ(screen->view(), PosScreen::View::selling);
    // The class is checked by its meta-object name, which includes the namespace.
    EXPECT_TRUE(screen->registerLayout()->parentWidget()->inherits("tillora::PosShortcutHost"));
    TotalsPanel* totals = screen->totalsPanel();
    for (const Case& c : cases) {
        resizeWindow(c.width, c.height);
        // The limits apply to the layout's own size, so the checks below mean something only if it
        // fills the window.
        ASSERT_EQ(screen->registerLayout()->size(), QSize(c.width, c.height)) << "online: no banner above";
        EXPECT_EQ(screen->registerLayout()->isWide(), c.wide) << c.width;
        EXPECT_EQ(totals->embeddedMenu(), !c.wide) << c.width;
        EXPECT_EQ(totals->isTall(), c.tall) << c.width << "×" << c.height;
        if (c.wide) {
            EXPECT_EQ(totals->width(), c.column) << c.width;
            EXPECT_EQ(totals->geometry().top(), 8);
            EXPECT_EQ(screen->menuPanel()->parentWidget(), screen->registerLayout());
            EXPECT_EQ(screen->menuPanel()->geometry().left(), 8);
            // QRect::right() is the last column inside the rectangle, hence the extra 1. With a
            // menu ending at 99 and totals starting at 108, the gap is 108 - 99 - 1 = 8.
            EXPECT_EQ(totals->geometry().left() - screen->menuPanel()->geometry().right() - 1, 8);
        } else {
            // The same menu widget is moved into the totals panel; no second menu is built for the
            // narrow layout.
            EXPECT_EQ(totals->embeddedMenuWidget(), screen->menuPanel());
            EXPECT_EQ(screen->menuPanel()->height(), 420) << "the menu at the top of the totals panel";
            EXPECT_EQ(totals->width(), c.width);
        }
    }
    ASSERT_TRUE(totals->state());
    EXPECT_EQ(totals->state()->cart, state().cart) << "the panel is given the register's state";
}

TEST_F(PosScreenTest, ALoadFailureShowsItsTextAndRetryLoadsAgain)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/configuration"),
                    cloud::CloudReply::json(500, Json{{"message", "The register is resting."}}));
    openScreen();
    ASSERT_TRUE(test::waitUntil([&] { return screen->view() == PosScreen::View::failed; }));
    EXPECT_EQ(screen->failureText(), QStringLiteral("The register is resting."));
    EXPECT_EQ(screen->retryButton()->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(screen->menuPanel()->isVisible()) << "nothing else of the screen shows";
    shoot(QStringLiteral("register_load_error_en"));
    // The failed page must outlive a language change with its button reworded, without loading
    // again by itself.
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(screen->retryButton()->text(), QStringLiteral("إعادة المحاولة"));
    shoot(QStringLiteral("register_load_error_ar"));

    screen->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->view() == PosScreen::View::selling; }));
    EXPECT_TRUE(screen->menuPanel()->isVisible());
}

TEST_F(PosScreenTest, EachNewCartErrorIsNoticedOnceInARow)
{
    openScreen();
    NoticeHost* notices = host->notices();
    // What the state's error becomes, and the notice that must follow; an empty `noticed` means no
    // notice at all.
    struct Step {
        std::optional<QString> error;
        std::optional<QString> noticed;
    };
    // The same text twice in a row is noticed once. Clearing the error shows nothing but ends the
    // row, so "out of stock" is noticed again in the last step although it was the last error
    // shown.
    const Step steps[] = {
        {QStringLiteral("The cart changed. Check it before retrying."), QStringLiteral("The cart changed. Check it before retrying.")},
        {QStringLiteral("The cart changed. Check it before retrying."), std::nullopt},
        {QStringLiteral("Product is out of stock."), QStringLiteral("Product is out of stock.")},
        {std::nullopt, std::nullopt},
        {QStringLiteral("Product is out of stock."), QStringLiteral("Product is out of stock.")},
    };
    for (const Step& step : steps) {
        // Without this, the second step would find the first step's notice still up and take it
        // for a new one.
        notices->clearNotices();
        publishChanged([&](PosState& next) { next.error = step.error; });
        EXPECT_EQ(notices->current() ? std::optional<QString>(notices->current()->text) : std::nullopt, step.noticed)
            << step.error.value_or(QStringLiteral("(none)")).toStdString();
        if (notices->current())
            EXPECT_EQ(notices->current()->tone, NoticeTone::error);
    }
}

TEST_F(PosScreenTest, OfflineTheBannerCountsQueuedSalesAndReconnectGoesBackOnline)
{
    openScreen();
    menuShown();
    EXPECT_TRUE(screen->offlineBanner()->isHidden());
    goOffline();
    OfflineBanner* banner = screen->offlineBanner();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->messageText(), QStringLiteral("Offline mode — sales are saved on this device and sync "
                                                    "automatically when back online."));
    // Both edges are mapped to the screen's coordinates, so the comparison holds whatever parents
    // the two widgets have.
    EXPECT_LE(banner->mapTo(screen, QPoint(0, banner->height())).y(),
              screen->registerLayout()->mapTo(screen, QPoint(0, 0)).y())
        << "above the layout";
    EXPECT_EQ(banner->width(), screen->width()) << "across the full width";
    // The pill would also be hidden while the count is still loading. Waiting for a value makes
    // the next check speak of a count of zero.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(pendingPushCountProvider).hasValue(); }));
    EXPECT_TRUE(banner->queuedPill()->isHidden()) << "nothing queued";

    storeSale();
    storeSale();
    ASSERT_TRUE(test::waitUntil([&] { return banner->queuedPill()->isVisible(); }));
    EXPECT_EQ(banner->queuedPill()->text(), QStringLiteral("2 queued"));
    menuShown();
    const Json drinks = cloud::viewer_state::viewer(cloud.state())["categories"][1];
    menu()->openFolder(drinks);
    QApplication::processEvents();
    shoot(QStringLiteral("register_offline_en"));
    setLanguage(QStringLiteral("ar"));
    // The register is waited for again, because the menu is used straight after the language
    // change.
    sellingOffline();
    // Going home first makes the folder the only step in the path, which the size of 1 below
    // relies on.
    menu()->goHome();
    menu()->openFolder(drinks);
    QApplication::processEvents();
    EXPECT_EQ(menu()->path().size(), 1u);
    EXPECT_EQ(banner->queuedPill()->text(), QStringLiteral("2 في الانتظار"));
    shoot(QStringLiteral("register_offline_ar"));
    setLanguage(QStringLiteral("en"));
    sellingOffline();

    // Forgets the earlier traffic, so that the sync requests found at the end can only come from
    // after the reconnect.
    cloud.clearRequests();
    banner->reconnectButton()->click();
    EXPECT_FALSE(container->read(manualOfflineProvider)) << "working offline is switched off";
    ASSERT_TRUE(test::waitUntil([&] { return !state().offline && screen->offlineBanner()->isHidden(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        // Either a time of the last sync or a message ends the wait, so it tells that a pass
        // finished, not that it succeeded.
        const SyncEngineState& sync = container->read(syncControllerProvider);
        return sync.lastSynced || sync.message;
    })) << "a sync pass ran";
    QStringList sent;
    for (const auto& request : cloud.requests())
        sent << request.method + u' ' + request.path;
    // filter() keeps the entries containing the text, so one request under sync/ is enough
    // whatever its method.
    EXPECT_TRUE(sent.filter(QStringLiteral("sync/")).size() > 0) << sent.join(u'\n').toStdString();
}

TEST_F(PosScreenTest, OfflineWithoutACachedConfigurationShowsTheOfflinePage)
{
    // Switched before the screen opens, so the register never loads online and has no
    // configuration to fall back on. The banner test does it the other way round and can go on
    // selling.
    container->notifier(manualOfflineProvider)->toggle();
    openScreen();
    ASSERT_TRUE(test::waitUntil([&] { return screen->view() == PosScreen::View::offlinePanel; }));
    EXPECT_FALSE(screen->menuPanel()->isVisible());
    auto* page = host->findChild<OfflineRegister*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
}

TEST_F(PosScreenTest, Screenshots)
{
    // Ten products priced 2.5 to 11.5. Every third one, starting with the first, gets a photo, so
    // tiles with and without a picture appear side by side.
    Json products = Json::array();
    const char* names[] = {"Classic Burger", "Cheese Burger", "Chicken Wrap", "Fries", "Onion Rings", "Lemonade",
                           "Iced Tea", "Water", "Brownie", "Cheesecake"};
    for (int i = 0; i < 10; ++i) {
        Json product = {{"id", i + 1}, {"name", names[i]}, {"price", 2.5 + i}, {"category_ids", Json::array()}};
        if (i % 3 == 0)
            product["thumbnail"] = "/photos/" + std::to_string(i) + ".png";
        products.push_back(product);
    }
    // A name may itself be JSON text with one entry per language, which lets this tile change with
    // the language in the two sets of pictures.
    products[1]["name"] = R"({"en":"Cheese Burger","ar":"برجر بالجبن"})";
    products[5]["options"] = cloud::viewer_state::viewer(cloud.state())["products"][1]["options"];
    Json categories = cloud::viewer_state::viewer(cloud.state())["categories"];
    serveMenu(categories, products);
    openScreen();
    menuShown();
    // Two taps on one product must add up to quantity 2. The last line of the test checks that
    // this outlives the language changes and the resizing.
    tap(tile(1));
    tap(tile(1));
    tap(tile(4));
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        resizeWindow(1280, 800);
        menuShown();
        // A picture taken earlier could catch photos half loaded. Tiles without a photo are passed
        // over.
        ASSERT_TRUE(test::waitUntil([&] {
            for (ProductTile* built : menu()->builtTiles()) {
                if (built->photo() && built->photo()->isLoading())
                    return false;
            }
            return true;
        }));
        shoot(QStringLiteral("register_wide_%1").arg(QLatin1String(language)));
        // 600 is below the 920 limit, so this gives the narrow layout.
        resizeWindow(600, 800);
        shoot(QStringLiteral("register_narrow_%1").arg(QLatin1String(language)));
    }
    EXPECT_EQ(tile(1)->quantity(), 2);
}

}  // namespace
