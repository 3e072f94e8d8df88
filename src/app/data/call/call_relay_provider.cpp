/*
 * Builds the relay and hands its starting and stopping to two callbacks on the provider's ref, one
 * for token changes and one for disposal.
 */
#include "data/call/call_relay_provider.h"

#include "async/detached_task.h"
#include "data/sync/auth_token.h"

namespace tillora {

namespace detail {

std::shared_ptr<CallRelayServer> buildCallRelay(state::Ref& ref)
{
    auto relay = std::make_shared<CallRelayServer>(ref.container());
    // Both callbacks hold the relay weakly, so neither keeps it alive; once its last owner lets
    // go, they do nothing.
    std::weak_ptr<CallRelayServer> weak = relay;
    ref.listen(
        authTokenProvider,
        [weak](const std::optional<QString>*, const std::optional<QString>& token) {
            auto held = weak.lock();
            if (!held)
                return;
            if (token)
                runDetached(held->start(), QStringLiteral("call-relay:start"));
            else
                held->stop();
        },
        true);
    ref.onDispose([weak] {
        if (auto held = weak.lock())
            held->stop();
    });
    return relay;
}

}  // namespace detail

}  // namespace tillora
