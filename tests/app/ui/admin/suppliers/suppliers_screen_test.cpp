/*
 * Drives the supplier list page with clicks and key presses against a scripted test cloud, and
 * checks both what the page shows and what it asks for. A test signs in, calls show() to build the
 * screen in the page layout, then settled() before it looks at rows, pager or error view, because
 * answers arrive through the event loop. The helpers read the outcome from two sides: labels found
 * by object name on the screen, and the GET requests the cloud has recorded. Empty pages and
 * failures come from changing the cloud's stored suppliers or scripting an answer.
 */
#include "ui/admin/suppliers/suppliers_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "cloud/cloud_reply.h"
#include "cloud/resource_endpoints.h"
#include "cloud/supplier_endpoints.h"
#include "support/loopback_printer.h"
#include "ui/admin/error_view.h"
#include "ui/admin/pager.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/suppliers/supplier_detail_screen.h"
#include "ui/admin/relation_field.h"
#include "ui/widgets/elided_label.h"

using namespace tillora;
using namespace tillora::suppliers;

namespace {

class SuppliersScreenTest : public test::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // Seeded after the base set-up and before a test shows the screen, so the first list
        // request already finds the suppliers.
        cloud::supplier_state::seed(cloud.state());
    }
    void TearDown() override
    {
        // The screen was built on *container, so it goes before the base tears down. If the test
        // has already deleted it, the pointer is null and this does nothing.
        delete screen.data();
        FormFixture::TearDown();
    }
    SuppliersScreen* show()
    {
        // Overwrites the pointer to an earlier screen without deleting it. A test that shows the
        // screen twice must delete the first one itself, or two screens share the layout.
        screen = new SuppliersScreen(*container);
        // The screen takes the whole page, as in the shell.
        if (pageLayout->count() > 0 && pageLayout->itemAt(pageLayout->count() - 1)->spacerItem())
            delete pageLayout->takeAt(pageLayout->count() - 1);
        pageLayout->addWidget(screen, 1);
        QApplication::processEvents();
        return screen;
    }
    // Waits until the page on screen has its answer.
    void settled()
    {
        // Needs both the provider's answer and the view that follows from it, since the screen may
        // still show its loading view when the data is in. The query is read afresh at each poll,
        // so after a click on the pager the wait is for the new page. A timeout ends only this
        // helper; the test itself runs on.
        ASSERT_TRUE(test::waitUntil([&] {
            return !container->read(suppliersPageProvider(screen->query())).isLoading()
                   && screen->view() != SuppliersScreen::View::loading;
        }));
        QApplication::processEvents();
    }
    void search(const QString& text)
    {
        // Setting the text starts no request; the Return key does. The field is replaced rather
        // than typed into, so a former search leaves nothing behind.
        screen->searchField()->setText(text);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        settled();
    }
    QString text(const QString& name) const
    {
        if (auto* label = screen->findChild<QLabel*>(name))
            return label->text();
        auto* elided = screen->findChild<ElidedLabel*>(name);
        return elided ? elided->text() : QStringLiteral("<none>");
    }
    // The rights as loaded, and the screen told of them.
    void rightsShown()
    {
        // Until the rights are in, the screen hides the add button and keeps its rows untappable,
        // so checks on either must come after this.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
        QApplication::processEvents();
    }
    QStringList titles() const
    {
        QStringList list;
        for (QWidget* row : screen->rows())
            list << text(row->objectName() + QStringLiteral(".title"));
        return list;
    }
    // "page=1 per_page=30 …" of the last list request.
    QString lastQuery() const
    {
        const auto gets = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/suppliers"));
        if (gets.isEmpty())
            return {};
        QStringList items;
        // The items stay in the order they were sent, so comparing with this string checks the
        // order of the parameters too. No request yet gives an empty string.
        for (const auto& [name, value] : gets.last().queryItems)
            items << name + u'=' + value;
        return items.join(u' ');
    }
    qsizetype listLoads() const
    {
        // Counts since the cloud began recording, including the first load, so tests take the
        // number before an action and compare it afterwards.
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/suppliers")).size();
    }

    // Turns null by itself when the screen is deleted, which lets a test delete it early without
    // TearDown deleting it again.
    QPointer<SuppliersScreen> screen;
};

TEST_F(SuppliersScreenTest, SearchOnEnterPagesAndTheEmptyTexts)
{
    signInOwner();
    show();
    settled();
    EXPECT_EQ(lastQuery(), QStringLiteral("page=1 per_page=30"));
    // The seed fills two pages at 30 a page: 30 rows here and 3 on the next, 33 in all.
    ASSERT_EQ(screen->rows().size(), 30u);
    EXPECT_EQ(titles().first(), QStringLiteral("Fresh Farms"));
    // Rows: phone · email · branch, the empty ones left out; none at all: no second line.
    EXPECT_EQ(text(QStringLiteral("supplier_row.0.subtitle")),
              QStringLiteral("+962 6 555 0101 · orders@freshfarms.jo · Downtown"));
    EXPECT_EQ(text(QStringLiteral("supplier_row.1.subtitle")), QStringLiteral("+962 3 201 7788 · Harbour"));
    EXPECT_EQ(text(QStringLiteral("supplier_row.2.subtitle")), QStringLiteral("sales@grainhouse.jo"));
    EXPECT_EQ(text(QStringLiteral("supplier_row.3.subtitle")), QStringLiteral("<none>"));
    Pager* pager = screen->pager();
    EXPECT_TRUE(pager->isVisible());
    EXPECT_EQ(pager->pageText(), QStringLiteral("Page 1 of 2"));
    EXPECT_FALSE(pager->previousButton()->isEnabled());
    EXPECT_TRUE(pager->nextButton()->isEnabled());

    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    settled();
    EXPECT_EQ(lastQuery(), QStringLiteral("page=2 per_page=30"));
    EXPECT_EQ(screen->rows().size(), 3u);
    EXPECT_EQ(pager->pageText(), QStringLiteral("Page 2 of 2"));
    EXPECT_TRUE(pager->previousButton()->isEnabled());
    EXPECT_FALSE(pager->nextButton()->isEnabled());

    // Typing alone asks for nothing; Enter searches from page 1, trimmed.
    const qsizetype before = listLoads();
    screen->searchField()->setText(QStringLiteral("fresh"));
    // Gives a request that typing might have started the chance to go out before the count is
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(listLoads(), before);
    search(QStringLiteral("  fresh  "));
    EXPECT_EQ(lastQuery(), QStringLiteral("page=1 per_page=30 filters[search]=fresh"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Fresh Farms")});
    EXPECT_FALSE(pager->isVisible()) << "one page: no page bar";

    // A search without a hit reads "No suppliers found"; an empty list without a search reads "No
    // suppliers yet", as checked at the end.
    search(QStringLiteral("no such supplier"));
    EXPECT_EQ(screen->view(), SuppliersScreen::View::empty);
    EXPECT_EQ(text(QStringLiteral("suppliers_empty")), QStringLiteral("No suppliers found"));

    // Blanks are no search at all.
    search(QStringLiteral("   "));
    EXPECT_EQ(lastQuery(), QStringLiteral("page=1 per_page=30"));
    EXPECT_EQ(screen->rows().size(), 30u);

    // Page 2, then the suppliers go elsewhere: the empty text, and the bar to step back.
    QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
    settled();
    Json& stored = cloud::resource_state::records(cloud.state(), "suppliers");
    // Drops the 3 suppliers of page 2 and keeps the first 30, so the page in view has nothing left
    // while page 1 is still full.
    stored.erase(stored.begin() + 30, stored.end());
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    // Waits for the empty view itself. settled() accepts any view but the loading one, so it says
    // less about whether the refresh has replaced the old rows.
    ASSERT_TRUE(test::waitUntil([&] { return screen->view() == SuppliersScreen::View::empty; }));
    EXPECT_TRUE(pager->isVisible());
    // The 30 suppliers left would fill just one page, but page 2 is in view, so the count stays at
    // 2. With "1 of 1" the bar would hide and leave no way back.
    EXPECT_EQ(pager->pageText(), QStringLiteral("Page 2 of 2")) << "the page in view counts";
    EXPECT_FALSE(pager->nextButton()->isEnabled());
    EXPECT_TRUE(pager->previousButton()->isEnabled());

    cloud::resource_state::records(cloud.state(), "suppliers") = Json::array();
    QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
    settled();
    EXPECT_EQ(text(QStringLiteral("suppliers_empty")), QStringLiteral("No suppliers yet"));
    EXPECT_FALSE(pager->isVisible());
}

TEST_F(SuppliersScreenTest, RowsOpenTheDetailOnlyWithTheShowKeyAndAddOnlyWithTheCreateKey)
{
    struct Case {
        const char* name;
        std::optional<QStringList> keys;  // none: the owner
        bool opens;
        bool adds;
    };
    // The last two cases lack the index key, yet their rows must still appear: the list is not
    // held back by that right, and the click below needs a first row.
    const Case cases[] = {
        {"owner", std::nullopt, true, true},
        {"list only", QStringList{QStringLiteral("admin.suppliers.index")}, false, false},
        {"show", QStringList{QStringLiteral("admin.suppliers.index"), QStringLiteral("admin.suppliers.show")}, true,
         false},
        {"create", QStringList{QStringLiteral("admin.suppliers.create")}, false, true},
        {"both", QStringList{QStringLiteral("admin.suppliers.show"), QStringLiteral("admin.suppliers.create")}, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInWith(c.keys);
        loadedPermissions();
        show();
        settled();
        // Without this wait the cases that expect an add button could look while it is still
        // hidden.
        rightsShown();
        EXPECT_EQ(screen->addButton()->isVisible(), c.adds);
        EXPECT_EQ(screen->rowsTappable(), c.opens);
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("supplier_row.0.chevron")) != nullptr, c.opens);
        QTest::mouseClick(screen->rows().front(), Qt::LeftButton);
        QApplication::processEvents();
        // The row is clicked in the forbidden cases too. There no panel opens, topPanel() is null,
        // and the cast of null gives null.
        auto* detail = qobject_cast<SupplierDetailScreen*>(host->topPanel());
        EXPECT_EQ(detail != nullptr, c.opens);
        if (detail) {
            EXPECT_EQ(detail->supplier()["name"], "Fresh Farms") << "the row stands in until the detail arrives";
            detail->requestBack();
            // The panel has to be gone before the next case, which would otherwise find it on top
            // and take it for its own.
            ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));
        }
        // The next round's show() puts a new screen in this pointer, so the old one is deleted
        // first.
        delete screen.data();
    }

    // While the rights load, neither is offered; then both are.
    // (Stalled before the owner signs in, so no earlier answer is in view.)
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), cloud::CloudReply::stalled());
    signInOwner();
    show();
    // This passes although the rights are stalled: the list loads without waiting for them.
    settled();
    EXPECT_FALSE(screen->addButton()->isVisible());
    EXPECT_FALSE(screen->rowsTappable());
    // The stalled answer served the first request. Asking again gets the normal one, and the
    // screen on view must pick up the rights without being rebuilt.
    container->invalidate(userPermissionsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return screen->addButton()->isVisible(); }));
    EXPECT_TRUE(screen->rowsTappable());
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("supplier_row.0.chevron")));
}

TEST_F(SuppliersScreenTest, TheAddFormReloadsTheListWhenItClosesSavedOrNot)
{
    signInOwner();
    show();
    settled();
    rightsShown();
    qsizetype loads = listLoads();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ResourceFormScreen*>(host->topPanel()) != nullptr; }));
    qobject_cast<ResourceFormScreen*>(host->topPanel())->requestBack();
    // Exactly one more load: closing the form reloads once even though nothing was saved.
    ASSERT_TRUE(test::waitUntil([&] { return listLoads() == loads + 1; })) << "left unsaved";

    // Saved: the new supplier is in the list once it has reloaded.
    loads = listLoads();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ResourceFormScreen*>(host->topPanel()) != nullptr; }));
    auto* form = qobject_cast<ResourceFormScreen*>(host->topPanel());
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("field.name"));
    ASSERT_TRUE(name);
    QTest::keyClicks(name, QStringLiteral("Aaron's Dairy"));
    // The relation fields fetch their choices on their own, so picking a branch has to wait until
    // they are loaded.
    for (RelationField* relation : form->findChildren<RelationField*>())
        ASSERT_TRUE(test::waitUntil([&] { return relation->load() == RelationField::Load::loaded; }));
    choose(form->findChild<QComboBox*>(QStringLiteral("field.branch_id")), 0);
    cloud::resource_state::records(cloud.state(), "suppliers") = Json::array();  // one page, the new row in it
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // The error text is read only if the wait fails, when the form is still open and the pointer
    // still good.
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; })) << form->errorText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return titles().contains(QStringLiteral("Aaron's Dairy")); }));
    // At least one load, not exactly one: the wait above was for the new title, and further loads
    // before it appeared do no harm.
    EXPECT_GE(listLoads(), loads + 1);
}

TEST_F(SuppliersScreenTest, FailuresShowTheOnlineOnlySentenceOrTheErrorAndRetryLoadsAgain)
{
    signInOwner();
    // Scripted before show(), so the very first list request fails. The script is used up by it,
    // and the retry below gets the seeded rows.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("suppliers"),
                    cloud::CloudReply::json(500, Json{{"message", "Server Error"}}));
    show();
    settled();
    rightsShown();
    ASSERT_EQ(screen->view(), SuppliersScreen::View::failed);
    const QString serverText = screen->errorView()->message();
    EXPECT_TRUE(serverText.contains(QStringLiteral("Server Error"))) << serverText.toStdString();
    EXPECT_FALSE(screen->pager()->isVisible());
    EXPECT_TRUE(screen->addButton()->isVisible()) << "the add button stays as the rights allow";
    QTest::mouseClick(screen->errorView()->retryButton(), Qt::LeftButton);
    settled();
    EXPECT_EQ(screen->view(), SuppliersScreen::View::rows);
    const QString shot = shoot(QStringLiteral("suppliers_en"));
    EXPECT_FALSE(shot.isEmpty());

    // No cloud at all: the page says the list is online only.
    delete screen.data();
    // Nothing listens on this port, so the request fails without any answer, unlike the 500 above,
    // and the page chooses the online-only sentence. The former screen had to go first, as it was
    // built on the container replaced here.
    makeContainer(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(test::LoopbackPrinter::closedPort()));
    signInOwner();
    show();
    settled();
    ASSERT_EQ(screen->view(), SuppliersScreen::View::failed);
    EXPECT_EQ(screen->errorView()->message(), QStringLiteral("Suppliers are online-only — connect to view them."));
    EXPECT_FALSE(screen->searchField()->isReadOnly());
    EXPECT_FALSE(shoot(QStringLiteral("suppliers_offline_en")).isEmpty());
}

TEST_F(SuppliersScreenTest, ScreenshotInArabic)
{
    signInOwner();
    // Set before the screen is built, so its texts and its right-to-left layout are Arabic from
    // the start.
    setLanguage(QStringLiteral("ar"));
    show();
    settled();
    EXPECT_EQ(screen->searchField()->placeholderText(), QStringLiteral("بحث — الموردون…"));
    // The add button sits at the page's end: the left in Arabic.
    EXPECT_LT(screen->addButton()->x(), screen->width() / 2);
    EXPECT_FALSE(shoot(QStringLiteral("suppliers_ar")).isEmpty());
}

}  // namespace
