#pragma once

#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

namespace detail {
bool readPosOffline(state::Ref& ref);
QCoro::Task<Json> loadPosTables(state::Ref ref);
state::FutureProvider<Json> tableDetailFor(const qint64& tableId);
}  // namespace detail

// Whether the register runs offline (false while none is loaded); only a
// change of it tells the table plan.
inline const state::Provider<bool> posOfflineProvider(detail::readPosOffline,
                                                      {.name = "posOfflineProvider", .autoDispose = true});

// The table plan of the register configuration's branch: online the cloud's,
// kept for offline use as it arrives; offline the kept one ({} when none).
// Disposed when unwatched.
inline const state::FutureProvider<Json> posTablesProvider(&detail::loadPosTables,
                                                          {.name = "posTablesProvider", .autoDispose = true});

// One table as the cloud shows it; one holder per table id, disposed when
// unwatched.
inline const state::Family<qint64, state::FutureProvider<Json>> tableDetailProvider(detail::tableDetailFor);

}  // namespace tillora
