/*
 * Toggles full screen through the runner and keeps the last answer as state. toggle() takes the
 * busy_ flag, and run() gives it back on each way out while the notifier lives.
 */
#include "data/fullscreen.h"

#include <stdexcept>

#include "channel/method_channel.h"
#include "data/platform_messenger.h"

namespace tillora {

Fullscreen::~Fullscreen()
{
    *alive_ = false;
}

bool Fullscreen::build(state::Ref&)
{
    return false;
}

QCoro::Task<> Fullscreen::toggle()
{
    if (busy_)
        return []() -> QCoro::Task<> { co_return; }();
    busy_ = true;
    return run(this, alive_);
}

// Static, with its own share of the alive flag: the notifier may be destroyed during the await, so
// self is touched afterwards only if *alive holds.
QCoro::Task<> Fullscreen::run(Fullscreen* self, std::shared_ptr<bool> alive)
{
    Messenger* messenger = self->ref().read(platformMessengerProvider);
    MethodChannel channel(*messenger, QStringLiteral("tillora/window"));
    Json answer;
    try {
        answer = co_await channel.invokeMethod(QStringLiteral("toggleFullScreen"));
    } catch (const PlatformException&) {
        // The runner refused the transition and rolled the window back.
        if (*alive)
            self->busy_ = false;
        co_return;
    } catch (const MissingPluginException&) {
        // No runner answers the channel (a test, another host): nothing switches.
        if (*alive)
            self->busy_ = false;
        co_return;
    } catch (...) {
        if (*alive)
            self->busy_ = false;
        throw;
    }
    if (!*alive)
        co_return;
    self->busy_ = false;
    // A null answer counts as a switch that was made, so the last known state is flipped: false
    // becomes true.
    if (answer.is_boolean())
        self->setState(answer.get<bool>());
    else if (answer.is_null())
        self->setState(!self->state());
    else
        throw std::runtime_error("toggleFullScreen answered neither a bool nor nothing");
}

}  // namespace tillora
