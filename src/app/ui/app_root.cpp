/*
 * Ties the run's state container to the window: listeners on the container choose the page and
 * fill the incoming-call slot of one overlay host. Route changes go through showRoute() to
 * pageFor(), while call and lock changes meet in placeIncomingCall(). Construction and teardown
 * both depend on their order, since the screens use the container and the host.
 */
#include "ui/app_root.h"

#include <QVBoxLayout>

#include "data/app_lock.h"
#include "data/call/call_relay_provider.h"
#include "data/call/incoming_call.h"
#include "data/sync/auto_sync.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/screens/branch_picker_screen.h"
#include "ui/screens/incoming_call_screen.h"
#include "ui/screens/lock_screen.h"
#include "ui/screens/login_screen.h"
#include "ui/screens/shell.h"
#include "ui/screens/sync_download_screen.h"
#include "ui/screens/tenant_picker_screen.h"
#include "ui/widgets/plain_page.h"

namespace tillora {

AppRoot::AppRoot(std::vector<state::Override> overrides, QWidget* parent)
    : QWidget(parent),
      container_(std::make_unique<state::Container>(std::move(overrides))),
      overlays_(new OverlayHost(this))
{
    setObjectName(QStringLiteral("app_root"));
    setWindowTitle(QStringLiteral("Tillora"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(overlays_);

    // Bound before the listeners below, whose callbacks build screens that may look these keys up.
    tilloraNavigatorKey.bind(overlays_, overlays_);
    tilloraMessengerKey.bind(overlays_->notices(), overlays_->notices());

    subscriptions_.push_back(bindLanguage(*container_, this));
    // Watched for the whole run, for what they do rather than their value.
    subscriptions_.push_back(container_->listen(autoSyncProvider, [](const bool*, const bool&) {}));
    subscriptions_.push_back(container_->listen(callRelayProvider, [](const auto*, const auto&) {}));
    refusedToken_ = std::make_unique<RefusedTokenReaction>(*container_);
    // Locking empties the slot and unlocking refills it. Passing false leaves a card that is
    // already showing in place.
    subscriptions_.push_back(container_->listen(appLockedProvider, [this](const bool*, const bool&) {
        placeIncomingCall(false);
    }));
    subscriptions_.push_back(container_->listen(
        incomingCallProvider,
        [this](const auto*, const std::optional<IncomingCall>& call) {
            if (!call) {
                setIncomingCall({});
                return;
            }
            // The call is copied into the closure because the closure outlives this callback: it
            // runs again after an unlock to build another card.
            setIncomingCall([this, shown = *call]() -> QWidget* { return new IncomingCallScreen(*container_, shown); });
        },
        true));
    subscriptions_.push_back(container_->listen(
        rootRouteProvider, [this](const RootRoute*, const RootRoute& next) { showRoute(next); }, true));
}

AppRoot::~AppRoot()
{
    // Reactions and listeners stop first, so none can reach a host being torn down. The keys are
    // unbound while overlays_ still exists, because notices() is read from it. The explicit delete
    // matters: QWidget's destructor removes children only after this class's members, container_
    // included, are gone.
    refusedToken_.reset();
    subscriptions_.clear();
    tilloraNavigatorKey.unbind(overlays_);
    tilloraMessengerKey.unbind(overlays_->notices());
    // Screens watch the container: they go before it does.
    delete overlays_;
    container_.reset();
}

void AppRoot::showRoute(const RootRoute& route)
{
    // The page test lets the first route through even when it equals the default route_; without
    // it the window could stay without a page.
    if (overlays_->page() && route == route_)
        return;
    route_ = route;
    overlays_->setPage(pageFor(route));
    // Emitted once the new page is in place, so receivers see route() and the page agree.
    emit routeChanged(route_);
}

void AppRoot::setIncomingCall(std::function<QWidget*()> card)
{
    incomingCall_ = std::move(card);
    placeIncomingCall(true);
}

void AppRoot::placeIncomingCall(bool replace)
{
    // An empty incomingCall_ tests false, which is how an ended call clears the slot.
    const bool shown = incomingCall_ && !container_->read(appLockedProvider);
    if (!shown) {
        if (overlays_->topContent())
            overlays_->setTopContent(nullptr);
    } else if (replace || !overlays_->topContent()) {
        overlays_->setTopContent(incomingCall_());
    }
}

QWidget* AppRoot::pageFor(const RootRoute& route)
{
    switch (route.page) {
    case RootPage::tenantPicker:
        return new TenantPickerScreen(*container_, *overlays_);
    case RootPage::login:
        return new LoginScreen(*container_, *overlays_);
    case RootPage::lock:
        return new LockScreen(*container_, *overlays_);
    case RootPage::waiting:
        return new WaitingPage();
    case RootPage::branchPicker:
        return new BranchPickerScreen(*container_, *overlays_, route.branches);
    case RootPage::firstDownload:
        return new SyncDownloadScreen(*container_, route.branchId);
    case RootPage::shell:
        return new Shell(*container_);
    }
    return new WaitingPage();
}

}  // namespace tillora
