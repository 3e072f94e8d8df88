#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

namespace tillora {

// A taken table tapped in the picker: its detail is read; an open order
// that may be edited (allow_edit not false) is loaded into the register and
// the picker ends with {"__loaded__": true}; anything else (no order, an
// order that may not be edited, a detail that failed) opens the table's
// detail over the picker. Nothing happens once the picker has closed.
QCoro::Task<> pickOccupiedTable(state::WeakContainer container, QPointer<Overlay<Json>> picker, Json table);

// Loads the order into the register for editing, then makes the order type
// dine-in and selects the edit's table (else `picked`). A failure leaves
// the register as it was and, while the picker is open, shows the red
// "Failed…" notice over it; false then.
QCoro::Task<bool> loadOrderIntoRegister(state::WeakContainer container, QPointer<Overlay<Json>> picker, Json orderId,
                                        Json picked);

}  // namespace tillora
