// The register's menu panel driven as a cashier would, against the stand-in's
// demo menu over TCP: folders, the breadcrumb, search, the swipe back, the
// grid, prices, the in-cart badge and what a tap does.
#include "ui/pos/menu_panel.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/cart_endpoints.h"
#include "data/pos/cart_product_quantities.h"
#include "data/settings/can_start_new_sale.h"
#include "data/settings/settings_api.h"
#include "ui/pos/breadcrumb.h"
#include "ui/pos/category_button.h"
#include "ui/pos/modifier_picker.h"
#include "ui/pos/product_grid.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// The reading helpers turn buttons and crumbs into lists of shown text in the panel's order, so
// one comparison checks names, count and order together. The acting helpers process pending events
// before they return, so the next line can read the panel in its new state.
class MenuPanelTest : public test::RegisterScreenTest {
protected:
    QStringList folderNames() const
    {
        QStringList names;
        for (CategoryButton* button : menu()->categoryButtons())
            names << button->nameText();
        return names;
    }
    // Searches the level now open, by exact shown text. A folder that lies elsewhere in the tree
    // gives null, so nested folders have to be opened one level at a time.
    CategoryButton* folder(const QString& name) const
    {
        for (CategoryButton* button : menu()->categoryButtons()) {
            if (button->nameText() == name)
                return button;
        }
        return nullptr;
    }
    void openFolder(const char* name)
    {
        tap(folder(QString::fromUtf8(name)));
        QApplication::processEvents();
    }
    // The breadcrumb keeps the open folder's name apart from the crumbs that can be tapped, so the
    // path is those crumbs plus the current text. The home crumb is left out.
    QStringList crumbs() const
    {
        QStringList names;
        for (QPushButton* crumb : menu()->breadcrumb()->folderCrumbs())
            names << crumb->text();
        names << menu()->breadcrumb()->currentText();
        return names;
    }
    void search(const QString& text)
    {
        menu()->searchField()->clear();
        test::typeText(menu()->searchField(), text);
        QApplication::processEvents();
    }
    // A sideways drag over `target`: `dx` pixels in `ms` milliseconds, with
    // the events' own times (no waiting).
    void drag(QWidget* target, double dx, qint64 ms)
    {
        const QPointF start = target->rect().center();
        // Shared by all drags of the run. Each drag starts 10,000 ms after the one before, so
        // drags of 100 ms do not overlap and a press does not come soon enough after the last to
        // pass for a double click.
        static qint64 at = 1'000'000;
        at += 10'000;
        // Stamps each event by hand, since a swipe is judged by its speed: 25 pixels between
        // stamps 100 ms apart mean 250 pixels a second, however quickly the test itself runs.
        auto send = [&](QEvent::Type type, QPointF local, qint64 when, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
            event.setTimestamp(quint64(when));
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, start, at, Qt::LeftButton, Qt::LeftButton);
        // Half the way at half the time keeps the speed even from press to release. A move names
        // no button of its own but carries the left one as held; the release does the reverse.
        send(QEvent::MouseMove, start + QPointF(dx / 2, 0), at + ms / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(dx, 0), at + ms, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    QString cartPath(const char* suffix)
    {
        return QStringLiteral("/api/v1/cart/%1%2").arg(controller()->cartToken(), QLatin1String(suffix));
    }
    std::size_t lineCount() { return state().items().size(); }
};

// The update's grace period has run out: no new sale may start.
class ClosedUpdateGateTest : public MenuPanelTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        // Keeps the base fixture's overrides and adds the closed gate after them, so this class
        // differs from its parent in that one value.
        auto overrides = MenuPanelTest::extraOverrides();
        overrides.push_back(canStartNewSaleProvider.overrideWithValue(false));
        return overrides;
    }
};

// Goes down three levels and back up in three ways: a crumb, the back button and the home crumb. A
// level lists its own folders and products alone, so Burgers does not show the wrap two levels
// further down.
TEST_F(MenuPanelTest, FoldersOpenAndTheBreadcrumbWalksBackUp)
{
    openScreen();
    menuShown();
    EXPECT_EQ(folderNames(), (QStringList{"Burgers", "Drinks"}));
    EXPECT_TRUE(tileNames().isEmpty()) << "every demo product sits in a folder";
    EXPECT_TRUE(menu()->breadcrumb()->isHidden());

    openFolder("Burgers");
    EXPECT_EQ(folderNames(), QStringList{"Veggie"});
    EXPECT_EQ(tileNames(), QStringList{"Classic Burger"});
    EXPECT_FALSE(menu()->breadcrumb()->isHidden());
    EXPECT_EQ(crumbs(), QStringList{"Burgers"});
    EXPECT_TRUE(folder(QStringLiteral("Veggie"))->logo()) << "a folder with a logo shows it";

    openFolder("Veggie");
    openFolder("Vegan");
    EXPECT_TRUE(folderNames().isEmpty());
    EXPECT_EQ(tileNames(), QStringList{"Falafel Wrap"}) << "a translated name in English";
    EXPECT_EQ(crumbs(), (QStringList{"Burgers", "Veggie", "Vegan"}));
    EXPECT_EQ(menu()->breadcrumb()->homeCrumb()->text(), QStringLiteral("All"));

    // Crumb 0 is Burgers, because the home crumb is not in this list. The tap leaves Vegan and
    // Veggie in one step, where the back button goes up a single level.
    tap(menu()->breadcrumb()->folderCrumbs().at(0));
    EXPECT_EQ(crumbs(), QStringList{"Burgers"}) << "a crumb keeps the path up to itself";
    EXPECT_EQ(tileNames(), QStringList{"Classic Burger"});

    tap(menu()->breadcrumb()->backButton());
    EXPECT_TRUE(menu()->path().empty());
    EXPECT_TRUE(menu()->breadcrumb()->isHidden());

    openFolder("Drinks");
    EXPECT_EQ(tileNames(), (QStringList{"Lemonade", "Water"}));
    EXPECT_TRUE(folder(QStringLiteral("Veggie")) == nullptr);
    tap(menu()->breadcrumb()->homeCrumb());
    EXPECT_EQ(folderNames(), (QStringList{"Burgers", "Drinks"}));
}

TEST_F(MenuPanelTest, SearchMatchesNamesInAnyCaseAndKeepsTheOpenFolder)
{
    openScreen();
    menuShown();
    openFolder("Burgers");

    // The query is trimmed and put in lower case before matching, so this text becomes "lemon". It
    // finds Lemonade, which is in Drinks, although Burgers is the open folder.
    search(QStringLiteral("  LEMON "));
    EXPECT_EQ(menu()->query(), QStringLiteral("lemon"));
    EXPECT_EQ(tileNames(), QStringList{"Lemonade"}) << "the whole menu is searched, folders are not";
    EXPECT_TRUE(folderNames().isEmpty());
    EXPECT_TRUE(menu()->breadcrumb()->isHidden());
    EXPECT_EQ(menu()->path().size(), 1u) << "the path stays while searching";

    search(QStringLiteral("a"));
    EXPECT_EQ(tileNames(), (QStringList{"Classic Burger", "Lemonade", "Water", "Falafel Wrap"})) << "in menu order";

    search(QStringLiteral("pizza"));
    EXPECT_EQ(menu()->message(), QStringLiteral("No products match your search."));

    menu()->searchField()->clear();
    QApplication::processEvents();
    EXPECT_EQ(tileNames(), QStringList{"Classic Burger"}) << "back in the open folder";
    EXPECT_FALSE(menu()->breadcrumb()->isHidden());

    setLanguage(QStringLiteral("ar"));
    search(QStringLiteral("فلافل"));
    EXPECT_EQ(tileNames(), QStringList{QStringLiteral("لفافة فلافل")}) << "names in the interface language";
    EXPECT_EQ(menu()->message(), QString());
}

TEST_F(MenuPanelTest, EmptyMenusAndMenuFailuresSayWhyInTheMenuArea)
{
    // The one product belongs to category 77, which this menu does not have. With no folder to
    // hold it and no place at the top level, the panel has nothing to list.
    serveMenu(Json::array(), Json::array({{{"id", 9}, {"name", "Hidden"}, {"category_ids", Json::array({77})}}}));
    openScreen();
    menuShown();
    EXPECT_EQ(menu()->message(),
              QStringLiteral("Nothing here yet.\nAssign products to categories in the back-office."));

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("pos/viewer/{token}/menu-items/{menuId}"),
                    cloud::CloudReply::json(500, Json{{"message", "The menu service is down."}}));
    // Makes the provider load the menu again, so the scripted 500 has to be in place before this
    // line. Once the provider holds the error, the panel shows the message from the reply's body.
    container->invalidate(posMenuProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(posMenuProvider).isError(); }));
    QApplication::processEvents();
    EXPECT_EQ(menu()->message(), QStringLiteral("The menu service is down."));
    EXPECT_TRUE(menu()->searchField()->isVisible()) << "the search field stays";
}

TEST_F(MenuPanelTest, ASwipeGoesUpOnlyWhenFastAndInTheReadingDirection)
{
    struct Case {
        const char* language;
        double dx;  // pixels in 100 ms: ten times the velocity
        bool goesUp;
    };
    // The limit is 250 pixels a second and counts as reached: 25.0 pixels in 100 ms goes up, 24.9
    // does not. Arabic mirrors the direction, so there -25.0 goes up and a faster 40.0 does not.
    const Case cases[] = {
        {"en", 24.9, false}, {"en", 25.0, true}, {"en", -40.0, false}, {"en", 200.0, true},
        {"ar", 40.0, false}, {"ar", -25.0, true}, {"ar", -24.9, false},
    };
    openScreen();
    menuShown();
    for (const Case& c : cases) {
        setLanguage(QString::fromLatin1(c.language));
        // A case that does not go up leaves Drinks open, and the folder could not be found from
        // inside itself. The lookup uses the name "Drinks" in both languages, so the demo folder
        // has to show that name in Arabic too.
        menu()->goHome();
        QApplication::processEvents();
        openFolder("Drinks");
        ASSERT_EQ(menu()->path().size(), 1u);
        drag(tile(3), c.dx, 100);
        EXPECT_EQ(menu()->path().empty(), c.goesUp) << c.language << " " << c.dx;
    }
    EXPECT_EQ(lineCount(), 0u) << "a drag over a tile is no tap";

    menu()->goHome();
    QApplication::processEvents();
    drag(menu()->categoryButtons().front(), 200.0, 100);
    EXPECT_TRUE(menu()->path().empty()) << "at the top there is nothing to go up to, and no folder opens";
}

TEST_F(MenuPanelTest, TilesAreMadeAsTheirRowsScrollIntoView)
{
    // No product names a category, so all 120 land at the top level, enough to push the last rows
    // out of view.
    Json products = Json::array();
    for (int id = 1; id <= 120; ++id)
        products.push_back({{"id", id}, {"name", "Dish " + std::to_string(id)}, {"price", 2}});
    serveMenu(Json::array(), products);
    openScreen();
    menuShown();
    EXPECT_TRUE(tile(1));
    EXPECT_FALSE(tile(120)) << "the last row is far below the window";
    QScrollBar* bar = menu()->menuArea()->verticalScrollBar();
    // To the end as it stands once the window's layout has settled.
    ASSERT_TRUE(test::waitUntil([&] {
        bar->setValue(bar->maximum());
        return tile(120) != nullptr;
    }));
    EXPECT_TRUE(tile(1)) << "made once, kept";
    EXPECT_EQ(tile(120)->priceText(), QStringLiteral("USD 2.00"));
}

TEST_F(MenuPanelTest, TheGridFitsColumnsToItsWidthAndGrowsWithTheText)
{
    struct Case {
        double scale;
        const char* folder;  // Drinks has a photo, Vegan none
        int tileHeight;
    };
    // Heights follow the text scale up to a factor of 2: 184 becomes 276 at 1.5 and 368 at 2.5,
    // and 118 becomes 177 and 236. The least tile width stops growing earlier, at 1.5, which makes
    // it 142 or 213.
    const Case cases[] = {
        {1.0, "Drinks", 184}, {1.0, "Vegan", 118}, {1.5, "Drinks", 276},
        {1.5, "Vegan", 177},  {2.5, "Drinks", 368}, {2.5, "Vegan", 236},
    };
    openScreen();
    menuShown();
    for (const Case& c : cases) {
        for (const int width : {1280, 700}) {
            resizeWindow(width, 800);
            QFont font = menu()->font();
            font.setPixelSize(int(14 * c.scale));
            menu()->setFont(font);
            menu()->goHome();
            QApplication::processEvents();
            if (QLatin1String(c.folder) == QLatin1String("Vegan")) {
                openFolder("Burgers");
                openFolder("Veggie");
            }
            openFolder(c.folder);
            ProductGrid* grid = menu()->grid();
            ASSERT_TRUE(grid);
            EXPECT_EQ(grid->tileHeight(), c.tileHeight) << c.scale << " " << c.folder;
            // Whether tiles show a picture is settled for the folder as a whole: its built tiles
            // agree and share one height.
            for (ProductTile* built : menu()->builtTiles()) {
                EXPECT_EQ(built->height(), c.tileHeight);
                EXPECT_EQ(built->showsPicture(), QLatin1String(c.folder) == QLatin1String("Drinks"));
            }
            // As many columns as fit (up to four), each tile at least its width.
            const double tileWidth = 142 * std::clamp(c.scale, 1.0, 1.5);
            const int available = menu()->menuArea()->viewport()->width();
            EXPECT_GE(grid->tileWidth(), int(tileWidth)) << width;
            // With gaps of 8 between them, n columns need n * (width + 8) - 8 pixels. At scale 1 a
            // fourth column needs 4 * 150 - 8 = 592, so a grid of three is right only while less
            // than that is available.
            EXPECT_TRUE(grid->columns() == 4 || (grid->columns() + 1) * (tileWidth + 8) - 8 > available)
                << "room for another column at " << available;
        }
    }
}

TEST_F(MenuPanelTest, PricesShowTheCloudsTextOnlineAndTheTillsOwnOffline)
{
    openScreen();
    menuShown();
    openFolder("Drinks");
    EXPECT_EQ(tile(2)->priceText(), QStringLiteral("USD 3.00")) << "a plain number with the currency code";
    EXPECT_TRUE(tile(2)->showsOptionsMark());
    EXPECT_FALSE(tile(3)->showsOptionsMark());
    menu()->goHome();
    openFolder("Burgers");
    openFolder("Veggie");
    openFolder("Vegan");
    EXPECT_EQ(tile(4)->priceText(), QStringLiteral("$4.25")) << "a money value's own text";

    // Offline the menu comes from its cache and numbers are written after the
    // restaurant's examples in the interface language.
    publishChanged([](PosState& next) { next.offline = true; });
    menuShown();
    menu()->goHome();
    openFolder("Drinks");
    // The same 3 loses its zero decimals and takes the sign's place from the English example.
    // After the language change below, the Arabic example puts the sign last, without the folder
    // being opened again.
    EXPECT_EQ(tile(2)->priceText(), QStringLiteral("$3"));
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(tile(2)->priceText(), QStringLiteral("3 $"));
}

TEST_F(MenuPanelTest, TheBadgeAddsUpTheLinesOfAProductAndShowsATapAtOnce)
{
    openScreen();
    menuShown();
    openFolder("Drinks");
    // The cloud takes a second to answer the add.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("cart/{token}/items"),
                    cloud::CloudReply::json(200, Json::object()).after(1s).afterTheRoute());
    // The test clock stands still here, so the add has not gone out. The count comes from the
    // register's own state and not from an answer.
    tap(tile(3));
    EXPECT_EQ(tile(3)->quantity(), 1) << "shown before anything is sent";
    EXPECT_TRUE(tile(3)->showsBadge());
    // The add is sent once 250 ms have passed on the test clock; the later step of 1 s releases
    // the delayed answer.
    clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("POST"), cartPath("/items")).isEmpty(); }));
    EXPECT_EQ(tile(3)->quantity(), 1) << "still shown while the cloud's answer waits";
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return !state().cartUpdating && !state().items().empty(); }));
    EXPECT_EQ(tile(3)->quantity(), 1);
    // The tap raised the count from 0 to 1 and the cloud's cart confirmed the same 1. A dip to 0
    // in between would have made this number larger.
    EXPECT_EQ(tile(3)->quantityChanges(), 1);

    // Lemonade twice, in two sizes: two lines, one badge of 2.
    host->setScript([](OverlayPanel&) { return OverlayAnswer::with(Json{{"100", 1001}}); });
    tap(tile(2));
    // The script answers for the cashier. A different value for option 100 gives the second
    // Lemonade a line of its own, which makes three lines with the Water.
    host->setScript([](OverlayPanel&) { return OverlayAnswer::with(Json{{"100", 1002}}); });
    tap(tile(2));
    ASSERT_TRUE(test::waitUntil([&] { return tile(2)->quantity() == 2; }));
    EXPECT_TRUE(tile(2)->showsBadge());
    clock.advance(250ms);
    ASSERT_TRUE(test::waitUntil([&] { return !state().cartUpdating && state().items().size() == 3; }));
    EXPECT_EQ(tile(2)->quantity(), 2);
    EXPECT_EQ(tile(3)->quantityChanges(), 1) << "another product's lines leave this tile alone";
}

TEST_F(ClosedUpdateGateTest, ATapThatWouldStartASaleWaitsForTheUpdate)
{
    openScreen();
    menuShown();
    openFolder("Drinks");
    // The cart is empty and no order is being edited, so this tap would open a sale. It is refused
    // as a whole: a notice, no line, no count on the tile.
    tap(tile(3));
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("New sales are unavailable until Tillora is updated"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    EXPECT_EQ(lineCount(), 0u);
    EXPECT_EQ(tile(3)->quantity(), 0);

    // An order being edited is no new sale.
    host->notices()->clearNotices();
    publishChanged([](PosState& next) { next.editOrderId = 55; });
    tap(tile(3));
    EXPECT_EQ(tile(3)->quantity(), 1);
    EXPECT_FALSE(host->notices()->current());

    // Nor is a cart that has lines.
    publishChanged([](PosState& next) { next.editOrderId = nullptr; });
    // The line just added is already in the cart although the clock has not moved. With the edited
    // order gone again, that line is what lets the next tap through the closed gate.
    ASSERT_GT(lineCount(), 0u);
    tap(tile(3));
    EXPECT_EQ(tile(3)->quantity(), 2);
    EXPECT_FALSE(host->notices()->current());
}

TEST_F(MenuPanelTest, ComingBackToTheForegroundLoadsSettingsMenuAndCartAgain)
{
    openScreen();
    menuShown();
    openFolder("Drinks");
    // The settings are watched by whoever shows them; the menu keeps them fresh.
    const state::Subscription settings =
        container->listen(appSettingsProvider, [](const state::AsyncValue<Json>*, const state::AsyncValue<Json>&) {});
    // The first load has to be over before the request log is cleared, or its late request could
    // pass for a reload.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(appSettingsProvider).isLoading(); }));
    cloud.clearRequests();
    // Emits the application's signal by hand, so whatever is connected to it reacts as if the
    // window had really left the foreground.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QApplication::processEvents();
    EXPECT_TRUE(cloud.requests().isEmpty()) << "going to the background loads nothing";
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(test::waitUntil([&] {
        return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/app/settings")).isEmpty()
               && !cloud.requestsTo(QStringLiteral("GET"), cartPath("")).isEmpty()
               && !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/viewer/%1/menu-items/1")
                                                              .arg(controller()->cartToken()))
                       .isEmpty();
    }));
    menuShown();
    EXPECT_EQ(tileNames(), (QStringList{"Lemonade", "Water"})) << "the open folder stays";
}

}  // namespace
