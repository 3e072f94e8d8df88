#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QVBoxLayout;

namespace tillora {

class FloorChips;
class PullScroll;
class TableCard;
class TableLegend;

// The branch's table plan: the legend, the floor filter (two floors or
// more), then each shown floor's header and cards. It follows the tables
// holder and the register's offline state. In viewer mode a tap opens the
// table's detail (online only); in picker mode it ends `picker` with the
// picked table, or loads a taken table's order into the register.
class TablesView : public QWidget {
    Q_OBJECT
public:
    enum class Shows { loading, failed, empty, plan };

    // `picker` is the dialog to end in picker mode; nullptr in viewer mode.
    TablesView(state::Container& container, Overlay<Json>* picker, QWidget* parent = nullptr);

    bool pickerMode() const { return pickerMode_; }
    Shows shows() const { return shows_; }
    // The floor chosen in the filter; none for all floors. It counts only
    // while the plan still has that floor.
    const std::optional<QString>& selectedFloor() const { return floor_; }
    void selectFloor(std::optional<QString> floor);

    // What is shown, for tests.
    std::vector<TableCard*> cards() const;
    // The floor headers' names and counts, in the order shown.
    QStringList floorHeaders() const;
    FloorChips* floorChips() const { return chips_; }
    TableLegend* legend() const { return legend_; }
    // The failure, or the empty plan's text.
    QLabel* message() const { return message_; }
    int placeholderCount() const { return placeholders_; }
    PullScroll* scroll() const { return scroll_; }

    // What a tap on `table` does, by mode, offline state and occupancy.
    void tap(const Json& table);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* floorSection(const QString& name, const std::vector<Json>& tables, double textScale);
    void showTableDetail(const Json& table);

    state::Container& container_;
    bool pickerMode_;
    QPointer<Overlay<Json>> picker_;
    state::Subscription tables_;
    state::Subscription offline_;
    std::optional<QString> floor_;
    Shows shows_ = Shows::loading;
    QString builtLanguage_;

    PullScroll* scroll_;
    QWidget* body_ = nullptr;
    FloorChips* chips_ = nullptr;
    TableLegend* legend_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<QPointer<TableCard>> cards_;
    QStringList headers_;
    int placeholders_ = 0;
};

}  // namespace tillora
