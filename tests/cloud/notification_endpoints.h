#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// Adds one notification to the feed of the user with `userId`, after the
// ones already there (the feed lists them in that order). Without an "id"
// it gets the next number. Gives the stored notification.
Json addNotification(CloudState& state, qint64 userId, Json notification);

}  // namespace tillora::cloud
