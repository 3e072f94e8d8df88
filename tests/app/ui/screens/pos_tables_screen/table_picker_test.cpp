// The table picker: a free table is returned; a taken table's editable
// order is loaded into the register; offline any table is returned without
// a request; a failed load keeps the register's cart.
#include "ui/screens/pos_tables_screen/table_picker_dialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QToolButton>

#include "app/ui/screens/pos_tables_screen/tables_fixture.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_selected_table.h"
#include "data/support_folder.h"
#include "ui/screens/pos_tables_screen/table_detail_dialog.h"

using namespace tillora;

namespace {

class TablePickerTest : public test::TablesTest {
protected:
    // An order of branch 1 seated at table `tableId`.
    Json seatOrder(qint64 tableId)
    {
        return cloud::order_state::addOrder(
            cloud.state(),
            {{"type", "dine_in"},
             {"table", {{"id", tableId}, {"name", "T" + std::to_string(tableId)}}},
             {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 1}, {"unit_price", 9.5}}})}});
    }
    qsizetype detailReads(qint64 tableId) const
    {
        return gets(QStringLiteral("tables/viewer/%1").arg(tableId));
    }
    bool pickerClosed() const { return picked.has_value(); }
};

TEST_F(TablePickerTest, AFreeTableIsReturned)
{
    seedTables(Json::array({test::TablesTest::row(1, {{"floor", floor(1, "Ground")}, {"zone", floor(4, "Window")}}),
                            test::TablesTest::row(2)}));
    openPicker();
    EXPECT_EQ(picker->sizeHint(), QSize(760, 600));
    EXPECT_EQ(cardNames(), (QStringList{"T1", "T2"}));
    tap(card("T1"));
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    ASSERT_TRUE(*picked);
    EXPECT_EQ(**picked, Json::parse(R"({"id": 1, "name": "T1", "floor": "Ground", "zone": "Window"})"));
    EXPECT_EQ(detailReads(1), 0);

    openPicker();
    tap(card("T2"));
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    EXPECT_EQ(**picked, Json::parse(R"({"id": 2, "name": "T2", "floor": null, "zone": null})"));
}

// The order at a taken table goes into the register for editing: dine-in,
// the edit's table selected, the picker ended with the loaded marker.
TEST_F(TablePickerTest, ATakenTablesEditableOrderIsLoadedIntoTheRegister)
{
    seedTables(Json::array({test::TablesTest::row(1), test::TablesTest::row(2)}));
    const Json order = seatOrder(2);
    openPicker();
    EXPECT_EQ(card("T2")->statusText(), QStringLiteral("Occupied"));
    tap(card("T2"));
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    ASSERT_TRUE(*picked);
    EXPECT_EQ(**picked, Json::parse(R"({"__loaded__": true})"));
    EXPECT_EQ(detailReads(2), 1);
    EXPECT_EQ(state().editOrderId, order["id"]);
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("dine_in"));
    ASSERT_TRUE(container->read(posSelectedTableProvider));
    EXPECT_EQ(*container->read(posSelectedTableProvider), Json::parse(R"({"id": 2, "name": "T2"})"))
        << "the edit form's table";
}

// A load that fails keeps the register's cart, order type and table, shows
// "Failed…" and leaves the picker open.
TEST_F(TablePickerTest, AFailedLoadKeepsTheCartAndTellsIt)
{
    seedTables(Json::array({test::TablesTest::row(1)}));
    const Json order = seatOrder(1);
    openPicker();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/{token}/{order}/edit"),
                    cloud::CloudReply::json(404, Json{{"message", "Order not found."}}));
    const Json cartBefore = *state().cart;
    tap(card("T1"));
    ASSERT_TRUE(test::waitUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Failed(http, 404): Order not found."));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::error);
    EXPECT_FALSE(pickerClosed());
    EXPECT_EQ(host->topPanel(), picker);
    EXPECT_TRUE(state().editOrderId.is_null());
    EXPECT_EQ(*state().cart, cartBefore);
    EXPECT_EQ(container->read(posOrderTypeProvider), QStringLiteral("takeaway"));
    EXPECT_FALSE(container->read(posSelectedTableProvider));
}

// Closed while the taken table's detail loads: nothing more happens.
TEST_F(TablePickerTest, ClosedWhileTheDetailLoadsDoesNothingMore)
{
    seedTables(Json::array({test::TablesTest::row(1)}));
    seatOrder(1);
    openPicker();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer/{table}"),
                    cloud::CloudReply::json(200, Json::object()).after(std::chrono::seconds(3)).afterTheRoute());
    tap(card("T1"));
    ASSERT_TRUE(test::waitUntil([&] { return detailReads(1) == 1; }));
    picker->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    EXPECT_FALSE(*picked);
    clock.advance(std::chrono::seconds(3));
    QTest::qWait(100);
    EXPECT_EQ(host->topPanel(), nullptr) << "no detail, no notice over the register";
    EXPECT_TRUE(state().editOrderId.is_null());
    for (const cloud::CloudRequest& request : cloud.requests())
        EXPECT_FALSE(request.path.endsWith(QStringLiteral("/edit"))) << request.path.toStdString();
}

// Offline the plan is the kept one and any table is returned as it is,
// taken or not, without asking the cloud.
TEST_F(TablePickerTest, OfflineAnyTableIsReturnedWithoutARequest)
{
    seedTables(Json::array({test::TablesTest::row(1), test::TablesTest::row(2, {{"status", status("reserved")}})}));
    seatOrder(1);
    openPicker();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(supportFilePath(QString::fromLatin1(PosCacheStore::tablesFile))); }));
    picker->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    markOfflineWithoutPlan();
    cloud.clearRequests();
    openPicker();
    EXPECT_EQ(cardNames(), (QStringList{"T1", "T2"}));
    EXPECT_EQ(card("T1")->statusText(), QStringLiteral("Occupied")) << "as last seen online";
    tap(card("T1"));
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    EXPECT_EQ(jsonMember(**picked, "id"), Json(1));
    openPicker();
    tap(card("T2"));
    ASSERT_TRUE(test::waitUntil([&] { return pickerClosed(); }));
    EXPECT_EQ(jsonMember(**picked, "id"), Json(2));
    for (const cloud::CloudRequest& request : cloud.requests()) {
        EXPECT_FALSE(request.path.startsWith(QStringLiteral("/api/")))
            << "nothing asked of the cloud: " << request.method.toStdString() << " " << request.path.toStdString();
    }
}

// A taken table without an order that may be loaded shows its detail over
// the picker: reserved without an order, an order that may not be edited, a
// detail that failed to load.
TEST_F(TablePickerTest, WithoutAnEditableOrderTheDetailOpensOverThePicker)
{
    seedTables(Json::array({test::TablesTest::row(1, {{"status", status("reserved")}}),
                            test::TablesTest::row(2, {{"status", status("occupied")},
                                                      {"order", {{"id", 88}, {"reference_no", "ORD-88"}, {"allow_edit", false}}}}),
                            test::TablesTest::row(3, {{"status", status("occupied")}})}));
    openPicker();
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer/3"), cloud::CloudReply::json(500, Json::object()));
    for (const qint64 id : {1, 2, 3}) {
        tap(card(QStringLiteral("T%1").arg(id)));
        ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<TableDetailDialog*>(host->topPanel()) != nullptr; })) << id;
        EXPECT_EQ(qobject_cast<TableDetailDialog*>(host->topPanel())->tableId(), id);
        EXPECT_FALSE(pickerClosed()) << id;
        host->topPanel()->dismiss();
        ASSERT_TRUE(test::waitUntil([&] { return host->topPanel() == picker; }));
    }
    EXPECT_TRUE(state().editOrderId.is_null());
    EXPECT_FALSE(container->read(posSelectedTableProvider));
}

// The picker with every kind of table, in English and Arabic.
TEST_F(TablePickerTest, ScreenshotsOfThePicker)
{
    seedRichPlan();
    openPicker();
    ASSERT_EQ(view()->cards().size(), 7u);
    shoot(QStringLiteral("table_picker_plan_en"));
    setLanguage(QStringLiteral("ar"));
    settlePlan();
    shoot(QStringLiteral("table_picker_plan_ar"));
}

}  // namespace
