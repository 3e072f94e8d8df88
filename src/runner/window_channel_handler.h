#pragma once

#include "channel/method_channel.h"
#include "platform_window.h"

namespace tillora {

// The runner's answer to the channel "tillora/window": "toggleFullScreen"
// answers the new state, "isFullScreen" the current one, every other name
// is not implemented. A failed window call answers "window_transition_failed"
// with an empty message, after rolling the window back.
class WindowChannelHandler {
public:
    static constexpr const char* kChannel = "tillora/window";
    static constexpr const char* kTransitionFailed = "window_transition_failed";

    explicit WindowChannelHandler(PlatformWindow& window) : window_(window) {}

    MethodResult operator()(const MethodCall& call);
    bool inFullScreen() const { return inFullScreen_; }

private:
    MethodResult toggleFullScreen();
    MethodResult enterFullScreen();
    MethodResult leaveFullScreen();

    PlatformWindow& window_;
    bool inFullScreen_ = false;
    WindowStyle savedStyle_;
    PlatformWindow::Placement savedPlacement_;
};

}  // namespace tillora
