#pragma once

#include <QString>

namespace tillora {

// "1.0.0+14": the version written into every log entry and shown on the about page.
QString appVersion();
// 14: the build number, the part of the version after "+" (0 when it has none).
int appBuildNumber();

}  // namespace tillora
