// The table plan: floors and their chips, the legend, the cards, the
// loading, failed and empty states, the grid rule, and what a tap does in
// the "Table Viewer".
#include "ui/screens/pos_tables_screen/tables_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/screens/pos_tables_screen/tables_fixture.h"
#include "data/pos/pos_cache_store.h"
#include "data/support_folder.h"
#include "ui/widgets/material_icon.h"
#include "ui/screens/pos_orders_screen/pull_scroll.h"
#include "ui/screens/pos_tables_screen/table_detail_dialog.h"
#include "ui/screens/pos_tables_screen/table_grid.h"

using namespace tillora;

namespace {

class TablesViewTest : public test::TablesTest {};

TEST(TableGridTest, CellsAtMost260WideAndTallerWithLargerText)
{
    // The counts follow width / 270 rounded up, with at least one column: 270 gives 1, 271 gives
    // 2, and 1240 / 270 = 4.6 gives 5. Zero is the width of a view not laid out yet and must not
    // give zero columns.
    const std::pair<int, int> columns[] = {{0, 1}, {260, 1}, {270, 1}, {271, 2}, {540, 2}, {541, 3}, {1240, 5}};
    for (const auto& [width, count] : columns)
        EXPECT_EQ(tables::gridColumns(width), count) << width;
    // The height is 112 times the text scale, held between 112 and 176: 1.2 gives 134.4, cut to
    // 134, and 1.5 gives 168. At 0.8 the product 89.6 is raised to 112, and at 2.0 the product 224
    // is lowered to 176.
    const std::pair<double, int> heights[] = {{0.8, 112}, {1.0, 112}, {1.2, 134}, {1.5, 168}, {2.0, 176}};
    for (const auto& [scale, height] : heights)
        EXPECT_EQ(tables::cellHeight(scale), height) << scale;
}

// Floors come in the order of their first table, tables in reply order;
// tables without a floor make the group "Floor", in Arabic too.
TEST_F(TablesViewTest, FloorsInReplyOrderWithChipsFromTwoFloors)
{
    seedTables(Json::array({row(1, {{"floor", floor(1, "Ground")}})}));
    openPlan();
    EXPECT_EQ(view()->floorHeaders(), QStringList{QStringLiteral("Ground 1")});
    EXPECT_EQ(view()->floorChips(), nullptr) << "one floor has no filter";

    // Terrace leads because T3 is the first row, although its floor id is the higher one. T5 has
    // no floor and T4 a floor without a name; both must land in the one group "Floor".
    seedTables(Json::array({row(3, {{"floor", floor(2, "Terrace")}}), row(1, {{"floor", floor(1, "Ground")}}),
                            row(5), row(2, {{"floor", floor(2, "Terrace")}}), row(4, {{"floor", {{"id", 9}}}})}));
    reloadPlan();
    EXPECT_EQ(view()->floorHeaders(),
              (QStringList{QStringLiteral("Terrace 2"), QStringLiteral("Ground 1"), QStringLiteral("Floor 2")}));
    // The cards follow the groups, so T2 moves up beside T3 although it is the fourth row of the
    // reply.
    EXPECT_EQ(cardNames(), (QStringList{"T3", "T2", "T1", "T5", "T4"}));
    // Stops the test here if the chips are missing, since the next lines go through the pointer.
    ASSERT_TRUE(view()->floorChips());
    EXPECT_EQ(view()->floorChips()->labels(),
              (QStringList{QStringLiteral("All floors"), "Terrace", "Ground", "Floor"}));
    EXPECT_EQ(view()->floorChips()->selectedLabel(), QStringLiteral("All floors"));

    // No reload follows: the chips already on show must take the new language by themselves.
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(view()->floorChips()->labels().last(), QStringLiteral("Floor")) << "the group's name is not translated";
    EXPECT_NE(view()->floorChips()->labels().first(), QStringLiteral("All floors"));
}

// A chip shows its floor alone and stays selected when tapped again; a floor
// that is gone after a reload gives all floors back.
TEST_F(TablesViewTest, FloorChipSelectsAndAVanishedFloorFallsBackToAll)
{
    seedTables(Json::array({row(1, {{"floor", floor(1, "Ground")}}), row(2, {{"floor", floor(2, "Terrace")}}),
                            row(3, {{"floor", floor(2, "Terrace")}})}));
    openPlan();
    // Index 0 is "All floors", 1 is Ground and 2 is Terrace, so this picks Terrace.
    tap(view()->floorChips()->chips()[2]);
    EXPECT_EQ(view()->floorHeaders(), QStringList{QStringLiteral("Terrace 2")});
    EXPECT_EQ(cardNames(), (QStringList{"T2", "T3"}));
    tap(view()->floorChips()->chips()[2]);
    EXPECT_EQ(view()->floorChips()->selectedLabel(), QStringLiteral("Terrace")) << "no toggle-off";

    reloadPlan();
    EXPECT_EQ(view()->floorChips()->selectedLabel(), QStringLiteral("Terrace")) << "kept while it has tables";

    // Two floors remain after the change, so the chip row itself stays and its selection can be
    // read.
    seedTables(Json::array({row(1, {{"floor", floor(1, "Ground")}}), row(4, {{"floor", floor(3, "Roof")}})}));
    reloadPlan();
    EXPECT_EQ(view()->floorChips()->selectedLabel(), QStringLiteral("All floors"));
    EXPECT_EQ(view()->floorHeaders(), (QStringList{QStringLiteral("Ground 1"), QStringLiteral("Roof 1")}));

    // "All floors" is selected already; tapping it must leave both floors on show.
    tap(view()->floorChips()->chips()[0]);
    EXPECT_EQ(cardNames(), (QStringList{"T1", "T4"}));
}

// The legend lists the reply's statuses in their colours; a reply without
// tables shows the empty plan under it, one without filters no legend.
TEST_F(TablesViewTest, LegendAndTheEmptyPlan)
{
    // openPlan opens the register when there is none yet. Opening it here puts it in place before
    // the reply is scripted.
    openScreen();
    // The reply has no "tables" key at all, which must count as an empty plan and not as a
    // failure.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer"),
                    cloud::CloudReply::json(200, Json{{"filters", {{"statuses", Json::array({
                        {{"id", "available"}, {"name", "Free"}, {"color", "#80112233"}},
                        {{"id", "occupied"}, {"name", "Taken"}, {"color", ""}},
                    })}}}}));
    openPlan();
    EXPECT_EQ(view()->shows(), TablesView::Shows::empty);
    ASSERT_TRUE(view()->legend());
    EXPECT_EQ(view()->legend()->names(), (QStringList{"Free", "Taken"}));
    // The alpha of 0x80 survives into the legend, while the empty colour of the second status
    // gives way to the default of its id.
    EXPECT_EQ(view()->legend()->colors()[0].rgba(), 0x80112233u);
    EXPECT_EQ(view()->legend()->colors()[1].rgba(), 0xFFD03B3Bu);
    EXPECT_EQ(view()->message()->text(), QStringLiteral("No tables configured for this branch"));
    shoot(QStringLiteral("tables_plan_empty_en"));

    // The opposite reply: a table but no filters. The legend widget still exists then and is
    // merely hidden, hence the check on isHidden.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer"),
                    cloud::CloudReply::json(200, Json{{"tables", Json::array({row(1)})}}));
    reloadPlan();
    EXPECT_EQ(view()->shows(), TablesView::Shows::plan);
    EXPECT_TRUE(view()->legend()->isHidden()) << "no filters, no legend";
}

// A card shows the status in its colour, the seats only above 0, the zone
// only with a name, the open order's total and the merge mark.
TEST_F(TablesViewTest, CardsShowWhatTheTableHas)
{
    // The order is put on table 2, whose own row still says available. The returned order is kept
    // so that its formatted total can be compared without writing out an amount.
    const Json order = cloud::order_state::addOrder(
        cloud.state(), {{"type", "dine_in"}, {"table", {{"id", 2}, {"name", "T2"}}},
                        {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}}})}});
    // Each row lacks or spoils something else: T2 has no seats and a nameless zone, T4 an
    // unreadable colour, and T5 an unknown status without a colour. The helper floor() serves for
    // the zone of T1 too, as both are an id with a name.
    seedTables(Json::array({row(1, {{"capacity", 4}, {"zone", floor(1, "Window")}, {"shape", "circle"}}),
                            row(2, {{"capacity", 0}, {"zone", {{"id", 2}, {"name", ""}}}}),
                            row(3, {{"status", status("reserved")}, {"has_merged", true}}),
                            row(4, {{"status", {{"id", "cleaning"}, {"name", "Cleaning"}, {"color", "not hex"}}}}),
                            row(5, {{"status", {{"id", "blocked"}, {"name", "Blocked"}}}})}));
    openPlan();
    TableCard* free = card("T1");
    ASSERT_TRUE(free);
    EXPECT_EQ(free->statusText(), QStringLiteral("Available"));
    EXPECT_EQ(free->seatsText(), QStringLiteral("4"));
    EXPECT_EQ(free->zoneText(), QStringLiteral("Window"));
    EXPECT_EQ(free->totalText(), QString());
    EXPECT_EQ(free->shapeGlyph(), glyphs::tableBar);
    EXPECT_EQ(free->color().rgba(), 0xFF178252u);

    TableCard* taken = card("T2");
    EXPECT_EQ(taken->seatsText(), QString());
    EXPECT_EQ(taken->zoneText(), QString());
    EXPECT_EQ(taken->statusText(), QStringLiteral("Occupied")) << "its open order seats someone";
    EXPECT_EQ(taken->totalText(), jsonText(order["total"]["formatted"]));
    // Guards the comparison above, which would also pass if both texts were empty.
    EXPECT_FALSE(taken->totalText().isEmpty());
    EXPECT_EQ(taken->shapeGlyph(), glyphs::tableRestaurant);

    EXPECT_TRUE(card("T3")->showsMerge());
    EXPECT_FALSE(free->showsMerge());
    EXPECT_EQ(card("T3")->color().rgba(), 0xFFF5A800u);
    EXPECT_EQ(card("T4")->color().rgba(), 0xFF3E4766u) << "a colour that is not hex falls back to the id's";
    EXPECT_EQ(card("T5")->color().rgba(), 0xFF6B6C82u);
}

// Loading shows four placeholders that take no tap; a failure shows the
// error's text until a refresh loads the plan.
TEST_F(TablesViewTest, LoadingThenFailedThenRefreshed)
{
    // The register is opened first so that requests made while it opens are already in the count
    // taken next.
    openScreen();
    const qsizetype first = gets(QStringLiteral("tables/viewer"));
    // The answer is held back for five seconds of the test's clock, which moves only when told to.
    // That keeps the plan loading for as long as the checks need.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer"),
                    cloud::CloudReply::json(404, Json{{"message", "Branch not found."}}).after(std::chrono::seconds(5)));
    // openPlan cannot be used here: it waits for the loading to end, and the held reply prevents
    // that until the clock is moved.
    runDetached(PosActions(*container, screen).openTables(), QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<PosTablesScreen*>(host->topPanel()) != nullptr; }));
    plan = qobject_cast<PosTablesScreen*>(host->topPanel());
    QApplication::processEvents();
    EXPECT_EQ(view()->shows(), TablesView::Shows::loading);
    EXPECT_EQ(view()->placeholderCount(), 4);
    EXPECT_TRUE(view()->cards().empty());

    // The clock is moved once the request has arrived, so that the five seconds run for a request
    // already made.
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("tables/viewer")) == first + 1; }));
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(test::waitUntil([&] { return view()->shows() == TablesView::Shows::failed; }));
    EXPECT_EQ(view()->message()->text(), QStringLiteral("ApiException(http, 404): Branch not found."));

    const qsizetype before = gets(QStringLiteral("tables/viewer"));
    tap(plan->refreshButton());
    ASSERT_TRUE(test::waitUntil([&] { return view()->shows() == TablesView::Shows::plan; }));
    EXPECT_EQ(gets(QStringLiteral("tables/viewer")), before + 1);
    EXPECT_EQ(cardNames(), QStringList{"T1"});
}

// In the "Table Viewer" a tap does nothing offline; the plan then is the one
// kept on disk, without a request.
TEST_F(TablesViewTest, OfflineThePlanIsTheKeptOneAndATapDoesNothing)
{
    seedTables(Json::array({row(1), row(2, {{"status", status("occupied")}})}));
    openPlan();
    // The plan may reach the disk after it is shown. Going offline before the file exists would
    // leave nothing to read back.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(supportFilePath(QString::fromLatin1(PosCacheStore::tablesFile))); }));
    // The cloud now holds T7 alone, so seeing T1 and T2 afterwards proves that the plan came from
    // the file.
    seedTables(Json::array({row(7)}));
    const qsizetype before = gets(QStringLiteral("tables/viewer"));
    markOffline(true);
    EXPECT_EQ(cardNames(), (QStringList{"T1", "T2"}));
    EXPECT_EQ(gets(QStringLiteral("tables/viewer")), before);
    tap(card("T2"));
    EXPECT_EQ(host->topPanel(), plan) << "nothing opens";
    // The top panel alone would not reveal a detail request sent in the background, so the
    // requests are counted as well.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/tables/viewer/2")).size(), 0);
}

// Online a tap opens the table's detail over the plan, whatever its status.
TEST_F(TablesViewTest, OnlineATapOpensTheTablesDetail)
{
    seedTables(Json::array({row(1), row(2, {{"status", status("cleaning")}})}));
    openPlan();
    tap(card("T2"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<TableDetailDialog*>(host->topPanel()) != nullptr; }));
    EXPECT_EQ(qobject_cast<TableDetailDialog*>(host->topPanel())->tableId(), 2);
    host->topPanel()->dismiss();
    // The second tap has to wait until the dialog is gone and the plan is the top panel again.
    ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == plan; }));
    tap(card("T1"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<TableDetailDialog*>(host->topPanel()) != nullptr; }));
    EXPECT_EQ(qobject_cast<TableDetailDialog*>(host->topPanel())->tableId(), 1);
}

// Pulling the plan down loads it again, as the refresh button does.
TEST_F(TablesViewTest, PullingDownLoadsThePlanAgain)
{
    openPlan();
    const qsizetype before = gets(QStringLiteral("tables/viewer"));
    // The signal is emitted directly, which tests what the view does with a pull and not the
    // gesture that leads to it.
    emit view()->scroll()->pulled();
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("tables/viewer")) == before + 1; }));
}

// What the plan looks like: wide, narrow and with large text, in English and Arabic.
TEST_F(TablesViewTest, ScreenshotsOfThePlan)
{
    seedRichPlan();
    openPlan();
    ASSERT_EQ(view()->cards().size(), 7u);
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        // Lets the plan settle in the new language before it is measured and drawn.
        settlePlan();
        const QString suffix = QLatin1Char('_') + QLatin1String(language);
        resizeWindow(1280, 800);
        EXPECT_EQ(view()->cards()[0]->height(), 112);
        shoot(QStringLiteral("tables_plan_wide") + suffix);
        resizeWindow(560, 900);
        shoot(QStringLiteral("tables_plan_narrow") + suffix);
        // At the narrow size the plan must still keep its cards within the widest cell allowed.
        EXPECT_LE(view()->cards()[0]->width(), 260);
        // Back to the wide window, so that the large text is the one thing that differs from the
        // first picture.
        resizeWindow(1280, 800);
        const QFont normal = view()->font();
        QFont large = normal;
        // 21 pixels are 1.5 times a base size of 14, and 112 * 1.5 gives the 168 expected below.
        large.setPixelSize(21);
        view()->setFont(large);
        QApplication::processEvents();
        EXPECT_EQ(view()->cards()[0]->height(), 168) << "a text scale of 1.5";
        shoot(QStringLiteral("tables_plan_large_text") + suffix);
        // Without the normal font back, the check for a height of 112 would fail in the next
        // language.
        view()->setFont(normal);
        QApplication::processEvents();
    }
}

}  // namespace
