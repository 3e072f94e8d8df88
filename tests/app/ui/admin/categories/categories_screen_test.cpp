/*
 * Runs a CategoriesScreen against a fake cloud that holds 21 categories on two pages, and checks
 * both what the user sees and which requests go out. A test signs in, calls show() to build the
 * screen and loaded() to wait for the list, then acts through helpers that find a card by its
 * shown name. Special replies are scripted before the step that asks for them, and invalidating
 * _categoryTree in the container starts a fresh load. Replies arrive through the event loop, so
 * results are polled with waitUntil, and request counts are noted or cleared before the action
 * they measure.
 */
#include "ui/admin/categories/categories_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include "app/ui/admin/form_fixture.h"
#include "cloud/category_endpoints.h"
#include "cloud/cloud_reply.h"
#include "data/admin/resource_page.h"
#include "ui/admin/categories/category_grid.h"
#include "ui/admin/row_menu.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/translatable_field.h"
#include "ui/admin/field_editor.h"

using namespace tillora;

namespace {

class CategoriesScreenTest : public test::FormFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the seeding below writes into the state of the cloud the fixture
        // works with.
        FormFixture::SetUp();
        cloud::category_state::seedTwoPages(cloud.state());
    }
    void TearDown() override
    {
        // The screen was built on the container, so it goes before the base takes its own things
        // down. A test that has already deleted it leaves a null pointer here, and deleting null
        // does nothing.
        delete screen.data();
        FormFixture::TearDown();
    }
    // Builds a new screen each time and overwrites `screen` without deleting the old one. A test
    // that shows the screen twice must delete the first itself, or two would stand in the page and
    // TearDown would know only the last.
    CategoriesScreen* show()
    {
        screen = new CategoriesScreen(*container);
        // The screen takes the whole page, as in the shell: no stretch beside it.
        if (pageLayout->count() > 0 && pageLayout->itemAt(pageLayout->count() - 1)->spacerItem())
            delete pageLayout->takeAt(pageLayout->count() - 1);
        pageLayout->insertWidget(0, screen, 1);
        // Lets the layout and the first paint happen, so that geometry and visibility can be
        // checked right after the call.
        QApplication::processEvents();
        return screen;
    }
    // Waits for both conditions: the provider has settled and the screen shows the expected number
    // of cards. The count is of shown cards, so a search still in the field would make the default
    // 21 unreachable; pass another number after a delete. The ASSERT leaves only this helper when
    // it fails, and the calling test runs on.
    void loaded(int cards = 21)
    {
        ASSERT_TRUE(test::waitUntil([&] {
            return !container->read(_categoryTree).isLoading() && int(screen->shownCards().size()) == cards;
        }));
        QApplication::processEvents();
    }
    QLabel* label(const char* name) const { return screen->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* messageAction() const
    {
        return screen->findChild<QPushButton*>(QStringLiteral("categories_message_action"));
    }
    // The list and the message are pages of one stacked widget, so the name of its current page
    // tells which of the two the user sees.
    bool showsMessage() const
    {
        return screen->findChild<QStackedWidget*>()->currentWidget()->objectName() == u"categories_message";
    }
    QStringList names() const
    {
        QStringList list;
        for (const Category* card : screen->shownCards())
            list << card->displayName;
        return list;
    }
    // Gives the position among the cards shown now, or -1 if the exact name is not there. A
    // search, a reload or a change of language can move or rename cards, so ask again after each
    // of them rather than keeping the number.
    int row(const char* name) const
    {
        const QStringList all = names();
        return int(all.indexOf(QString::fromUtf8(name)));
    }
    // Counts page requests, not loads: one full load of the seeded list adds 2. The count runs
    // from the last clearRequests().
    qsizetype treeLoads() const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/categories")).size();
    }
    // Clicks for real, through the viewport, because that is the widget that gets a scroll area's
    // mouse events. The point lies 20 pixels below the middle of the card.
    void tap(int at)
    {
        const QRect card = screen->grid()->partsOf(at).card;
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, card.center() + QPoint(0, 20));
        QApplication::processEvents();
    }
    // Types `text` as a keyboard does, any script: one key press per character.
    static void type(QWidget* field, const QString& text)
    {
        // QTest::keyClicks turns each character into Latin-1, which would lose Arabic letters.
        // Here the character travels as the text of the event, and the key code is left unknown.
        // The event is sent straight to the field, so focus plays no part.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        QApplication::processEvents();
    }
    // Null when no panel is open, and also when the top panel is something other than a form. The
    // tests use it both to wait for the form and to wait until it is gone.
    ResourceFormScreen* form() const { return qobject_cast<ResourceFormScreen*>(host->topPanel()); }
    RowMenu* menu() const { return screen->findChild<RowMenu*>(); }

    // Turns null by itself when the screen is deleted, which lets tests delete it midway. The
    // helpers above follow it unchecked, so those that read the screen are of use only between
    // show() and the delete.
    QPointer<CategoriesScreen> screen;
};

TEST_F(CategoriesScreenTest, CardsTellParentsAndCountsAcrossBothPagesAfterPlaceholders)
{
    signInOwner();
    // An empty list held back for 300 ms: long enough to look at the placeholders first, and then
    // at the message for no categories. It must be scripted before the list is asked for.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("categories"),
                    cloud::CloudReply::json(200, Json{{"data", Json::array()}}).after(std::chrono::milliseconds(300)));
    container->invalidate(_categoryTree);
    show();
    // Checked without waiting, while the delayed reply is still on its way.
    EXPECT_TRUE(screen->grid()->cards()->isPlaceholder());
    EXPECT_EQ(screen->grid()->cards()->rowCount(), 12);
    EXPECT_FALSE(label("categories_count")->isVisible()) << "no count while loading";
    ASSERT_TRUE(test::waitUntil([&] { return showsMessage(); }));
    EXPECT_EQ(label("categories_message_title")->text(), QStringLiteral("No categories yet"));
    EXPECT_EQ(label("categories_count")->text(), QStringLiteral("0 categories"));
    EXPECT_TRUE(messageAction()->isVisible());
    EXPECT_EQ(messageAction()->text(), QStringLiteral("Add category"));

    // The scripted reply served one request, so this load reaches the seeded pages.
    container->invalidate(_categoryTree);
    loaded();
    EXPECT_FALSE(screen->grid()->cards()->isPlaceholder());
    EXPECT_EQ(label("categories_count")->text(), QStringLiteral("21 categories"));
    // A null parent stands for a card without a parent name. Only direct children count: Drinks
    // has 2, Hot drinks and Cold drinks, while Juices counts for Cold drinks alone. Mains and
    // Grill name each other as parent, so the loop between them must end with 1 child each and not
    // run on. The name {} is shown as it is.
    struct Expected {
        const char* name;
        const char* parent;
        int children;
    } const cards[] = {
        {"Drinks", nullptr, 2}, {"Cold drinks", "Drinks", 1}, {"Juices", "Cold drinks", 0},
        {"Desserts", nullptr, 2}, {"Ice cream", "Desserts", 0}, {"Mains", "Grill", 1}, {"Grill", "Mains", 1},
        {"Seasonal", nullptr, 0}, {"Sides", "Extras", 0}, {"Extras", nullptr, 1}, {"{}", nullptr, 0},
    };
    for (const Expected& c : cards) {
        SCOPED_TRACE(c.name);
        // Stops the test on a missing name: -1 turned into size_t would index far outside the
        // list.
        ASSERT_GE(row(c.name), 0);
        const Category* card = screen->shownCards()[size_t(row(c.name))];
        EXPECT_EQ(card->parentName, c.parent ? std::optional(QString::fromUtf8(c.parent)) : std::nullopt);
        EXPECT_EQ(card->childCount, c.children);
        EXPECT_EQ(screen->grid()->cards()->data(screen->grid()->cards()->index(row(c.name)), Qt::DisplayRole),
                  QString::fromUtf8(c.name));
    }
    // Left and shown again: the kept list, without a request.
    const qsizetype asked = treeLoads();
    delete screen.data();
    show();
    EXPECT_EQ(screen->shownCards().size(), 21u);
    EXPECT_EQ(treeLoads(), asked);
}

// One failed page fails the whole list, even when page 1 came through and only page 2 did not. A
// 403 has its own text; the 404 and 500 share the general one.
TEST_F(CategoriesScreenTest, AFailedLoadTellsWhyAndRetryLoadsEveryPage)
{
    signInOwner();
    struct Case {
        qint64 page;
        int status;
        const char* text;
    } const cases[] = {
        {2, 500, "Could not load the list. Try again."},
        {1, 403, "You do not have access to this list."},
        {2, 403, "You do not have access to this list."},
        {1, 404, "Could not load the list. Try again."},
    };
    show();
    loaded();
    // Each round starts from a loaded list, the first from the lines above and the others from the
    // retry of the round before. The wait for the message therefore cannot be met by an old one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cloud::category_state::failPage(cloud.state(), c.page, c.status);
        container->invalidate(_categoryTree);
        ASSERT_TRUE(test::waitUntil([&] { return showsMessage(); }));
        EXPECT_EQ(label("categories_message_title")->text(), QStringLiteral("Could not load categories"));
        EXPECT_EQ(label("categories_message_text")->text(), QString::fromUtf8(c.text));
        EXPECT_FALSE(label("categories_count")->isVisible());
        EXPECT_TRUE(screen->addButton()->isVisible()) << "adding stays possible";
        ASSERT_EQ(messageAction()->text(), QStringLiteral("Retry"));

        // Status 0 lifts the failure again, so that the retry can succeed.
        cloud::category_state::failPage(cloud.state(), c.page, 0);
        cloud.clearRequests();
        QTest::mouseClick(messageAction(), Qt::LeftButton);
        loaded();
        // Both pages are asked for again, also when only the second had failed. The requests were
        // cleared just before the click, so the 2 belong to the retry alone.
        EXPECT_EQ(treeLoads(), 2);
    }
}

TEST_F(CategoriesScreenTest, SearchFollowsEveryKeystrokeInEitherLanguageOfTheName)
{
    signInOwner();
    show();
    loaded();
    QLineEdit* search = screen->searchField();
    auto* clear = screen->findChild<QAction*>(QStringLiteral("categories_clear"));
    EXPECT_FALSE(clear->isVisible());
    // The match ignores case and may start anywhere in the name: "dri" finds "Drinks" and also the
    // middle of "Hot drinks". The hits keep the order of the list.
    QTest::keyClicks(search, QStringLiteral("dri"));
    EXPECT_EQ(names(), QStringList({"Drinks", "Hot drinks", "Cold drinks"}));
    EXPECT_TRUE(clear->isVisible());
    QTest::keyClicks(search, QStringLiteral("nks "));
    // The query keeps the blank as typed; only the comparison drops it.
    EXPECT_EQ(screen->query(), QStringLiteral("drinks "));
    EXPECT_EQ(names().size(), 3) << "the needle is trimmed";
    EXPECT_EQ(label("categories_count")->text(), QStringLiteral("3 categories"));

    // An empty `shown` means that all 21 cards are expected, not none.
    struct Case {
        const char* typed;
        QStringList shown;
    } const cases[] = {
        {"ساخنة", {"Hot drinks"}},   // the Arabic name, in the English screen
        {"DESSERTS", {"Desserts"}},  // a name given as JSON text
        {"specials", {"Specials"}},  // a plain name
        {"{}", {"{}"}},
        {"   ", {}},  // blanks: no search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // With the old text selected, the first key replaces it; otherwise each case would be
        // appended to the one before.
        search->selectAll();
        type(search, QString::fromUtf8(c.typed));
        if (c.shown.isEmpty())
            EXPECT_EQ(names().size(), 21);
        else
            EXPECT_EQ(names(), c.shown);
    }
    EXPECT_FALSE(showsMessage());

    search->selectAll();
    QTest::keyClicks(search, QStringLiteral("pizza"));
    ASSERT_TRUE(showsMessage());
    EXPECT_EQ(label("categories_message_title")->text(), QStringLiteral("No categories found"));
    EXPECT_EQ(label("categories_message_text")->text(), QStringLiteral("Try a different name"));
    EXPECT_EQ(label("categories_count")->text(), QStringLiteral("0 categories"));
    ASSERT_EQ(messageAction()->text(), QStringLiteral("Clear"));
    QTest::mouseClick(messageAction(), Qt::LeftButton);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(names().size(), 21);

    QTest::keyClicks(search, QStringLiteral("tea"));
    clear->trigger();
    EXPECT_EQ(screen->query(), QString());
    EXPECT_EQ(names().size(), 21);
    EXPECT_FALSE(clear->isVisible());

    // In Arabic the cards read in Arabic with the English name below, and the English name is searched.
    setLanguage(QStringLiteral("ar"));
    // The search was cleared above, so the full 21 cards can come back in the new language.
    loaded();
    const Category* hot = screen->shownCards()[1];
    EXPECT_EQ(hot->displayName, QStringLiteral("مشروبات ساخنة"));
    EXPECT_EQ(hot->englishName, QStringLiteral("Hot drinks"));
    EXPECT_EQ(hot->parentName, QStringLiteral("مشروبات"));
    QTest::keyClicks(search, QStringLiteral("hot"));
    EXPECT_EQ(names(), QStringList({"مشروبات ساخنة"}));
}

TEST_F(CategoriesScreenTest, AddMenuAndTapFollowTheThreeRightsAlsoWhileTheyLoad)
{
    // `keys` holds the rights of the signed-in user, and no value stands for the owner. The last
    // case has the same three actions on menus, which must open nothing for categories.
    struct Case {
        std::optional<QStringList> keys;
        bool add;
        bool edit;
        bool remove;
    } const cases[] = {
        {std::nullopt, true, true, true},
        {QStringList{"admin.categories.index"}, false, false, false},
        {QStringList{"admin.categories.create"}, true, false, false},
        {QStringList{"admin.categories.edit"}, false, true, false},
        {QStringList{"admin.categories.destroy"}, false, false, true},
        {QStringList{"admin.categories.edit", "admin.categories.destroy"}, false, true, true},
        {QStringList{"admin.menus.create", "admin.menus.edit", "admin.menus.destroy"}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys ? c.keys->join(u',').toStdString() : "owner");
        signInWith(c.keys);
        // The rights are in before the screen is built, so these cases test the rights themselves
        // and not the time of loading, which comes after the loop.
        loadedPermissions();
        show();
        loaded();
        EXPECT_EQ(screen->addButton()->isVisible(), c.add);
        EXPECT_EQ(screen->grid()->cardDelegate()->hasMenu(), c.edit || c.remove);
        // Called directly, also where no menu button is drawn: the screen itself has to refuse
        // when neither editing nor deleting is allowed.
        screen->openMenu(0);
        if (c.edit || c.remove) {
            ASSERT_TRUE(menu());
            EXPECT_EQ(menu()->findChild<QPushButton*>(QStringLiteral("category_menu_edit")) != nullptr, c.edit);
            EXPECT_EQ(menu()->findChild<QPushButton*>(QStringLiteral("category_menu_delete")) != nullptr, c.remove);
            menu()->close();
            QApplication::processEvents();
        } else {
            EXPECT_FALSE(menu());
        }
        tap(0);
        // Without the right a tap starts nothing at all.
        if (c.edit)
            EXPECT_TRUE(test::waitUntil([&] { return form() != nullptr; }));
        else
            EXPECT_FALSE(form());
        // The form is closed and gone before the next case, whose check for no form would
        // otherwise meet this one.
        if (form()) {
            form()->requestBack();
            ASSERT_TRUE(test::waitUntil([&] { return form() == nullptr; }));
        }
        delete screen.data();
    }

    // While the rights load, nothing is offered; they arrive and everything is.
    signInOwner();
    // A stalled reply keeps the rights loading for as long as the test needs. It is used up by the
    // first request, so the second invalidation below gets a normal answer.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), cloud::CloudReply::stalled());
    container->invalidate(userPermissionsProvider);
    show();
    loaded();
    EXPECT_FALSE(screen->addButton()->isVisible());
    EXPECT_FALSE(screen->grid()->cardDelegate()->hasMenu());
    tap(0);
    EXPECT_FALSE(form());
    container->invalidate(userPermissionsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return screen->addButton()->isVisible(); }));
    EXPECT_TRUE(screen->grid()->cardDelegate()->hasMenu());
}

TEST_F(CategoriesScreenTest, TheFormStartsFromTheFetchedCategoryAndItsClosingReloadsTheList)
{
    signInOwner();
    show();
    loaded();
    // The fetch's reply is laid over the listed object.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("categories/{id}"),
                    cloud::CloudReply::json(200, Json{{"body", {{"id", 2}, {"name", {{"en", "Hot drinks (all)"}, {"ar", "ساخن"}}}}}}));
    qsizetype asked = treeLoads();
    tap(row("Hot drinks"));
    ASSERT_TRUE(test::waitUntil([&] { return form() != nullptr; }));
    const auto fetches = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/categories/2"));
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].queryValue(QStringLiteral("return_all_translations")), QStringLiteral("true"));
    EXPECT_EQ(form()->payload()["name"], Json({{"en", "Hot drinks (all)"}, {"ar", "ساخن"}}));
    EXPECT_EQ(form()->payload()["menu_id"], 1) << "kept from the listed object";
    // Left without saving: the list loads again all the same.
    form()->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return form() == nullptr; }));
    // Two more requests make one full reload of both pages. The comparison is "at least", so a
    // further reload does no harm.
    ASSERT_TRUE(test::waitUntil([&] { return treeLoads() >= asked + 2; }));

    // A failed fetch is silent: the form gets the listed object.
    loaded();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("categories/{id}"), cloud::CloudReply::empty(500));
    screen->openMenu(row("Tea"));
    ASSERT_TRUE(menu());
    QTest::mouseClick(menu()->findChild<QPushButton*>(QStringLiteral("category_menu_edit")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return form() != nullptr; }));
    EXPECT_EQ(form()->payload()["name"], Json({{"en", "Tea"}, {"ar", "شاي"}}));
    // Noted before the form closes, because the closing is what starts the reload being counted.
    asked = treeLoads();
    form()->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return form() == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return treeLoads() >= asked + 2; }));

    // Adding, left unsaved, reloads too.
    loaded();
    asked = treeLoads();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return form() != nullptr; }));
    form()->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return form() == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return treeLoads() >= asked + 2; }));

    // Saved through the form: the new name is on its card once the list is back.
    loaded();
    // The scripted 500 is spent, so this fetch is answered from the cloud's own state.
    tap(row("Tea"));
    ASSERT_TRUE(test::waitUntil([&] { return form() != nullptr; }));
    auto* english = form()->findChild<QLineEdit*>(QStringLiteral("i18n.name.en"));
    ASSERT_TRUE(english);
    english->selectAll();
    QTest::keyClick(english, Qt::Key_Backspace);
    QTest::keyClicks(english, QStringLiteral("Green tea"));
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);
    // The text after << is built only if the wait fails. The form is then still open, so it can be
    // asked for its error and for the message of each field.
    ASSERT_TRUE(test::waitUntil([&] { return form() == nullptr; })) << [&] {
        std::string all = form()->errorText().toStdString();
        for (FieldEditor* editor : form()->findChildren<FieldEditor*>())
            all += " | " + editor->field().key.toStdString() + ": " + editor->message().toStdString();
        return all;
    }();
    ASSERT_TRUE(test::waitUntil([&] { return row("Green tea") >= 0; }));
    EXPECT_LT(row("Tea"), 0);
    const auto puts = cloud.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/categories/17"));
    ASSERT_EQ(puts.size(), 1);
    // Only the English name was typed over; the Arabic one must go back to the server unchanged.
    EXPECT_EQ((*puts[0].json())["name"], Json({{"en", "Green tea"}, {"ar", "شاي"}}));
}

TEST_F(CategoriesScreenTest, ADeleteAsksThenReloadsTheCategoriesAndEveryGenericPage)
{
    signInOwner();
    show();
    loaded();
    const auto floors = resourcePageProvider(ResourcePageKey(QStringLiteral("floors")));
    // Keeps a generic page in use for the whole test, so that its reload after the delete can be
    // seen. The callback has nothing to do; holding the subscription is the point.
    const state::Subscription listing = container->listen(floors, [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(floors).isData(); }));

    // A refusal: the card stays.
    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("categories/{id}"),
                    cloud::CloudReply::json(409, Json{{"message", "The category still has products."}}));
    screen->openMenu(row("Tea"));
    QTest::mouseClick(menu()->findChild<QPushButton*>(QStringLiteral("category_menu_delete")), Qt::LeftButton);
    QWidget* dialog = nullptr;
    // The assignment inside the condition is meant: the wait ends once the dialog is found and
    // leaves it in `dialog` for the lines below.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = host->findChild<QWidget*>(QStringLiteral("category_delete_dialog"))); }));
    const QString shot = shoot(QStringLiteral("categories_delete_en"));
    EXPECT_FALSE(shot.isEmpty());
    QStringList texts;
    for (const QLabel* text : dialog->findChildren<QLabel*>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete category?"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("“Tea” will be permanently removed."))) << texts.join(u'|').toStdString();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return host->notices()->current().has_value(); }));
    // The server's own message follows the fixed beginning, so the user learns the reason for the
    // refusal.
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Delete failed: The category still has products."));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::plain);
    EXPECT_GE(row("Tea"), 0);

    // Cancelled: nothing is sent.
    cloud.clearRequests();
    screen->openMenu(row("Tea"));
    QTest::mouseClick(menu()->findChild<QPushButton*>(QStringLiteral("category_menu_delete")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = host->findChild<QWidget*>(QStringLiteral("category_delete_dialog"))); }));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm_no")), Qt::LeftButton);
    // That nothing happens cannot be waited for, so a request sent by mistake gets 50 ms to show
    // up.
    QTest::qWait(50);
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/categories/17")).isEmpty());

    // Confirmed, and the screen left meanwhile: it goes on, and says so where it began.
    screen->openMenu(row("Tea"));
    QTest::mouseClick(menu()->findChild<QPushButton*>(QStringLiteral("category_menu_delete")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = host->findChild<QWidget*>(QStringLiteral("category_delete_dialog"))); }));
    // The dialog is found under the host and outlives the screen. From here on the delete, its
    // notice and the reload must work without the screen that started them.
    delete screen.data();
    // Also drops the first load of the floors page, so a GET found below can only be the reload.
    cloud.clearRequests();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] {
        return host->notices()->current() && host->notices()->current()->text == u"Category deleted";
    }));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/categories/17")).size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/floors")).isEmpty(); }))
        << "the generic pages load again";
    show();
    // One fewer than the 21 seeded, as Tea is gone.
    loaded(20);
    EXPECT_LT(row("Tea"), 0);
}

TEST_F(CategoriesScreenTest, Screenshots)
{
    signInOwner();
    show();
    loaded();
    // The tile grows with the text: 132 at 14 pixels becomes 132 × 20 / 14 = 188.6 at 20 pixels,
    // expected as 189. The language changes the direction but not the height.
    struct Case {
        const char* language;
        int textSize;
        const char* name;
        int tileHeight;
    } const cases[] = {
        {"en", 14, "categories_en", 132},
        {"ar", 14, "categories_ar", 132},
        {"en", 20, "categories_large_en", 189},
        {"ar", 20, "categories_large_ar", 189},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLanguage(QString::fromLatin1(c.language));
        QFont font = screen->grid()->font();
        font.setPixelSize(c.textSize);
        screen->grid()->setFont(font);
        loaded();
        EXPECT_EQ(screen->grid()->geometry().tile.height(), c.tileHeight);
        EXPECT_LE(screen->grid()->geometry().tile.width(), 260);
        const QRect first = screen->grid()->partsOf(0).card;
        const QRect second = screen->grid()->partsOf(1).card;
        // The reading direction: the second card follows the first.
        if (QLatin1String(c.language) == u"ar")
            EXPECT_LT(second.right(), first.left());
        else
            EXPECT_GT(second.left(), first.right());
        // Left edges differ by one width plus the gap, whichever way the row runs: with cards 250
        // wide at 0 and 260, 260 - 250 = 10. Using right() would be off by one, since QRect counts
        // it as left + width - 1.
        EXPECT_EQ(std::abs(second.left() - first.left()) - first.width(), 10) << "10 apart";
        // Every column the geometry counts holds a card of the first row.
        const int columns = screen->grid()->geometry().columns;
        EXPECT_GE(columns, 3);
        // Indexes start at 0, so columns - 1 is the last card of the first row and `columns` the
        // first of the second. With 3 columns these are cards 2 and 3.
        EXPECT_EQ(screen->grid()->partsOf(columns - 1).card.top(), first.top()) << "the row is full";
        EXPECT_GT(screen->grid()->partsOf(columns).card.top(), first.top());
        EXPECT_FALSE(shoot(QString::fromLatin1(c.name)).isEmpty());
    }
}

}  // namespace
