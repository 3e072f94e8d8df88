/*
 * Gives tests of the table detail dialog a seeded cloud, a built register and helpers to open the
 * dialog and follow it. SetUp writes the tables, the merge and the orders into the cloud's state;
 * the first open() then calls prepare(), which builds the register, keeps the plan watched and
 * waits until it has loaded. A test that needs a different plan from the start changes cloudRow()
 * before that. The dialog opened last is shared between open() and detailShown().
 */
#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "app/ui/screens/pos_orders_screen/orders_screen_fixture.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/table_endpoints.h"
#include "data/pos/pos_tables.h"
#include "ui/screens/pos_tables_screen/merge_table_dialog.h"
#include "ui/screens/pos_tables_screen/picker_sheet.h"
#include "ui/screens/pos_tables_screen/table_detail_dialog.h"

namespace tillora::test {

// The detail of one of branch 1's tables over a plain page, the register
// built and the table plan watched (as the plan screen watches it), against
// the stand-in. The plan: T11 free (Main hall, Window, 4 seats), T12 taken
// by Sami with a ready order "S/1?#", T13 reserved, T14 to clean, T15 free,
// T16 taken with a served unpaid order "P/2?#", T17 (main, taken) merged
// with T18 in merge 5.
class TableDetailTest : public OrdersScreenTest {
protected:
    // The base fixture is set up first, since the seeding writes into the cloud it provides.
    void SetUp() override
    {
        OrdersScreenTest::SetUp();
        seedPlan();
    }
    // The plan subscription was made from the base fixture's container, so it is released before
    // the base is torn down.
    void TearDown() override
    {
        planWatch.reset();
        OrdersScreenTest::TearDown();
    }

    // Starts from a two-seat square table in the Main hall, then lets extra replace whole values
    // key by key: T11 passes capacity 4, which overwrites the 2. A nested object in extra is not
    // merged with the default but takes its place.
    Json row(qint64 id, const char* status, Json extra = Json::object())
    {
        Json table{{"id", id}, {"name", "T" + std::to_string(id)}, {"branch_id", 1},
                   {"status", cloud::viewer_state::tableStatus(cloud.state(), status)},
                   {"floor", {{"name", "Main hall"}}}, {"capacity", 2}, {"shape", "square"}};
        for (auto& [key, value] : extra.items())
            table[key] = value;
        return table;
    }
    void seedPlan()
    {
        // The same members go into the rows of T17 and T18 and into the cloud's list of merges
        // below. The copies are independent, so a change to the merge has to be made in each of
        // them to keep id 5 consistent.
        const Json members = Json::array({{{"table", {{"id", 17}, {"name", "T17"}}}, {"is_main", true}},
                                          {{"table", {{"id", 18}, {"name", "T18"}}}, {"is_main", false}}});
        const Json merge{{"id", 5}, {"members", members}};
        Json& viewer = cloud::viewer_state::viewer(cloud.state());
        viewer["tables"] = Json::array({
            row(11, "available", {{"zone", {{"name", "Window"}}}, {"capacity", 4}, {"shape", "circle"}}),
            row(12, "occupied", {{"waiter", {{"id", 7}, {"name", "Sami"}}}}),
            row(13, "reserved"),
            row(14, "cleaning"),
            row(15, "available", {{"capacity", 6}}),
            row(16, "occupied"),
            row(17, "occupied", {{"current_merge", merge}, {"allow_split", true}, {"has_merged", true}, {"capacity", 4},
                                 {"zone", {{"name", "Terrace"}}}, {"waiter", {{"id", 8}, {"name", "Lina"}}}}),
            row(18, "merged", {{"current_merge", merge}, {"allow_split", true}, {"has_merged", true}}),
        });
        cloud::table_state::merges(cloud.state()) =
            Json::array({{{"id", 5}, {"type", "join"}, {"main_table_id", 17}, {"members", members}}});
        const Json line = Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}},
                                       {{"product_id", 2}, {"name", "Lemonade"}, {"qty", 1}, {"unit_price", 3}}});
        // The reference holds "/", "?" and "#", which have a meaning of their own in a URL and
        // reach the server intact only if they are percent-encoded.
        seed({{"type", "dine_in"}, {"status", "ready"}, {"reference_no", "S/1?#"}, {"table", {{"id", 12}, {"name", "T12"}}},
              {"products", line}});
        seed({{"type", "dine_in"}, {"status", "served"}, {"reference_no", "P/2?#"}, {"table", {{"id", 16}, {"name", "T16"}}},
              {"products", line}});
        // Eight products are two more than the six item names an order block lists before it sums
        // up the rest. No reference is given here, unlike in the two orders above.
        seed({{"type", "dine_in"}, {"status", "preparing"}, {"table", {{"id", 17}, {"name", "T17"}}},
              {"customer", {{"id", 2}, {"name", "Rana Haddad"}}},
              {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}},
                                        {{"product_id", 2}, {"name", "Lemonade"}, {"qty", 2}, {"unit_price", 3}},
                                        {{"product_id", 3}, {"name", "Water"}, {"qty", 1}, {"unit_price", 1}},
                                        {{"product_id", 4}, {"name", "Falafel Wrap"}, {"qty", 1}, {"unit_price", 4.25}},
                                        {{"product_id", 5}, {"name", "Soup"}, {"qty", 1}, {"unit_price", 4}},
                                        {{"product_id", 6}, {"name", "Salad"}, {"qty", 1}, {"unit_price", 5}},
                                        {{"product_id", 7}, {"name", "Tea"}, {"qty", 1}, {"unit_price", 2}},
                                        {{"product_id", 8}, {"name", "Cake"}, {"qty", 1}, {"unit_price", 6}}})}});
    }
    // The plan's row of the cloud now.
    Json& cloudRow(qint64 id) { return *cloud::table_state::find(cloud.state(), id); }
    // The table must carry a status with a text id; get throws for an id of another type.
    static std::string statusOf(const Json& table) { return table["status"]["id"].get<std::string>(); }

    // The register of branch 1, the plan watched and loaded, and a page to open from.
    void prepare()
    {
        buildFor(1);
        page = new QWidget;
        host->setPage(page);
        host->show();
        QApplication::setActiveWindow(host.get());
        // The listener does nothing; the subscription is there to keep the plan watched, and it
        // lasts only as long as planWatch holds it.
        planWatch = std::make_unique<state::Subscription>(
            container->listen(posTablesProvider, [](const state::AsyncValue<Json>*, const state::AsyncValue<Json>&) {}, true));
        ASSERT_TRUE(waitUntil([&] { return container->read(posTablesProvider).isData(); }));
    }
    // Opens the detail of `id` and waits for its table.
    TableDetailDialog* open(qint64 id, const QString& name = QString())
    {
        // A null page means prepare() has not run yet. A test may call it earlier itself, and
        // later opens reuse the same page and register.
        if (!page)
            prepare();
        showTableDetail(*container, page, id, name.isEmpty() ? QStringLiteral("T%1").arg(id) : name);
        dialog = waitForPanel<TableDetailDialog>();
        // Any view other than loading ends the wait, so a test that expects a failure can use
        // open() too. The dialog is checked again inside the wait because it may close meanwhile.
        // EXPECT is used since a function that returns a value cannot use ASSERT.
        EXPECT_TRUE(dialog && waitUntil([&] { return dialog && dialog->view() != TableDetailDialog::View::loading; }));
        QApplication::processEvents();
        return dialog;
    }
    // Waits for the dialog's table to be loaded again after an action.
    bool detailShown()
    {
        // The detail view can stay up while an action is still running, so the busy flag is
        // checked as well. If the dialog is already idle this returns true at once.
        return waitUntil([&] { return dialog && dialog->view() == TableDetailDialog::View::detail && !dialog->isBusy(); });
    }
    qsizetype planReads() const { return gets("tables/viewer"); }
    qsizetype detailReads(qint64 id) const { return sent("GET", QStringLiteral("tables/viewer/%1").arg(id)).size(); }
    // The sheet's row named `name`.
    static PickerSheetRow* sheetRow(PickerSheet* sheet, const QString& name)
    {
        // A missing sheet gives null just like a missing name, so the caller has one result to
        // check. With duplicate names the first row is returned.
        if (!sheet)
            return nullptr;
        for (PickerSheetRow* row : sheet->rows()) {
            if (row->text() == name)
                return row;
        }
        return nullptr;
    }
    // Unlike sheetRow(), this needs an open sheet. The names keep the order of the rows.
    QStringList sheetNames(PickerSheet* sheet) const
    {
        QStringList names;
        for (PickerSheetRow* row : sheet->rows())
            names << row->text();
        return names;
    }

    QWidget* page = nullptr;
    // QPointer turns null when the dialog is deleted, which lets the waits above notice that it
    // has closed.
    QPointer<TableDetailDialog> dialog;
    std::unique_ptr<state::Subscription> planWatch;
};

}  // namespace tillora::test
