#pragma once

#include <QString>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// Makes `reply` what "pos/shortcuts" answers for `platform` ("windows"), as
// given: a set with or without "updated_at", an empty or missing list,
// bindings of any shape. Until a restaurant publishes one, the answer is an
// object with an empty "shortcuts" list.
void publishShortcuts(CloudState& state, const QString& platform, Json reply);

}  // namespace tillora::cloud
