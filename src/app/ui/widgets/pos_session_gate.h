#pragma once

#include <QPointer>
#include <QWidget>

#include "state/state.h"
#include "ui/screens/pos_session_screen.h"

class QStackedLayout;

namespace tillora {

// Wraps the register page: while the cloud has said the register has no
// open session, the register-closed screen shows in its place; in every
// other state (loading, offline, open, not answered) the page. The page
// lives on underneath, so the register keeps its state.
class PosSessionGate : public QWidget {
    Q_OBJECT
public:
    PosSessionGate(state::Container& container, QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }
    // The register-closed screen while it shows, else nullptr.
    PosSessionScreen* closedScreen() const { return screen_; }
    // How many times the gate has switched between page and screen.
    int switches() const { return switches_; }

private:
    void showClosed(bool closed);

    state::Container& container_;
    state::Subscription closedWatch_;
    QStackedLayout* stack_;
    QWidget* page_;
    QPointer<PosSessionScreen> screen_;
    int switches_ = 0;
};

}  // namespace tillora
