#pragma once

#include <memory>

#include "data/call/call_relay_server.h"
#include "state/state.h"

namespace tillora {

// The till's one caller-ID relay: it runs while a user is signed in (started
// by a token, also the one present when the holder is built; stopped when the
// token goes) and stops when the holder is disposed. The till's root keeps
// the holder for its whole run.
namespace detail {
std::shared_ptr<CallRelayServer> buildCallRelay(state::Ref& ref);
}
inline const state::Provider<std::shared_ptr<CallRelayServer>> callRelayProvider(detail::buildCallRelay,
                                                                               {.name = "callRelayProvider"});

}  // namespace tillora
