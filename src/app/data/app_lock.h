#pragma once

#include "state/state.h"

namespace tillora {

// Whether the till is locked. Memory only: every start is unlocked.
class AppLock : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;

    void lock();
    void unlock();
};

inline const state::NotifierProvider<AppLock> appLockedProvider({}, {.name = "appLockedProvider"});

}  // namespace tillora
