/*
 * Opens the supplier page from a list row and checks what it shows and what it loads again. The
 * page fills from two separate loads, the supplier's detail for the summary tiles and a paged,
 * filtered query for the transaction cards, and each has its own loading, failed and filled
 * states. Tests therefore call open() first and then wait for the load they look at. Where a test
 * opens several suppliers in turn, it goes back and waits until no panel is left before the next
 * open().
 */
#include "ui/admin/suppliers/supplier_detail_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "async/detached_task.h"
#include "cloud/cloud_reply.h"
#include "cloud/resource_endpoints.h"
#include "cloud/supplier_endpoints.h"
#include "data/admin/resource_page.h"
#include "ui/admin/pager.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/status_pill.h"
#include "ui/admin/suppliers/supplier_summary.h"
#include "ui/admin/suppliers/transaction_card.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/tilo_status_chip.h"

using namespace tillora;
using namespace tillora::suppliers;

namespace {

// Without the marks that keep amounts left to right.
QString bare(QString text)
{
    // U+202A and U+202C are the invisible marks that open and close a left-to-right run. Left in,
    // they would make a text that looks the same compare as different.
    return text.remove(QChar(0x202A)).remove(QChar(0x202C));
}

// Signing in is left to the tests, since one of them also needs a user with fewer permissions. The
// helpers below read `detail`, so open() must have run before them.
class SupplierDetailScreenTest : public test::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        cloud::supplier_state::seed(cloud.state());
    }
    // The listed row of supplier `id`, as the list hands it over.
    Json row(qint64 id)
    {
        // Only id, name and phone are handed over, so whatever else the page shows must come from
        // its own load. An unknown id gives a row with nothing but the id.
        for (const Json& record : cloud::resource_state::records(cloud.state(), "suppliers")) {
            if (record["id"] == id)
                return Json{{"id", id}, {"name", record["name"]}, {"phone", record["phone"]}};
        }
        return Json{{"id", id}};
    }
    // Returns as soon as the page is on top, which may be before its data is in. A page still open
    // from before would satisfy the wait at once and be taken for the new one, which is why tests
    // close it first.
    SupplierDetailScreen* open(qint64 id)
    {
        runDetached(openSupplierDetail(*container, host->page(), row(id)), QStringLiteral("test"));
        EXPECT_TRUE(test::waitUntil([&] { return qobject_cast<SupplierDetailScreen*>(host->topPanel()); }));
        detail = qobject_cast<SupplierDetailScreen*>(host->topPanel());
        return detail;
    }
    // Waits for both the query and the page, as the data can be in before the page has changed its
    // section. The query is read again at each try, so the wait follows a change of page or
    // filter. A failed load counts as settled too.
    void transactionsSettled()
    {
        ASSERT_TRUE(test::waitUntil([&] {
            return !container->read(supplierTransactionsProvider(detail->query())).isLoading()
                   && detail->sectionState() != SupplierDetailScreen::Section::loading;
        }));
        QApplication::processEvents();
    }
    // Ends on an error as well as on data, so a test that cares which of the two it got has to
    // check that itself.
    void detailSettled()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(supplierDetailProvider(detail->supplier()["id"].get<qint64>())).isLoading(); }));
        QApplication::processEvents();
    }
    QString text(QWidget* in, const QString& name) const
    {
        auto* label = in->findChild<QLabel*>(name);
        // A missing label gives a text of its own instead of a crash, and the card test uses it to
        // state that no converted amount is shown.
        return label ? bare(label->text()) : QStringLiteral("<none>");
    }
    // Null when the purchase has no card on the page in view.
    TransactionCard* card(int purchase) const
    {
        return detail->findChild<TransactionCard*>(QStringLiteral("transaction.%1").arg(purchase));
    }
    // Counts from the start of the test, so a reload is seen by taking the number first and
    // waiting for it to grow.
    qsizetype gets(const QString& path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + path).size();
    }

    QPointer<SupplierDetailScreen> detail;
};

TEST_F(SupplierDetailScreenTest, TheSummaryTilesTakeFiveThreeOrTwoARow)
{
    // The pairs sit on either side of the limits: 900 still takes five tiles and 899 three, 560
    // takes three and 559 two.
    struct Step {
        int width;
        int perRow;
    } const steps[] = {{1200, 5}, {900, 5}, {899, 3}, {560, 3}, {559, 2}, {300, 2}};
    for (const Step& s : steps) {
        EXPECT_EQ(summaryTilesPerRow(s.width), s.perRow) << s.width;
        // The gaps of 10 come off before the width is shared out: for 1200 and five tiles, (1200 -
        // 40) / 5 - 0.01 = 231.99. The 0.01 keeps five tiles and four gaps, 1199.95 together, just
        // under the full width.
        EXPECT_DOUBLE_EQ(summaryTileWidth(s.width, s.perRow), double(s.width - (s.perRow - 1) * 10) / s.perRow - 0.01);
    }

    signInOwner();
    open(1);
    detailSettled();
    ASSERT_EQ(detail->summaryState(), SupplierDetailScreen::Summary::tiles);
    struct Window {
        int width;
        int perRow;
        const char* shot;
    } const windows[] = {{1000, 5, "supplier_detail_en"}, {700, 3, nullptr}, {520, 2, nullptr}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.width);
        host->resize(w.width, 860);
        // The layout follows the resize through the event loop; without this the old geometry
        // would be measured.
        QApplication::processEvents();
        SummaryGrid* grid = detail->summaryGrid();
        EXPECT_EQ(grid->perRow(), w.perRow);
        const auto& tiles = grid->tiles();
        ASSERT_EQ(tiles.size(), 5u);
        // Side by side, 10 apart, then the next row below.
        EXPECT_EQ(tiles[0]->y(), tiles[size_t(w.perRow) - 1]->y());
        // QRect::right() is the last pixel inside the tile, one less than x plus width, hence the
        // extra 1. A tile from 0 to 99 and a neighbour at 110 are 110 - 99 - 1 = 10 apart.
        EXPECT_NEAR(tiles[1]->x() - tiles[0]->geometry().right() - 1, 10, 1);
        // With five in a row there is no second row, and the index would run past the last tile.
        if (w.perRow < 5)
            EXPECT_GT(tiles[size_t(w.perRow)]->y(), tiles[0]->geometry().bottom());
        // Widgets have whole pixel widths, so the computed fraction can be off by up to one.
        EXPECT_NEAR(tiles[0]->width(), summaryTileWidth(grid->width(), w.perRow), 1.0);
        if (w.shot)
            EXPECT_FALSE(shoot(QString::fromLatin1(w.shot)).isEmpty());
    }
}

// Walks one page after another through the states of the summary: money owed, nothing owed, no
// summary in the reply, a failed first load and a failed reload.
TEST_F(SupplierDetailScreenTest, TheOutstandingTileAboveAndAtZeroAndADetailWithoutASummary)
{
    signInOwner();
    // Fresh Farms owes: red, highlighted, the alert; four purchases not fully paid.
    open(1);
    detailSettled();
    EXPECT_EQ(text(detail, QStringLiteral("supplier_name")), QStringLiteral("Fresh Farms"));
    EXPECT_EQ(text(detail, QStringLiteral("supplier_identity.branch")), QStringLiteral("Downtown"));
    EXPECT_EQ(text(detail, QStringLiteral("supplier_identity.address")), QStringLiteral("Airport Road, Amman"));
    const auto& tiles = detail->summaryGrid()->tiles();
    ASSERT_EQ(tiles.size(), 5u);
    // The tiles agree with the cards: 289.500 is the sum of purchases 103 to 107, and 175.250 is
    // what is still due on them, 120.5 + 30 + 0 + 15 + 9.75. The draft and cancelled purchases 101
    // and 102 count in neither, so the fourth tile says 5 and not 7.
    EXPECT_EQ(bare(tiles[0]->content().value), QStringLiteral("289.500 JOD"));
    EXPECT_EQ(tiles[1]->content().value, QStringLiteral("114.250 JOD"));
    EXPECT_EQ(tiles[1]->color(), QColor::fromRgba(kStatusGreen));
    const SummaryTile::Content& outstanding = tiles[2]->content();
    EXPECT_EQ(outstanding.value, QStringLiteral("175.250 JOD"));
    EXPECT_EQ(tiles[2]->color(), QColor::fromRgba(kStatusRed));
    EXPECT_TRUE(outstanding.highlighted);
    EXPECT_EQ(outstanding.icon, glyphs::errorOutline);
    EXPECT_EQ(tiles[3]->content().value, QStringLiteral("5"));
    EXPECT_EQ(tiles[3]->content().note, QStringLiteral("Unpaid purchases: 4"));
    EXPECT_EQ(tiles[4]->content().value, QStringLiteral("2026-12-15"));
    // The date is shown in the natural text direction, unlike the amounts, which are kept left to
    // right.
    EXPECT_TRUE(tiles[4]->content().naturalDirection);
    detail->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));

    // Grain House owes nothing: green, the verified badge, no highlight, no note.
    open(3);
    detailSettled();
    const auto& paid = detail->summaryGrid()->tiles();
    ASSERT_EQ(paid.size(), 5u);
    EXPECT_EQ(paid[2]->content().value, QStringLiteral("0.000 JOD"));
    EXPECT_EQ(paid[2]->color(), QColor::fromRgba(kStatusGreen));
    EXPECT_FALSE(paid[2]->content().highlighted);
    EXPECT_EQ(paid[2]->content().icon, glyphs::verified);
    // The note is absent, not a text with a zero in it.
    EXPECT_FALSE(paid[3]->content().note);
    detail->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));

    // A detail without a summary keeps the indicator in its place.
    open(2);
    detailSettled();
    EXPECT_EQ(text(detail, QStringLiteral("supplier_identity.phone")), QStringLiteral("+962 3 201 7788"));
    // The load has already ended here, so the indicator comes from the missing summary and not
    // from a request still under way.
    EXPECT_EQ(detail->summaryState(), SupplierDetailScreen::Summary::loading);
    detail->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));

    // A failed first load: the row stays in view, the summary place offers Retry.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("suppliers/{id}"),
                    cloud::CloudReply::json(500, Json{{"message", "Server Error"}}));
    open(1);
    ASSERT_TRUE(test::waitUntil([&] { return detail->summaryState() == SupplierDetailScreen::Summary::failed; }));
    EXPECT_EQ(text(detail, QStringLiteral("supplier_summary_error")), QStringLiteral("Could not load the summary"));
    EXPECT_EQ(text(detail, QStringLiteral("supplier_name")), QStringLiteral("Fresh Farms"));
    EXPECT_EQ(text(detail, QStringLiteral("page_overlay_title")), QStringLiteral("Fresh Farms"));
    QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("supplier_summary_retry")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return detail->summaryState() == SupplierDetailScreen::Summary::tiles; }));

    // A failed reload after that changes nothing in view.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("suppliers/{id}"),
                    cloud::CloudReply::json(500, Json{{"message", "Server Error"}}));
    QTest::mouseClick(detail->refreshButton(), Qt::LeftButton);
    // The page shows the tiles the whole time, so only the provider tells when the reload has
    // ended.
    detailSettled();
    // Shows that the reload did fail; without this, unchanged tiles would prove nothing.
    EXPECT_TRUE(container->read(supplierDetailProvider(1)).hasError());
    EXPECT_EQ(detail->summaryState(), SupplierDetailScreen::Summary::tiles);
    EXPECT_EQ(detail->summaryGrid()->tiles().size(), 5u);
}

// Seven purchases cover the kinds of card, first for the owner and then for a user who may only
// view suppliers.
TEST_F(SupplierDetailScreenTest, TransactionCardsOfEveryKindWithAndWithoutThePaymentKey)
{
    signInOwner();
    open(1);
    transactionsSettled();
    ASSERT_EQ(detail->cards().size(), 7u);
    // A payment can be recorded when something is due and the purchase is neither a draft nor
    // cancelled. Otherwise the owner still sees the button, disabled, with the reason as its
    // tooltip. Purchase 106 has no reference number and shows its id as the title.
    struct Case {
        int purchase;
        const char* title;
        const char* total;
        const char* converted;  // nullptr: none shown
        const char* due;        // nullptr: no due line
        bool enabled;
        const char* tooltip;
        QRgb receiving;
    } const cases[] = {
        {101, "PO-0101", "40.000 JOD", "$56.40", "Due: 40.000 JOD", false, "Draft and cancelled purchases take no payments",
         0xFF5B5D75},
        {102, "PO-0102", "25.000 JOD", "$35.25", "Due: 25.000 JOD", false, "Draft and cancelled purchases take no payments",
         kStatusRed},
        {103, "PO-0103", "120.500 JOD", "$169.91", "Due: 120.500 JOD", true, "Record payment", kStatusGreen},
        {104, "PO-0104", "80.000 JOD", nullptr, "Due: 30.000 JOD", true, "Record payment", kStatusSlate},
        {105, "PO-0105", "64.250 JOD", nullptr, nullptr, false, "Nothing due", kStatusGreen},
        {106, "#106", "15.000 JOD", "$21.15", "Due: 15.000 JOD", true, "Record payment", kStatusGreen},
        {107, "PO-0107", "9.750 JOD", "$13.75", "Due: 9.750 JOD", true, "Record payment", kStatusSlate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purchase);
        TransactionCard* shown = card(c.purchase);
        ASSERT_TRUE(shown);
        // The parts of a card are named after the card itself, such as transaction.103.title, so
        // they are looked up by that prefix.
        const QString name = shown->objectName();
        EXPECT_EQ(text(shown, name + QStringLiteral(".title")), QString::fromLatin1(c.title));
        EXPECT_EQ(text(shown, name + QStringLiteral(".total")), QString::fromLatin1(c.total));
        EXPECT_EQ(text(shown, name + QStringLiteral(".converted")),
                  c.converted ? QString::fromLatin1(c.converted) : QStringLiteral("<none>"));
        auto* dueLine = shown->findChild<QLabel*>(name + QStringLiteral(".due"));
        // Checks both ways: a due line that is expected must be there, and none may appear for a
        // purchase that is paid in full.
        EXPECT_EQ(dueLine != nullptr, c.due != nullptr);
        if (dueLine && c.due) {
            // The due line is rich text; the document takes the markup off and bare() the
            // direction marks.
            QTextDocument document;
            document.setHtml(dueLine->text());
            EXPECT_EQ(bare(document.toPlainText()), QString::fromLatin1(c.due));
        }
        ASSERT_TRUE(shown->payButton());
        EXPECT_EQ(shown->payButton()->isEnabled(), c.enabled);
        EXPECT_EQ(shown->payButton()->toolTip(), QString::fromLatin1(c.tooltip));
        // A card has two chips. This one is for the receiving status; the payment status has its
        // own name and is checked on purchase 104 below.
        auto* receiving = shown->findChild<TiloStatusChip*>(name + QStringLiteral(".status"));
        ASSERT_TRUE(receiving);
        EXPECT_EQ(receiving->colors().foreground, QColor::fromRgba(c.receiving));
    }
    // The facts are joined with a dot and the ones a purchase lacks are skipped, so 105 shows a
    // single date.
    EXPECT_EQ(text(card(101), QStringLiteral("transaction.101.facts")), QStringLiteral("Expected: 2026-12-30 · 2026-12-20 · Downtown"));
    EXPECT_EQ(text(card(105), QStringLiteral("transaction.105.facts")), QStringLiteral("2026-12-10"));
    auto* partly = card(104)->findChild<TiloStatusChip*>(QStringLiteral("transaction.104.payment_status"));
    EXPECT_EQ(partly->label(), QStringLiteral("Partially paid"));
    EXPECT_EQ(partly->colors().foreground, QColor::fromRgba(kStatusAmber));
    detail->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));

    // Without the payment key: the due shows, no button; nothing due, no line at all.
    signInWith(QStringList{QStringLiteral("admin.suppliers.show")});
    loadedPermissions();
    open(1);
    transactionsSettled();
    EXPECT_FALSE(card(103)->payButton());
    EXPECT_TRUE(card(103)->findChild<QLabel*>(QStringLiteral("transaction.103.due")));
    EXPECT_FALSE(card(105)->findChild<QLabel*>(QStringLiteral("transaction.105.due")));
    EXPECT_FALSE(card(105)->payButton());
    EXPECT_FALSE(detail->editButton()->isVisible());
    EXPECT_FALSE(detail->deleteButton()->isVisible());
}

// Supplier 3 has 32 purchases, which makes a full page of 30 and a second one of 2.
TEST_F(SupplierDetailScreenTest, FilterChipsAndPagesSelectTheirQueryAndTheEmptyTexts)
{
    signInOwner();
    open(3);
    transactionsSettled();
    EXPECT_EQ(detail->cards().size(), 30u);
    EXPECT_TRUE(detail->filterChip(0)->isSelected());
    EXPECT_EQ(detail->pager()->pageText(), QStringLiteral("Page 1 of 2"));
    QTest::mouseClick(detail->pager()->nextButton(), Qt::LeftButton);
    transactionsSettled();
    EXPECT_EQ(detail->query().page, 2);
    EXPECT_EQ(detail->cards().size(), 2u);
    // The chosen chip again: back to page 1.
    QTest::mouseClick(detail->filterChip(0), Qt::LeftButton);
    transactionsSettled();
    EXPECT_EQ(detail->query().page, 1);
    EXPECT_EQ(detail->cards().size(), 30u);

    QTest::mouseClick(detail->filterChip(1), Qt::LeftButton);
    transactionsSettled();
    EXPECT_EQ(detail->query().paymentStatus, QStringLiteral("unpaid"));
    EXPECT_TRUE(detail->filterChip(1)->isSelected());
    EXPECT_FALSE(detail->filterChip(0)->isSelected());
    // The last request is checked too, so that the filter is known to reach the cloud and not just
    // the page's own query.
    const auto sent = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/suppliers/3/transactions"));
    EXPECT_EQ(sent.last().queryValue(QStringLiteral("filters[payment_status]")), QStringLiteral("unpaid"));
    EXPECT_EQ(detail->sectionState(), SupplierDetailScreen::Section::empty);
    // An empty result under a filter reads differently from a supplier without any purchases,
    // which is checked on supplier 4 below.
    EXPECT_EQ(text(detail, QStringLiteral("supplier_transactions_empty")), QStringLiteral("No transactions found"));
    EXPECT_FALSE(detail->pager()->isVisible());
    detail->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == nullptr; }));

    open(4);
    transactionsSettled();
    EXPECT_EQ(text(detail, QStringLiteral("supplier_transactions_empty")), QStringLiteral("No transactions yet"));

    // A failure: the error view, whose Retry loads the same query again; the chips stay usable.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("suppliers/{id}/transactions"),
                    cloud::CloudReply::json(403, Json{{"message", "This action is unauthorized."}}));
    QTest::mouseClick(detail->refreshButton(), Qt::LeftButton);
    // Waits for the failed state itself. The section is still empty from before the click, and
    // that alone would already pass as not loading in transactionsSettled().
    ASSERT_TRUE(test::waitUntil([&] { return detail->sectionState() == SupplierDetailScreen::Section::failed; }));
    auto* error = detail->findChild<QLabel*>(QStringLiteral("supplier_transactions_error"));
    EXPECT_TRUE(error->text().contains(QStringLiteral("This action is unauthorized."))) << error->text().toStdString();
    EXPECT_TRUE(detail->filterChip(2)->isEnabled());
    QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("supplier_transactions_retry")), Qt::LeftButton);
    transactionsSettled();
    EXPECT_EQ(detail->sectionState(), SupplierDetailScreen::Section::empty);
}

// Follows one supplier through an edit that is left, a delete the cloud refuses and a delete that
// succeeds, and counts the requests after each to see which data was loaded again.
TEST_F(SupplierDetailScreenTest, EditAndDeleteReloadTheSupplierAndTheLists)
{
    signInOwner();
    // These two listeners stand in for lists open elsewhere in the app: the supplier list, and the
    // page of an unrelated resource, floors. Without a listener there would be nothing in use to
    // load again.
    const state::Subscription list = container->listen(suppliersPageProvider({}), [](const auto*, const auto&) {});
    const auto floors = resourcePageProvider(ResourcePageKey(QStringLiteral("floors")));
    const state::Subscription generic = container->listen(floors, [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(suppliersPageProvider({})).isData(); }));
    open(1);
    detailSettled();

    // Edit, left unsaved: this supplier and the list load again all the same.
    qsizetype lists = gets(QStringLiteral("suppliers"));
    qsizetype details = gets(QStringLiteral("suppliers/1"));
    QTest::mouseClick(detail->editButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ResourceFormScreen*>(host->topPanel()); }));
    auto* form = qobject_cast<ResourceFormScreen*>(host->topPanel());
    EXPECT_EQ(form->payload()["name"], "Fresh Farms");
    // Leaves the form without saving; the reload must not depend on a save.
    form->requestBack();
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("suppliers")) > lists; }));
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("suppliers/1")) > details; }));
    EXPECT_EQ(host->topPanel(), detail.data());

    // A refused delete: the notice, and the page stays.
    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("suppliers/{id}"),
                    cloud::CloudReply::json(409, Json{{"message", "The supplier has purchases."}}));
    QTest::mouseClick(detail->deleteButton(), Qt::LeftButton);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = host->findChild<QWidget*>(QStringLiteral("supplier_delete_dialog"))); }));
    // Gathers the texts of all labels in the dialog, so the check does not depend on which label
    // holds which sentence.
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete supplier?")));
    EXPECT_TRUE(texts.contains(QStringLiteral("“Fresh Farms” will be permanently removed.")));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return host->notices()->current().has_value(); }));
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Delete failed: The supplier has purchases."));
    EXPECT_EQ(host->topPanel(), detail.data());

    // Deleted: the page closes, and the suppliers and every generic page load again.
    host->notices()->clearNotices();
    // Counted again, because the edit above has already loaded the list once more.
    lists = gets(QStringLiteral("suppliers"));
    const qsizetype floorLoads = gets(QStringLiteral("floors"));
    QTest::mouseClick(detail->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = host->findChild<QWidget*>(QStringLiteral("supplier_delete_dialog"))); }));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirm_yes")), Qt::LeftButton);
    // The notice is optional, so its presence is tested before its text is read.
    ASSERT_TRUE(test::waitUntil([&] { return host->notices()->current() && host->notices()->current()->text == u"Supplier deleted"; }));
    EXPECT_TRUE(test::waitUntil([&] { return detail.isNull(); }));
    // Two in all: the refused request and the accepted one.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/suppliers/1")).size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("suppliers")) > lists; }));
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("floors")) > floorLoads; }));
}

TEST_F(SupplierDetailScreenTest, ScreenshotInArabic)
{
    signInOwner();
    setLanguage(QStringLiteral("ar"));
    open(1);
    detailSettled();
    // Both loads are awaited, so the screenshot shows the tiles and the cards together.
    transactionsSettled();
    const auto& tiles = detail->summaryGrid()->tiles();
    ASSERT_EQ(tiles.size(), 5u);
    // The first tile at the right, the amounts still left to right.
    EXPECT_GT(tiles[0]->x(), tiles[1]->x());
    EXPECT_EQ(tiles[0]->content().label, QStringLiteral("إجمالي المشتريات"));
    EXPECT_FALSE(shoot(QStringLiteral("supplier_detail_ar")).isEmpty());
}

}  // namespace
