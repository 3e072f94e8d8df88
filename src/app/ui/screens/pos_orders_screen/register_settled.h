#pragma once

#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

// Waits until the register's state is there (built now when nothing had
// read it yet, as on the shell's orders page): the commands that name the
// register or its session need it. Throws the register's failure when it
// could not be built; returns at once when the container goes.
QCoro::Task<> registerSettled(state::WeakContainer container);

}  // namespace tillora
