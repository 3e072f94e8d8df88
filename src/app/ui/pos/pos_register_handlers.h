#pragma once

#include <functional>

#include "state/state.h"

namespace tillora {

// Where the register's totals panel publishes what its pay and send buttons
// would do right now, so the keyboard shortcuts for paying and sending to
// the kitchen do exactly that, and nothing while a button is disabled.
// Handlers are read at the moment of a key press, never copied.
class PosRegisterHandlers {
public:
    using Handler = std::function<void()>;

    // Replaces the owner and both handlers (an empty one: that button is off).
    void publish(const void* owner, Handler pay, Handler kitchen);
    // Clears all three, but only for the owner that published last: a panel
    // going away after a newer one published leaves the newer handlers.
    void release(const void* owner);

    const void* owner() const { return owner_; }
    const Handler& pay() const { return pay_; }
    const Handler& kitchen() const { return kitchen_; }

private:
    const void* owner_ = nullptr;
    Handler pay_;
    Handler kitchen_;
};

// One for the app.
inline const state::Provider<std::shared_ptr<PosRegisterHandlers>> posRegisterHandlersProvider(
    [](state::Ref&) { return std::make_shared<PosRegisterHandlers>(); }, {.name = "posRegisterHandlersProvider"});

}  // namespace tillora
