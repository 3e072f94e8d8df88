#pragma once

#include "json/json.h"
#include "state/state.h"
#include "ui/widgets/page_overlay.h"

class QToolButton;

namespace tillora {

class TablePlanView;

// "Table Viewer" over the register: the branch's tables, free or taken,
// with a refresh button; ended by its back button. The tables subsystem
// replaces it with the table plan and its actions.
class PosTablesPage : public PageOverlay {
    Q_OBJECT
public:
    explicit PosTablesPage(state::Container& container, QWidget* parent = nullptr);

    TablePlanView* plan() const { return plan_; }
    QToolButton* refreshButton() const { return refresh_; }

private:
    void showValue(const state::AsyncValue<Json>& value);

    state::Container& container_;
    state::Subscription tables_;
    TablePlanView* plan_;
    QToolButton* refresh_;
};

}  // namespace tillora
