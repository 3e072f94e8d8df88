#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "data/pos/pos_state.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

// The order side of the register, as far as this build has it: the state
// the screen hands it with its two flags, and the order's item count and
// total. The cart lines, order details, invoice rows and action buttons come
// with the order panel. In the narrow layout it carries the menu panel at
// the top of its scroll area, 420 high.
class TotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TotalsPanel(QWidget* parent = nullptr);

    // The register's state, the embedded-menu flag and the tall flag (the
    // invoice rows may stay pinned).
    void showState(const PosState& state, bool embeddedMenu, bool tall);
    // Puts the menu panel at the top of the scroll area, or takes it out
    // (nullptr); the panel is not owned.
    void embedMenu(QWidget* menu);

    const std::optional<PosState>& state() const { return state_; }
    bool embeddedMenu() const { return embeddedMenu_; }
    bool isTall() const { return tall_; }
    QWidget* embeddedMenuWidget() const { return menu_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    std::optional<PosState> state_;
    bool embeddedMenu_ = false;
    bool tall_ = false;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QPointer<QWidget> menu_;
    QLabel* title_;
    QLabel* itemsLabel_;
    QLabel* items_;
    QLabel* totalLabel_;
    QLabel* total_;
};

}  // namespace tillora
