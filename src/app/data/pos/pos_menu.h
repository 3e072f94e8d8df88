#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

namespace detail {

// The two parts of the register state that the menu follows: the
// configuration (by identity: a cart change keeps it) and the offline flag.
struct PosMenuSource {
    std::shared_ptr<const Json> configuration;
    bool offline = false;
    bool operator==(const PosMenuSource&) const = default;
};

PosMenuSource readPosMenuSource(state::Ref& ref);
QCoro::Task<Json> loadPosMenu(state::Ref ref);

}  // namespace detail

inline const state::Provider<detail::PosMenuSource> posMenuSourceProvider(
    detail::readPosMenuSource, {.name = "posMenuSourceProvider", .autoDispose = true});

// The register menu ("categories", "products"): online the cloud's menu of
// the configuration's "menu_id" (1 when absent), cached for offline use as
// it arrives; offline the cached menu; {} while no register state is
// loaded. A failed fetch is the holder's failure: online the cache is not
// used. Disposed when nobody watches it.
inline const state::FutureProvider<Json> posMenuProvider(&detail::loadPosMenu,
                                                        {.name = "posMenuProvider", .autoDispose = true});

}  // namespace tillora
