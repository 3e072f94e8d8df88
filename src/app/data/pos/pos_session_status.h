#pragma once

#include "data/pos/pos_state.h"
#include "state/state.h"

namespace tillora {

// How the register stands with its cash session, the first that holds:
// nothing loaded yet; running offline; a session open; the cloud said none
// is open; online and the cloud has not answered.
enum class PosSessionStatus { notLoaded, offline, open, closed, unanswered };

PosSessionStatus posSessionStatusOf(const state::AsyncValue<PosState>& register_);

namespace detail {
PosSessionStatus readPosSessionStatus(state::Ref& ref);
bool readPosSessionClosed(state::Ref& ref);
Json readPosSessionId(state::Ref& ref);
}  // namespace detail

// The register's session status; only a change of it tells its watchers.
inline const state::Provider<PosSessionStatus> posSessionStatusProvider(
    detail::readPosSessionStatus, {.name = "posSessionStatusProvider", .autoDispose = true});
// Whether the register must be closed to selling: the cloud said no session
// is open. The gate watches only this yes or no.
inline const state::Provider<bool> posSessionClosedProvider(detail::readPosSessionClosed,
                                                            {.name = "posSessionClosedProvider", .autoDispose = true});
// The open session's id (null when none, or nothing loaded).
inline const state::Provider<Json> posSessionIdProvider(detail::readPosSessionId,
                                                        {.name = "posSessionIdProvider", .autoDispose = true});

}  // namespace tillora
