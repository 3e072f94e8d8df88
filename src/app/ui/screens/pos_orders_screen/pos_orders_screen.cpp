/*
 * Puts the same OrdersView in two places, a page overlay and a plain widget for the shell, which
 * differ in the callback they hand it: the overlay dismisses itself, while the page raises a
 * request through goToPosProvider.
 */
#include "ui/screens/pos_orders_screen/pos_orders_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "data/call/go_to_pos.h"
#include "ui/screens/pos_orders_screen/orders_view.h"

namespace tillora {

PosOrdersScreen::PosOrdersScreen(state::Container& container, QWidget* parent)
    : PageOverlay(QStringLiteral("Orders"), new QWidget, parent), view_(nullptr)
{
    setObjectName(QStringLiteral("pos_orders_screen"));
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    // The QPointer turns a callback that arrives after the overlay is destroyed into a no-op.
    view_ = new OrdersView(container, [self = QPointer<PosOrdersScreen>(this)] {
        if (self)
            self->dismiss();
    });
    layout->addWidget(view_);
}

QWidget* makeOrdersPage(state::Container& container)
{
    // The shell shows the register on every request.
    state::WeakContainer weak = container.weak();
    return new OrdersView(container, [weak] {
        if (weak)
            weak->notifier(goToPosProvider)->request();
    });
}

}  // namespace tillora
