#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tillora {

class FlowLayout;

// The rows of a table plan as the cloud sends it ({"tables": [...]}, or the list itself).
std::vector<Json> tablePlanRows(const Json& plan);
// Whether nobody sits at the table.
bool tableIsFree(const Json& row);
// The open order seated at an occupied table that the register may load, else null.
const Json* editableTableOrder(const Json& row);

// One table of the plan: its name, where it stands and whether it is free
// (green) or taken (amber, with the order seated there).
class TableTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit TableTile(Json row, QWidget* parent = nullptr);

    const Json& row() const { return row_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json row_;
};

// Lays the tables of a plan out as tiles in a wrapping grid, with a ring
// while the plan loads and the failure's text when it could not.
class TablePlanView : public QWidget {
    Q_OBJECT
public:
    explicit TablePlanView(QWidget* parent = nullptr);

    void showLoading();
    void showFailure(const QString& text);
    // `choosable` says which tiles take a tap; the others are drawn dimmed.
    void showPlan(const Json& plan, const std::function<bool(const Json& row)>& choosable);
    std::vector<TableTile*> tiles() const { return tiles_; }
    QLabel* message() const { return message_; }

signals:
    void tapped(const Json& row);

private:
    QStackedLayout* views_;
    QWidget* grid_;
    FlowLayout* flow_;
    QLabel* message_;
    std::vector<TableTile*> tiles_;
};

// "Select a table": the branch's table plan in picker mode, with refresh
// and close. A free table ends it with {"id", "name", "floor", "zone"}; an
// occupied table whose order may be edited loads that order into the
// register (dine-in, the table selected) and ends it with {"__loaded__": true};
// closing ends it with nothing. The tables subsystem replaces it.
class TablePickerDialog : public Overlay<Json> {
    Q_OBJECT
public:
    explicit TablePickerDialog(state::Container& container, QWidget* parent = nullptr);

    TablePlanView* plan() const { return plan_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLabel* errorText() const { return error_; }
    void choose(const Json& row);

    QSize sizeHint() const override;

private:
    void showValue(const state::AsyncValue<Json>& value);
    static QCoro::Task<> loadOrder(QPointer<TablePickerDialog> self, state::WeakContainer container, Json row);

    state::Container& container_;
    state::Subscription tables_;
    TablePlanView* plan_;
    QToolButton* refresh_;
    QLabel* error_;
    bool loading_ = false;
};

// Opens the table picker over `context`'s window.
QCoro::Task<std::optional<Json>> showTablePicker(state::Container& container, QWidget* context);

}  // namespace tillora
