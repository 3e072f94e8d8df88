/*
 * Runs the product catalogue screen against a local database and a scripted cloud, both reached
 * through one provider container. Rows written to the local table reach the screen through the
 * product list it watches, pass the search, status and sync filters, and are drawn by the list.
 * Edits and deletes take the longer way: to the cloud first, then back into the table with a sync
 * pass. Nearly all of this is asynchronous, so the tests poll with waitUntil before they check.
 * The screen has to go before the database closes, and a held database worker must be let go
 * before anything else can read.
 */
#include "ui/admin/catalog/catalog_screen.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>

#include "app/ui/admin/form_fixture.h"
#include "async/detached_task.h"
#include "cloud/sync_endpoints.h"
#include "data/catalog/product_api.h"
#include "data/file_dialogs_provider.h"
#include "data/local/app_database_provider.h"
#include "data/local/products_table.h"
#include "data/repositories/repository_providers.h"
#include "data/settings/settings_api.h"
#include "data/sync/connectivity.h"
#include "data/sync/sync_controller.h"
#include "support/clock_first.h"
#include "support/fake_link_state.h"
#include "support/reserved_port.h"
#include "support/scripted_file_dialogs.h"
#include "ui/admin/catalog/catalog_list.h"
#include "ui/admin/product/product_form_dialog.h"
#include "ui/admin/row_menu.h"
#include "ui/overlay/notice_host.h"
#include "ui/theme_colors.h"

namespace tillora {
namespace {

using cloud::CloudReply;
using test::runTask;
using test::waitUntil;

// One row of the local product table, as a pull or an offline edit leaves it.
struct Row {
    // The tests name products by this text, and rowOf turns it into the row now shown.
    const char* uuid;
    // Empty for a product the server has not numbered yet; such a product can still be addressed
    // by its uuid.
    std::optional<qint64> id;
    // Either a plain name or a JSON object with one name per language, stored as text in both
    // cases.
    QString name;
    std::optional<QString> sku;
    double price = 1.0;
    bool active = true;
    SyncStatus sync = SyncStatus::synced;
    // nullopt and an optional holding an empty QString are different values here, and the tests
    // use both.
    std::optional<QString> thumbnail = std::nullopt;
};

// Bases are constructed in the order written and destroyed in reverse, so ClockFirst is in place
// before FormFixture starts and outlives it.
class CatalogScreenTest : public test::ClockFirst, public test::FormFixture {
protected:
    // The casts turn the fakes into pointers to the interfaces the providers hold. Ownership is
    // shared, so a test can still steer the same objects through the members.
    std::vector<state::Override> extraOverrides() override
    {
        return {linkStateProvider.overrideWithValue(std::static_pointer_cast<platform::LinkState>(link)),
                fileDialogsProvider.overrideWithValue(std::static_pointer_cast<platform::FileDialogService>(dialogs))};
    }
    void TearDown() override
    {
        // The order matters: the screen refers to the container and watches its database, so it
        // goes first, then the page, then the database, and the base fixture last. After leave()
        // the pointer is already null and the delete does nothing.
        delete screen.data();
        host->setPage(nullptr);
        runTask(container->read(appDatabaseProvider)->close());
        FormFixture::TearDown();
    }

    // Adds rows to those already there, so a test may call it more than once. The lambda holds the
    // rows by reference, which works because runTask waits for the transaction to end.
    void store(const std::vector<Row>& rows)
    {
        runTask(container->read(appDatabaseProvider)->sql().transaction([&rows](sql::SqlSession& s) {
            // One fixed time for every row, so nothing shown depends on the day the test runs.
            const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
            for (const Row& r : rows)
                productsTable.insert(s, ProductsCompanion{.uuid = QString::fromLatin1(r.uuid),
                                                          .serverId = r.id,
                                                          .name = r.name,
                                                          .sku = r.sku,
                                                          .price = r.price,
                                                          .isActive = r.active,
                                                          .thumbnailUrl = r.thumbnail,
                                                          .updatedAt = std::optional<QDateTime>(at),
                                                          .updatedAtLocal = at,
                                                          .syncStatus = r.sync});
        }));
    }
    // The filter table's products, in the table's order.
    void storeMenu()
    {
        // The rows are chosen to pull the filters apart: p1 has translations, p3 contains "lat" in
        // its SKU but not in its name, p4 has no server id, and p5 has accented letters. Between
        // them they cover active and inactive and three sync states.
        store({{"p1", 1, QStringLiteral(R"({"en":"Flat white","ar":"فلات وايت"})"), QStringLiteral("FW-01"), 3.25},
               {"p2", 2, QStringLiteral("Latte"), std::nullopt, 4.5, true, SyncStatus::pendingPush},
               {"p3", 3, QStringLiteral("Mocha"), QStringLiteral("LAT-9"), 5, false, SyncStatus::conflict},
               {"p4", std::nullopt, QStringLiteral("Tea"), QString(), 2, false},
               {"p5", 5, QStringLiteral("Café Crème"), QStringLiteral("CC"), 12.5, true, SyncStatus::conflict}});
    }

    // Holds the database's one worker until the gate opens (at the latest
    // when it goes): the list stays loading meanwhile.
    struct Gate {
        QSemaphore* semaphore;
        bool opened = false;
        // Gives the permit back once, however often it is called. A second permit would stay in
        // the semaphore, and the next holdDatabase would then hold nothing.
        void release()
        {
            if (!std::exchange(opened, true))
                semaphore->release();
        }
        // A failed ASSERT leaves the test early; without this the worker would stay blocked and
        // closing the database in TearDown would wait forever.
        ~Gate() { release(); }
    };
    std::unique_ptr<Gate> holdDatabase()
    {
        // The job blocks the worker in acquire(), so queries queued after it wait their turn. It
        // is started detached because waiting for it here would block the very code that opens the
        // gate.
        runDetached(container->read(appDatabaseProvider)->sql().run(
                        [held = &databaseGate](sql::SqlSession&) { held->acquire(); }),
                    QStringLiteral("test:hold"));
        return std::unique_ptr<Gate>(new Gate{&databaseGate});
    }

    // Pass false when the list is meant to stay loading or to fail; with the gate closed, waiting
    // here could only run into the time limit.
    CatalogScreen* show(bool waitForList = true)
    {
        screen = new CatalogScreen(*container);
        // The screen takes the whole page, as in the shell.
        if (pageLayout->count() > 0 && pageLayout->itemAt(pageLayout->count() - 1)->spacerItem())
            delete pageLayout->takeAt(pageLayout->count() - 1);
        // Stretch 1 at the top of the layout gives the screen the height the removed spacer used
        // to take.
        pageLayout->insertWidget(0, screen, 1);
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that gives back a pointer.
        if (waitForList)
            EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        QApplication::processEvents();
        return screen;
    }
    // Leaves the screen; the list it watched is let go.
    void leave()
    {
        delete screen.data();
        // The list provider goes some time after its last watcher. Waiting for that makes the next
        // screen query again instead of showing the list already loaded.
        EXPECT_TRUE(waitUntil([&] { return !container->exists(productListProvider); }));
    }
    QStringList shownUuids() const
    {
        // Copies the uuids out, so no pointer into the screen's products is kept while the list
        // changes.
        QStringList uuids;
        for (const Product* product : screen->shownProducts())
            uuids << product->uuid;
        return uuids;
    }
    // Waits until the list shows exactly `uuids`.
    void expectShown(const QStringList& uuids)
    {
        // Compares order as well as content. Changes to the table arrive through the event loop,
        // so one look right after a write could still see the old list.
        EXPECT_TRUE(waitUntil([&] { return shownUuids() == uuids; }))
            << shownUuids().join(u',').toStdString() << " instead of " << uuids.join(u',').toStdString();
    }
    // Gives -1 when the product isn't shown, either filtered out or not arrived yet, so wait for
    // the row before clicking it.
    int rowOf(const char* uuid) const { return int(shownUuids().indexOf(QString::fromLatin1(uuid))); }
    QLabel* label(const char* name) const { return screen->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* messageAction() const { return screen->findChild<QPushButton*>(QStringLiteral("catalog_message_action")); }
    bool showsMessage() const
    {
        // The list and the message are pages of one stack, so whichever is current tells which of
        // them the user sees.
        return screen->findChild<QStackedWidget*>()->currentWidget()->objectName() == u"catalog_message";
    }
    QAction* clearButton() const { return screen->findChild<QAction*>(QStringLiteral("catalog_clear")); }
    // The point is in viewport coordinates, the same ones partsOf gives. Events are run afterwards
    // so that work queued by the click has started when this returns.
    void click(QPoint at)
    {
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    void tapRow(const char* uuid) { click(screen->list()->partsOf(rowOf(uuid)).name.center()); }
    void chooseFromMenu(const char* uuid, const char* entry)
    {
        click(screen->list()->partsOf(rowOf(uuid)).menu.center());
        // The menu may come a few events after the click, so the poll fills the pointer as soon as
        // it can be found.
        RowMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = screen->findChild<RowMenu*>()) != nullptr; }));
        QTest::mouseClick(menu->findChild<QPushButton*>(QString::fromLatin1(entry)), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Waits for the question and gives null if none appeared in time.
    QWidget* deleteQuestion()
    {
        QWidget* dialog = nullptr;
        waitUntil([&] { return (dialog = host->findChild<QWidget*>(QStringLiteral("catalog_delete_dialog"))); });
        return dialog;
    }
    void answer(QWidget* dialog, bool yes)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(yes ? QStringLiteral("confirm_yes") : QStringLiteral("confirm_no")),
                          Qt::LeftButton);
        QApplication::processEvents();
    }
    // Null while no editor is open, so the tests use it both to wait for one and to wait for its
    // end.
    ProductFormDialog* editor() const { return host->findChild<ProductFormDialog*>(); }
    std::optional<Notice> notice() const { return host->notices()->current(); }
    bool noticeSays(const QString& text) const { return notice() && notice()->text == text; }
    // What the row of `uuid` draws for its price.
    QString priceOf(const char* uuid) const
    {
        // A row without a product gives an empty text, so a poll for a price keeps waiting until
        // the product is there.
        const Product* product = screen->list()->rows()->product(rowOf(uuid));
        return product ? screen->list()->rowDelegate()->priceText(*product) : QString();
    }
    QString nameOf(const char* uuid) const { return screen->list()->rows()->displayName(rowOf(uuid)); }
    // The colour drawn in a row's thumbnail, beside the placeholder's glyph.
    QColor thumbnailColour(const char* uuid) const
    {
        // The grab is in device pixels and the row's parts are in logical ones, hence the factor.
        // The point lies 5 pixels in from the left edge at half height: for a thumbnail 40 high,
        // that is offset (5, 20).
        const QImage drawn = screen->list()->viewport()->grab().toImage();
        const QRect thumb = screen->list()->partsOf(rowOf(uuid)).thumb;
        return drawn.pixelColor((thumb.topLeft() + QPoint(5, thumb.height() / 2)) * drawn.devicePixelRatio());
    }
    // The cloud's products, as its sync endpoint reports them.
    void seedCloudProduct(qint64 id, const char* uuid, const char* name, double price)
    {
        // Changes the cloud's list alone; the local table, and so the screen, learns of it with
        // the next pass.
        cloud::sync_state::products(cloud.state())
            .push_back(Json{{"id", id}, {"uuid", uuid}, {"name", name}, {"price", price},
                            {"updated_at", "2026-01-01T00:00:00.000000Z"}});
    }
    void runPass()
    {
        const auto sync = container->notifier(syncControllerProvider);
        // Returns once the pass is over, so what it pulled is already in the local table.
        runTask(sync->syncAndWait());
    }

    // Reports a wired link, so the tests start out online as far as the platform can tell.
    std::shared_ptr<test::FakeLinkState> link = std::make_shared<test::FakeLinkState>(QStringList{QStringLiteral("ethernet")});
    std::shared_ptr<test::ScriptedFileDialogs> dialogs = std::make_shared<test::ScriptedFileDialogs>();
    // Becomes null by itself when the screen is deleted, which lets both leave() and TearDown
    // delete it.
    QPointer<CatalogScreen> screen;
    // Starts without permits, so the first acquire() blocks until a gate is released.
    QSemaphore databaseGate;
};

TEST_F(CatalogScreenTest, FiltersCombineAndTheBadgeCountsWhatIsLeft)
{
    storeMenu();
    show();
    expectShown({"p1", "p2", "p3", "p4", "p5"});
    EXPECT_EQ(label("catalog_count")->text(), QStringLiteral("5 Products"));

    // All three filters must agree. In the last case "c" is found in p3 and p5, both in conflict,
    // and the active status then drops p3.
    struct Case {
        const char* query;
        StatusFilter status;
        std::optional<SyncStatus> sync;
        QStringList shown;
    } const cases[] = {
        {"", StatusFilter::all, std::nullopt, {"p1", "p2", "p3", "p4", "p5"}},
        {"   ", StatusFilter::all, std::nullopt, {"p1", "p2", "p3", "p4", "p5"}},  // blanks: an empty needle
        {"lat", StatusFilter::all, std::nullopt, {"p1", "p2", "p3"}},  // "Flat", "Latte", and Mocha by its SKU only
        {"  LATTE ", StatusFilter::all, std::nullopt, {"p2"}},
        {"white", StatusFilter::all, std::nullopt, {"p1"}},
        {"فلات", StatusFilter::all, std::nullopt, {"p1"}},  // any translation
        {"\"en\"", StatusFilter::all, std::nullopt, {"p1"}},  // the stored text as stored
        {"fw-01", StatusFilter::all, std::nullopt, {"p1"}},
        {"cafe", StatusFilter::all, std::nullopt, {}},  // no folding of marks
        {"CAFÉ", StatusFilter::all, std::nullopt, {"p5"}},
        {"", StatusFilter::active, std::nullopt, {"p1", "p2", "p5"}},
        {"", StatusFilter::inactive, SyncStatus::conflict, {"p3"}},
        {"", StatusFilter::all, SyncStatus::pendingPush, {"p2"}},
        {"", StatusFilter::all, SyncStatus::synced, {"p1", "p4"}},
        {"tea", StatusFilter::active, std::nullopt, {}},
        {"c", StatusFilter::active, SyncStatus::conflict, {"p5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The setters are called directly and the list is checked straight after, without a wait:
        // filtering happens at once on products already loaded. fromUtf8 is needed for the Arabic
        // and accented queries.
        screen->onQueryChanged(QString::fromUtf8(c.query));
        screen->onStatusChanged(c.status);
        screen->onSyncChanged(c.sync);
        EXPECT_EQ(shownUuids(), c.shown);
        // The badge counts what the filters leave and not the table: "lat" shows three of five, so
        // it reads "3 Products".
        EXPECT_EQ(label("catalog_count")->text(), QString::number(c.shown.size()) + QStringLiteral(" Products"));
        EXPECT_EQ(showsMessage(), c.shown.isEmpty());
        // The model behind the view must hold the same number of rows as the screen reports, or
        // clicks would meet the wrong product.
        EXPECT_EQ(screen->list()->rows()->rowCount(), c.shown.size());
    }

    // The same through the inputs: typed, then chosen in the drop-downs.
    screen->_clearFilters();
    QTest::keyClicks(screen->searchField(), QStringLiteral("la"));
    EXPECT_EQ(screen->filter().query, QStringLiteral("la"));
    EXPECT_EQ(shownUuids(), (QStringList{"p1", "p2", "p3"}));
    EXPECT_TRUE(clearButton()->isVisible());
    choose(screen->statusDropdown(), 2);  // Inactive
    EXPECT_EQ(shownUuids(), (QStringList{"p3"}));
    // The one row left, p3, is in conflict, so asking for synced as well leaves nothing.
    choose(screen->syncDropdown(), 1);  // synced
    EXPECT_TRUE(shownUuids().isEmpty());
    EXPECT_EQ(label("catalog_count")->text(), QStringLiteral("0 Products"));

    // The clear button takes only the query away.
    clearButton()->trigger();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_FALSE(clearButton()->isVisible());
    // Inactive and synced still hold after the query is gone, and p4 is the only product that is
    // both.
    EXPECT_EQ(shownUuids(), (QStringList{"p4"}));
    EXPECT_EQ(screen->statusDropdown()->currentIndex(), 2);

    // "Clear filters" takes all three away.
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
    ASSERT_TRUE(showsMessage());
    EXPECT_EQ(label("catalog_message_title")->text(), QStringLiteral("No products found"));
    EXPECT_EQ(label("catalog_message_text")->text(), QStringLiteral("Try a different name, or change the filters"));
    EXPECT_EQ(messageAction()->text(), QStringLiteral("Clear filters"));
    QTest::mouseClick(messageAction(), Qt::LeftButton);
    // The full list comes back in table order, so filtering has not reordered it.
    EXPECT_EQ(shownUuids(), (QStringList{"p1", "p2", "p3", "p4", "p5"}));
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(screen->statusDropdown()->currentIndex(), 0);
    EXPECT_EQ(screen->syncDropdown()->currentIndex(), 0);
    EXPECT_FALSE(screen->filter().isFiltered());

    // The list follows the table with the filters as they are.
    screen->onQueryChanged(QStringLiteral("tea"));
    // The new row is written with no word to the screen. It is active and its name holds "tea", so
    // it joins p4 under the query that still stands.
    store({{"p6", 6, QStringLiteral("Iced tea"), std::nullopt, 3}});
    expectShown({"p4", "p6"});
    EXPECT_EQ(label("catalog_count")->text(), QStringLiteral("2 Products"));
}

TEST_F(CatalogScreenTest, SkeletonWhileLoadingThenTheEmptyMessagesAndTheFailedQuery)
{
    // The gate must close before the screen is made; otherwise its query could finish before the
    // skeleton is looked at.
    const auto gate = holdDatabase();
    show(false);
    // Lets the event loop turn for a while, so the checks see a lasting state and not just the
    // first moment after construction.
    QTest::qWait(20);
    EXPECT_TRUE(screen->isLoading());
    EXPECT_TRUE(screen->list()->rows()->isPlaceholder());
    // The eight rows are placeholders; the table is empty at this point, which the message after
    // the release shows.
    EXPECT_EQ(screen->list()->rows()->rowCount(), 8);
    EXPECT_FALSE(label("catalog_count")->isVisible()) << "no badge while loading";
    EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("catalog_add"))->isEnabled());
    gate->release();

    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    ASSERT_TRUE(showsMessage());
    EXPECT_EQ(label("catalog_message_title")->text(), QStringLiteral("No products yet — sync to load the catalog."));
    EXPECT_EQ(label("catalog_message_text")->text(), QStringLiteral("Start by adding your first product"));
    EXPECT_EQ(messageAction()->text(), QStringLiteral("Add product"));
    EXPECT_EQ(label("catalog_count")->text(), QStringLiteral("0 Products"));

    // Blanks count as a filter, though they leave every product in.
    QTest::keyClicks(screen->searchField(), QStringLiteral("  "));
    // The query isn't trimmed before the screen decides which message to show, so two blanks
    // already bring up the one for a filter without matches.
    EXPECT_EQ(label("catalog_message_title")->text(), QStringLiteral("No products found"));
    EXPECT_EQ(messageAction()->text(), QStringLiteral("Clear filters"));
    QTest::mouseClick(messageAction(), Qt::LeftButton);
    EXPECT_EQ(label("catalog_message_title")->text(), QStringLiteral("No products yet — sync to load the catalog."));

    // "Add product" of the message opens the editor, empty.
    QTest::mouseClick(messageAction(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    // Add and edit share one dialog; isEdit tells them apart, and here no product was given to it.
    EXPECT_FALSE(editor()->isEdit());
    editor()->requestClose();
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));

    // A local query that fails: its text, no badge, no button; the inputs stay usable.
    leave();
    // Renaming the table makes the next query fail inside the database itself. The old screen was
    // left first, so a new one starts that query afresh.
    runTask(container->read(appDatabaseProvider)->sql().run([](sql::SqlSession& s) {
        s.execute(QStringLiteral("ALTER TABLE products RENAME TO products_gone"));
    }));
    show(false);
    ASSERT_TRUE(waitUntil([&] { return screen->hasFailed(); }));
    EXPECT_TRUE(showsMessage());
    EXPECT_EQ(label("catalog_message_title")->text(), QStringLiteral("Could not load products"));
    // The text comes from the database's own error, so only the table's name in it is checked.
    EXPECT_TRUE(label("catalog_message_text")->text().contains(QStringLiteral("products")))
        << label("catalog_message_text")->text().toStdString();
    EXPECT_FALSE(messageAction()->isVisible());
    EXPECT_FALSE(label("catalog_count")->isVisible());
    QTest::keyClicks(screen->searchField(), QStringLiteral("tea"));
    choose(screen->statusDropdown(), 1);
    // Typing and choosing still update the filter, but they don't run the query again, so the
    // failure stays on view.
    EXPECT_TRUE(screen->hasFailed());
    EXPECT_EQ(screen->filter().query, QStringLiteral("tea"));
    // The table gets its name back before the fixture takes the database down.
    runTask(container->read(appDatabaseProvider)->sql().run([](sql::SqlSession& s) {
        s.execute(QStringLiteral("ALTER TABLE products_gone RENAME TO products"));
    }));
}

TEST_F(CatalogScreenTest, NamesByLanguagePricesByPrecisionAndThumbnails)
{
    // Thumbnail addresses are built on the scripted cloud's origin, so its request log can tell
    // how often each one was fetched.
    const QString origin = cloud.origin();
    storeMenu();
    // One row for each outcome: a picture that loads, one that fails, an empty address, and a
    // scheme that isn't fetched.
    store({{"t1", 11, QStringLiteral("Burger"), std::nullopt, 9, true, SyncStatus::synced, origin + "/photos/burger.png"},
           {"t2", 12, QStringLiteral("Fries"), std::nullopt, 3, true, SyncStatus::synced, origin + "/photos/missing.png"},
           {"t3", 13, QStringLiteral("Salad"), std::nullopt, 6, true, SyncStatus::synced, QString()},
           {"t4", 14, QStringLiteral("Soup"), std::nullopt, 4, true, SyncStatus::synced,
            QStringLiteral("file:///etc/hostname")}});
    show();
    EXPECT_EQ(nameOf("p1"), QStringLiteral("Flat white"));
    // 12.5 is stored without trailing zeros; the row's delegate pads it to the two decimals in
    // force.
    EXPECT_EQ(priceOf("p5"), QStringLiteral("12.50"));
    EXPECT_EQ(priceOf("p1"), QStringLiteral("3.25"));
    EXPECT_EQ(priceOf("p2"), QStringLiteral("4.50"));

    // Thumbnails: from the stand-in; the placeholder for a failing address,
    // an empty one and one that is not http or https (never fetched).
    CatalogThumbnails* thumbs = screen->list()->thumbnails();
    // Takes p3 and p4 away and leaves seven rows. Fetching starts when a row is drawn, so a
    // thumbnail below the visible part would stay unasked for.
    screen->onStatusChanged(StatusFilter::active);  // every row on screen
    ASSERT_TRUE(waitUntil([&] {
        // repaint() draws at once, where update() would only ask for it, so each turn of the poll
        // looks at rows just drawn.
        screen->list()->viewport()->repaint();
        return thumbs->state(origin + "/photos/burger.png") == CatalogThumbnails::State::loaded
               && thumbs->state(origin + "/photos/missing.png") == CatalogThumbnails::State::failed
               && thumbs->state(QStringLiteral("file:///etc/hostname")) == CatalogThumbnails::State::failed;
    }));
    const QColor placeholder = QColor::fromRgba(colors::primaryContainer);
    // The photo's own colour isn't pinned down; it is enough that the placeholder no longer shows
    // there.
    EXPECT_NE(thumbnailColour("t1"), placeholder);
    EXPECT_EQ(thumbnailColour("t2"), placeholder);
    EXPECT_EQ(thumbnailColour("t3"), placeholder);
    EXPECT_EQ(thumbnailColour("t4"), placeholder);
    // The poll above may have drawn the row many times, yet one request went out.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/photos/burger.png")).size(), 1);
    // Held between redraws: drawing again fetches nothing more.
    screen->list()->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/photos/burger.png")).size(), 1);
    // A failed address is remembered like a loaded one, so a broken picture doesn't cause a
    // request with every redraw.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/photos/missing.png")).size(), 1);
    EXPECT_EQ(shoot(QStringLiteral("catalog_thumbnails_en")).isEmpty(), false);

    // The money precision of the app settings, followed while shown.
    cloud.state().data["app_settings"]["currency_precision"] = 3;
    // Changing the cloud's setting isn't noticed by itself; invalidating the provider makes the
    // app read the settings again, and the shown prices follow: 12.5 turns from "12.50" into
    // "12.500".
    container->invalidate(appSettingsProvider);
    ASSERT_TRUE(waitUntil([&] { return priceOf("p5") == u"12.500"; })) << priceOf("p5").toStdString();
    EXPECT_EQ(priceOf("p1"), QStringLiteral("3.250"));

    // Arabic: the Arabic name of a translations object; found by either language.
    setLanguage(QStringLiteral("ar"));
    // Removes the active filter set for the thumbnails.
    screen->_clearFilters();
    EXPECT_EQ(nameOf("p1"), QStringLiteral("فلات وايت"));
    // A plain name has no translations to choose from and stays as it is in either language.
    EXPECT_EQ(nameOf("p2"), QStringLiteral("Latte"));
    // The search reads the stored text with all its translations, so an English word finds the
    // product while its Arabic name is shown.
    screen->onQueryChanged(QStringLiteral("flat"));
    EXPECT_EQ(shownUuids(), QStringList{"p1"});
    EXPECT_EQ(label("catalog_count")->text(), QStringLiteral("1 المنتجات"));
    screen->onQueryChanged(QStringLiteral("وايت"));
    EXPECT_EQ(shownUuids(), QStringList{"p1"});
    setLanguage(QStringLiteral("en"));
    EXPECT_EQ(nameOf("p1"), QStringLiteral("Flat white"));
}

TEST_F(CatalogScreenTest, AddEditAndDeleteGoThroughTheCloudAndShowOnceThePassPulledThem)
{
    // Signs in before the pass, so that the requests which follow are made as a signed-in owner.
    signInOwner();
    seedCloudProduct(41, "latte-uuid", "Latte", 4.5);
    seedCloudProduct(77, "scone-uuid", "Scone", 2);
    // Brings the two products seeded in the cloud into the local table; the screen opened next
    // reads them from there.
    runPass();
    show();
    expectShown({"latte-uuid", "scone-uuid"});

    // Added: the editor opens empty; once saved, the pass brings the product in.
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("catalog_add")), Qt::LeftButton);
    // The editor appears before its contents are ready, so both conditions are awaited before
    // anything is typed.
    ASSERT_TRUE(waitUntil([&] { return editor() && !editor()->isLoading(); }));
    EXPECT_FALSE(editor()->isEdit());
    QTest::keyClicks(editor()->findChild<QLineEdit*>(QStringLiteral("product_name_en")), QStringLiteral("Flat white"));
    QTest::keyClicks(editor()->findChild<QLineEdit*>(QStringLiteral("product_price")), QStringLiteral("3.5"));
    QTest::mouseClick(editor()->findChild<QPushButton*>(QStringLiteral("product_save")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
    // The editor closes after the save went through, so the last product in the cloud's list is
    // the new one. Its uuid isn't known beforehand and has to be read from there.
    const QString added = fromUtf8(cloud::sync_state::products(cloud.state()).back()["uuid"].get<std::string>());
    // The row arrives with the pass after the save. Waiting for isEditing to end as well keeps the
    // next tap from falling into an edit still being finished.
    ASSERT_TRUE(waitUntil([&] { return shownUuids().contains(added) && !screen->isEditing(); })) << shownUuids().join(u',').toStdString();
    EXPECT_EQ(screen->list()->rows()->displayName(int(shownUuids().indexOf(added))), QStringLiteral("Flat white"));

    // Edited: read first with every translation, then the editor holds it.
    cloud.clearRequests();
    tapRow("latte-uuid");
    ASSERT_TRUE(waitUntil([&] { return editor() && !editor()->isLoading(); }));
    // The product has a server id, so the read asks for 41 and not for the uuid.
    const auto reads = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/products/41"));
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].queryValue(QStringLiteral("return_all_translations")), QStringLiteral("true"));
    EXPECT_TRUE(editor()->isEdit());
    QLineEdit* price = editor()->findChild<QLineEdit*>(QStringLiteral("product_price"));
    // Selects the old price so that the typed one replaces it instead of being added to its end.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("5.75"));
    QTest::mouseClick(editor()->findChild<QPushButton*>(QStringLiteral("product_save")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
    // The new price appears only after it has gone to the cloud and come back with a pass, hence
    // the wait after the editor has closed.
    ASSERT_TRUE(waitUntil([&] { return priceOf("latte-uuid") == u"5.75" && !screen->isEditing(); }))
        << priceOf("latte-uuid").toStdString();

    // Deleted, by its uuid: a product the till made, whose server id it has not heard back yet.
    runTask(container->read(appDatabaseProvider)->sql().run([](sql::SqlSession& s) {
        s.execute(QStringLiteral("UPDATE products SET server_id = NULL WHERE uuid = 'scone-uuid'"));
    }));
    // The change was made behind the screen's back, so wait until its list has caught up. The row
    // is checked first, so that product() isn't asked for row -1.
    ASSERT_TRUE(waitUntil([&] { return rowOf("scone-uuid") >= 0 && !screen->list()->rows()->product(rowOf("scone-uuid"))->serverId; }));
    cloud.clearRequests();
    chooseFromMenu("scone-uuid", "catalog_menu_delete");
    QWidget* question = deleteQuestion();
    // The lines below use the dialog directly, so the test has to stop here if none came.
    ASSERT_TRUE(question);
    QStringList texts;
    for (const QLabel* text : question->findChildren<QLabel*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete product"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete this product? It will be removed from the menu.")));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirm_yes"))->text(), QStringLiteral("Delete"));
    EXPECT_EQ(question->findChild<QPushButton*>(QStringLiteral("confirm_no"))->text(), QStringLiteral("Cancel"));
    answer(question, true);
    ASSERT_TRUE(waitUntil([&] { return noticeSays(QStringLiteral("Deleted")); }));
    EXPECT_EQ(notice()->tone, NoticeTone::success);
    // Without a server id the address ends in the uuid, and one confirmed question sends exactly
    // one request.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/products/scone-uuid")).size(), 1);
    expectShown({"latte-uuid", added});

    // Cancelled: nothing is sent; the edit entry of the menu opens the editor.
    cloud.clearRequests();
    chooseFromMenu("latte-uuid", "catalog_menu_delete");
    answer(deleteQuestion(), false);
    // A request that must not come can't be waited for; this gives a mistaken one time to show
    // itself in the log.
    QTest::qWait(30);
    // This product does have a server id, so a delete would have gone to 41.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/products/41")).isEmpty());
    chooseFromMenu("latte-uuid", "catalog_menu_edit");
    ASSERT_TRUE(waitUntil([&] { return editor() && !editor()->isLoading(); }));
    editor()->requestClose();
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr && !screen->isEditing(); }));

    // A failed read opens no editor: the red notice without the exception's name.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products/41"),
                    CloudReply::json(500, Json{{"message", "Catalog broke"}}));
    tapRow("latte-uuid");
    ASSERT_TRUE(waitUntil([&] { return notice() && notice()->tone == NoticeTone::error; }));
    EXPECT_EQ(notice()->text, QStringLiteral("(server, 500): Catalog broke"));
    // Gives an editor time to open after the notice, in case the failed read didn't stop it.
    QTest::qWait(30);
    EXPECT_EQ(editor(), nullptr);

    // A refused delete: its red notice, and the row stays.
    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("products/41"),
                    CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    chooseFromMenu("latte-uuid", "catalog_menu_delete");
    answer(deleteQuestion(), true);
    // The kind in the text follows the status: the 500 above reads "server", while this 403 reads
    // "http".
    ASSERT_TRUE(waitUntil([&] { return noticeSays(QStringLiteral("(http, 403): This action is unauthorized.")); }));
    EXPECT_EQ(notice()->tone, NoticeTone::error);
    // The row isn't taken out ahead of the cloud's answer, so a refusal leaves nothing to put
    // back.
    EXPECT_GE(rowOf("latte-uuid"), 0);
}

TEST_F(CatalogScreenTest, ASaveWhileAnotherPassRunsShowsWithTheFollowUpPass)
{
    signInOwner();
    seedCloudProduct(41, "latte-uuid", "Latte", 4.5);
    runPass();
    show();
    expectShown({"latte-uuid"});
    // The editor is opened before the held pass starts, so its own read is already done by then.
    tapRow("latte-uuid");
    ASSERT_TRUE(waitUntil([&] { return editor() && !editor()->isLoading(); }));

    // A pass is running, its pull held until the clock moves.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"),
                    CloudReply::json(200, Json{{"data", Json::array()},
                                               {"pagination", {{"current_page", 1}, {"last_page", 1}, {"total", 0}}}})
                        .after(std::chrono::seconds(5)));
    // Started detached, since waiting for this pass would wait for the reply that is being held.
    runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test:pass"));
    // The request must have reached the cloud before the save; otherwise the save could come
    // before the pass, and the overlap wouldn't be tested.
    ASSERT_TRUE(waitUntil(
        [&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).isEmpty(); }));

    QLineEdit* price = editor()->findChild<QLineEdit*>(QStringLiteral("product_price"));
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("6"));
    QTest::mouseClick(editor()->findChild<QPushButton*>(QStringLiteral("product_save")), Qt::LeftButton);
    // The editor's own request only asks for the pass after the running one.
    ASSERT_TRUE(waitUntil([&] { return editor() == nullptr; }));
    // Gives a pass that wrongly started alongside the running one time to change the price.
    QTest::qWait(50);
    EXPECT_EQ(priceOf("latte-uuid"), QStringLiteral("4.50")) << "not before the running pass ends";
    // Lets the held reply through. The running pass ends without news, and the one asked for by
    // the save follows and pulls 6.00.
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return priceOf("latte-uuid") == u"6.00"; })) << priceOf("latte-uuid").toStdString();
}

TEST_F(CatalogScreenTest, WithoutTheCloudTheListWorksAndEditAndDeleteSayWhy)
{
    // The same till, its cloud out of reach.
    makeContainer(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(test::closedPort()));
    storeMenu();
    show();
    expectShown({"p1", "p2", "p3", "p4", "p5"});
    QTest::keyClicks(screen->searchField(), QStringLiteral("lat"));
    EXPECT_EQ(shownUuids(), (QStringList{"p1", "p2", "p3"}));
    choose(screen->statusDropdown(), 1);  // active
    EXPECT_EQ(shownUuids(), (QStringList{"p1", "p2"}));

    // Editing begins with a read from the cloud, even for a product held locally, so the tap ends
    // in a notice and not in an editor.
    tapRow("p2");
    ASSERT_TRUE(waitUntil([&] { return notice().has_value(); }));
    EXPECT_EQ(notice()->tone, NoticeTone::error);
    // "null" stands where the status would be, because no reply came. The rest of the text comes
    // from the network layer and may differ, so only the start is compared.
    EXPECT_TRUE(notice()->text.startsWith(QStringLiteral("(network, null): "))) << notice()->text.toStdString();
    QTest::qWait(30);
    EXPECT_EQ(editor(), nullptr);

    // The earlier notice would satisfy the next wait at once and hide whether the delete reports
    // anything.
    host->notices()->clearNotices();
    chooseFromMenu("p2", "catalog_menu_delete");
    answer(deleteQuestion(), true);
    ASSERT_TRUE(waitUntil([&] { return notice().has_value(); }));
    EXPECT_EQ(notice()->tone, NoticeTone::error);
    EXPECT_TRUE(notice()->text.startsWith(QStringLiteral("(network, null): "))) << notice()->text.toStdString();
    // The failed delete leaves p2 in place, and the query and status filter still hold.
    EXPECT_EQ(shownUuids(), (QStringList{"p1", "p2"}));
}

// Takes the loading, filled, no-match and empty states in both languages, each under a name ending
// in the language. Every shot follows a check of the state, so a picture can't be filed under the
// wrong one.
TEST_F(CatalogScreenTest, Screenshots)
{
    const QString origin = cloud.origin();
    // The rows vary what a row has to draw: translated and plain names, one too long for its
    // column, a missing SKU, each sync state used here, and pictures that load, fail or are
    // absent.
    store({{"s1", 1, QStringLiteral(R"({"en":"Classic burger","ar":"برجر كلاسيك"})"), QStringLiteral("BRG-01"), 9.5,
            true, SyncStatus::synced, origin + "/photos/classic.jpg"},
           {"s2", 2, QStringLiteral(R"({"en":"Fresh lemonade","ar":"ليموناضة طازجة"})"), QStringLiteral("DRK-07"),
            3.25, true, SyncStatus::pendingPush, origin + "/photos/lemonade.png"},
           {"s3", 3, QStringLiteral(R"({"en":"Seasonal soup of the day with a very long name","ar":"شوربة الموسم"})"),
            std::nullopt, 4, false, SyncStatus::conflict, std::nullopt},
           {"s4", std::nullopt, QStringLiteral("Fries"), QStringLiteral("SIDE-2"), 2.75, false, SyncStatus::synced,
            origin + "/photos/missing.png"}});
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(lang.toStdString());
        setLanguage(lang);
        // Each round holds the database anew, so the skeleton can be taken in both languages.
        const auto gate = holdDatabase();
        show(false);
        EXPECT_TRUE(screen->isLoading());
        EXPECT_FALSE(shoot(QStringLiteral("catalog_loading_") + lang).isEmpty());
        // Opened by hand, as the list has to load while the gate object is still in scope; its
        // destructor then has nothing left to do.
        gate->release();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        CatalogThumbnails* thumbs = screen->list()->thumbnails();
        ASSERT_TRUE(waitUntil([&] {
            // Drawing starts the fetches, so the view is redrawn until the photo has loaded and
            // the missing one has failed.
            screen->list()->viewport()->repaint();
            return thumbs->state(origin + "/photos/classic.jpg") == CatalogThumbnails::State::loaded
                   && thumbs->state(origin + "/photos/missing.png") == CatalogThumbnails::State::failed;
        }));
        EXPECT_EQ(shownUuids(), (QStringList{"s1", "s2", "s3", "s4"}));
        EXPECT_FALSE(shoot(QStringLiteral("catalog_filled_") + lang).isEmpty());
        QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
        ASSERT_TRUE(showsMessage());
        EXPECT_FALSE(shoot(QStringLiteral("catalog_no_match_") + lang).isEmpty());
        // Lets the loaded list go; otherwise the next language would start with the rows at hand
        // and show no skeleton.
        leave();
    }
    // Empties the table between screens, so the second loop starts with no products and gets the
    // empty message without any filter set.
    runTask(container->read(appDatabaseProvider)->sql().run(
        [](sql::SqlSession& s) { s.execute(QStringLiteral("DELETE FROM products")); }));
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ar")}) {
        setLanguage(lang);
        // Here the wait for the list matters: the empty message is due once loading has ended, not
        // during it.
        show();
        ASSERT_TRUE(showsMessage());
        EXPECT_FALSE(shoot(QStringLiteral("catalog_empty_") + lang).isEmpty());
        leave();
    }
}

}  // namespace
}  // namespace tillora
