#pragma once

#include <qcoro/qcorotask.h>

#include "state/state.h"

class QWidget;

namespace tillora {

// The register's "Cash Movement": the dialog over `context` with the
// register's configuration, then the movement it closes with recorded
// through the register controller (online, or stored for the next sync),
// and a notice of how that went while `context` still shows. Nothing is
// recorded when the dialog is dismissed.
QCoro::Task<> openCashMovement(state::Container& container, QWidget* context);

}  // namespace tillora
