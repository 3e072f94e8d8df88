// The register offline without a cached register: the till's own products
// looked up and tapped into the simple cart, its total in the register's
// money, the empty states, both layouts, the banner's count and Reconnect,
// and a cart that outlives the page.
#include "ui/screens/pos_offline_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "data/local/app_database_provider.h"
#include "data/pos/offline_cart.h"
#include "data/pos/offline_register.h"
#include "data/repositories/product_repository.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/manual_offline.h"
#include "data/sync/pending_push_count.h"
#include "data/sync/sync_controller.h"
#include "support/run_task.h"
#include "ui/pos/offline_banner.h"
#include "ui/pos/offline_order_pane.h"
#include "ui/pos/offline_product_card.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/fitted_text.h"
#include "ui/widgets/tilo_pill.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

// Puts the register into its offline page and reads what that page shows. The money settings,
// where a test needs them, are cached before the page opens. Opening sets the panel pointer that
// the card, search, order and row helpers dereference, so it has to come before them. Products can
// be stored before or after opening, because the page follows the database.
class OfflinePanelTest : public test::RegisterScreenTest {
protected:
    // The register's money as the cache keeps it: dollars after the
    // restaurant's own examples, in both languages.
    void cacheRegisterMoney()
    {
        // The examples carry the layout of each language: "$1,234,567.89" puts the sign in front,
        // "1,234,567.89 $" puts it behind a space. A price of 2.5 is therefore expected as "$2.5"
        // in English and "2.5 $" in Arabic, with no padding zero despite the precision of 2.
        OfflineRegisterSettings settings;
        settings.currency = QStringLiteral("USD");
        settings.precision = 2;
        settings.moneyExamples = Json{{"en", Json::array({"$1,234,567.89"})}, {"ar", Json::array({"1,234,567.89 $"})}};
        ASSERT_TRUE(RegisterCacheStore().save(settings));
    }
    // The till's product table: a tea named in two languages, a cake with a
    // photo, water, and a soup no longer sold.
    void seedProducts()
    {
        const auto products = container->read(productRepositoryProvider);
        // The tea's name is JSON text inside a string, one entry per language, while the others
        // are plain text and read the same in both languages. The cake's photo address points at
        // the test cloud, so loading it needs no outside server.
        const Json rows[] = {
            {{"uuid", "p-tea"}, {"id", 11}, {"name", R"({"en":"Mint Tea","ar":"شاي بالنعناع"})"}, {"price", 2.5}},
            {{"uuid", "p-cake"}, {"id", 12}, {"name", "Carrot Cake"}, {"price", 1.25},
             {"thumbnail", (cloud.origin() + QStringLiteral("/photos/cake.png")).toStdString()}},
            {{"uuid", "p-water"}, {"id", 13}, {"name", "Water"}, {"price", 1}},
            {{"uuid", "p-soup"}, {"id", 14}, {"name", "Old Soup"}, {"price", 3}},
        };
        // Stored one after the other, as the cards are later expected in this order.
        for (const Json& row : rows)
            test::runTask(products->upsertFromServer(row));
        // Comes after the loop because the update needs an existing row to change.
        retire("p-soup");
    }
    // Writes the flag directly in SQL, past the repository. A uuid that is not in the table
    // changes no row and raises no error.
    void retire(const char* uuid)
    {
        test::runTask(container->read(appDatabaseProvider)->sql().run([&](sql::SqlSession& session) {
            session.execute(QStringLiteral("UPDATE products SET is_active = 0 WHERE uuid = ?"), {QString::fromLatin1(uuid)});
        }));
    }
    // Works offline before the first build: no cached register, so the page.
    OfflineRegister* openOffline()
    {
        // toggle() flips the setting, so it is read first. A test that opens the page a second
        // time is already offline, and an unchecked toggle would put it back online.
        if (!container->read(manualOfflineProvider))
            container->notifier(manualOfflineProvider)->toggle();
        openScreen();
        // GoogleTest's fatal assertions need a function returning void, so failures here are
        // recorded with EXPECT and a missing panel is reported as null, which the callers assert
        // on.
        EXPECT_TRUE(test::waitUntil([&] { return screen->view() == PosScreen::View::offlinePanel; }));
        panel = host->findChild<OfflineRegister*>();
        EXPECT_TRUE(panel);
        if (!panel)
            return nullptr;
        // Until the product query has answered, the menu is neither empty nor filled, and a check
        // made then would tell nothing.
        EXPECT_TRUE(test::waitUntil([&] { return panel->menuView() != OfflineRegister::MenuView::loading; }));
        return panel;
    }
    // The products shown, once the database's stream has told the page.
    QStringList cardNames()
    {
        // Lets waiting updates through first, which also makes this helper fit to be polled by
        // waitUntil.
        QApplication::processEvents();
        QStringList names;
        for (OfflineProductCard* card : panel->cards())
            names << card->nameText();
        return names;
    }
    // Null when the product has no card at the moment, for example because the search hides it.
    // Unlike cardNames() it processes no events, so the list has to be up to date already.
    OfflineProductCard* card(const char* uuid)
    {
        for (OfflineProductCard* card : panel->cards()) {
            if (card->productUuid() == QLatin1String(uuid))
                return card;
        }
        return nullptr;
    }
    void search(const QString& text)
    {
        panel->searchField()->setText(text);
        QApplication::processEvents();
    }
    OfflineOrderPane* pane() const { return panel->orderPane(); }
    // The product's uuid is enough as a key, because repeated taps on a product raise the quantity
    // of one line and do not add another.
    OfflineLineRow* row(const char* uuid) const
    {
        for (OfflineLineRow* row : pane()->rows()) {
            if (row->line().productUuid == QLatin1String(uuid))
                return row;
        }
        return nullptr;
    }
    // "name qty total" per row, in order.
    QStringList lines() const
    {
        // Built from the texts on screen, not from the cart's data, so a wrong language or money
        // format shows up as well.
        QStringList shown;
        for (OfflineLineRow* row : pane()->rows())
            shown << row->nameText() + u' ' + row->qtyText() + u' ' + row->totalText();
        return shown;
    }
    QString total() const { return pane()->totalValue()->text(); }

    OfflineRegister* panel = nullptr;
};

TEST_F(OfflinePanelTest, ACashierLooksProductsUpAndKeepsASimpleOrderWithItsTotal)
{
    cacheRegisterMoney();
    seedProducts();
    ASSERT_TRUE(openOffline());
    // Three of the four stored products: the soup is retired and gets no card.
    ASSERT_TRUE(test::waitUntil([&] { return cardNames().size() == 3; }));
    EXPECT_EQ(cardNames(), (QStringList{"Mint Tea", "Carrot Cake", "Water"})) << "active ones, in the table's order";
    EXPECT_EQ(card("p-tea")->priceText(), QStringLiteral("$2.5"));
    EXPECT_TRUE(card("p-cake")->photo()) << "a thumbnail address: the photo";
    EXPECT_FALSE(card("p-water")->photo());

    struct Query {
        const char* typed;
        QStringList shown;
    };
    // "  TEA " needs trimming and a match that ignores case, and "soup" must not bring back the
    // retired product. The empty query comes last, which restores the full list for the taps that
    // follow.
    const Query queries[] = {
        {"  TEA ", {"Mint Tea"}},
        {"ca", {"Carrot Cake"}},
        {"soup", {}},
        {"نعناع", {}},  // the English name is searched in English
        {"", {"Mint Tea", "Carrot Cake", "Water"}},
    };
    for (const Query& query : queries) {
        search(QString::fromUtf8(query.typed));
        EXPECT_EQ(cardNames(), query.shown) << query.typed;
        // With active products in the table, an empty result has to read as a failed search and
        // not as a missing catalog.
        if (query.shown.isEmpty()) {
            EXPECT_EQ(panel->menuView(), OfflineRegister::MenuView::noMatch) << query.typed;
            EXPECT_EQ(panel->menuMessage(), QStringLiteral("No products match your search."));
        }
    }

    EXPECT_TRUE(pane()->emptyState()->isVisible());
    EXPECT_FALSE(pane()->clearButton()->isVisible());
    EXPECT_EQ(total(), QStringLiteral("$0"));
    EXPECT_EQ(pane()->checkoutNote()->text(),
              QStringLiteral("Reconnect to download register prices and taxes before checkout."));
    // Three taps on one card make 3 × 2.5 = 7.5 on a single line.
    for (int i = 0; i < 3; ++i)
        tap(card("p-tea"));
    EXPECT_EQ(lines(), (QStringList{"Mint Tea 3 $7.5"})) << "one line of three";
    tap(card("p-cake"));
    EXPECT_EQ(row("p-cake")->unitText(), QStringLiteral("$1.25"));
    // Leaves two teas, 2 × 2.5 = 5, and with the cake's 1.25 the total becomes 6.25.
    tap(row("p-tea")->minusButton());
    EXPECT_EQ(lines(), (QStringList{"Mint Tea 2 $5", "Carrot Cake 1 $1.25"}));
    EXPECT_EQ(total(), QStringLiteral("$6.25"));
    tap(row("p-cake")->minusButton());
    EXPECT_EQ(lines(), (QStringList{"Mint Tea 2 $5"})) << "minus at 1 removes the line";
    // The cake is gone, so the total is the tea alone again: 3 × 2.5 = 7.5.
    tap(row("p-tea")->plusButton());
    EXPECT_EQ(total(), QStringLiteral("$7.5"));
    EXPECT_FALSE(pane()->emptyState()->isVisible());
    EXPECT_TRUE(pane()->clearButton()->isVisible());

    // The order type is only a visual choice.
    QStringList chips;
    for (TiloPill* chip : pane()->typeChips())
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList{"Takeaway", "Dine-In", "Delivery", "Pick-up"}));
    EXPECT_EQ(pane()->orderType(), QStringLiteral("takeaway"));
    EXPECT_TRUE(pane()->typeChips()[0]->isSelected());
    // Index 1 is Dine-In in the order checked above. The selection moves from one chip to the
    // other, and the lines and their prices stay as they were.
    tap(pane()->typeChips()[1]);
    EXPECT_EQ(pane()->orderType(), QStringLiteral("dine_in"));
    EXPECT_TRUE(pane()->typeChips()[1]->isSelected());
    EXPECT_FALSE(pane()->typeChips()[0]->isSelected());
    EXPECT_EQ(lines(), (QStringList{"Mint Tea 3 $7.5"}));

    // In Arabic: names and search in Arabic, money after the Arabic example.
    setLanguage(QStringLiteral("ar"));
    // The same word found nothing in the English table above, so the search follows the language
    // now in use.
    search(QStringLiteral("نعناع"));
    EXPECT_EQ(cardNames(), (QStringList{"شاي بالنعناع"}));
    EXPECT_EQ(card("p-tea")->priceText(), QStringLiteral("2.5 $"));
    // A line already in the cart changes its name and money format too, so neither was fixed when
    // the product was tapped.
    EXPECT_EQ(lines(), (QStringList{"شاي بالنعناع 3 7.5 $"}));
    EXPECT_EQ(pane()->typeChips()[0]->text(), QStringLiteral("سفري"));

    tap(pane()->clearButton());
    EXPECT_TRUE(pane()->rows().empty());
    EXPECT_TRUE(pane()->emptyState()->isVisible());
    // Clearing has to empty the shared cart, not just the rows on screen, or the lines would
    // return with the next page.
    EXPECT_TRUE(container->read(offlineCartProvider).empty());
}

TEST_F(OfflinePanelTest, WithoutActiveProductsItSaysToConnectOnce)
{
    ASSERT_TRUE(openOffline());
    EXPECT_EQ(panel->menuView(), OfflineRegister::MenuView::noCatalog);
    EXPECT_EQ(panel->menuMessage(), QStringLiteral("No catalog on this device yet"));
    EXPECT_EQ(panel->menuDetail(),
              QStringLiteral("Connect once to sync your products, then they'll be available offline."));
    // The text stays in the field during the next steps. When "Tea" arrives it matches this
    // search, so the menu can turn to products before the field is cleared.
    search(QStringLiteral("tea"));
    EXPECT_EQ(panel->menuView(), OfflineRegister::MenuView::noCatalog) << "no catalog, whatever is searched";

    // Only products no longer sold: still none.
    const auto products = container->read(productRepositoryProvider);
    test::runTask(products->upsertFromServer(Json{{"uuid", "p-old"}, {"name", "Old Soup"}, {"price", 3}}));
    retire("p-old");
    // Gives the page the chance to react to both writes, so that the unchanged view below means
    // something.
    QApplication::processEvents();
    EXPECT_EQ(panel->menuView(), OfflineRegister::MenuView::noCatalog);
    // A product arriving from a sync shows without leaving the page.
    test::runTask(products->upsertFromServer(Json{{"uuid", "p-tea"}, {"name", "Tea"}, {"price", 2}}));
    ASSERT_TRUE(test::waitUntil([&] { return panel->menuView() == OfflineRegister::MenuView::products; }));
    search(QString());
    EXPECT_EQ(cardNames(), (QStringList{"Tea"}));
}

TEST_F(OfflinePanelTest, TheBannerCountsQueuedSalesAndReconnectTriesTheCloudAgain)
{
    ASSERT_TRUE(openOffline());
    OfflineBanner* banner = panel->banner();
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->mapTo(panel, QPoint(0, 0)).y(), 0) << "across the top";
    // A hidden pill could also mean that the count is not known yet, so the test waits for a value
    // before it reads the pill as zero.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(pendingPushCountProvider).hasValue(); }));
    EXPECT_TRUE(banner->queuedPill()->isHidden()) << "nothing waits";
    storeSale();
    storeSale();
    storeSale();
    ASSERT_TRUE(test::waitUntil([&] { return banner->queuedPill()->isVisible(); }));
    EXPECT_EQ(banner->queuedPill()->text(), QStringLiteral("3 queued"));

    // Drops the earlier requests, so the product sync found at the end was sent after Reconnect.
    cloud.clearRequests();
    tap(banner->reconnectButton());
    EXPECT_FALSE(container->read(manualOfflineProvider)) << "working offline is switched off";
    ASSERT_TRUE(test::waitUntil([&] { return screen->view() == PosScreen::View::selling && !state().offline; }))
        << "the register loaded again from the cloud";
    // Either field being set counts as a finished pass. The request check below then shows that it
    // asked for products.
    ASSERT_TRUE(test::waitUntil([&] {
        const SyncEngineState& sync = container->read(syncControllerProvider);
        return sync.lastSynced || sync.message;
    })) << "a sync pass ran";
    EXPECT_FALSE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).isEmpty());
}

TEST_F(OfflinePanelTest, TheLinesOutliveThePageAndBothLayoutsHoldThePane)
{
    cacheRegisterMoney();
    seedProducts();
    ASSERT_TRUE(openOffline());
    ASSERT_TRUE(test::waitUntil([&] { return cardNames().size() == 3; }));
    tap(card("p-tea"));
    tap(card("p-water"));
    tap(card("p-water"));

    // Leave the register and come back to it.
    host->setPage(new QWidget);
    QApplication::processEvents();
    // The pointer belongs to the page just left and must not be used again. Opening the register
    // anew sets it to the new panel.
    panel = nullptr;
    ASSERT_TRUE(openOffline());
    // The new page shows the old cart: one tea at 2.5 and two waters at 1 each make 4.5.
    EXPECT_EQ(lines(), (QStringList{"Mint Tea 1 $2.5", "Water 2 $2"}));
    EXPECT_EQ(total(), QStringLiteral("$4.5"));

    struct Layout {
        const char* language;
        int width;
        bool wide;
    };
    // 1280 is wide, 919 and 600 are narrow. Both languages go through both forms, because the wide
    // one is mirrored in Arabic.
    const Layout layouts[] = {{"en", 1280, true}, {"en", 919, false}, {"ar", 1280, true}, {"ar", 600, false}};
    for (const Layout& layout : layouts) {
        const QString language = QString::fromLatin1(layout.language);
        setLanguage(language);
        resizeWindow(layout.width, 800);
        // A new language or width may rebuild the cards, so the measurements wait until they are
        // back.
        ASSERT_TRUE(test::waitUntil([&] { return cardNames().size() == 3; })) << layout.width;
        EXPECT_EQ(panel->isWide(), layout.wide) << layout.width;
        // The menu is reached as the search field's direct parent. If the field moved into another
        // container, the sizes below would measure that one.
        QWidget* menu = panel->searchField()->parentWidget();
        // Both boxes are mapped into the panel's coordinates, since their own positions are
        // relative to different parents.
        const QRect menuBox(menu->mapTo(panel, QPoint(0, 0)), menu->size());
        const QRect paneBox(pane()->mapTo(panel, QPoint(0, 0)), pane()->size());
        if (layout.wide) {
            EXPECT_EQ(pane()->width(), 420) << layout.width;
            // The pane takes 420 and one more pixel lies outside both, so 1280 leaves 1280 − 421 =
            // 859 for the menu.
            EXPECT_EQ(menuBox.width(), layout.width - 421) << "the menu takes the rest";
            EXPECT_EQ(paneBox.top(), menuBox.top()) << "side by side";
            if (language == QLatin1String("ar"))
                EXPECT_LT(paneBox.left(), menuBox.left()) << "the pane at the reading end, mirrored";
            else
                EXPECT_GT(paneBox.left(), menuBox.left());
        } else {
            EXPECT_EQ(menu->height(), 420) << layout.width;
            // QRect::bottom() is the last row inside the box, so a pane that starts directly below
            // the menu already satisfies the strict comparison.
            EXPECT_GT(paneBox.top(), menuBox.bottom()) << "the pane under the menu";
            EXPECT_EQ(pane()->width(), menu->width());
        }
        // The cake's photo loads on its own time; without the wait the picture could show it half
        // done.
        ASSERT_TRUE(test::waitUntil([&] { return !card("p-cake")->photo()->isLoading(); }));
        shoot(QStringLiteral("register_offline_panel_%1_%2").arg(language, layout.wide ? "wide" : "narrow"));
    }
    // The last layout is Arabic, so the tea shows its Arabic name, while Water has one name for
    // both languages.
    EXPECT_EQ(lines(), (QStringList{"شاي بالنعناع 1 2.5 $", "Water 2 2 $"}));
}

}  // namespace
