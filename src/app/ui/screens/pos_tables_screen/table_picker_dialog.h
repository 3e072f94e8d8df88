#pragma once

#include <optional>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QToolButton;

namespace tillora {

class TablesView;

// "Select a table", 760 × 600: the plan in picker mode under a header with
// refresh and close. It ends with the picked table {id, name, floor, zone},
// with {"__loaded__": true} once a taken table's order is in the register
// (order type and table already set), or with nothing when closed.
class TablePickerDialog : public Overlay<Json> {
    Q_OBJECT
public:
    explicit TablePickerDialog(state::Container& container, QWidget* parent = nullptr);

    TablesView* view() const { return view_; }
    QToolButton* refreshButton() const { return refresh_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* title_;
    QToolButton* refresh_;
    TablesView* view_;
};

// Opens the table picker over `context`'s window.
QCoro::Task<std::optional<Json>> showTablePicker(state::Container& container, QWidget* context);

}  // namespace tillora
