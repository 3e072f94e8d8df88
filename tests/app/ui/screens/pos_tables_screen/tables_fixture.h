#pragma once

#include <optional>

#include <QApplication>
#include <QTest>

#include "app/ui/pos/register_screen_fixture.h"
#include "async/detached_task.h"
#include "cloud/order_endpoints.h"
#include "cloud/register_viewer_endpoints.h"
#include "data/pos/pos_tables.h"
#include "ui/cart/cart_controller.h"
#include "ui/pos/pos_actions.h"
#include "ui/screens/pos_tables_screen/floor_chips.h"
#include "ui/screens/pos_tables_screen/pos_tables_screen.h"
#include "ui/screens/pos_tables_screen/table_card.h"
#include "ui/screens/pos_tables_screen/table_legend.h"
#include "ui/screens/pos_tables_screen/table_picker_dialog.h"
#include "ui/screens/pos_tables_screen/tables_view.h"

namespace tillora::test {

// The register of branch 1 against the stand-in, with the table plan laid
// over it as the "Table Viewer" page or the table picker.
class TablesTest : public RegisterScreenTest {
protected:
    // A table row of branch 1 as the stand-in keeps it: `fields` over
    // {id, name "T<id>", available}.
    Json row(qint64 id, Json fields = Json::object())
    {
        Json table{{"id", id},
                   {"name", "T" + std::to_string(id)},
                   {"branch_id", 1},
                   {"status", cloud::viewer_state::tableStatus(cloud.state(), "available")}};
        for (const auto& [key, value] : fields.items())
            table[key] = value;
        return table;
    }
    Json status(const char* id) { return cloud::viewer_state::tableStatus(cloud.state(), id); }
    static Json floor(qint64 id, const char* name) { return Json{{"id", id}, {"name", name}}; }
    void seedTables(Json rows) { cloud::viewer_state::viewer(cloud.state())["tables"] = std::move(rows); }

    // A plan to look at: two floors, every status, seats, zones, shapes, a
    // merge and an open order with its total.
    void seedRichPlan()
    {
        const Json ground = floor(1, "Ground"), terrace = floor(2, "Terrace");
        const Json hall{{"id", 1}, {"name", "Hall"}}, window{{"id", 2}, {"name", "Window"}};
        seedTables(Json::array({
            row(1, {{"floor", ground}, {"zone", hall}, {"capacity", 4}, {"shape", "square"}}),
            row(2, {{"floor", ground}, {"zone", hall}, {"capacity", 2}, {"shape", "circle"}}),
            row(3, {{"floor", ground}, {"zone", window}, {"capacity", 6}, {"status", status("reserved")}}),
            row(4, {{"floor", ground}, {"zone", window}, {"capacity", 4}, {"status", status("cleaning")}}),
            row(5, {{"name", "Terrace table with a long name"}, {"floor", terrace}, {"capacity", 8},
                    {"status", status("merged")}, {"has_merged", true}, {"shape", "circle"}}),
            row(6, {{"floor", terrace}, {"capacity", 8}, {"has_merged", true}}),
            row(7, {{"floor", terrace}, {"capacity", 0}, {"status", {{"id", "blocked"}, {"name", "Out of use"}}}}),
        }));
        cloud::order_state::addOrder(
            cloud.state(), {{"type", "dine_in"}, {"table", {{"id", 2}, {"name", "T2"}}},
                            {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"}, {"qty", 2}, {"unit_price", 9.5}}})}});
        cloud::order_state::addOrder(
            cloud.state(), {{"type", "dine_in"}, {"table", {{"id", 6}, {"name", "T6"}}},
                            {"products", Json::array({{{"product_id", 2}, {"name", "Lemonade"}, {"qty", 4}, {"unit_price", 3}}})}});
    }

    // The register, then the plan over it.
    PosTablesScreen* openPlan()
    {
        if (!screen)
            openScreen();
        runDetached(PosActions(*container, screen).openTables(), QStringLiteral("test"));
        EXPECT_TRUE(waitUntil([&] { return qobject_cast<PosTablesScreen*>(host->topPanel()) != nullptr; }));
        plan = qobject_cast<PosTablesScreen*>(host->topPanel());
        settlePlan();
        return plan;
    }
    // The picker over the register; its result lands in `picked`.
    TablePickerDialog* openPicker()
    {
        if (!screen)
            openScreen();
        picked.reset();
        runDetached(pickInto(*container, screen, &picked), QStringLiteral("test"));
        EXPECT_TRUE(waitUntil([&] { return qobject_cast<TablePickerDialog*>(host->topPanel()) != nullptr; }));
        picker = qobject_cast<TablePickerDialog*>(host->topPanel());
        settlePlan();
        return picker;
    }
    static QCoro::Task<> pickInto(state::Container& container, QWidget* context,
                                  std::optional<std::optional<Json>>* out)
    {
        std::optional<Json> result = co_await showTablePicker(container, context);
        *out = std::move(result);
    }
    TablesView* view() const { return picker ? picker->view() : plan->view(); }
    // Until the plan holder has answered and the view shows it.
    void settlePlan()
    {
        EXPECT_TRUE(waitUntil([&] {
            return !container->read(posTablesProvider).isLoading() && view()->shows() != TablesView::Shows::loading;
        }));
        QApplication::processEvents();
    }
    void reloadPlan()
    {
        container->invalidate(posTablesProvider);
        settlePlan();
    }
    TableCard* card(const QString& name) const
    {
        for (TableCard* card : view()->cards()) {
            if (card->nameText() == name)
                return card;
        }
        return nullptr;
    }
    QStringList cardNames() const
    {
        QStringList names;
        for (TableCard* card : view()->cards())
            names << card->nameText();
        return names;
    }
    qsizetype gets(const QString& path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + path).size();
    }
    // The register's own state says offline; the plan then comes from the
    // kept file.
    void markOffline(bool offline)
    {
        publishChanged([offline](PosState& next) { next.offline = offline; });
        settlePlan();
    }
    // The same while no plan is shown (the holder is not watched).
    void markOfflineWithoutPlan()
    {
        publishChanged([](PosState& next) { next.offline = true; });
    }
    QString notice() const
    {
        const auto& current = host->notices()->current();
        return current ? current->text : QString();
    }

    PosTablesScreen* plan = nullptr;
    TablePickerDialog* picker = nullptr;
    std::optional<std::optional<Json>> picked;
};

}  // namespace tillora::test
