#pragma once

#include "state/state.h"

namespace tillora {

// Starts a sync pass when the link comes back and when working offline is
// switched off. Its value means nothing; the holder exists for the two
// listeners its build installs, and the root app keeps it for the run.
class AutoSync : public state::Notifier<bool> {
public:
    bool build(state::Ref& ref) override;
};

inline const state::NotifierProvider<AutoSync> autoSyncProvider({}, {.name = "autoSyncProvider"});

}  // namespace tillora
