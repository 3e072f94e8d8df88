#pragma once

#include "state/state.h"

namespace tillora {

// A counter that only grows; each step asks the shell to show the register
// (the incoming-call screen steps it once it has prepared an order). Its
// value means nothing.
class GoToPos : public state::Notifier<qint64> {
public:
    qint64 build(state::Ref& ref) override;
    void request();
};

inline const state::NotifierProvider<GoToPos> goToPosProvider({}, {.name = "goToPosProvider"});

}  // namespace tillora
