#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "data/refused_token_reaction.h"
#include "data/root_route.h"
#include "state/state.h"

namespace tillora {

class OverlayHost;

// The application's root page, hosted in the runner's main window. It owns
// the state-holder container of the run (started with `overrides`, which is
// how the entry hands in what the runner gave it). Every screen is shown as
// the page of its overlay host, so that dialogs, sheets and notices are drawn
// inside the window; the app-wide keys refer to that host while the root lives.
//
// The page is the screen the route chooses (restaurant code → sign-in →
// lock → branch → first download → shell), replaced in place whenever the
// route changes, so the gates leave no history; overlays opened above it stay.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(std::vector<state::Override> overrides = {}, QWidget* parent = nullptr);
    ~AppRoot() override;

    state::Container& container() { return *container_; }
    OverlayHost* overlays() const { return overlays_; }
    const RootRoute& route() const { return route_; }

    // The incoming-call card's slot on the top layer, above the page and any
    // dialog opened over it. `card` makes the card for the ringing call; an
    // empty one means no call. While the till is locked the slot is empty;
    // unlocking shows a fresh card for the call that still rings.
    void setIncomingCall(std::function<QWidget*()> card);

signals:
    void routeChanged(const tillora::RootRoute& route);

private:
    void showRoute(const RootRoute& route);
    QWidget* pageFor(const RootRoute& route);
    void placeIncomingCall(bool replace);

    std::unique_ptr<state::Container> container_;
    OverlayHost* overlays_;
    RootRoute route_;
    std::vector<state::Subscription> subscriptions_;
    std::unique_ptr<RefusedTokenReaction> refusedToken_;
    std::function<QWidget*()> incomingCall_;
};

}  // namespace tillora
