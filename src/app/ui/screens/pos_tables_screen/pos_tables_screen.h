#pragma once

#include <QWidget>

#include "state/state.h"
#include "ui/widgets/page_overlay.h"

class QToolButton;

namespace tillora {

class TablesView;

// "Table Viewer": a full page over the register with the plan in viewer
// mode and a refresh button; a tap on a table opens its detail. Ended by
// its back button; it returns nothing.
class PosTablesScreen : public PageOverlay {
    Q_OBJECT
public:
    explicit PosTablesScreen(state::Container& container, QWidget* parent = nullptr);

    TablesView* view() const { return view_; }
    QToolButton* refreshButton() const { return refresh_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    TablesView* view_;
    QToolButton* refresh_;
};

}  // namespace tillora
