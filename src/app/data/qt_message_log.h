#pragma once

#include <QString>

namespace tillora {

// The tag of Qt's own warnings in the diagnostics log.
inline const QString kQtMessageTag = QStringLiteral("qt");

// From now on Qt's warnings, critical and fatal messages are also recorded in
// the diagnostics log; every message still reaches the handler that was there
// before (the console). Installing twice changes nothing.
void routeQtMessagesToDiagnostics();

}  // namespace tillora
