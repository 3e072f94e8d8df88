#pragma once

#include "data/pos/pos_order_lists.h"
#include "state/state.h"
#include "ui/widgets/page_overlay.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

// "Orders" over the register: the branch's active orders, one row each
// (reference, type, status, total), with a refresh button; ended by its
// back button. The orders screen replaces it with its tabs and actions.
class PosOrdersPage : public PageOverlay {
    Q_OBJECT
public:
    explicit PosOrdersPage(state::Container& container, QWidget* parent = nullptr);

    // The texts of each order row, in list order.
    QStringList rowTexts() const;
    QLabel* message() const { return message_; }
    QToolButton* refreshButton() const { return refresh_; }

private:
    void showValue(const state::AsyncValue<OrderTab>& value);

    state::Container& container_;
    state::Subscription orders_;
    QVBoxLayout* list_;
    QLabel* message_;
    QToolButton* refresh_;
};

}  // namespace tillora
