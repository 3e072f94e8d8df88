#pragma once

#include "channel/method_channel.h"
#include "state/state.h"

namespace tillora {

// The messenger on which the runner answers its channels. The application's
// entry overrides it with the runner's; until then (and in tests that don't)
// it is one that answers nothing, so every call finds no handler.
inline const state::Provider<Messenger*> platformMessengerProvider(
    [](state::Ref&) {
        static Messenger unanswered;
        return &unanswered;
    },
    {.name = "platformMessengerProvider"});

}  // namespace tillora
