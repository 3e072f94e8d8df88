#include "ui/widgets/pos_session_gate.h"

#include <QStackedLayout>

#include "data/pos/pos_session_status.h"
#include "ui/screens/pos_session_screen.h"

namespace tillora {

PosSessionGate::PosSessionGate(state::Container& container, QWidget* page, QWidget* parent)
    : QWidget(parent), container_(container), stack_(new QStackedLayout(this)), page_(page)
{
    setObjectName(QStringLiteral("pos_session_gate"));
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(page_);
    const QPointer<PosSessionGate> self(this);
    // Only the yes or no reaches the gate: other register changes don't.
    closedWatch_ = container_.listen(
        posSessionClosedProvider,
        [self](const bool*, const bool& closed) {
            if (self)
                self->showClosed(closed);
        },
        true);
}

void PosSessionGate::showClosed(bool closed)
{
    if (closed == (screen_ != nullptr))
        return;
    ++switches_;
    if (closed) {
        screen_ = new PosSessionScreen(container_);
        stack_->addWidget(screen_);
        stack_->setCurrentWidget(screen_);
        return;
    }
    stack_->setCurrentWidget(page_);
    // Later: the form inside may still be finishing the open that lifted the gate.
    PosSessionScreen* gone = screen_;
    screen_ = nullptr;
    stack_->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
}

}  // namespace tillora
