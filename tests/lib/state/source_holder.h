#pragma once

#include "state/state.h"

namespace tillora::test {

// The input the state tests change by hand: an int that starts at 1.
class Source : public state::Notifier<int> {
public:
    int build(state::Ref&) override { return 1; }
    void set(int value) { setState(value); }
};
inline const state::NotifierProvider<Source> sourceProvider({}, {.name = "source"});

}  // namespace tillora::test
