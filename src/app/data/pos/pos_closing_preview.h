#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// The refusal of a close while a sale of the session still waits to be pushed.
inline constexpr const char* kSyncBeforeClosing = "Sync the queued sales before closing this shift.";

namespace detail {
QCoro::Task<Json> loadClosingPreview(state::Ref ref, QString sessionId);
state::FutureProvider<Json> closingPreviewFor(const QString& sessionId);
}  // namespace detail

// The cloud's closing preview of one session (its id as text). While a sale
// of the session waits in the local store it first waits for the running
// sync pass, then runs one pass of its own if one still waits, and fails
// with an ApiException (http, no status, kSyncBeforeClosing) when one still
// waits after that. Disposed when unwatched, so opening the close dialog
// again syncs and asks again.
inline const state::Family<QString, state::FutureProvider<Json>> posClosingPreviewProvider(detail::closingPreviewFor);

}  // namespace tillora
