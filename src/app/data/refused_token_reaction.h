#pragma once

#include <optional>

#include <QString>

#include "state/state.h"

namespace tillora {

// What the till does when the cloud refuses a sync pass's token: it clears
// the saved branch and then the token, which takes it back to sign-in.
//
// A pass may start before anyone signs in and fail with 401 after a cashier
// has: that refusal was about the token the pass started with, not the fresh
// one, so it is acted on only while the token is still the one that was
// current when the pass started (no token included, which clears the branch
// so that the gate asks again after sign-in). When no start was seen, the
// refusal is acted on.
class RefusedTokenReaction {
public:
    explicit RefusedTokenReaction(state::Container& container);

private:
    state::Container& container_;
    // The token when the running or last pass started; unset before a start was seen.
    std::optional<std::optional<QString>> passToken_;
    state::Subscription subscription_;
};

}  // namespace tillora
