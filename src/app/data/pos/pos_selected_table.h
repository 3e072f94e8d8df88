#pragma once

#include <optional>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// The table the register sells for ("id", "name" and what the table screen
// puts in it), or none. Set by the register screen and the tables screen.
class PosSelectedTable : public state::Notifier<std::optional<Json>> {
public:
    std::optional<Json> build(state::Ref&) override { return std::nullopt; }
    void select(Json table) { setState(std::move(table)); }
    void clear() { setState(std::nullopt); }
};

inline const state::NotifierProvider<PosSelectedTable> posSelectedTableProvider({},
                                                                               {.name = "posSelectedTableProvider"});

}  // namespace tillora
