#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

namespace tillora {

// Runs `work` on a thread started for it alone and completes, on the
// caller's thread, when the work has ended; what the work throws is thrown
// here. For long file work (gigabytes read and written) that must neither
// hold up the event loop nor take a shared pool's thread for minutes.
QCoro::Task<> runOnOwnThread(std::function<void()> work);

}  // namespace tillora
