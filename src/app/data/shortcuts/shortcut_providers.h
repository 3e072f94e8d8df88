#pragma once

#include <memory>

#include "data/shortcuts/shortcut_binding_map.h"
#include "data/shortcuts/shortcut_repository.h"
#include "state/state.h"

namespace tillora {

namespace detail {
std::shared_ptr<ShortcutRepository> buildShortcutRepository(state::Ref& ref);
ShortcutBindingMap readShortcutBindings(state::Ref& ref);
}  // namespace detail

// The shortcut repository of the current sign-in. Every change of the token
// (sign-in, sign-out, a new token) disposes the old one and makes a new one
// with the defaults, which starts right after the build: it adopts the
// cache, then asks the cloud when a token was there as it was made.
inline const state::Provider<std::shared_ptr<ShortcutRepository>> shortcutRepositoryProvider(
    detail::buildShortcutRepository, {.name = "shortcutRepositoryProvider"});

// The register's key bindings: the current repository's, rebuilt whenever
// it adopts a set.
inline const state::Provider<ShortcutBindingMap> shortcutBindingsProvider(detail::readShortcutBindings,
                                                                          {.name = "shortcutBindingsProvider"});

}  // namespace tillora
