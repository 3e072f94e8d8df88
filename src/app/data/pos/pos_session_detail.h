#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

namespace detail {
QCoro::Task<std::optional<Json>> loadPosSessionDetail(state::Ref ref);
}  // namespace detail

// The open session as the cloud shows it (the register controller's
// sessionDetail), nothing without a session or when the cloud gives none.
// Loads again only when the session id changes; disposed when unwatched.
inline const state::FutureProvider<std::optional<Json>> posSessionDetailProvider(
    &detail::loadPosSessionDetail, {.name = "posSessionDetailProvider", .autoDispose = true});

}  // namespace tillora
