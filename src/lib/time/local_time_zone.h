#pragma once

#include <QTimeZone>

namespace tillora {

// The machine's time zone, looked up once: Qt's own local-time conversion
// asks the system for the zone on every value (a file check per call on
// Linux), which made a list of thousands of dated rows slow to read. The
// zone is looked up again when the TZ variable changes; a zone changed in
// the system's settings while the program runs is seen after a restart.
// Safe to call from any thread; each thread keeps its own copy.
QTimeZone localTimeZone();

}  // namespace tillora
