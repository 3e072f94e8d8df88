/*
 * Drives the admin list of one resource through real key presses and mouse clicks, and checks it
 * from two sides: the widgets, found by object name, and the GET requests the test cloud has
 * recorded. A test edits the cloud's records or scripts a reply, puts a list on the host window,
 * then waits for the screen to settle before it looks. The order matters: data and scripted
 * replies must be in place before the request that should meet them, and a page already cached
 * must be invalidated to be asked for again. The second fixture reaches the same lists through the
 * shell's side navigation.
 */
#include "ui/admin/resource_list_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/resource_endpoints.h"
#include "ui/admin/dashboard_screen.h"
#include "ui/admin/field_editor.h"
#include "ui/admin/nav_permission_filter.h"
#include "ui/admin/relation_field.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_detail_screen.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/screens/shell.h"
#include "ui/screens/shell_side_nav.h"
#include "ui/widgets/elided_label.h"

namespace tillora {
namespace {

using test::typeText;

using test::catalogueResource;

class ResourceListTest : public test::FormFixture {
protected:
    // Signs in as the owner by default, so a test that says nothing about rights has the add
    // button on writable resources. Tests of the rights sign in again themselves.
    void SetUp() override
    {
        FormFixture::SetUp();
        signInOwner();
    }
    void TearDown() override
    {
        // The pointer is only borrowed: nothing here deletes the screen. It is dropped before the
        // base fixture tears down, so that it cannot outlive what it points to.
        list = nullptr;
        FormFixture::TearDown();
    }

    // The list as the shell shows it: the page of the window.
    ResourceListScreen* show(const char* path)
    {
        // A new screen is built on each call, so page and search start afresh, while pages already
        // loaded stay cached in the container. On return the reply may still be on its way, which
        // is why callers wait before they check rows.
        list = new ResourceListScreen(*container, catalogueResource(path));
        host->setPage(list);
        QApplication::processEvents();
        return list;
    }

    // Counts what was recorded since the last cloud.clearRequests(), so a test that expects an
    // exact number clears first or asks for the resource for the first time.
    QList<cloud::CloudRequest> gets(const char* path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + QLatin1String(path));
    }
    // The query of a list request, as "key=value" in the order sent.
    static QStringList query(const cloud::CloudRequest& request)
    {
        // The order is kept, so comparing with a list also pins the order of the parameters. Items
        // page and 1 become "page=1", with the value taken as it was queued: a search keeps its
        // blank, as in "search=upper 1".
        QStringList items;
        for (const auto& [key, value] : request.queryItems)
            items << key + u'=' + value;
        return items;
    }

    // Looks only below the list, so widgets of an overlay on the host are not found. The result is
    // null when the name is absent or belongs to another type, and most callers use it unchecked,
    // so the part must exist by then.
    template <class W>
    W* part(const char* name) const
    {
        return list->findChild<W*>(QString::fromLatin1(name));
    }
    bool shows(const char* name) const
    {
        // A missing widget counts as not shown. Visibility is asked relative to the list, so the
        // answer depends on what the screen itself hides and not on the state of the window around
        // it.
        QWidget* widget = part<QWidget>(name);
        return widget && widget->isVisibleTo(list);
    }
    // The titles of the rows in view.
    QStringList titles() const
    {
        QStringList found;
        // Rows may still exist as widgets while an error or the empty text has taken their place;
        // with the container hidden they do not count.
        if (!shows("resource_list_rows"))
            return found;
        // Rows are numbered from 0 without gaps, so the first missing index ends the walk: with 30
        // rows, the look-up for resource_row.30.title finds nothing and the 30 titles are
        // returned.
        for (int i = 0;; ++i) {
            auto* title = list->findChild<ElidedLabel*>(QStringLiteral("resource_row.%1.title").arg(i));
            if (!title)
                return found;
            found << title->text();
        }
    }
    // Stays false for a list that loaded without rows, so tests of empty results wait for the
    // empty text instead. It is also true for rows that were there before, so a page change is
    // awaited through pageText().
    bool rowsArrived() const { return !titles().isEmpty(); }
    // Empty while the bar is hidden, so a match with "Page 1 of 2" proves both the text and that
    // the bar is in view.
    QString pageText() const { return shows("resource_list_page_bar") ? part<QLabel>("resource_list_page")->text() : QString(); }
    QString failure() const { return shows("resource_list_error") ? part<QLabel>("resource_list_error")->text() : QString(); }

    void search(const QString& text)
    {
        QLineEdit* field = list->searchField();
        // With everything selected, one Backspace clears the field whatever it held, so the typed
        // text replaces the old search and is not added to it.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    }
    void click(const char* name)
    {
        // The widget must exist, as a click on null is a failed assertion inside QTest. The events
        // processed afterwards let the screen react, but do not guarantee that a reply has come.
        QTest::mouseClick(part<QWidget>(name), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Floors past the 32 seeded ones, so that the list spans three pages.
    void moreFloors(int count)
    {
        // A reference into the cloud's own state, so the new records are served from the next
        // request on. Call this before show(), or the first page is counted without them. Forty
        // floors get the ids 100 to 139 and the names "Upper 100" to "Upper 139", which a search
        // can tell from the seeded "Floor 1" to "Floor 32".
        Json& floors = cloud::resource_state::records(cloud.state(), "floors");
        for (int i = 0; i < count; ++i) {
            const int id = 100 + i;
            floors.push_back({{"id", id}, {"name", "Upper " + std::to_string(id)}, {"branch_id", 1}, {"is_active", true}});
        }
    }

    // The page the helpers look into. It is set by show(), or by tapNav() in the shell tests, and
    // must be set before any other helper is used.
    ResourceListScreen* list = nullptr;
};

TEST_F(ResourceListTest, ASearchIsSentOnlyWhenSubmittedTrimmedAndFromPageOne)
{
    // At 30 rows a page, 72 floors fill two pages and leave 12 for the third.
    moreFloors(40);  // 72 floors: three pages
    show("floors");
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    ASSERT_EQ(gets("floors").size(), 1);
    EXPECT_EQ(query(gets("floors")[0]), (QStringList{"page=1", "per_page=30"}));
    EXPECT_EQ(list->searchField()->placeholderText(), QStringLiteral("Search floors…"));

    click("resource_list_next");
    // The second click does not wait for the rows of page 2. Ending on page 3 shows that both
    // clicks counted.
    click("resource_list_next");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 3 of 3"); }));
    EXPECT_EQ(query(gets("floors").last()), (QStringList{"page=3", "per_page=30"}));

    // Typing alone asks nothing.
    cloud.clearRequests();
    typeText(list->searchField(), QStringLiteral("upper"));
    QApplication::processEvents();
    EXPECT_TRUE(gets("floors").isEmpty());

    // Enter: page 1 of the trimmed search; the field keeps what was typed.
    search(QStringLiteral("  upper 1  "));
    // "upper 1" matches the 40 added floors and none of the seeded ones, which makes 30 rows and
    // then 10: two pages.
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 1 of 2"); }));
    // Counted since the requests were cleared above, so this also proves that the key presses
    // inside search() asked nothing until Enter.
    ASSERT_EQ(gets("floors").size(), 1);
    EXPECT_EQ(query(gets("floors")[0]), (QStringList{"page=1", "per_page=30", "search=upper 1"}));
    EXPECT_EQ(list->key(), ResourcePageKey(QStringLiteral("floors"), 1, QStringLiteral("upper 1")));
    EXPECT_EQ(list->searchField()->text(), QStringLiteral("  upper 1  "));

    // Paging keeps the search.
    click("resource_list_next");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 2 of 2"); }));
    EXPECT_EQ(query(gets("floors").last()), (QStringList{"page=2", "per_page=30", "search=upper 1"}));

    // Only blanks: no search at all, page 1 again, shown from the cache.
    cloud.clearRequests();
    search(QStringLiteral("   "));
    // A key made from the path alone stands for page 1 without a search. That page was loaded when
    // the test began, so its text can be checked at once, with no wait.
    EXPECT_EQ(list->key(), ResourcePageKey(QStringLiteral("floors")));
    EXPECT_EQ(pageText(), QStringLiteral("Page 1 of 3"));
    EXPECT_TRUE(gets("floors").isEmpty());
}

TEST_F(ResourceListTest, ThePageBarShowsOnlyForMoreThanOnePageWithItsButtonsAtTheEnds)
{
    show("floors");  // 32 floors: two pages
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    // The 32 seeded floors split into 30 and 2, so page 1 is full and page 2 holds just the last
    // two.
    EXPECT_EQ(titles().size(), 30);
    EXPECT_EQ(titles().front(), QStringLiteral("Floor 1"));
    EXPECT_EQ(pageText(), QStringLiteral("Page 1 of 2"));
    EXPECT_FALSE(part<QToolButton>("resource_list_previous")->isEnabled());
    EXPECT_TRUE(part<QToolButton>("resource_list_next")->isEnabled());
    shoot(QStringLiteral("resource_list_en"));

    click("resource_list_next");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 2 of 2"); }));
    EXPECT_EQ(titles(), (QStringList{"Floor 31", "Floor 32"}));
    EXPECT_TRUE(part<QToolButton>("resource_list_previous")->isEnabled());
    EXPECT_FALSE(part<QToolButton>("resource_list_next")->isEnabled());

    setLanguage(QStringLiteral("ar"));
    // The bar changes language on the spot, without a new page being opened, so no wait is needed
    // here.
    EXPECT_EQ(pageText(), QStringLiteral("صفحة 2 من 2"));
    click("resource_list_previous");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("صفحة 1 من 2"); }));
    // The stand-in names floors in the language asked for.
    ASSERT_TRUE(test::waitUntil([&] { return !titles().isEmpty() && titles().front() == QStringLiteral("الطابق 1"); }));
    shoot(QStringLiteral("resource_list_ar"));
    setLanguage(QStringLiteral("en"));

    // One page by its numbers, or a reply without any: no bar.
    struct Case {
        const char* label;
        Json reply;
    } const cases[] = {
        {"last page 1", Json{{"data", {{{"id", 1}, {"name", "Only"}}}},
                             {"pagination", {{"current_page", 1}, {"last_page", 1}, {"total", 1}}}}},
        {"no pagination", Json{{"data", {{{"id", 1}, {"name", "Only"}}, {{"id", 2}, {"name", "Other"}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("menus"), cloud::CloudReply::json(200, c.reply));
        // Both cases use the same key. Without this the second would be shown the first one's
        // cached page, and its scripted reply would not be tested.
        container->invalidate(resourcePageProvider(ResourcePageKey(QStringLiteral("menus"))));
        show("menus");
        // The rows must be there first: a bar that is missing while the list still loads would
        // prove nothing.
        ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
        EXPECT_FALSE(shows("resource_list_page_bar"));
    }
}

TEST_F(ResourceListTest, ARowShowsTheResourcesTextsAndOpensItsDetail)
{
    show("taxes");
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    EXPECT_EQ(titles(), (QStringList{"Sales tax", "Service"}));
    // The subtitle joins the rate with a percent sign and a second text. The other tax has nothing
    // for the second part, so its subtitle ends with the separator.
    EXPECT_EQ(list->findChild<ElidedLabel*>(QStringLiteral("resource_row.0.subtitle"))->text(), QStringLiteral("16% · VAT"));
    EXPECT_EQ(list->findChild<ElidedLabel*>(QStringLiteral("resource_row.1.subtitle"))->text(), QStringLiteral("7.5% · "));
    ASSERT_TRUE(list->findChild<QWidget*>(QStringLiteral("resource_row.1.trailing")));
    // Floors have no second line.
    show("floors");
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    EXPECT_FALSE(list->findChild<QWidget*>(QStringLiteral("resource_row.0.subtitle")));

    show("taxes");
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    click("resource_row.1");
    ResourceDetailScreen* detail = nullptr;
    // The cast gives null while no panel is open or another kind is on top, so the wait covers the
    // opening of the overlay and leaves the screen in detail for the checks below.
    ASSERT_TRUE(test::waitUntil([&] { return (detail = qobject_cast<ResourceDetailScreen*>(host->topPanel())); }));
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->text(), QStringLiteral("Service"));
    // The detail shows the bare rate, while the row in the list adds the percent sign.
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("detail.rate"))->text(), QStringLiteral("7.5"));
}

TEST_F(ResourceListTest, ARefusedListSaysSoAndEveryOtherFailureAsksToTryAgain)
{
    // The last two replies arrive with status 200, so the body has to be checked as well as the
    // status. In one, data is a single object where a list of rows belongs; in the other it is a
    // list, but of numbers. Only the 403 has a message of its own, and the texts sent by the
    // server are not shown.
    struct Case {
        const char* label;
        cloud::CloudReply reply;
        const char* message;
    } const cases[] = {
        {"403", cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}),
         "You do not have access to this list."},
        {"500", cloud::CloudReply::json(500, Json{{"message", "Server Error"}}), "Could not load the list. Try again."},
        {"404", cloud::CloudReply::empty(404), "Could not load the list. Try again."},
        {"wrong shape", cloud::CloudReply::json(200, Json{{"data", {{"id", 1}}}}), "Could not load the list. Try again."},
        {"rows not objects", cloud::CloudReply::json(200, Json{{"data", {1, 2}}}), "Could not load the list. Try again."},
    };
    // Names the state that the screen shows, page 1 of units without a search, so that the test
    // can wait on the container directly. The text on screen will not do, since several cases in a
    // row share one message.
    const auto units = resourcePageProvider(ResourcePageKey(QStringLiteral("units")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("units"), c.reply);
        // Drops the pages held from the case before, so that the next list asks again and meets
        // the reply scripted just above.
        invalidateResourcePages(*container);
        show("units");
        // The last failure stays in view until this one has come.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(units).isError(); }));
        // The wait ends on the container's state; this turn of the event loop lets the widgets
        // catch up with it.
        QApplication::processEvents();
        EXPECT_EQ(failure(), QString::fromUtf8(c.message));
        EXPECT_FALSE(shows("resource_list_page_bar"));
        EXPECT_TRUE(shows("resource_list_retry"));
    }
    shoot(QStringLiteral("resource_list_failed_en"));

    // Retry asks again for the same key, and the rows replace the failure.
    cloud.clearRequests();
    click("resource_list_retry");
    // The scripted failure was spent on the request before, so the retry is answered from the
    // cloud's own records.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(units).isData(); }));
    QApplication::processEvents();
    EXPECT_EQ(titles(), (QStringList{"Kilogram", "Litre", "Piece"}));
    ASSERT_EQ(gets("units").size(), 1);
    EXPECT_EQ(query(gets("units")[0]), (QStringList{"page=1", "per_page=30"}));
    EXPECT_TRUE(failure().isEmpty());

    // No link at all: nothing listens where the cloud was.
    host->setPage(new QWidget);
    list = nullptr;
    makeContainer(QStringLiteral("http://127.0.0.1:1/api/v1"));
    show("units");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(units).isError(); }));
    QApplication::processEvents();
    EXPECT_EQ(failure(), QStringLiteral("Could not load the list. Try again."));
}

TEST_F(ResourceListTest, NoRowsReadAsNothingFoundForTheResource)
{
    show("taxes");
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    search(QStringLiteral("nothing like it"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("resource_list_empty"); }));
    EXPECT_EQ(part<QLabel>("resource_list_empty")->text(), QStringLiteral("No taxes found"));
    EXPECT_FALSE(shows("resource_list_page_bar"));

    // Emptied before the list is shown, so this covers a resource without records, where the
    // search above covers one whose records do not match.
    cloud::resource_state::records(cloud.state(), "gift-card-batches") = Json::array();
    show("gift-card-batches");
    ASSERT_TRUE(test::waitUntil([&] { return shows("resource_list_empty"); }));
    EXPECT_EQ(part<QLabel>("resource_list_empty")->text(), QStringLiteral("No gift card batches found"));
    EXPECT_EQ(list->addButton()->text(), QStringLiteral("Add gift card batche"));
}

TEST_F(ResourceListTest, TheAddButtonNeedsAWritableResourceAndTheCreateKey)
{
    // A resource that cannot be written has no button even for the owner, or for someone holding
    // its create key. The key is spelt with an underscore where the path has a hyphen:
    // admin.loyalty_tiers.create opens the button for loyalty-tiers, while the hyphenated
    // spelling, index and edit do not.
    struct Case {
        const char* path;
        std::optional<QStringList> keys;  // none: the owner
        bool add;
    } const cases[] = {
        {"stock-movements", std::nullopt, false},
        {"gift-cards", std::nullopt, false},
        {"currency-rates", std::nullopt, false},
        {"loyalty-tiers", std::nullopt, true},
        {"loyalty-tiers", QStringList{"admin.loyalty_tiers.create"}, true},
        {"loyalty-tiers", QStringList{"admin.loyalty-tiers.create", "admin.loyalty_tiers.index"}, false},
        {"loyalty-tiers", QStringList{"admin.loyalty_tiers.edit"}, false},
        {"stock-movements", QStringList{"admin.stock_movements.create"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.keys ? " " + c.keys->join(u',').toStdString() : " owner"));
        signInWith(c.keys);
        show(c.path);
        loadedPermissions();
        QApplication::processEvents();
        // The false cases count only once the rights are there, because the button is hidden while
        // they load too, as the end of this test shows.
        EXPECT_EQ(list->addButton()->isVisibleTo(list), c.add);
    }

    // While the rights load, there is none.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), cloud::CloudReply::stalled());
    signInOwner();
    container->invalidate(userPermissionsProvider);
    show("loyalty-tiers");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(userPermissionsProvider).isLoading(); }));
    EXPECT_FALSE(list->addButton()->isVisibleTo(list));
}

TEST_F(ResourceListTest, ARecordAddedThroughTheAddButtonShowsWithoutARefresh)
{
    show("menus");
    // Rows and rights come from separate requests and may arrive in either order, so both are
    // awaited before the button is measured and clicked.
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived() && list->addButton()->isVisibleTo(list); }));
    EXPECT_EQ(titles(), (QStringList{"Main menu", "Harbour brunch"}));
    EXPECT_EQ(list->addButton()->text(), QStringLiteral("Add menu"));
    // Bottom-right, inside the page.
    const QRect add = list->addButton()->geometry();
    EXPECT_GT(add.left(), list->width() / 2);
    EXPECT_GT(add.top(), list->height() / 2);
    EXPECT_TRUE(list->rect().contains(add));

    click("resource_list_add");
    // The form may be gone once the record is saved. This pointer turns null when that happens, so
    // the failure message below can test it before reading from it.
    QPointer<ResourceFormScreen> form;
    ASSERT_TRUE(test::waitUntil([&] { return (form = qobject_cast<ResourceFormScreen*>(host->topPanel())); }));
    EXPECT_FALSE(form->isEdit());
    typeText(form->findChild<QLineEdit*>(QStringLiteral("i18n.name.en")), QStringLiteral("Late menu"));
    auto* branch = static_cast<RelationField*>(form->editor(QStringLiteral("branch_id")));
    // The branches are loaded by a request of their own, and the combo has no entry to choose
    // until they have come.
    ASSERT_TRUE(test::waitUntil([&] { return branch->load() == RelationField::Load::loaded; }));
    choose(branch->combo(), 0);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // No refresh is clicked: the list has to notice the saved record itself. The streamed text is
    // built only if the wait fails, and then gathers the form's error and the message of each
    // field.
    ASSERT_TRUE(test::waitUntil([&] { return titles().contains(QStringLiteral("Late menu")); })) << [&] {
        std::string said = form ? form->errorText().toStdString() : std::string("(form gone)");
        for (FieldEditor* editor : form ? form->findChildren<FieldEditor*>() : QList<FieldEditor*>())
            said += "; " + editor->field().key.toStdString() + ": " + editor->message().toStdString();
        return said + "; titles: " + titles().join(u',').toStdString();
    }();
    EXPECT_EQ(titles(), (QStringList{"Main menu", "Harbour brunch", "Late menu"}));
}

TEST_F(ResourceListTest, RefreshAndF5ReloadOnlyThePageOnScreenAndKeepItInViewMeanwhile)
{
    show("floors");
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    // Visiting page 2 and coming back leaves both pages cached, which the end of the test relies
    // on to show that a reload touches only the page in view.
    click("resource_list_next");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 2 of 2"); }));
    click("resource_list_previous");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 1 of 2"); }));

    // The first title expected while a reload is pending. It moves on with each round: "Floor 1",
    // then "Ground button", then "Ground F5".
    QString before = QStringLiteral("Floor 1");
    for (const char* way : {"button", "F5"}) {
        SCOPED_TRACE(way);
        const auto reload = [&] {
            // Compared as a std::string, since == on two char pointers would compare addresses and
            // not the text.
            if (way == std::string("button")) {
                click("resource_list_refresh");
            } else {
                // The key is sent to the search field, so F5 must also work while the user is
                // typing there.
                list->searchField()->setFocus();
                QTest::keyClick(list->searchField(), Qt::Key_F5);
            }
        };
        // Renaming the first floor in the cloud makes old and new rows differ, so the title tells
        // which reply is on screen.
        cloud::resource_state::records(cloud.state(), "floors")[0]["name"] = std::string("Ground ") + way;
        cloud.clearRequests();
        // The first answer never comes: the rows stay in view meanwhile.
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("floors"), cloud::CloudReply::stalled());
        reload();
        ASSERT_TRUE(test::waitUntil([&] { return gets("floors").size() == 1; }));
        QApplication::processEvents();
        EXPECT_EQ(titles().size(), 30);
        EXPECT_EQ(titles().front(), before);
        EXPECT_EQ(pageText(), QStringLiteral("Page 1 of 2"));
        EXPECT_FALSE(shows("resource_list_loading"));
        // Asked again, it is answered, and the new rows replace the old.
        reload();
        before = QStringLiteral("Ground ") + QLatin1String(way);
        ASSERT_TRUE(test::waitUntil([&] { return !titles().isEmpty() && titles().front() == before; }));
        // The stalled request and the answered one. Both asked for page 1, so neither reload
        // fetched the other cached page.
        ASSERT_EQ(gets("floors").size(), 2);
        for (const auto& request : gets("floors"))
            EXPECT_EQ(query(request), (QStringList{"page=1", "per_page=30"}));
    }
    // Page 2 was not asked again: it shows from the cache.
    cloud.clearRequests();
    click("resource_list_next");
    EXPECT_EQ(pageText(), QStringLiteral("Page 2 of 2"));
    EXPECT_TRUE(gets("floors").isEmpty());

    // F5 is silent while an overlay holds the focus.
    click("resource_row.0");
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ResourceDetailScreen*>(host->topPanel()); }));
    QApplication::processEvents();
    // The key goes to whatever holds the focus, so the test first makes sure that this lies
    // outside the list.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_FALSE(list->isAncestorOf(focused));
    cloud.clearRequests();
    QTest::keyClick(focused, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_TRUE(gets("floors").isEmpty());
}

// A shell over the stand-in, for the owner, with the rest of the frame left out.
class GenericEntriesTest : public ResourceListTest {
protected:
    void TearDown() override
    {
        // Borrowed like list, and dropped before the base fixture takes down the window that shows
        // it.
        shell = nullptr;
        ResourceListTest::TearDown();
    }
    Shell* openShell()
    {
        ShellSlots parts;
        // Hands over full rights at once, within the call, and returns an empty subscription
        // because nothing will change later. The navigation therefore does not wait for a request
        // for the rights.
        parts.permissions = [](state::Container&, std::function<void(std::optional<QSet<QString>>)> callback) {
            callback(navPermissionFilter(PermissionState::everything()));
            return state::Subscription();
        };
        shell = new Shell(*container, parts);
        host->setPage(shell);
        QApplication::processEvents();
        return shell;
    }
    void tapNav(const char* label)
    {
        NavTile* tile = shell->sideNav()->tileFor(QString::fromLatin1(label));
        // A failed ASSERT leaves only this helper, not the test that called it, and needs a
        // function that returns void.
        ASSERT_TRUE(tile) << label;
        tile->click();
        QApplication::processEvents();
        // Points the inherited helpers at the page the shell has just opened. The entry must lead
        // to a resource list, otherwise the cast gives null and the assertion below fails.
        list = qobject_cast<ResourceListScreen*>(shell->page());
        ASSERT_TRUE(list) << label;
    }
    Shell* shell = nullptr;
};

TEST_F(GenericEntriesTest, AnotherEntryAndComingBackStartAtPageOneWithAnEmptySearch)
{
    openShell();
    tapNav("Floors");
    EXPECT_EQ(list->resource()->path, QStringLiteral("floors"));
    ASSERT_TRUE(test::waitUntil([&] { return rowsArrived(); }));
    search(QStringLiteral("floor 3"));
    ASSERT_TRUE(test::waitUntil([&] { return titles().contains(QStringLiteral("Floor 30")); }));

    tapNav("Zones");
    EXPECT_EQ(list->resource()->path, QStringLiteral("zones"));
    // Equal to the key of the path alone: neither the search typed for floors nor a page number
    // has come along.
    EXPECT_EQ(list->key(), ResourcePageKey(QStringLiteral("zones")));
    EXPECT_TRUE(list->searchField()->text().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 1 of 2"); }));
    click("resource_list_next");
    ASSERT_TRUE(test::waitUntil([&] { return pageText() == QStringLiteral("Page 2 of 2"); }));

    // Back to floors: page 1, no search, the held page at once.
    cloud.clearRequests();
    tapNav("Floors");
    EXPECT_EQ(list->key(), ResourcePageKey(QStringLiteral("floors")));
    EXPECT_TRUE(list->searchField()->text().isEmpty());
    // Checked without a wait: the 32 floors were loaded without a search on the first visit, and
    // that page is still cached.
    EXPECT_EQ(pageText(), QStringLiteral("Page 1 of 2"));
    EXPECT_TRUE(gets("floors").isEmpty());

    // The insights entry is the dashboard's.
    NavTile* dashboard = shell->sideNav()->tileFor(QStringLiteral("Dashboard"));
    ASSERT_TRUE(dashboard);
    dashboard->click();
    QApplication::processEvents();
    EXPECT_TRUE(qobject_cast<DashboardScreen*>(shell->page()));
}

}  // namespace
}  // namespace tillora
