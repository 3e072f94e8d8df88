#pragma once

#include <optional>

#include <QDateTime>

#include "json/json.h"

namespace tillora {

// The shape both update files share: one time under `key` (UTC ISO-8601
// with milliseconds and "Z") and "for_build", the running build that wrote it.
Json buildStampedTime(const char* key, const QDateTime& time);
// Whether "for_build" is an integer equal to the running build.
bool isOfRunningBuild(const Json& object);
// The time under `key` in UTC (any value read as text), or nothing when it
// does not parse.
std::optional<QDateTime> stampedTime(const Json& object, const char* key);

}  // namespace tillora
