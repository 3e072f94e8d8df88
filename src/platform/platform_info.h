#pragma once

#include <QString>

namespace tillora::platform {

// "windows" or "linux": the platform this build serves.
QString platformName();

}  // namespace tillora::platform
