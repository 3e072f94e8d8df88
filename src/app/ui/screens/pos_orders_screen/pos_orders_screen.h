#pragma once

#include <QWidget>

#include "state/state.h"
#include "ui/widgets/page_overlay.h"

namespace tillora {

class OrdersView;

// The register's "Orders" screen: a full page over the register whose body
// is the orders view. An order loaded for editing closes it, which brings
// the cashier back to the register showing that order.
class PosOrdersScreen : public PageOverlay {
    Q_OBJECT
public:
    explicit PosOrdersScreen(state::Container& container, QWidget* parent = nullptr);

    OrdersView* view() const { return view_; }

private:
    OrdersView* view_;
};

// The orders view as the shell's "Orders" page: an order loaded for editing
// turns the shell to the register page.
QWidget* makeOrdersPage(state::Container& container);

}  // namespace tillora
