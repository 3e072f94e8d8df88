#pragma once

#include <qcoro/qcorotask.h>

namespace tillora {

// Resumes on a later turn of the event loop, after the events already queued:
// lets a holder finish its build, or a screen draw, before the work goes on.
// Needs a QCoreApplication.
QCoro::Task<> nextTurn();

}  // namespace tillora
