#pragma once

#include <optional>

#include "state/state.h"

namespace tillora {

// A holder for a value the start-up reads before the root screen runs (a
// settings file, the command line) and hands over as an override; nothing
// until then.
template <class T>
state::Provider<std::optional<T>> startValueProvider(const char* name)
{
    return state::Provider<std::optional<T>>([](state::Ref&) { return std::optional<T>(); }, {.name = name});
}

}  // namespace tillora
