/*
 * Switches one window in and out of full screen on request, remembering its style and placement in
 * between. The flag changes after the needed window calls have succeeded, so a failed switch
 * leaves it as it was and the next toggle tries the same direction again.
 */
#include "window_channel_handler.h"

namespace tillora {

namespace {
MethodResult transitionFailed()
{
    return MethodResult::error(QString::fromLatin1(WindowChannelHandler::kTransitionFailed));
}
}  // namespace

MethodResult WindowChannelHandler::operator()(const MethodCall& call)
{
    if (call.method == QLatin1String("toggleFullScreen"))
        return toggleFullScreen();
    if (call.method == QLatin1String("isFullScreen"))
        return MethodResult::success(inFullScreen_);
    return MethodResult::notImplemented();
}

MethodResult WindowChannelHandler::toggleFullScreen()
{
    if (!window_.hasHandle())
        return transitionFailed();
    return inFullScreen_ ? leaveFullScreen() : enterFullScreen();
}

MethodResult WindowChannelHandler::enterFullScreen()
{
    // Placement and screen are both asked for before the window is changed, so a failure here
    // needs no rollback.
    const auto placement = window_.placement();
    if (!placement)
        return transitionFailed();
    const auto screen = window_.screenHoldingMostOfWindow();
    if (!screen)
        return transitionFailed();
    // Saved before the frame is removed; leaving and the rollback below both depend on it.
    savedPlacement_ = *placement;
    savedStyle_ = window_.style();
    window_.setStyle(savedStyle_.withoutFrame());
    if (!window_.cover(*screen)) {
        window_.setStyle(savedStyle_);
        window_.setPlacement(savedPlacement_);
        return transitionFailed();
    }
    inFullScreen_ = true;
    return MethodResult::success(true);
}

MethodResult WindowChannelHandler::leaveFullScreen()
{
    window_.setStyle(savedStyle_);
    if (!window_.setPlacement(savedPlacement_)) {
        // Still covering the screen: keep it borderless and say so.
        window_.setStyle(savedStyle_.withoutFrame());
        return transitionFailed();
    }
    // Reached once style and placement are both back.
    window_.refreshFrame();
    inFullScreen_ = false;
    return MethodResult::success(false);
}

}  // namespace tillora
