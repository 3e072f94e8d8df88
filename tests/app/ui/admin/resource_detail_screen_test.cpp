/*
 * Exercises the page that shows one record: how values and keys turn into text, which buttons the
 * definition and the user's rights allow, and what deleting or editing does to the page and to the
 * list under it. The fixture opens the page on a real host and keeps the task that ends with it;
 * the tests then click, wait for the event loop to settle, and read labels, notices and the
 * requests the test cloud recorded. Sign-in has to come before opening where buttons matter, and
 * where traffic is counted the recorded requests are cleared before the click.
 */
#include "ui/admin/resource_detail_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/resource_endpoints.h"
#include "data/admin/resource_page.h"
#include "data/l10n/app_localizations.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/widgets/confirm_dialog.h"

namespace tillora {
namespace {

using test::typeText;

using test::catalogueResource;

// Holds the page's task between open() and close(), so that one page at a time is under test.
class ResourceDetailTest : public test::FormFixture {
protected:
    void TearDown() override
    {
        // The pending task is dropped while the host and container of the base fixture still
        // exist; a test may end with its page still open.
        opened.reset();
        FormFixture::TearDown();
    }

    // Opens the detail as the list does: a page over the window.
    ResourceDetailScreen* open(const char* path, Json row)
    {
        auto* detail = new ResourceDetailScreen(*container, catalogueResource(path), std::move(row));
        opened = std::make_unique<QCoro::Task<std::optional<bool>>>(host->showPage(detail));
        QApplication::processEvents();
        return detail;
    }
    // Goes back from the detail and waits until the page has ended.
    void close(ResourceDetailScreen* detail)
    {
        detail->requestBack();
        // The task is moved out before it is run, which leaves the holder empty for the next
        // open() and for TearDown().
        auto task = std::move(*opened);
        opened.reset();
        test::runTask(std::move(task));
    }
    // A listed row of a collection, as the list hands it on.
    Json listedRow(const QString& path, qint64 id)
    {
        // Searches the first 30 records alone. A missing id is recorded as a failure and an empty
        // object is returned, so the test runs on to its own checks.
        for (const Json& row : test::runTask(api()->list(path, Json{{"page", 1}, {"per_page", 30}})).items) {
            if (row["id"] == id)
                return row;
        }
        ADD_FAILURE() << "no row " << id;
        return Json::object();
    }
    std::vector<cloud::CloudRequest> deletes() const
    {
        std::vector<cloud::CloudRequest> found;
        for (const auto& request : cloud.requests()) {
            if (request.method == QLatin1String("DELETE"))
                found.push_back(request);
        }
        return found;
    }

    // A null pointer counts as finished, since the host may have deleted the page by the time it
    // is asked.
    static bool finished(const QPointer<ResourceDetailScreen>& detail) { return !detail || detail->isFinished(); }
    // Relies on object names: "detail.note" carries a value and "detail.note.label" its heading.
    // The flag picks one kind, and labels outside the "detail." prefix, such as the page title,
    // are left out.
    static QStringList texts(ResourceDetailScreen* detail, bool headings)
    {
        QStringList found;
        for (QLabel* label : detail->findChildren<QLabel*>()) {
            if (!label->objectName().startsWith(QLatin1String("detail.")))
                continue;
            if (label->objectName().endsWith(QLatin1String(".label")) == headings)
                found << label->text();
        }
        return found;
    }
    static QString title(ResourceDetailScreen* detail)
    {
        return detail->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->text();
    }
    // The delete question once it shows.
    ConfirmDialog* question()
    {
        ConfirmDialog* dialog = nullptr;
        // Polls the top panel, since the dialog may come up on a later turn of the event loop. On
        // a timeout the failure is recorded and null is returned.
        EXPECT_TRUE(test::waitUntil([&] {
            dialog = qobject_cast<ConfirmDialog*>(host->topPanel());
            return dialog != nullptr;
        }));
        return dialog;
    }
    ResourceFormScreen* form()
    {
        ResourceFormScreen* shown = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            shown = qobject_cast<ResourceFormScreen*>(host->topPanel());
            return shown != nullptr;
        }));
        return shown;
    }
    // The rights arrive and the bar shows what they grant.
    void settle(ResourceDetailScreen* detail)
    {
        // Buttons depend on the rights, so these are loaded first; the event pass then lets the
        // bar catch up before a test looks at it.
        loadedPermissions();
        QApplication::processEvents();
        (void)detail;
    }

    std::unique_ptr<QCoro::Task<std::optional<bool>>> opened;
};

TEST(DetailText, AValueReadsAsTheDetailWritesIt)
{
    const AppLocalizations en(QStringLiteral("en"));
    const AppLocalizations ar(QStringLiteral("ar"));
    // Values are written as JSON text so that the number form is part of the case: 12.0 keeps its
    // decimal where 12 has none. An empty string stays empty, while null, an empty list and an
    // object whose name is null give the dash.
    struct Case {
        const char* value;
        const char* shown;
    } const cases[] = {
        {"null", "—"},
        {"true", "Yes"},
        {"false", "No"},
        {"12", "12"},
        {"12.5", "12.5"},
        {"12.0", "12.0"},
        {"\"\"", ""},
        {"\"Main menu\"", "Main menu"},
        // Money: its formatted text; without one (null or absent) its amount.
        {R"({"amount": 12, "currency": "JOD", "formatted": "JOD 12.000"})", "JOD 12.000"},
        {R"({"amount": 1.2, "formatted": null})", "1.2"},
        {R"({"formatted": null})", "—"},
        // A related record or a status: its name.
        {R"({"id": 3, "name": "Paid", "color": "#2e7d32"})", "Paid"},
        {R"({"id": 3, "name": null})", "—"},
        {R"({"id": 3, "name": 7})", "7"},
        // Any other object: its pairs, nested values in brace form.
        {R"({"printvane_id": "pv-001", "paper_size": "80mm"})", "printvane_id: pv-001, paper_size: 80mm"},
        {R"({"a": {"b": 1}, "c": [1, "x"], "d": null})", "a: {b: 1}, c: [1, x], d: null"},
        {"{}", ""},
        {"[]", "—"},
        {R"([{"id": 1, "name": "Dine in"}, {"id": 2, "name": "Takeaway"}])", "Dine in, Takeaway"},
        {R"([{"name": null, "formatted": "JOD 1.000"}, {"amount": 2, "formatted": "JOD 2.000"}])", "JOD 1.000, JOD 2.000"},
        {R"([{"id": 1}, "x", 2, true, null])", "{id: 1}, x, 2, true, null"},
        {R"([[1, 2]])", "[1, 2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Inside a list the same choice is made per item: with a null name the item falls back to
        // "JOD 1.000", one with an amount and a formatted text gives the latter, and one with just
        // an id is written out as {id: 1}. A null item reads null there, not a dash.
        EXPECT_EQ(_render(Json::parse(c.value), en), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(_render(Json(true), ar), QStringLiteral("نعم"));
    EXPECT_EQ(_render(Json(false), ar), ar.t(QStringLiteral("No")));
    // Keeps the check above from passing on a word that was never translated.
    EXPECT_NE(ar.t(QStringLiteral("No")), QStringLiteral("No"));
}

TEST(DetailText, AKeyReadsAsItsHeading)
{
    // Underscores split the key, empty pieces vanish and the first letter of a word is raised:
    // "__double__gap" has two real pieces and becomes "Double Gap".
    struct Case {
        const char* key;
        const char* heading;
    } const cases[] = {
        {"created_at", "Created At"},
        {"branch_id", "Branch Id"},
        {"name", "Name"},
        {"api_key", "Api Key"},
        {"is_VIP", "Is VIP"},        // the rest of a word stays as written
        {"__double__gap", "Double Gap"},
        {"already Spaced", "Already Spaced"},
        {"x", "X"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_label(QString::fromLatin1(c.key)), QString::fromLatin1(c.heading)) << c.key;
}

TEST_F(ResourceDetailTest, EveryEntryButTheIdShowsInOrderAndAHiddenValueNeverShows)
{
    // The id stands second, so leaving it out must not disturb the rest. The expected order is
    // that of the row, not the alphabet, which needs a Json that keeps its keys as written.
    const Json row = Json::parse(R"({"name": "Front desk agent", "id": 7, "branch": {"id": 1, "name": "Downtown"},
        "api_key": "agent-key-1", "host": "192.168.1.20", "port": 9100, "is_active": true, "created_at": null,
        "note": "<b>bold</b>"})");
    signInOwner();
    ResourceDetailScreen* detail = open("print-agents", row);
    settle(detail);
    EXPECT_TRUE(detail->editButton()->isVisibleTo(detail));
    EXPECT_EQ(title(detail), QStringLiteral("Front desk agent"));
    EXPECT_EQ(texts(detail, true), (QStringList{"Name", "Branch", "Api Key", "Host", "Port", "Is Active", "Created At",
                                               "Note"}));
    // The mask is eight dots for a key of eleven characters, so it does not give away the length
    // either.
    EXPECT_EQ(texts(detail, false), (QStringList{"Front desk agent", "Downtown", "••••••••", "192.168.1.20", "9100",
                                                "Yes", "—", "<b>bold</b>"}));
    // Looks at every label of the page and at its tooltip, as a hidden value could also surface
    // outside the body.
    for (QLabel* label : detail->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QLatin1String("agent-key"))) << label->objectName().toStdString();
        EXPECT_FALSE(label->toolTip().contains(QLatin1String("agent-key")));
    }
    // Cloud text is never read as markup, in the body or in the title.
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("detail.note"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->textFormat(), Qt::PlainText);
    shoot(QStringLiteral("resource_detail_en"));
    setLanguage(QStringLiteral("ar"));
    // Switching the language on the open page changes the value but not the heading, which is
    // built from the key and stays "Is Active".
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("detail.is_active"))->text(), QStringLiteral("نعم"));
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("detail.is_active.label"))->text(), QStringLiteral("Is Active"));
    shoot(QStringLiteral("resource_detail_ar"));
}

TEST_F(ResourceDetailTest, AHiddenValueThatIsEmptyReadsAsNothingAndARowOfOnlyAnIdShowsNoEntry)
{
    // A hidden field with nothing in it shows the dash instead of the mask, for an empty string as
    // much as for null; an ordinary empty string would show as empty text.
    for (const char* secret : {R"("")", "null"}) {
        ResourceDetailScreen* detail = open("print-agents", Json::parse(std::string(R"({"id": 1, "api_key": )") + secret + "}"));
        EXPECT_EQ(texts(detail, false), QStringList{"—"}) << secret;
        close(detail);
    }
    ResourceDetailScreen* bare = open("menus", Json{{"id", 4}});
    EXPECT_TRUE(texts(bare, true).isEmpty());
    EXPECT_EQ(title(bare), QStringLiteral("#4"));
}

TEST_F(ResourceDetailTest, EditAndDeleteShowByTheDefinitionAndTheUsersKeys)
{
    // Both conditions have to hold. An owner still gets no buttons on stock-movements, and the
    // matching keys do not help there. The key is spelled with underscores though the path has a
    // hyphen: "admin.loyalty-tiers.edit" grants nothing, "admin.loyalty_tiers.destroy" shows the
    // delete button.
    struct Case {
        const char* path;
        std::optional<QStringList> keys;  // none: the owner, who holds every right
        bool edit;
        bool remove;
    } const cases[] = {
        {"menus", std::nullopt, true, true},
        {"stock-movements", std::nullopt, false, false},  // read-only, and never deleted
        {"gift-cards", std::nullopt, false, false},
        {"currency-rates", std::nullopt, false, false},
        {"menus", QStringList{"admin.menus.edit"}, true, false},
        {"menus", QStringList{"admin.menus.destroy"}, false, true},
        {"menus", QStringList{"admin.menus.index", "admin.menus.create"}, false, false},
        {"loyalty-tiers", QStringList{"admin.loyalty-tiers.edit", "admin.loyalty_tiers.destroy"}, false, true},
        {"stock-movements", QStringList{"admin.stock_movements.edit", "admin.stock_movements.destroy"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.keys ? " " + c.keys->join(u',').toStdString() : " owner"));
        signInWith(c.keys);
        ResourceDetailScreen* detail = open(c.path, Json{{"id", 1}, {"name", "One"}});
        settle(detail);
        // isVisibleTo() asks whether the button itself is hidden within the page, whatever the
        // state of the window around it.
        EXPECT_EQ(detail->editButton()->isVisibleTo(detail), c.edit);
        EXPECT_EQ(detail->deleteButton()->isVisibleTo(detail), c.remove);
        close(detail);
    }
}

TEST_F(ResourceDetailTest, NothingIsOfferedWhileTheRightsLoadAndTheBarFollowsThemWhenTheyArrive)
{
    signInOwner();
    // The scripted reply never arrives, and the invalidation makes the provider ask again and run
    // into it.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), cloud::CloudReply::stalled());
    container->invalidate(userPermissionsProvider);
    ResourceDetailScreen* detail = open("menus", Json{{"id", 1}, {"name", "One"}});
    // Waiting for the request to go out makes sure the buttons are checked during the load and not
    // before it.
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/me")).isEmpty(); }));
    QApplication::processEvents();
    EXPECT_FALSE(detail->editButton()->isVisibleTo(detail));
    EXPECT_FALSE(detail->deleteButton()->isVisibleTo(detail));
    // Asked again, and answered this time.
    container->invalidate(userPermissionsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return detail->editButton()->isVisibleTo(detail); }));
    EXPECT_TRUE(detail->deleteButton()->isVisibleTo(detail));
}

TEST_F(ResourceDetailTest, DeleteSendsNothingUnlessConfirmedAndThenClosesReloadsAndSaysSo)
{
    signInOwner();
    // A list showing the menus, as the one under the detail would.
    const auto menus = resourcePageProvider(ResourcePageKey(QStringLiteral("menus")));
    // The subscription lives to the end of the test and keeps the page watched, so that it loads
    // again after the delete.
    const state::Subscription listing = container->listen(menus, [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(menus).isData(); }));
    ASSERT_EQ(container->read(menus).valueOrNull()->items.size(), 2u);

    // Guarded pointer: the host deletes the page after it ends, and finished() must still be
    // callable then.
    QPointer<ResourceDetailScreen> detail = open("menus", listedRow(QStringLiteral("menus"), 2));
    settle(detail);
    ASSERT_TRUE(detail->deleteButton()->isVisibleTo(detail));
    cloud.clearRequests();

    // Cancel, Escape and a click beside the question all leave the record be.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        QTest::mouseClick(detail->deleteButton(), Qt::LeftButton);
        const QPointer<ConfirmDialog> dialog = question();
        ASSERT_TRUE(dialog);
        if (way == 0)
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm_no")), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(host->childAt(5, 5), Qt::LeftButton, {}, QPoint(2, 2));
        // The answer reaches the detail once the question has gone.
        ASSERT_TRUE(test::waitUntil([&] { return !dialog && host->topPanel() == detail; }));
        // Gives a delete or a close that should not happen the time to show itself before the
        // checks.
        QApplication::processEvents();
        EXPECT_TRUE(deletes().empty());
        EXPECT_FALSE(finished(detail));
    }

    QTest::mouseClick(detail->deleteButton(), Qt::LeftButton);
    ConfirmDialog* dialog = question();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("resource_delete_dialog"));
    QStringList shown;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        shown << label->text();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "the name is the cloud's text";
    }
    // The heading uses the lower-cased singular of "Menus", the body the name of record 2.
    EXPECT_EQ(shown, (QStringList{"Delete menu?", "“Harbour brunch” will be permanently removed."}));
    auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("confirm_yes"));
    EXPECT_EQ(yes->text(), QStringLiteral("Delete"));
    EXPECT_EQ(yes->property("variant").toString(), QStringLiteral("danger"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("confirm_no"))->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(yes, Qt::LeftButton);

    ASSERT_TRUE(test::waitUntil([&] { return finished(detail); }));
    ASSERT_EQ(deletes().size(), 1u);
    EXPECT_EQ(deletes()[0].path, QStringLiteral("/api/v1/menus/2"));
    ASSERT_TRUE(host->notices()->current());
    // "deleted" reads "Deleted" in the English table.
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Menu Deleted"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::success);
    // The list under it reloads without being asked.
    ASSERT_TRUE(test::waitUntil([&] {
        // Neither a page without data nor the old one with two records passes, so the wait ends on
        // the reloaded list.
        const Page<Json>* page = container->read(menus).dataOrNull();
        return page && page->items.size() == 1;
    }));
    EXPECT_EQ(container->read(menus).valueOrNull()->items[0]["id"], 1);
}

TEST_F(ResourceDetailTest, ARefusedOrLostDeleteSaysSoAndThePageAndTheListStay)
{
    signInOwner();
    struct Case {
        // A reply with a message is quoted after the prefix; one without a body falls back to its
        // status, as in "HTTP 500".
        cloud::CloudReply reply;
        const char* notice;
    } const cases[] = {
        {cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}),
         "Delete failed: This action is unauthorized."},
        {cloud::CloudReply::json(409, Json{{"message", "The menu still has products."}}),
         "Delete failed: The menu still has products."},
        {cloud::CloudReply::empty(500), "Delete failed: HTTP 500"},
    };
    const auto menus = resourcePageProvider(ResourcePageKey(QStringLiteral("menus")));
    const state::Subscription listing = container->listen(menus, [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(menus).isData(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("menus/{id}"), c.reply);
        QPointer<ResourceDetailScreen> detail = open("menus", listedRow(QStringLiteral("menus"), 1));
        settle(detail);
        // Has to follow listedRow(), which itself fetches the menus and would upset the check for
        // no GET below.
        cloud.clearRequests();
        QTest::mouseClick(detail->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return host->notices()->current().has_value(); }));
        EXPECT_EQ(host->notices()->current()->text, QString::fromUtf8(c.notice));
        EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
        QApplication::processEvents();
        EXPECT_FALSE(finished(detail));
        EXPECT_TRUE(container->read(menus).isData()) << "the list is not reloaded";
        EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/menus")).isEmpty());
        // The next pass waits for a notice to appear; one left over would end that wait too early.
        host->notices()->clearNotices();
        close(detail);
    }
    EXPECT_EQ(cloud::resource_state::records(cloud.state(), "menus").size(), 2u);

    // A link that drops mid-way is a failure of its own words.
    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("menus/{id}"), cloud::CloudReply::dropped());
    QPointer<ResourceDetailScreen> detail = open("menus", listedRow(QStringLiteral("menus"), 1));
    settle(detail);
    QTest::mouseClick(detail->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return host->notices()->current().has_value(); }));
    EXPECT_TRUE(host->notices()->current()->text.startsWith(QLatin1String("Delete failed: ")));
    // The wording after the prefix is left open; something has to follow it.
    EXPECT_GT(host->notices()->current()->text.size(), QStringLiteral("Delete failed: ").size());
    EXPECT_FALSE(finished(detail));
}

TEST_F(ResourceDetailTest, ASavedEditClosesTheDetailAndAFormLeftUnsavedLeavesItAsItWas)
{
    signInOwner();
    const Json row = listedRow(QStringLiteral("menus"), 1);
    QPointer<ResourceDetailScreen> detail = open("menus", row);
    settle(detail);
    const QStringList before = texts(detail, false);

    // Left without a change: the detail stays with the values it was opened with.
    QTest::mouseClick(detail->editButton(), Qt::LeftButton);
    QPointer<ResourceFormScreen> editing = form();
    ASSERT_TRUE(editing);
    EXPECT_TRUE(editing->isEdit());
    QTest::mouseClick(editing->backButton(), Qt::LeftButton);
    // Waits for the form to be deleted, not just ended, so that the detail is the top panel again.
    ASSERT_TRUE(test::waitUntil([&] { return !editing; }));
    QApplication::processEvents();
    EXPECT_FALSE(finished(detail));
    EXPECT_EQ(host->topPanel(), detail.data());
    EXPECT_EQ(texts(detail, false), before);

    // Saved: the detail closes over the reloaded list.
    QTest::mouseClick(detail->editButton(), Qt::LeftButton);
    editing = form();
    ASSERT_TRUE(editing);
    auto* english = editing->findChild<QLineEdit*>(QStringLiteral("i18n.name.en"));
    ASSERT_TRUE(english);
    english->selectAll();
    typeText(english, QStringLiteral("Evening menu"));
    QTest::mouseClick(editing->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return finished(detail); }));
    EXPECT_FALSE(editing && !editing->isFinished());
    // Read back from the cloud, which shows that the edit was stored and not just accepted by the
    // form.
    EXPECT_EQ(listedRow(QStringLiteral("menus"), 1)["name"], "Evening menu");
}

}  // namespace
}  // namespace tillora
