#pragma once

#include "state/state.h"

namespace tillora {

// The user's work-offline switch. Off at every start and never stored: a
// till left offline by mistake would otherwise never sync again.
class ManualOffline : public state::Notifier<bool> {
public:
    bool build(state::Ref&) override { return false; }
    bool toggle()
    {
        setState(!state());
        return state();
    }
};

inline const state::NotifierProvider<ManualOffline> manualOfflineProvider({}, {.name = "manualOfflineProvider"});

}  // namespace tillora
